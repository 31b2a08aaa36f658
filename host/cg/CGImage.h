// CoreGraphics images, data providers and colour spaces.
//
// An image describes pixels that a data provider holds; it copies nothing,
// so the provider's bytes must stay as they are while the image lives. The
// provider keeps its bytes' owner alive through its release callback.
// Images, providers and colour spaces are reference counted (created with
// one reference); every call given null does nothing or answers 0.
//
// The pixel layouts described are 8 bits a component, 32 bits a pixel,
// alpha (or an ignored byte) first, in 32-bit words of the machine's own
// byte order (kCGBitmapByteOrder32Host), alpha straight or premultiplied.
#pragma once

#include <cstddef>
#include <cstdint>

using CGImageRef = struct CGImage*;
using CGDataProviderRef = struct CGDataProvider*;
using CGColorSpaceRef = struct CGColorSpace*;
using CGBitmapInfo = uint32_t;
using CGImageAlphaInfo = uint32_t;
using CGColorRenderingIntent = int32_t;

constexpr CGImageAlphaInfo kCGImageAlphaNone = 0;
constexpr CGImageAlphaInfo kCGImageAlphaPremultipliedLast = 1;
constexpr CGImageAlphaInfo kCGImageAlphaPremultipliedFirst = 2;
constexpr CGImageAlphaInfo kCGImageAlphaLast = 3;
constexpr CGImageAlphaInfo kCGImageAlphaFirst = 4;
constexpr CGImageAlphaInfo kCGImageAlphaNoneSkipLast = 5;
constexpr CGImageAlphaInfo kCGImageAlphaNoneSkipFirst = 6;

constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2u << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4u << 12;
// Words in this machine's byte order.
constexpr CGBitmapInfo kCGBitmapByteOrder32Host = kCGBitmapByteOrder32Little;

enum : CGColorRenderingIntent { kCGRenderingIntentDefault = 0 };

using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, size_t size);

// A provider of size bytes at data; release(info, data, size) runs when the
// last reference goes (when release is not null).
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

// An image of the provider's bytes (rows of bytesPerRow from its start);
// null for a layout other than the ones above, a size of 0, or a provider
// too short for the rows. The image keeps a reference to the provider and
// the colour space.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const float* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);

namespace cghost {

// The first byte of the image's pixels (inside its provider's bytes).
const void* ImageBytes(CGImageRef image);
// The image's pixels as premultiplied 32-bit words, one word a pixel,
// rows of width words: what drawing composes with.
bool CopyPremultipliedPixels(CGImageRef image, uint32_t* out);

}  // namespace cghost
