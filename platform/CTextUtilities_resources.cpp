// Strings of the application's 'STR#' resources.
#include "CString.h"
#include "CTextUtilities.h"
#include "Resources.h"

namespace {

constexpr ResType kStringListType = 0x53545223;  // 'STR#'
constexpr ResType kStringType = 0x53545220;      // 'STR '

}  // namespace

CString CTextUtilities::GetIndStringFromList(const unsigned char* list, long size, short index) {
  if (list == nullptr || size < 2 || index < 1) return CString();
  const long count = (list[0] << 8) | list[1];
  if (index > count) return CString();
  long offset = 2;
  for (short skipped = 1; skipped < index; ++skipped) {
    if (offset >= size) return CString();
    offset += 1 + list[offset];
  }
  if (offset >= size || offset + 1 + list[offset] > size) return CString();
  return CString(reinterpret_cast<const char*>(list + offset + 1), list[offset], GetResourceTextEncoding());
}

CString CTextUtilities::GetLocalisedIndString(short listID, short index) {
  Handle list = GetResource(kStringListType, listID);
  if (list == nullptr) return CString();
  return GetIndStringFromList(reinterpret_cast<const unsigned char*>(*list), GetHandleSize(list), index);
}

CString CTextUtilities::LoadStringFromStringList(short id, short index) {
  if (index >= 1) return GetLocalisedIndString(id, index);
  Handle string = GetResource(kStringType, id);
  if (string == nullptr) return CString();
  const auto* bytes = reinterpret_cast<const unsigned char*>(*string);
  const long size = GetHandleSize(string);
  if (size < 1 || 1 + bytes[0] > size) return CString();
  return CString(reinterpret_cast<const char*>(bytes + 1), bytes[0], GetResourceTextEncoding());
}
