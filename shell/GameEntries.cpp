#include "GameEntries.h"

#include <memory>

HWND hWndApp = nullptr;

int WinMain(HINSTANCE, HINSTANCE, char*, int) { return 0; }

BOOL WINAPI DllMain_QV256(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_GUIResource(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_ChessSnd(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_MemManage(HINSTANCE, DWORD, LPVOID) { return TRUE; }

struct CustomMenu {
  std::map<UINT, UINT> states;  // by command
};

namespace {

std::map<HWND, std::unique_ptr<CustomMenu>>& Menus() {
  static std::map<HWND, std::unique_ptr<CustomMenu>> menus;
  return menus;
}

}  // namespace

HCUSTOMMENU cmGetMenu(HWND window) {
  const auto found = Menus().find(window);
  return found != Menus().end() ? found->second.get() : nullptr;
}

BOOL cmGetMenuItemInfo(HCUSTOMMENU menu, UINT item, BOOL byPosition, CUSTOMMENUITEMINFO* info) {
  if (menu == nullptr || info == nullptr) return FALSE;
  auto found = menu->states.begin();
  if (byPosition) {
    if (item >= menu->states.size()) return FALSE;
    std::advance(found, item);
  } else {
    found = menu->states.find(item);
    if (found == menu->states.end()) return FALSE;
  }
  info->fState = found->second;
  return TRUE;
}

void cmSetMenuItemState(HWND window, UINT command, UINT state) {
  std::unique_ptr<CustomMenu>& menu = Menus()[window];
  if (!menu) menu = std::make_unique<CustomMenu>();
  menu->states[command] = state;
}

void cmDestroyMenu(HWND window) { Menus().erase(window); }
