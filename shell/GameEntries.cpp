/*
 * Runs the application window from creation to the end of its message loop. WinMain registers the
 * class, publishes the window through hWndApp and CMacGame, and then dispatches messages until
 * AppWindowProc answers the window's destruction with a quit message. The module entries at the
 * end do nothing but report success.
 */
#include "GameEntries.h"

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
  // The application menu's About item asks the game for its about box.
  CMacGame* game = CMacGame::GetMacGame();
  // The low word of wParam is the command id, which is matched against the number the game object
  // gives for its About item.
  if (message == WM_COMMAND && game != nullptr &&
      static_cast<long>(wParam & 0xFFFF) == game->GetPropertyNumber(ShellCode("abou"))) {
    game->ShowAboutBox();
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
  // The initial text remains the title if the string resource cannot be loaded.
  char title[256] = "Quorvin";
  LoadStringA(instance, kTitleString, title, sizeof title);
  hWndApp = CreateWindowExA(0, kAppWindowClass, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                            kAppWindowWidth, kAppWindowHeight, nullptr, nullptr, instance, nullptr);
  if (hWndApp == nullptr) return 1;
  CMacGame::SetGameWindow(Wyndle::GetWindowRef(hWndApp), true);
  Wyndle::ShowWindow(hWndApp, SW_SHOW);
  CMacGame* game = CMacGame::GetMacGame();
  // Keeps the earlier setting so it can be put back after the loop; without a game object it is
  // false and never used.
  const bool couldQuit = game != nullptr && game->SetCanQuit(true);  // the window can now take the quit request
  MSG message{};
  // GetMessageA returns 0 for the quit message and -1 on an error, so the test for greater than 0
  // ends the loop on both.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // Cleared so that code testing hWndApp no longer uses the destroyed window.
  hWndApp = nullptr;
  if (game != nullptr) game->SetCanQuit(couldQuit);
  UnregisterClassA(kAppWindowClass, instance);
  return static_cast<int>(message.wParam);
}

BOOL WINAPI DllMain_QV256(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_GUIResource(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_ChessSnd(HINSTANCE, DWORD, LPVOID) { return TRUE; }
BOOL WINAPI DllMain_MemManage(HINSTANCE, DWORD, LPVOID) { return TRUE; }

