// The library's properties of menu items: values by tag with the creator
// "pelm", written when menus are built and read when a command is handled.
// They hold pointer-sized values here (the 32-bit system kept 4 bytes).
#pragma once

#include "Menus.h"

constexpr std::uint32_t kMenuItemPropertyCreator = 0x70656C6D;  // "pelm"

class CMenuUtilities {
 public:
  // 0 when the menu is null or the item has no such property.
  static unsigned long GetMenuItemProperty(OpaqueMenuRef* menu, unsigned short item, unsigned long tag);
  // Nothing when the menu is null.
  static void SetMenuItemProperty(OpaqueMenuRef* menu, unsigned short item, unsigned long tag, unsigned long value);
};
