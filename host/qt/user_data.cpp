/*
 * Keeps lists of typed text items behind a handle that `NewUserData` allocates and
 * `DisposeUserData` frees. Items stay in the order they were added, and several may share a type,
 * so a lookup goes by type and position.
 */
#include <new>

#include "qt_internal.h"

int16_t NewUserData(UserData* userData) {
  if (!userData) return paramErr;
  *userData = new (std::nothrow) OpaqueUserData;
  return *userData ? 0 : memFullErr;
}

int16_t DisposeUserData(UserData userData) {
  delete userData;
  return 0;
}

int16_t CountUserDataType(UserData userData, OSType type) {
  if (!userData) return 0;
  int16_t count = 0;
  for (const auto& item : userData->items) count += item.first == type;
  return count;
}

int16_t GetUserDataText(UserData userData, std::string* text, OSType type, int32_t index) {
  if (!userData || !text) return paramErr;
  int32_t seen = 0;
  for (const auto& item : userData->items) {
    // Positions start at 1 and count only items of this type; an index of 0 or less finds nothing.
    if (item.first == type && ++seen == index) {
      *text = item.second;
      return 0;
    }
  }
  return userDataItemNotFound;
}

int16_t AddUserDataText(UserData userData, std::string_view text, OSType type) {
  if (!userData) return paramErr;
  // Stores its own copy of the text, after any items of the same type.
  userData->items.emplace_back(type, std::string(text));
  return 0;
}
