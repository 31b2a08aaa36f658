// The records behind AGLPixelFormat and AGLContext, for the parts of AGL.
#pragma once

#include "AGL.h"
#include "egl_backend.h"

struct AGLPixelFormatRecord {
  EGLConfig config = nullptr;
  bool fullScreen = false;
};

struct AGLContextRecord {
  EGLContext context = EGL_NO_CONTEXT;
  EGLConfig config = nullptr;
  bool fullScreenFormat = false;
  CGrafPtr port = nullptr;    // the drawable
  bool onFullScreen = false;  // attached to the main display
  EGLSurface buffer = EGL_NO_SURFACE;
  int width = 0, height = 0;  // of the buffer
  bool captureSingle = true;
  bool bufferRectOn = false;
  int bufferRect[4] = {};  // x, y from the drawable's bottom, width, height
  // Contexts of one group share their texture names.
  int shareGroup = 0;
  // Textures of the group that show this context's drawable
  // (aglSurfaceTexture), refreshed at each swap.
  struct SurfaceTexture {
    GLenum target = 0;
    GLuint name = 0;
    GLenum internalFormat = 0;
    int width = 0, height = 0;  // of the image last given, 0 before the first
  };
  std::vector<SurfaceTexture> surfaceTextures;
};

namespace aglhost {

bool IsLivePixelFormat(AGLPixelFormat format);
// Records the error unless one is pending already.
void SetError(GLenum error);
// The live context behind the reference; null (and AGL_BAD_CONTEXT) for
// anything else.
AGLContextRecord* LiveContext(AGLContext context);

// Makes a context current for the life of the object (when it is not
// already), and the one current before current again afterwards.
class StUseContext {
 public:
  explicit StUseContext(AGLContextRecord* context);
  ~StUseContext();
  StUseContext(const StUseContext&) = delete;
  StUseContext& operator=(const StUseContext&) = delete;
  bool Succeeded() const { return mSucceeded; }

 private:
  AGLContextRecord* mPrevious;
  bool mSwitched;
  bool mSucceeded;
};

}  // namespace aglhost
