// libFuzzer target: the IMA ADPCM decoder over any bytes and unpacked size.
// It never produces more than the size asked for, nor more than four bytes
// a stored byte before the last 16.
#include <cstddef>
#include <cstdint>

#include "archive_decoders.h"
#include "fuzzed_sizes.h"
#include "game_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t unpacked = 0;
  if (!fuzzedsizes::Split(data, size, unpacked)) return 0;
  std::uint32_t decoded = 0;
  std::uint8_t* output = nullptr;
  decompressADPCM(static_cast<std::uint32_t>(size), data, &output, unpacked, &decoded);
  const std::uint64_t readable = size > kAdpcmTrailingBytes ? 4 * (std::uint64_t{size} - kAdpcmTrailingBytes) : 0;
  if (decoded > unpacked || decoded > readable) __builtin_trap();
  memFree_rel(output);
  return 0;
}
