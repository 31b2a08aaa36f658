/*
 * Forwards drawing calls through function pointers kept in one file-wide record. Each public call
 * reaches the record through a helper that runs the look-up first, so callers need not initialise
 * anything themselves. The look-up fills the record once, and each wrapper tests its own pointer
 * before calling through it, so one absent function does not disable the others.
 */
#include "CCoreGraphicsUtilities.h"

#include "CString.h"
#include "CSystemUtilities.h"

namespace {

constexpr OSStatus kUnimplemented = -4;

// The flag tells "not looked up yet" from "looked up and not found", since the pointer is null in
// both cases.
struct EntryPoints {
  bool looked = false;
  void (*setFill)(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat) = nullptr;
  void (*setStroke)(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat) = nullptr;
  OSStatus (*beginContext)(CGrafPtr, CGContextRef*) = nullptr;
  OSStatus (*endContext)(CGrafPtr, CGContextRef*) = nullptr;
  void (*drawImage)(CGContextRef, CGRect, CGImageRef) = nullptr;
  void (*flush)(CGContextRef) = nullptr;
  void (*releaseImage)(CGImageRef) = nullptr;
};

EntryPoints gEntryPoints;

// The cast takes its type from the field passed in. Nothing checks that type against the function
// found, so a field's declaration must match the framework's signature exactly.
template <typename Function>
void LookUp(Function& function, const char* name) {
  function = reinterpret_cast<Function>(
      CSystemUtilities::GetFrameworkFunction(CString("ApplicationServices.framework"), CString(name)));
}

const EntryPoints& Entries() {
  CCoreGraphicsUtilities::Initialise();
  return gEntryPoints;
}

}  // namespace

void CCoreGraphicsUtilities::Initialise() {
  if (gEntryPoints.looked) return;
  // Set before the look-ups and whatever they find, so a missing function is not searched for
  // again on every drawing call.
  gEntryPoints.looked = true;
  LookUp(gEntryPoints.setFill, "CGContextSetRGBFillColor");
  LookUp(gEntryPoints.setStroke, "CGContextSetRGBStrokeColor");
  LookUp(gEntryPoints.beginContext, "QDBeginCGContext");
  LookUp(gEntryPoints.endContext, "QDEndCGContext");
  LookUp(gEntryPoints.drawImage, "CGContextDrawImage");
  LookUp(gEntryPoints.flush, "CGContextFlush");
  LookUp(gEntryPoints.releaseImage, "CGImageRelease");
}

void CCoreGraphicsUtilities::SetFillColour(CGContextRef context, const ColourRGBA& colour) {
  if (Entries().setFill != nullptr) Entries().setFill(context, colour.red, colour.green, colour.blue, colour.alpha);
}

void CCoreGraphicsUtilities::SetStrokeColour(CGContextRef context, const ColourRGBA& colour) {
  if (Entries().setStroke != nullptr) Entries().setStroke(context, colour.red, colour.green, colour.blue, colour.alpha);
}

OSStatus CCoreGraphicsUtilities::QDBeginCGContext(OpaqueGrafPtr* port, CGContextRef* context) {
  // When the function is missing, the context is left unwritten, so a caller must check the status
  // before using it.
  return Entries().beginContext != nullptr ? Entries().beginContext(port, context) : kUnimplemented;
}

OSStatus CCoreGraphicsUtilities::QDEndCGContext(OpaqueGrafPtr* port, CGContextRef* context) {
  return Entries().endContext != nullptr ? Entries().endContext(port, context) : kUnimplemented;
}

void CCoreGraphicsUtilities::CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
  if (Entries().drawImage != nullptr) Entries().drawImage(context, rect, image);
}

void CCoreGraphicsUtilities::CGContextFlush(CGContextRef context) {
  if (Entries().flush != nullptr) Entries().flush(context);
}

void CCoreGraphicsUtilities::CGImageRelease(CGImageRef image) {
  if (Entries().releaseImage != nullptr) Entries().releaseImage(image);
}
