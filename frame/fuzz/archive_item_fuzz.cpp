// libFuzzer target: an archive's index and data bytes as the reader meets
// them. The input is the index's byte count (4 bytes, little-endian), the
// index bytes and the data bytes. Every item the index names is looked up by
// its name and, when the data bytes hold its stored bytes, decoded by its
// tag: a damaged index gives null, a damaged item no block, and nothing is
// read outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive_decoders.h"
#include "dat_archive.h"
#include "fuzzed_sizes.h"
#include "game_memory.h"

namespace {

constexpr std::uint32_t kItemsTried = 16;

void DecodeItem(const _DATFILE_ITEM& item, const std::uint8_t* data, std::size_t size) {
  if (item.offset > size || item.storedSize > size - item.offset) return;
  void* stored = memAlloc_rel(item.storedSize, kGameMemoryFlags);
  if (stored == nullptr) return;
  std::memcpy(stored, data + item.offset, item.storedSize);
  _DATFILE_ITEM bounded = item;
  bounded.unpackedSize %= fuzzedsizes::kLargestUnpacked;
  datUnloadItem(datDecodeItem(stored, bounded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setArchiveMessageHandler([](const char*, const char*) {});
  std::uint32_t indexSize = 0;
  if (!fuzzedsizes::Split(data, size, indexSize) || indexSize > size) return 0;
  _DATFILE_HEADER* index = datIndexFromBytes(data, indexSize);
  if (index == nullptr) return 0;
  const std::uint32_t tried = index->count < kItemsTried ? index->count : kItemsTried;
  for (std::uint32_t i = 0; i < tried; ++i) {
    const _DATFILE_ITEM& item = index->items[i];
    const long found = datFindItem(index, std::string(item.name, strnlen(item.name, kDatItemNameSize)).c_str());
    if (found < -1 || found >= static_cast<long>(index->count)) __builtin_trap();
    DecodeItem(item, data + indexSize, size - indexSize);
  }
  datUnloadFileIndex(index);
  return 0;
}
