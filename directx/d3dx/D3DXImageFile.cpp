/*
 * Turns an image file into tightly packed rows that can fill a texture's top level.
 * ReadImageFilePixels checks the requested sides, has LoadImageFile decode into a CImage, maps the
 * buffer's pixel size to a Direct3D format and copies the rows into a local record. The caller's
 * record is assigned last, so a failure leaves it as it was.
 */
#include "D3DXImageFile.h"

#include <cstring>
#include <new>

#include "CImage.h"
#include "CMacFilePath.h"
#include "D3DXFilter.h"

namespace Vexilon {

namespace {

constexpr D3DFORMAT kFormatR8G8B8 = 20;
constexpr D3DFORMAT kFormatA8R8G8B8 = 21;
constexpr D3DFORMAT kFormatA1R5G5B5 = 25;
constexpr uint32_t kLargestImageSide = 32767;

D3DFORMAT FormatOfPixelBits(uint32_t bits) {
  switch (bits) {
    case 24:
      return kFormatR8G8B8;
    case 32:
      return kFormatA8R8G8B8;
    case 16:
      return kFormatA1R5G5B5;
    default:
      return 0;
  }
}

// A requested side as the importer takes it: 0 for the file's own.
bool ImporterSide(uint32_t side, short* importerSide) {
  // D3DX_DEFAULT is 0xFFFFFFFF, so it has to become 0 before the range test, which would refuse
  // it.
  if (side == D3DX_DEFAULT) side = 0;
  if (side > kLargestImageSide) return false;
  *importerSide = static_cast<short>(side);
  return true;
}

}  // namespace

bool LoadImageFile(const char* path, short width, short height, CImage& image) {
  if (path == nullptr) return false;
  const CFile file = CMacFilePath(CString(path), CMacFilePath::kConvertPath).GetFile();
  return file.FileExists() && image.CreateFromFile(file, true, width, height, false, 0, nullptr, 32) == noErr;
}

HRESULT ReadImageFilePixels(const char* path, uint32_t width, uint32_t height, D3DXImagePixels* pixels) {
  short importerWidth = 0, importerHeight = 0;
  if (pixels == nullptr || !ImporterSide(width, &importerWidth) || !ImporterSide(height, &importerHeight)) {
    return D3DXERR_INVALIDDATA;
  }
  CImage image(0, 0, 32, 1);
  if (!LoadImageFile(path, importerWidth, importerHeight, image)) return D3DXERR_INVALIDDATA;
  const CImageBuffer* buffer = image.GetImageBuffer();
  const D3DFORMAT format = buffer != nullptr ? FormatOfPixelBits(buffer->GetPixelBits()) : 0;
  if (format == 0) return D3DXERR_INVALIDDATA;
  const uint32_t rowLength = buffer->GetWidth() * buffer->GetPixelBytes();
  // A row longer than the buffer's stride would make the copy below run into the next row, and
  // past the end on the last one.
  if (rowLength > buffer->GetRowBytes()) return D3DXERR_INVALIDDATA;
  D3DXImagePixels read;
  try {
    read.block.resize(size_t(rowLength) * buffer->GetHeight());
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (uint32_t y = 0; y < buffer->GetHeight(); ++y) {
    // The stride's padding is dropped: with 3 pixels of 3 bytes, rows start at 0, 9 and 18 in the
    // block.
    std::memcpy(read.block.data() + size_t(y) * rowLength, buffer->GetPixelPtr(0, y), rowLength);
  }
  read.width = buffer->GetWidth();
  read.height = buffer->GetHeight();
  read.rowLength = rowLength;
  read.format = format;
  *pixels = std::move(read);
  return D3D_OK;
}

}  // namespace Vexilon
