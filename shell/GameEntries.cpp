#include "GameEntries.h"

#include <memory>

#include "CMacGame.h"
#include "WinClasses.h"
#include "WinGDI.h"
#include "WinMessages.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"

HWND hWndApp = nullptr;

// ---------------------------------------------------------------------------
// The least entry of the game: the application window and its message loop.
// The game's frame replaces it with its own start and rooms.

namespace {

constexpr const char* kAppWindowClass = "QuorvinAppWindow";
constexpr UINT kTitleString = 1;
constexpr int kAppWindowWidth = 800;
constexpr int kAppWindowHeight = 600;

LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, char*, int) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &AppWindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = kAppWindowClass;
  RegisterClassA(&windowClass);
  char title[256] = "Quorvin";
  LoadStringA(instance, kTitleString, title, sizeof title);
  hWndApp = CreateWindowExA(0, kAppWindowClass, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                            kAppWindowWidth, kAppWindowHeight, nullptr, nullptr, instance, nullptr);
  if (hWndApp == nullptr) return 1;
  CMacGame::SetGameWindow(Wyndle::GetWindowRef(hWndApp), true);
  Wyndle::ShowWindow(hWndApp, SW_SHOW);
  CMacGame* game = CMacGame::GetMacGame();
  const bool couldQuit = game != nullptr && game->SetCanQuit(true);  // the window can now take the quit request
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  hWndApp = nullptr;
  if (game != nullptr) game->SetCanQuit(couldQuit);
  UnregisterClassA(kAppWindowClass, instance);
  return static_cast<int>(message.wParam);
}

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
