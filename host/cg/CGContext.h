// CoreGraphics bitmap contexts: drawing with colours and images into pixel
// memory that the caller owns, and contexts over QuickDraw ports.
//
// A context draws into 32-bit pixels of 8 bits a component, alpha (or an
// ignored byte) first, in words of the machine's own byte order, alpha
// premultiplied (kCGImageAlphaPremultipliedFirst) or none
// (kCGImageAlphaNoneSkipFirst). Its user space has its origin at the
// bottom-left of the pixels, y running up, one unit a pixel. Contexts are
// reference counted (created with one reference); every call given null
// does nothing.
#pragma once

#include <cstddef>

#include "CGGeometry.h"
#include "CGImage.h"
#include "MacTypes.h"
#include "QuickDraw.h"

using CGContextRef = struct CGContext*;

// A context over height rows of bytesPerRow bytes at data; null for a
// layout other than the ones above, a size of 0, rows shorter than the
// width or not a whole number of words, or no data.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Components from 0 to 1; values outside are clamped.
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
// Paints the rectangle with the fill colour, composed over what is there.
void CGContextFillRect(CGContextRef context, CGRect rect);
// Outlines the rectangle with the stroke colour, one unit wide.
void CGContextStrokeRect(CGContextRef context, CGRect rect);
// Draws the image scaled into the rectangle, its first row at the top.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// Makes everything drawn so far reach the pixels.
void CGContextFlush(CGContextRef context);

// A context over the port's pixels (32-bit ports only; paramErr for other
// ports or ones that are not live), its origin at the bottom-left of the
// port's pixel bounds. End it with QDEndCGContext, which releases it and
// sets the pointer to null.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);
