// The notation window's clocks and time-control texts, its replay buttons
// and timers, a jump to a clicked move and the menu of a move's
// variations. Navigation changes the game; the game's change message then
// moves the list (notation_window.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "WinControls.h"
#include "WinDrawing.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_moves.h"
#include "move_notation.h"
#include "notation_window.h"
#include "popup_menu.h"
#include "startup_standins.h"
#include "status_panes.h"
#include "win32_helpers.h"

namespace {

constexpr int kTakebackRefused = 232;
constexpr int kReplayRefused = 233;

// The last rendered clock value and text length, shared by both clocks.
long long gLastSeconds = -1000000000;
// Compared with the next text's length to decide whether the old digits must be erased.
std::size_t gLastLength = 0;

// Stopping a timer that isn't running does no harm, so callers needn't know which replay is
// active.
void KillReplayTimers(HWND window) {
  KillTimer(window, notation::kForwardTimer);
  KillTimer(window, notation::kBackwardTimer);
}

// These clock types show the time left; the others show the time used.
bool ShowsRemaining(std::uint32_t type) { return type == 1 || type == 4 || type == 5 || type == 6; }

// 0x10 is White and any other value Black. The pointer leads into the window's own data, so what
// is written through it stays.
MLPPLAYER* PanelOf(tagMLDLGDATA& data, int side) { return side == 0x10 ? &data.white : &data.black; }

void Refused(int stringId) { statSetPaneText(0, getStringResource(static_cast<UINT>(stringId))); }

void OnButton(HWND window, tagMLDLGDATA& data, tag_GAME* game, int id) {
  stopIVAImmediately();
  switch (id) {
    case notation::kStart:
      KillReplayTimers(window);
      gameHandleSetMove(game, 0, 1);
      break;
    case notation::kEnd:
      KillReplayTimers(window);
      gameHandleSetMove(game, data.moveCount, 1);
      break;
    case notation::kBack:
      KillReplayTimers(window);
      if (gameHandleTakeback(game, 1) == -1) Refused(kTakebackRefused);
      break;
    case notation::kForward:
      KillReplayTimers(window);
      if (gameHandleReplayMove(game, 1, 0) == -1) Refused(kReplayRefused);
      break;
    case notation::kPlayForwards:
      // At the last move nothing is started and no timer is touched. Otherwise the opposite timer
      // is stopped first, or the two would step against each other.
      if (data.currentPosition == data.moveCount) break;
      KillTimer(window, notation::kBackwardTimer);
      SetTimer(window, notation::kForwardTimer, notation::kReplayMilliseconds, &VCRtimerProc);
      break;
    case notation::kPlayBackwards:
      KillTimer(window, notation::kForwardTimer);
      if (data.currentPosition != 0)
        SetTimer(window, notation::kBackwardTimer, notation::kReplayMilliseconds, &VCRtimerProc);
      break;
    case notation::kStop: KillReplayTimers(window); break;
    default: break;
  }
}

// Turns the clicked row and column into a half-move position, where 0 is the start and n the
// position after n half-moves.
void mldOnListSelect(HWND window, tagMLDLGDATA& data, tag_GAME* game) {
  stopIVAImmediately();
  HWND list = GetDlgItem(window, notation::kList);
  const int whiteFirst = data.whiteFirst != 0 ? 1 : 0;
  if (data.navigationLocked != 0) {
    // The list box has already moved its selection, so it is set back to the current move's row.
    // LB_SETCURSEL sends no LBN_SELCHANGE, so this doesn't come back here.
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(mldRowOfHalfMove(data.currentPosition, whiteFirst != 0)), 0);
    return;
  }
  const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return;
  KillReplayTimers(window);
  const int x = static_cast<short>(LOWORD(data.lastMouse));
  // When White moved first, row 0 gives 1 for the white column and 2 for the black. When Black
  // moved first, the black column of row 0 gives 1.
  int target = 2 * static_cast<int>(row) + whiteFirst;
  // Black is meant only when the click lies past both the white move's width and the black
  // column's start; anything between counts as White.
  if (x >= data.whiteX + data.moveWidth && x > data.blackX) ++target;
  gameHandleSetMove(game, target, 1);
}

bool SameMove(const CHESSMOVE& a, const CHESSMOVE& b) { return a.from == b.from && a.to == b.to && a.flags == b.flags; }

}  // namespace

void mldChangeClock(HWND window, tag_GAME* game, int side, int force) {
  tagMLDLGDATA* data = mldData(window);
  if (data == nullptr || game == nullptr || (game->flags & notation::kClocksOffFlag) != 0) return;
  const bool white = side == 0x10;
  const tag_PLAYER& player = white ? game->white : game->black;
  const long long milliseconds = ShowsRemaining(player.clockType)
                                     ? static_cast<long long>(gamePlayerTimeRemaining(game, white ? 1 : 0))
                                     : static_cast<long long>(gamePlayerTimeUsed(game, white ? 1 : 0));
  // Division cuts to whole seconds (59,999 ms shows as 59), so frequent calls repaint at most once
  // per second of change.
  const long long seconds = milliseconds / 1000;
  if (seconds == gLastSeconds && force == 0) return;
  gLastSeconds = seconds;
  const std::string text = mldClockText(seconds);
  MLPCTRL& clock = PanelOf(*data, side)->clock;
  // Holds for forced calls too: an unchanged text is never repainted.
  if (text == clock.text) return;
  std::snprintf(clock.text, sizeof clock.text, "%s", text.c_str());
  // The background may stay only when the new text covers the old: same length, the side to move,
  // not forced. Going from five characters to four would leave part of the old text showing.
  const bool keepBackground = side == game->side && force == 0 && text.size() == gLastLength;
  mldRedrawClock(window, side, keepBackground ? 0 : 1);
  gLastLength = text.size();
}

void mldRedrawClock(HWND window, int side, int erase) {
  tagMLDLGDATA* data = mldData(window);
  if (data == nullptr) return;
  const MLPCTRL& clock = PanelOf(*data, side)->clock;
  // A hidden clock's text has still been stored by mldChangeClock, so it is current when the clock
  // is shown.
  if (clock.visible == 0) return;
  const RECT rect{clock.x, clock.y, clock.x + clock.width, clock.y + clock.height};
  InvalidateRect(window, &rect, erase != 0 ? TRUE : FALSE);
}

void mldUpdateClock(HWND window, int force) {
  tag_GAME* game = getCurrentGame();
  if (window == nullptr || game == nullptr) return;
  mldChangeClock(window, game, game->side, force);
  // Normally just the clock of the side to move is refreshed; with type 6, judged by White's
  // setting, the other side's is too.
  if (game->white.clockType == 6) mldChangeClock(window, game, game->side == 0x10 ? 0x20 : 0x10, force);
}

// The buffer must hold kCtrlTextSize bytes. It comes back empty when there is no game or the clock
// has no usable time.
char* mldGetTimeControlString(tag_GAME* game, char* buffer, int white) {
  if (buffer == nullptr) return buffer;
  buffer[0] = '\0';
  if (game == nullptr) return buffer;
  const tag_PLAYER& player = white != 0 ? game->white : game->black;
  const int minutes = static_cast<int>(player.clockTime / 60000);
  const int seconds = static_cast<int>(player.clockTime / 1000);
  const std::size_t size = notation::kCtrlTextSize;
  const auto text = [](int id) { return getStringResource(static_cast<UINT>(id)); };
  switch (player.clockType) {
    case 0: case 1:
      // 40 moves in 7,200,000 ms give "40/120" and the unit text; a second time of 3,600,000 ms
      // then appends " SD60".
      if (player.clockMoves != 0 && minutes != 0) {
        std::snprintf(buffer, size, "%u/%d %s", player.clockMoves, minutes, text(54));
        if (player.clockTime2 != 0) {
          const std::size_t used = std::strlen(buffer);
          std::snprintf(buffer + used, size - used, " SD%u", player.clockTime2 / 60000);
        }
      }
      break;
    case 2:
      if (seconds != 0) std::snprintf(buffer, size, "%d %s", seconds, text(55));
      break;
    case 3: case 4:
      if (minutes != 0) std::snprintf(buffer, size, "%d %s", minutes, text(56));
      break;
    case 5:
      // Here clockMoves holds milliseconds, not moves: 300,000 ms with 3000 gives "5/3" and the
      // unit text.
      if (minutes != 0) std::snprintf(buffer, size, "%d/%u %s", minutes, player.clockMoves / 1000, text(57));
      break;
    case 6:
      if (player.clockTime >= 1000) std::snprintf(buffer, size, "%s", text(58));
      break;
    // Types 7, 8 and 9 take the strings 59, 60 and 61.
    case 7: case 8: case 9: std::snprintf(buffer, size, "%s", text(59 + static_cast<int>(player.clockType) - 7)); break;
    default: break;
  }
  // The mark is only added to an existing text, so a clock without a time control never shows "
  // (R)" alone.
  if (buffer[0] != '\0' && (game->flags & notation::kRatedFlag) != 0) {
    const std::size_t used = std::strlen(buffer);
    std::snprintf(buffer + used, size - used, " (R)");
  }
  return buffer;
}

int mldStopPlaying(HWND window) {
  KillReplayTimers(window);
  return 0;
}

// While the flag is set, VCRtimerProc lets its ticks pass without a move but keeps its timer, so a
// replay goes on by itself after mldNotifyIVAStopped.
int mldNotifyIVAStarted(HWND window) {
  if (tagMLDLGDATA* data = mldData(window)) data->ivaPlaying = 1;
  return 0;
}

int mldNotifyIVAStopped(HWND window) {
  if (tagMLDLGDATA* data = mldData(window)) data->ivaPlaying = 0;
  return 0;
}

int mldEnableNavigation(HWND window, int enable) {
  for (int id : notation::kButtons) EnableWindow(GetDlgItem(window, id), enable != 0 ? TRUE : FALSE);
  // The list stays enabled; the flag makes mldOnListSelect undo each selection instead.
  if (tagMLDLGDATA* data = mldData(window)) data->navigationLocked = enable != 0 ? 0 : 1;
  return 0;
}

// Windows calls this directly for each tick, which moves one half-move. A replay that has reached
// its end stops on the following tick.
void CALLBACK VCRtimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (data == nullptr || game == nullptr) {
    KillReplayTimers(window);
    return;
  }
  if (id == notation::kForwardTimer) {
    if (data->currentPosition >= data->moveCount) {
      KillTimer(window, notation::kForwardTimer);
    } else if (data->ivaPlaying == 0) {
      gameHandleReplayMove(game, 1, 1);
    }
  } else if (id == notation::kBackwardTimer) {
    if (data->currentPosition < 1) {
      KillTimer(window, notation::kBackwardTimer);
    } else if (data->ivaPlaying == 0) {
      gameHandleTakeback(game, 1);
    }
  }
}

void mldOnContextMenu(HWND window, HWND list, LPARAM position) {
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (data == nullptr || game == nullptr || list == nullptr || data->markersEnabled == 0) return;
  KillReplayTimers(window);
  const LRESULT row = SendMessageA(list, LB_ITEMFROMPOINT, 0, position);
  // For a point outside the list LB_ITEMFROMPOINT sets the high word, which makes the value at
  // least 65536, so the row bound rejects it as well.
  if (row == LB_ERR || row < 0 || row >= static_cast<LRESULT>(data->rows.size())) return;
  const tagMLDITEM& item = *data->rows[static_cast<std::size_t>(row)];
  const int x = static_cast<short>(LOWORD(position));
  const int whiteFirst = data->whiteFirst != 0 ? 1 : 0;
  // The position after the marked move, or -1 when the click hit no marker. Row 4 gives 9 and 10
  // when White moved first, 8 and 9 when Black did.
  int p = -1;
  if (x > data->whiteX && x < data->whiteX + data->markerWidth && item.whiteHasAlternatives != 0)
    p = 2 * static_cast<int>(row) + whiteFirst;
  else if (x > data->blackX && x < data->blackX + data->markerWidth && item.blackHasAlternatives != 0)
    p = 2 * static_cast<int>(row) + (whiteFirst != 0 ? 2 : 1);
  if (p < 0) return;
  // The alternative functions take no position and work on the game's last move, so the game must
  // first stand at p.
  if (p != gameMoveCurrentIndex(game)) gameHandleSetMove(game, p, 1);
  const int alternatives = gameMoveAltCount(game);
  const CHESSMOVE* last = gameMoveGetLast(game);
  if (alternatives < 1 || last == nullptr) return;
  // A copy, because the loops below change which move is the last one.
  const CHESSMOVE remembered = *last;
  std::vector<PopupEntry> entries;
  // Each step makes the next alternative the main line; after a whole
  // cycle the remembered move is back.
  for (int step = 0; step <= alternatives; ++step) {
    CHESSMOVE* move = gameMoveNextAltSet(game);
    if (move == nullptr) continue;
    // With two alternatives the steps yield the second move, the third, then the remembered one,
    // which ends the loop with two entries and the original line restored.
    if (SameMove(*move, remembered)) break;
    char text[kMoveTextSize];
    if (gameMoveNotationString(game, p, static_cast<int>(game->notation), text) == nullptr) continue;
    PopupEntry entry{};
    entry.command = notation::kFirstVariationCommand + static_cast<int>(entries.size());
    entry.text = text;
    entries.push_back(entry);
  }
  // Puts the remembered move back if the first loop ended without reaching it; after a full cycle
  // it leaves at once.
  for (int step = 0; step <= alternatives; ++step) {
    const CHESSMOVE* now = gameMoveGetLast(game);
    if (now == nullptr || SameMove(*now, remembered)) break;
    gameMoveNextAltSet(game);
  }
  if (entries.empty()) return;
  // The signed casts keep coordinates left of or above the list negative.
  POINT screen{x, static_cast<short>(HIWORD(position))};
  ClientToScreen(list, &screen);
  // Set before the menu opens, since mldOnCommandMessage accepts only commands below this count.
  data->variationEntries = static_cast<int>(entries.size());
  showPopupMenu(entries, screen, window);
}

int mldOnSelectAltMove(HWND window, int entry) {
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (data == nullptr || game == nullptr) return -1;
  // The entry counts from 1 and applies to the game as it stands, which mldOnContextMenu left at
  // the marked move.
  gameMoveAltSet(game, entry);
  // Another main line may have other moves after it, so the list is rebuilt and both clocks are
  // forced.
  mldInitList(window);
  mldChangeClock(window, game, 0x10, 1);
  mldChangeClock(window, game, 0x20, 1);
  // With a count of 0 no variation command passes the range check until a new menu is built.
  data->variationEntries = 0;
  return 0;
}

INT_PTR mldOnCommandMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return FALSE;
  tagMLDLGDATA* data = mldData(window);
  tag_GAME* game = getCurrentGame();
  if (data == nullptr || game == nullptr) return TRUE;
  const int id = LOWORD(wParam);
  if (id == notation::kList) {
    if (HIWORD(wParam) == LBN_SELCHANGE) mldOnListSelect(window, *data, game);
    return TRUE;
  }
  // Buttons act whatever the notification code, unlike the list, which reacts to LBN_SELCHANGE
  // alone.
  if (std::find(std::begin(notation::kButtons), std::end(notation::kButtons), id) != std::end(notation::kButtons)) {
    OnButton(window, *data, game, id);
    return TRUE;
  }
  if (data->markersEnabled != 0 && id >= notation::kFirstVariationCommand &&
      id < notation::kFirstVariationCommand + data->variationEntries)
    mldOnSelectAltMove(window, id - (notation::kFirstVariationCommand - 1));
  return TRUE;
}
