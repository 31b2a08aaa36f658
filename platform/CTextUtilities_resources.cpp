// Strings of the application's 'STR#' resources.
#include <cstring>

#include "CString.h"
#include "CSystemUtilities.h"
#include "CTextUtilities.h"
#include "Resources.h"

namespace {

constexpr ResType kStringListType = 0x53545223;  // 'STR#'
constexpr ResType kStringType = 0x53545220;      // 'STR '

// The index-th Pascal string of a 'STR#' resource's bytes (a big-endian
// count, then the strings); null for an index outside the list or a list
// cut short.
const unsigned char* FindIndString(const unsigned char* list, long size, short index) {
  if (list == nullptr || size < 2 || index < 1) return nullptr;
  const long count = (list[0] << 8) | list[1];
  if (index > count) return nullptr;
  long offset = 2;
  for (short skipped = 1; skipped < index; ++skipped) {
    if (offset >= size) return nullptr;
    offset += 1 + list[offset];
  }
  if (offset >= size || offset + 1 + list[offset] > size) return nullptr;
  return list + offset;
}

// The string of the list in the current resource chain, as a Pascal
// string (length 0 when there is none).
void CopyIndString(unsigned char* str255, short listID, short index) {
  str255[0] = 0;
  Handle list = GetResource(kStringListType, listID);
  if (list == nullptr) return;
  const unsigned char* found = FindIndString(reinterpret_cast<const unsigned char*>(*list), GetHandleSize(list), index);
  if (found != nullptr) std::memcpy(str255, found, 1 + found[0]);
}

}  // namespace

CString CTextUtilities::GetIndStringFromList(const unsigned char* list, long size, short index) {
  const unsigned char* found = FindIndString(list, size, index);
  if (found == nullptr) return CString();
  return CString(reinterpret_cast<const char*>(found + 1), found[0], GetResourceTextEncoding());
}

void CTextUtilities::GetLocalisedIndString(unsigned char* str255, short listID, short index) {
  if (str255 == nullptr) return;
  CopyIndString(str255, listID, index);
  const ResFileRefNum application = CSystemUtilities::GetAppResFile();
  if (str255[0] != 0 || application < 0) return;
  const ResFileRefNum current = CurResFile();
  UseResFile(application);
  CopyIndString(str255, listID, index);
  UseResFile(current);
}

CString CTextUtilities::GetLocalisedIndString(short listID, short index) {
  unsigned char str255[256];
  GetLocalisedIndString(str255, listID, index);
  return CString(reinterpret_cast<const char*>(str255 + 1), str255[0], GetResourceTextEncoding());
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
