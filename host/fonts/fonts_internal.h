// Shared by this folder: the fontconfig family a Font Manager family stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Fonts.h"

namespace fonthost {

// The fontconfig family of the Font Manager family; the application
// font's for a family that was never handed out.
std::string FontconfigFamilyOf(FMFontFamily family);
// Mac Roman bytes as UTF-16 units and as UTF-8.
std::u16string UnitsOfMacRoman(const uint8_t* bytes, size_t length);
std::string Utf8OfMacRoman(const uint8_t* bytes, size_t length);

}  // namespace fonthost
