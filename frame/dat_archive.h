// The reader of the game's data archives: a pair of files sharing one base
// name, an index ".idx" and a data file ".dat". The index is a 32-byte
// header followed by `count` 80-byte item records sorted by name
// (case-insensitively); each item is its stored bytes at its offset in the
// data file. Both files are little-endian.
//
// Items are decoded by their storage tag: "PKZP" imploded, "ADPC" IMA
// ADPCM sound, "MP3 " and every other tag stored as they are. Every block
// the reader returns comes from the game allocator and goes back through
// datUnloadItem.
//
// Damaged archives give null, never a read outside what the files hold: an
// index whose header size is not 32 or whose items the file does not hold
// in full; an item whose bytes lie (partly) past the end of the data file
// ("Data read - incorrect size!") or that does not decode whole (the
// decoder's message) gives null after telling the user.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinBitmap.h"

inline constexpr std::uint32_t kDatHeaderSize = 32;
inline constexpr std::size_t kDatItemNameSize = 64;

// One item of the index, in the machine's byte order once loaded.
struct tag_DATFILE_ITEM {
  char name[kDatItemNameSize];  // NUL-terminated unless all 64 bytes are used
  char tag[4];                  // storage tag in file order: "PKZP", "ADPC", "MP3 ", else raw
  std::uint32_t offset;         // of the stored bytes in the ".dat" file
  std::uint32_t unpackedSize;   // after decoding
  std::uint32_t storedSize;     // bytes stored in the ".dat" file
};
using _DATFILE_ITEM = tag_DATFILE_ITEM;
static_assert(sizeof(_DATFILE_ITEM) == 80, "the stored item record");

// A loaded index: the 32 stored header bytes, then the item table, which
// the stored 4-byte slot cannot address on this machine.
struct _DATFILE_HEADER {
  std::uint32_t headerSize;  // 32 in a valid index
  std::uint8_t reserved[16];
  std::uint32_t count;  // items in the table
  std::uint32_t reserved2;
  std::uint32_t storedSlot;  // not interpreted
  _DATFILE_ITEM* items;
};
static_assert(offsetof(_DATFILE_HEADER, items) == kDatHeaderSize, "the table address follows the stored header");

// The index bytes the last successful datLoadFileIndex read.
extern std::uint32_t dwIdxFileSize;

// The index of the ".idx" file the path names (a path as the game writes
// it, translated as file calls translate it); null for a null or empty
// path, a file that cannot be read, or a damaged index.
_DATFILE_HEADER* datLoadFileIndex(const char* path);
// The same from the index file's bytes in memory.
_DATFILE_HEADER* datIndexFromBytes(const void* bytes, std::size_t size);
// Frees the item table and the header; null is ignored.
void datUnloadFileIndex(_DATFILE_HEADER* index);

// The position of the item with the name (compared case-insensitively) in
// the index, or -1. A name of 64 characters or more is never found.
long datFindItem(const _DATFILE_HEADER* index, const char* name);

// A new block holding the bytes of the named item, or null. The index is
// the loaded one, or when null read from the index path for this call.
// On success the item's index record is copied to *record with its offset
// set to 0. Null for a missing data path, name or record, an unknown name,
// an item the data file does not hold in full, or a damaged packed item.
void* datLoadItem(const char* indexPath, const char* dataPath, const char* name, const _DATFILE_HEADER* index,
                  _DATFILE_ITEM* record);
// The named bitmap item as a packed DIB (as dibReadFile reads a bitmap
// file), or null; an item that does not begin as a bitmap file ("BM") is
// returned as it was loaded. The item's record as datLoadItem fills it when
// a record is given. The platform's own image of the item
// (CQuorvinGame::GetMacBitmap, a bitmap with or without its file header)
// wins when there is one; the record is then left as it was.
BITMAPINFOHEADER* datLoadBitmap(const char* indexPath, const char* dataPath, const char* name,
                                const _DATFILE_HEADER* index, _DATFILE_ITEM* record);
// The contents of an item from its stored bytes, which it takes over
// (decoded by the item's tag, or the stored block itself); null when they
// do not decode whole.
void* datDecodeItem(void* stored, const _DATFILE_ITEM& item);
// Frees a block of datLoadItem or datLoadBitmap; null is ignored.
void datUnloadItem(void* block);
