#include "SystemFrameworks.h"

#include <cstring>

#include "BSDFunctions.h"
#include "CGContext.h"
#include "Controls.h"
#include "CoreServices.h"

struct FrameworkFunction {
  const char* name;
  void* address;
};

struct __CFBundle {
  const char* name;
  const FrameworkFunction* functions;
  unsigned count;
};

namespace {

const FrameworkFunction kCoreServices[] = {
    {"UpdateSystemActivity", reinterpret_cast<void*>(&UpdateSystemActivity)},
};

const FrameworkFunction kSystem[] = {
    {"open", reinterpret_cast<void*>(&HostBSDOpen)},     {"close", reinterpret_cast<void*>(&HostBSDClose)},
    {"mmap", reinterpret_cast<void*>(&HostBSDMmap)},     {"munmap", reinterpret_cast<void*>(&HostBSDMunmap)},
    {"msync", reinterpret_cast<void*>(&HostBSDMsync)},
};

const FrameworkFunction kApplicationServices[] = {
    {"CGContextSetRGBFillColor", reinterpret_cast<void*>(&CGContextSetRGBFillColor)},
    {"CGContextSetRGBStrokeColor", reinterpret_cast<void*>(&CGContextSetRGBStrokeColor)},
    {"CGContextDrawImage", reinterpret_cast<void*>(&CGContextDrawImage)},
    {"CGContextFlush", reinterpret_cast<void*>(&CGContextFlush)},
    {"CGImageRelease", reinterpret_cast<void*>(&CGImageRelease)},
    {"QDBeginCGContext", reinterpret_cast<void*>(&QDBeginCGContext)},
    {"QDEndCGContext", reinterpret_cast<void*>(&QDEndCGContext)},
};

const FrameworkFunction kCarbon[] = {
    {"CreateEditUnicodeTextControl", reinterpret_cast<void*>(&CreateEditUnicodeTextControl)},
};

__CFBundle gFrameworks[] = {
    {"ApplicationServices.framework", kApplicationServices, sizeof kApplicationServices / sizeof kApplicationServices[0]},
    {"Carbon.framework", kCarbon, sizeof kCarbon / sizeof kCarbon[0]},
    {"CoreServices.framework", kCoreServices, sizeof kCoreServices / sizeof kCoreServices[0]},
    {"System.framework", kSystem, sizeof kSystem / sizeof kSystem[0]},
};

}  // namespace

CFBundleRef HostLoadSystemFramework(const char* bundleName) {
  if (bundleName == nullptr) return nullptr;
  for (__CFBundle& framework : gFrameworks) {
    if (std::strcmp(framework.name, bundleName) == 0) return &framework;
  }
  return nullptr;
}

void* HostFrameworkFunction(CFBundleRef framework, const char* functionName) {
  if (framework == nullptr || functionName == nullptr) return nullptr;
  for (unsigned i = 0; i < framework->count; ++i) {
    if (std::strcmp(framework->functions[i].name, functionName) == 0) return framework->functions[i].address;
  }
  return nullptr;
}
