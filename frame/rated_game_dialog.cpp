/*
 * Runs two modal dialogs: one edits g_rRated and the kept time controls, the other picks an
 * adjourned game by name. runRatedGameDialog puts a RatedDialog on its stack and publishes it
 * through gRated, which the dialog procedure and its helpers use until the dialog ends.
 * OnInitDialog copies the settings into the controls, OnCommand answers the buttons, and OnOk
 * copies the controls back and ends with 1. The four time types share two number boxes, so the
 * boxes are read before they are relabelled. The list dialog gets a ListChoice through lParam and
 * leaves the chosen name in it.
 */
#include "rated_game_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "cursors.h"
#include "dialog_utilities.h"
#include "personality_list.h"
#include "personality_selection.h"
#include "player_services.h"
#include "rated_play.h"
#include "rooms.h"
#include "text_field.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

// The skinned toolkit's combo box and number box messages (its own
// headers meet the game records' GUID).
constexpr UINT CB_ADDSTRING = 0x0143, CB_GETCURSEL = 0x0147, CB_GETCOUNT = 0x0146, CB_SETCURSEL = 0x014E,
               CB_GETLBTEXT = 0x0148;
constexpr WORD CBN_SELCHANGE = 1;
constexpr UINT kSpinSetRange = 0x8651, kSpinGetValue = 0x8653, kSpinSetValue = 0x8654;
constexpr INT_PTR kMovableModal = 4;
constexpr WPARAM kCloseCommand = 0xF060, kCloseCommandAlt = 0xF160;

// "RATED_GAME".
constexpr char kDialog[] = "RATED_GAME";
constexpr int kUserRating = 1041, kColour = 3067, kOpponents = 1178, kChoose = 3061, kRandom = 723, kHidden = 724;
constexpr int kFirstLabel = 3072, kFirstBox = 3073, kSecondLabel = 3074, kSecondBox = 3075;
constexpr int kSuddenDeath = 1620, kSuddenDeathBox = 1630, kSuddenDeathUnit = 1632;
// The position in this array is the time type itself: OnCommand passes the index to ShowTimeType,
// which ticks the button whose index equals the type. Reordering the buttons would change their
// meaning.
constexpr int kTimeButtons[] = {3076, 3077, 3078, 3079};
constexpr int kWinChange = 3063, kLossChange = 3064, kDrawChange = 3065;
constexpr int kOk = 3082, kCancel = 3084, kHelp = 40;
constexpr UINT kTitle = 1253, kFirstColour = 1250;
constexpr UINT kMinutesLabel = 1254, kMovesLabel = 1255, kBonusLabel = 1256, kSecondsLabel = 1257, kInMinutesLabel = 1258;
// A user with fewer than 20 rated games may choose opponents only up to 400 points above the own
// rating; see OnChoose.
constexpr int kProvisionalGames = 20, kProvisionalReach = 400;

// "IDD_CHOOSE_FROM_LIST".
constexpr char kListDialog[] = "IDD_CHOOSE_FROM_LIST";
constexpr int kList = 1100;
constexpr UINT kListTitle = 420;

// The state of one open set-up dialog. The opponents stand in the same order as the combo box's
// lines, so one index serves both.
struct RatedDialog {
  HWND dialog = nullptr;
  std::vector<PersonalityListEntry> opponents;
};
// Points to a local of runRatedGameDialog, so it is valid only while that call runs; being
// non-null also marks the dialog as open.
RatedDialog* gRated = nullptr;
HWND gListDialog = nullptr;

int SpinValue(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, kSpinGetValue, 0, 0)); }
// The range is set first, then the value clamped to it, so kept settings outside the range still
// give a valid box: a value of 2 with a minimum of 5 shows 5, and 1200 shows 999.
void SetSpin(HWND dialog, int id, int value, int minimum) {
  SendDlgItemMessageA(dialog, id, kSpinSetRange, static_cast<WPARAM>(-1), MAKELONG(minimum, 999));
  SendDlgItemMessageA(dialog, id, kSpinSetValue, static_cast<WPARAM>(std::clamp(value, minimum, 999)), 0);
}
void Show(HWND dialog, int id, bool shown) { Wyndle::ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }
bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

const _USER_PROFILE* User() { return playerServices().currentUserProfile(); }
int UserRating() { return User() != nullptr ? User()->rating : 0; }

// ---- Time controls ----

void GetCurrentUISettings(HWND dialog) {
  RatedTimeControls& time = ratedTimeControls();
  switch (g_rRated.timeType) {
    case ratedtime::kMinutesPerGame: time.minutes = SpinValue(dialog, kFirstBox); break;
    case ratedtime::kMovesInMinutes:
      time.moves = SpinValue(dialog, kFirstBox);
      time.minutesPerMoves = SpinValue(dialog, kSecondBox);
      // Zero stands for no sudden death; ShowTimeType reads it back as an unticked box.
      time.suddenDeathMinutes = Ticked(dialog, kSuddenDeath) ? SpinValue(dialog, kSuddenDeathBox) : 0;
      break;
    case ratedtime::kFischer:
      time.fischerMinutes = SpinValue(dialog, kFirstBox);
      time.fischerBonus = SpinValue(dialog, kSecondBox);
      break;
    case ratedtime::kHourglass: time.hourglassSeconds = SpinValue(dialog, kFirstBox); break;
    default: break;
  }
}

// Brings the shared controls to a common start: all seven hidden, then the first box shown with
// the minutes label. Types that count something else relabel it afterwards, and the second box and
// sudden death appear only where a type asks for them.
void ResetTimeOptionsUI(HWND dialog) {
  for (int id : {kFirstLabel, kFirstBox, kSecondLabel, kSecondBox, kSuddenDeath, kSuddenDeathBox, kSuddenDeathUnit})
    Show(dialog, id, false);
  SetDlgItemTextA(dialog, kFirstLabel, getStringResource(kMinutesLabel));
  Show(dialog, kFirstLabel, true);
  Show(dialog, kFirstBox, true);
}

void ShowSecondBox(HWND dialog, UINT label, int value) {
  SetDlgItemTextA(dialog, kSecondLabel, getStringResource(label));
  SetSpin(dialog, kSecondBox, value, 1);
  Show(dialog, kSecondLabel, true);
  Show(dialog, kSecondBox, true);
}

// Only the visibility follows the tick. The number box was already filled by ShowTimeType, so
// ticking reveals a usable value.
void ShowSuddenDeath(HWND dialog) {
  const bool ticked = Ticked(dialog, kSuddenDeath);
  Show(dialog, kSuddenDeathBox, ticked);
  Show(dialog, kSuddenDeathUnit, ticked);
}

// Shows the boxes of a time type with the kept values and ticks its
// button.
void ShowTimeType(HWND dialog, std::int32_t type) {
  const RatedTimeControls& time = ratedTimeControls();
  ResetTimeOptionsUI(dialog);
  switch (type) {
    case ratedtime::kMovesInMinutes:
      SetDlgItemTextA(dialog, kFirstLabel, getStringResource(kMovesLabel));
      SetSpin(dialog, kFirstBox, time.moves, 1);
      ShowSecondBox(dialog, kInMinutesLabel, time.minutesPerMoves);
      Show(dialog, kSuddenDeath, true);
      CheckDlgButton(dialog, kSuddenDeath, time.suddenDeathMinutes > 0 ? BST_CHECKED : BST_UNCHECKED);
      // With no sudden death kept, 40 waits in the hidden box as the proposal for when the user
      // ticks it.
      SetSpin(dialog, kSuddenDeathBox, time.suddenDeathMinutes > 0 ? time.suddenDeathMinutes : 40, 1);
      ShowSuddenDeath(dialog);
      break;
    case ratedtime::kFischer:
      SetSpin(dialog, kFirstBox, time.fischerMinutes, 1);
      ShowSecondBox(dialog, kBonusLabel, time.fischerBonus);
      break;
    case ratedtime::kHourglass:
      SetDlgItemTextA(dialog, kFirstLabel, getStringResource(kSecondsLabel));
      SetSpin(dialog, kFirstBox, time.hourglassSeconds, 5);
      break;
    // An unknown type from the settings becomes minutes per game. The type itself is rewritten, so
    // that the ticked button and the stored setting agree with the boxes.
    default:
      type = ratedtime::kMinutesPerGame;
      SetSpin(dialog, kFirstBox, time.minutes, 1);
      break;
  }
  for (int i = 0; i < 4; ++i) CheckDlgButton(dialog, kTimeButtons[i], i == type ? BST_CHECKED : BST_UNCHECKED);
  // Stored last, once the boxes hold the new type's values, because GetCurrentUISettings goes by
  // this field to decide what they mean.
  g_rRated.timeType = type;
}

// ---- Opponent and expected changes ----

int SelectedOpponent(HWND dialog) {
  // Without a selection the combo box answers a negative index. That, and an index beyond the
  // opponents, becomes -1, so callers need only test for zero or more before indexing.
  const LRESULT index = SendDlgItemMessageA(dialog, kOpponents, CB_GETCURSEL, 0, 0);
  return index >= 0 && index < static_cast<LRESULT>(gRated->opponents.size()) ? static_cast<int>(index) : -1;
}

// UpdateRatings must give at least three texts, in the order win, loss, draw.
void ShowExpectedChanges(HWND dialog, bool hide, int opponentRating) {
  const std::vector<std::string> shown = UpdateRatings(hide, opponentRating);
  SetDlgItemTextA(dialog, kWinChange, shown[0].c_str());
  SetDlgItemTextA(dialog, kLossChange, shown[1].c_str());
  SetDlgItemTextA(dialog, kDrawChange, shown[2].c_str());
}

// A random opponent is not known yet, so the changes are asked for as hidden, with rating 0. With
// neither a random opponent nor a selection the old texts stay.
void OpponentChanged(HWND dialog) {
  const int index = SelectedOpponent(dialog);
  if (Ticked(dialog, kRandom)) ShowExpectedChanges(dialog, true, 0);
  else if (index >= 0) ShowExpectedChanges(dialog, false, gRated->opponents[static_cast<std::size_t>(index)].rating);
}

// Adds the lines in the order of the vector and selects the opponent named in the settings. If the
// name is not found, the first line is selected; if it occurs twice, the last one.
void FillOpponents(HWND dialog) {
  gRated->opponents = ratedGameOpponents();
  int selected = 0;
  for (std::size_t i = 0; i < gRated->opponents.size(); ++i) {
    const std::string text = ratedOpponentText(gRated->opponents[i]);
    SendDlgItemMessageA(dialog, kOpponents, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (std::strcmp(gRated->opponents[i].name, g_rRated.opponentName) == 0) selected = static_cast<int>(i);
  }
  SendDlgItemMessageA(dialog, kOpponents, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Drawing at random and choosing exclude each other: the tick hides the list and disables the
// choose button, while the hidden-opponent box can be used only with it. The expected changes
// follow, as they depend on the same tick.
void ShowRandomChoice(HWND dialog) {
  const bool random = Ticked(dialog, kRandom);
  Show(dialog, kOpponents, !random);
  EnableWindow(GetDlgItem(dialog, kChoose), random ? FALSE : TRUE);
  EnableWindow(GetDlgItem(dialog, kHidden), random ? TRUE : FALSE);
  OpponentChanged(dialog);
}

void OnChoose(HWND dialog) {
  const int kids = roomGetMode() == roomid::kKids ? 1 : 0;
  const _USER_PROFILE* user = User();
  // For example, a rating of 1200 after 12 rated games gives a maximum of 1600. From 20 games on,
  // or without a profile, 0 is passed.
  const int maximum = user != nullptr && user->ratedGames < kProvisionalGames ? user->rating + kProvisionalReach : 0;
  char name[260] = {};
  if (DoSelectPersonality(dialog, name, 0, kids, 0, maximum, sizeof name) == 0) return;
  // The name chosen is looked up among the opponents; if it is not there, the selection stays as
  // it was.
  for (std::size_t i = 0; i < gRated->opponents.size(); ++i) {
    if (std::strcmp(gRated->opponents[i].name, name) != 0) continue;
    SendDlgItemMessageA(dialog, kOpponents, CB_SETCURSEL, i, 0);
    OpponentChanged(dialog);
    return;
  }
}

// The order matters at the end: ShowRandomChoice reads the random tick and the selected opponent
// to show the expected changes, so the list must be filled and the tick set before it.
void OnInitDialog(HWND dialog) {
  curSetCursor(dialog, 0);
  gRated->dialog = dialog;
  for (UINT i = 0; i < 3; ++i)
    SendDlgItemMessageA(dialog, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(getStringResource(kFirstColour + i)));
  SendDlgItemMessageA(dialog, kColour, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(g_rRated.colour, 0, 2)), 0);
  SetDlgItemTextA(dialog, kUserRating, std::to_string(UserRating()).c_str());
  FillOpponents(dialog);
  CheckDlgButton(dialog, kRandom, g_rRated.randomOpponent != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kHidden, g_rRated.hiddenOpponent != 0 ? BST_CHECKED : BST_UNCHECKED);
  ShowTimeType(dialog, g_rRated.timeType);
  SetWindowTextA(dialog, getStringResource(kTitle));
  ShowRandomChoice(dialog);
  centerWindowInParent(dialog, GetParent(dialog));
  curSetCursor(dialog, 2);
}

void OnOk(HWND dialog) {
  // Reads the boxes of the type now shown; the other types' values were stored when the user
  // switched away from them.
  GetCurrentUISettings(dialog);
  const int index = SelectedOpponent(dialog);
  if (index >= 0) {
    char text[300] = {};
    // The line holds the display text made by ratedOpponentText, so ratedOpponentName takes the
    // name out of it again before it is stored.
    SendDlgItemMessageA(dialog, kOpponents, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    copyTextField(g_rRated.opponentName, ratedOpponentName(text));
  }
  const LRESULT colour = SendDlgItemMessageA(dialog, kColour, CB_GETCURSEL, 0, 0);
  g_rRated.colour = colour >= 0 && colour <= 2 ? static_cast<std::int32_t>(colour) : ratedcolour::kWhite;
  g_rRated.randomOpponent = Ticked(dialog, kRandom) ? 1 : 0;
  // The draw comes after the selected name was stored and replaces it. Its rating is known only
  // now, so the expected changes are worked out again with it in place of the 0 used before.
  if (g_rRated.randomOpponent != 0) {
    int rating = 0;
    copyTextField(g_rRated.opponentName, drawRandomRatedOpponent(gRated->opponents, UserRating(), rating));
    ShowExpectedChanges(dialog, true, rating);
  }
  g_rRated.hiddenOpponent = Ticked(dialog, kHidden) ? 1 : 0;
  EndDialog(dialog, 1);
}

// Answers whether the command was handled, which RatedGameProc passes on as the dialog procedure's
// result.
bool OnCommand(HWND dialog, int id, WORD code) {
  if (id == kOpponents && code == CBN_SELCHANGE) {
    SetFocus(GetDlgItem(dialog, kOk));
    OpponentChanged(dialog);
    return true;
  }
  for (int type = 0; type < 4; ++type) {
    if (id != kTimeButtons[type]) continue;
    // The old type's values must be saved before ShowTimeType refills the same boxes; otherwise
    // the user's entries would be lost.
    GetCurrentUISettings(dialog);
    ShowTimeType(dialog, type);
    return true;
  }
  switch (id) {
    case kOk: OnOk(dialog); return true;
    case kCancel:
    case IDCANCEL: EndDialog(dialog, 0); return true;
    case kChoose: OnChoose(dialog); return true;
    case kRandom: ShowRandomChoice(dialog); return true;
    case kSuddenDeath: ShowSuddenDeath(dialog); return true;
    // Posted rather than sent, so the main window handles it later from the message queue while
    // the dialog stays open.
    case kHelp: PostMessageA(hWndApp, WM_COMMAND, kHelp, 0); return true;
    default: return false;
  }
}

INT_PTR CALLBACK RatedGameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // comparing. Other system commands, such as moving the window, return FALSE and get their
      // default handling.
      if ((wParam & 0xFFF0) != kCloseCommand && (wParam & 0xFFF0) != kCloseCommandAlt) return FALSE;
      EndDialog(dialog, 0);
      return TRUE;
    case kWindowClassQuery: return kMovableModal;
    // The RatedDialog outlives the window, since it goes only after qvDialogBoxParam returns, so
    // gRated can still be used here.
    case WM_DESTROY: gRated->dialog = nullptr; return FALSE;
    default: return FALSE;
  }
}

// ---- Adjourned games ----

struct ListChoice {
  std::vector<std::string> names;
  std::string chosen;
};

// Ends with 1 even without a selection, so the caller must also check that a name was chosen.
void EndList(HWND dialog, ListChoice& choice) {
  const LRESULT index = SendDlgItemMessageA(dialog, kList, LB_GETCURSEL, 0, 0);
  if (index >= 0 && index < static_cast<LRESULT>(choice.names.size())) choice.chosen = choice.names[static_cast<std::size_t>(index)];
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK LoadAdjournedGameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only WM_INITDIALOG brings the ListChoice in lParam, so the pointer is kept for the commands
  // that follow. It belongs to doLoadAdjournedRatedGame, whose call lasts longer than the dialog.
  static ListChoice* choice = nullptr;
  switch (message) {
    case WM_INITDIALOG:
      choice = reinterpret_cast<ListChoice*>(lParam);
      gListDialog = dialog;
      SetWindowTextA(dialog, getStringResource(kListTitle));
      for (const std::string& name : choice->names)
        SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      // The caller never opens the dialog with an empty list, so there is a first line to select
      // and OK works at once.
      SendDlgItemMessageA(dialog, kList, LB_SETCURSEL, 0, 0);
      centerWindowInParent(dialog, GetParent(dialog));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kList && HIWORD(wParam) == LBN_DBLCLK)) EndList(dialog, *choice);
      else if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      else return FALSE;
      return TRUE;
    case kWindowClassQuery: return kMovableModal;
    case WM_DESTROY: gListDialog = nullptr; return FALSE;
    default: return FALSE;
  }
}

}  // namespace

int runRatedGameDialog(HWND window) {
  // A second dialog would replace the state the first one works on, so a nested call is refused
  // with 0, the same answer as after Cancel.
  if (gRated != nullptr) return 0;
  RatedDialog state;
  gRated = &state;
  const INT_PTR answer = qvDialogBoxParam(hInstApp, kDialog, window, &RatedGameProc, 0, 0);
  gRated = nullptr;
  // Anything but 1, including a dialog that could not be opened, counts as cancelled.
  return answer == 1 ? 1 : 0;
}

int doSetupRatedGame(HWND window) {
  if (runRatedGameDialog(window) != 1) return 0;
  return startRatedGameFromSettings();
}

int doLoadAdjournedRatedGame(HWND window) {
  const int room = roomGetMode();
  // Adjourned games can be resumed from the kids room and the tournament room only.
  if (room != roomid::kKids && room != roomid::kTournament) return 0;
  ListChoice choice;
  choice.names = adjournedRatedGames();
  if (choice.names.empty()) return 0;
  const INT_PTR answer = qvDialogBoxParam(hInstApp, kListDialog, window, &LoadAdjournedGameProc,
                                          reinterpret_cast<LPARAM>(&choice), 0);
  if (answer == 1 && !choice.chosen.empty()) resumeAdjournedRatedGame(choice.chosen);
  return 0;
}

HWND ratedGameDialog() { return gRated != nullptr ? gRated->dialog : nullptr; }
HWND adjournedGamesDialog() { return gListDialog; }
