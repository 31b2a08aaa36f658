/*
 * Turns one command-line argument into a registry setting that is ready to write.
 * ParseOneShotArgument checks the prefix, pulls each field out through GetOneShotField, resolves
 * the key, settles the type, and converts the value text into the one member of OneShotSetting
 * that the type selects. No state is kept between calls and the registry is not touched here.
 */
#include "OneShotArguments.h"

#include "VxnDirect3DConfig.h"

namespace {

int HexDigit(unsigned short unit) {
  if (unit >= '0' && unit <= '9') return unit - '0';
  if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
  if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
  return -1;
}

// Whole pairs of hexadecimal digits, in order; none for an odd length, a
// length below 2 or any other character.
std::optional<std::vector<std::uint8_t>> HexBytes(const CString& text) {
  const unsigned long length = text.GetLength();
  if (length < 2 || length % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (unsigned long at = 0; at < length; at += 2) {
    const int high = HexDigit(text.GetAt(at));
    const int low = HexDigit(text.GetAt(at + 1));
    if (high < 0 || low < 0) return std::nullopt;
    // For "1aFF" the first pass gives 1 * 16 + 10 = 26 and the second 15 * 16 + 15 = 255.
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

// An absent key field and an empty one look the same here, so both fall back to gameKey. Text that
// is not a shorthand passes through unchanged as the key.
CString KeyForField(const CString& field, const CString& gameKey) {
  if (field.IsEmpty()) return gameKey;
  if (field == CString(kCmdLineOneShotD3DKey)) return CString(Vexilon::kDirect3DConfigKey);
  if (field == CString(kCmdLineOneShotDDrawKey)) return CString(Vexilon::kDirectDrawConfigKey);
  return field;
}

// The value is examined only when the type marker is absent. Once a type field is there, an
// unknown name gives kNone even for a numeric value.
OneShotType TypeForField(const CString& argument, const CString& value) {
  if (argument.Find(CString(kCmdLineOneShotType)) < 0) {
    return value.IsNumeric() ? OneShotType::kInteger : OneShotType::kNone;
  }
  const CString field = GetOneShotField(argument, kCmdLineOneShotType);
  if (field == CString(kCmdLineTypeNameDouble)) return OneShotType::kDouble;
  if (field == CString(kCmdLineTypeNameInteger)) return OneShotType::kInteger;
  if (field == CString(kCmdLineTypeNameString)) return OneShotType::kString;
  if (field == CString(kCmdLineTypeNameData)) return OneShotType::kData;
  return OneShotType::kNone;
}

}  // namespace

bool IsOneShotArgument(const CString& argument) {
  const CString prefix(kCmdLineOneShotPrefix);
  return argument.GetLength() >= prefix.GetLength() && argument.Left(prefix.GetLength()).EqualNoCase(prefix);
}

CString GetOneShotField(const CString& argument, const char* marker) {
  const CString markerText(marker);
  const int found = argument.Find(markerText);
  if (found < 0) return CString();
  // The search for the closing quote starts past the marker, because the marker itself ends in a
  // quote that would otherwise be found first. For name="Fog" found at 0, start is 6 and end is 9,
  // so three characters are taken.
  const int start = found + static_cast<int>(markerText.GetLength());
  const int end = argument.Find(CString("\""), start);
  return end < 0 ? argument.Mid(static_cast<unsigned long>(start)) : argument.Mid(static_cast<unsigned long>(start), end - start);
}

CString GetOneShotValue(const CString& argument) { return GetOneShotField(argument, kCmdLineOneShotValue); }

std::optional<OneShotSetting> ParseOneShotArgument(const CString& argument, const CString& gameKey) {
  if (!IsOneShotArgument(argument)) return std::nullopt;
  OneShotSetting setting;
  setting.key = KeyForField(GetOneShotField(argument, kCmdLineOneShotKey), gameKey);
  setting.name = GetOneShotField(argument, kCmdLineOneShotName);
  const CString value = GetOneShotValue(argument);
  setting.type = TypeForField(argument, value);
  // An empty field is refused just like a missing one, so an empty string cannot be written this
  // way.
  if (setting.key.IsEmpty() || setting.name.IsEmpty() || value.IsEmpty()) return std::nullopt;
  switch (setting.type) {
    case OneShotType::kNone: return std::nullopt;
    case OneShotType::kInteger: setting.integer = value.GetSInt32Value(); break;
    case OneShotType::kDouble: setting.number = value.GetDoubleValue(); break;
    case OneShotType::kString: setting.text = value; break;
    case OneShotType::kData: {
      auto bytes = HexBytes(value);
      if (!bytes) return std::nullopt;
      setting.data = std::move(*bytes);
      break;
    }
  }
  return setting;
}
