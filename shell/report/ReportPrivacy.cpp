/*
 * Masks secrets in registry text without parsing the XML as a whole. MaskSecretValues scans for
 * value start tags, copies what lies between them unchanged, and replaces an element's content
 * when IsSecretValueName finds a secret word in its name.
 */
#include "ReportPrivacy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

// Must be lower case, since they are sought in a lowered name; "UserPassword" matches through
// "password".
constexpr std::array<std::string_view, 7> kSecretWords = {"password", "passwd", "pwd", "secret", "token",
                                                          "credential", "passkey"};
constexpr std::string_view kValueStart = "<value name=\"";
constexpr std::string_view kValueEnd = "</value>";
constexpr std::string_view kMask = "********";

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char above 127 could give; hence the
  // unsigned char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool IsSecretValueName(const std::string& name) {
  const std::string lower = Lower(name);
  return std::any_of(kSecretWords.begin(), kSecretWords.end(),
                     [&lower](std::string_view word) { return lower.find(word) != std::string::npos; });
}

std::string MaskSecretValues(const std::string& text) {
  std::string masked;
  std::size_t at = 0;
  for (;;) {
    const std::size_t start = text.find(kValueStart, at);
    if (start == std::string::npos) break;
    const std::size_t nameStart = start + kValueStart.size();
    const std::size_t nameEnd = text.find('"', nameStart);
    const std::size_t tagEnd = nameEnd == std::string::npos ? nameEnd : text.find('>', nameEnd);
    // A start tag cut off by the end of the text is left to the final append.
    if (tagEnd == std::string::npos) break;
    masked.append(text, at, tagEnd + 1 - at);
    at = tagEnd + 1;
    // The content runs to the next tag, which must close the value; an
    // element closed on its own start tag has no content.
    const std::size_t contentEnd = text.find('<', at);
    if (text[tagEnd - 1] == '/' || contentEnd == std::string::npos ||
        text.compare(contentEnd, kValueEnd.size(), kValueEnd) != 0) {
      continue;
    }
    if (contentEnd > at && IsSecretValueName(text.substr(nameStart, nameEnd - nameStart))) {
      // The mask has a fixed length, so it does not show how long the secret was.
      masked.append(kMask);
    } else {
      masked.append(text, at, contentEnd - at);
    }
    at = contentEnd;
  }
  masked.append(text, at, std::string::npos);
  return masked;
}
