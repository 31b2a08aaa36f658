// The jar archive reader, the record's guarded block and closing.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RegularFiles.h"
#include "jar_archive.h"
#include "jar_archive_internal.h"

namespace {

// The guards are written and compared in the machine's own byte order, since they never leave
// memory.
constexpr uint32_t kLowGuard = 0x01234567;
constexpr uint32_t kHighGuard = 0x76543210;
// The guarded block: size (8 bytes), padding, low guard, user part, high guard.
constexpr size_t kGuardHead = 16;

bool HasMagic(const jarfile* jar) { return jar != nullptr && JarLoad32(jar->header) == kJarMagic; }

// Sets the error text itself, so callers only return their failure value.
bool ValidRead(const jarfile* jar) {
  if (HasMagic(jar) && jar->writing == 0) return true;
  JasSetError("Valid: invalid JILE *");
  return false;
}

int32_t BlockCount(const jarfile* jar) { return JarField(jar, kJarFieldBlockCount); }
int32_t BlocksPerVolume(const jarfile* jar) { return JarField(jar, kJarFieldBlocksPerVolume); }

// A double holds sizes beyond 32 bits exactly. Three blocks with 100 bytes in the last give 2 *
// 32768 + 100 = 65636.
double ArchiveSize(const jarfile* jar) {
  const int32_t blocks = BlockCount(jar);
  if (blocks <= 0) return 0;
  return (static_cast<double>(blocks) - 1) * kJarBlockSize + JarField(jar, kJarFieldLastBlockBytes);
}

// The header checks of opening; the text of the first that fails, or null.
const char* HeaderFault(const jarfile* jar) {
  // Later code relies on these checks without repeating them: the blocks per volume are a divisor,
  // the last block's size becomes the count of readable bytes in data, and the creator text is
  // handed out as a C string.
  if (!HasMagic(jar)) return "Valid: invalid JILE *";
  if (JarField(jar, kJarFieldVersion) != kJarVersion) return "JarRopen: incompatible version";
  if (JarLoad32(jar->header + kJarFieldIndexOffset) <= 75) return "JarRopen: foffindex bugged";
  const int32_t blocks = BlockCount(jar);
  if (blocks < 0) return "JarRopen: bad block count";
  if (BlocksPerVolume(jar) <= 0) return "JarRopen: bad blocks per volume";
  const int32_t last = JarField(jar, kJarFieldLastBlockBytes);
  // An archive without blocks has no last block, so its size field is not tested then.
  if (blocks > 0 && (last < 1 || last > kJarBlockSize)) return "JarRopen: bad last block size";
  if (std::memchr(jar->header + kJarFieldCreatorText, 0, kJarCreatorTextSize) == nullptr)
    return "JarRopen: creator text unterminated";
  return nullptr;
}

// Reads and decodes the block at the volume's current position (FillFill).
bool FillFill(jarfile* jar) {
  uint8_t head[8];
  if (!JasRead(jar->volume, head, 8)) return false;
  const uint32_t checksum = JarLoad32(head);
  const int32_t length = static_cast<int32_t>(JarLoad32(head + 4));
  // The length comes from the file, so it is bounded before that many bytes are read into the
  // coded buffer.
  if (length < 1 || length > kJarCodedMax) {
    JasSetError("FillFill: bad coded length %d at block %d", length, jar->block);
    return false;
  }
  if (!JasRead(jar->volume, JacCodedBuffer(), length)) return false;
  if (!JacDecode(length, jar->data)) return false;
  // Only the last block may be partly filled. Its checksum covers the real bytes, not the padding
  // that Flush adds behind them.
  const int n = jar->block == BlockCount(jar) - 1 ? JarField(jar, kJarFieldLastBlockBytes) : kJarBlockSize;
  if (JarBlockChecksum(jar->data, n) != checksum) {
    JasSetError("FillFill: bad CRC at block %d", jar->block);
    return false;
  }
  jar->valid = n;
  jar->position = 0;
  return true;
}

// After a failed load nothing of the record names a loaded block: the
// archive stands at its end, with no volume open.
void StandAtEnd(jarfile* jar) {
  if (jar->volume) {
    std::fclose(jar->volume);
    jar->volume = nullptr;
  }
  jar->block = BlockCount(jar);
  jar->valid = jar->position = 0;
}

// Loads the next block for sequential reading (FillNext).
bool FillNext(jarfile* jar) {
  if (jar->position < jar->valid) {
    JasSetError("FillNext: early");
    return false;
  }
  const int32_t next = jar->block + 1;
  if (next >= BlockCount(jar)) return true;
  jar->block = next;
  const int32_t perVolume = BlocksPerVolume(jar);
  // Within a volume the blocks follow one another, so the index is not needed. With 10 blocks per
  // volume, block 10 closes volume 0 and opens volume 1, whose first block it is.
  if (!(jar->volume && next % perVolume != 0)) {
    if (jar->volume && !JasClose(jar->volume)) return false;
    if (!JasOpenVolume(jar, next / perVolume, "rb")) return false;
  }
  return FillFill(jar);
}

// Loads block b through the index (steps 3.3 and 3.4 of a seek): 0 or the
// seek's failure code.
int LoadBlock(jarfile* jar, int32_t b) {
  const int32_t perVolume = BlocksPerVolume(jar);
  // Set before loading, because FillFill compares it with the block count to find the last block's
  // size.
  jar->block = b;
  // A volume still open is the right one, since JarSeek closes any other first. The steps of
  // JasOpenVolume are repeated here to give opening and buffering separate codes.
  if (!jar->volume) {
    char name[kJarNameMax + 16];
    JasVolumeName(jar, b / perVolume, name, sizeof name);
    if (!(jar->volume = JasOpen(name, "rb"))) return 5;
    if (!JasVbuf(jar->volume, jar->volumeBuffer, sizeof jar->volumeBuffer)) return 6;
  }
  // Each entry is a 4-byte offset into the volume: with the index at 76, block 3 has its entry at
  // 76 + 12 = 88.
  const long entry = static_cast<long>(JarLoad32(jar->header + kJarFieldIndexOffset)) + 4L * b;
  if (std::fseek(jar->index, entry, SEEK_SET) != 0) {
    JasSetError("JarSeek: index seek failed");
    return 7;
  }
  uint8_t offset[4];
  if (!JasRead(jar->index, offset, 4)) return 8;
  if (std::fseek(jar->volume, static_cast<long>(JarLoad32(offset)), SEEK_SET) != 0) {
    JasSetError("JarSeek: volume seek failed");
    return 9;
  }
  return FillFill(jar) ? 0 : 10;
}

}  // namespace

uint32_t JarLoad32(const uint8_t* bytes) {
  // Widening before the shift keeps a high first byte out of the sign bit of int.
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void JarStore32(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 24);
  bytes[1] = static_cast<uint8_t>(value >> 16);
  bytes[2] = static_cast<uint8_t>(value >> 8);
  bytes[3] = static_cast<uint8_t>(value);
}

// Sums 12 bytes at every 2000th position and weights the last 13 bytes by shifts, wrapping at 32
// bits. Bytes {3, 5} give 5 + (3 << 1) = 11. Reader and writer share it, so a change makes
// existing archives fail in FillFill.
uint32_t JarBlockChecksum(const uint8_t* data, int n) {
  uint32_t sum = 0;
  for (int x = 0; x < n - 16; x += 2000) sum += JarLoad32(data + x) + JarLoad32(data + x + 4) + JarLoad32(data + x + 8);
  if (n > 0) {
    sum += data[n - 1];
    for (int i = 1; i <= 12 && i < n; ++i) sum += static_cast<uint32_t>(data[n - 1 - i]) << i;
  }
  return sum;
}

// ---- Files ------------------------------------------------------------------

// Only a regular file is opened, without waiting: a FIFO, a device or a
// folder named like a part of an archive is refused at once.
std::FILE* JasOpen(const char* name, const char* mode) {
  std::FILE* file = openRegularFileStream(name, mode);
  if (!file) JasSetError("JasOpen: (%s, %s) failed", name, mode);
  return file;
}

// Must come before any other operation on the stream. The buffer belongs to the record, so the
// file has to be closed before the record is freed.
bool JasVbuf(std::FILE* file, char* buffer, size_t size) {
  if (std::setvbuf(file, buffer, _IOFBF, size) == 0) return true;
  JasSetError("JasVbuf: failed");
  return false;
}

bool JasClose(std::FILE*& file) {
  const int result = std::fclose(file);
  // Cleared even when closing fails, because a stream may not be used again after fclose.
  file = nullptr;
  if (result == 0) return true;
  JasSetError("JasClose: failed");
  return false;
}

// A short count is a failure, the end of the file included.
bool JasRead(std::FILE* file, void* bytes, int count) {
  const size_t got = std::fread(bytes, 1, static_cast<size_t>(count), file);
  if (got == static_cast<size_t>(count)) return true;
  JasSetError("JasRead: wanted %d actual %d", count, static_cast<int>(got));
  return false;
}

bool JasWrite(std::FILE* file, const void* bytes, int count) {
  const size_t put = std::fwrite(bytes, 1, static_cast<size_t>(count), file);
  if (put == static_cast<size_t>(count)) return true;
  JasSetError("JasWrite: wanted %d actual %d", count, static_cast<int>(put));
  return false;
}

// The number has at least two hexadecimal digits: volume 10 ends in .J0A, volume 256 in .J100.
// Eight digits still fit the callers' 16 spare bytes.
void JasVolumeName(const jarfile* jar, int32_t volume, char* name, size_t size) {
  std::snprintf(name, size, "%s.J%02X", jar->base, static_cast<unsigned>(volume));
}

bool JasOpenVolume(jarfile* jar, int32_t volume, const char* mode) {
  char name[kJarNameMax + 16];
  JasVolumeName(jar, volume, name, sizeof name);
  if (!(jar->volume = JasOpen(name, mode))) return false;
  return JasVbuf(jar->volume, jar->volumeBuffer, sizeof jar->volumeBuffer);
}

// ---- The guarded record -----------------------------------------------------

jarfile* JasAlloc() {
  const size_t size = sizeof(jarfile);
  auto* block = static_cast<uint8_t*>(std::malloc(kGuardHead + size + 4));
  if (!block) {
    JasSetError("JasAlloc: out of mem");
    return nullptr;
  }
  // JarFree needs the stored size to find the high guard.
  const uint64_t stored = size;
  std::memcpy(block, &stored, sizeof stored);
  std::memset(block + 8, 0, 4);
  std::memcpy(block + kGuardHead - 4, &kLowGuard, 4);
  std::memcpy(block + kGuardHead + size, &kHighGuard, 4);
  auto* jar = new (block + kGuardHead) jarfile;
  // Creating the record leaves its members unset; zeroing gives null files and the zero bytes that
  // WriteProvisionalHeader counts on.
  std::memset(static_cast<void*>(jar), 0, size);
  return jar;
}

// Releases memory only; open files must be closed first. The low guard is tested before the stored
// size is used to reach the high one.
int JarFree(void* record) {
  if (!record) {
    JasSetError("JarFree: null pointer");
    return 1;
  }
  uint8_t* user = static_cast<uint8_t*>(record);
  uint8_t* block = user - kGuardHead;
  uint32_t low = 0, high = 0;
  uint64_t size = 0;
  std::memcpy(&low, user - 4, 4);
  if (low != kLowGuard) {
    JasSetError("JarFree: lo sentinel violated");
    return 2;
  }
  std::memcpy(&size, block, sizeof size);
  std::memcpy(&high, user + size, 4);
  if (high != kHighGuard) {
    JasSetError("JarFree: hi sentinel violated");
    return 3;
  }
  std::free(block);
  return 0;
}

// ---- Reading ----------------------------------------------------------------

jarfile* JasOpenRecord(const char* caller, const char* base, const char* mode) {
  if (std::strlen(base) > kJarNameMax) {
    JasSetError("%s: name too long", caller);
    return nullptr;
  }
  jarfile* jar = JasAlloc();
  if (!jar) return nullptr;
  std::strcpy(jar->base, base);
  char name[kJarNameMax + 8];
  std::snprintf(name, sizeof name, "%s.JIX", base);
  // When opening fails, index is null and there is nothing to close; when only buffering fails,
  // the file is open and must be closed before its buffer is freed.
  if (!(jar->index = JasOpen(name, mode)) || !JasVbuf(jar->index, jar->indexBuffer, sizeof jar->indexBuffer)) {
    if (jar->index) JasClose(jar->index);
    JarFree(jar);
    return nullptr;
  }
  return jar;
}

jarfile* JarRopen(const char* base) {
  jarfile* jar = JasOpenRecord("JarRopen", base, "rb");
  if (!jar) return nullptr;
  bool ok = JasRead(jar->index, jar->header, kJarHeaderSize);
  // The header is checked only after a full read, so a read error keeps its own text.
  if (const char* fault = ok ? HeaderFault(jar) : nullptr) {
    JasSetError("%s", fault);
    ok = false;
  }
  if (!ok) {
    JasClose(jar->index);
    JarFree(jar);
    return nullptr;
  }
  // No block is loaded yet: the first JarGetc moves on to block 0, and a seek to 0 sees a
  // different block and loads it.
  jar->block = -1;
  return jar;
}

// Tests only that the index file can be opened; the header and the volumes are not looked at.
bool JarExist(const char* base) {
  char name[kJarNameMax + 8];
  if (std::strlen(base) > kJarNameMax) return false;
  std::snprintf(name, sizeof name, "%s.JIX", base);
  std::FILE* file = openRegularFileStream(name, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// The text stays valid only until JarClose; on failure the outputs are left untouched.
int JarGetCreator(jarfile* jar, const char** text, int32_t* a, int32_t* b, int32_t* c) {
  if (!ValidRead(jar)) return 1;
  *text = reinterpret_cast<const char*>(jar->header + kJarFieldCreatorText);
  *a = JarField(jar, kJarFieldCreatorA);
  *b = JarField(jar, kJarFieldCreatorB);
  *c = JarField(jar, kJarFieldCreatorC);
  return 0;
}

int JarSeek(jarfile* jar, double position) {
  if (!HasMagic(jar)) {
    JasSetError("Valid: invalid JILE *");
    return 1;
  }
  if (jar->writing) {
    JasSetError("JarSeek: write-file");
    return 2;
  }
  // Written as a negated range so that NaN is refused as well. The size itself is allowed and
  // means the end.
  if (!(position >= 0 && position <= ArchiveSize(jar))) {
    JasSetError("JarSeek: outside filesize");
    return 3;
  }
  const auto b = static_cast<int32_t>(std::floor(position / kJarBlockSize));
  // Inside the loaded block only the read position changes. Otherwise the old volume is closed
  // first if the target lies in another, as LoadBlock opens one only when none is open.
  if (b != jar->block) {
    const int32_t perVolume = BlocksPerVolume(jar);
    if (jar->volume && b / perVolume != jar->block / perVolume && !JasClose(jar->volume)) {
      StandAtEnd(jar);
      return 4;
    }
    if (b >= BlockCount(jar)) {
      // The end of an archive whose last block is full: nothing to load.
      jar->block = b;
      jar->valid = jar->position = 0;
      return 0;
    }
    if (const int failure = LoadBlock(jar, b)) {
      StandAtEnd(jar);
      return failure;
    }
  }
  // In an archive of 65636 bytes, seeking to 65636 gives block 2 and position 100, which equals
  // valid, so the next JarGetc reports the end.
  jar->position = static_cast<int32_t>(position - static_cast<double>(b) * kJarBlockSize);
  return 0;
}

int JarGetc(jarfile* jar) {
  if (!ValidRead(jar)) return -1;
  if (jar->position >= jar->valid) {
    if (!FillNext(jar)) {
      StandAtEnd(jar);
      return -1;
    }
    // Still nothing to read after a successful FillNext means the end, not an error.
    if (jar->position >= jar->valid) return -1;
  }
  return jar->data[jar->position++];
}

int JarClose(jarfile* jar) {
  if (!HasMagic(jar)) {
    JasSetError("Valid: invalid JILE *");
    return 1;
  }
  if (jar->writing) {
    // The last partial block goes out first, since Flush updates the block count and last size in
    // the header that is rewritten below.
    if (jar->position > 0 && !Flush(jar)) return 2;
    if (std::fseek(jar->index, 0, SEEK_SET) != 0) {
      JasSetError("JarClose: index seek failed");
      return 3;
    }
    if (!JasWrite(jar->index, jar->header, kJarHeaderSize)) return 4;
  }
  // Closing writes out what the stream buffers inside the record still hold, so it must precede
  // the clearing and freeing. The guards lie outside the record and survive the clearing.
  if (jar->volume && !JasClose(jar->volume)) return 5;
  if (jar->index && !JasClose(jar->index)) return 6;
  std::memset(static_cast<void*>(jar), 0, sizeof *jar);
  return JarFree(jar) == 0 ? 0 : 7;
}
