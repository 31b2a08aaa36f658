/*
 * Runs the challenge dialog as a view of the state behind qvlcdState(), which holds the real
 * values. User input arrives through the dialog procedure and OnCommand, which change that state
 * directly or through the qvlcd functions. Changes come back through WindowView, whose overrides
 * rewrite the controls from the state. The helpers reach the controls through one global window
 * handle, so there can be only one such dialog at a time, and they work only between WM_INITDIALOG
 * and WM_DESTROY. Position and visibility are kept by the window manager under kManagedId.
 */
#include "online_challenge_window.h"

#include <string>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "combo_box.h"
#include "online_challenges.h"
#include "online_events.h"
#include "online_games.h"
#include "online_room_service.h"
#include "online_user_texts.h"
#include "online_users.h"
#include "spin_edit.h"
#include "window_manager.h"

namespace {

using namespace challengedlg;

// The dialog procedure's answer to kWindowClassQuery.
constexpr INT_PTR kMovableModal = 4;
constexpr COLORREF kSelectedBack = 0x00FFD5B5;  // the window system's 0x00RRGGBB: a light peach
constexpr COLORREF kSelectedText = 0x02010101;  // the palette's RGB(1, 1, 1)
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;
constexpr int kMemberIndent = 19;
constexpr int kPlainIndent = 3;
// Colour items in the box's order: white (1), black (0), random (2).
constexpr UINT kColourItems[] = {1251, 1250, 1252};
// Parallel to kColourItems: the item chosen at index i stands for the colour at index i here.
// ColourItem is the inverse, so all three must change together.
constexpr uint32_t kColourOfItem[] = {kChallChallengerWhite, kChallChallengerBlack, kChallRandom};
// Strings.
constexpr UINT kMinutesLabel = 1254, kMovesLabel = 1255, kIncrementLabel = 1256;
constexpr UINT kPostLabel = 1317, kSendLabel = 1318;

// Controls seen only in post mode; kPlayerOnly holds their counterparts for player mode.
// ShowModeControls shows one list and hides the other, and a control in neither list is left
// alone.
constexpr int kPostOnly[] = {kLowestLabel, kLowest, kHighestLabel, kHighest, kAutoPost, kAcceptOther};
constexpr int kPlayerOnly[] = {kPlayerLabel, kPlayers, kWinLabel,   kLossLabel, kDrawLabel,
                               kPreviewLabel, kWin,    kLoss,       kDraw};
constexpr int kTimeRadios[] = {kMinutesPerGame, kMovesInMinutes, kFischer, kNoTimeLimit};

// Set first in OnInitDialog and cleared last in OnDestroy, because Item and the helpers built on
// it look controls up through it.
HWND gWindow = nullptr;
WNDPROC gOldPlayersProc = nullptr;

HWND Item(int id) { return GetDlgItem(gWindow, id); }
void Show(int id, bool show) { Wyndle::ShowWindow(Item(id), show ? SW_SHOW : SW_HIDE); }
void Enable(int id, bool on) { EnableWindow(Item(id), on ? TRUE : FALSE); }
void Check(int id, bool on) { CheckDlgButton(gWindow, id, on ? BST_CHECKED : BST_UNCHECKED); }
void SetText(int id, UINT string) { SetDlgItemTextA(gWindow, id, qvlString(string)); }

// Sends the range before the value, so that the value meets the new limits and not those of the
// previous time kind. The limits travel as 16-bit halves of one LPARAM, low limit in the low word.
void SetSpin(int id, int32_t low, int32_t high, uint32_t value) {
  SendMessageA(Item(id), kSpinSetRange, static_cast<WPARAM>(-1), MAKELPARAM(static_cast<uint16_t>(low), static_cast<uint16_t>(high)));
  SendMessageA(Item(id), kSpinSetValue, value, 0);
}
// Keeps the low 16 bits of the answer, so a result of 0x0001003C would be read as 60.
uint32_t SpinValue(int id) { return static_cast<uint32_t>(SendMessageA(Item(id), kSpinGetValue, 0, 0)) & 0xFFFF; }

// Any colour that is neither white nor black for the challenger selects the random item.
int ColourItem(uint32_t colour) {
  if (colour == kChallChallengerWhite) return 0;
  if (colour == kChallChallengerBlack) return 1;
  return 2;
}

// Shows the time fields that the kind needs: one for minutes per game, two for moves in minutes or
// minutes plus increment, none without a clock. The four radios are cleared first, then at most
// one is checked.
void ShowTimeControls(const _CHALLSTATE& c) {
  const uint32_t kind = c.flags & kGameTimeKindMask;
  for (int radio : kTimeRadios) Check(radio, false);
  const bool oneValue = kind == kTimeMinutesPerGame;
  const bool twoValues = kind == kTimeMinutesPlusIncrement || kind == kTimeMovesInMinutes;
  if (kind == kTimeMinutesPerGame) Check(kMinutesPerGame, true);
  if (kind == kTimeMovesInMinutes) Check(kMovesInMinutes, true);
  if (kind == kTimeMinutesPlusIncrement) Check(kFischer, true);
  if (kind == kTimeNone) Check(kNoTimeLimit, true);
  Show(kFirstLabel, oneValue || twoValues);
  Show(kFirst, oneValue || twoValues);
  Show(kSecondLabel, twoValues);
  Show(kSecond, twoValues);
  SetText(kFirstLabel, kMinutesLabel);
  SetText(kSecondLabel, kind == kTimeMovesInMinutes ? kMovesLabel : kIncrementLabel);
  SetSpin(kFirst, 1, kChallMaxTime, c.firstTime);
  // A move count starts at 1 but an increment may be 0. Kinds without a second value load 0 into
  // the hidden field and leave the state's secondTime as it is.
  SetSpin(kSecond, kind == kTimeMovesInMinutes ? 1 : 0, kChallMaxTime, twoValues ? c.secondTime : 0);
}

void ShowChallengeControls() {
  const _CHALLSTATE& c = qvlcdState().challenge;
  const bool rated = (c.flags & kGameRated) != 0;
  const bool noClock = (c.flags & kGameTimeKindMask) == kTimeNone;
  Check(kRated, rated);
  Check(kFlagFall, (c.flags & kGameFlagFallEnds) != 0);
  Check(kTakebacks, (c.flags & kGameTakebacksAllowed) != 0);
  Check(kViewers, (c.flags & kGameViewersAllowed) != 0);
  // A rated game needs a clock, so each choice locks the other: without a clock the rated box is
  // disabled, and while rated the no-limit radio is. Flag fall can be changed only in an unrated
  // game with a clock, takebacks only in an unrated one.
  Enable(kRated, !noClock);
  Enable(kNoTimeLimit, !rated);
  Enable(kFlagFall, !rated && !noClock);
  Enable(kTakebacks, !rated);
  SendMessageA(Item(kColour), CB_SETCURSEL, ColourItem(c.colour), 0);
  ShowTimeControls(c);
  SetSpin(kLowest, 0, kChallMaxRating, c.lowestRating);
  SetSpin(kHighest, 0, kChallMaxRating, c.highestRating);
}

// Adds the nicks in the order of state.players. DrawPlayer and OnPlayerChosen use a box index
// directly as an index into that list, so the two orders must stay equal.
void ShowPlayerBox() {
  const ChallengeWindowState& state = qvlcdState();
  SendMessageA(Item(kPlayers), CB_RESETCONTENT, 0, 0);
  for (const std::string& nick : state.players) {
    SendMessageA(Item(kPlayers), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick.c_str()));
  }
  SendMessageA(Item(kPlayers), CB_SETCURSEL, static_cast<WPARAM>(state.selected), 0);
  InvalidateRect(Item(kPlayers), nullptr, TRUE);
}

void ShowModeControls() {
  const bool post = qvlcdState().postMode;
  Check(kPostMode, post);
  Check(kPlayerMode, !post);
  SetText(kSend, post ? kPostLabel : kSendLabel);
  for (int id : kPostOnly) Show(id, post);
  for (int id : kPlayerOnly) Show(id, !post);
}

void ShowOptionChecks() {
  const ChallengeWindowState& state = qvlcdState();
  Check(kAutoPost, state.autoPost);
  Check(kAcceptOther, state.acceptOther);
  Check(kIgnoreAll, state.ignoreAll);
}

void ShowPreviewTexts() {
  // The texts come in the order win, loss, draw, and the ids below must follow it.
  const std::array<std::string, 3> texts = qvlcdRatingPreview();
  const int ids[] = {kWin, kLoss, kDraw};
  for (std::size_t i = 0; i < texts.size(); ++i) SetDlgItemTextA(gWindow, ids[i], texts[i].c_str());
}

// Send and Withdraw are exact opposites, so one of them is enabled at any time.
void ShowButtonStates() {
  const bool disabled = qvlcdSendDisabled();
  Enable(kSend, !disabled);
  Enable(kWithdraw, disabled);
}

class WindowView : public ChallengeWindowView {
 public:
  void ShowChallenge() override { ShowChallengeControls(); }
  void ShowButtons() override { ShowButtonStates(); }
  void ShowPlayers() override { ShowPlayerBox(); }
  void ShowMode() override { ShowModeControls(); }
  void ShowOptions() override { ShowOptionChecks(); }
  void ShowPreview() override { ShowPreviewTexts(); }
  void ShowWindow() override { qvlcdShow(gWindow, true); }
};
// A static object, so the pointer given to qvlcdSetView stays valid however often the dialog is
// made and destroyed.
WindowView gView;

// A player of the box: selected items on the window's highlight, the nick
// set in after the member mark's room.
void DrawPlayer(const DRAWITEMSTRUCT& item) {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const HBRUSH back = CreateSolidBrush(selected ? kSelectedBack : kWhite);
  Wyndle::FillRect(item.hDC, &item.rcItem, back);
  DeleteObject(back);
  const int index = static_cast<int>(item.itemID);
  const ChallengeWindowState& state = qvlcdState();
  // An empty combo box can ask for item -1; then only the background is painted. The same test
  // covers an index past a list that has since become shorter.
  if (index < 0 || index >= static_cast<int>(state.players.size())) return;
  const std::string& nick = state.players[static_cast<std::size_t>(index)];
  const _USERDATA* user = qvlulGetUserRecFromNick(nick.c_str());
  RECT text = item.rcItem;
  // A known user whose member2 is not 0xFFFFFFFF has the nick 19 pixels in, which leaves room for
  // the mark; others, and nicks not in the user list, start at 3.
  text.left += user != nullptr && user->info.member2 != 0xFFFFFFFF ? kMemberIndent : kPlainIndent;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, selected ? kSelectedText : kBlack);
  DrawTextA(item.hDC, nick.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
}

// Replaces the player box's window procedure to draw its items when WM_DRAWITEM reaches the box
// itself; everything else goes on to the old procedure.
LRESULT CALLBACK PlayersProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM && lParam != 0) {
    DrawPlayer(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CallWindowProcA(gOldPlayersProc, combo, message, wParam, lParam);
}

void PlaceFromLayout(HWND window) {
  RECT rect{};
  mwWindowInfo(kMwGetRect, kManagedId, reinterpret_cast<LONG_PTR>(&rect));
  // An empty rectangle means there is no stored place, and the dialog stays where it was created.
  // Only the position is taken over, never the size.
  if (rect.right > rect.left) {
    SetWindowPos(window, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Starts at 0, so the dialog stays hidden if the window manager writes no flag.
  int visible = 0;
  mwWindowInfo(kMwGetVisibleFlag, kManagedId, reinterpret_cast<LONG_PTR>(&visible));
  Wyndle::ShowWindow(window, visible != 0 ? SW_SHOW : SW_HIDE);
  qvlRoom().CheckMenuItem(kMenuItem, visible != 0);
}

// The order matters: the window handle must be set before any Item call, the view before the
// settings load so that updates made while loading reach the controls, and the registration before
// PlaceFromLayout, which asks for the layout by kManagedId.
BOOL OnInitDialog(HWND window) {
  gWindow = window;
  gOldPlayersProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(Item(kPlayers), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&PlayersProc)));
  // Ratings are limited to four typed characters.
  SendMessageA(Item(kLowest), EM_LIMITTEXT, 4, 0);
  SendMessageA(Item(kHighest), EM_LIMITTEXT, 4, 0);
  for (UINT text : kColourItems) SendMessageA(Item(kColour), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qvlString(text)));
  SendMessageA(Item(kColour), CB_SETCURSEL, 0, 0);
  qvlcdSetView(&gView);
  qvlcdLoadSettings(qvlcdProfile().c_str());
  qvlcdRefillPlayers();
  ShowButtonStates();
  mwWindowInfo(kMwRegister, kManagedId, reinterpret_cast<LONG_PTR>(window));
  PlaceFromLayout(window);
  Show(kIgnoreAll, false);
  return TRUE;
}

// Saves the settings, then undoes what OnInitDialog set up. The view is taken away so that later
// state changes no longer touch the controls, and gWindow goes last because restoring the player
// box still needs it.
void OnDestroy(HWND window) {
  qvlcdSaveSettings(qvlcdProfile().c_str());
  if (gOldPlayersProc != nullptr) SetWindowLongA(Item(kPlayers), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gOldPlayersProc));
  gOldPlayersProc = nullptr;
  qvlcdSetView(nullptr);
  // Unregisters only if the window manager still holds this very window under the id.
  if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwUnregister, kManagedId, 0);
  gWindow = nullptr;
}

// Flips the bit in the state and rewrites the controls from it, so the check mark follows the
// state and not the click.
void ToggleFlag(uint32_t flag) {
  qvlcdState().challenge.flags ^= flag;
  ShowChallengeControls();
}

void OnSpin(int id) {
  _CHALLSTATE& c = qvlcdState().challenge;
  const uint32_t value = SpinValue(id);
  if (id == kLowest) c.lowestRating = value;
  if (id == kHighest) c.highestRating = value;
  if (id == kFirst) c.firstTime = value;
  if (id == kSecond) c.secondTime = value;
  // Only the two time values refresh the rating preview; the rating limits do not.
  if (id == kFirst || id == kSecond) ShowPreviewTexts();
}

void OnPlayerChosen() {
  const LRESULT index = SendMessageA(Item(kPlayers), CB_GETCURSEL, 0, 0);
  const std::vector<std::string>& players = qvlcdState().players;
  // With nothing selected the index is CB_ERR (-1), and null is passed on as no player.
  qvlcdSelectPlayer(index >= 0 && index < static_cast<LRESULT>(players.size()) ? players[static_cast<std::size_t>(index)].c_str()
                                                                                : nullptr);
}

void OnColourChosen() {
  const LRESULT item = SendMessageA(Item(kColour), CB_GETCURSEL, 0, 0);
  if (item >= 0 && item < 3) qvlcdState().challenge.colour = kColourOfItem[item];
}

// Closing only hides the dialog, and only when qvlcdClose agrees; the window and its state live on
// until qvlcdDestroy.
void OnClose(HWND window) {
  if (qvlcdClose()) qvlcdShow(window, false);
}

void OnCommand(HWND window, int id, WORD code) {
  switch (id) {
    case kPostMode: return qvlcdSetPostMode(true);
    case kPlayerMode: return qvlcdSetPostMode(false);
    // Passes the opposite of the current flag and leaves the change to qvlcdSetRated, unlike the
    // plain flags below, which ToggleFlag flips in place.
    case kRated: return qvlcdSetRated((qvlcdState().challenge.flags & kGameRated) == 0);
    case kFlagFall: return ToggleFlag(kGameFlagFallEnds);
    case kTakebacks: return ToggleFlag(kGameTakebacksAllowed);
    case kViewers: return ToggleFlag(kGameViewersAllowed);
    case kAcceptOther:
      qvlcdState().acceptOther = !qvlcdState().acceptOther;
      return ShowOptionChecks();
    case kAutoPost: return qvlcdSetAutoPost(!qvlcdState().autoPost);
    case kMinutesPerGame: return qvlcdSetTimeKind(kTimeMinutesPerGame);
    case kMovesInMinutes: return qvlcdSetTimeKind(kTimeMovesInMinutes);
    case kFischer: return qvlcdSetTimeKind(kTimeMinutesPlusIncrement);
    case kNoTimeLimit: return qvlcdSetTimeKind(kTimeNone);
    case kLowest:
    case kHighest:
    case kFirst:
    case kSecond:
      // Both notifications store the value that the spin field holds at that moment; its other
      // codes are ignored.
      if (code == kSpinValueChanged || code == kSpinFormatText) OnSpin(id);
      return;
    case kPlayers:
      if (code == CBN_SELCHANGE) OnPlayerChosen();
      return;
    case kColour:
      if (code == CBN_SELCHANGE) OnColourChosen();
      return;
    case kSend: return qvlcdSendButton();
    case kWithdraw: return qvlcdRemoveChallenge();
    case kClose: return OnClose(window);
    default: return;
  }
}

}  // namespace

// Makes a modeless dialog. Whether it appears at once is decided during WM_INITDIALOG, from the
// stored layout.
HWND qvlcdCreate(HWND parent, HINSTANCE instance) {
  return CreateDialogParamA(instance, MAKEINTRESOURCEA(kTemplate), parent, &qvlcdDlg_WndProc, 0);
}

void qvlcdDestroy(HWND window) {
  if (window != nullptr) DestroyWindow(window);
}

// Shows or hides through the window manager, which finds the window by kManagedId; the handle
// serves only to raise it. The room's menu mark is kept in step.
void qvlcdShow(HWND window, bool show) {
  if (window == nullptr) return;
  mwWindowInfo(kMwShow, kManagedId, show ? kMwShowShow : kMwShowHide);
  if (show) BringWindowToTop(window);
  qvlRoom().CheckMenuItem(kMenuItem, show);
}

// Reads the state, not the check boxes, so it needs no open dialog. Returns 0 and writes neither
// value if either pointer is null.
int qvlcdGetIgnoringChallenges(HWND /*window*/, int* ignoreAll, int* acceptOther) {
  if (ignoreAll == nullptr || acceptOther == nullptr) return 0;
  *ignoreAll = qvlcdState().ignoreAll ? 1 : 0;
  *acceptOther = qvlcdState().acceptOther ? 1 : 0;
  return 1;
}

INT_PTR CALLBACK qvlcdDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window);
    case WM_CLOSE:
      OnClose(window);
      return TRUE;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off before the
      // comparison: 0xF063 still counts as SC_CLOSE (0xF060).
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      OnClose(window);
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      // Positions are stored only while this window is the registered one, so moves made before
      // registration do not overwrite the saved layout. FALSE leaves the default handling in
      // place.
      if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwStorePosition, kManagedId, lParam);
      return FALSE;
    case WM_DESTROY:
      OnDestroy(window);
      return FALSE;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}
