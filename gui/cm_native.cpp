// The custom menus on the platform's menus: the menu installed in the
// application window mirrored on the native menu bar after the
// application's own menu, item states kept in step, and every popup first
// offered as a native context menu. A native item carries its command id
// and target window as properties, so that choosing it becomes a
// WM_COMMAND for that window.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "CMenuUtilities.h"
#include "CarbonEvents.h"
#include "WinWindowCalls.h"
#include "cmenu.h"
#include "cwframe.h"
#include "menu_bar.h"

namespace {

constexpr MenuAttributes kAutoDisable = 4;
constexpr MenuID kApplicationMenu = 128;

// Accelerator key names and the keys they stand for: virtual key codes,
// or a character with kMenuCharacterKey set.
const std::map<std::string, unsigned long>& CommandKeys() {
  static const auto* keys = new std::map<std::string, unsigned long>{
      {"0", 0x1D},   {"1", 0x12},   {"2", 0x13},   {"3", 0x14},   {"4", 0x15},   {"5", 0x17},   {"6", 0x16},
      {"7", 0x1A},   {"8", 0x1C},   {"9", 0x19},   {"A", 0x00},   {"B", 0x0B},   {"C", 0x08},   {"D", 0x02},
      {"E", 0x0E},   {"F", 0x03},   {"G", 0x05},   {"H", 0x04},   {"I", 0x22},   {"J", 0x26},   {"K", 0x28},
      {"L", 0x25},   {"M", 0x2E},   {"N", 0x2D},   {"O", 0x1F},   {"P", 0x23},   {"Q", 0x0C},   {"R", 0x0F},
      {"S", 0x01},   {"T", 0x11},   {"U", 0x20},   {"V", 0x09},   {"W", 0x0D},   {"X", 0x07},   {"Y", 0x10},
      {"Z", 0x06},   {"?", kMenuCharacterKey | '?'}, {"TAB", 0x30}, {"F1", 0x7A}, {"F2", 0x78},  {"F3", 0x63},
      {"F4", 0x76},  {"F5", 0x60},  {"F6", 0x61},  {"F7", 0x62},  {"F8", 0x64},  {"F9", 0x65},  {"F10", 0x6D},
      {"F11", 0x67}, {"F12", 0x6F}, {"F13", 0x69}, {"F14", 0x6B}, {"F15", 0x71}};
  return *keys;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string WithoutAmpersands(std::string text) {
  std::erase(text, '&');
  return text;
}

// The native menu bar as last built: the window it sends to, the menus made
// for it (the bar does not keep them) and its disabled state.
struct NativeBar {
  HWND target = nullptr;
  std::vector<MenuRef> menus;
  bool disabled = false;
};

NativeBar& Bar() {
  static auto* bar = new NativeBar;
  return *bar;
}

// Whether the application main window's in-frame menu bar is disabled.
bool MainMenuBarDisabled() {
  const tag_CWINSTDATA* defaults = cwInstData();
  const tag_CWDATA* frame =
      defaults != nullptr && defaults->appMainWindow != nullptr ? cwFrameData(defaults->appMainWindow) : nullptr;
  return frame != nullptr && frame->menuBar != nullptr && frame->menuBar->disabled != 0;
}

void ApplyBarState(const NativeBar& bar) {
  for (MenuRef menu : bar.menus) {
    if (bar.disabled) DisableMenuItem(menu, 0);
    else EnableMenuItem(menu, 0);
  }
}

// The nodes' native-menu fields cleared once those menus are gone.
void ForgetNativeMenus(tag_CWMENUNODE* items, int count) {
  for (int index = 0; items != nullptr && index < count; ++index) {
    items[index].nativeMenu = nullptr;
    ForgetNativeMenus(items[index].children, items[index].childCount);
  }
}

void AppendNativeItem(MenuRef menu, tag_CWMENUNODE& child, HWND target) {
  CString title;
  unsigned long key = 0;
  unsigned char modifiers = 0;
  ParseMenuTitle(CString(child.text), title, key, modifiers);
  MenuItemAttributes attributes = 0;
  if ((child.flags & (MF_GRAYED | MF_DISABLED)) != 0) attributes = kMenuItemAttrDisabled;
  else if ((child.flags & MF_SEPARATOR) != 0) attributes = kMenuItemAttrSeparator;
  MenuItemIndex index = 0;
  if (AppendMenuItemTextWithCFString(menu, title.GetCFString(), attributes, static_cast<MenuCommand>(child.id),
                                     &index) != noErr) {
    return;
  }
  if (child.id != 0) {
    CMenuUtilities::SetMenuItemProperty(menu, index, kMenuPropertyCommand, child.id);
    CMenuUtilities::SetMenuItemProperty(menu, index, kMenuPropertyTarget, reinterpret_cast<unsigned long>(target));
  }
  if (key != 0) {
    SetMenuItemCommandKey(menu, index, (key & kMenuCharacterKey) == 0, static_cast<std::uint16_t>(key & 0xFFFF));
  }
  if (modifiers != 0) SetMenuItemModifiers(menu, index, modifiers);
  if ((child.flags & MF_CHECKED) != 0) CheckMenuItem(menu, index, true);
  if (child.childCount > 0) {
    if (MenuRef submenu = BuildMenu(&child, target)) {
      SetMenuItemHierarchicalMenu(menu, index, submenu);
      ReleaseMenu(submenu);  // the item keeps its own reference
    }
  }
}

// The native menus built for the node and its submenus.
void CollectNativeMenus(const tag_CWMENUNODE& node, std::vector<MenuRef>& menus) {
  if (node.nativeMenu != nullptr) menus.push_back(node.nativeMenu);
  for (int index = 0; node.children != nullptr && index < node.childCount; ++index) {
    CollectNativeMenus(node.children[index], menus);
  }
}

// While a popup's native menu is tracked, takes the command its chosen item
// sends before the application's other handlers see it (no window takes
// the commands of custom menus): the popup itself carries out the choice
// once the tracking has ended, so the choice is carried out once.
class StChoiceCatcher {
 public:
  // The menus are gathered first: the tree may go while the menu is shown
  // (its frame destroyed meanwhile).
  explicit StChoiceCatcher(const tag_CWMENUNODE& root) {
    CollectNativeMenus(root, mMenus);
    static const EventTypeSpec kCommand{kEventClassCommand, kEventCommandProcess};
    InstallEventHandler(GetApplicationEventTarget(), &Catch, 1, &kCommand, this, &mHandler);
  }
  ~StChoiceCatcher() {
    if (mHandler != nullptr) RemoveEventHandler(mHandler);
  }
  StChoiceCatcher(const StChoiceCatcher&) = delete;
  StChoiceCatcher& operator=(const StChoiceCatcher&) = delete;

  // The command id of the chosen item; 0 when none was chosen.
  unsigned long ChosenCommand() const {
    if (mMenu == nullptr) return 0;
    return CMenuUtilities::GetMenuItemProperty(mMenu, mItem, kMenuPropertyCommand);
  }

 private:
  static OSStatus Catch(EventHandlerCallRef, EventRef event, void* userData) {
    auto* catcher = static_cast<StChoiceCatcher*>(userData);
    HICommandExtended command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
            noErr ||
        (command.attributes & kHICommandFromMenu) == 0 ||
        std::find(catcher->mMenus.begin(), catcher->mMenus.end(), command.source.menu.menuRef) ==
            catcher->mMenus.end()) {
      return eventNotHandledErr;
    }
    catcher->mMenu = command.source.menu.menuRef;
    catcher->mItem = command.source.menu.menuItemIndex;
    return noErr;
  }

  std::vector<MenuRef> mMenus;
  EventHandlerRef mHandler = nullptr;
  MenuRef mMenu = nullptr;
  MenuItemIndex mItem = 0;
};

// The item chosen in a native popup is carried out as the skinned popup
// does it: a system menu's runs the frame's system command with the cursor
// position, any other's reaches the owner as WM_COMMAND.
void CarryOut(unsigned long command, HWND owner, bool systemMenu) {
  if (command == 0) return;
  if (!systemMenu) {
    PostMessageA(owner, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  cwMakeSysCommand(owner, cwFrameData(owner), command,
                   static_cast<LPARAM>((static_cast<DWORD>(cursor.y & 0xFFFF) << 16) | (cursor.x & 0xFFFF)));
}

}  // namespace

void ParseMenuTitle(const CString& text, CString& title, unsigned long& key, unsigned char& modifiers) {
  const std::string whole = text.GetNarrow();
  key = 0;
  modifiers = 0;
  const std::size_t tab = whole.find('\t');
  const std::string accelerator = tab == std::string::npos ? std::string() : Upper(whole.substr(tab + 1));
  title = CString(WithoutAmpersands(whole.substr(0, tab)).c_str());
  if (accelerator.empty()) return;
  const std::size_t plus = accelerator.find('+');
  const std::string name = plus == std::string::npos ? accelerator : accelerator.substr(plus + 1);
  const auto found = CommandKeys().find(name);
  key = found != CommandKeys().end() ? found->second : 0;
  modifiers = accelerator.find("ALT+") != std::string::npos ? kMenuAltModifiers : 0;
}

MenuRef BuildMenu(tag_CWMENUNODE* node, HWND target) {
  if (node == nullptr) return nullptr;
  MenuRef menu = nullptr;
  if (CreateNewMenu(static_cast<MenuID>(node->id & 0xFFFF), kAutoDisable, &menu) != noErr) return nullptr;
  node->nativeMenu = menu;
  SetMenuTitleWithCFString(menu, CString(WithoutAmpersands(node->text).c_str()).GetCFString());
  for (int index = 0; index < node->childCount; ++index) AppendNativeItem(menu, node->children[index], target);
  return menu;
}

void cmBuildNativeMenuBar(HCWMENU menu, HWND target, BOOL disabled) {
  NativeBar& bar = Bar();
  ClearMenuBar();
  for (MenuRef old : bar.menus) DisposeMenu(old);
  bar = NativeBar{target, {}, disabled != 0};
  // Asked once the old menus are gone, so that none of them is taken for it.
  MenuRef application = GetMenu(kApplicationMenu);
  if (application != nullptr) InsertMenu(application, 0);
  for (int index = 0; menu != nullptr && index < menu->count; ++index) {
    if (MenuRef built = BuildMenu(&menu->items[index], target)) {
      InsertMenu(built, 0);
      bar.menus.push_back(built);
    }
  }
  ApplyBarState(bar);
  DrawMenuBar();
}

int cwEnableMenu(HWND window, BOOL enable) {
  tag_CWDATA* frame = window != nullptr ? cwFrameData(window) : nullptr;
  if (frame == nullptr) return 0;
  int previous = 0;
  if (frame->menuBar != nullptr) {
    previous = frame->menuBar->disabled != 0 ? 1 : 0;
    frame->menuBar->disabled = enable == 0 ? 1 : 0;
  }
  NativeBar& bar = Bar();
  if (window == bar.target) {
    bar.disabled = enable == 0;
    ApplyBarState(bar);
    DrawMenuBar();
  }
  return previous;
}

void SyncMenuItemState(const tag_CWMENUNODE* node) {
  if (node == nullptr || node->id == 0) return;
  MenuRef menu = nullptr;
  MenuItemIndex index = 0;
  if (GetIndMenuItemWithCommandID(nullptr, static_cast<MenuCommand>(node->id), 1, &menu, &index) != noErr) return;
  CheckMenuItem(menu, index, (node->flags & MF_CHECKED) != 0);
  if ((node->flags & (MF_GRAYED | MF_DISABLED)) != 0 || MainMenuBarDisabled()) DisableMenuItem(menu, index);
  else EnableMenuItem(menu, index);
}

HWND cmTrackPopupMenu(HCWMENU menu, const RECT* at, HWND owner, int kind, LONG* result) {
  tag_CWINSTDATA* defaults = cwInstData();
  if (menu == nullptr || at == nullptr || defaults == nullptr) return nullptr;
  tag_CWMENUNODE root{};
  root.id = static_cast<UINT_PTR>(kContextMenuRootId);
  root.childCount = menu->count;
  root.children = menu->items;
  // A system menu's items carry no target: the choice becomes a system
  // command below instead of a WM_COMMAND.
  const bool systemMenu = kind == kPopupSystemMenu;
  MenuRef native = BuildMenu(&root, systemMenu ? nullptr : owner);
  if (native == nullptr) {
    SendMessageA(defaults->appMainWindow, WM_ENTERMENULOOP, kind == kPopupContextMenu ? 1 : 0, 0);
    return cmCreatePopup(menu, at, owner, static_cast<UINT_PTR>(kind));
  }
  std::int16_t initial = 0;
  if (menu->popupSelection >= 0) initial = static_cast<std::int16_t>(menu->popupSelection + 1);
  else if (result != nullptr) initial = static_cast<std::int16_t>(*result & 0xFFFF);
  // A menu of the in-frame bar opens below its item, the bar left in view.
  const LONG top = kind == kPopupMenuBarMenu ? at->bottom : at->top;
  unsigned long chosen = 0;
  std::int32_t answer = 0;
  {
    const StChoiceCatcher catcher(root);
    answer = PopUpMenuSelect(native, static_cast<std::int16_t>(top), static_cast<std::int16_t>(at->left), initial);
    chosen = catcher.ChosenCommand();
  }
  if (result != nullptr) *result = answer;
  DisposeMenu(native);
  // An owner destroyed while the menu showed took the tree with it.
  if (!IsWindow(owner)) return nullptr;
  ForgetNativeMenus(menu->items, menu->count);
  CarryOut(chosen, owner, systemMenu);
  return nullptr;
}
