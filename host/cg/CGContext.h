// CoreGraphics drawing contexts, drawn by cairo into 32-bit pixel buffers
// (0xAARRGGBB words, as the QuickDraw ports hold them) that they do not own:
// a bitmap context into the caller's pixels, a port's context into the
// port's pixels.
//
// A context draws into 32-bit pixels of 8 bits a component, alpha (or an
// ignored byte) first, in words of the machine's own byte order, alpha
// premultiplied (kCGImageAlphaPremultipliedFirst) or none
// (kCGImageAlphaNoneSkipFirst). The user space of a bitmap or port context
// has its origin at the bottom-left of the pixels, y running up, one unit a
// pixel; the window system's view contexts are flipped (top-left, y down).
// Contexts are reference counted (created with one reference); every call
// given null does nothing.
//
// Text is drawn upright in the font family named (fontconfig finds the
// nearest installed face; Liberation stands in for the Windows fonts); a
// character that face lacks is drawn in the face fontconfig falls back to
// for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CGGeometry.h"
#include "CGImage.h"
#include "MacTypes.h"
#include "QuickDraw.h"

using CGContextRef = struct CGContext*;
using CGTextEncoding = int32_t;

enum : CGTextEncoding { kCGEncodingMacRoman = 1 };

// A context over height rows of bytesPerRow bytes at data; null for a
// layout other than the ones above, a size of 0, rows shorter than the
// width or not a whole number of words, or no data.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
// Components from 0 to 1; values outside are clamped.
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
// Lines are one unit wide until set otherwise.
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);
// Paints the rectangle with the fill colour, composed over what is there.
void CGContextFillRect(CGContextRef context, CGRect rect);
// Outlines the rectangle with the stroke colour at the line width.
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
// Paths: begun empty, built of lines and arcs, and used up by filling,
// stroking or clipping to them. An arc runs round the centre from the
// start angle to the end angle (radians), clockwise as the user space is
// seen with y running up when asked.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextClosePath(CGContextRef context);
void CGContextFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
// Cuts the clip to the path.
void CGContextClip(CGContextRef context);
void CGContextClipToRect(CGContextRef context, CGRect rect);
// Clips to the union of the rectangles.
void CGContextClipToRects(CGContextRef context, const CGRect* rects, size_t count);
// The clip's bounding box in user space.
CGRect CGContextGetClipBoundingBox(CGContextRef context);
// Draws the image scaled into the rectangle, its first row at the top (as
// the pixels are seen), at the context's alpha.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// The opacity (0 to 1) images are drawn with; saved with the state.
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
// Makes everything drawn so far reach the pixels.
void CGContextFlush(CGContextRef context);

void CGContextSelectFont(CGContextRef context, const char* name, CGFloat size, CGTextEncoding encoding);
// Draws 8-bit text (UTF-8 here) with its baseline starting at the point.
void CGContextShowTextAtPoint(CGContextRef context, CGFloat x, CGFloat y, const char* string, size_t length);
// The advance width of the text in the selected font.
CGFloat HostTextWidth(CGContextRef context, const char* string, size_t length);
// Selects the family at the size in its bold or its regular weight, upright
// or italic.
void HostSelectFont(CGContextRef context, const char* name, CGFloat size, bool bold, bool italic = false);
// The selected font's ascent and descent (both positive) and the distance
// from one line's baseline to the next; zeros for a null context.
struct HostFontMetrics {
  CGFloat ascent = 0, descent = 0, lineHeight = 0;
};
HostFontMetrics HostGetFontMetrics(CGContextRef context);

// A context over the port's pixels (32-bit ports only; paramErr for other
// ports or ones that are not live), its origin at the bottom-left of the
// port's pixel bounds, clipped to the port's clip region. End it with
// QDEndCGContext, which releases it and sets the pointer to null.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);
// A context over the port's pixels as QDBeginCGContext makes it, but not
// clipped: it lives on its own (release it with CGContextRelease) and
// draws into the pixels the port had when it was made.
OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* context);

// Functions and axial shadings: a shading paints, along the line from
// start to end, the colours its function gives for t from 0 to 1 (one
// input, red, green, blue and alpha out, each 0 to 1); beyond either end
// only where extended. Drawn as a linear gradient sampled at 256 stops.
// Functions and shadings are reference counted (created with one).
using CGFunctionRef = struct CGFunction*;
using CGShadingRef = struct CGShading*;
using CGFunctionEvaluateCallback = void (*)(void* info, const CGFloat* in, CGFloat* out);
using CGFunctionReleaseInfoCallback = void (*)(void* info);
struct CGFunctionCallbacks {
  unsigned int version;
  CGFunctionEvaluateCallback evaluate;
  CGFunctionReleaseInfoCallback releaseInfo;
};
// Null without an evaluate callback or for other than one input and three
// or four outputs.
CGFunctionRef CGFunctionCreate(void* info, size_t domainDimension, const CGFloat* domain, size_t rangeDimension,
                               const CGFloat* range, const CGFunctionCallbacks* callbacks);
void CGFunctionRelease(CGFunctionRef function);
CGShadingRef CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end, CGFunctionRef function,
                                  bool extendStart, bool extendEnd);
void CGShadingRelease(CGShadingRef shading);
// Paints the shading over the context's clip.
void CGContextDrawShading(CGContextRef context, CGShadingRef shading);

namespace cghost {

// A bitmap context with its origin at the top-left corner and y going
// down, as views draw.
CGContextRef CreateFlippedContext(void* data, size_t width, size_t height, size_t bytesPerRow, CGBitmapInfo bitmapInfo);

}  // namespace cghost
