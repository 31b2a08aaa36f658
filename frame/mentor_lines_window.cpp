/*
 * Shows the mentor's analysis of the current game as a list of best lines above a list of
 * statistics, and runs the mentor settings dialog. Showing the window starts the monitor and
 * hiding it stops it; mentorLinesAddBestMovePost and mentorLinesAddBestMoveStat then read the
 * latest results from the game's third seat and turn them into rows. Each line's row owns a heap
 * LineRecord, so removals from that list pass ReleaseRecord. The window's state hangs on
 * GWL_USERDATA from OnInit to OnDestroy. The settings dialog shares none of this; it reads and
 * writes the environment's values.
 */
#include "mentor_lines_window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CWindowManager.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_rules.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_mentor.h"
#include "game_record.h"
#include "menu_commands.h"
#include "message_boxes.h"
#include "rooms.h"
#include "thinking_lists.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr UINT kGameChanged = 0x8103;
constexpr UINT kLayoutChanged = 0x8113;
constexpr LRESULT kFloatingWindow = 5;
constexpr LRESULT kMovableModal = 4;
constexpr UINT kMenuCommand = 40181;
constexpr int kMostLines = 50;
constexpr POINT kMinimumSize{420, 130};
constexpr int kLibraryMode = 4;
constexpr int kCopyLinesCommand = 40213;
constexpr UINT kCopyLinesText = 2174;
constexpr UINT kNotationSubmenuText = 2118;
constexpr int kFirstNotationCommand = 40153;
// The notation kinds in the menu's order, with their texts.
constexpr struct {
  int kind;
  UINT text;
} kNotationItems[] = {{3, 2112}, {0, 2113}, {4, 2114}, {2, 2115}, {1, 2116}, {5, 2117}};
constexpr UINT kPriorityQuestion = 10149;

// One best line's record, the row's item data.
struct LineRecord {
  std::int32_t ply;
  std::int32_t score;
  // Tells whether a new line replaces this one, and is the move played when the row is activated.
  CHESSMOVE firstMove;
};

struct MentorWindowState {
  // True between kJumpBegins and kJumpEnds; lines and statistics that arrive meanwhile are
  // dropped.
  bool frozen;
  // True while the separator is the latest addition, so that several moves without a new line
  // between them add only one.
  bool separator;
  int monitor;  // the mentor's monitor handle, 0 while it does not monitor
  // The list of lines, kept for the window's destruction: by then the
  // window's own handle no longer finds its controls.
  HWND lines;
};

// Null before OnInit has stored the state and after OnDestroy has cleared it, so callers must test
// the result.
MentorWindowState* StateOf(HWND window) {
  return window != nullptr ? reinterpret_cast<MentorWindowState*>(GetWindowLongA(window, GWL_USERDATA)) : nullptr;
}

void ReleaseRecord(LPARAM record) { delete reinterpret_cast<LineRecord*>(record); }

HWND Lines(HWND window) { return GetDlgItem(window, kMentorLinesList); }
HWND Stats(HWND window) { return GetDlgItem(window, kMentorStatsList); }

// Keeps a stored setting within 1 to 50, the same limits the spin control gets.
int MaximumLines() { return std::clamp(envGetMentorMaxBestLines(), 1, kMostLines); }

// True only for the visible window that is registered with the window manager. Results and game
// changes are ignored otherwise.
bool Showing(HWND window) {
  return window != nullptr && mwGetWindow(kMwMentorLinesWindow) == window && Wyndle::IsWindowVisible(window);
}

void Clear(HWND window) {
  thinkListClear(Lines(window), &ReleaseRecord);
  thinkListClear(Stats(window));
}

int CompareRecords(LPARAM first, LPARAM second, LPARAM side) {
  const auto* a = reinterpret_cast<const LineRecord*>(first);
  const auto* b = reinterpret_cast<const LineRecord*>(second);
  // Rows without a record, such as the separator, sort after the lines.
  if (a == nullptr || b == nullptr) return a == nullptr ? 1 : -1;
  return thinkCompareLines(a->ply, a->score, b->ply, b->score, static_cast<std::uint8_t>(side));
}

bool SameMove(const CHESSMOVE& a, const CHESSMOVE& b) {
  // Only squares and flags count; notation, times and evaluations may differ for the same move.
  return a.from == b.from && a.to == b.to && a.flags == b.flags;
}

// The third seat's expected move, in front of its line, unless it is on move.
const char* HintOf(tag_GAME* game) {
  const tag_PLAYER& third = game->third;
  if (third.hintMove.notation[0] == '\0' || gamePlayerOnMove(game) == &game->third) return nullptr;
  return third.hintMove.notation;
}

// The statistics keep their height at the bottom, and the lines fill the space between them and
// the spin control. With a client height of 300, a spin of 20 and statistics of 40, the lines
// start at 24 and are 300 - 42 - 24 = 234 high.
void Layout(HWND window) {
  RECT client{}, count{}, stats{};
  GetClientRect(window, &client);
  GetClientRect(GetDlgItem(window, kMentorCountSpin), &count);
  GetClientRect(Stats(window), &stats);
  const int statsHeight = stats.bottom + 2;
  const int top = count.bottom + 4;
  Wyndle::MoveWindow(Stats(window), 0, client.bottom - statsHeight, client.right, statsHeight, TRUE);
  // The lower bound keeps the height from going negative in a very low window.
  Wyndle::MoveWindow(Lines(window), 0, top, client.right, std::max<int>(0, client.bottom - statsHeight - top), TRUE);
  thinkListAlign(Lines(window));
  thinkListAlign(Stats(window));
}

// Starts monitoring with the current maximum, keeps the handle for the later stop, and brings the
// title and the spin control into line with the game and the setting.
void StartMonitor(HWND window, tag_GAME* game) {
  MentorWindowState* state = StateOf(window);
  if (state == nullptr || game == nullptr) return;
  state->monitor = gameEngineMonitorStart(game, MaximumLines());
  ML_SetWindowTitle(window, game);
  thinkSpinSet(GetDlgItem(window, kMentorCountSpin), MaximumLines(), 1, kMostLines);
}

void OnShow(HWND window, bool shown) {
  MentorWindowState* state = StateOf(window);
  tag_GAME* game = getCurrentGame();
  if (state == nullptr || game == nullptr) return;
  if (!shown) {
    if (state->monitor != 0) gameEngineMonitorStop(game);
    state->monitor = 0;
    return;
  }
  // A second show message must not start another monitor, hence the test for 0.
  if (state->monitor == 0) StartMonitor(window, game);
}

void OnCountChanged(HWND window) {
  const int lines = thinkSpinValue(GetDlgItem(window, kMentorCountSpin));
  // Values below 1 are ignored, leaving the rows and the setting as they were.
  if (lines < 1) return;
  Clear(window);
  envSetMentorMaxBestLines(lines);
  Layout(window);
  MentorWindowState* state = StateOf(window);
  tag_GAME* game = getCurrentGame();
  // A hidden window only stores the setting; StartMonitor picks it up at the next show.
  if (state == nullptr || game == nullptr || !Showing(window)) return;
  // The number of lines is handed over only when a monitor starts, so a running one is stopped and
  // started again.
  if (state->monitor != 0) gameEngineMonitorStop(game);
  state->monitor = gameEngineMonitorStart(game, lines);
}

// Plays the first move of the chosen line in the current game. The row may stem from an earlier
// position, since single-line mode keeps old rows after a move, so the move is checked against the
// present board first.
void PlayFirstMove(HWND window, int row) {
  const auto* record = reinterpret_cast<const LineRecord*>(thinkListRecord(Lines(window), row));
  tag_GAME* game = getCurrentGame();
  if (record == nullptr || game == nullptr) return;
  // Works on a copy, so the row's record stays as it is. Notation, annotations, time and
  // evaluation are reset, as they belong to the analysis and not to the move about to be played.
  CHESSMOVE move = record->firstMove;
  move.notation[0] = '\0';
  std::fill(std::begin(move.annotations), std::end(move.annotations), nullptr);
  move.moveTime = 0;
  move.repSignature = 0;
  move.mentorEval = 0xFFFFFFFFu;
  eValidateMoveFlags(game->board, game->side, &move, 1);
  if (move.flags != moveflags::kIllegal) gameHandleNewMove(game, &move, 1, 0);
}

// Single-line mode after a move: one separator row after the log.
void AddSeparator(HWND window) {
  MentorWindowState* state = StateOf(window);
  if (state->separator) return;
  // The list is trimmed before each addition in single-line mode, so the log does not grow without
  // end.
  thinkListTrimToPage(Lines(window), &ReleaseRecord);
  thinkListAppend(Lines(window), {kSeparatorText, kSeparatorText, kSeparatorText, kSeparatorText, kSeparatorText});
  state->separator = true;
}

// The freeze flag and the end of the game are dealt with first, because they must take effect even
// when the test after them returns early.
void OnGameChanged(HWND window, int kind, tag_GAME* game) {
  MentorWindowState* state = StateOf(window);
  if (state == nullptr || !Showing(window)) return;
  if (kind == gamechange::kJumpBegins) state->frozen = true;
  if (kind == gamechange::kJumpEnds) state->frozen = false;
  if (kind == gamechange::kGameOver) Clear(window);
  if (state->frozen || game == nullptr || kind > gamechange::kJumpEnds) return;
  switch (kind) {
    case gamechange::kTakeback:
    case gamechange::kJumpEnds: Clear(window); break;
    case gamechange::kNewMove:
    case gamechange::kNewMoveDropped:
    case gamechange::kReplay:
      // With several lines the rows describe the old position and go. With one line the list is a
      // running log, which continues below a separator.
      if (MaximumLines() >= 2)
        Clear(window);
      else
        AddSeparator(window);
      break;
    case gamechange::kResumed:
      // The new monitor's handle replaces the old one in the window's state.
      StartMonitor(window, game);
      Clear(window);
      break;
    default: break;
  }
}

void OnContextMenu(LPARAM point) {
  // The argument is true in every room mode except kLibraryMode.
  tag_CWMENU* menu = thinkContextMenu(roomGetMode() != kLibraryMode);
  if (menu == nullptr) return;
  thinkMenuItem(menu, kCopyLinesCommand, kCopyLinesText);
  tag_CWMENU* notations = thinkPopupMenu();
  ML_SetNotationContextMenu(notations);
  thinkMenuSubmenu(menu, notations, kNotationSubmenuText);
  thinkTrackContextMenu(menu, point);
}

bool OnNotify(HWND window, const void* notification) {
  const int row = thinkListActivatedRow(notification, kMentorLinesList);
  // A negative row means that the notification was not an activation in the list of lines.
  if (row < 0) return false;
  PlayFirstMove(window, row);
  return true;
}

void OnInit(HWND window) {
  // Without memory for the state the window is destroyed at once, as almost everything here
  // depends on it.
  auto* state = new (std::nothrow) MentorWindowState{};
  if (state == nullptr) {
    DestroyWindow(window);
    return;
  }
  SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(state));
  state->lines = Lines(window);
  thinkListInitLines(Lines(window));
  thinkListInitStats(Stats(window));
  Clear(window);
  thinkSpinSet(GetDlgItem(window, kMentorCountSpin), MaximumLines(), 1, kMostLines);
}

void OnDestroy(HWND window) {
  MentorWindowState* state = StateOf(window);
  if (state != nullptr) {
    // The records are freed through the kept handle before the state that holds it is deleted.
    thinkListClear(state->lines, &ReleaseRecord);
    delete state;
    // Cleared so that StateOf gives null to anything that still asks.
    SetWindowLongA(window, GWL_USERDATA, 0);
  }
  // Only the registered window is taken out, so destroying another one leaves the entry alone.
  if (mwGetWindow(kMwMentorLinesWindow) == window) mwWindowInfo(kMwUnregister, kMwMentorLinesWindow, 0);
  toggleMenuItemCheck(hWndApp, kMenuCommand);
}

// Hands the request to the window manager instead of destroying the window, so the state and the
// rows survive. The menu's check mark is flipped along with it.
void CloseBox() {
  mwWindowInfo(kMwShow, kMwMentorLinesWindow, kMwShowHide);
  toggleMenuItemCheck(hWndApp, kMenuCommand);
}

}  // namespace

HWND mentorLinesCreate(HWND parent, HINSTANCE module) {
  HWND window = CreateDialogParamA(module, "IDD_MENTOR_LINES", parent, &MentorLinesDlgProc, 0);
  // Registration follows creation, so Showing is false for the messages sent while the dialog is
  // being created.
  if (window != nullptr) mwWindowInfo(kMwRegister, kMwMentorLinesWindow, reinterpret_cast<LONG_PTR>(window));
  return window;
}

int mentorLinesDestroy(HWND window) {
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  return 1;
}

void mentorLinesClearWindow(HWND window) {
  if (StateOf(window) != nullptr) Clear(window);
}

// Adds the engine's latest line. In single-line mode it goes to the end of the log; otherwise it
// replaces the row with the same first move, and the list is then sorted and cut to the maximum.
void mentorLinesAddBestMovePost(HWND window) {
  MentorWindowState* state = StateOf(window);
  tag_GAME* game = getCurrentGame();
  if (state == nullptr || game == nullptr || state->frozen || !Showing(window)) return;
  const ENGINE_POST& post = game->third.lastPost;
  CHESSMOVE moves[kThinkLineMoves];
  // A line from which no move can be read adds nothing, and there would be no first move to
  // record.
  if (thinkLineMoves(game, nullptr, post.pv, moves, kThinkLineMoves) == 0) return;
  const std::string line = thinkLineText(game, nullptr, post.pv, envGetNotation());
  HWND list = Lines(window);
  const int maximum = MaximumLines();
  if (maximum < 2) {
    thinkListTrimToPage(list, &ReleaseRecord);
  } else {
    for (int row = 0; row < thinkListCount(list); ++row) {
      const auto* record = reinterpret_cast<const LineRecord*>(thinkListRecord(list, row));
      // A deeper search of the same first move thus takes the place of the earlier row instead of
      // standing beside it.
      if (record != nullptr && SameMove(record->firstMove, moves[0])) {
        thinkListDelete(list, row, &ReleaseRecord);
        break;
      }
    }
  }
  auto* record = new (std::nothrow) LineRecord{post.ply, post.score, moves[0]};
  if (record == nullptr) return;
  // From here the list owns the record, and ReleaseRecord frees it when the row goes.
  thinkListAppend(list,
                  {thinkTimeText(post.time), thinkDepthText(post.ply), thinkScoreText(post.score, true),
                   std::to_string(post.nodes), line},
                  reinterpret_cast<LPARAM>(record));
  if (maximum < 2) {
    // A line now follows the separator, so the next move may add another.
    state->separator = false;
    return;
  }
  // Sorting comes before the cut, so the rows removed are the last in order. With a maximum of 3
  // and four rows, row 3 goes.
  thinkListSort(list, &CompareRecords, game->side);
  while (thinkListCount(list) > maximum) thinkListDelete(list, maximum, &ReleaseRecord);
}

void mentorLinesAddBestMoveStat(HWND window) {
  MentorWindowState* state = StateOf(window);
  tag_GAME* game = getCurrentGame();
  if (state == nullptr || game == nullptr || state->frozen || !Showing(window)) return;
  const ENGINE_STAT& stat = game->third.lastStat;
  // A time of 0 is taken as no statistics yet, and the old row stays.
  if (stat.time == 0) return;
  const bool own = gameEngineIsMontrel(&game->third);
  // Where this is true, the move and depth are formatted here, with the expected move as a hint;
  // for other engines their own text and the plain depth are shown.
  const std::string current =
      own ? thinkCurrentMoveText(game, HintOf(game), stat.currentMove, envGetNotation()) : std::string(stat.currentMove);
  thinkListSetStats(Stats(window), {thinkTimeText(stat.time), own ? thinkDepthText(stat.depth) : std::to_string(stat.depth),
                                    std::to_string(stat.nodes), std::to_string(stat.movesLeft),
                                    std::to_string(stat.totalMoves), current});
}

void mentorLinesOnCopyContents(HWND window) {
  if (StateOf(window) != nullptr) thinkListToClipboard(thinkListCopyText(Lines(window)));
}

void ML_SetWindowTitle(HWND window, tag_GAME* game) {
  if (window == nullptr || game == nullptr) return;
  char title[512] = {};
  GetWindowTextA(window, title, sizeof title);
  // Cuts the earlier name together with the blank before it, so repeated calls do not pile names
  // up: "Lines (A)" becomes "Lines" and then "Lines (B)". A parenthesis at the very start has no
  // blank to cut.
  if (char* open = std::strchr(title, '('); open != nullptr) *(open > title ? open - 1 : open) = '\0';
  char text[800];
  std::snprintf(text, sizeof text, "%s (%s)", title, game->third.name);
  SetWindowTextA(window, text);
  RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void ML_SetNotationContextMenu(tag_CWMENU* menu) {
  if (menu == nullptr) return;
  const int current = envGetNotation();
  // The command carries the kind: kind 3 becomes 40156. The notation in use gets the check mark.
  for (const auto& item : kNotationItems) thinkMenuItem(menu, kFirstNotationCommand + item.kind, item.text, item.kind == current);
}

INT_PTR CALLBACK MentorLinesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInit(window); return 1;
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE: Layout(window); return 0;
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = kMinimumSize; return 0;
    case WM_WINDOWPOSCHANGED:
      // Positions are stored only for the registered window, so those set during creation do not
      // overwrite the saved one.
      if (mwGetWindow(kMwMentorLinesWindow) == window) mwWindowInfo(kMwStorePosition, kMwMentorLinesWindow, lParam);
      return 0;
    case WM_SHOWWINDOW: OnShow(window, wParam != 0); return 0;
    case WM_SETFOCUS: SetFocus(GetDlgItem(window, kMentorCountSpin)); return 0;
    case WM_CLOSE: CloseBox(); return 1;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) != SC_CLOSE) return 0;
      CloseBox();
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kMentorCountSpin && HIWORD(wParam) == kThinkSpinChanged) OnCountChanged(window);
      return 0;
    case WM_NOTIFY: return OnNotify(window, reinterpret_cast<const void*>(lParam)) ? 1 : 0;
    case WM_CONTEXTMENU: OnContextMenu(lParam); return 0;
    case kMentorCopyMessage: mentorLinesOnCopyContents(window); return 0;
    case kWindowClassQuery: return kFloatingWindow;
    case kLayoutChanged:
      Wyndle::ShowWindow(window, mwGetVisibility(kMwMentorLinesWindow) != 0 ? SW_SHOW : SW_HIDE);
      return 0;
    case kGameChanged: OnGameChanged(window, static_cast<int>(wParam), reinterpret_cast<tag_GAME*>(lParam)); return 0;
    default: return 0;
  }
}

// ---- The mentor settings dialog ------------------------------------------------

namespace {

constexpr WORD kEndTracking = 8;  // TB_ENDTRACK
// The threshold limits are in tenths: 5 to 30 stands for 0.5 to 3.0 in the edit.
constexpr int kLowestThreshold = 5;
constexpr int kHighestThreshold = 30;
constexpr int kMemoryKeptMegabytes = 50;
int gSettingEdit = 0;  // >0 while the dialog itself writes the edit

int PhysicalMegabytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  // When the system does not tell, the result leaves exactly 1 megabyte for the hash table after
  // InitSettings subtracts the kept 50.
  if (pages <= 0 || size <= 0) return kMemoryKeptMegabytes + 1;
  return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

void ShowThreshold(HWND dialog, int tenths) {
  // Setting the text raises EN_CHANGE before the call returns. The counter makes OnThresholdEdited
  // ignore it, which would otherwise treat it as typing.
  ++gSettingEdit;
  SetDlgItemTextA(dialog, kBlunderEdit, mentorThresholdText(tenths).c_str());
  --gSettingEdit;
}

int ThresholdTenths(HWND dialog) {
  char text[32] = {};
  GetDlgItemTextA(dialog, kBlunderEdit, text, sizeof text);
  // Text that is no number gives 0, and digits past the first decimal are cut off: 1.57 becomes
  // 15.
  return static_cast<int>(std::atof(text) * 10);
}

void OnThresholdEdited(HWND dialog) {
  if (gSettingEdit > 0) return;
  const int tenths = ThresholdTenths(dialog);
  // A value within the limits moves the trackbar and leaves the typed text alone. Others are
  // rewritten to the nearer limit, so typing 5 shows 3.0.
  if (tenths >= kLowestThreshold && tenths <= kHighestThreshold) {
    SendDlgItemMessageA(dialog, kBlunderTrackbar, TBM_SETPOS, TRUE, tenths);
  } else if (tenths > kHighestThreshold) {
    ShowThreshold(dialog, kHighestThreshold);
  } else {
    ShowThreshold(dialog, kLowestThreshold);
  }
}

void InitSettings(HWND dialog) {
  // Leaves 50 megabytes to the rest of the system: 1024 megabytes of memory allow a hash table of
  // up to 974. The maximum is never below 1.
  const int most = std::max(1, PhysicalMegabytes() - kMemoryKeptMegabytes);
  thinkSpinSet(GetDlgItem(dialog, kMentorHashSpin), envGetMentorHashTableSize(), 1, std::min(most, 0x7FFF));
  SendDlgItemMessageA(dialog, kBlunderTrackbar, TBM_SETRANGE, FALSE, MAKELPARAM(kLowestThreshold, kHighestThreshold));
  // The setting is kept in hundredths: 150 becomes 15 tenths and shows as 1.5. StoreSettings
  // multiplies by 10 again.
  const int tenths = envGetBlunderAlertThreshhold() / 10;
  SendDlgItemMessageA(dialog, kBlunderTrackbar, TBM_SETPOS, TRUE, tenths);
  ShowThreshold(dialog, tenths);
  SendDlgItemMessageA(dialog, kPriorityTrackbar, TBM_SETRANGE, FALSE, MAKELPARAM(-2, 0));
  SendDlgItemMessageA(dialog, kPriorityTrackbar, TBM_SETPOS, TRUE, envGetEnginePriority());
  centerWindowInParent(dialog, hWndApp);
}

void StoreSettings(HWND dialog) {
  envSetMentorHashTableSize(thinkSpinValue(GetDlgItem(dialog, kMentorHashSpin)));
  envSetBlunderAlertThreshhold(ThresholdTenths(dialog) * 10);
  // The trackbar runs from -2 to 0. A lowered priority is stored only after the player confirms
  // it, and declining still keeps the other settings.
  const int priority = static_cast<int>(SendDlgItemMessageA(dialog, kPriorityTrackbar, TBM_GETPOS, 0, 0));
  // Priority 0 is stored as well, so that a lowered priority can be undone.
  if (priority == 0 || QVMessageBoxWithParent(getStringResource(kPriorityQuestion), MB_YESNO, dialog) == IDYES)
    envSetEnginePriority(priority);
}

}  // namespace

std::string mentorThresholdText(int tenths) {
  char text[32];
  // The sign is written separately because integer division would lose it: -5 tenths gives 0 whole
  // units, yet must read -0.5.
  std::snprintf(text, sizeof text, "%s%d.%d", tenths < 0 ? "-" : "", std::abs(tenths) / 10, std::abs(tenths) % 10);
  return text;
}

INT_PTR mentorSettingsDialog(HWND owner) {
  return qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kMentorSettingsTemplate), owner, &MentorSettingsDlgProc, 0, 0);
}

INT_PTR CALLBACK MentorSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitSettings(dialog); return 1;
    case WM_HSCROLL:
      // The message arrives for both trackbars, so the handle in lParam is compared. The end of
      // tracking is passed over, which leaves the edit's text alone.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kBlunderTrackbar) && LOWORD(wParam) != kEndTracking)
        ShowThreshold(dialog, static_cast<int>(SendDlgItemMessageA(dialog, kBlunderTrackbar, TBM_GETPOS, 0, 0)));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kBlunderEdit && HIWORD(wParam) == EN_CHANGE) OnThresholdEdited(dialog);
      if (LOWORD(wParam) == IDOK) {
        StoreSettings(dialog);
        EndDialog(dialog, 0);
      }
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return 1;
    case kWindowClassQuery: return kMovableModal;
    default: return 0;
  }
}
