#include "CCoreGraphicsUtilities.h"

#include "CString.h"
#include "CSystemUtilities.h"

namespace {

constexpr OSStatus kFunctionMissing = -4;

template <typename Function>
void LookUp(Function& pointer, const char* framework, const char* name) {
  pointer = reinterpret_cast<Function>(CSystemUtilities::GetFrameworkFunction(CString(framework), CString(name)));
}

void EnsureInitialised() {
  if (!CCoreGraphicsUtilities::mInitialised) CCoreGraphicsUtilities::Initialise();
}

}  // namespace

void CCoreGraphicsUtilities::Initialise() {
  mInitialised = true;
  const char* services = "ApplicationServices.framework";
  LookUp(mach_CGDataProviderCreateWithData, services, "CGDataProviderCreateWithData");
  LookUp(mach_CGDataProviderRelease, services, "CGDataProviderRelease");
  LookUp(mach_CGColorSpaceCreateDeviceRGB, services, "CGColorSpaceCreateDeviceRGB");
  LookUp(mach_CGColorSpaceRelease, services, "CGColorSpaceRelease");
  LookUp(mach_CGImageRelease, services, "CGImageRelease");
  LookUp(mach_CGContextDrawImage, services, "CGContextDrawImage");
  const char* carbon = "Carbon.framework";
  LookUp(mach_QDBeginCGContext, carbon, "QDBeginCGContext");
  LookUp(mach_QDEndCGContext, carbon, "QDEndCGContext");
  LookUp(mach_CGContextFlush, carbon, "CGContextFlush");
}

OSStatus CCoreGraphicsUtilities::QDBeginCGContext(OpaqueGrafPtr* port, CGContext** context) {
  EnsureInitialised();
  return mach_QDBeginCGContext != nullptr ? mach_QDBeginCGContext(port, context) : kFunctionMissing;
}

OSStatus CCoreGraphicsUtilities::QDEndCGContext(OpaqueGrafPtr* port, CGContext** context) {
  EnsureInitialised();
  return mach_QDEndCGContext != nullptr ? mach_QDEndCGContext(port, context) : kFunctionMissing;
}

void CCoreGraphicsUtilities::CGContextFlush(CGContext* context) {
  EnsureInitialised();
  if (mach_CGContextFlush != nullptr) mach_CGContextFlush(context);
}

void CCoreGraphicsUtilities::CGContextDrawImage(CGContext* context, CGRect rect, CGImage* image) {
  EnsureInitialised();
  if (mach_CGContextDrawImage != nullptr) mach_CGContextDrawImage(context, rect, image);
}

void CCoreGraphicsUtilities::CGImageRelease(CGImage* image) {
  EnsureInitialised();
  if (mach_CGImageRelease != nullptr) mach_CGImageRelease(image);
}

CGDataProvider* CCoreGraphicsUtilities::CreateCGDataProviderForCFData(CFDataRef data, void* start) {
  EnsureInitialised();
  if (mach_CGDataProviderCreateWithData == nullptr || data == nullptr) return nullptr;
  if (sReleaseCallback == nullptr) {
    sReleaseCallback = reinterpret_cast<CGDataProviderReleaseDataCallback>(
        CSystemUtilities::GetOSCallback(reinterpret_cast<void*>(&ReleaseCGDataProviderCFData)));
  }
  const UInt8* bytes = CFDataGetBytePtr(data);
  const auto length = static_cast<size_t>(CFDataGetLength(data));
  const auto* first = start != nullptr ? static_cast<const UInt8*>(start) : bytes;
  // A start outside the data spans nothing.
  const size_t size = first >= bytes && first <= bytes + length ? static_cast<size_t>(bytes + length - first) : 0;
  CFRetain(data);
  CGDataProvider* provider =
      mach_CGDataProviderCreateWithData(const_cast<void*>(static_cast<const void*>(data)), first, size, sReleaseCallback);
  if (provider == nullptr) CFRelease(data);
  return provider;
}

void CCoreGraphicsUtilities::ReleaseCGDataProviderCFData(void* info, const void*, unsigned long) {
  if (info != nullptr) CFRelease(info);
}

void CCoreGraphicsUtilities::SetFillColour(CGContext* context, const ColourRGBA& colour) {
  CGContextSetRGBFillColor(context, colour.red, colour.green, colour.blue, colour.alpha);
}

void CCoreGraphicsUtilities::SetStrokeColour(CGContext* context, const ColourRGBA& colour) {
  CGContextSetRGBStrokeColor(context, colour.red, colour.green, colour.blue, colour.alpha);
}
