// The sample format record of the Windows sound interfaces: 18 bytes with
// no padding, multi-byte fields in the machine's order.
#pragma once

#include <cstdint>

namespace Wyndle {

#pragma pack(push, 1)
struct tWAVEFORMATEX {
  std::uint16_t wFormatTag;
  std::uint16_t nChannels;
  std::uint32_t nSamplesPerSec;
  std::uint32_t nAvgBytesPerSec;
  std::uint16_t nBlockAlign;
  std::uint16_t wBitsPerSample;
  std::uint16_t cbSize;  // extra bytes after the record
};
#pragma pack(pop)
static_assert(sizeof(tWAVEFORMATEX) == 18);

}  // namespace Wyndle

using WAVEFORMATEX = Wyndle::tWAVEFORMATEX;
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
