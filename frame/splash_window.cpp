#include "splash_window.h"

#include <cstdio>

#include "WinClasses.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDI.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "win_main.h"

namespace {

constexpr const char* kSplashClass = "QV_SPLASH_WNDCLASS";
constexpr UINT kCaptionString = 1;
constexpr UINT kLoadAsDibSection = 0x2000;
constexpr WORD kSystemArrow = 32512;
constexpr int kQuitCode = 2;
constexpr DWORD kPaletteWaitMilliseconds = 5;
constexpr UINT_PTR kPaletteTimer = 1;
// How long splashDestroy waits for the splash thread to close its window.
constexpr DWORD kCloseWaitMilliseconds = 10000;

// The splash object, on the splash thread's stack.
struct Splash {
  HWND window = nullptr;
  HBITMAP bitmap = nullptr;
  char bitmapName[64] = "";
  char caption[64] = "";
};

DWORD dwThreadId = 0;
char gBitmapName[64] = "";
HANDLE gSplashThread = nullptr;
HWND gSplashWindow = nullptr;
// Set once a close is asked, also before the splash thread first ran.
bool gClosing = false;

void CentreOnDesktop(HWND window, HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectA(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int width = section.dsBm.bmWidth;
  const int height = section.dsBm.bmHeight;
  const int x = desktop.left + (desktop.right - desktop.left) / 2 - width / 2;
  const int y = desktop.top + (desktop.bottom - desktop.top) / 2 - height / 2;
  SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  Wyndle::ShowWindow(window, SW_SHOWNA);
}

void Paint(HWND window, const Splash& splash) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  // Without the palette (a start that failed before it, the splash being
  // closed) nothing is drawn.
  if (hPalApp == nullptr) {
    EndPaint(window, &paint);
    return;
  }
  const HPALETTE previous = SelectPalette(dc, hPalApp, FALSE);
  if (RealizePalette(dc) != 0) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  BITMAP size{};
  if (splash.bitmap != nullptr && GetObjectA(splash.bitmap, sizeof size, &size) != 0) {
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ before = SelectObject(source, splash.bitmap);
    BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, before);
    DeleteDC(source);
  }
  SelectPalette(dc, previous, FALSE);
  EndPaint(window, &paint);
}

void RunMessageLoop(Splash& splash) {
  MSG msg{};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == kSplashCloseMessage && msg.hwnd == nullptr) {
      if (splash.window != nullptr) {
        Wyndle::ShowWindow(splash.window, SW_HIDE);
        DispatchMessageA(&msg);
        // The window goes at once; its WM_DESTROY posts the quit that ends
        // this loop, so the thread, the class and the picture go too.
        gSplashWindow = nullptr;
        DestroyWindow(splash.window);
        splash.window = nullptr;
      } else {
        PostQuitMessage(kQuitCode);
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

DWORD WINAPI splashThreadFunc(LPVOID bitmapName) {
  Splash splash;
  std::snprintf(splash.bitmapName, sizeof splash.bitmapName, "%s", static_cast<const char*>(bitmapName));
  WNDCLASSA record{};
  record.lpfnWndProc = &SplashWndProc;
  record.hInstance = hInstApp;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kSystemArrow));
  record.lpszClassName = kSplashClass;
  RegisterClassA(&record);
  splash.bitmap =
      static_cast<HBITMAP>(LoadImageA(hInstApp, splash.bitmapName, IMAGE_BITMAP, 0, 0, kLoadAsDibSection));
  LoadStringA(hInstApp, kCaptionString, splash.caption, sizeof splash.caption);
  if (splash.bitmap != nullptr) {
    splash.window = CreateWindowExA(0, kSplashClass, splash.caption, WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstApp, &splash);
    gSplashWindow = splash.window;
  }
  // A close asked before this thread first ran found no queue to post to.
  if (gClosing) {
    gSplashWindow = nullptr;
    if (splash.window != nullptr) DestroyWindow(splash.window);
  } else {
    RunMessageLoop(splash);
  }
  UnregisterClassA(kSplashClass, hInstApp);
  if (splash.bitmap != nullptr) DeleteObject(splash.bitmap);
  return 0;
}

LRESULT CALLBACK SplashWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* splash = reinterpret_cast<Splash*>(GetWindowLongA(window, GWL_USERDATA));
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      splash = static_cast<Splash*>(create->lpCreateParams);
      SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(splash));
      if (splash != nullptr) CentreOnDesktop(window, splash->bitmap);
      break;
    }
    case WM_PAINT:
      if (splash == nullptr) {
        DestroyWindow(window);
        return 0;
      }
      // Without the palette yet, nothing is drawn and the palette is looked
      // for again every few milliseconds. The paint itself never waits: it
      // may run on the thread that is to make the palette.
      if (hPalApp == nullptr) SetTimer(window, kPaletteTimer, kPaletteWaitMilliseconds, nullptr);
      Paint(window, *splash);
      return 0;
    case WM_TIMER:
      if (wParam != kPaletteTimer || hPalApp == nullptr) break;
      KillTimer(window, kPaletteTimer);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_DESTROY: PostQuitMessage(kQuitCode); break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int splashCreate(const char* bitmapName) {
  if (gSplashThread != nullptr) return 0;
  gClosing = false;
  std::snprintf(gBitmapName, sizeof gBitmapName, "%s", bitmapName != nullptr ? bitmapName : "");
  gSplashThread = CreateThread(nullptr, 0, &splashThreadFunc, gBitmapName, 0, &dwThreadId);
  if (gSplashThread == nullptr) dwThreadId = 0;
  return gSplashThread != nullptr ? 1 : 0;
}

int splashDestroy() {
  if (gSplashThread == nullptr) return 0;
  gClosing = true;
  PostThreadMessageA(dwThreadId, kSplashCloseMessage, 0, 0);
  WaitForSingleObject(gSplashThread, kCloseWaitMilliseconds);
  CloseHandle(gSplashThread);
  gSplashThread = nullptr;
  dwThreadId = 0;
  return 1;
}

HWND splashWindow() { return gSplashWindow; }
