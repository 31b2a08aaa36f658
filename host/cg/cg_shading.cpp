// Functions and axial shadings, drawn as cairo linear gradients.
#include <algorithm>
#include <new>

#include "CGContext.h"
#include "cg_context_object.h"

struct CGFunction {
  void* info = nullptr;
  size_t outputs = 0;
  CGFunctionCallbacks callbacks{};
  // The creator holds the first reference and each shading adds one, so the function lives until
  // both have let go.
  int references = 1;
};

struct CGShading {
  CGPoint start{};
  CGPoint end{};
  CGFunctionRef function = nullptr;
  bool extendStart = false;
  bool extendEnd = false;
  int references = 1;
};

namespace {

constexpr int kStops = 256;

void AddStops(cairo_pattern_t* pattern, CGFunction& function) {
  for (int stop = 0; stop < kStops; ++stop) {
    // Dividing by kStops - 1 puts the last stop exactly at 1: stop 51 gives 0.2 and stop 255 gives
    // 1. Cairo interpolates between neighbouring stops.
    const CGFloat t = static_cast<CGFloat>(stop) / (kStops - 1);
    // Alpha is read just for functions with four outputs, so a three-output callback need not
    // write it.
    CGFloat out[4] = {0, 0, 0, 1};
    function.callbacks.evaluate(function.info, &t, out);
    const auto clamp = [](CGFloat value) { return std::clamp<double>(value, 0.0, 1.0); };
    cairo_pattern_add_color_stop_rgba(pattern, t, clamp(out[0]), clamp(out[1]), clamp(out[2]),
                                      function.outputs == 4 ? clamp(out[3]) : 1.0);
  }
}

}  // namespace

CGFunctionRef CGFunctionCreate(void* info, size_t domainDimension, const CGFloat*, size_t rangeDimension,
                               const CGFloat*, const CGFunctionCallbacks* callbacks) {
  // The domain and range arrays are ignored: AddStops samples from 0 to 1 and clamps the results
  // itself. When null is returned, releaseInfo has not been called and info stays with the caller.
  if (callbacks == nullptr || callbacks->evaluate == nullptr || domainDimension != 1) return nullptr;
  if (rangeDimension != 3 && rangeDimension != 4) return nullptr;
  auto* function = new (std::nothrow) CGFunction;
  if (function == nullptr) return nullptr;
  function->info = info;
  function->outputs = rangeDimension;
  function->callbacks = *callbacks;
  return function;
}

void CGFunctionRelease(CGFunctionRef function) {
  if (function == nullptr || --function->references > 0) return;
  if (function->callbacks.releaseInfo != nullptr) function->callbacks.releaseInfo(function->info);
  delete function;
}

CGShadingRef CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end, CGFunctionRef function,
                                  bool extendStart, bool extendEnd) {
  // The colour space is checked for null and not kept; the function's outputs are taken as red,
  // green and blue.
  if (space == nullptr || function == nullptr) return nullptr;
  auto* shading = new (std::nothrow) CGShading;
  if (shading == nullptr) return nullptr;
  // The shading's own reference lets the caller release the function right after this call.
  ++function->references;
  *shading = CGShading{start, end, function, extendStart, extendEnd, 1};
  return shading;
}

void CGShadingRelease(CGShadingRef shading) {
  if (shading == nullptr || --shading->references > 0) return;
  CGFunctionRelease(shading->function);
  delete shading;
}

void CGContextDrawShading(CGContextRef context, CGShadingRef shading) {
  if (context == nullptr || shading == nullptr || context->cairo == nullptr) return;
  cairo_t* cairo = context->cairo;
  cairo_pattern_t* gradient = cairo_pattern_create_linear(shading->start.x, shading->start.y, shading->end.x,
                                                          shading->end.y);
  AddStops(gradient, *shading->function);
  // Cairo extends both ends or neither; one end alone is drawn unextended.
  cairo_pattern_set_extend(gradient, shading->extendStart && shading->extendEnd ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  // Without the save and restore the gradient would stay behind as the context's source.
  cairo_save(cairo);
  cairo_set_source(cairo, gradient);
  // Paint fills the whole clip; with no extension, the area beyond the axis ends is transparent
  // and keeps its pixels.
  cairo_paint(cairo);
  cairo_restore(cairo);
  cairo_pattern_destroy(gradient);
}
