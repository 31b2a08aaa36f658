// The OpenGL driver through EGL, without a window system: one EGL display
// for the whole process, so that every context can share with every
// other; offscreen buffers (pbuffers) as the contexts' surfaces.
#pragma once

#include <EGL/egl.h>

#include <optional>

namespace aglhost::egl {

// What a context's buffers hold, in bits; 0 asks for none (for a colour
// channel: any size).
struct BufferSizes {
  int red = 0, green = 0, blue = 0, alpha = 0;
  int depth = 0, stencil = 0;
  int samples = 0;  // 0: no multisample buffer
};

// Opens the display on first use: Mesa's surfaceless platform, else the
// first EGL device, else the default display; false when none gives
// desktop OpenGL (or while SimulateNoOpenGL is on).
bool Available();

// The first configuration with at least those sizes that draws desktop
// OpenGL into offscreen buffers; nothing when there is none.
std::optional<EGLConfig> ChooseConfig(const BufferSizes& sizes);
// EGL_NO_CONTEXT on failure.
EGLContext CreateContext(EGLConfig config, EGLContext share);
void DestroyContext(EGLContext context);
// An offscreen buffer of the configuration; EGL_NO_SURFACE on failure.
EGLSurface CreateBuffer(EGLConfig config, int width, int height);
void DestroyBuffer(EGLSurface buffer);
// Makes the context current on the buffer (EGL_NO_SURFACE: on none);
// EGL_NO_CONTEXT releases the current context.
bool MakeCurrent(EGLContext context, EGLSurface buffer);

}  // namespace aglhost::egl
