// CoreGraphics drawing contexts and images, drawn by cairo into the same
// 32-bit pixel buffers (0xAARRGGBB words) as the QuickDraw ports.
//
// A context draws into pixels it does not own: a bitmap context into the
// caller's buffer, a port's context into the port's pixels. Contexts and
// images are reference counted (created with one reference). Every call
// given a null context or image does nothing. The origin of a bitmap or
// port context is its lower-left corner with y going up, as on the Mac;
// the window system's view contexts are flipped (top-left, y down).
//
// Text is drawn upright in the font family named (fontconfig finds the
// nearest installed face; Liberation stands in for the Windows fonts).
#pragma once

#include <cstddef>
#include <cstdint>

#include "CGGeometry.h"
#include "QuickDraw.h"

using CGContextRef = struct CGContext*;
using CGImageRef = struct CGImage*;
using CGColorSpaceRef = struct CGColorSpace*;
using CGBitmapInfo = uint32_t;
using CGTextEncoding = int32_t;

// The only bitmap layout: 32-bit native words, alpha first, premultiplied
// (kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host) or with the
// alpha byte ignored (kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host).
enum : CGBitmapInfo {
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGBitmapByteOrder32Host = 2u << 12,
};
enum : CGTextEncoding { kCGEncodingMacRoman = 1 };

// A context on the caller's pixels; null for another layout than the one
// above, a row too short or a size of 0.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
// An image holding a copy of the context's pixels now; null when the
// context draws into no bitmap.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextClipToRect(CGContextRef context, CGRect rect);
// Clips to the union of the rectangles.
void CGContextClipToRects(CGContextRef context, const CGRect* rects, size_t count);
// The clip's bounding box in user space.
CGRect CGContextGetClipBoundingBox(CGContextRef context);
// Draws the image scaled into the rectangle, at the context's alpha.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// The opacity (0 to 1) images are drawn with; saved with the state.
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
// Finishes pending drawing into the pixels.
void CGContextFlush(CGContextRef context);

void CGContextSelectFont(CGContextRef context, const char* name, CGFloat size, CGTextEncoding encoding);
// Draws 8-bit text (UTF-8 here) with its baseline starting at the point.
void CGContextShowTextAtPoint(CGContextRef context, CGFloat x, CGFloat y, const char* string, size_t length);
// The advance width of the text in the selected font.
CGFloat HostTextWidth(CGContextRef context, const char* string, size_t length);

// A context on the port's pixels (32-bit ports only), origin at the
// lower-left corner of the port rectangle, clipped to the port's clip
// region; ended (and released) by QDEndCGContext. paramErr for a port that
// is not live or not 32-bit.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);

CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);

// A new image of a PNG file at a POSIX path; null when it cannot be read.
CGImageRef HostCreateImageFromPNGFile(const char* posixPath);

namespace cghost {

// A bitmap context with its origin at the top-left corner and y going
// down, as views draw.
CGContextRef CreateFlippedContext(void* data, size_t width, size_t height, size_t bytesPerRow, CGBitmapInfo bitmapInfo);

}  // namespace cghost
