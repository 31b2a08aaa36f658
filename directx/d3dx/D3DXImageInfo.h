// The size and kind of an image file, read through the platform's image
// importers.
#pragma once

#include "D3D8Interfaces.h"
#include "Direct3DTypes.h"
#include "DirectXResults.h"

namespace Vexilon {

inline constexpr uint32_t kD3DImageInfoFormatA8R8G8B8 = 21;  // D3DFMT_A8R8G8B8
inline constexpr uint32_t D3DXIFF_BMP = 0;
inline constexpr uint32_t D3DXIFF_JPG = 1;

struct D3DXIMAGE_INFO {
  uint32_t Width;
  uint32_t Height;
  uint32_t Depth;  // the loaded image's bits per pixel, not a volume depth
  uint32_t MipLevels;
  D3DFORMAT Format;
  uint32_t ResourceType;
  uint32_t ImageFileFormat;  // JPEG files D3DXIFF_JPG, every other kind D3DXIFF_BMP
};
static_assert(sizeof(D3DXIMAGE_INFO) == 28);

// The Windows path goes through the path mappings. A missing file or one
// that does not decode: D3DERR_INVALIDCALL. Without an info record the
// image is still read and the answer is D3DERR_INVALIDCALL.
HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info);

}  // namespace Vexilon
