/*
 * Reads the packed archives: an index is loaded whole into memory, an item is found in it by
 * binary search, and its bytes are then read from the data file and unpacked. Loading from a path
 * and loading from memory both end in readIndex, so the same checks apply to either. datLoadItem
 * runs the chain of find, read and decode, and datLoadBitmap builds on it to turn bitmap files
 * into packed DIBs. Ownership moves along the chain: a step that fails frees the block it holds
 * and passes null on.
 */
#include "dat_archive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteSwap.h"
#include "CQuorvinGame.h"
#include "archive_decoders.h"
#include "byte_swap_templates.h"
#include "dib_file_reader.h"
#include "game_memory.h"

// readIndex writes this as its last step, so an index taken from memory sets it too and a failed
// load leaves the earlier value. Two items give 32 + 2 * 80 = 192.
std::uint32_t dwIdxFileSize = 0;

namespace {

// Records are read and byte-swapped in place as raw bytes, so a stored size that differed from the
// structure's would shift the records after it.
static_assert(kStoredDatFileHeaderSize == kDatHeaderSize);
static_assert(kStoredDatFileItemSize == sizeof(_DATFILE_ITEM));

bool hasPath(const char* path) { return path != nullptr && *path != '\0'; }

char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The item's name, bounded by its 64 bytes.
std::size_t nameLength(const _DATFILE_ITEM& item) { return strnlen(item.name, kDatItemNameSize); }

// Both names lower-cased and compared byte by byte, as the index is sorted.
int compareNames(const char* wanted, std::size_t wantedLength, const _DATFILE_ITEM& item) {
  const std::size_t itemLength = nameLength(item);
  for (std::size_t at = 0; at < std::min(wantedLength, itemLength); ++at) {
    // Unsigned bytes make characters above 0x7F sort after the ASCII ones whether or not char is
    // signed; the binary search depends on one fixed order.
    const auto a = static_cast<unsigned char>(lowered(wanted[at]));
    const auto b = static_cast<unsigned char>(lowered(item.name[at]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (wantedLength == itemLength) return 0;
  return wantedLength < itemLength ? -1 : 1;
}

// The header and table of the index the source holds; null
// when the header is not a valid one or the table is not held in full.
_DATFILE_HEADER* readIndex(BitmapFileSource& source) {
  const std::uint64_t fileSize = source.size();
  std::uint8_t stored[kDatHeaderSize];
  if (!source.readAt(0, stored, sizeof stored)) return nullptr;
  CByteSwap::ApplyTemplate(stored, _DATFILE_HEADER_ByteSwapFunc, 1, 0);
  auto* header = static_cast<_DATFILE_HEADER*>(memAlloc_rel(sizeof(_DATFILE_HEADER), 0));
  if (header == nullptr) return nullptr;
  std::memcpy(header, stored, sizeof stored);
  const std::uint64_t tableBytes = std::uint64_t{header->count} * sizeof(_DATFILE_ITEM);
  // The header read succeeded, so fileSize is at least 32 and the subtraction cannot wrap. The
  // 64-bit product keeps a huge count from wrapping as well. 3 items need 240 bytes, so the file
  // must hold at least 272; more is accepted.
  if (header->headerSize != kDatHeaderSize || tableBytes > fileSize - kDatHeaderSize) {
    // The items pointer is still unset here because only 32 bytes were copied in, so the header is
    // freed alone and not through datUnloadFileIndex.
    memFree_rel(header);
    return nullptr;
  }
  // A table of no items still gets a block of its own.
  header->items = static_cast<_DATFILE_ITEM*>(memAlloc_rel(static_cast<std::size_t>(tableBytes), 0));
  if (header->items == nullptr ||
      !source.readAt(kDatHeaderSize, header->items, static_cast<std::size_t>(tableBytes))) {
    datUnloadFileIndex(header);
    return nullptr;
  }
  CByteSwap::ApplyTemplate(header->items, _DATFILE_ITEM_ByteSwapFunc, static_cast<long>(header->count), 0);
  dwIdxFileSize = static_cast<std::uint32_t>(kDatHeaderSize + tableBytes);
  return header;
}

bool hasTag(const _DATFILE_ITEM& item, const char* tag) { return std::memcmp(item.tag, tag, 4) == 0; }

constexpr unsigned kErrorBoxFlags = 0x0;         // OK
constexpr unsigned kExclamationBoxFlags = 0x30;  // OK, exclamation icon

// The stored bytes of the item; null, after telling the user, when the
// data file does not hold them all.
void* retrieveItem(const char* dataPath, const _DATFILE_ITEM& item) {
  GamePathFile data(dataPath);
  if (!data.isOpen()) return nullptr;
  void* block = memAlloc_rel(item.storedSize, 0);
  if (block == nullptr) return nullptr;
  if (!data.readAt(item.offset, block, item.storedSize)) {
    archiveMessage("Data read - incorrect size!", "Error", kErrorBoxFlags);
    memFree_rel(block);
    return nullptr;
  }
  return block;
}

}  // namespace

void* datDecodeItem(void* stored, const _DATFILE_ITEM& item) {
  const auto* bytes = static_cast<const std::uint8_t*>(stored);
  std::uint8_t* decoded = nullptr;
  if (hasTag(item, "PKZP")) {
    const int result = decompressPKZIP(bytes, &decoded, item.storedSize, item.unpackedSize);
    if (result == pkzipresult::kNoWorkArea) {
      archiveMessage("Memory Allocation Error: Unable to allocate required memory.", "Decompression Error",
                     kExclamationBoxFlags);
    }
  } else if (hasTag(item, "ADPC")) {
    std::uint32_t length = 0;
    decompressADPCM(item.storedSize, bytes, &decoded, item.unpackedSize, &length);
  } else {
    // A raw item keeps its block: the stored pointer is also the result, so the caller must not
    // free both.
    return stored;
  }
  // The packed bytes go whether or not decoding worked; decoded stays null when the decoder gave
  // no block.
  memFree_rel(stored);
  return decoded;
}


_DATFILE_HEADER* datIndexFromBytes(const void* bytes, std::size_t size) {
  if (bytes == nullptr) return nullptr;
  BitmapFileBytes source(static_cast<const std::uint8_t*>(bytes), size);
  return readIndex(source);
}

_DATFILE_HEADER* datLoadFileIndex(const char* path) {
  if (!hasPath(path)) return nullptr;
  GamePathFile file(path);
  if (!file.isOpen()) return nullptr;
  return readIndex(file);
}

void datUnloadFileIndex(_DATFILE_HEADER* index) {
  if (index == nullptr) return;
  memFree_rel(index->items);
  memFree_rel(index);
}

long datFindItem(const _DATFILE_HEADER* index, const char* name) {
  if (index == nullptr || index->items == nullptr || name == nullptr) return -1;
  const std::size_t length = strnlen(name, kDatItemNameSize);
  if (length >= kDatItemNameSize) return -1;
  const _DATFILE_ITEM* first = index->items;
  const _DATFILE_ITEM* last = first + index->count;
  const _DATFILE_ITEM* found = std::lower_bound(
      first, last, name, [length](const _DATFILE_ITEM& item, const char* wanted) {
        return compareNames(wanted, length, item) > 0;
      });
  // The search gives the first item not below the name, which may be a different one, so equality
  // is tested again. Among names equal but for case the first is taken.
  if (found == last || compareNames(name, length, *found) != 0) return -1;
  return static_cast<long>(found - first);
}

void* datLoadItem(const char* indexPath, const char* dataPath, const char* name, const _DATFILE_HEADER* index,
                  _DATFILE_ITEM* record) {
  if ((!hasPath(indexPath) && index == nullptr) || !hasPath(dataPath) || name == nullptr || record == nullptr) {
    return nullptr;
  }
  _DATFILE_HEADER* ownIndex = index == nullptr ? datLoadFileIndex(indexPath) : nullptr;
  const _DATFILE_HEADER* searched = index != nullptr ? index : ownIndex;
  void* block = nullptr;
  const long position = datFindItem(searched, name);
  if (position >= 0) {
    block = retrieveItem(dataPath, searched->items[position]);
    if (block != nullptr) block = datDecodeItem(block, searched->items[position]);
    if (block != nullptr) {
      *record = searched->items[position];
      record->offset = 0;
    }
  }
  // Only an index read for this call is freed; the caller's stays loaded. Passing a loaded index
  // spares reading the index file again for each item.
  datUnloadFileIndex(ownIndex);
  return block;
}

BITMAPINFOHEADER* datLoadBitmap(const char* indexPath, const char* dataPath, const char* name,
                                const _DATFILE_HEADER* index, _DATFILE_ITEM* record) {
  // The platform's own image of the item, when it has one, stands in for it.
  if (dataPath != nullptr && name != nullptr) {
    // An image found here settles the result: if it cannot be read as a bitmap, null is returned
    // and the archive is not tried.
    if (void* image = CQuorvinGame::GetMacBitmap(const_cast<char*>(dataPath), const_cast<char*>(name))) {
      BitmapFileBytes bytes(static_cast<const std::uint8_t*>(image), memSize_rel(image));
      BITMAPINFOHEADER* dib = dibReadBitmap(bytes);
      memFree_rel(image);
      return dib;
    }
  }
  _DATFILE_ITEM found{};
  void* item = datLoadItem(indexPath, dataPath, name, index, &found);
  if (item == nullptr) return nullptr;
  if (record != nullptr) *record = found;
  const bool decoded = hasTag(found, "PKZP") || hasTag(found, "ADPC");
  // The block's length follows its tag: the unpacked size after decoding, the stored size for a
  // raw item.
  const std::size_t size = decoded ? found.unpackedSize : found.storedSize;
  // Only a bitmap file is converted; any other item is the caller's to read.
  if (size < 2 || CByteSwap::LoadLittle16(static_cast<const std::uint8_t*>(item)) != kBitmapFileType) {
    return static_cast<BITMAPINFOHEADER*>(item);
  }
  BitmapFileBytes bytes(static_cast<const std::uint8_t*>(item), size);
  BITMAPINFOHEADER* dib = dibReadBitmap(bytes);
  datUnloadItem(item);
  return dib;
}

void datUnloadItem(void* block) { memFree_rel(block); }
