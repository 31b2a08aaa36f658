// What the X server's OpenGL says of its first renderer. Kept apart from
// the Mac types: the X headers take some of their names.
#pragma once

#include <optional>

namespace aglhost {

struct XServerRenderer {
  bool accelerated;
  unsigned int videoMegabytes;
  unsigned int vendorID;  // PCI vendor; 0xFFFFFFFF when there is none
};

// Through GLX_MESA_query_renderer; nothing without an X server or that
// extension.
std::optional<XServerRenderer> QueryXServerRenderer();

}  // namespace aglhost
