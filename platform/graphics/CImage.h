// An image of pixels, loaded from a picture file (PNG here) and handed on
// as a CoreGraphics image.
#pragma once

#include "CGContext.h"
#include "CGGeometry.h"
#include "MacTypes.h"

class CFile;

class CImage {
 public:
  // The size, depth and flags of an image to be loaded; the picture file
  // decides them.
  CImage(UInt32 width, UInt32 height, UInt32 depth, UInt32 flags);
  virtual ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Loads the picture file; 0, or -43 for a file that is missing or not a
  // picture this program reads. The other arguments choose nothing here.
  OSStatus CreateFromFile(const CFile& file, bool, SInt16, SInt16, bool, SInt16, void*, SInt16);
  // A new image of the pixels (the whole image for a null rectangle),
  // owned by the caller; null when there are none.
  CGImageRef GetAsCGImageRef(const CGRect* rect) const;
  UInt32 GetWidth() const;
  UInt32 GetHeight() const;

 private:
  CGImageRef mImage = nullptr;
};
