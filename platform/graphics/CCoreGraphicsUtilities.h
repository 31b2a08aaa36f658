// CoreGraphics calls the library makes through entry points looked up by
// name on first use, so that a system without them still runs: the missing
// ones do nothing, or answer -4 (unimplemented).
#pragma once

#include "CGContext.h"
#include "MacTypes.h"

// A colour of four components from 0 to 1.
struct ColourRGBA {
  float red;
  float green;
  float blue;
  float alpha;
};

class CCoreGraphicsUtilities {
 public:
  // Looks the entry points up (once; later calls do nothing).
  static void Initialise();

  static void SetFillColour(CGContextRef context, const ColourRGBA& colour);
  static void SetStrokeColour(CGContextRef context, const ColourRGBA& colour);
  static OSStatus QDBeginCGContext(OpaqueGrafPtr* port, CGContextRef* context);
  static OSStatus QDEndCGContext(OpaqueGrafPtr* port, CGContextRef* context);
  static void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
  static void CGContextFlush(CGContextRef context);
  static void CGImageRelease(CGImageRef image);
};
