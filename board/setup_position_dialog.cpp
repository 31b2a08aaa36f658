/*
 * Lets the user edit a chess position by hand on the current board window, through a modeless tool
 * dialog. While the dialog is open a hook takes the board's mouse messages, applies the selected
 * tool to the caller's 128-byte position and to the drawn board together, then notifies the
 * dialog, which recomputes checks on button release. One record ties dialog, board and hook
 * together and lives until WM_DESTROY frees it. OK and Cancel both end through the callback,
 * Cancel after restoring the saved position. A separate modal dialog only asks which side is to
 * move.
 */
#include "setup_position_dialog.h"

#include <cstring>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board88.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "cursors.h"
#include "dialog_utilities.h"
#include "figure_button_faces.h"
#include "environment.h"
#include "game_memory.h"
#include "game_record.h"
#include "game_status.h"
#include "message_boxes.h"
#include "status_panes.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace board88;

constexpr int kToolsDialog = 221, kColourDialog = 124;
constexpr UINT kSetupNotification = 0x8000;
constexpr INT_PTR kMovableModal = 4, kFloating = 5;
constexpr int kWhiteToMove = 4068, kBlackToMove = 4069;
constexpr int kInitialPosition = 2220, kKingsOnly = 2221;
constexpr UINT kBothKingsInCheckText = 399;

// Tools: 0 removes, 1 moves, 2 picks up a piece's placing tool; a placing
// tool's value is the piece it places.
constexpr int kRemoveTool = 0, kMoveTool = 1, kPickTool = 2, kToolLimit = 38;
constexpr int kHandCursor = -1;  // the board's open hand
constexpr int kBoardFrameCursor = 9;
// One tool button: the value kept in the record, the dialog control that selects it and the board
// cursor shown for it. A zero figure means the button gets no chess-font face, as with remove,
// move and pick.
struct Tool {
  int value, command, cursor;
  unsigned char figure;  // the chess font's figure on a light square
};
constexpr Tool kTools[] = {
    {kRemoveTool, 30465, 16, 0},       {kMoveTool, 30460, kHandCursor, 0}, {kPickTool, 2222, 15, 0},
    {kWhite | kQueen, 30420, 21, 0xAA}, {kWhite | kRook, 30415, 20, 0xA4},   {kWhite | kBishop, 30410, 19, 0x9B},
    {kWhite | kKnight, 30405, 18, 0x95}, {kWhite | kPawn, 30400, 17, 0xFD},  {kBlack | kQueen, 30450, 27, 0xAD},
    {kBlack | kRook, 30445, 26, 0xA7},   {kBlack | kBishop, 30440, 25, 0x9E}, {kBlack | kKnight, 30435, 24, 0x97},
    {kBlack | kPawn, 30430, 23, 0x9F},
};
const Tool* ToolOfCommand(int command) {
  for (const Tool& tool : kTools)
    if (tool.command == command) return &tool;
  return nullptr;
}
const Tool* ToolOfValue(int value) {
  for (const Tool& tool : kTools)
    if (tool.value == value) return &tool;
  return nullptr;
}

// Status messages of refused edits, by code.
enum Code {
  kOk = 0,
  kKingOffBoard = 2,
  kStartEmpty = 3,
  kPawnDroppedOnFirst = 4,
  kPawnDroppedOnEighth = 5,
  kDroppedOnKing = 6,
  kPlacedOnKing = 7,
  kPawnPlacedOnFirst = 8,
  kPawnPlacedOnEighth = 9,
  kTooManyPieces = 10,
  kIllegal = 11,
  kSameSquare = 12,
};
UINT MessageText(int code) {
  switch (code) {
    case kKingOffBoard: return 589;
    case kStartEmpty: return 590;
    case kPawnDroppedOnFirst: return 591;
    case kPawnDroppedOnEighth: return 592;
    case kDroppedOnKing:
    case kPlacedOnKing: return 593;
    case kPawnPlacedOnFirst: return 594;
    case kPawnPlacedOnEighth: return 595;
    case kTooManyPieces: return 596;
    case kIllegal: return 705;
    default: return 0;
  }
}

}  // namespace

// The open dialog's record, from the game allocator.
struct _SETUP_DATA {
  HWND dialog;
  // Holds a Tool::value, not a control id: a value above kPickTool is itself the piece code
  // written to the board.
  std::int32_t tool;
  // The caller's own array, edited in place, so it must stay valid until the dialog is gone.
  unsigned char* board;
  ChessBoard* chessBoard;
  std::uint8_t side;
  // Copy of the position taken in OnInitDialog, before a start command can change it; Cancel
  // restores from here.
  unsigned char saved[128];
  std::int32_t savedCursor;
  BoardHookProc savedHook;
  // Restored together with savedHook, since the earlier hook expects its own data and not this
  // record.
  unsigned long savedHookData;
  SetupCallback callback;
};

namespace {

// Set once the dialog has been created and cleared in OnDestroy; setupPositionDialog reads it.
_SETUP_DATA* gOpen = nullptr;

Board88Type& Edit(_SETUP_DATA& data) { return *reinterpret_cast<Board88Type*>(data.board); }
bool IsKing(unsigned char piece) { return piece != 0 && (piece & kKindMask) == kKing; }
bool IsPawn(unsigned char piece) { return piece != 0 && (piece & kKindMask) == kPawn; }
bool Illegal(_SETUP_DATA& data) { return gameStatusBoardIllegal(&Edit(data)) != 0; }
// The casts to short keep the sign: during a drag the mouse can be left of or above the window,
// where a low word of 0xFFFF must give x = -1 and not 65535.
POINT PointOf(long lParam) {
  return POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// The hand is not a cursor number, so it goes through SetHandCursor instead of SetCursor.
void SetToolCursor(_SETUP_DATA& data) {
  const Tool* tool = ToolOfValue(data.tool);
  if (tool == nullptr) return;
  if (tool->cursor == kHandCursor) data.chessBoard->SetHandCursor(false);
  else data.chessBoard->SetCursor(tool->cursor);
}

// Checks the tool's button and no other.
void CheckTool(HWND dialog, const Tool& chosen) {
  for (const Tool& tool : kTools) CheckDlgButton(dialog, tool.command, &tool == &chosen ? BST_CHECKED : BST_UNCHECKED);
}

void SetFigureFaces(HWND dialog) {
  for (const Tool& tool : kTools)
    if (tool.figure != 0) setFigureFaces(GetDlgItem(dialog, tool.command), tool.figure);
}

void FreeFigureFaces(HWND dialog) {
  for (const Tool& tool : kTools)
    if (tool.figure != 0) freeFigureFaces(GetDlgItem(dialog, tool.command));
}

void ShowEditBoard(_SETUP_DATA& data) {
  data.chessBoard->SetupBoard(data.board);
  data.chessBoard->UpdateBoard();
}

// Clears the square in both the edit board and the drawn one. Kings are silently kept, so neither
// the remove tool nor a repeated placing click can take one away.
void RemoveFromEdit(_SETUP_DATA& data, unsigned char square) {
  if (IsKing(data.board[square])) return;
  data.board[square] = 0;
  data.chessBoard->RemovePiece(square);
  data.chessBoard->UpdateBoard();
}

// Puts the selected piece on the square, or removes it when the square already shows that same
// piece, so a second click undoes the first. Refusals set a status message and leave both boards
// unchanged. The answer is 1 in each case, as the click has been dealt with.
int PlacePiece(_SETUP_DATA& data, unsigned char square, unsigned char piece) {
  if (piece == data.tool) {
    RemoveFromEdit(data, square);
    return 1;
  }
  int total = 0, white = 0, black = 0;
  for (int at = 0; at < 128; ++at) {
    const unsigned char held = data.board[at];
    // The 128-entry array also has entries off the board; those, empty squares and the value 255
    // are not counted as pieces.
    if (!onBoard(at) || held == 0 || held == 255) continue;
    ++total;
    if ((held & kWhite) != 0) ++white;
    if ((held & kBlack) != 0) ++black;
  }
  const auto value = static_cast<unsigned char>(data.tool);
  // The count is taken before placing: with 31 pieces the sum is 32 and passes, with 32 it is 33
  // and is refused, even when the click would replace a piece.
  if (total + 1 > 32 || white > 16 || black > 16) {
    setupMessage(kTooManyPieces);
  } else if (IsPawn(value) && rowOf(square) == 0) {
    setupMessage(kPawnPlacedOnEighth);
  } else if (IsPawn(value) && rowOf(square) == 7) {
    setupMessage(kPawnPlacedOnFirst);
  } else if (IsKing(data.board[square])) {
    setupMessage(kPlacedOnKing);
  } else {
    const unsigned char old = data.board[square];
    // The legality test reads the edit board, so the piece is written first and taken back if the
    // result is illegal. The drawn board is touched only after the test passes.
    data.board[square] = value;
    if (Illegal(data)) {
      data.board[square] = old;
      setupMessage(kIllegal);
    } else {
      data.chessBoard->AddPiece(value, square);
      data.chessBoard->UpdateBoard();
      setupMessage(kOk);
    }
  }
  return 1;
}

// Remove, pick and placing tools act on the press itself. The move tool answers 0 and starts no
// drag here; the release handler later asks the board which piece is being dragged.
int boardHook_LButtonDown(HWND, unsigned int, long lParam, _SETUP_DATA* data) {
  unsigned char square = ::kNoSquare;
  const unsigned char piece = data->chessBoard->GetPieceFromPoint(PointOf(lParam), &square);
  if (!onBoard(square)) return 0;
  switch (data->tool) {
    case kRemoveTool:
      if (piece != kNoPieceCode && data->board[square] != 0) RemoveFromEdit(*data, square);
      return 1;
    case kPickTool:
      // A king has no placing tool: picking one does nothing.
      if (const Tool* tool = piece != kNoPieceCode ? ToolOfValue(data->board[square]) : nullptr;
          tool != nullptr && tool->value > kPickTool) {
        // Posting the button's command makes OnCommand change the tool and cursor after this click
        // is finished. OnCommand does not touch the buttons, so CheckTool marks the new one here.
        PostMessageA(data->dialog, WM_COMMAND, static_cast<WPARAM>(tool->command), 0);
        CheckTool(data->dialog, *tool);
      }
      return 1;
    case kMoveTool: return 0;
    default: return PlacePiece(*data, square, piece);
  }
}

// Moves the dragged piece in the edit board: the code of the outcome.
int DropPiece(_SETUP_DATA& data, unsigned char piece, unsigned char start, unsigned char destination) {
  if (destination == start) return kSameSquare;
  if (!onBoard(start) || data.board[start] == 0) return kStartEmpty;
  if (IsPawn(piece) && rowOf(destination) == 7) return kPawnDroppedOnFirst;
  if (IsPawn(piece) && rowOf(destination) == 0) return kPawnDroppedOnEighth;
  // Dragging a piece off the board deletes it, except a king, which must stay in the position.
  if (!onBoard(destination)) {
    if (IsKing(piece)) return kKingOffBoard;
    data.board[start] = 0;
    return kOk;
  }
  if (IsKing(data.board[destination])) return kDroppedOnKing;
  const unsigned char captured = data.board[destination];
  // The move is made first and then tested. If it is illegal, the mover goes back to its start and
  // the captured piece, or the empty square, returns to the destination.
  data.board[destination] = data.board[start];
  data.board[start] = 0;
  if (Illegal(data)) {
    data.board[start] = data.board[destination];
    data.board[destination] = captured;
    return kIllegal;
  }
  return kOk;
}

// Ends a drag. With no piece being dragged it answers 0, which is also the case after a click that
// removed, picked or placed a piece.
int boardHook_LButtonUp(HWND, unsigned int, long lParam, _SETUP_DATA* data) {
  ChessBoard& board = *data->chessBoard;
  if (board.GetDragPiece() == kNoPieceCode || data->tool >= kToolLimit) return 0;
  if (data->tool == kRemoveTool || data->tool == kPickTool) {
    // The tool changed while a piece was dragged: the piece goes back.
    board.StopTrackingMouse();
    ShowEditBoard(*data);
    return 1;
  }
  // The dragged piece and its start square are read before StopTrackingMouse ends the drag.
  const unsigned char piece = board.GetDragPiece();
  const unsigned char start = board.GetDragStart();
  board.StopTrackingMouse();
  SetToolCursor(*data);
  const unsigned char destination = board.GetSquareFromPoint(PointOf(lParam), true);
  const int code = DropPiece(*data, piece, start, destination);
  if (code == kOk) {
    // A kOk drop may also be off the board; then the piece is gone from the edit board and nothing
    // is drawn back.
    if (onBoard(destination)) board.AddPiece(piece, destination);
    board.UpdateBoard();
    setupMessage(kOk);
  } else {
    setupMessage(code);
    // The edit board still has the piece on its start square, so drawing it there brings the two
    // boards back in step.
    board.AddPiece(piece, start);
    board.UpdateBoard();
  }
  return 1;
}

// Moves a dragged piece along, or else picks the cursor. Placing and pick tools show theirs on
// every square; move and remove only over a piece, with the arrow on empty squares.
int boardHook_MouseMove(HWND, unsigned int, long lParam, _SETUP_DATA* data) {
  ChessBoard& board = *data->chessBoard;
  const POINT point = PointOf(lParam);
  if (board.GetDragPiece() != kNoPieceCode) {
    board.TrackMouse(point);
    return 1;
  }
  unsigned char square = ::kNoSquare;
  const unsigned char piece = board.GetPieceFromPoint(point, &square);
  const bool placing = data->tool > kPickTool;
  if (onBoard(square) && (piece != kNoPieceCode || placing || data->tool == kPickTool)) {
    SetToolCursor(*data);
  } else if (onBoard(square)) {
    board.SetCursor(kArrowCursor);
  } else if (square == kBoardSurface) {
    board.SetCursor(kBoardFrameCursor);
  } else {
    board.SetCursor(kArrowCursor);
  }
  return 1;
}

int setupBoardWndHook(HWND window, unsigned int message, WPARAM wParam, long lParam, unsigned long hookData) {
  auto* data = reinterpret_cast<_SETUP_DATA*>(hookData);
  if (data == nullptr) return 0;
  int answer = 0;
  switch (message) {
    case WM_LBUTTONDOWN: answer = boardHook_LButtonDown(window, wParam, lParam, data); break;
    case WM_LBUTTONUP: answer = boardHook_LButtonUp(window, wParam, lParam, data); break;
    case WM_MOUSEMOVE: answer = boardHook_MouseMove(window, wParam, lParam, data); break;
    default: break;
  }
  // Sent after the handler has run, so the dialog sees the edited position. It goes out for every
  // message with its number in wParam, and the dialog acts only on the button release.
  SendMessageA(data->dialog, kSetupNotification, message, answer);
  return answer;
}

// The side to move follows checks: a king in check is its side's to move.
void FollowChecks(HWND dialog, const Board88Type& board, bool resetRadios) {
  if (resetRadios) {
    EnableWindow(GetDlgItem(dialog, kWhiteToMove), TRUE);
    EnableWindow(GetDlgItem(dialog, kBlackToMove), TRUE);
  }
  if (eKingInDanger(board, kWhite) != 0) {
    CheckRadioButton(dialog, kWhiteToMove, kBlackToMove, kWhiteToMove);
    EnableWindow(GetDlgItem(dialog, kBlackToMove), FALSE);
  }
  if (eKingInDanger(board, kBlack) != 0) {
    CheckRadioButton(dialog, kWhiteToMove, kBlackToMove, kBlackToMove);
    EnableWindow(GetDlgItem(dialog, kWhiteToMove), FALSE);
  }
}

void PlaceBesideBoard(HWND dialog) {
  RECT rect{};
  GetWindowRect(dialog, &rect);
  // The size is measured before FixupLocation is handed the rectangle to change, so the dialog
  // moves without being resized.
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (FixupLocation(nullptr, &rect, 0) != 0) {
    Wyndle::MoveWindow(dialog, rect.left, rect.top, width, height, TRUE);
  } else {
    centerWindowInParent(dialog, GetParent(dialog));
  }
}

// Takes over the board: saves its cursor, hook and position, installs the hook with the record as
// its data, then selects the move tool. OnDestroy undoes the cursor and hook.
void OnInitDialog(HWND dialog, _SETUP_DATA* data) {
  if (data == nullptr || data->chessBoard == nullptr) {
    DestroyWindow(dialog);
    return;
  }
  data->dialog = dialog;
  data->tool = kMoveTool;
  ChessBoard& board = *data->chessBoard;
  data->savedCursor = board.GetCursor();
  std::memcpy(data->saved, data->board, sizeof data->saved);
  // Must be read before SetHook replaces it with the record's address.
  data->savedHookData = board.GetHookData();
  data->savedHook = board.SetHook(&setupBoardWndHook, reinterpret_cast<unsigned long>(data));
  board.UpdateBoard();
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG_PTR>(data));
  SetFigureFaces(dialog);
  const Tool& move = *ToolOfValue(kMoveTool);
  PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(move.command), 0);
  CheckTool(dialog, move);
  CheckRadioButton(dialog, kWhiteToMove, kBlackToMove, kWhiteToMove);
  FollowChecks(dialog, Edit(*data), false);
  PlaceBesideBoard(dialog);
}

// Replaces the whole edit position with the initial one or with the two kings on their home
// squares. White is to move and both radio buttons are enabled, since neither position has a
// check.
void SetUpFresh(HWND dialog, _SETUP_DATA& data, bool kingsOnly) {
  CheckRadioButton(dialog, kWhiteToMove, kBlackToMove, kWhiteToMove);
  EnableWindow(GetDlgItem(dialog, kWhiteToMove), TRUE);
  EnableWindow(GetDlgItem(dialog, kBlackToMove), TRUE);
  Board88Type& edit = Edit(data);
  eInitializeBoard(edit);
  if (kingsOnly) {
    edit[squareAt(7, 4)] = kWhite | kKing;
    edit[squareAt(0, 4)] = kBlack | kKing;
    eCharacterizeBoard(edit);
  } else {
    eSetupInitialBoard(edit);
  }
  ShowEditBoard(data);
}

unsigned char ChosenSide(HWND dialog) {
  return IsDlgButtonChecked(dialog, kWhiteToMove) == BST_CHECKED ? kWhite : kBlack;
}

// Ends the dialog: the callback has the board and the side, then the
// dialog goes.
void Finish(HWND dialog, _SETUP_DATA& data, int result) {
  data.side = ChosenSide(dialog);
  Wyndle::ShowWindow(dialog, SW_HIDE);
  data.callback(result, data.board, data.side);
  DestroyWindow(dialog);
}

// Refuses a position with both kings in check, whichever side moves, and leaves the dialog open
// for further editing. Otherwise the callback gets result 1.
void OnOk(HWND dialog, _SETUP_DATA& data) {
  Board88Type& edit = Edit(data);
  eCharacterizeBoard(edit);
  if (eKingInDanger(edit, kWhite) != 0 && eKingInDanger(edit, kBlack) != 0) {
    QVMessageBox(getStringResource(kBothKingsInCheckText), MB_OK);
    return;
  }
  Finish(dialog, data, 1);
}

// Puts the saved position back into the caller's array and onto the screen before the callback
// gets result 2, so the callback already sees the original board.
void OnCancel(HWND dialog, _SETUP_DATA& data) {
  gameBoardCopy(&Edit(data), reinterpret_cast<const Board88Type*>(data.saved));
  ShowEditBoard(data);
  Finish(dialog, data, 2);
}

INT_PTR OnCommand(HWND dialog, _SETUP_DATA& data, int id) {
  if (const Tool* tool = ToolOfCommand(id)) {
    data.tool = tool->value;
    SetToolCursor(data);
    return TRUE;
  }
  switch (id) {
    case kInitialPosition: SetUpFresh(dialog, data, false); return TRUE;
    case kKingsOnly: SetUpFresh(dialog, data, true); return TRUE;
    case IDOK: OnOk(dialog, data); return TRUE;
    case IDCANCEL: OnCancel(dialog, data); return TRUE;
    default: return FALSE;
  }
}

// The board gets its earlier hook back with that hook's own data.
void OnDestroy(_SETUP_DATA* data) {
  if (data == nullptr) return;
  ChessBoard& board = *data->chessBoard;
  // A saved -1 stands for the hand, which SetCursor is not used for here, so the arrow replaces
  // it.
  board.SetCursor(data->savedCursor == -1 ? kArrowCursor : data->savedCursor);
  board.SetHook(data->savedHook, data->savedHookData);
  if (gOpen == data) gOpen = nullptr;
  memFree_rel(data);
}

INT_PTR CALLBACK setupPositionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<_SETUP_DATA*>(GetWindowLongA(dialog, GWL_USERDATA));
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, reinterpret_cast<_SETUP_DATA*>(lParam)); return TRUE;
    case WM_COMMAND: return data != nullptr ? OnCommand(dialog, *data, LOWORD(wParam)) : FALSE;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command internally, so they are masked off before
      // comparing. Closing is turned into Cancel, so the position is restored and the callback is
      // called.
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case kSetupNotification:
      if (data != nullptr && wParam == WM_LBUTTONUP) {
        // Attack data must match the edited position before FollowChecks asks about the kings.
        eCharacterizeBoard(Edit(*data));
        FollowChecks(dialog, Edit(*data), true);
      }
      return TRUE;
    case WM_DESTROY:
      // The buttons still exist at this point, because Windows destroys child windows after the
      // parent's WM_DESTROY.
      FreeFigureFaces(dialog);
      // Cleared before the record is freed, so messages arriving later find null instead of a
      // dangling pointer.
      SetWindowLongA(dialog, GWL_USERDATA, 0);
      OnDestroy(data);
      return FALSE;
    case kWindowClassQuery: return kFloating;
    default: return FALSE;
  }
}

INT_PTR CALLBACK setupCompleteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* game = reinterpret_cast<_GAMEBOARD*>(lParam);
      SetWindowLongA(dialog, GWL_USERDATA, static_cast<LONG_PTR>(lParam));
      // The caller has ruled out both kings being in check, so at most one side is forced. With no
      // check White is preselected and both choices stay open.
      const bool blackToMove = eKingInDanger(*game->board, kWhite) == 0 && eKingInDanger(*game->board, kBlack) != 0;
      CheckRadioButton(dialog, kWhiteToMove, kBlackToMove, blackToMove ? kBlackToMove : kWhiteToMove);
      if (eKingInDanger(*game->board, kWhite) != 0) EnableWindow(GetDlgItem(dialog, kBlackToMove), FALSE);
      if (blackToMove) EnableWindow(GetDlgItem(dialog, kWhiteToMove), FALSE);
      centerWindowInParent(dialog, GetParent(dialog));
      return TRUE;
    }
    case WM_COMMAND: {
      auto* game = reinterpret_cast<_GAMEBOARD*>(GetWindowLongA(dialog, GWL_USERDATA));
      if (LOWORD(wParam) == IDOK) {
        // The side is written only on OK; Cancel leaves the game record untouched.
        game->side = IsDlgButtonChecked(dialog, kWhiteToMove) == BST_CHECKED ? kWhite : kBlack;
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}

}  // namespace

// Opens the dialog and returns at once; the result comes through the callback. A start of 1 sets
// up kings only, 2 the initial position, and other values keep the given board. Null means a
// missing argument, no current board, or failed allocation or creation, and then the callback is
// not called.
HWND setupBoardPositionDlg(unsigned char* board, SetupCallback callback, int start) {
  if (board == nullptr || callback == nullptr) return nullptr;
  auto* data = static_cast<_SETUP_DATA*>(memAlloc_rel(sizeof(_SETUP_DATA), kGameMemoryFlags));
  if (data == nullptr) return nullptr;
  data->board = board;
  data->callback = callback;
  data->chessBoard = envGetCurrentBoard();
  data->side = kWhite;
  if (data->chessBoard == nullptr) {
    memFree_rel(data);
    return nullptr;
  }
  const HWND dialog = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kToolsDialog), mwGetWindow(kMwApplication),
                                         &setupPositionDlgProc, reinterpret_cast<LPARAM>(data));
  if (dialog == nullptr) {
    memFree_rel(data);
    return nullptr;
  }
  gOpen = data;
  // Sent, not posted, so the new position is in place before the dialog is shown.
  if (start == 1) SendMessageA(dialog, WM_COMMAND, kKingsOnly, 0);
  else if (start == 2) SendMessageA(dialog, WM_COMMAND, kInitialPosition, 0);
  Wyndle::ShowWindow(dialog, SW_SHOW);
  return dialog;
}

void setupMessage(int code) {
  if (code == kOk) {
    statClear();
    return;
  }
  if (const UINT text = MessageText(code); text != 0) statSetPaneText(0, getStringResource(text));
}

// Answers 1 only when the user confirmed a side, which is then in the game record. Null input,
// both kings in check and Cancel give 0.
int setupGetColorToMoveDlg(HWND parent, _GAMEBOARD* game) {
  if (game == nullptr || game->board == nullptr) return 0;
  eCharacterizeBoard(*game->board);
  if (eKingInDanger(*game->board, kWhite) != 0 && eKingInDanger(*game->board, kBlack) != 0) {
    QVMessageBox(getStringResource(kBothKingsInCheckText), MB_OK);
    return 0;
  }
  return qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kColourDialog), parent, &setupCompleteDlgProc,
                          reinterpret_cast<LPARAM>(game), 1) == 1
             ? 1
             : 0;
}

HWND setupPositionDialog() { return gOpen != nullptr ? gOpen->dialog : nullptr; }
