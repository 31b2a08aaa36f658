// Images from a module's resources or from bitmap files: bitmaps made from
// their converted bitmap info, and empty icon and cursor objects.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "CFileMap.h"
#include "CHBitmap.h"
#include "CHCursor.h"
#include "CHGdiObjects.h"
#include "CHResource.h"
#include "CMacFilePath.h"
#include "ResourceTemplates.h"
#include "WinGDIObjects.h"
#include "WinResources.h"

namespace {

constexpr uint32_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);

// Where a converted bitmap's parts lie and how its rows are laid out; the
// pixel bytes lie inside the data when `valid`.
struct BitmapParts {
  bool valid = false;
  BITMAPINFOHEADER header{};
  uint64_t colourTableOffset = 0;
  uint32_t colourEntries = 0;
  uint64_t pixelOffset = 0;
  uint64_t rowBytes = 0;
  uint64_t rows = 0;
};

BitmapParts PartsOfBitmap(const unsigned char* data, size_t size) {
  BitmapParts parts;
  if (data == nullptr || size < kInfoHeaderBytes) return parts;
  std::memcpy(&parts.header, data, kInfoHeaderBytes);
  const BITMAPINFOHEADER& header = parts.header;
  if (header.biSize < kInfoHeaderBytes || header.biSize > size || !CHBitmap::IsAcceptable(header)) return parts;
  const uint32_t entries =
      ColourTableEntriesAfter(header.biSize, header.biBitCount, header.biCompression, header.biClrUsed);
  parts.pixelOffset = header.biSize + uint64_t{entries} * sizeof(RGBQUAD);
  // The bitmap is made from a 40-byte header with its masks or colour
  // table after it; a longer header holds the masks right after its first
  // 40 bytes.
  parts.colourTableOffset = entries == 0 && header.biCompression == BI_BITFIELDS ? kInfoHeaderBytes : header.biSize;
  parts.colourEntries = CHBitmap::CountColourTableEntries(header);
  parts.rowBytes = CHBitmap::RowBytesOf(header, 4);
  parts.rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  parts.valid = parts.pixelOffset <= size && parts.colourTableOffset + parts.colourEntries * 4 <= size &&
                parts.rows <= (size - parts.pixelOffset) / parts.rowBytes;
  return parts;
}

// Copies the rows into the bitmap's bits; 24-bit rows were converted to
// red, green, blue, and the bitmap keeps them as blue, green, red.
void CopyRows(const BitmapParts& parts, const unsigned char* source, unsigned char* bits) {
  const size_t bytes = parts.rowBytes * parts.rows;
  std::memcpy(bits, source, bytes);
  if (parts.header.biBitCount != 24) return;
  for (uint64_t row = 0; row < parts.rows; ++row) {
    unsigned char* pixel = bits + row * parts.rowBytes;
    for (LONG x = 0; x < parts.header.biWidth; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
  }
}

bool CopiesPixels(WORD bitCount) {
  switch (bitCount) {
    case 1: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

// The resource type of an image type; 0 for an unknown type.
WORD ResourceTypeOfImage(UINT type) {
  switch (type) {
    case IMAGE_BITMAP: return RT_BITMAP.id;
    case IMAGE_ICON: return RT_ICON.id;
    case IMAGE_CURSOR: return RT_CURSOR.id;
    default: return 0;
  }
}

HANDLE MakeImage(UINT type, const void* data, size_t size) {
  switch (type) {
    case IMAGE_BITMAP: return Wyndle::CreateBitmapFromResource(data, size);
    case IMAGE_ICON: return (new CHIcon())->GetHandle();
    default: return (new CHCursor())->GetHandle();
  }
}

// The group resource of icon and cursor images, which resource compilers
// make under the name the script gives; 0 for a bitmap.
WORD GroupTypeOfImage(UINT type) {
  switch (type) {
    case IMAGE_ICON: return RT_GROUP_ICON.id;
    case IMAGE_CURSOR: return RT_GROUP_CURSOR.id;
    default: return 0;
  }
}

HANDLE LoadImageFromModule(HINSTANCE module, LPCWSTR name, UINT type) {
  if (const WORD group = GroupTypeOfImage(type); group != 0) {
    if (const HRSRC found = FindResourceW(module, name, MAKEINTRESOURCE(group))) {
      FreeResource(found);
      return MakeImage(type, nullptr, 0);
    }
  }
  const HRSRC found = FindResourceW(module, name, MAKEINTRESOURCE(ResourceTypeOfImage(type)));
  CHResource* resource = CHResource::FromHandle(found);
  if (resource == nullptr) return nullptr;
  const void* data = resource->GetConvertedData();
  HANDLE made = data != nullptr ? MakeImage(type, data, resource->GetSize()) : nullptr;
  FreeResource(found);
  return made;
}

// Whether the bytes are an icon or cursor file of the kind (1 icon, 2
// cursor) whose directory of images lies inside them, or an animated
// cursor (RIFF "ACON").
bool IsIconFile(const unsigned char* data, size_t size, UINT type) {
  constexpr size_t kDirectoryBytes = 6, kEntryBytes = 16, kRiffHeaderBytes = 12;
  if (type == IMAGE_CURSOR && size >= kRiffHeaderBytes && std::memcmp(data, "RIFF", 4) == 0 &&
      std::memcmp(data + 8, "ACON", 4) == 0) {
    return true;
  }
  if (size < kDirectoryBytes) return false;
  const unsigned reserved = data[0] | (data[1] << 8), kind = data[2] | (data[3] << 8), count = data[4] | (data[5] << 8);
  const unsigned wanted = type == IMAGE_CURSOR ? 2 : 1;
  return reserved == 0 && kind == wanted && count > 0 && kDirectoryBytes + size_t{count} * kEntryBytes <= size;
}

// The bitmap file's bytes after its file header are converted in a
// private mapping, so the file itself never changes. Icon and cursor
// files are checked, not converted: their objects carry no pixels.
HANDLE LoadImageFromFile(LPCWSTR name, UINT type) {
  if (IS_INTRESOURCE(name)) return nullptr;
  const CFile file = CMacFilePath(CString(name), CMacFilePath::kLibraryDefault).GetFile();
  CFileMap map(true);
  if (map.Open(file, CFileMap::kMapPrivateCopy) != noErr) return nullptr;
  const long long fileSize = CFile(file).GetForkSize(kDataFork);
  if (fileSize <= 0 || static_cast<unsigned long long>(fileSize) > ULONG_MAX) return nullptr;
  auto* data = static_cast<unsigned char*>(map.Map(0, static_cast<unsigned long>(fileSize), CFileMap::kMapPrivateCopy));
  if (data == nullptr) return nullptr;
  size_t size = static_cast<size_t>(fileSize);
  if (type != IMAGE_BITMAP) return IsIconFile(data, size, type) ? MakeImage(type, nullptr, 0) : nullptr;
  if (size > kBitmapFileHeaderBytes && std::memcmp(data, kBitmapFileSignature, sizeof kBitmapFileSignature) == 0) {
    data += kBitmapFileHeaderBytes;
    size -= kBitmapFileHeaderBytes;
  }
  CWinResourceInfo info;
  CWinResourceID resourceType;
  resourceType.SetID(ResourceTypeOfImage(type));
  info.SetType(resourceType);
  if (!CHResource::SwapData(info, data, size)) return nullptr;
  return MakeImage(type, data, size);
}

}  // namespace

HBITMAP Wyndle::CreateBitmapFromResource(const void* bitmapInfo, size_t size) {
  const auto* data = static_cast<const unsigned char*>(bitmapInfo);
  const BitmapParts parts = PartsOfBitmap(data, size);
  if (!parts.valid) return nullptr;
  std::vector<unsigned char> info(kInfoHeaderBytes + size_t{parts.colourEntries} * sizeof(RGBQUAD));
  BITMAPINFOHEADER header = parts.header;
  header.biSize = kInfoHeaderBytes;
  std::memcpy(info.data(), &header, kInfoHeaderBytes);
  std::memcpy(info.data() + kInfoHeaderBytes, data + parts.colourTableOffset, info.size() - kInfoHeaderBytes);
  void* bits = nullptr;
  const HBITMAP made =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (made == nullptr) return nullptr;
  if (bits != nullptr && CopiesPixels(header.biBitCount)) {
    CopyRows(parts, data + parts.pixelOffset, static_cast<unsigned char*>(bits));
  }
  return made;
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int, int, UINT flags) {
  if (ResourceTypeOfImage(type) == 0 || name == nullptr) return nullptr;
  if (module != nullptr) return LoadImageFromModule(module, name, type);
  if ((flags & LR_LOADFROMFILE) == 0) return nullptr;
  return LoadImageFromFile(name, type);
}

HANDLE LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  CWinResourceID id;
  id.SetID(name, false);
  return LoadImageW(module, static_cast<LPCWSTR>(id.GetIdOrName(true)), type, cx, cy, flags);
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  return static_cast<HBITMAP>(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
}

HICON LoadIconA(HINSTANCE module, LPCSTR name) {
  return static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}
