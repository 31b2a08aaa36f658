/*
 * Builds a wave file or adds samples to one, and keeps the two size fields of its header in step
 * with its length. The input is first split into a header and a run of samples, and the file is
 * opened only if that succeeds. An empty file then gets header and samples, while a filled one
 * must pass a format check before its data size is raised and the samples go behind its end. Both
 * paths finish by writing the RIFF size from the length the file really has. The two short entry
 * points only fix some of the arguments.
 */
#include "wave_files.h"

#include <array>
#include <cstring>
#include <vector>

#include "WinFiles.h"
#include "WinKernel.h"
#include "stored_numbers.h"

namespace {

constexpr std::uint32_t kRiffSizeOffset = 4;
constexpr std::uint32_t kDataSizeOffset = 40;
constexpr std::uint32_t kSampleRate = 22050;

using WaveHeader = std::array<std::uint8_t, kWaveHeaderSize>;

// The header of a file of 16-bit mono PCM holding `samples` bytes.
WaveHeader PcmHeader(std::uint32_t samples) {
  WaveHeader header{};
  std::memcpy(&header[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 1000 bytes of samples give 1000 + 44 - 8 =
  // 1036.
  storeLittle32(&header[kRiffSizeOffset], samples + kWaveHeaderSize - 8);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  storeLittle32(&header[16], 16);
  storeLittle16(&header[20], 1);  // PCM
  storeLittle16(&header[22], 1);  // mono
  storeLittle32(&header[24], kSampleRate);
  // Bytes per second: 22050 samples of 2 bytes each, 44100. The next two fields are the bytes per
  // sample frame and the bits per sample, and must agree with it.
  storeLittle32(&header[28], kSampleRate * 2);
  storeLittle16(&header[32], 2);
  storeLittle16(&header[34], 16);
  std::memcpy(&header[36], "data", 4);
  storeLittle32(&header[kDataSizeOffset], samples);
  return header;
}

// A short write counts as a failure; a size of 0 succeeds without touching the file.
bool WriteAll(HANDLE file, const void* bytes, std::uint32_t size) {
  DWORD written = 0;
  return size == 0 || (WriteFile(file, bytes, size, &written, nullptr) && written == size);
}

// Gives 0 both when the size cannot be read and when it needs more than 32 bits, so the final size
// check reports either as a failure.
std::uint32_t FileSize(HANDLE file) {
  DWORD high = 0;
  const DWORD size = Wyndle::GetFileSize(file, &high);
  return size == 0xFFFFFFFF || high != 0 ? 0 : size;
}

// Whether the header is the canonical 44-byte one: "RIFF", "WAVE", a
// "fmt " chunk of 16 bytes and "data" right behind it.
bool Canonical(const std::uint8_t* header) {
  // Reads up to byte 39, so the caller must have a whole header in hand before calling.
  return std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVEfmt ", 8) == 0 &&
         loadLittle32(header + 16) == 16 && std::memcmp(header + 36, "data", 4) == 0;
}

// The samples of the input and the header they come with; false for a wave
// image without the canonical header, or when the skips leave nothing.
bool SplitInput(const std::uint8_t* data, std::uint32_t size, std::uint32_t skipFront, std::uint32_t skipEnd,
                WaveHeader& header, const std::uint8_t*& samples, std::uint32_t& count) {
  // Only the first four bytes decide: input shorter than that, or beginning otherwise, is taken as
  // raw samples.
  const bool image = size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
  if (image && (size < kWaveHeaderSize || !Canonical(data))) return false;
  const std::uint32_t offset = image ? kWaveHeaderSize : 0;
  // Added in 64 bits, so two large skips cannot wrap round to a small sum.
  const std::uint64_t skipped = std::uint64_t{skipFront} + skipEnd;
  // The subtraction cannot go below 0, because an image has been checked to hold at least 44
  // bytes. An image of 1044 bytes with skips of 100 and 200 leaves 700 bytes, starting at byte
  // 144.
  if (size - offset <= skipped) return false;
  samples = data + offset + skipFront;
  count = static_cast<std::uint32_t>(size - offset - skipped);
  if (image) {
    std::memcpy(header.data(), data, kWaveHeaderSize);
    // Only the data size is corrected here; the RIFF size is still the input's until the append's
    // last step rewrites it.
    storeLittle32(&header[kDataSizeOffset], count);
  } else {
    header = PcmHeader(count);
  }
  return true;
}

// The header of a file of `fileSize` bytes that more samples of the
// input's format may extend: canonical, PCM, of the same format, its sizes
// those of the file.
bool Extensible(const WaveHeader& existing, const WaveHeader& input, std::uint32_t fileSize) {
  // The 16 bytes from offset 20 are the whole format: tag, channels, sample rate, byte rate, frame
  // size and bits. Since the sizes must match the file exactly, a file with further chunks behind
  // its samples is refused.
  return Canonical(existing.data()) && loadLittle16(&existing[20]) == 1 &&
         std::memcmp(&existing[20], &input[20], 16) == 0 && loadLittle32(&existing[kRiffSizeOffset]) == fileSize - 8 &&
         loadLittle32(&existing[kDataSizeOffset]) == fileSize - kWaveHeaderSize;
}

}  // namespace

std::uint32_t soundAppendWavePortionToWaveFile(const void* data, std::uint32_t size, const char* path,
                                               std::uint32_t skipFront, std::uint32_t skipEnd, int create) {
  if (data == nullptr || size == 0 || path == nullptr) return 0;
  WaveHeader header{};
  const std::uint8_t* samples = nullptr;
  std::uint32_t count = 0;
  // Checked before the file is opened, because opening with create set empties an existing file.
  if (!SplitInput(static_cast<const std::uint8_t*>(data), size, skipFront, skipEnd, header, samples, count)) return 0;
  // Without create a missing file is made empty, and so takes the same path below as a new one.
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, create ? CREATE_ALWAYS : OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return 0;
  bool written = false;
  if (FileSize(file) == 0) {
    written = WriteAll(file, header.data(), kWaveHeaderSize) && WriteAll(file, samples, count);
  } else {
    WaveHeader existing{};
    DWORD read = 0;
    const std::uint32_t fileSize = FileSize(file);
    if (fileSize >= kWaveHeaderSize && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 &&
        ReadFile(file, existing.data(), kWaveHeaderSize, &read, nullptr) && read == kWaveHeaderSize &&
        Extensible(existing, header, fileSize)) {
      // The old size plus the new bytes; this header goes in before the samples do.
      storeLittle32(&existing[kDataSizeOffset], loadLittle32(&existing[kDataSizeOffset]) + count);
      written = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteAll(file, existing.data(), kWaveHeaderSize) &&
                SetFilePointer(file, 0, nullptr, FILE_END) != 0xFFFFFFFF && WriteAll(file, samples, count);
    }
  }
  // Measured again after writing: a file of 1044 bytes extended by 500 gives 1544, and a RIFF size
  // of 1536.
  std::uint32_t total = written ? FileSize(file) : 0;
  if (total >= kWaveHeaderSize) {
    std::uint8_t riffSize[4];
    storeLittle32(riffSize, total - 8);
    if (SetFilePointer(file, kRiffSizeOffset, nullptr, FILE_BEGIN) != kRiffSizeOffset || !WriteAll(file, riffSize, 4))
      total = 0;
  }
  CloseHandle(file);
  return total;
}

// The bytes still decide how the input is read: a wave image passed here is split like any other.
std::uint32_t soundAppendRawToWaveFile(const void* data, std::uint32_t size, const char* path, int create) {
  return soundAppendWavePortionToWaveFile(data, size, path, 0, 0, create);
}

// Create is 0, so an existing file is extended, never replaced.
std::uint32_t soundAppendWaveToWaveFile(const void* data, std::uint32_t size, const char* path) {
  return soundAppendWavePortionToWaveFile(data, size, path, 0, 0, 0);
}
