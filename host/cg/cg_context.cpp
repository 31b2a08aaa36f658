// Bitmap contexts as cairo image surfaces over the caller's pixels.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "CGContext.h"
#include "QDOffscreen.h"

struct CGContext {
  cairo_surface_t* surface = nullptr;
  cairo_t* cairo = nullptr;
  size_t height = 0;
  double fill[4] = {0, 0, 0, 1};
  double stroke[4] = {0, 0, 0, 1};
  int references = 1;
};

namespace {

cairo_format_t CairoFormat(size_t bitsPerComponent, CGBitmapInfo info) {
  if (bitsPerComponent != 8 || (info & kCGBitmapByteOrderMask) != kCGBitmapByteOrder32Host) return CAIRO_FORMAT_INVALID;
  switch (info & kCGBitmapAlphaInfoMask) {
    case kCGImageAlphaPremultipliedFirst: return CAIRO_FORMAT_ARGB32;
    case kCGImageAlphaNoneSkipFirst: return CAIRO_FORMAT_RGB24;
    default: return CAIRO_FORMAT_INVALID;
  }
}

void SetColour(double (&colour)[4], CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  const CGFloat components[4] = {red, green, blue, alpha};
  for (int i = 0; i < 4; ++i) colour[i] = std::clamp(static_cast<double>(components[i]), 0.0, 1.0);
}

void UseColour(cairo_t* cairo, const double (&colour)[4]) {
  cairo_set_source_rgba(cairo, colour[0], colour[1], colour[2], colour[3]);
}

// Cairo's y runs down from the top row; the context's runs up from the
// bottom one.
void RectanglePath(CGContext* context, CGRect rect) {
  const double top = static_cast<double>(context->height) - (rect.origin.y + rect.size.height);
  cairo_rectangle(context->cairo, rect.origin.x, top, rect.size.width, rect.size.height);
}

}  // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef, CGBitmapInfo bitmapInfo) {
  const cairo_format_t format = CairoFormat(bitsPerComponent, bitmapInfo);
  if (data == nullptr || format == CAIRO_FORMAT_INVALID || width == 0 || height == 0) return nullptr;
  if (width > INT32_MAX / 4 || height > INT32_MAX || bytesPerRow > INT32_MAX || bytesPerRow < width * 4 ||
      bytesPerRow % 4 != 0) {
    return nullptr;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, static_cast<int>(width),
                                          static_cast<int>(height), static_cast<int>(bytesPerRow));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto* context = new (std::nothrow) CGContext;
  if (context == nullptr) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  context->surface = surface;
  context->cairo = cairo_create(surface);
  context->height = height;
  return context;
}

CGContextRef CGContextRetain(CGContextRef context) {
  if (context != nullptr) ++context->references;
  return context;
}

void CGContextRelease(CGContextRef context) {
  if (context == nullptr || --context->references > 0) return;
  cairo_destroy(context->cairo);
  cairo_surface_finish(context->surface);
  cairo_surface_destroy(context->surface);
  delete context;
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (context != nullptr) SetColour(context->fill, red, green, blue, alpha);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (context != nullptr) SetColour(context->stroke, red, green, blue, alpha);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
  if (context == nullptr) return;
  RectanglePath(context, rect);
  UseColour(context->cairo, context->fill);
  cairo_fill(context->cairo);
}

void CGContextStrokeRect(CGContextRef context, CGRect rect) {
  if (context == nullptr) return;
  RectanglePath(context, rect);
  UseColour(context->cairo, context->stroke);
  cairo_set_line_width(context->cairo, 1.0);
  cairo_stroke(context->cairo);
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
  if (context == nullptr || image == nullptr || rect.size.width <= 0 || rect.size.height <= 0) return;
  const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
  std::vector<uint32_t> pixels;
  try {
    pixels.resize(width * height);
  } catch (const std::bad_alloc&) {
    return;
  }
  cghost::CopyPremultipliedPixels(image, pixels.data());
  cairo_surface_t* source =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4));
  cairo_t* cairo = context->cairo;
  cairo_save(cairo);
  const double top = static_cast<double>(context->height) - (rect.origin.y + rect.size.height);
  cairo_translate(cairo, rect.origin.x, top);
  cairo_scale(cairo, rect.size.width / static_cast<double>(width), rect.size.height / static_cast<double>(height));
  cairo_set_source_surface(cairo, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cairo, 0, 0, static_cast<double>(width), static_cast<double>(height));
  cairo_fill(cairo);
  cairo_restore(cairo);
  cairo_surface_destroy(source);
  cairo_surface_flush(context->surface);
}

void CGContextFlush(CGContextRef context) {
  if (context != nullptr) cairo_surface_flush(context->surface);
}

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
  if (context == nullptr) return paramErr;
  PixMapHandle pixMap = GetPortPixMap(port);
  if (pixMap == nullptr || GetPixDepth(pixMap) != 32 || GetPixBaseAddr(pixMap) == nullptr) return paramErr;
  Rect bounds;
  GetPixBounds(pixMap, &bounds);
  CGContextRef made = CGBitmapContextCreate(GetPixBaseAddr(pixMap), static_cast<size_t>(bounds.right - bounds.left),
                                            static_cast<size_t>(bounds.bottom - bounds.top), 8,
                                            GetPixRowBytes(pixMap), nullptr,
                                            kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host);
  if (made == nullptr) return paramErr;
  *context = made;
  return noErr;
}

OSStatus QDEndCGContext(CGrafPtr, CGContextRef* context) {
  if (context == nullptr) return paramErr;
  CGContextFlush(*context);
  CGContextRelease(*context);
  *context = nullptr;
  return noErr;
}
