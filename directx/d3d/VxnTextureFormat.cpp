/*
 * One stateless switch turns a surface format into its GL upload formats, its image buffer view
 * and its size unit, without calling GL. Formats whose case labels share a return cannot be told
 * apart by the result.
 */
#include "VxnTextureFormat.h"

namespace Vexilon {

VxnTextureFormat IdentifyTextureFormat(VxnSurfaceFormat format) {
  switch (format) {
    case kVxnFormatX8R8G8B8:
      // Differs from the default entry only in the image buffer format, which carries no alpha.
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kIBFormatXRGB8888, 4};
    case kVxnFormatR5G6B5:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kIBFormatRGB565, 2};
    case kVxnFormatA1R5G5B5:
    case kVxnFormatV8U8:
      return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kIBFormatARGB1555, 2};
    case kVxnFormatX1R5G5B5:
      return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kIBFormatXRGB1555, 2};
    case kVxnFormatA4R4G4B4:
      return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kIBFormatARGB4444, 2};
    case kVxnFormatX4R4G4B4:
      return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kIBFormatXRGB4444, 2};
    case kVxnFormatA8:
      return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, kIBFormatAlpha8, 1};
    case kVxnFormatDXT1:
      // The unit counts 8-byte pieces of a block: a 64x64 DXT1 surface has 16 * 16 blocks, so 2048
      // bytes, and the DXT entries below take twice that.
      return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, kIBFormatNone, 1};
    case kVxnFormatDXT2:
    case kVxnFormatDXT3:
      return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, kIBFormatNone, 2};
    case kVxnFormatDXT4:
    case kVxnFormatDXT5:
      return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, kIBFormatNone, 2};
    default:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kIBFormatARGB8888, 4};
  }
}

}  // namespace Vexilon
