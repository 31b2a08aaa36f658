// The face of the current port's text state.
#include "PortFont.h"

#include "fonts_internal.h"

namespace {

// Also stands in for a port whose own text size is not positive.
constexpr double kDefaultSize = 12;

}  // namespace

fonthost::PortFontFace fonthost::CurrentPortFontFace() {
  CGrafPtr port = nullptr;
  GetPort(&port);
  if (port == nullptr) return PortFontFace{FontconfigFamilyOf(kApplicationFontFamily), kDefaultSize, normal};
  const int16_t size = GetPortTextSize(port);
  // A text size of 0 or below gives way to the default: 0 becomes 12, while 9 stays 9.
  return PortFontFace{FontconfigFamilyOf(GetPortTextFont(port)), size > 0 ? size : kDefaultSize, GetPortTextFace(port)};
}
