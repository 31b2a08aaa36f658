#include "CImage.h"

#include <cmath>
#include <vector>

#include "CFile.h"

CImage::CImage(UInt32, UInt32, UInt32, UInt32) {}

CImage::~CImage() { CGImageRelease(mImage); }

OSStatus CImage::CreateFromFile(const CFile& file, bool, SInt16, SInt16, bool, SInt16, void*, SInt16) {
  constexpr OSStatus kFileNotFound = -43;
  CGImageRef image = HostCreateImageFromPNGFile(file.GetFullPath(kCFURLPOSIXPathStyle).GetNarrow(kCFStringEncodingUTF8));
  if (image == nullptr) return kFileNotFound;
  CGImageRelease(mImage);
  mImage = image;
  return noErr;
}

CGImageRef CImage::GetAsCGImageRef(const CGRect* rect) const {
  if (mImage == nullptr) return nullptr;
  if (rect == nullptr) return CGImageRetain(mImage);
  const long width = std::lround(rect->size.width), height = std::lround(rect->size.height);
  if (width <= 0 || height <= 0) return nullptr;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width * height));
  CGContextRef context = cghost::CreateFlippedContext(pixels.data(), static_cast<size_t>(width), static_cast<size_t>(height),
                                                      static_cast<size_t>(width) * 4, kCGImageAlphaPremultipliedFirst);
  CGContextDrawImage(context, CGRectMake(-rect->origin.x, -rect->origin.y, static_cast<CGFloat>(GetWidth()),
                                         static_cast<CGFloat>(GetHeight())),
                     mImage);
  CGImageRef part = CGBitmapContextCreateImage(context);
  CGContextRelease(context);
  return part;
}

UInt32 CImage::GetWidth() const { return static_cast<UInt32>(CGImageGetWidth(mImage)); }

UInt32 CImage::GetHeight() const { return static_cast<UInt32>(CGImageGetHeight(mImage)); }
