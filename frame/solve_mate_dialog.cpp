/*
 * Runs a modeless dialog with two pages in one container: the depth page starts an engine search,
 * the move page plays the line found. Control passes through kSolveMessage codes, which
 * OnSolveMessage dispatches. Start resets the search fields and hands the engine the dialog's
 * handle, kStatus and kPost refresh the progress text, and Evaluate takes one verdict per search
 * and opens the move page for a mate. SolveState lives in the dialog's user long from OnInit to
 * OnDestroy, which undoes the changes OnInit made to the interface, clocks and board hook.
 */
#include "solve_mate_dialog.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "CWindowManager.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "chess_board.h"
#include "chess_rules.h"
#include "engine_records.h"
#include "game_analysis.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_list.h"
#include "main_loop.h"
#include "room_record.h"
#include "rooms.h"
#include "thinking_lines_text.h"
#include "thinking_lists.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

// Counted in single moves of either side. A mate in 20, the most the depth page offers, takes 39
// of them and fits.
constexpr int kSolutionSize = 45;
constexpr int kDefaultDepth = 5;
constexpr UINT kMateFoundText = 587;
constexpr UINT kSearchingText = 597;
constexpr UINT kSideToPlayText = 598;
constexpr UINT kNoMateText = 609;
constexpr UINT kWhiteText = 10105;
constexpr UINT kBlackText = 10106;
constexpr UINT kGameChanged = 0x8103;
constexpr LRESULT kMovableModal = 4;
constexpr POINT kMaximumSize{600, 500};
constexpr DWORD kFrameStyle = WS_CAPTION | WS_THICKFRAME;

struct SolveState {
  HWND dialog;
  HWND depthPage;
  HWND movePage;
  // Borrowed from the caller; OnDestroy does not free it.
  tag_GAME* game;
  CHESSMOVE solution[kSolutionSize];
  // Index of the next solution move to play. It runs from 0 to count, and equals count when
  // nothing is left.
  std::int32_t next;
  std::int32_t count;
  // The mate length asked for, in full moves, as is currentDepth.
  std::int32_t depth;
  std::int32_t currentDepth;
  std::uint32_t nodes;
  // The clocks' state before the dialog touched them, so that closing does not restart clocks that
  // were already stopped.
  bool clocksWereStopped;
  // Set by the first evaluation: the search is over and the solution fixed.
  bool evaluated;
  BoardHookProc previousHook;
  unsigned long previousHookData;
};

HWND gDialog = nullptr;

// Null when OnInit gave up early and after OnDestroy; messages are then ignored.
SolveState* StateOf(HWND window) {
  return window != nullptr ? reinterpret_cast<SolveState*>(GetWindowLongA(window, GWL_USERDATA)) : nullptr;
}

ChessBoard* CurrentBoard() {
  _ROOM* room = roomGetRoom(roomGetMode());
  return room != nullptr ? room->board : nullptr;
}

// Asked both when pausing and when resuming, so that the two calls stay paired. Online games keep
// their clocks running.
bool ClocksMayPause(const tag_GAME* game) { return (game->flags & gameflag::kOnline) == 0; }

void Status(HWND dialog, const char* text) { SetDlgItemTextA(dialog, kSolveStatusText, text); }

void ShowProgress(SolveState& state) {
  char text[96];
  std::snprintf(text, sizeof text, "depth=%d, nodes=%u", state.currentDepth, state.nodes);
  Status(state.dialog, text);
}

void Evaluate(SolveState& state) {
  if (state.evaluated) return;
  // Set before the cancel, so that any progress message it brings is dropped.
  state.evaluated = true;
  tag_GAME* game = state.game;
  const ENGINE_POST& post = game->third.lastPost;
  // The first verdict ends the search: later lines cannot change the
  // solution the user is playing.
  gameEngineMateSolveCancel(game, 0);
  if (!thinkIsMateScore(post.score)) {
    Status(state.dialog, getStringResource(kNoMateText));
    return;
  }
  state.count = thinkLineMoves(game, nullptr, post.pv, state.solution, kSolutionSize);
  state.next = 0;
  // A mate score alone is not enough: without moves to play, the user is told there is no mate.
  if (state.count == 0) {
    Status(state.dialog, getStringResource(kNoMateText));
    return;
  }
  // Sent, not posted, so the page is switched and its button enabled before the text changes.
  SendMessageA(state.dialog, kSolveMessage, solvecode::kShowMovePage, 1);
  char text[256];
  // The string resource is itself the format and receives one number, so its placeholder must
  // match.
  std::snprintf(text, sizeof text, getStringResource(kMateFoundText), thinkMovesToMate(post.score));
  Status(state.dialog, text);
}

void Start(SolveState& state, int depth) {
  if (depth <= 0 || state.game == nullptr) return;
  // The value 0 keeps the move button disabled until Evaluate has a solution.
  PostMessageA(state.dialog, kSolveMessage, solvecode::kShowMovePage, 0);
  state.depth = depth;
  state.next = 0;
  state.count = 0;
  state.currentDepth = 0;
  // Lets the new search have its own verdict after an earlier one.
  state.evaluated = false;
  gameEngineMateSolveStart(getCurrentGame(), state.dialog);
}

// Shows one page and hides the other. enableMove counts only for the move page.
void ShowPage(SolveState& state, bool movePage, bool enableMove) {
  Wyndle::ShowWindow(state.movePage, movePage ? SW_SHOW : SW_HIDE);
  Wyndle::ShowWindow(state.depthPage, movePage ? SW_HIDE : SW_SHOW);
  if (movePage) EnableWindow(GetDlgItem(state.movePage, IDOK), enableMove ? TRUE : FALSE);
}

void OnSolveMessage(HWND dialog, int code, LPARAM value) {
  SolveState* state = StateOf(dialog);
  if (state == nullptr) return;
  switch (code) {
    case solvecode::kSearching: Status(dialog, getStringResource(kSearchingText)); break;
    case solvecode::kEvaluate: Evaluate(*state); break;
    case solvecode::kStart: Start(*state, static_cast<int>(value)); break;
    case solvecode::kStatus:
      // Late messages would overwrite the verdict text. The value is a pointer, which must stay
      // valid until the message is handled.
      if (state->evaluated || value == 0) break;
      state->nodes = reinterpret_cast<const ENGINE_STAT*>(value)->nodes;
      ShowProgress(*state);
      break;
    case solvecode::kPost: {
      if (state->evaluated || value == 0) break;
      // The ply comes in thousandths and is turned into full moves, rounded up: 5000 gives (5 + 1)
      // / 2 = 3, 6000 also gives 3, and 7000 gives 4.
      state->currentDepth = (reinterpret_cast<const ENGINE_POST*>(value)->ply / 1000 + 1) / 2;
      ShowProgress(*state);
      // The search is judged only once it has gone past the wanted depth. For a mate in 3 that is
      // at ply 7000, when the current depth becomes 4.
      if (state->currentDepth > state->depth) Evaluate(*state);
      break;
    }
    case solvecode::kShowMovePage: ShowPage(*state, true, value != 0); break;
    case solvecode::kShowDepthPage: ShowPage(*state, false, false); break;
    case solvecode::kClose: DestroyWindow(dialog); break;
    default: break;
  }
}

void Layout(HWND dialog) {
  RECT client{}, container{};
  GetClientRect(dialog, &client);
  HWND box = GetDlgItem(dialog, kSolveContainer);
  GetClientRect(box, &container);
  // The container sits 8 from the right edge and the status text fills the rest, with a gap of 24.
  // In a client 400 wide with a container of 150, left is 242 and the text is 210 wide, from 8 to
  // 218. The limits at 0 keep a narrow window from giving negative sizes.
  const int left = client.right - 8 - container.right;
  Wyndle::MoveWindow(box, left, 6, container.right, container.bottom, TRUE);
  Wyndle::MoveWindow(GetDlgItem(dialog, kSolveStatusText), 8, 6, std::max(0, left - 24 - 8),
                     std::max<int>(0, client.bottom - 12), TRUE);
}

void OnInit(HWND dialog, tag_GAME* game) {
  // The dialog still opens in this case, but without a record: its messages do nothing, and
  // OnDestroy has nothing to undo.
  if (game == nullptr || roomGetRoom(roomGetMode()) == nullptr) return;
  auto* state = new (std::nothrow) SolveState{};
  if (state == nullptr) return;
  state->dialog = dialog;
  state->game = game;
  SetWindowLongA(dialog, GWL_USERDATA, reinterpret_cast<LONG_PTR>(state));
  // Must be read before GTCtimeOutStart below changes the answer.
  state->clocksWereStopped = GTCAreClocksStopped(game);
  HWND container = GetDlgItem(dialog, kSolveContainer);
  // Each page gets the dialog's handle as its creation parameter and keeps it to send its commands
  // back.
  state->movePage = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kSolveMoveTemplate), container, &solveMoveDlgProc,
                                       reinterpret_cast<LPARAM>(dialog));
  state->depthPage = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kSolveDepthTemplate), container,
                                        &solveDepthDlgProc, reinterpret_cast<LPARAM>(dialog));
  for (HWND page : {state->movePage, state->depthPage})
    SetWindowPos(page, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!state->clocksWereStopped && ClocksMayPause(game)) GTCtimeOutStart(game);
  enableAppInterface(0);
  if (ChessBoard* board = CurrentBoard()) {
    // Hook and data belong together, so both are saved before the replacement and put back as a
    // pair.
    state->previousHook = board->GetHook();
    state->previousHookData = board->GetHookData();
    board->SetHook(&solveBoardHook, 0);
  }
  Layout(dialog);
}

void OnDestroy(HWND dialog) {
  SolveState* state = StateOf(dialog);
  if (gDialog == dialog) gDialog = nullptr;
  if (state == nullptr) return;
  // With no current room the engine, interface, clocks and hook are left alone, but the record is
  // still freed.
  if (roomGetRoom(roomGetMode()) != nullptr) {
    gameEngineMateSolveCancel(state->game, 1);
    enableAppInterface(1);
    if (!state->clocksWereStopped && ClocksMayPause(state->game)) GTCtimeOutEnd(state->game);
    if (ChessBoard* board = CurrentBoard()) board->SetHook(state->previousHook, state->previousHookData);
  }
  // Cleared before the delete, so that later messages find null and not a freed record.
  SetWindowLongA(dialog, GWL_USERDATA, 0);
  delete state;
}

void PlayNextMove(HWND movePage, HWND dialog) {
  SolveState* state = StateOf(dialog);
  if (state == nullptr || state->next >= state->count) return;
  // Works on a copy, because the flags and time set below must not alter the stored solution. The
  // index moves on before the move is handled, so a nested call could not play the same move
  // twice.
  CHESSMOVE move = state->solution[state->next++];
  // Done at play time, since the move has to be checked against the board as the earlier solution
  // moves left it.
  eValidateMoveFlags(state->game->board, state->game->side, &move, 1);
  move.moveTime = 1;
  gameHandleNewMove(state->game, &move, 1, 0);
  // With 5 moves, the fifth click brings next to 5 and turns the button off.
  if (state->next >= state->count) EnableWindow(GetDlgItem(movePage, IDOK), FALSE);
}

}  // namespace

// Returns as soon as the dialog is up; the search and the solution run later through messages. The
// result 1 tells only that the window exists.
INT_PTR solveForMate(tag_GAME* game) {
  HWND dialog = CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(kSolveTemplate), hWndApp, &solveDlgProc,
                                   reinterpret_cast<LPARAM>(game));
  if (dialog == nullptr) return 0;
  gDialog = dialog;
  centerWindowInParent(dialog, hWndApp);
  Wyndle::ShowWindow(dialog, SW_SHOW);
  PostMessageA(dialog, kSolveMessage, solvecode::kShowDepthPage, 0);
  return 1;
}

HWND solveDialog() { return gDialog; }
HWND solveDepthPage() {
  const SolveState* state = StateOf(gDialog);
  return state != nullptr ? state->depthPage : nullptr;
}
HWND solveMovePage() {
  const SolveState* state = StateOf(gDialog);
  return state != nullptr ? state->movePage : nullptr;
}
int solveSolutionLength() {
  const SolveState* state = StateOf(gDialog);
  return state != nullptr ? state->count : 0;
}
int solveSolutionPlayed() {
  const SolveState* state = StateOf(gDialog);
  return state != nullptr ? state->next : 0;
}

// Stands in for the board's own hook while the dialog is open, and answers 0 to kGameChanged
// alone.
int solveBoardHook(HWND, unsigned int message, WPARAM, long, unsigned long) { return message == kGameChanged ? 0 : 1; }

INT_PTR CALLBACK solveDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInit(dialog, reinterpret_cast<tag_GAME*>(lParam)); return 1;
    case WM_DESTROY: OnDestroy(dialog); return 0;
    case kSolveMessage: OnSolveMessage(dialog, static_cast<int>(wParam), lParam); return 1;
    case WM_WINDOWPOSCHANGED: Layout(dialog); return 0;
    case WM_GETMINMAXINFO: {
      RECT container{};
      GetClientRect(GetDlgItem(dialog, kSolveContainer), &container);
      // The smallest client area leaves the status text nearly as much width as the container. For
      // a container of 150 by 100 it is 324 by 118, which gives the text 134. The frame is then
      // added, since the track size covers the whole window.
      const RECT frame = thinkFrameAround(RECT{0, 0, 2 * container.right + 24, container.bottom + 18}, kFrameStyle);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
      info->ptMaxTrackSize = kMaximumSize;
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) setMainDlg(dialog);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != SC_CLOSE) return 0;
      Wyndle::ShowWindow(dialog, SW_HIDE);
      DestroyWindow(dialog);
      return 1;
    case kWindowClassQuery: return kMovableModal;
    default: return 0;
  }
}

INT_PTR CALLBACK solveDepthDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // For the pages the user long holds the dialog's handle, not a record; it is null until
  // WM_INITDIALOG stores it.
  HWND dialog = reinterpret_cast<HWND>(GetWindowLongA(page, GWL_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongA(page, GWL_USERDATA, lParam);
      tag_GAME* game = getCurrentGame();
      if (game == nullptr) return 1;
      thinkSpinSet(GetDlgItem(page, kSolveDepthSpin), kDefaultDepth, 1, 20);
      char colour[64];
      // Copied out first, so the colour's text stays intact whatever the second getStringResource
      // call does to the first result.
      std::snprintf(colour, sizeof colour, "%s", getStringResource(game->side == 0x10 ? kWhiteText : kBlackText));
      char text[256];
      std::snprintf(text, sizeof text, getStringResource(kSideToPlayText), colour);
      SetDlgItemTextA(page, kSolveDepthText, text);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The posted text waits in the queue while the sent start runs at once. The page switch
        // that Start posts comes after it.
        PostMessageA(dialog, kSolveMessage, solvecode::kSearching, 0);
        SendMessageA(dialog, kSolveMessage, solvecode::kStart, thinkSpinValue(GetDlgItem(page, kSolveDepthSpin)));
      } else if (LOWORD(wParam) == IDCANCEL) {
        // Posted because closing destroys this page too; the button's own message can finish
        // first.
        PostMessageA(dialog, kSolveMessage, solvecode::kClose, 0);
      }
      return 1;
    default: return 0;
  }
}

INT_PTR CALLBACK solveMoveDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = reinterpret_cast<HWND>(GetWindowLongA(page, GWL_USERDATA));
  switch (message) {
    case WM_INITDIALOG: SetWindowLongA(page, GWL_USERDATA, lParam); return 1;
    case WM_COMMAND:
      // The page passes both windows: the record hangs on the dialog, while the button to disable
      // is on the page.
      if (LOWORD(wParam) == IDOK) PlayNextMove(page, dialog);
      if (LOWORD(wParam) == IDCANCEL) PostMessageA(dialog, kSolveMessage, solvecode::kClose, 0);
      return 1;
    default: return 0;
  }
}
