// The menu tree: reading RT_MENU resources into it, growing its arrays,
// finding items and freeing branches.
#include <cctype>
#include <cstring>
#include <string>

#include "CString.h"
#include "WinResources.h"
#include "cmenu.h"
#include "dib.h"
#include "game_memory.h"

namespace {

constexpr std::size_t kMenuHeaderSize = 4;

// Copies the two bytes instead of casting the pointer, so the position need not be aligned.
std::uint16_t WordAt(const std::uint8_t* at) {
  std::uint16_t word = 0;
  std::memcpy(&word, at, sizeof word);  // already in the host's order
  return word;
}

// Reads the NUL-terminated UTF-16 text at `at` (bounded by end) into the
// node's text in the default text encoding, cut to the node's 127
// characters. The position behind the terminator, or null when the text
// runs to the end.
const std::uint8_t* ReadText(tag_CWMENUNODE& node, const std::uint8_t* at, const std::uint8_t* end) {
  unsigned short units[kMenuTextSize - 1];
  long kept = 0;
  for (;; at += 2) {
    if (end - at < 2) return nullptr;
    const std::uint16_t unit = WordAt(at);
    if (unit == 0) break;
    // Units past the 127th are dropped but still stepped over, so the position returned lies
    // behind the real terminator.
    if (kept < static_cast<long>(std::size(units))) units[kept++] = unit;
  }
  // An empty text is left alone: the caller hands in a zeroed node, whose text is already "".
  if (kept > 0) CString(units, kept).GetNarrowInBuffer(node.text, kMenuTextSize);
  // "&File" stores 'f'; menuItemFromChar lowers the typed character in the same way before
  // comparing.
  node.mnemonic = static_cast<std::int16_t>(std::tolower(menuGetPrefixChar(node.text)));
  return at + 2;
}

// Reads items until one carries MF_END, calling itself for the children of a popup. On failure the
// items appended so far stay in the array and belong to the caller; just the unfinished node's
// children are freed here.
const std::uint8_t* ParseList(tag_CWMENUNODE** items, const std::uint8_t* at, const std::uint8_t* end,
                              std::int32_t* count, int depth) {
  if (depth > kMenuMaxDepth) return nullptr;
  for (;;) {
    if (end - at < 2) return nullptr;
    tag_CWMENUNODE node{};
    node.flags = WordAt(at);
    at += 2;
    // A popup has no id word in the resource: its text follows the flags directly and its id stays
    // 0.
    if ((node.flags & MF_POPUP) != 0) {
      at = ReadText(node, at, end);
      if (at != nullptr) at = ParseList(&node.children, at, end, &node.childCount, depth + 1);
      if (at == nullptr) {
        // The nested call may have appended some children before it failed, and this local node is
        // their sole owner.
        menuFreeBranch(node.children, node.childCount);
        return nullptr;
      }
    } else {
      if (end - at < 2) return nullptr;
      node.id = WordAt(at);
      at = ReadText(node, at + 2, end);
      if (at == nullptr) return nullptr;
      // An item with neither id nor text is how the resource writes a separator; the flag makes
      // that explicit.
      if (node.id == 0 && node.text[0] == '\0') node.flags |= MF_SEPARATOR;
    }
    // The node is copied byte for byte, so from here the array's copy owns the children.
    const int grown = appendData(reinterpret_cast<void**>(items), &node, *count, sizeof node);
    if (grown < 0) {
      menuFreeBranch(node.children, node.childCount);
      return nullptr;
    }
    *count = grown;
    if ((node.flags & MF_END) != 0) return at;
  }
}

}  // namespace

const void* menuLoadResource(HINSTANCE module, UINT id, DWORD* size, HGLOBAL* resource) {
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), RT_MENU);
  if (found == nullptr) return nullptr;
  const HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return nullptr;
  if (size != nullptr) *size = SizeofResource(module, found);
  if (resource != nullptr) *resource = loaded;
  return LockResource(loaded);
}

HCWMENU menuInitFromResource(HINSTANCE module, UINT id) {
  DWORD size = 0;
  HGLOBAL resource = nullptr;
  const auto* data = static_cast<const std::uint8_t*>(menuLoadResource(module, id, &size, &resource));
  if (data == nullptr) return nullptr;
  HCWMENU menu = menuInitFromData(data, size);
  // The tree holds its own copies of the texts, so the resource can go as soon as parsing is over.
  FreeResource(resource);
  return menu;
}

HCWMENU menuInitFromData(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // An extended menu (version 1) has another item layout: refused.
  if (bytes == nullptr || size < kMenuHeaderSize || WordAt(bytes) != 0) return nullptr;
  HCWMENU menu = cmCreatePopupMenu();
  // The parser's result is not looked at: when the data breaks off, top-level items completed
  // before that point stay in the menu, with a matching count.
  if (menu != nullptr) menuParseResource(&menu->items, bytes + kMenuHeaderSize, bytes + size, &menu->count);
  return menu;
}

const std::uint8_t* menuParseResource(tag_CWMENUNODE** items, const std::uint8_t* data, const std::uint8_t* end,
                                      std::int32_t* count) {
  if (items == nullptr || data == nullptr || count == nullptr || end < data) return nullptr;
  return ParseList(items, data, end, count, 1);
}

// Allocates a new block for every append, so pointers into the old array are stale afterwards. The
// old block is freed last, which leaves the array intact when the allocation fails.
int appendData(void** array, const void* element, int count, std::size_t elementSize) {
  if (array == nullptr || count < 0) return -1;
  auto* grown = static_cast<std::uint8_t*>(memAlloc_rel((static_cast<std::size_t>(count) + 1) * elementSize, 0));
  if (grown == nullptr) return -1;
  if (*array != nullptr) std::memcpy(grown, *array, static_cast<std::size_t>(count) * elementSize);
  std::memcpy(grown + static_cast<std::size_t>(count) * elementSize, element, elementSize);
  memFree_rel(*array);
  *array = grown;
  return count + 1;
}

tag_CWMENUNODE* menuAddNode(HCWMENU menu, int position) {
  if (menu == nullptr) return nullptr;
  const tag_CWMENUNODE empty{};
  const int grown = appendData(reinterpret_cast<void**>(&menu->items), &empty, menu->count, sizeof empty);
  if (grown < 0) return nullptr;
  menu->count = grown;
  (void)position;  // the node always goes to the end
  // Valid until the next append to this menu, which moves the array.
  return &menu->items[grown - 1];
}

tag_CWMENUNODE* menuFindItemByIndex(HCWMENU menu, int index) {
  if (menu == nullptr || index < 0 || index >= menu->count) return nullptr;
  return &menu->items[index];
}

// Searches depth first and returns the first match in tree order. A popup is searched but not
// itself compared, so its id 0 cannot be mistaken for a command.
tag_CWMENUNODE* menuFindItemById(tag_CWMENUNODE* items, int count, UINT_PTR id) {
  for (int index = 0; items != nullptr && index < count; ++index) {
    tag_CWMENUNODE& node = items[index];
    if ((node.flags & MF_POPUP) != 0 || node.childCount > 0) {
      if (tag_CWMENUNODE* found = menuFindItemById(node.children, node.childCount, id)) return found;
    } else if (node.id == id) {
      return &node;
    }
  }
  return nullptr;
}

int menuItemFromPoint(const tag_CWMENUNODE* items, int count, LPARAM point) {
  // The halves are taken as signed 16-bit values, so a point left of or above the origin stays
  // negative.
  const auto x = static_cast<std::int16_t>(point & 0xFFFF);
  const auto y = static_cast<std::int16_t>((point >> 16) & 0xFFFF);
  for (int index = 0; items != nullptr && index < count; ++index) {
    const CWMENURECT& rect = items[index].rect;
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return index;
  }
  return -1;
}

int menuItemFromChar(const tag_CWMENUNODE* items, int count, int character) {
  const int lowered = std::tolower(character & 0xFF);
  for (int index = 0; items != nullptr && index < count; ++index) {
    // Items without an access key hold 0 and are skipped; otherwise character 0 would match them.
    if (items[index].mnemonic != 0 && items[index].mnemonic == lowered) return index;
  }
  return -1;
}

// "A && &B" gives 'B': the doubled ampersand is stepped over and the next one counts. A lone
// ampersand at the end gives 0, its terminator.
int menuGetPrefixChar(const char* text) {
  if (text == nullptr) return 0;
  for (const char* at = std::strchr(text, '&'); at != nullptr; at = std::strchr(at, '&')) {
    if (at[1] != '&') return static_cast<unsigned char>(at[1]);
    at += 2;  // a literal ampersand
  }
  return 0;
}

void menuCleanBranch(tag_CWMENUNODE* items, int count) {
  for (int index = 0; items != nullptr && index < count; ++index) {
    // Clears the transient bits from 0x100000 upwards; the resource and check or grey flags below
    // them stay.
    items[index].flags &= ~kMenuStateMask;
    menuCleanBranch(items[index].children, items[index].childCount);
  }
}

// Frees children before the array that points to them. The caller's pointer and count are not
// reset.
void menuFreeBranch(tag_CWMENUNODE* items, int count) {
  for (int index = 0; items != nullptr && index < count; ++index) {
    menuFreeBranch(items[index].children, items[index].childCount);
    dibDelete(items[index].image[0]);
    dibDelete(items[index].image[1]);
  }
  memFree_rel(items);
}

void menuReleaseDibs(HCWMENU menu) {
  for (int index = 0; menu != nullptr && index < menu->count; ++index) {
    tag_CWMENUNODE& node = menu->items[index];
    dibDelete(node.image[0]);
    dibDelete(node.image[1]);
    // Cleared so that a later menuFreeBranch does not pass the same images to dibDelete again.
    node.image[0] = node.image[1] = nullptr;
  }
}

std::string menuShownText(const tag_CWMENUNODE& node) {
  if ((node.flags & (MF_BITMAP | MF_OWNERDRAW)) != 0) return {};
  std::string shown;
  for (const char* at = node.text; *at != '\0'; ++at) {
    if (*at == '&') {
      ++at;
      // A lone ampersand at the end shows nothing; stopping here keeps the loop from stepping past
      // the terminator.
      if (*at == '\0') break;
    }
    shown += *at;
  }
  return shown;
}
