// The menu calls the game makes in place of the Win32 menu calls, and the
// loading of the menu look's images.
#include <cctype>
#include <cstring>

#include "cgui.h"
#include "cmenu.h"
#include "dib.h"
#include "game_memory.h"

namespace {

// The flags cmGetMenuItemInfo reports as an item's state; the separator bit goes into the type
// instead.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;

HCWMENU NewHandle(std::int32_t count, tag_CWMENUNODE* items) {
  auto* menu = static_cast<HCWMENU>(memAlloc_rel(sizeof(tag_CWMENU), 0));
  if (menu == nullptr) return nullptr;
  *menu = tag_CWMENU{count, items, -1, -1};
  return menu;
}

void CopyText(tag_CWMENUNODE& node, const char* text) {
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
  // Longer text is cut to kMenuTextSize - 1 characters.
  std::strncpy(node.text, text, kMenuTextSize - 1);
  node.text[kMenuTextSize - 1] = '\0';
}

tag_CWMENUNODE* FindItem(HCWMENU menu, UINT item, bool byPosition) {
  if (menu == nullptr) return nullptr;
  // The comparison is unsigned: with three items, positions 0 to 2 pass, and a -1 converted to
  // UINT becomes huge and fails.
  if (byPosition) return item < static_cast<UINT>(menu->count) ? &menu->items[item] : nullptr;
  return menuFindItemById(menu->items, menu->count, item);
}

// An image field holding a resource id replaced by the loaded image.
void LoadImage(BITMAPINFOHEADER*& field, HINSTANCE module, bool toIndices) {
  // A field holds either a resource id, at most 0xFFFF, or an address above that. Loading the same
  // look twice therefore neither reloads an image nor converts its colours a second time.
  const auto value = reinterpret_cast<std::uintptr_t>(field);
  if (value > 0xFFFF) return;  // already an image
  field = value != 0 ? guiLoadDibRes(module, static_cast<std::uint32_t>(value)) : nullptr;
  if (field != nullptr && toIndices) dibColorsToIndices(field);
}

}  // namespace

int cmMenuLibraryInit(HINSTANCE instance) {
  cmMenuPopupInit(instance);
  return 1;
}

int cmMenuLibraryDestroy(HINSTANCE instance) {
  cmMenuPopupDestroy(instance);
  return 1;
}

HCWMENU cmLoadMenu(HINSTANCE module, UINT id) { return menuInitFromResource(module, id); }

// For a handle that owns its items. One from cmGetSubMenu shares the parent's items and goes to
// cmDestroySubMenu, or the parent would be left pointing at a freed branch.
int cmDestroyMenu(HCWMENU menu) {
  if (menu == nullptr) return 1;
  if (menu->count > 0) menuFreeBranch(menu->items, menu->count);
  memFree_rel(menu);
  return 1;
}

HCWMENU cmCreatePopupMenu() { return NewHandle(0, nullptr); }

int cmAppendMenu(HCWMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
  if (menu == nullptr || text == nullptr) return 0;
  tag_CWMENUNODE* node = menuAddNode(menu, menu->count);
  if (node == nullptr) return 0;
  if ((flags & (MF_BITMAP | MF_OWNERDRAW)) != 0) {
    const auto data = reinterpret_cast<std::uintptr_t>(text);
    // For bitmap and owner-drawn items the text argument is a value, not a string, so the
    // pointer's own bytes are stored in the text field and it is never read through.
    std::memcpy(node->text, &data, sizeof data);
  } else {
    CopyText(*node, text);
    node->mnemonic = static_cast<std::int16_t>(std::tolower(menuGetPrefixChar(node->text)));
  }
  node->id = idOrSubmenu;
  node->flags = flags;
  if ((flags & MF_POPUP) != 0) {
    const auto* submenu = reinterpret_cast<const tag_CWMENU*>(idOrSubmenu);
    if (submenu == nullptr) return 0;
    // Only the count and the item pointer are taken over, so the submenu should be filled before
    // it is appended: an item added to its handle later does not raise this count. The handle
    // itself is not kept.
    node->childCount = submenu->count;
    node->children = submenu->items;
  }
  return 1;
}

HCWMENU cmGetSubMenu(HCWMENU menu, int position) {
  tag_CWMENUNODE* node = menuFindItemByIndex(menu, position);
  if (node == nullptr || (node->flags & MF_POPUP) == 0) return nullptr;
  // Each call allocates a new handle onto the same items, so the caller has to release it with
  // cmDestroySubMenu.
  return NewHandle(node->childCount, node->children);
}

void cmDestroySubMenu(HCWMENU menu) { memFree_rel(menu); }

int cmSetMenuItemInfo(HCWMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  // The caller must set cbSize to the exact structure size beforehand; any other value is refused
  // with nothing changed.
  if (menu == nullptr || info == nullptr || info->cbSize != sizeof(MENUITEMINFOA)) return 0;
  tag_CWMENUNODE* node = FindItem(menu, item, byPosition != 0);
  if (node == nullptr) return 0;
  if ((info->fMask & MIIM_STATE) != 0) node->flags = info->fState & (MFS_GRAYED | MFS_CHECKED);
  if ((info->fMask & MIIM_ID) != 0) node->id = info->wID;
  if ((info->fMask & MIIM_TYPE) != 0 && (node->flags & MF_SEPARATOR) == 0 && info->dwTypeData != nullptr) {
    CopyText(*node, info->dwTypeData);
  }
  SyncMenuItemState(node);
  return 1;
}

int cmGetMenuItemInfo(HCWMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info) {
  if (menu == nullptr || info == nullptr || info->cbSize != sizeof(MENUITEMINFOA)) return 0;
  tag_CWMENUNODE* node = FindItem(menu, item, byPosition != 0);
  if (node == nullptr) return 0;
  info->fType = node->flags & MF_SEPARATOR;
  info->fState = node->flags & kStateBits;
  info->wID = static_cast<UINT>(node->id);
  info->hSubMenu = node->children;
  info->hbmpChecked = nullptr;
  info->hbmpUnchecked = nullptr;
  info->dwItemData = 0;
  // This hands out the node's own text rather than filling a caller's buffer, so the pointer is
  // good only while the item exists.
  info->dwTypeData = node->text;
  info->cch = 0;
  return 1;
}

long cmCheckMenuItem(HCWMENU menu, UINT item, UINT flags) {
  tag_CWMENUNODE* node = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (node == nullptr) return -1;
  // The result is the whole previous flag word, not just the check bit, and -1 means no such item.
  // Checking a greyed item with flags 3 returns 3 and leaves 3 | 8 = 11.
  const UINT previous = node->flags;
  if ((flags & MF_CHECKED) != 0) node->flags |= MF_CHECKED;
  else node->flags &= ~MF_CHECKED;
  // The native item is found by command id, so an item with id 0 changes only in this tree.
  SyncMenuItemState(node);
  return static_cast<long>(previous);
}

long cmEnableMenuItem(HCWMENU menu, UINT item, UINT flags) {
  tag_CWMENUNODE* node = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (node == nullptr) return -1;
  const UINT previous = node->flags;
  // Either bit in the request sets both, and a request with neither clears both, so the two never
  // differ after this call. The check mark is untouched: 8 becomes 11 when disabled and 8 again
  // when enabled.
  if ((flags & (MF_GRAYED | MF_DISABLED)) != 0) node->flags |= MF_GRAYED | MF_DISABLED;
  else node->flags &= ~(MF_GRAYED | MF_DISABLED);
  SyncMenuItemState(node);
  return static_cast<long>(previous);
}

int cmLoadDibs(tag_MENUDRAW* look, HINSTANCE module, BOOL mapToPalette) {
  if (look == nullptr) return 1;
  const bool map = mapToPalette != 0;
  for (int state = 0; state < 2; ++state) {
    LoadImage(look->checkMark[state], module, map);
    LoadImage(look->arrow[state], module, map);
    for (BITMAPINFOHEADER*& piece : look->itemPieces[state]) LoadImage(piece, module, map);
  }
  // The bar, separator and border images are converted to palette indices whatever mapToPalette
  // says; the flag governs only the check marks, arrows and item pieces above.
  for (BITMAPINFOHEADER*& piece : look->barBackground) LoadImage(piece, module, true);
  for (BITMAPINFOHEADER*& piece : look->separator) LoadImage(piece, module, true);
  for (BITMAPINFOHEADER*& piece : look->border) LoadImage(piece, module, true);
  return 1;
}
