/*
 * Asks which piece a pawn becomes, with four picture buttons drawn from the current board's chess
 * set. DoPromotionDlg resets Promotion, runs the dialog and returns what a button click left
 * there. On opening, the buttons and then the dialog are sized to the pieces, and each button gets
 * two pictures, which are freed again when the dialog is destroyed.
 */
#include "promotion_dialog.h"

#include <algorithm>

#include "WinControls.h"
#include "WinGeometry.h"
#include "WinText.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_board.h"
#include "popup_menu.h"
#include "dialog_utilities.h"
#include "dib.h"
#include "environment.h"
#include "game_list.h"
#include "game_record.h"
#include "win32_helpers.h"
#include "win_main.h"

std::uint8_t Promotion = promotion::kNoChoice;
HWND hKnightButton = nullptr;
HWND hBishopButton = nullptr;
HWND hRookButton = nullptr;
HWND hQueenButton = nullptr;

namespace {

constexpr INT_PTR kMovableModal = 4;
constexpr int kHelpCommand = 40;
constexpr int kHelpText = 2100;
// The skinned button frees the image of a state.
constexpr UINT kButtonDeleteImage = 0x8630;

struct PieceButton {
  int id;
  int kind;
  HWND* handle;
};
// In the order OnInit places them from left to right. The queen must stay last, because her right
// edge sets the dialog's width. The kind is both the piece number given to ExportPiece and the
// value left in Promotion.
constexpr PieceButton kButtons[] = {{promotion::kKnightButton, 4, &hKnightButton},
                                    {promotion::kBishopButton, 3, &hBishopButton},
                                    {promotion::kRookButton, 2, &hRookButton},
                                    {promotion::kQueenButton, 1, &hQueenButton}};

ChessBoard* CurrentBoard() { return envGetCurrentBoard(); }

// Ten pixels more than the piece leave five on each side: a piece 40 wide gives a button of 50. A
// size of zero or less falls back to the default cell.
SIZE ButtonSize(ChessBoard* board) {
  const int width = board->GetChessSetWidth();
  const int height = board->GetChessSetHeight();
  return SIZE{(width > 0 ? width : promotion::kDefaultCellWidth) + 10,
              (height > 0 ? height : promotion::kDefaultCellHeight) + 10};
}

void OnInit(HWND dialog) {
  tag_GAME* game = getCurrentGame();
  ChessBoard* board = CurrentBoard();
  // Without a game or board the buttons keep their template places and get no pictures.
  if (game == nullptr || board == nullptr) return;
  const SIZE size = ButtonSize(board);
  int x = 10;
  for (const PieceButton& button : kButtons) {
    *button.handle = GetDlgItem(dialog, button.id);
    SetWindowPos(*button.handle, nullptr, x, 10, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Buttons 50 wide start at 10, 65, 120 and 175.
    x += size.cx + 5;
  }
  RECT queen{}, outer{};
  GetWindowRect(hQueenButton, &queen);
  GetWindowRect(dialog, &outer);
  SetWindowPos(dialog, nullptr, 0, 0, queen.right - outer.left + 20, queen.bottom - outer.top + 20,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int colour = game->side == 0x20 ? 1 : 0;
  for (const PieceButton& button : kButtons) {
    for (int state = 0; state < 2; ++state) {
      BITMAPINFOHEADER* face = dibCreateWithColors(size.cx, size.cy, 24);
      if (face == nullptr) continue;
      const RECT whole{0, 0, size.cx, size.cy};
      drawButton(face, &whole, state);
      // In state 1 the piece sits one pixel further right and down.
      board->ExportPiece(reinterpret_cast<BITMAPINFO*>(face), colour, button.kind, 5 + state, 5 + state);
      // The button keeps the picture, so it is not freed here but through kButtonDeleteImage in
      // WM_DESTROY.
      SendMessageA(*button.handle, BM_SETIMAGE, static_cast<WPARAM>(state), reinterpret_cast<LPARAM>(face));
    }
  }
}

void ShowHelpMenu(LPARAM point) {
  PopupEntry help{};
  help.command = kHelpCommand;
  help.text = getStringResource(kHelpText);
  // The casts keep the sign of screen coordinates left of or above the main monitor: 0xFFF6
  // becomes -10.
  showPopupMenu({help}, POINT{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))}, hWndApp);
}

}  // namespace

int DoPromotionDlg(HINSTANCE module, HWND parent) {
  // Clears the previous answer, so a dialog that ends without a click gives kNoChoice.
  Promotion = promotion::kNoChoice;
  qvDialogBoxParam(module, "Promotion", parent, &PromotionDlgProc, 0, 0);
  return Promotion;
}

INT_PTR CALLBACK PromotionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      for (const PieceButton& button : kButtons) {
        if (button.id == id) {
          Promotion = static_cast<std::uint8_t>(button.kind);
          EndDialog(dialog, 1);
          return TRUE;
        }
      }
      if (id == kHelpCommand && hWndApp != nullptr) SendMessageA(hWndApp, WM_COMMAND, kHelpCommand, 0);
      // Other commands, IDCANCEL among them, count as handled without ending the dialog.
      return TRUE;
    }
    case WM_CONTEXTMENU: ShowHelpMenu(lParam); return TRUE;
    // The dialog's face around the buttons, as the game's other dialogs.
    case WM_ERASEBKGND: return fillDialogFace(dialog, reinterpret_cast<HDC>(wParam));
    case WM_DESTROY:
      for (const PieceButton& button : kButtons) {
        // A parent gets WM_DESTROY before its children are destroyed, so the buttons can still
        // take messages.
        if (HWND handle = GetDlgItem(dialog, button.id)) {
          SendMessageA(handle, kButtonDeleteImage, 0, 0);
          SendMessageA(handle, kButtonDeleteImage, 1, 0);
        }
        *button.handle = nullptr;
      }
      return FALSE;
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}
