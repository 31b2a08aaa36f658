// Image files read for D3DX through the path mappings and the platform's
// image importers: their description, and their pixels as one block for a
// texture's top level.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Direct3DTypes.h"
#include "DirectXResults.h"

class CImage;

namespace Vexilon {

// Decodes the file of the Windows path into 32-bit pixels at the width and
// height (0: the file's own); false when it is missing or does not decode.
bool LoadImageFile(const char* path, short width, short height, CImage& image);

// An image's pixels without row padding, in the Direct3D format of its pixel
// size, a row of rowLength bytes.
struct D3DXImagePixels {
  std::vector<uint8_t> block;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rowLength = 0;
  D3DFORMAT format = 0;
};

// The file's pixels at the size (D3DX_DEFAULT or 0: the file's own; above
// 32,767 refused). A missing file, one that does not decode, a size beyond
// the limit or a pixel size other than 16, 24 and 32 bits:
// D3DXERR_INVALIDDATA; no memory for the block: out of memory.
HRESULT ReadImageFilePixels(const char* path, uint32_t width, uint32_t height, D3DXImagePixels* pixels);

}  // namespace Vexilon
