// What lies behind a CFStringRef, and the helpers the string calls share.
#pragma once

#include <string>
#include <string_view>

#include "CFString.h"
#include "cf_object.h"

struct CFString final : cfhost::Object {
  explicit CFString(std::u16string text) : units(std::move(text)) {}

  std::u16string units;
};

namespace cfhost {

// A new string object holding `units`, or null when memory runs out.
CFString* NewString(std::u16string units);

// The units of a string; empty for null.
inline std::u16string_view UnitsOf(CFStringRef string) {
  return string != nullptr ? std::u16string_view(string->units) : std::u16string_view();
}

}  // namespace cfhost
