// What a CoreGraphics context is inside: a cairo surface and its drawing
// state, with the colours that CoreGraphics keeps apart from cairo's source.
#pragma once

#include <cairo.h>

#include <vector>

struct CGContext {
  struct Colours {
    double fill[4] = {0, 0, 0, 1};
    double stroke[4] = {0, 0, 0, 1};
    double alpha = 1;  // of images drawn
  };
  cairo_surface_t* surface = nullptr;
  cairo_t* cairo = nullptr;
  Colours colours;
  std::vector<Colours> savedColours;  // cairo saves the rest of the state
  int references = 1;
  virtual ~CGContext() {
    if (cairo != nullptr) cairo_destroy(cairo);
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

namespace cghost {

// A fresh drawing state on the context's surface (identity transform, no
// clip, black, 1-unit lines, 12-point Liberation Sans); false when cairo
// cannot draw on the surface.
bool StartDrawing(CGContext& context);
// Puts the origin at the bottom edge of a surface `height` units high,
// y running up.
void FlipVertically(CGContext& context, double height);

}  // namespace cghost
