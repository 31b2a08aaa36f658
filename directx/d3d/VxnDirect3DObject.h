// The worker base of the Direct3D root object, and what the layer asks of
// it without a device: the texture formats, the depth formats the renderer
// offers, the display modes and whether DXT blocks may stay compressed.
#pragma once

#include <vector>

#include "CDMModule.h"
#include "VxnSurfaceFormat.h"
#include "WinCOM.h"

namespace Vexilon {

class VxnDirect3DObject : public Wyndle::IUnknown {
 public:
  // The texture formats offered, by index; false past the last.
  static bool GetFormatByIndex(unsigned long index, VxnSurfaceFormat& format);
  // "ForceZDepth" (16, 24 or 32) offers that depth format; with 12 MB of
  // video memory or more every format is offered, else only D16.
  static bool IsDepthFormatSupported(VxnSurfaceFormat format);

  // Decided on the first call and kept for the run: the GL extension
  // "GL_EXT_texture_compression_s3tc", replaced by the setting of that
  // name under the Direct3D configuration key when it exists.
  static bool HaveTextureCompression();

  // The display manager's modes of the format's depth (of every depth for
  // kVxnFormatUnknown); answers the display manager's mode count.
  static unsigned long GetResInfoListForFormat(VxnSurfaceFormat format, std::vector<ResInfo>& list);
  // Index kCurrentResolution: the current mode. Else entry `index` of the
  // format's list, or -50 past its end.
  static OSStatus GetResolution(long index, VxnSurfaceFormat format, ResInfo& info);
  static unsigned long GetResolutionCount(VxnSurfaceFormat format);
  static constexpr long kCurrentResolution = -1;

 protected:
  VxnDirect3DObject() = default;

 private:
  static void CheckExtensions();

  static inline bool mCheckedExtensions = false;
  static inline bool mGLTextureCompression = false;
};

}  // namespace Vexilon
