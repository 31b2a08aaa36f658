/*
 * Shows the captured pieces of the current game in a dialog window and repaints when a game change
 * may have altered them. CapturedWndProc receives the change messages and ChangesMaterial decides
 * whether to invalidate. The WM_PAINT that follows sends a draw command back to the same
 * procedure, which calls Draw. No counts are kept between paints: Draw fetches the board and
 * counts afresh, and CellCursor places the cells.
 */
#include "captured_window.h"

#include <algorithm>

#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "WinResources.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "CWindowManager.h"
#include "chess_board.h"
#include "cwframe.h"
#include "dib.h"
#include "dib_display.h"
#include "display_board_2d.h"
#include "gui_setup.h"
#include "help_context_menu.h"
#include "menu_bar.h"
#include "menu_commands.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr UINT kGameChanged = 0x8103;
constexpr UINT kSysChar = 0x0106;  // WM_SYSCHAR
constexpr LRESULT kFloatingWindow = 5;
constexpr WPARAM kDrawCommand = 1;
constexpr WPARAM kDefaultCommand = 0xF160;
constexpr int kMargin = 5;

// The pieces of one side and kind, drawn cell by cell from the window's
// left edge, a new row when the next cell would not fit.
struct CellCursor {
  RECT client;
  int x;
  int y;
  int rowHeight = 0;
  bool rowJustStarted = true;

  // The row breaks unless more than two cell widths remain. With a client 200 wide and cells 40
  // wide, x runs 5, 45, 85; at 125, 125 + 80 passes 200, so a row holds three cells.
  void Advance(int width, int height) {
    rowHeight = std::max(rowHeight, height);
    x += width;
    rowJustStarted = false;
    if (client.right - client.left <= x + 2 * width) NewRow();
  }
  void NewRow() {
    y += rowHeight + kMargin;
    x = client.left + kMargin;
    rowHeight = 0;
    rowJustStarted = true;
  }
};

// Composes one piece off-screen on the window's grey, then cuts its rectangle out of rest. If no
// bitmap can be made, the rectangle stays in rest and turns grey with the remainder.
void DrawCell(HDC dc, HRGN rest, ChessBoard* board, int colour, int kind, const CellCursor& at, int w, int h) {
  BITMAPINFOHEADER* cell = dibCreateWithColors(w, h, 24);
  if (cell == nullptr) return;
  dibFillWithColor(cell, kCapturedBackground);
  board->ExportPiece(reinterpret_cast<BITMAPINFO*>(cell), colour, kind, 0, 0);
  dibDisplay(dc, at.x, at.y, w, h, 0, 0, cell);
  dibDelete(cell);
  HRGN drawn = CreateRectRgn(at.x, at.y, at.x + w, at.y + h);
  CombineRgn(rest, rest, drawn, RGN_DIFF);
  DeleteObject(drawn);
}

void Draw(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  HPALETTE previousPalette = hPalApp != nullptr ? SelectPalette(dc, hPalApp, FALSE) : nullptr;
  HGDIOBJ previousFont = hChessFont != nullptr ? SelectObject(dc, hChessFont) : nullptr;
  HRGN rest = CreateRectRgnIndirect(&client);
  ChessBoard* board = capturedCurrentBoard();
  // Read only after capturedOfCurrentGame returns true; without a board or game the whole client
  // area is filled grey.
  int captured[2][6];
  if (board != nullptr && capturedOfCurrentGame(captured)) {
    const int w = board->GetChessSetWidth();
    const int h = board->GetChessSetHeight();
    CellCursor at{client, client.left + kMargin, client.top};
    static constexpr int kOrder[6] = {0, 1, 2, 3, 4, 5};
    for (int colour = 0; colour < 2; ++colour) {
      for (int kind : kOrder) {
        for (int n = 0; n < captured[colour][kind] && at.y < client.bottom; ++n) {
          DrawCell(dc, rest, board, colour, kind, at, w, h);
          at.Advance(w, h);
        }
      }
      // The next colour starts a new row only if there is height for it: with cells 40 high at y
      // 0, a client 80 high gives 80 < 80, so it continues in the same row. rowJustStarted
      // prevents an empty row.
      if (!at.rowJustStarted && at.y + 2 * at.rowHeight < client.bottom) at.NewRow();
    }
  }
  HBRUSH grey = CreateSolidBrush(kCapturedBackground);  // the same in either byte order
  // Filling only what the cells left over keeps them from being painted twice, which would
  // flicker.
  Wyndle::FillRgn(dc, rest, grey);
  DeleteObject(grey);
  DeleteObject(rest);
  if (previousFont != nullptr) SelectObject(dc, previousFont);
  if (previousPalette != nullptr) SelectPalette(dc, previousPalette, FALSE);
  ReleaseDC(window, dc);
  flushWindowToScreen(window);
}

bool ChangesMaterial(WPARAM code, LPARAM gameParameter) {
  switch (code) {
    case 0: case 11: case 12: case 15: return true;
    // For these two codes the parameter must be a game pointer, since its last move decides.
    case 9: case 10: return capturedLastMoveChangesMaterial(reinterpret_cast<tag_GAME*>(gameParameter));
    default: return false;
  }
}

}  // namespace

int capturedCreate(HWND parent, HINSTANCE instance) {
  if (parent == nullptr || instance == nullptr) return -1;
  CreateDialogParamA(instance, MAKEINTRESOURCEA(kCapturedDialog), parent, &CapturedWndProc, 0);
  return 0;
}

int capturedDestroy(HWND) {
  mwWindowInfo(kMwUnregister, kCapturedWindowId, 0);
  return 0;
}

INT_PTR CALLBACK CapturedWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: mwWindowInfo(kMwRegister, kCapturedWindowId, reinterpret_cast<LONG_PTR>(window)); return TRUE;
    case WM_DESTROY: mwWindowInfo(kMwUnregister, kCapturedWindowId, 0); return 0;
    case WM_SIZE: return cwDefWindowProc(window, message, wParam, lParam);
    case WM_PAINT: {
      // The paint is taken (so no new one comes while nothing changes),
      // then everything is drawn.
      PAINTSTRUCT paint{};
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      // Sent, not posted, so drawing is done before WM_PAINT returns. Draw takes its own DC after
      // EndPaint and so is not clipped to the update region.
      SendMessageA(window, WM_COMMAND, kDrawCommand, 0);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGED: mwWindowInfo(kMwStorePosition, kCapturedWindowId, lParam); return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = POINT{kCapturedMinimumWidth, kCapturedMinimumHeight};
      return 0;
    }
    case WM_CONTEXTMENU: showHelpContextMenu(hWndApp != nullptr ? hWndApp : window, lParam); return 0;
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case kSysChar:
      if (hWndApp != nullptr) PostMessageA(hWndApp, message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kDrawCommand) Draw(window);
      if (LOWORD(wParam) == kHelpContextCommand && hWndApp != nullptr)
        SendMessageA(hWndApp, WM_COMMAND, kHelpContextCommand, 0);
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits itself, so they are masked off: 0xF063 becomes 0xF060,
      // SC_CLOSE. Returning 0 leaves other commands to the default dialog handling.
      if ((wParam & 0xFFF0) != SC_CLOSE && (wParam & 0xFFF0) != kDefaultCommand) return 0;
      mwWindowInfo(kMwShow, kCapturedWindowId, kMwShowHide);
      // This flips the check mark instead of setting it, so it must run once per hide.
      if (hWndApp != nullptr) toggleMenuItemCheck(hWndApp, kCapturedMenuItem);
      return 1;
    case kGameChanged:
      if (wParam < 16 && ChangesMaterial(wParam, lParam)) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case kWindowClassQuery: return kFloatingWindow;
    default: return 0;
  }
}
