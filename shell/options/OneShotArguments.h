// One-shot registry settings carried by the game's stored command line: an
// argument such as
//   -setreg_key="d3d"name="ForceWireframe"value="1"type="integer"
// writes one value under HKEY_CURRENT_USER when the advanced options panel
// saves, and is then dropped from the command line. The fields may stand in
// any order, each found at its first occurrence regardless of letter case;
// the key shorthands and type names are compared exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "CString.h"

inline constexpr const char* kCmdLineOneShotPrefix = "-setreg_";
inline constexpr const char* kCmdLineOneShotKey = "key=\"";
inline constexpr const char* kCmdLineOneShotName = "name=\"";
inline constexpr const char* kCmdLineOneShotValue = "value=\"";
inline constexpr const char* kCmdLineOneShotType = "type=\"";
inline constexpr const char* kCmdLineOneShotD3DKey = "d3d";
inline constexpr const char* kCmdLineOneShotDDrawKey = "ddraw";
inline constexpr const char* kCmdLineTypeNameDouble = "double";
inline constexpr const char* kCmdLineTypeNameInteger = "integer";
inline constexpr const char* kCmdLineTypeNameString = "string";
inline constexpr const char* kCmdLineTypeNameData = "data";

enum class OneShotType { kNone, kInteger, kDouble, kString, kData };

// One value to write, ready for the registry.
struct OneShotSetting {
  CString key;  // below HKEY_CURRENT_USER
  CString name;
  OneShotType type = OneShotType::kNone;
  std::int32_t integer = 0;
  double number = 0;
  CString text;
  std::vector<std::uint8_t> data;
};

// Whether the argument begins with the prefix, regardless of letter case.
bool IsOneShotArgument(const CString& argument);
// The text of the field with that marker: from the quote that ends the
// marker to the next quote, or to the end when none follows; empty when the
// marker is absent.
CString GetOneShotField(const CString& argument, const char* marker);
CString GetOneShotValue(const CString& argument);
// The setting the argument asks for; none when it is not a one-shot
// argument or is incomplete (no name or value, no type for a value that is
// not a decimal number, an unknown type name, "data" that is not whole
// pairs of hexadecimal digits). `gameKey` stands for an absent key field.
std::optional<OneShotSetting> ParseOneShotArgument(const CString& argument, const CString& gameKey);
