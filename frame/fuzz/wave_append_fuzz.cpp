// libFuzzer target: the wave writer over any file and any portion. The
// input is a byte giving the skips (its low nibble front, high nibble end,
// in 16-byte steps), two bytes giving the length of the file already there
// (little-endian, cut to what the input holds), the file, then the portion.
// A refused portion leaves the file as it was; a written one leaves a file
// whose sizes are its own.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CFile.h"
#include "CString.h"
#include "stored_numbers.h"
#include "wave_files.h"

namespace {

const std::filesystem::path& FuzzFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("wave-append-fuzz-" + std::to_string(getpid()) + ".wav");
  return file;
}

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint32_t skipFront = (data[0] & 0x0F) * 16u;
  const std::uint32_t skipEnd = (data[0] >> 4) * 16u;
  const std::size_t existing = std::min<std::size_t>(loadLittle16(data + 1), size - 3);
  const std::string before(reinterpret_cast<const char*>(data + 3), existing);
  const std::uint8_t* portion = data + 3 + existing;
  const std::size_t portionSize = size - 3 - existing;
  { std::ofstream(FuzzFile(), std::ios::binary | std::ios::trunc) << before; }
  static const std::string path =
      CFile(CString(FuzzFile().c_str()), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle).GetUTF8();
  const std::uint32_t written = soundAppendWavePortionToWaveFile(
      portion, static_cast<std::uint32_t>(portionSize), path.c_str(), skipFront, skipEnd, existing == 0 ? 1 : 0);
  const std::string after = Contents(FuzzFile());
  if (written == 0) {
    if (after != before) __builtin_trap();
    return 0;
  }
  if (after.size() != written || written < kWaveHeaderSize) __builtin_trap();
  const auto* header = reinterpret_cast<const std::uint8_t*>(after.data());
  if (loadLittle32(header + 4) != written - 8 || loadLittle32(header + 40) != written - kWaveHeaderSize) __builtin_trap();
  return 0;
}
