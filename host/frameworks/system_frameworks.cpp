#include "SystemFrameworks.h"

#include <dlfcn.h>

#include <cstring>

#include "BSDFunctions.h"
#include "CGContext.h"
#include "Controls.h"
#include "CoreServices.h"
#include "InternetServices.h"

// The address has lost its type, so the caller must cast it back to the exact signature of the
// function before calling it.
struct FrameworkFunction {
  const char* name;
  void* address;
};

// A framework has either a table with its count or a lookUp function; HostFrameworkFunction
// ignores the table when lookUp is set.
struct __CFBundle {
  const char* name;
  const FrameworkFunction* functions;
  unsigned count;
  // For a framework that stands for a shared library: its functions by name.
  void* (*lookUp)(const char* name);
};

namespace {

const FrameworkFunction kCoreServices[] = {
    {"UpdateSystemActivity", reinterpret_cast<void*>(&UpdateSystemActivity)},
};

// The plain C names lead to the HostBSD functions, not to the C library's own, so that callers can
// pass the Mac's flag values.
const FrameworkFunction kSystem[] = {
    {"open", reinterpret_cast<void*>(&HostBSDOpen)},     {"close", reinterpret_cast<void*>(&HostBSDClose)},
    {"mmap", reinterpret_cast<void*>(&HostBSDMmap)},     {"munmap", reinterpret_cast<void*>(&HostBSDMunmap)},
    {"msync", reinterpret_cast<void*>(&HostBSDMsync)},
};

// CoreGraphics: data providers, colour spaces, images and drawing them.
const FrameworkFunction kApplicationServices[] = {
    {"CGDataProviderCreateWithData", reinterpret_cast<void*>(&CGDataProviderCreateWithData)},
    {"CGDataProviderRelease", reinterpret_cast<void*>(&CGDataProviderRelease)},
    {"CGColorSpaceCreateDeviceRGB", reinterpret_cast<void*>(&CGColorSpaceCreateDeviceRGB)},
    {"CGColorSpaceRelease", reinterpret_cast<void*>(&CGColorSpaceRelease)},
    {"CGImageRelease", reinterpret_cast<void*>(&CGImageRelease)},
    {"CGContextSetRGBFillColor", reinterpret_cast<void*>(&CGContextSetRGBFillColor)},
    {"CGContextSetRGBStrokeColor", reinterpret_cast<void*>(&CGContextSetRGBStrokeColor)},
    {"CGContextDrawImage", reinterpret_cast<void*>(&CGContextDrawImage)},
};

// The QuickDraw bridges to CoreGraphics contexts, and the text fields.
const FrameworkFunction kCarbon[] = {
    {"QDBeginCGContext", reinterpret_cast<void*>(&QDBeginCGContext)},
    {"QDEndCGContext", reinterpret_cast<void*>(&QDEndCGContext)},
    {"CGContextFlush", reinterpret_cast<void*>(&CGContextFlush)},
    {"CreateEditUnicodeTextControl", reinterpret_cast<void*>(&CreateEditUnicodeTextControl)},
};

// OpenGL's functions are those the system's OpenGL library exports.
void* OpenGLFunction(const char* name) {
  // Opened once, on the first lookup. A failure is remembered too, so a missing library is not
  // tried again. The library is never closed, which keeps the addresses handed out valid.
  static void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  return library != nullptr ? dlsym(library, name) : nullptr;
}

const FrameworkFunction kSystemConfiguration[] = {
    {"SCNetworkCheckReachabilityByName", reinterpret_cast<void*>(&SCNetworkCheckReachabilityByName)},
};

// The records live as long as the process, so callers may keep pointers to them and have nothing
// to release. Each count is computed from its table and follows when a row is added.
__CFBundle gFrameworks[] = {
    {"ApplicationServices.framework", kApplicationServices, sizeof kApplicationServices / sizeof kApplicationServices[0], nullptr},
    {"Carbon.framework", kCarbon, sizeof kCarbon / sizeof kCarbon[0], nullptr},
    {"CoreServices.framework", kCoreServices, sizeof kCoreServices / sizeof kCoreServices[0], nullptr},
    {"System.framework", kSystem, sizeof kSystem / sizeof kSystem[0], nullptr},
    {"SystemConfiguration.framework", kSystemConfiguration,
     sizeof kSystemConfiguration / sizeof kSystemConfiguration[0], nullptr},
    {"OpenGL.framework", nullptr, 0, &OpenGLFunction},
};

}  // namespace

CFBundleRef HostLoadSystemFramework(const char* bundleName) {
  if (bundleName == nullptr) return nullptr;
  // Returns the array's own record, so loading the same name twice gives the same pointer.
  for (__CFBundle& framework : gFrameworks) {
    if (std::strcmp(framework.name, bundleName) == 0) return &framework;
  }
  return nullptr;
}

void* HostFrameworkFunction(CFBundleRef framework, const char* functionName) {
  if (framework == nullptr || functionName == nullptr) return nullptr;
  // This must come before the table search: OpenGL's record has a null table and a count of 0.
  if (framework->lookUp != nullptr) return framework->lookUp(functionName);
  for (unsigned i = 0; i < framework->count; ++i) {
    if (std::strcmp(framework->functions[i].name, functionName) == 0) return framework->functions[i].address;
  }
  return nullptr;
}
