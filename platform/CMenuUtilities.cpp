/*
 * Fixes the creator and the value size for the Menu Manager calls of the same names, so that
 * reading and writing agree on both.
 */
#include "CMenuUtilities.h"

unsigned long CMenuUtilities::GetMenuItemProperty(OpaqueMenuRef* menu, unsigned short item, unsigned long tag) {
  unsigned long value = 0;
  if (menu == nullptr ||
      ::GetMenuItemProperty(menu, item, kMenuItemPropertyCreator, static_cast<OSType>(tag), sizeof value, nullptr, &value) !=
          noErr) {
    // Callers cannot tell this from a stored 0.
    return 0;
  }
  return value;
}

void CMenuUtilities::SetMenuItemProperty(OpaqueMenuRef* menu, unsigned short item, unsigned long tag,
                                         unsigned long value) {
  if (menu == nullptr) return;
  ::SetMenuItemProperty(menu, item, kMenuItemPropertyCreator, static_cast<OSType>(tag), sizeof value, &value);
}
