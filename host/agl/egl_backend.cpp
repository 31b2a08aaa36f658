// The OpenGL driver through EGL.
#include "egl_backend.h"

#include <EGL/eglext.h>

#include <cstring>

#include "AGL.h"

namespace aglhost::egl {
namespace {

// Process-wide state behind every call in this namespace. Opening is tried once, and its result is
// kept for the life of the process.
struct State {
  // Records that opening was tried, not that it worked; after a failure it is true while display
  // stays EGL_NO_DISPLAY.
  bool opened = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  bool simulateNone = false;
};

State& TheState() {
  static State state;
  return state;
}

// Matches whole words in a space-separated list. A plain substring search would find
// "EGL_EXT_platform_device" inside a longer name that merely begins with it. A null list has no
// extensions.
bool HasExtension(const char* extensions, const char* name) {
  if (extensions == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* found = std::strstr(extensions, name); found != nullptr; found = std::strstr(found + 1, name)) {
    // The start test comes first so that found[-1] is not read before the beginning of the string.
    const bool starts = found == extensions || found[-1] == ' ';
    const bool ends = found[length] == '\0' || found[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// The entry point belongs to an extension, so it is looked up at run time. When it is missing the
// result is EGL_NO_DISPLAY, which Usable turns down like any other failed candidate.
EGLDisplay PlatformDisplay(EGLenum platform, void* native) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  return getPlatformDisplay != nullptr ? getPlatformDisplay(platform, native, nullptr) : EGL_NO_DISPLAY;
}

EGLDisplay FirstDeviceDisplay() {
  auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  EGLDeviceEXT device = nullptr;
  EGLint count = 0;
  // The query can succeed and still report no devices, hence the separate test of count.
  if (queryDevices == nullptr || !queryDevices(1, &device, &count) || count < 1) return EGL_NO_DISPLAY;
  return PlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device);
}

// Initialised, with desktop OpenGL bound and surfaceless contexts allowed
// (the shared and scratch contexts have no buffer).
bool Usable(EGLDisplay display) {
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (eglBindAPI(EGL_OPENGL_API) && HasExtension(extensions, "EGL_KHR_surfaceless_context")) return true;
  // Undoes eglInitialize for a rejected candidate before OpenDisplay moves on to the next one.
  eglTerminate(display);
  return false;
}

EGLDisplay OpenDisplay() {
  // Asking with EGL_NO_DISPLAY gives the client extensions, those that exist before any display.
  // Where EGL doesn't support this it returns null, both platform branches are skipped and the
  // default display is tried.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display = PlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    if (Usable(display)) return display;
  }
  if (HasExtension(clientExtensions, "EGL_EXT_platform_device")) {
    EGLDisplay display = FirstDeviceDisplay();
    if (Usable(display)) return display;
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  return Usable(display) ? display : EGL_NO_DISPLAY;
}

EGLDisplay Display() {
  State& state = TheState();
  if (!state.opened) {
    // Set before the attempt, so a failure is remembered too and later calls don't probe the
    // drivers again.
    state.opened = true;
    state.display = OpenDisplay();
  }
  return state.display;
}

}  // namespace

bool Available() { return !TheState().simulateNone && Display() != EGL_NO_DISPLAY; }

std::optional<EGLConfig> ChooseConfig(const BufferSizes& sizes) {
  if (!Available()) return std::nullopt;
  // Sample buffers are a yes or no and samples a number: samples 4 asks for 1 and 4, samples 0 for
  // 0 and 0.
  const EGLint attributes[] = {EGL_SURFACE_TYPE,   EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE,       sizes.red,
                               EGL_GREEN_SIZE,     sizes.green,
                               EGL_BLUE_SIZE,      sizes.blue,
                               EGL_ALPHA_SIZE,     sizes.alpha,
                               EGL_DEPTH_SIZE,     sizes.depth,
                               EGL_STENCIL_SIZE,   sizes.stencil,
                               EGL_SAMPLE_BUFFERS, sizes.samples > 0 ? 1 : 0,
                               EGL_SAMPLES,        sizes.samples,
                               EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  // eglChooseConfig also succeeds when nothing matches, and then config stays null; found tells
  // the two apart.
  if (!eglChooseConfig(Display(), attributes, &config, 1, &found) || found < 1) return std::nullopt;
  return config;
}

EGLContext CreateContext(EGLConfig config, EGLContext share) {
  if (!Available()) return EGL_NO_CONTEXT;
  return eglCreateContext(Display(), config, share, nullptr);
}

void DestroyContext(EGLContext context) {
  if (context != EGL_NO_CONTEXT) eglDestroyContext(Display(), context);
}

EGLSurface CreateBuffer(EGLConfig config, int width, int height) {
  const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  return eglCreatePbufferSurface(Display(), config, attributes);
}

void DestroyBuffer(EGLSurface buffer) {
  if (buffer != EGL_NO_SURFACE) eglDestroySurface(Display(), buffer);
}

bool MakeCurrent(EGLContext context, EGLSurface buffer) {
  // Without a display no context can be current, so releasing counts as done and anything else
  // fails.
  if (Display() == EGL_NO_DISPLAY) return context == EGL_NO_CONTEXT;
  return eglMakeCurrent(Display(), buffer, buffer, context) == EGL_TRUE;
}

}  // namespace aglhost::egl

// Changes just the flag. A display that is already open stays open, so switching the simulation
// off brings OpenGL back at once.
void aglhost::SimulateNoOpenGL(bool simulate) { egl::TheState().simulateNone = simulate; }
