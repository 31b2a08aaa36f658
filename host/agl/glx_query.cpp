// The X server's OpenGL renderer, through GLX_MESA_query_renderer.
#include <cstring>

#include "glx_query.h"

// Last: X11 defines macros (Bool, Status, None) that would clash with
// names above.
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

namespace aglhost {
namespace {

bool HasQueryRenderer(::Display* display) {
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  return extensions != nullptr && std::strstr(extensions, "GLX_MESA_query_renderer") != nullptr;
}

// The extension is checked before the function is looked up, because glXGetProcAddressARB may
// return a non-null pointer for a function that the server doesn't support.
std::optional<XServerRenderer> QueryFirstRenderer(::Display* display) {
  if (!HasQueryRenderer(display)) return std::nullopt;
  auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
  if (query == nullptr) return std::nullopt;
  const int screen = DefaultScreen(display);
  // The vendor starts as "none", since the query for it below is allowed to fail.
  XServerRenderer renderer{false, 0, 0xFFFFFFFF};
  unsigned int accelerated = 0;
  // Renderer 0 of the default screen. Acceleration and memory are both required; the first goes
  // through an unsigned int because the query writes one and the field is a bool.
  if (!query(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated) ||
      !query(display, screen, 0, GLX_RENDERER_VIDEO_MEMORY_MESA, &renderer.videoMegabytes)) {
    return std::nullopt;
  }
  renderer.accelerated = accelerated != 0;
  query(display, screen, 0, GLX_RENDERER_VENDOR_ID_MESA, &renderer.vendorID);
  return renderer;
}

}  // namespace

// Uses a connection of its own, closed again whether or not a renderer was found. The result holds
// plain numbers, so it outlives the connection.
std::optional<XServerRenderer> QueryXServerRenderer() {
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::optional<XServerRenderer> renderer = QueryFirstRenderer(display);
  XCloseDisplay(display);
  return renderer;
}

}  // namespace aglhost
