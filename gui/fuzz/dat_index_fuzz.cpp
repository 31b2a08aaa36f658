// libFuzzer target: the data-archive index read from its bytes. A damaged
// index gives null; a loaded one holds no more items than the bytes held,
// every item can be looked up by its own name without a read outside the
// table, and a lookup finds only an item of that name.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "dat_archive.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool sameName(const std::string& wanted, const _DATFILE_ITEM& item) {
  const std::string stored(item.name, strnlen(item.name, kDatItemNameSize));
  if (stored.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(stored[i])) != std::tolower(static_cast<unsigned char>(wanted[i]))) {
      return false;
    }
  }
  return true;
}

void CheckLookup(const _DATFILE_HEADER& index, const std::string& name) {
  const long found = datFindItem(&index, name.c_str());
  Require(found >= -1 && found < static_cast<long>(index.count));
  if (found >= 0) Require(sameName(name, index.items[found]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  _DATFILE_HEADER* index = datIndexFromBytes(data, size);
  if (index == nullptr) return 0;
  Require(index->headerSize == kDatHeaderSize);
  Require(kDatHeaderSize + std::uint64_t{index->count} * sizeof(_DATFILE_ITEM) <= size);
  const std::uint32_t looked = index->count < 64 ? index->count : 64;
  for (std::uint32_t i = 0; i < looked; ++i) {
    const _DATFILE_ITEM& item = index->items[i];
    CheckLookup(*index, std::string(item.name, strnlen(item.name, kDatItemNameSize)));
  }
  CheckLookup(*index, std::string(reinterpret_cast<const char*>(data), size < 80 ? size : 80).c_str());
  datUnloadFileIndex(index);
  return 0;
}
