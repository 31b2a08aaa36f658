// Bridges to CoreGraphics and to the QuickDraw-to-CoreGraphics calls,
// looked up by name on first use so that the program runs on systems where
// some of them are missing; colour setters; a data provider over the bytes
// of a CoreFoundation data object.
#pragma once

#include "CFData.h"
#include "CGContext.h"
#include "CGImage.h"
#include "QuickDraw.h"

// Colour components for CoreGraphics, from 0 to 1 (values outside are
// clamped by CoreGraphics).
struct ColourRGBA {
  float red;
  float green;
  float blue;
  float alpha;
};

class CCoreGraphicsUtilities {
 public:
  // Looks every function up; runs once, even when some are missing.
  static void Initialise();

  // -4 when the bridge is missing (the context is then left alone).
  static OSStatus QDBeginCGContext(OpaqueGrafPtr* port, CGContext** context);
  static OSStatus QDEndCGContext(OpaqueGrafPtr* port, CGContext** context);
  // Nothing happens when the function is missing.
  static void CGContextFlush(CGContext* context);
  static void CGContextDrawImage(CGContext* context, CGRect rect, CGImage* image);
  static void CGImageRelease(CGImage* image);

  // A provider of the data's bytes from start (null: the first byte) to the
  // end, keeping the data object alive while the provider lives; null when
  // the provider function is missing or no data is given.
  static CGDataProvider* CreateCGDataProviderForCFData(CFDataRef data, void* start);
  // The provider's release callback: releases info (a CoreFoundation
  // object) when it is not null.
  static void ReleaseCGDataProviderCFData(void* info, const void* data, unsigned long size);

  static void SetFillColour(CGContext* context, const ColourRGBA& colour);
  static void SetStrokeColour(CGContext* context, const ColourRGBA& colour);

  // What the lookup found; null for a function that is missing.
  static inline bool mInitialised = false;
  static inline decltype(&::CGDataProviderCreateWithData) mach_CGDataProviderCreateWithData = nullptr;
  static inline decltype(&::CGDataProviderRelease) mach_CGDataProviderRelease = nullptr;
  static inline decltype(&::CGColorSpaceCreateDeviceRGB) mach_CGColorSpaceCreateDeviceRGB = nullptr;
  static inline decltype(&::CGColorSpaceRelease) mach_CGColorSpaceRelease = nullptr;
  static inline decltype(&::CGImageRelease) mach_CGImageRelease = nullptr;
  static inline decltype(&::CGContextDrawImage) mach_CGContextDrawImage = nullptr;
  static inline decltype(&::QDBeginCGContext) mach_QDBeginCGContext = nullptr;
  static inline decltype(&::QDEndCGContext) mach_QDEndCGContext = nullptr;
  static inline decltype(&::CGContextFlush) mach_CGContextFlush = nullptr;

 private:
  static inline CGDataProviderReleaseDataCallback sReleaseCallback = nullptr;
};
