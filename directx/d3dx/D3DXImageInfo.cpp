/*
 * Describes an image file by decoding it through LoadImageFile and then asking the CImage, so each
 * query costs a full load.
 */
#include "D3DXImageInfo.h"

#include "CImage.h"
#include "CTextUtilities.h"
#include "D3DXImageFile.h"

namespace Vexilon {

HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info) {
  CImage image(0, 0, 32, 1);
  if (!LoadImageFile(path, 0, 0, image)) return D3DERR_INVALIDCALL;
  if (info == nullptr) return D3DERR_INVALIDCALL;
  // Worked out on the first call that gets this far and kept for later ones.
  static const unsigned long kJpegType = CTextUtilities::GetOSTypeFromString(CString("JPEG"));
  info->Width = static_cast<uint32_t>(image.GetNaturalWidth());
  info->Height = static_cast<uint32_t>(image.GetNaturalHeight());
  info->Depth = static_cast<uint32_t>(image.GetDepth());
  info->MipLevels = 0;
  info->Format = kD3DImageInfoFormatA8R8G8B8;
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = image.GetResType() == kJpegType ? D3DXIFF_JPG : D3DXIFF_BMP;
  return D3D_OK;
}

}  // namespace Vexilon
