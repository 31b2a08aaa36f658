#include "game_text.h"

#include "CString.h"

std::string gameTextOf(std::string_view utf8) {
  return CString(utf8.data(), static_cast<long>(utf8.size()), kCFStringEncodingUTF8).GetNarrow();
}

bool gameTextFromUtf8(std::string_view utf8, std::string& text) {
  const CString decoded(utf8.data(), static_cast<long>(utf8.size()), kCFStringEncodingUTF8);
  text = decoded.GetNarrow();
  if (utf8.empty()) return true;
  // A lost character comes back as "?", and bytes that are not UTF-8 give no text.
  return !decoded.IsEmpty() && CString(text.c_str()).GetUTF8() == utf8;
}

std::string utf8OfGameText(std::string_view text) {
  return CString(text.data(), static_cast<long>(text.size())).GetUTF8();
}
