/*
 * Finds the resource file that belongs to a bundle and opens it on the resource chain. The
 * executable's name leads to a URL for a resource of that name with the extension rsrc, the URL to
 * a POSIX path, and HostOpenResourceFile takes the path. An empty string stands for failure at
 * each step and ends as -1 with resFNotFound.
 */
#include <string>

#include "BundleResources.h"
#include "bundle_layout.h"
#include "file_paths.h"
#include "resource_map.h"
#include "url_object.h"

namespace {

std::string ExecutableName(CFBundleRef bundle) {
  const auto named = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleExecutable")));
  if (named != nullptr) return cfhost::StringToUtf8(named);
  // Just the main bundle can borrow the running program's name; another without the key gives an
  // empty name.
  if (bundle != CFBundleGetMainBundle()) return {};
  return cfhost::LastComponent(cfhost::RunningProgramPath());
}

// The POSIX path of the bundle's resource file; empty when it has none.
std::string ResourceFilePath(CFBundleRef bundle) {
  const std::string name = ExecutableName(bundle);
  if (name.empty()) return {};
  CFStringRef resourceName = CFStringCreateWithCString(name.c_str(), kCFStringEncodingUTF8);
  if (resourceName == nullptr) return {};
  CFURLRef url = CFBundleCopyResourceURL(bundle, resourceName, CFSTR("rsrc"), nullptr);
  CFRelease(resourceName);
  if (url == nullptr) return {};
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  CFRelease(url);
  if (path == nullptr) return {};
  std::string result = cfhost::StringToUtf8(path);
  CFRelease(path);
  return result;
}

}  // namespace

ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle) {
  const std::string path = bundle != nullptr ? ResourceFilePath(bundle) : std::string();
  if (path.empty()) {
    rmhost::RecordResError(resFNotFound);
    return -1;
  }
  return HostOpenResourceFile(path.c_str());
}
