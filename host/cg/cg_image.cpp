// Images over data providers' bytes, data providers and colour spaces.
#include <algorithm>
#include <cstring>
#include <new>

#include "CGImage.h"

// Keeps reference counts for images, data providers and colour spaces, and converts image pixels
// to the form that drawing uses. An image holds one reference to its provider and one to its
// colour space, so releasing the last image can set off the provider's release callback.
// CGImageCreate checks layout and length once, and CopyPremultipliedPixels relies on that when it
// walks the rows without further bounds checks.
struct CGDataProvider {
  void* info;
  const void* data;
  size_t size;
  CGDataProviderReleaseDataCallback release;
  int references = 1;
};

struct CGColorSpace {
  int references = 1;
};

struct CGImage {
  size_t width;
  size_t height;
  // The distance between row starts, which may be larger than width * 4 when rows are padded.
  size_t bytesPerRow;
  CGBitmapInfo bitmapInfo;
  CGDataProviderRef provider;
  CGColorSpaceRef space;
  int references = 1;
};

namespace {

// The byte order must be stated: an order of 0, which bitmap contexts accept, is refused here.
bool LayoutSupported(size_t bitsPerComponent, size_t bitsPerPixel, CGBitmapInfo info) {
  const CGImageAlphaInfo alpha = info & kCGBitmapAlphaInfoMask;
  const bool alphaFirst = alpha == kCGImageAlphaFirst || alpha == kCGImageAlphaPremultipliedFirst ||
                          alpha == kCGImageAlphaNoneSkipFirst;
  return bitsPerComponent == 8 && bitsPerPixel == 32 && alphaFirst &&
         (info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Host;
}

}  // namespace

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release) {
  // When memory runs out the result is null and release will not be called, so the bytes remain
  // the caller's to free.
  return new (std::nothrow) CGDataProvider{info, data, size, release};
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
  if (provider != nullptr) ++provider->references;
  return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
  if (provider == nullptr || --provider->references > 0) return;
  // The callback runs once, before the delete, because its arguments are read from the provider.
  if (provider->release != nullptr) provider->release(provider->info, provider->data, provider->size);
  delete provider;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return new (std::nothrow) CGColorSpace; }

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
  if (space != nullptr) ++space->references;
  return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
  if (space != nullptr && --space->references == 0) delete space;
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const float*, bool, CGColorRenderingIntent) {
  if (provider == nullptr || width == 0 || height == 0 || !LayoutSupported(bitsPerComponent, bitsPerPixel, bitmapInfo)) {
    return nullptr;
  }
  // The last row needs only its pixels, the others their whole stride.
  if (bytesPerRow < width * 4 || provider->size < width * 4 || (provider->size - width * 4) / bytesPerRow < height - 1) {
    // Example: 10 pixels by 3 rows with a stride of 48 need 2 * 48 + 40 = 136 bytes. With 136,
    // (136 - 40) / 48 = 2 and the image is made; with 135 the quotient is 1 and it is refused.
    // Dividing avoids a height times stride product that could overflow.
    return nullptr;
  }
  auto* image = new (std::nothrow) CGImage{width, height, bytesPerRow, bitmapInfo, provider, space};
  if (image == nullptr) return nullptr;
  // References are taken after the allocation has succeeded, so the failure path above has nothing
  // to give back.
  CGDataProviderRetain(provider);
  CGColorSpaceRetain(space);
  return image;
}

CGImageRef CGImageRetain(CGImageRef image) {
  if (image != nullptr) ++image->references;
  return image;
}

void CGImageRelease(CGImageRef image) {
  if (image == nullptr || --image->references > 0) return;
  // This may free the pixel bytes, if the image held the provider's last reference.
  CGDataProviderRelease(image->provider);
  CGColorSpaceRelease(image->space);
  delete image;
}

size_t CGImageGetWidth(CGImageRef image) { return image != nullptr ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image != nullptr ? image->height : 0; }
// A constant will do, since CGImageCreate accepts 8 bits a component and 32 bits a pixel and
// nothing else.
size_t CGImageGetBitsPerComponent(CGImageRef image) { return image != nullptr ? 8 : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return image != nullptr ? 32 : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) { return image != nullptr ? image->bytesPerRow : 0; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) { return image != nullptr ? image->bitmapInfo : 0; }

CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
  return image != nullptr ? image->bitmapInfo & kCGBitmapAlphaInfoMask : kCGImageAlphaNone;
}

// No reference is added; a caller that needs the provider beyond the image's life must retain it.
CGDataProviderRef CGImageGetDataProvider(CGImageRef image) { return image != nullptr ? image->provider : nullptr; }

const void* cghost::ImageBytes(CGImageRef image) { return image != nullptr ? image->provider->data : nullptr; }

// The out buffer needs room for width * height words. Premultiplied pixels match neither branch
// below and are copied unchanged.
bool cghost::CopyPremultipliedPixels(CGImageRef image, uint32_t* out) {
  if (image == nullptr || out == nullptr) return false;
  const CGImageAlphaInfo alpha = CGImageGetAlphaInfo(image);
  const auto* bytes = static_cast<const uint8_t*>(image->provider->data);
  for (size_t y = 0; y < image->height; ++y) {
    for (size_t x = 0; x < image->width; ++x) {
      uint32_t pixel;
      // Copying by memcpy works at any address; neither the data pointer nor the stride has to be
      // a multiple of 4.
      std::memcpy(&pixel, bytes + y * image->bytesPerRow + x * 4, 4);
      if (alpha == kCGImageAlphaNoneSkipFirst) {
        // The top byte carries no meaning in this layout, so it is set to full alpha and the pixel
        // counts as opaque.
        pixel |= 0xFF000000u;
      } else if (alpha == kCGImageAlphaFirst) {
        const uint32_t a = pixel >> 24;
        // Adding 127 rounds to the nearest value: c = 200 with a = 128 gives 25727 / 255 = 100.
        // Alpha 255 leaves c as it is, alpha 0 gives 0, and the result does not exceed a, as
        // premultiplied pixels require.
        const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        pixel = a << 24 | scale((pixel >> 16) & 0xFF) << 16 | scale((pixel >> 8) & 0xFF) << 8 | scale(pixel & 0xFF);
      }
      // Output rows are packed without padding, whatever the image's own stride is.
      out[y * image->width + x] = pixel;
    }
  }
  return true;
}
