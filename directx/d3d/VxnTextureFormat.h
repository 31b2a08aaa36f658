// How a surface of each of the layer's formats is uploaded to GL and viewed
// by the image buffer: textures and the surface copies share this table.
#pragma once

#include <cstdint>

#include "CImageBuffer.h"
#include "OpenGL.h"
#include "VxnSurfaceFormat.h"

namespace Vexilon {

struct VxnTextureFormat {
  GLint internalFormat;
  GLenum format;  // for DXT the compressed format again
  GLenum type;    // 0 for DXT
  IBPixelFormat imageBufferFormat;
  // Bytes a pixel for plain formats; 8-byte units a 4x4 block for DXT.
  uint32_t unit;
};

// Formats without an entry of their own are uploaded as 32-bit ARGB.
VxnTextureFormat IdentifyTextureFormat(VxnSurfaceFormat format);

}  // namespace Vexilon
