/*
 * Runs the board's child window: mouse, keys, typed characters and game changes become calls on
 * the ChessBoard whose pointer sits in the window's user data. Moves by dragging, quick entry or
 * typing are offered to the board's hook and then passed to gameHandleNewMove; changes of the game
 * arrive as a message that boardWnd_GameUpdate turns into drawing. A hook may close the window, so
 * the board is looked up again before further use. The drag flags and typed text are shared by all
 * boards. A second window class paints a bitmap and forwards its keys to the board.
 */
#include "board_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CKeyboardUtilities.h"
#include "WinClasses.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinSound.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_arrows.h"
#include "board_window_standins.h"
#include "game_room.h"
#include "promotion_dialog.h"
#include "set_selection_dialog.h"
#include "chess_board.h"
#include "chess_move.h"
#include "chess_rules.h"
#include "cursors.h"
#include "dib.h"
#include "dib_display.h"
#include "embedded_commands.h"
#include "environment.h"
#include "event_sounds.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_services.h"
#include "game_status.h"
#include "message_boxes.h"
#include "rooms.h"
#include "settings.h"
#include "startup_standins.h"
#include "why_not_move.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr char kBoardClass[] = "BoardWnd";
constexpr char kBitmapClass[] = "BitmapWnd";
constexpr UINT kCommandKeyBit = 0x20;
constexpr UINT kSysCharMessage = 0x0106;
constexpr int kMoveBoardCursor = 9;
constexpr int kLibraryRoom = 4;
constexpr int kLobbyRoom = 0;
constexpr int kGameRoom = 1;
constexpr int kViewStep = 49;
constexpr std::size_t kTypedTextSize = 16;

// 1 between the two clicks of a two-click move. While it is set, button-up is ignored and the
// piece stays on the pointer; the second button-down clears it, so the button-up after that one
// drops the piece.
int g2ClickMove = 0;
// Set around our own ReleaseCapture, which sends WM_CAPTURECHANGED before it returns; without the
// flag that message would abort the drag just being completed.
int gReleasingCapturedMouse = 0;
char szPartial[kTypedTextSize] = {};

// Null for a window that is gone and for one whose user data is not set yet or already cleared, so
// callers can use it to find out whether a board survived a hook.
ChessBoard* BoardOf(HWND window) {
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return reinterpret_cast<ChessBoard*>(GetWindowLongA(window, GWL_USERDATA));
}

// The casts to short keep the sign. With the mouse captured, a point left of the window arrives as
// a low word such as 0xFFFB and must become -5, not 65531.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// Hook answers 1 and 2 stop the normal handling here. Quick entry, typed moves and mouse movement
// are stricter and stop at any nonzero answer.
bool Handled(int answer) { return answer == 1 || answer == 2; }

bool AnyRoomInSetupMode() { return practiceRoomInSetupMode() || classInSetupMode() || kidsInSetupMode(); }

void ShowPaneText(const char* text) { gameServices().setStatusPaneText(0, text); }

// game->side is the side to move, so the last move belongs to the other one; the exclusive or
// swaps the colour bits, 0x10 to 0x20 and back.
void MarkLastMove(ChessBoard* board, tag_GAME* game) {
  board->HighlightMove(gameMoveGetLast(game), static_cast<unsigned char>(game->side ^ 0x30),
                       board->GetSettings()->highlightMoves);
}

std::uint32_t MoveTag(const ChessBoard* board) { return board->GetRoomNum() == kLibraryRoom ? 0xFFFFFFFFu : 0u; }

// Validates a move again with the promotion piece the user chose.
PromotionChooser gPromotionChooser = nullptr;

void AskPromotion(HWND window, tag_GAME* game, CHESSMOVE& move) {
  // Without a chooser set through setPromotionChooser the dialog asks the user.
  const int kind = (gPromotionChooser != nullptr ? gPromotionChooser : &DoPromotionDlg)(hInstApp, window);
  move.flags = static_cast<std::uint16_t>((move.flags & ~moveflags::kPromotionKindMask) | (kind & 7));
  // The range test looks at kind itself, not at the stored bits: 9 would be masked to 1 and pass
  // for a valid choice. A kind outside 1 to 4 leaves the promotion bits at 0 for the validation
  // that follows.
  if (kind < 1 || kind > 4) move.flags = static_cast<std::uint16_t>(move.flags & ~moveflags::kPromotionKindMask);
  eValidateMoveFlags(game->board, game->side, &move, 1);
}

// True means the click is used up, which includes a move the hook took over and one found illegal
// after the promotion choice. False lets the click go on to pick up a piece.
bool TryQuickEntry(HWND window, ChessBoard* board, tag_GAME* game, unsigned char square) {
  if (board->GetSettings()->quickEntry == 0 || AnyRoomInSetupMode() || !gamePlayerHumanOnMove(game)) return false;
  CHESSMOVE move{};
  if (gameStatusQuickEntryMove(&move, game, square) == 0) return false;
  if (board->CallHook(kMoveHookCode, reinterpret_cast<WPARAM>(&move), reinterpret_cast<LPARAM>(game)) != 0) return true;
  if ((move.flags & moveflags::kPromotion) != 0) AskPromotion(window, game, move);
  if (move.flags != moveflags::kIllegal) gameHandleNewMove(game, &move, 1, 0);
  return true;
}

bool StartBoardMove(ChessBoard* board, POINT point, WPARAM keys, unsigned char square) {
  // The tests are ordered: the board surface or Shift moves the board, then the command key
  // rotates it, then Alt resizes it. If the board refuses, false lets the caller treat the click
  // as an ordinary one.
  if (square == kBoardSurface || (keys & MK_SHIFT) != 0) return board->StartDraggingBoard(point) != 0;
  if ((keys & kCommandKeyBit) != 0) return board->StartRotatingBoard(point) != 0;
  // Alt is not among the key flags of a mouse message, so it is asked for separately; a negative
  // result means it is down now.
  if (GetAsyncKeyState(static_cast<int>(VK_MENU)) < 0) return board->StartResizingBoard(point) != 0;
  return false;
}

void ExplainIllegalMove(tag_GAME* game, const CHESSMOVE& move) {
  char explanation[512] = {};
  char display[256] = {};
  if (envGetSound_UseIllegalVoice() != 0)
    moveSound(move, game->board, game->side, explanation);
  else
    eWhyNotMove(game->board, game->side, move.from, move.to, explanation, sizeof explanation);
  char filtered[512] = {};
  FilterAnnotation(explanation, filtered);
  // Cuts the filtered text to the 255 characters the status text buffer holds.
  std::snprintf(display, sizeof display, "%s", filtered);
  ShowPaneText(display);
}

// The piece was taken off the board when the drag began, so each path puts it back on start first,
// even for a legal move: showing that move expects the piece on its from square.
void DropPiece(HWND window, ChessBoard* board, tag_GAME* game, unsigned char piece, unsigned char start,
               unsigned char destination) {
  // A drop outside the squares, on the starting square or out of turn returns the piece without an
  // explanation.
  if (!gamePlayerHumanOnMove(game) || destination == kNoSquare || destination == start) {
    board->AddPiece(piece, start);
    board->UpdateBoard();
    return;
  }
  CHESSMOVE move{};
  move.from = start;
  move.to = destination;
  const unsigned char row = destination >> 4;
  // The high four bits of a square are its row, so 0x74 is in row 7. A piece of kind 5 reaching
  // row 0 or 7 enters validation with promotion kind 1 already filled in; the user's choice
  // replaces it afterwards.
  if ((piece & 7) == 5 && (row == 0 || row == 7)) move.flags = 1;
  move.mentorEval = MoveTag(board);
  eValidateMoveFlags(game->board, game->side, &move, 1);
  if (move.flags != moveflags::kIllegal && (move.flags & moveflags::kPromotion) != 0) AskPromotion(window, game, move);
  board->AddPiece(piece, start);
  if (move.flags == moveflags::kIllegal) {
    ExplainIllegalMove(game, move);
    board->UpdateBoard();
    return;
  }
  if (Handled(board->CallHook(kMoveHookCode, reinterpret_cast<WPARAM>(&move), reinterpret_cast<LPARAM>(game)))) {
    // The hook may have closed the window, so the board pointer held so far cannot be used.
    if (ChessBoard* still = BoardOf(window)) still->UpdateBoard();
    return;
  }
  // The last argument is 1 for a dropped piece; quick entry and typed moves pass 0.
  gameHandleNewMove(game, &move, 1, 1);
}

// The view keys act only on a board that takes a rotation (3D).
int HandleViewKey(HWND window, ChessBoard* board, UINT key) {
  // -1 tells HandleKeyDown that the key was not used, so it can still act as a function key. A
  // drag or board movement in progress is left undisturbed.
  if (!board->DisplayIsOn() || board->GetDragPiece() != kNoPieceCode || board->BoardIsMoving()) return -1;
  const bool known = key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_NEXT ||
                     key == VK_PRIOR || key == 109;
  // The key is checked first, so a foreign key does not start a rotation. A successful start has
  // to be ended by StopTrackingMouse below.
  if (!known || board->StartRotatingBoard(POINT{0, 0}) == 0) return -1;
  switch (key) {
    case VK_UP: board->SetBoardAngle(board->GetBoardAngle() + kViewStep); break;
    case VK_DOWN: board->SetBoardAngle(board->GetBoardAngle() - kViewStep); break;
    case VK_LEFT: board->SetBoardRotation(board->GetBoardRotation() + kViewStep); break;
    case VK_RIGHT: board->SetBoardRotation(board->GetBoardRotation() - kViewStep); break;
    case VK_NEXT: board->SetBoardSize(board->GetBoardSize() + kViewStep); break;
    case VK_PRIOR: board->SetBoardSize(board->GetBoardSize() - kViewStep); break;
    default: {
      const DWORD started = timeGetTime();
      int rotation = board->GetBoardRotation();
      // Key 109 is the one key that gets here: it turns the board through 257 frames in steps of
      // 24 and reports the speed. An elapsed time of 5120 ms gives 256000 / 5120 = 50.000 FPS; a
      // time of 0 is taken as 1 to avoid dividing by zero.
      for (int frame = 0; frame < 257; ++frame, rotation += 24) {
        board->SetBoardRotation(rotation);
        board->SettingsChanged(settingsmask::kGeometry);
        board->UpdateScreen(window);
      }
      const DWORD elapsed = timeGetTime() - started;
      char text[64];
      std::snprintf(text, sizeof text, "%.3f FPS", 256000.0 / (elapsed != 0 ? elapsed : 1));
      ShowPaneText(text);
    }
  }
  board->SettingsChanged(settingsmask::kGeometry);
  board->StopTrackingMouse();
  board->UpdateBoard();
  return 1;
}

LRESULT HandleKeyDown(HWND window, ChessBoard* board, UINT key) {
  if (const int view = HandleViewKey(window, board, key); view >= 0) return view;
  // F2 to F9 become menu commands of the main window: F2 sends 1002, or 2002 with Ctrl, and F9
  // sends 1009 or 2009. F1 is not translated.
  if (key >= VK_F1 + 1 && key <= VK_F1 + 8) {
    const WPARAM base = CKeyboardUtilities::IsControlDown() ? 2000 : 1000;
    SendMessageA(hWndApp, WM_COMMAND, base + (key - VK_F1 + 1), 0);
  }
  return 0;
}

LRESULT HandleWheel(HWND window, ChessBoard* board, WPARAM wParam) {
  if (!board->DisplayIsOn() || board->GetDragPiece() != kNoPieceCode || board->BoardIsMoving()) return 0;
  if (board->StartResizingBoard(POINT{0, 0}) == 0) return 0;
  // The high word is the signed wheel distance and is added to the size directly: one notch
  // forward adds 120, one back (0xFF88) takes 120 away.
  board->SetBoardSize(board->GetBoardSize() + static_cast<short>((wParam >> 16) & 0xFFFF));
  board->SettingsChanged(settingsmask::kAll);
  board->StopTrackingMouse();
  board->UpdateScreen(window);
  return 1;
}

LRESULT RealizeAppPalette(HWND window) {
  HDC dc = GetDC(window);
  // Forces the palette to be mapped afresh by the RealizePalette below. If entries changed, the
  // windows drawn with the old mapping are repainted.
  UnrealizeObject(hPalApp);
  const HPALETTE previous = SelectPalette(dc, hPalApp, FALSE);
  const UINT changed = RealizePalette(dc);
  if (changed != 0) InvalidateWholeApp(hWndApp);
  RealizePalette(dc);
  SelectPalette(dc, previous, FALSE);
  ReleaseDC(window, dc);
  return static_cast<LRESULT>(changed);
}

// A wParam of 0 is acknowledged without a change; other values turn the board round by swapping
// the side at the bottom.
LRESULT HandleLayoutChange(ChessBoard* board, WPARAM wParam) {
  if (wParam == 0) return 1;
  if (board == nullptr) return 0;
  board->GetSettings()->blackOnBottom = board->GetSettings()->blackOnBottom != 0 ? 0 : 1;
  board->SettingsChanged(settingsmask::kBottomSide);
  board->UpdateBoard();
  return 1;
}

// Shrinks the room window to the new desktop while keeping its top left corner: a width of 1024 on
// an 800 pixel desktop becomes 800. The board is fitted to the room even when nothing was cut.
LRESULT HandleDisplayChange(ChessBoard* board) {
  if (roomGetMode() == kLobbyRoom) return 1;
  RECT rect{};
  mwWindowInfo(kMwGetRectToo, kMwRoom, reinterpret_cast<LONG_PTR>(&rect));
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const LONG desktopWidth = desktop.right - desktop.left, desktopHeight = desktop.bottom - desktop.top;
  bool cut = false;
  if (rect.right - rect.left > desktopWidth) {
    rect.right = rect.left + desktopWidth;
    cut = true;
  }
  if (rect.bottom - rect.top > desktopHeight) {
    rect.bottom = rect.top + desktopHeight;
    cut = true;
  }
  if (cut) {
    // kMwSetRect is given left, top, width and height, whereas rect holds the right and bottom
    // edges.
    int values[4] = {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
                     static_cast<int>(rect.bottom - rect.top)};
    mwWindowInfo(kMwSetRect, kMwRoom, reinterpret_cast<LONG_PTR>(values));
  }
  if (board != nullptr) board->SizeBoardToRoom(&rect);
  return 1;
}

void ShowMove(ChessBoard* board, tag_GAME* game, int code) {
  CHESSMOVE* move = gameMoveGetLast(game);
  if (!board->DisplayIsOn() || move == nullptr) return;
  const unsigned char start = board->GetDragStart();
  // A piece in the user's hand that stands on one of the move's squares goes back first. Done
  // after DisplayMove, putting it back would overwrite the square the move has just changed.
  if (board->GetDragPiece() != kNoPieceCode && (start == move->from || start == move->to))
    boardWnd_DraggingAbort(board->GetBoardWindow());
  const auto mover = static_cast<unsigned char>(game->side ^ 0x30);
  MarkLastMove(board, game);
  // A dropped piece was already carried to its square by hand, so its slide is suppressed.
  DisplayMove(move, game->board.cell, mover, code == gamechange::kNewMoveDropped ? 1 : 0, 0, nullptr);
  board->SetTurn(game->side);
  board->ShowTeachMode(game->board.cell);
  MarkLastMove(board, game);
  board->UpdateBoard();
}

void ShowTakeBack(ChessBoard* board, tag_GAME* game) {
  // After a take-back the undone move is the next one in the game, and the side to move is again
  // the side that made it. Hence game->side goes in unflipped here, unlike in ShowMove.
  CHESSMOVE* taken = gameMoveNext(game);
  if (!board->DisplayIsOn() || taken == nullptr) return;
  DisplayMove(taken, game->board.cell, game->side, 0, 1, nullptr);
  board->SetTurn(game->side);
  board->ShowTeachMode(game->board.cell);
  MarkLastMove(board, game);
  board->UpdateBoard();
}

// Replaces the whole position instead of playing a move. The end of a silent jump keeps highlights
// and the blindfold setting and switches the display on again after kJumpBegins turned it off;
// otherwise both are reset, blindfold being set when either player plays blindfolded.
void ShowNewPosition(HWND window, ChessBoard* board, tag_GAME* game, bool fromSilentStep) {
  boardWnd_DraggingAbort(window);
  board->SetupBoard(game->board.cell);
  board->SetTurn(game->side);
  if (!fromSilentStep) {
    board->RemoveAllHighlights();
    board->GetSettings()->blindfold =
        (gamePlayerBlindfolded(game, 1) != 0 || gamePlayerBlindfolded(game, 0) != 0) ? 1 : 0;
  }
  board->ShowTeachMode(game->board.cell);
  MarkLastMove(board, game);
  if (fromSilentStep) board->DisplayOn();
  else board->SettingsChanged(settingsmask::kAllAndQuote);
  board->UpdateBoard();
}

// Typed codes: characters fall into classes, and the transition table
// walks a small trie of our two codes ("gothic" code 1, "salut" code 8).
int ClassOf(char character) {
  // Setting bit 0x20 makes capitals match, 'G' (0x47) becoming 'g' (0x67), and the mask drops the
  // high bit.
  switch (static_cast<char>((character | 0x20) & 0x7F)) {
    case 'g': return 1;
    case 'o': return 2;
    case 't': return 3;
    case 'h': return 4;
    case 'i': return 5;
    case 'c': return 6;
    case 's': return 7;
    case 'a': return 8;
    case 'l': return 9;
    case 'u': return 10;
    default: return 0;
  }
}

constexpr int kClassCount = 11;
// Columns follow ClassOf. 'g' and 's' lead back to states 1 and 6 from each row, so a code can
// start right after a mistyped one. A negative entry is a completed code, which CheckBackdoor
// handles before it could be used as a row index.
constexpr int kTransitions[10][kClassCount] = {
    // other g  o  t  h  i  c  s  a  l  u
    {0, 1, 0, 0, 0, 0, 0, 6, 0, 0, 0},   // 0: start
    {0, 1, 2, 0, 0, 0, 0, 6, 0, 0, 0},   // 1: g
    {0, 1, 0, 3, 0, 0, 0, 6, 0, 0, 0},   // 2: go
    {0, 1, 0, 0, 4, 0, 0, 6, 0, 0, 0},   // 3: got
    {0, 1, 0, 0, 0, 5, 0, 6, 0, 0, 0},   // 4: goth
    {0, 1, 0, 0, 0, 0, -1, 6, 0, 0, 0},  // 5: gothi
    {0, 1, 0, 0, 0, 0, 0, 6, 7, 0, 0},   // 6: s
    {0, 1, 0, 0, 0, 0, 0, 6, 0, 8, 0},   // 7: sa
    {0, 1, 0, 0, 0, 0, 0, 6, 0, 0, 9},   // 8: sal
    {0, 1, 0, -8, 0, 0, 0, 6, 0, 0, 0},  // 9: salu
};

int gBackdoorState = 0;

void RunBackdoorCode(int code) {
  if (code == 1) {
    _ROOM* room = roomGetRoom(roomGetMode());
    ChessBoard* board = envGetCurrentBoard();
    const bool boardIsThreeD = board != nullptr && ((board->GetBoardSet()->flags >> 16) == setclass::k3D);
    // A board that is already 3D is passed as -1; otherwise a 3D board set is looked up to go with
    // the 3D pieces.
    const int boardSet = boardIsThreeD ? -1 : getBoardIndex("Medieval", setclass::k3D);
    selectSetChangeWholeSet(room, boardSet, getPieceIndex("Backdoor", setclass::k3D));
  } else if (code == 8) {
    QVMessageBox("Bonjour ! Bonne partie.", 0);
  }
}

void PaintOverlay(HWND window) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  // For this window class the user data is a bitmap header, not a ChessBoard.
  auto* picture = reinterpret_cast<BITMAPINFOHEADER*>(GetWindowLongA(window, GWL_USERDATA));
  if (picture != nullptr) {
    const HPALETTE previous = SelectPalette(dc, hPalApp, FALSE);
    RealizePalette(dc);
    dibColorsToIndices(picture);
    // A negative biHeight marks a bitmap stored top down; the display call gets the plain height.
    const int height = picture->biHeight < 0 ? -picture->biHeight : picture->biHeight;
    dibDisplay(dc, 0, 0, picture->biWidth, height, 0, 0, picture);
    SelectPalette(dc, previous, FALSE);
  }
  // BeginPaint and EndPaint run even without a picture, because a window that is not validated
  // keeps receiving WM_PAINT.
  EndPaint(window, &paint);
}

}  // namespace

// Null brings the promotion dialog back.
void setPromotionChooser(PromotionChooser chooser) { gPromotionChooser = chooser; }

void boardClassInit() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = BoardWndProc;
  windowClass.lpszClassName = kBoardClass;
  RegisterClassA(&windowClass);
  windowClass.lpfnWndProc = BitmapWndProc;
  windowClass.lpszClassName = kBitmapClass;
  RegisterClassA(&windowClass);
  RegisterWindowMessageA("MSWHEEL_ROLLMSG");
}

void boardClassTerminate() {
  UnregisterClassA(kBoardClass, nullptr);
  UnregisterClassA(kBitmapClass, nullptr);
}

HWND boardWndCreate(ChessBoard* board) {
  char title[64] = {};
  settingsGetRoomName(title, board != nullptr ? board->GetRoomNum() : 0);
  HWND window = CreateWindowExA(0, kBoardClass, title, WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, mwGetWindow(kMwRoom),
                                nullptr, nullptr, nullptr);
  // Set after creation, so messages sent while the window is being created find no board; the
  // window procedure has to cope with null. The window starts with size 0 and hidden.
  if (window != nullptr) SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(board));
  return window;
}

void boardWndDestroy(HWND window) {
  if (window == nullptr) return;
  // Cleared first so that messages sent during DestroyWindow no longer reach the board.
  SetWindowLongA(window, GWL_USERDATA, 0);
  DestroyWindow(window);
}

const char* boardWnd_TypedText() { return szPartial; }

// Ends a drag of a piece or of the board and restores the display. It can be called without a
// drag: there is then no piece to put back. 0 means the window has no board.
int boardWnd_DraggingAbort(HWND window) {
  ChessBoard* board = BoardOf(window);
  if (board == nullptr) return 0;
  const unsigned char start = board->GetDragStart();
  if (board->GetDragPiece() != kNoPieceCode) board->AddPiece(board->GetDragPiece(), start);
  if (g2ClickMove != 0) {
    g2ClickMove = 0;
    // The two-click mark uses the same highlight bit as the last move. Clearing it may erase a
    // real last-move mark, so MarkLastMove sets that one again.
    board->SetSquareHighlight(start, board->GetSquareHighlight(start) & ~highlight::kLastMove);
    if (tag_GAME* game = getCurrentGame()) MarkLastMove(board, game);
  }
  board->ShowTeachingLegalMoves(kNoPieceCode, kNoSquare, nullptr);
  board->StopTrackingMouse();
  board->UpdateBoard();
  return 1;
}

int boardWnd_LButtonDown(HWND window, WPARAM wParam, LPARAM lParam) {
  // Second click of a two-click move: the piece is already on the pointer, and the button-up that
  // follows does the drop.
  if (g2ClickMove != 0) {
    g2ClickMove = 0;
    return 0;
  }
  ChessBoard* board = BoardOf(window);
  if (board == nullptr) return 0;
  SetFocus(window);
  const POINT point = PointOf(lParam);
  unsigned char square = kNoSquare;
  const unsigned char piece = board->GetPieceFromPoint(point, &square);
  // An empty spot may start moving, rotating or resizing the board, though not in the lobby. The
  // hook is not asked about a click used that way.
  if (roomGetMode() != kLobbyRoom && piece == kNoPieceCode && square != kNoSquare &&
      StartBoardMove(board, point, wParam, square)) {
    board->SetCursor(kMoveBoardCursor);
    SetCapture(window);
    return 0;
  }
  const int hook = board->CallHook(WM_LBUTTONDOWN, static_cast<unsigned>(wParam), static_cast<long>(lParam));
  board = BoardOf(window);
  if (Handled(hook) || board == nullptr) return 0;
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return 0;
  if (TryQuickEntry(window, board, game, square)) return 0;
  // A draggable piece has exactly one of the colour bits 0x10 and 0x20 and a kind of at most 5.
  if (piece == kNoPieceCode || (piece & 0x30) == 0 || (piece & 0x30) == 0x30 || (piece & 7) > 5) return 0;
  if (board->GetSettings()->twoClickMoves != 0) {
    g2ClickMove = 1;
    board->SetSquareHighlight(square, board->GetSquareHighlight(square) | highlight::kLastMove);
  }
  // Capture makes the button-up arrive here even when the mouse is released outside the window.
  SetCapture(window);
  // From here the piece exists only as the dragged one; boardWnd_LButtonUp or
  // boardWnd_DraggingAbort has to put it back.
  board->RemovePiece(square);
  board->StartDraggingPiece(point, piece, square);
  // A piece can be picked up out of turn, but the hints are then withheld and DropPiece returns it
  // to its square.
  if (gamePlayerHumanOnMove(game)) board->ShowTeachingLegalMoves(piece, square, game);
  board->UpdateBoard();
  return 0;
}

int boardWnd_MouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  ChessBoard* board = BoardOf(window);
  if (board == nullptr) return 0;
  const POINT point = PointOf(lParam);
  // During a drag the movement goes straight to the board, without asking the hook or changing the
  // cursor.
  if (board->BoardIsMoving() || board->GetDragPiece() != kNoPieceCode) {
    board->TrackMouse(point);
    return 0;
  }
  if (board->CallHook(WM_MOUSEMOVE, static_cast<unsigned>(wParam), static_cast<long>(lParam)) != 0) return 0;
  board = BoardOf(window);
  if (board == nullptr || AnyRoomInSetupMode() || board->GetCursor() == kBusyCursor) return 0;
  unsigned char square = kNoSquare;
  if (board->GetPieceFromPoint(point, &square) != kNoPieceCode)
    board->SetHandCursor(false);
  else if (square == kBoardSurface && roomGetMode() != kLobbyRoom)
    board->SetCursor(kMoveBoardCursor);
  else
    board->SetCursor(kArrowCursor);
  return 0;
}

int boardWnd_LButtonUp(HWND window, WPARAM wParam, LPARAM lParam) {
  // First click of a two-click move: the capture is kept, so the piece goes on following the
  // mouse.
  if (g2ClickMove != 0) return 0;
  if (GetCapture() == window) {
    gReleasingCapturedMouse = 1;
    ReleaseCapture();
    gReleasingCapturedMouse = 0;
  }
  ChessBoard* board = BoardOf(window);
  if (board == nullptr) return 0;
  if (board->BoardIsMoving()) {
    board->StopTrackingMouse();
    board->SetCursor(kArrowCursor);
    return 0;
  }
  const int hook = board->CallHook(WM_LBUTTONUP, static_cast<unsigned>(wParam), static_cast<long>(lParam));
  board = BoardOf(window);
  if (Handled(hook) || board == nullptr) return 0;
  tag_GAME* game = getCurrentGame();
  if (game == nullptr || board->GetDragPiece() == kNoPieceCode) return 0;
  // Piece and square are read before StopTrackingMouse ends the drag, since DropPiece needs both.
  const unsigned char piece = board->GetDragPiece();
  const unsigned char start = board->GetDragStart();
  board->StopTrackingMouse();
  board->SetHandCursor(false);
  board->ShowTeachingLegalMoves(kNoPieceCode, kNoSquare, nullptr);
  // Removes the two-click mark; a last-move mark on the same square shares the bit and is set
  // again next.
  board->SetSquareHighlight(start, board->GetSquareHighlight(start) & ~highlight::kLastMove);
  if (gameMoveGetLast(game) != nullptr) MarkLastMove(board, game);
  DropPiece(window, board, game, piece, start, board->GetSquareFromPoint(PointOf(lParam), true));
  return 0;
}

int boardWnd_ProcessInputChar(HWND window, UINT character) {
  tag_GAME* game = getCurrentGame();
  ChessBoard* board = BoardOf(window);
  if (game == nullptr || board == nullptr) return 0;
  // Comes before the tests below, so in the game room the codes work after the game is over and
  // out of turn too.
  if (roomGetMode() == kGameRoom) CheckBackdoor(static_cast<char>(character));
  if (gameStatusGameOver(game)) {
    ShowPaneText(getStringResource(kGameIsOverText));
    return 0;
  }
  if (!gamePlayerHumanOnMove(game)) {
    ShowPaneText(getStringResource(kNotYourTurnText));
    return 0;
  }
  // The text holds at most 15 characters: a full text is cleared before
  // the next character, so the 16th never writes past the buffer.
  if (std::strlen(szPartial) >= kTypedTextSize - 1) {
    // The character that meets a full text is dropped along with it; typing starts afresh with the
    // next one.
    szPartial[0] = '\0';
    return 0;
  }
  int invalid = 0;
  CHESSMOVE move{};
  if (gameStatusCharCompletesMove(game, static_cast<int>(character), szPartial, sizeof szPartial, &invalid, &move) == 0) {
    // The text is not a whole move yet: show it so far, or beep if the character did not fit.
    if (invalid == 0)
      ShowPaneText(szPartial);
    else
      MessageBeep(0);
    return 1;
  }
  ShowPaneText(szPartial);
  // Cleared before the hook and the validation, so a refused move does not leave its text in front
  // of the next one.
  szPartial[0] = '\0';
  if (board->CallHook(kMoveHookCode, reinterpret_cast<WPARAM>(&move), reinterpret_cast<LPARAM>(game)) != 0) return 1;
  eValidateMoveFlags(game->board, game->side, &move, 1);
  if (move.flags == moveflags::kIllegal) return 1;
  gameHandleNewMove(game, &move, 1, 0);
  return 1;
}

// The hook sees the change first and can take it over by answering 1 or 2. 0 means nothing was
// drawn, 1 that the change was accepted, including codes without a case here.
int boardWnd_GameUpdate(HWND window, WPARAM code, LPARAM lParam) {
  ChessBoard* board = BoardOf(window);
  if (board == nullptr) return 0;
  const int hook = board->CallHook(kGameChangedMessage, static_cast<unsigned>(code), static_cast<long>(lParam));
  board = BoardOf(window);
  auto* game = reinterpret_cast<tag_GAME*>(lParam);
  if (Handled(hook) || board == nullptr || game == nullptr) return 0;
  switch (static_cast<int>(code)) {
    case gamechange::kResumed: ShowNewPosition(window, board, game, false); break;
    case gamechange::kGameOver: boardWnd_DraggingAbort(window); break;
    case gamechange::kNewMove:
    case gamechange::kNewMoveDropped:
    case gamechange::kReplay: ShowMove(board, game, static_cast<int>(code)); break;
    case gamechange::kTakeback: ShowTakeBack(board, game); break;
    // The display stays off while the game steps through moves; kJumpEnds sets up the final
    // position and turns it on.
    case gamechange::kJumpBegins: board->DisplayOff(); break;
    case gamechange::kJumpEnds: ShowNewPosition(window, board, game, true); break;
    default: break;
  }
  return 1;
}

int CheckBackdoor(char character) {
  // A completed code waits for Enter. "gothic" walks through 1, 2, 3, 4, 5 to -1, and Enter then
  // runs code 1; another character cancels it and is not counted as the start of a new code.
  if (gBackdoorState < 0) {
    const int code = -gBackdoorState;
    gBackdoorState = 0;
    if (character == '\r') RunBackdoorCode(code);
    return character == '\r' ? 1 : 0;
  }
  gBackdoorState = kTransitions[gBackdoorState][ClassOf(character)];
  return gBackdoorState != 0 ? 1 : 0;
}

// Board may be null while the window is created or destroyed, so the cases using it test for that.
// A case that ends in break still gets the default handling.
LRESULT CALLBACK BoardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ChessBoard* board = BoardOf(window);
  switch (message) {
    case WM_PAINT:
      // The default procedure called afterwards validates the window, so painting also ends
      // properly while the display is off.
      if (board != nullptr && board->DisplayIsOn()) board->UpdateScreen(window);
      break;
    case WM_WINDOWPOSCHANGED: mwWindowInfo(kMwStorePosition, kMwBoard, lParam); return 0;
    case WM_KEYDOWN: return board != nullptr ? HandleKeyDown(window, board, static_cast<UINT>(wParam)) : 0;
    case WM_CHAR: return boardWnd_ProcessInputChar(window, static_cast<UINT>(wParam));
    case WM_SYSKEYDOWN:
    // Passed to the main window so that its Alt keys work while the board has the focus.
    case kSysCharMessage: PostMessageA(hWndApp, message, wParam, lParam); return 0;
    case WM_MOUSEMOVE: return boardWnd_MouseMove(window, wParam, lParam);
    case WM_LBUTTONDOWN: return boardWnd_LButtonDown(window, wParam, lParam);
    case WM_LBUTTONUP: return boardWnd_LButtonUp(window, wParam, lParam);
    case WM_RBUTTONDOWN: {
      const int hook = board != nullptr ? board->CallHook(message, static_cast<unsigned>(wParam), static_cast<long>(lParam)) : 0;
      // Answer 2 opens the menu as 0 does, although the other mouse handlers treat 2 as a stop.
      if (hook == 0 || hook == 2) roomHandleContextMenuRequest(window, static_cast<unsigned>(wParam), static_cast<long>(lParam));
      break;
    }
    case WM_RBUTTONUP:
      if (board != nullptr) board->CallHook(message, static_cast<unsigned>(wParam), static_cast<long>(lParam));
      break;
    case WM_MOUSEWHEEL: return board != nullptr ? HandleWheel(window, board, wParam) : 0;
    case WM_CAPTURECHANGED:
      // Capture lost to another window leaves no button-up to wait for, so the drag is undone.
      if (gReleasingCapturedMouse == 0) boardWnd_DraggingAbort(window);
      break;
    case WM_QUERYNEWPALETTE: return RealizeAppPalette(window);
    case WM_PALETTECHANGED:
      // The window that caused the change also gets this message; answering its own would realize
      // the palette over and over.
      if (reinterpret_cast<HWND>(wParam) != window) return RealizeAppPalette(window);
      break;
    case kGameChangedMessage: return boardWnd_GameUpdate(window, wParam, lParam);
    case kLayoutChangedMessage: return HandleLayoutChange(board, wParam);
    case kActivationMessage:
      if (wParam == 0) {
        if (_IVA* instruction = getCurrentIVA()) forceFinishIVA(instruction);
      }
      break;
    case kDisplayChangedMessage: return HandleDisplayChange(board);
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK BitmapWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: PaintOverlay(window); break;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
      // The overlay has no key handling of its own. Without a board window the message gets the
      // default treatment.
      if (HWND board = mwGetWindow(kMwBoard)) return SendMessageA(board, message, wParam, lParam);
      break;
    case WM_SYSKEYDOWN:
    case kSysCharMessage: PostMessageA(hWndApp, message, wParam, lParam); return 0;
    case WM_QUERYNEWPALETTE: return RealizeAppPalette(window);
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) != window) return RealizeAppPalette(window);
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
