// What lies behind a CFURLRef.
#pragma once

#include <string>

#include "CFURL.h"
#include "cf_object.h"

struct __CFURL final : cfhost::Object {
  __CFURL(std::string normalisedPath, bool directory) : path(std::move(normalisedPath)), isDirectory(directory) {}

  std::string path;  // absolute, normalised, UTF-8
  bool isDirectory;
};

namespace cfhost {

// A new URL of the POSIX path (resolved against `base`, an absolute folder,
// when relative); null when memory runs out.
CFURLRef NewFileURL(std::string_view path, std::string_view base, bool isDirectory);

// The string's text as UTF-8.
std::string StringToUtf8(CFStringRef string);
// A new string of the UTF-8 text (null when it is not UTF-8).
CFStringRef Utf8ToString(std::string_view text);

}  // namespace cfhost
