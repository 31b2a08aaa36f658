// The producer's side of jar archives: creating an archive, collecting its
// bytes into blocks and writing each block with its index entry.
#include <cstring>

#include "jar_archive.h"
#include "jar_archive_internal.h"

namespace {

// A volume must stay addressable by the 32-bit offsets of the index.
constexpr int64_t kStoredBlockMax = 8 + kJarCodedMax;
// A stored block is at most its 8-byte head plus the largest coded length; dividing the 32-bit
// range by that keeps the start of every block within an index entry.
constexpr int32_t kBlocksPerVolumeMax = static_cast<int32_t>(0xFFFFFFFFll / kStoredBlockMax);

// Fills the header in memory only. The copy stops at 31 characters and relies on the zeroed record
// for the final zero byte, without which HeaderFault would refuse the archive.
void WriteProvisionalHeader(jarfile* jar, const JarCreator& creator, int32_t blocksPerVolume) {
  JarStore32(jar->header + kJarFieldMagic, kJarMagic);
  JarSetField(jar, kJarFieldBlockCount, 0);
  JarSetField(jar, kJarFieldLastBlockBytes, 0);
  JarSetField(jar, kJarFieldBlocksPerVolume, blocksPerVolume);
  JarSetField(jar, kJarFieldVersion, kJarVersion);
  std::strncpy(reinterpret_cast<char*>(jar->header + kJarFieldCreatorText), creator.text ? creator.text : "",
               kJarCreatorTextSize - 1);
  JarSetField(jar, kJarFieldCreatorA, creator.a);
  JarSetField(jar, kJarFieldCreatorB, creator.b);
  JarSetField(jar, kJarFieldCreatorC, creator.c);
  JarStore32(jar->header + kJarFieldIndexOffset, kJarIndexOffset);
}

}  // namespace

jarfile* JarWopen(const char* base, const JarCreator& creator, int32_t blocksPerVolume, int32_t codecFlags) {
  // Checked before opening, because mode "wb" empties an existing index file.
  if (blocksPerVolume < 1 || blocksPerVolume > kBlocksPerVolumeMax) {
    JasSetError("JarWopen: bad blocks per volume %d", blocksPerVolume);
    return nullptr;
  }
  jarfile* jar = JasOpenRecord("JarWopen", base, "wb");
  if (!jar) return nullptr;
  WriteProvisionalHeader(jar, creator, blocksPerVolume);
  // Written at once so that the entries Flush appends begin at byte 76, where the header says the
  // index starts.
  if (!JasWrite(jar->index, jar->header, kJarHeaderSize)) {
    JasClose(jar->index);
    JarFree(jar);
    return nullptr;
  }
  jar->writing = 1;
  jar->codecFlags = codecFlags;
  jar->block = 0;
  return jar;
}

// With an empty block, 70,000 bytes cause two flushes and leave 4,464 bytes in data for later
// calls or JarClose.
int JarWrite(jarfile* jar, const uint8_t* bytes, size_t count) {
  if (!jar || !jar->writing) {
    JasSetError("JarWrite: not written");
    return -1;
  }
  while (count > 0) {
    const size_t room = static_cast<size_t>(kJarBlockSize - jar->position);
    const size_t take = count < room ? count : room;
    std::memcpy(jar->data + jar->position, bytes, take);
    jar->position += static_cast<int32_t>(take);
    bytes += take;
    count -= take;
    if (jar->position == kJarBlockSize && !Flush(jar)) return -1;
  }
  return 0;
}

// A partly filled block may only be the last: the reader takes every earlier one as full, so its
// checksum would not match.
int Flush(jarfile* jar) {
  const int32_t filled = jar->position;
  if (filled <= 0) {
    JasSetError("Flush: no data");
    return 0;
  }
  const int32_t perVolume = JarField(jar, kJarFieldBlocksPerVolume);
  // Volumes change when the block number is a multiple of perVolume; for block 0 no volume is open
  // yet.
  if (jar->volume && jar->block % perVolume == 0 && !JasClose(jar->volume)) return 0;
  if (!jar->volume && !JasOpenVolume(jar, jar->block / perVolume, "wb")) return 0;

  uint8_t entry[4];
  // Taken before the head is written, so the entry points at the head, where LoadBlock seeks.
  JarStore32(entry, static_cast<uint32_t>(std::ftell(jar->volume)));
  if (!JasWrite(jar->index, entry, 4)) return 0;

  // Computed over the real bytes before padding, as FillFill checks it.
  const uint32_t checksum = JarBlockChecksum(jar->data, filled);
  std::memset(jar->data + filled, 0xFF, static_cast<size_t>(kJarBlockSize - filled));
  const int length = JacEncode(jar->data, jar->codecFlags);
  if (length <= 0) return 0;
  uint8_t head[8];
  JarStore32(head, checksum);
  JarStore32(head + 4, static_cast<uint32_t>(length));
  if (!JasWrite(jar->volume, head, 8) || !JasWrite(jar->volume, JacCodedBuffer(), length)) return 0;

  // Counted only once the block is written; the size of the latest block replaces the one before.
  JarSetField(jar, kJarFieldBlockCount, JarField(jar, kJarFieldBlockCount) + 1);
  JarSetField(jar, kJarFieldLastBlockBytes, filled);
  jar->position = 0;
  ++jar->block;
  return 1;
}
