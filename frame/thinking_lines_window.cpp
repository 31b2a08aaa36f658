/*
 * Shows what the engines of the current game are thinking, in a dialog with a section for each
 * side. Incoming posts and statistics set pending flags in the window's ThinkingState; the two
 * line functions then read the player's latest record, draw it and clear the flag, either at once
 * for a post or from the timer. thinkLinesDlg_DisplayOn decides which sections are visible,
 * switches the engines' output and the timer to match, and lays out the controls. Game changes
 * arrive as a message that separates or empties the lists. The state is created in WM_INITDIALOG,
 * hangs on GWL_USERDATA and is freed in WM_DESTROY, so functions test for it before use.
 */
#include "thinking_lines_window.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "CWindowManager.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "engine_records.h"
#include "environment.h"
#include "game_engine.h"
#include "game_flow.h"
#include "game_list.h"
#include "game_record.h"
#include "gui_setup.h"
#include "menu_commands.h"
#include "rooms.h"
#include "thinking_lists.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

// Carries the kind of change in wParam and the game in lParam.
constexpr UINT kGameChanged = 0x8103;
constexpr LRESULT kFloatingWindow = 5;
constexpr UINT kMenuCommand = 40034;
// wParam names the section to copy: 0 for white, 1 for black.
constexpr UINT kCopyMessage = WM_USER + 1;
constexpr UINT kWhiteText = 10105;
constexpr UINT kBlackText = 10106;
constexpr UINT kHiddenNameText = 224;
constexpr UINT kBookDepthText = 1066;
constexpr UINT kTableDepthText = 1067;
// Black's command is this number plus the section, 40212.
constexpr int kCopyWhiteCommand = 40211;
constexpr UINT kCopyLinesText = 2174;
constexpr int kTournamentMode = 6;
constexpr int kMinimumHeight = 180;
// Counted in timer ticks: three ticks of 500 ms make one request every 1.5 seconds.
constexpr int kRequestEvery = 3;

// One section's state: white's is blocks[0], black's blocks[1].
struct SectionBlock {
  // Set when a post arrives and cleared once its line is drawn. A new move clears it too, since
  // the post belongs to the position before.
  bool postPending;
  // Set when statistics arrive and cleared by the timer's drawing.
  bool statsPending;
  // True while the last row added to the list is a separator, which keeps two from following each
  // other.
  bool separator;
  std::int32_t ply;
  std::int32_t score;
};

struct ThinkingState {
  SectionBlock blocks[2];
  // Set between the beginning and the end of a jump through the game, so that the changes in
  // between leave the lists alone.
  bool frozen;
};

// The process's tick counter that paces the statistics requests.
int gTicks = 0;

// Null for a null window, before OnInit has stored the state and after OnDestroy has cleared it.
ThinkingState* StateOf(HWND window) {
  return window != nullptr ? reinterpret_cast<ThinkingState*>(GetWindowLongA(window, GWL_USERDATA)) : nullptr;
}

// The section of a role: 0 for white (role 1), 1 for black (role 0), -1
// for any other role.
int SectionOf(int role) { return role == kRoleWhite ? 0 : role == kRoleBlack ? 1 : -1; }
HWND LinesOf(HWND window, int section) { return GetDlgItem(window, section == 0 ? kThinkWhiteLines : kThinkBlackLines); }
HWND StatsOf(HWND window, int section) { return GetDlgItem(window, section == 0 ? kThinkWhiteStats : kThinkBlackStats); }
HWND LabelOf(HWND window, int section) { return GetDlgItem(window, section == 0 ? kThinkWhiteLabel : kThinkBlackLabel); }
tag_PLAYER* PlayerOf(tag_GAME* game, int section) { return section == 0 ? &game->white : &game->black; }

// Being visible is not enough: the window must also be the one registered with the window manager.
bool Visible(HWND window) {
  return window != nullptr && mwGetWindow(kMwThinkingLinesWindow) == window && Wyndle::IsWindowVisible(window);
}

bool IsEngine(const tag_PLAYER& player) { return player.type == kPlayerComputer; }

// A section is shown for an engine player, in the tournament room only in
// a game between two engines.
bool SectionWanted(tag_GAME* game, int section) {
  if (!IsEngine(*PlayerOf(game, section))) return false;
  return roomGetMode() != kTournamentMode || IsEngine(*PlayerOf(game, 1 - section));
}

// The hint in front of a line: the move the player expects, unless it is on move.
const char* HintOf(tag_GAME* game, tag_PLAYER* player) {
  if (player->hintMove.notation[0] == '\0' || gamePlayerOnMove(game) == player) return nullptr;
  return player->hintMove.notation;
}

// For an engine that gameEngineIsMontrel accepts, two special ply values stand for book and table
// moves and become words; they must be tested before thinkDepthText formats the rest. Other
// engines get the bare number.
std::string DepthText(const tag_PLAYER& player, std::int32_t ply) {
  if (!gameEngineIsMontrel(&player)) return std::to_string(ply);
  if (ply == kThinkBookPly) return getStringResource(kBookDepthText);
  if (ply == kThinkTablePly) return getStringResource(kTableDepthText);
  return thinkDepthText(ply);
}

int LabelHeight(HWND label) {
  RECT rect{};
  GetWindowRect(label, &rect);
  return rect.bottom - rect.top;
}

void Layout(HWND window, int width, int height) {
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return;
  bool shown[2];
  int count = 0;
  for (int section = 0; section < 2; ++section) {
    // Reads the visibility of the controls themselves, so sections have to be shown or hidden
    // before the layout runs.
    shown[section] = Wyndle::IsWindowVisible(LinesOf(window, section)) != 0;
    count += shown[section] ? 1 : 0;
  }
  const int labelHeight = LabelHeight(LabelOf(window, 0));
  const int statsHeight = thinkListOneRowHeight(StatsOf(window, 0));
  // Above and below: the margins, both labels and the divider; each shown
  // section: its lines, its statistics and the gaps between them.
  const int fixed = 3 + 2 * (labelHeight + 1) + 7 + 3;
  // The shown sections share what is left. At height 300 with labels of 14 and statistics of 18,
  // fixed is 43; two sections get (300 - 43 - 44) / 2 - 1 = 105 each, a single one 234. The test
  // for 0 avoids a division by zero, and 20 is the least height even when the window is too low.
  const int linesHeight = count == 0 ? 0 : std::max(20, (height - fixed - count * (statsHeight + 4)) / count - 1);
  int y = 3;
  // Places one section at y and moves y past it. The label is placed even when the section is
  // hidden, so such a section shrinks to its label and the next one moves up.
  const auto place = [&](int section) {
    Wyndle::MoveWindow(LabelOf(window, section), 5, y, width - 10, labelHeight, TRUE);
    y += labelHeight + 1;
    if (!shown[section]) return;
    Wyndle::MoveWindow(LinesOf(window, section), 5, y, width - 10, linesHeight, TRUE);
    y += linesHeight + 1;
    Wyndle::MoveWindow(StatsOf(window, section), 5, y, width - 10, statsHeight, TRUE);
    y += statsHeight + 3;
    // Aligned after both lists have been moved to their new size.
    thinkListAlign(LinesOf(window, section));
    thinkListAlign(StatsOf(window, section));
  };
  place(0);
  // The divider, 4 high, sits in a strip of 7: one pixel above it and two below.
  Wyndle::MoveWindow(GetDlgItem(window, kThinkDivider), 0, y + 1, width, 4, TRUE);
  y += 7;
  place(1);
}

tagSIZE MinimumSize(HWND window) {
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return tagSIZE{10, kMinimumHeight};
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, hChessFont);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The old font goes back into the device context before the context is released; hChessFont is
  // shared and must not stay selected.
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  const int line = metrics.tmHeight + metrics.tmExternalLeading;
  const int labels = LabelHeight(LabelOf(window, 0));
  RECT white{}, black{};
  GetWindowRect(LabelOf(window, 0), &white);
  GetWindowRect(LabelOf(window, 1), &black);
  const int width = std::max<int>(5, std::max(white.right - white.left, black.right - black.left) + 10) + 5;
  // Room for one text line and a label in each section. A line of 16 and labels of 14 give 36 + 33
  // = 69, so the floor of 180 decides until the font gets much larger.
  const int height = std::max(kMinimumHeight, (line + labels + 6) + (line + labels + 3));
  return tagSIZE{width, height};
}

void SetLabels(HWND window, tag_GAME* game) {
  for (int section = 0; section < 2; ++section) {
    const tag_PLAYER& player = *PlayerOf(game, section);
    const std::string colour = getStringResource(section == 0 ? kWhiteText : kBlackText);
    char text[400];
    // A hidden name leaves only the colour, as in "White:"; otherwise the label reads "name
    // (White):". snprintf cuts anything beyond 399 characters.
    if (player.hideName != 0)
      std::snprintf(text, sizeof text, "%s:", colour.c_str());
    else
      std::snprintf(text, sizeof text, "%s (%s):", player.name, colour.c_str());
    SetWindowTextA(LabelOf(window, section), text);
  }
}

void CopyList(HWND window, int section) {
  if (StateOf(window) != nullptr) thinkListToClipboard(thinkListCopyText(LinesOf(window, section)));
}

void OnTimer(HWND window) {
  tag_GAME* game = getCurrentGame();
  if (!Visible(window) || game == nullptr) return;
  // Ticks count only while the window is visible and a game exists. The first and second tick only
  // draw; the third also sends the request and starts the count again.
  const bool request = ++gTicks >= kRequestEvery;
  if (request) gTicks = 0;
  for (int section = 0; section < 2; ++section) {
    tag_PLAYER* player = PlayerOf(game, section);
    if (!IsEngine(*player)) continue;
    // Both calls return at once when nothing is pending, so a tick without news costs little. A
    // post that could not be drawn earlier gets another try here.
    thinkLinesDlgAddPostLine(window, player->role);
    thinkLinesDlgAddUpdateLine(window, player->role);
    if (request) gameEnginePeriodicUpdate(player);
  }
}

void OnGameChanged(HWND window, int kind, tag_GAME* game) {
  ThinkingState* state = StateOf(window);
  if (state == nullptr || !Visible(window)) return;
  // The jump's begin and end are handled before the frozen test below, which would otherwise
  // swallow the end and leave the window frozen.
  if (kind == gamechange::kJumpBegins) state->frozen = true;
  if (kind == gamechange::kJumpEnds) {
    state->frozen = false;
    for (int section = 0; section < 2; ++section) {
      thinkListClear(LinesOf(window, section));
      thinkListClear(StatsOf(window, section));
    }
  }
  // Relies on the order of the kinds: those numbered above kReplay need nothing here.
  if (state->frozen || kind > gamechange::kReplay) return;
  switch (kind) {
    case gamechange::kResumed:
      for (int section = 0; section < 2; ++section) {
        thinkLinesDlg_AddSeparator(window, section == 0 ? kRoleWhite : kRoleBlack);
        // Drops pending output from before the pause but keeps the separator flag, which
        // AddSeparator has just brought up to date with the list.
        state->blocks[section] = SectionBlock{false, false, state->blocks[section].separator, 0, 0};
      }
      thinkLinesDlg_DisplayOn(window, game, mwGetVisibility(kMwThinkingLinesWindow) != 0, true);
      break;
    case gamechange::kNewMove:
    case gamechange::kNewMoveDropped:
    case gamechange::kReplay:
      for (int section = 0; section < 2; ++section) {
        thinkLinesDlg_AddSeparator(window, section == 0 ? kRoleWhite : kRoleBlack);
        // An undrawn post was computed for the position before the move, and below the separator
        // it would seem to belong to the new one. Pending statistics stay, as their row is simply
        // overwritten.
        state->blocks[section].postPending = false;
      }
      break;
    // The lines lead on from a position that has been taken back, so they are removed rather than
    // separated.
    case gamechange::kTakeback:
      for (int section = 0; section < 2; ++section) {
        thinkListClear(LinesOf(window, section));
        thinkListClear(StatsOf(window, section));
      }
      break;
    default: break;
  }
}

void OnContextMenu(HWND window, LPARAM point) {
  tag_CWMENU* menu = thinkContextMenu(true);
  // Screen coordinates are signed: on a monitor left of the main one the low word 0xFFF6 means
  // -10, not 65526, which the casts to short preserve.
  const POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  for (int section = 0; section < 2; ++section) {
    HWND list = LinesOf(window, section);
    RECT rect{};
    GetWindowRect(list, &rect);
    // Offers copying only for the visible list under the pointer, with the command number telling
    // the section.
    if (Wyndle::IsWindowVisible(list) && Wyndle::PtInRect(&rect, at)) thinkMenuItem(menu, kCopyWhiteCommand + section, kCopyLinesText);
  }
  thinkTrackContextMenu(menu, point);
}

// Closing only hides the window through the window manager; the dialog and its state live on. The
// menu's check mark is toggled along with it so that the two stay in step.
void CloseBox() {
  mwWindowInfo(kMwShow, kMwThinkingLinesWindow, kMwShowToggle);
  toggleMenuItemCheck(hWndApp, kMenuCommand);
}

void OnInit(HWND window) {
  if (StateOf(window) == nullptr) {
    // The braces zero everything: nothing pending, no separator, not frozen. If memory runs out,
    // the window is left unregistered and the functions that need the state do nothing.
    auto* state = new (std::nothrow) ThinkingState{};
    if (state == nullptr) return;
    SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  mwWindowInfo(kMwRegister, kMwThinkingLinesWindow, reinterpret_cast<LONG_PTR>(window));
  RECT place{};
  mwWindowInfo(kMwGetRect, kMwThinkingLinesWindow, reinterpret_cast<LONG_PTR>(&place));
  // An empty rectangle leaves the dialog where it was created. SetWindowPos sends
  // WM_WINDOWPOSCHANGED before it returns, and its handler needs the state stored above.
  if (!IsRectEmpty(&place))
    SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  for (int section = 0; section < 2; ++section) {
    thinkListInitLines(LinesOf(window, section));
    thinkListInitStats(StatsOf(window, section));
  }
}

void OnDestroy(HWND window) {
  toggleMenuItemCheck(hWndApp, kMenuCommand);
  if (tag_GAME* game = getCurrentGame()) {
    // Tells both players' engines to stop posting before the window's state goes away.
    gameEngineShowThinking(&game->black, 0);
    gameEngineShowThinking(&game->white, 0);
  }
  KillTimer(window, kThinkTimer);
  delete StateOf(window);
  // Clearing the slot makes StateOf answer null for messages that still arrive, instead of a
  // pointer to freed memory.
  SetWindowLongA(window, GWL_USERDATA, 0);
  // Unregisters only itself; another window registered in its place is left alone.
  if (mwGetWindow(kMwThinkingLinesWindow) == window) mwWindowInfo(kMwUnregister, kMwThinkingLinesWindow, 0);
}

}  // namespace

int thinkLinesDlgCreate(HWND parent, HINSTANCE module) {
  if (parent == nullptr || module == nullptr) return -1;
  // OnInit has already run when this call returns, since WM_INITDIALOG is sent during creation.
  HWND window = CreateDialogParamA(module, MAKEINTRESOURCEA(132), parent, &thinkLinesDlgProc, 0);
  return window != nullptr ? 0 : static_cast<int>(GetLastError());
}

// A null or already destroyed window is accepted and does nothing.
int thinkLinesDlgDestroy(HWND window) {
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  return 0;
}

int thinkLinesDlgAddPost(HWND window, const GUID* gameId, int role, int /*flag*/) {
  ThinkingState* state = StateOf(window);
  const int section = SectionOf(role);
  if (state == nullptr || section < 0 || getGameFromID(gameId) == nullptr || !Visible(window)) return -1;
  // The flag must be set first, because the drawing call does nothing without it. That call's
  // result is not passed on: if the line cannot be drawn yet, the flag stays set for the timer.
  state->blocks[section].postPending = true;
  thinkLinesDlgAddPostLine(window, role);
  return 0;
}

int thinkLinesDlgAddUpdate(HWND window, const GUID* gameId, int role) {
  ThinkingState* state = StateOf(window);
  const int section = SectionOf(role);
  if (state == nullptr || section < 0 || getGameFromID(gameId) == nullptr || !Visible(window)) return -1;
  // Several updates between two ticks end in one drawing, which shows the player's latest
  // statistics.
  state->blocks[section].statsPending = true;
  return 0;
}

// Answers -1 without state or for an unknown role and -2 without a current game. 0 means only that
// nothing failed, not that a line was drawn.
int thinkLinesDlgAddPostLine(HWND window, int role) {
  ThinkingState* state = StateOf(window);
  const int section = SectionOf(role);
  if (state == nullptr || section < 0) return -1;
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return -2;
  SectionBlock& block = state->blocks[section];
  tag_PLAYER* player = PlayerOf(game, section);
  const ENGINE_POST& post = player->lastPost;
  // A post with time 0 is not drawn but stays pending, so a later record for the same player can
  // still be shown.
  if (!block.postPending || post.time == 0) return 0;
  block.ply = post.ply;
  block.score = post.score;
  HWND list = LinesOf(window, section);
  thinkListTrimToPage(list);
  const bool own = gameEngineIsMontrel(player);
  std::string line;
  if (post.pv[0] != '\0') {
    line = own ? thinkLineText(game, HintOf(game, player), post.pv, envGetNotation()) : std::string(post.pv);
    if (own && line.empty()) return 0;  // no move yet: the next tick tries again
    // Keeps the first line of the text: "e4 e5\rNf3" becomes "e4 e5". Without a carriage return,
    // find answers npos and substr keeps everything.
    line = line.substr(0, line.find('\r'));
  }
  thinkListAppend(list, {thinkTimeText(post.time), DepthText(*player, post.ply), thinkScoreText(post.score, own),
                         std::to_string(static_cast<int>(post.nodes)), line});
  // A real line now ends the list, so the next move may add a separator again.
  block.separator = false;
  block.postPending = false;
  return 0;
}

// Unlike a post, the statistics replace the section's single row. The depth goes straight to
// thinkDepthText, without the words for book and table used in the lines. Results are the same as
// for thinkLinesDlgAddPostLine.
int thinkLinesDlgAddUpdateLine(HWND window, int role) {
  ThinkingState* state = StateOf(window);
  const int section = SectionOf(role);
  if (state == nullptr || section < 0) return -1;
  tag_GAME* game = getCurrentGame();
  if (game == nullptr) return -2;
  SectionBlock& block = state->blocks[section];
  tag_PLAYER* player = PlayerOf(game, section);
  const ENGINE_STAT& stat = player->lastStat;
  if (!block.statsPending || stat.time == 0) return 0;
  const bool own = gameEngineIsMontrel(player);
  const std::string current = own ? thinkCurrentMoveText(game, HintOf(game, player), stat.currentMove, envGetNotation())
                                  : std::string(stat.currentMove);
  thinkListSetStats(StatsOf(window, section),
                    {thinkTimeText(stat.time), own ? thinkDepthText(stat.depth) : std::to_string(stat.depth),
                     std::to_string(static_cast<int>(stat.nodes)), std::to_string(stat.movesLeft),
                     std::to_string(stat.totalMoves), current});
  block.statsPending = false;
  return 0;
}

int thinkLinesDlg_AddSeparator(HWND window, int role) {
  ThinkingState* state = StateOf(window);
  const int section = SectionOf(role);
  if (state == nullptr || section < 0) return -1;
  if (getCurrentGame() == nullptr) return -2;
  SectionBlock& block = state->blocks[section];
  // Two moves with no line between them leave one separator, not two.
  if (block.separator) return 0;
  HWND list = LinesOf(window, section);
  thinkListTrimToPage(list);
  // One cell for each of the five columns that thinkLinesDlgAddPostLine fills.
  thinkListAppend(list, {kSeparatorText, kSeparatorText, kSeparatorText, kSeparatorText, kSeparatorText});
  block.separator = true;
  return 0;
}

void thinkLinesDlg_DisplayOn(HWND window, tag_GAME* game, bool show, bool clear) {
  if (StateOf(window) == nullptr || game == nullptr) return;
  SetLabels(window, game);
  bool any = false;
  for (int section = 0; section < 2; ++section) {
    tag_PLAYER* player = PlayerOf(game, section);
    const bool shown = show && SectionWanted(game, section);
    any = any || shown;
    Wyndle::ShowWindow(LinesOf(window, section), shown ? SW_SHOW : SW_HIDE);
    Wyndle::ShowWindow(StatsOf(window, section), shown ? SW_SHOW : SW_HIDE);
    // An engine's output follows its section's visibility. A hidden engine's lines are kept unless
    // clear is set, and a player that is no engine is never switched on or off.
    if (shown) {
      gameEngineShowThinking(player, 1);
    } else if (IsEngine(*player)) {
      if (clear) thinkListClear(LinesOf(window, section));
      gameEngineShowThinking(player, 0);
    }
  }
  RECT rect{};
  GetWindowRect(window, &rect);
  const tagSIZE least = MinimumSize(window);
  // Only ever enlarges: a window of 300 by 150 with a least size of 200 by 180 becomes 300 by 180.
  // SetWindowPos leads back into this function through WM_WINDOWPOSCHANGED before it returns.
  if (rect.right - rect.left < least.cx || rect.bottom - rect.top < least.cy) {
    // Holds left, top, width and height, not right and bottom, and is passed to the window manager
    // in that form too.
    int place[4] = {static_cast<int>(rect.left), static_cast<int>(rect.top),
                    static_cast<int>(std::max<LONG>(rect.right - rect.left, least.cx)),
                    static_cast<int>(std::max<LONG>(rect.bottom - rect.top, least.cy))};
    SetWindowPos(window, nullptr, place[0], place[1], place[2], place[3], SWP_NOZORDER | SWP_NOACTIVATE);
    mwWindowInfo(kMwSetRect, kMwThinkingLinesWindow, reinterpret_cast<LONG_PTR>(place));
  }
  RECT client{};
  GetClientRect(window, &client);
  Layout(window, client.right, client.bottom);
  // Trimmed after the layout, which may have changed how many rows a list can show.
  for (int section = 0; section < 2; ++section) thinkListTrimToPage(LinesOf(window, section));
  // Setting the timer again under the same number replaces the running one and restarts its
  // period, so repeated calls never add a second timer.
  if (any)
    SetTimer(window, kThinkTimer, kThinkTimerPeriod, nullptr);
  else
    KillTimer(window, kThinkTimer);
}

bool thinkLinesDlgSectionShown(HWND window, int role) {
  const int section = SectionOf(role);
  return StateOf(window) != nullptr && section >= 0 && Wyndle::IsWindowVisible(window) &&
         Wyndle::IsWindowVisible(LinesOf(window, section));
}

INT_PTR CALLBACK thinkLinesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInit(window); return 1;
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE: Layout(window, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_GETMINMAXINFO: {
      const tagSIZE least = MinimumSize(window);
      // Keeps the user from dragging the window below the size that DisplayOn would enforce.
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{least.cx, least.cy};
      return 0;
    }
    case WM_CONTEXTMENU: OnContextMenu(window, lParam); return 0;
    case kGameChanged: OnGameChanged(window, static_cast<int>(wParam), reinterpret_cast<tag_GAME*>(lParam)); return 0;
    // lParam is 0 when ShowWindow caused the message and 1 when the owner is being minimised; both
    // keep the lines. Higher status codes empty the engine sections that are hidden.
    case WM_SHOWWINDOW: thinkLinesDlg_DisplayOn(window, getCurrentGame(), wParam != 0, lParam > 1); return 0;
    case WM_WINDOWPOSCHANGED:
      // Passes clear as false, so moving or resizing the window never loses lines.
      thinkLinesDlg_DisplayOn(window, getCurrentGame(), Wyndle::IsWindowVisible(window) != 0, false);
      if (mwGetWindow(kMwThinkingLinesWindow) == window) mwWindowInfo(kMwStorePosition, kMwThinkingLinesWindow, lParam);
      return 0;
    case WM_CLOSE: CloseBox(); return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself, so they are masked off before comparing.
      // Answering 0 leaves the other commands to the default handling, while 1 keeps it from
      // closing the dialog.
      if ((wParam & 0xFFF0) != SC_CLOSE) return 0;
      CloseBox();
      return 1;
    case WM_TIMER:
      if (wParam == kThinkTimer) OnTimer(window);
      return 0;
    // Characters typed here go on to the main window.
    case WM_CHAR: PostMessageA(hWndApp, message, wParam, lParam); return 0;
    case kCopyMessage:
      // wParam is unsigned, so this one comparison admits just the two sections.
      if (wParam <= 1) CopyList(window, static_cast<int>(wParam));
      return 0;
    case kWindowClassQuery: return kFloatingWindow;
    default: return 0;
  }
}
