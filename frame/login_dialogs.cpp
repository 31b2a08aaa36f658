/*
 * Lets the player choose, create and delete users through three modal dialogs. loginDialog loads
 * the user list, runs loginProc and returns the code passed to EndDialog; the list commands read
 * the selected name afresh from the list box. New users are made in createUserProc, which can open
 * ratingAdviceProc, whose answer comes back as one packed integer that Advice splits again. Data
 * passes between the dialogs through globals: szAutoLoginName tells NewUser whom to log in after
 * the create dialog has closed, and the stored advice picks the welcome text. After a creation or
 * deletion the list has to be loaded and filled again before a row is selected.
 */
#include "login_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CMacGame.h"
#include "WinControls.h"
#include "WinGDIObjects.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cgui.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "lobby.h"
#include "main_loop.h"
#include "message_boxes.h"
#include "room_record.h"
#include "settings.h"
#include "sound.h"
#include "player_stats.h"
#include "startup_standins.h"
#include "status_panes.h"
#include "user_profiles.h"
#include "win32_helpers.h"
#include "win_main.h"

HWND g_hLoginWnd = nullptr;
HWND g_hCreateWnd = nullptr;

namespace {

// The skinned combo box's messages (its own header meets the game records'
// GUID).
constexpr UINT CB_ADDSTRING = 0x0143, CB_GETCURSEL = 0x0147, CB_SETCURSEL = 0x014E;
constexpr WORD CBN_SELCHANGE = 1;
constexpr UINT kLoginQuery = 0x382;
// The answer that all three dialog procedures here give to kWindowClassQuery.
constexpr LRESULT kMovableModal = 4;
constexpr UINT kDeleteQuestionString = 1084;
constexpr UINT kLoggedInUserString = 1081;
constexpr UINT kOnlineQuestionString = 1422;
constexpr UINT kRatingRangeString = 169;
constexpr UINT kFirstAgeString = 5000;
constexpr UINT kUserSubfolderString = 459;
constexpr int kAgeGroups = 5;
constexpr int kNameLimit = 15;
constexpr int kRatingDigits = 4;
constexpr int kStartRating = 1500;
// Indexed by age group: group 0 starts at 1500 and each later group 150 lower, down to 900 for
// group 4.
constexpr int kBaseRatings[kAgeGroups] = {1500, 1350, 1200, 1050, 900};

// Written by Create just before its dialog ends with 1, and empty when the player did not ask to
// be logged in at once. NewUser reads it only after that result.
char szAutoLoginName[32] = "";
// The last advice chosen, kept for later create-user dialogs.
int nPlayerType = 0;
int nAge = 0;

std::string Text(UINT id) { return getStringResource(id); }

// LB_GETCURSEL gives a negative value when no row is selected; callers take the empty string as
// "no user chosen". LB_GETTEXT is told no buffer size, so a listed name must fit in 63 characters
// and the terminator.
std::string SelectedName(HWND dialog) {
  const LRESULT index = SendDlgItemMessageA(dialog, logindlg::kUsers, LB_GETCURSEL, 0, 0);
  if (index < 0) return "";
  char name[64] = "";
  SendDlgItemMessageA(dialog, logindlg::kUsers, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
  return name;
}

void FillList(HWND dialog) {
  // Emptying first keeps a refill from doubling the names. It also drops the selection, so a
  // caller that needs one sets it afterwards.
  SendDlgItemMessageA(dialog, logindlg::kUsers, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : userList())
    SendDlgItemMessageA(dialog, logindlg::kUsers, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

int ListCount(HWND dialog) { return static_cast<int>(SendDlgItemMessageA(dialog, logindlg::kUsers, LB_GETCOUNT, 0, 0)); }

void SelectIndex(HWND dialog, int index) {
  SendDlgItemMessageA(dialog, logindlg::kUsers, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The index of the name in the list, or 0.
int IndexOf(HWND dialog, const char* name) {
  if (name == nullptr || *name == '\0') return 0;
  const LRESULT found =
      SendDlgItemMessageA(dialog, logindlg::kUsers, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  // A name that is no longer listed gives LB_ERR, which becomes the first row.
  return found >= 0 ? static_cast<int>(found) : 0;
}

void HighlightAnswer() { showLoginPuzzleAnswer(); }

// Deletes the files directly in the folder, then the folder itself, and returns whether the folder
// went. It does not descend: subdirectories and names beginning with a dot are passed over, and
// RemoveDirectoryA fails while anything remains inside.
bool DeleteFolderFiles(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.cFileName[0] != '.' && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found) != 0);
    // The search handle must be closed before the folder is removed, as an open search keeps the
    // directory in use.
    FindClose(search);
  }
  return RemoveDirectoryA(folder.c_str()) != 0;
}

// Deletes the user's files and folders. The private profile stays the
// logged-in user's; the last user is forgotten when it was this one.
void DeleteUser(const std::string& name) {
  const std::string folder = userFolder(name);
  // The subfolder goes first, because the user's folder can be removed only when it is empty.
  DeleteFolderFiles(folder + "\\" + Text(kUserSubfolderString));
  DeleteFolderFiles(folder);
  if (pAppEnv != nullptr && pAppEnv->settings != nullptr && name == pAppEnv->settings->lastUser)
    settingsSetLastUser("");
}

// Logs in the selected user and ends the dialog with 1. Declining the question or having no row
// selected leaves the dialog open. The question appears only while the internet room is connected.
void LogIn(HWND dialog) {
  if (internetRoomIsConnected() != 0 &&
      QVMessageBoxWithParent(Text(kOnlineQuestionString).c_str(), MB_ICONQUESTION | MB_YESNO, dialog) != IDYES)
    return;
  HighlightAnswer();
  const std::string name = SelectedName(dialog);
  if (name.empty()) return;
  soundCleanupStreamFiles(envGetUsersPath());
  loginUserFromName(name.c_str(), dialog);
  EndDialog(dialog, 1);
}

void NewUser(HWND dialog) {
  // Only a completed creation ends that dialog with 1; cancelling gives 0 and leaves the list as
  // it was.
  if (qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(createdlg::kTemplate), dialog, &createUserProc, 0, 0) != 1) return;
  // The new user must be loaded and listed before the search below can find the name.
  LoadUserList();
  FillList(dialog);
  EnableLobbyButtons(dialog);
  // Without a name to log in, the refreshed list stays open for the player to choose.
  if (szAutoLoginName[0] == '\0') return;
  SelectIndex(dialog, static_cast<int>(SendDlgItemMessageA(dialog, logindlg::kUsers, LB_FINDSTRING,
                                                          static_cast<WPARAM>(-1),
                                                          reinterpret_cast<LPARAM>(szAutoLoginName))));
  LogIn(dialog);
}

void DeleteSelected(HWND dialog) {
  const std::string name = SelectedName(dialog);
  if (name.empty()) return;
  // The user who is logged in cannot be deleted, so the files in use stay in place.
  if (name == envGetCurrentUserName()) {
    QVMessageBoxWithParent(Text(kLoggedInUserString).c_str(), MB_ICONEXCLAMATION | MB_OK, dialog);
    return;
  }
  char question[512];
  std::snprintf(question, sizeof question, Text(kDeleteQuestionString).c_str(), name.c_str());
  if (QVMessageBoxWithParent(question, MB_ICONQUESTION | MB_YESNO, dialog) != IDYES) return;
  // The row is read before the refill, which drops the selection.
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, logindlg::kUsers, LB_GETCURSEL, 0, 0));
  DeleteUser(name);
  LoadUserList();
  FillList(dialog);
  const int count = ListCount(dialog);
  // Keeps the selection near the deleted row. With three users, deleting row 2 leaves a count of 2
  // and selects row 1; deleting row 0 selects the new row 0.
  if (count > 0) SelectIndex(dialog, index < count ? index : count - 1);
  EnableLobbyButtons(dialog);
}

INT_PTR InitLogin(HWND dialog) {
  g_hLoginWnd = dialog;
  // The puzzle needs a current room, a created game and a board; if one is missing, the dialog
  // opens without it.
  if (_ROOM* room = envGetCurrentRoom(); room != nullptr && createLoginPuzzleGame(room) != nullptr &&
                                         room->board != nullptr) {
    showLoginPuzzleBoard(dialog);
  }
  FillList(dialog);
  if (ListCount(dialog) > 0) {
    // Preselects the logged-in user, otherwise the last user in the settings. With neither, the
    // empty string makes IndexOf choose the first row.
    const char* wanted = envGetCurrentUserName()[0] != '\0' ? envGetCurrentUserName()
                         : pAppEnv != nullptr && pAppEnv->settings != nullptr ? pAppEnv->settings->lastUser
                                                                               : "";
    SelectIndex(dialog, IndexOf(dialog, wanted));
  }
  EnableLobbyButtons(dialog);
  const bool loggedIn = envGetCurrentUserName()[0] != '\0';
  // Just one of the two buttons shows: Close when a user is logged in, Quit when none is.
  // LoginCommand resolves IDCANCEL by the same test.
  Wyndle::ShowWindow(GetDlgItem(dialog, logindlg::kQuit), loggedIn ? SW_HIDE : SW_SHOW);
  Wyndle::ShowWindow(GetDlgItem(dialog, logindlg::kClose), loggedIn ? SW_SHOW : SW_HIDE);
  centerWindowInParent(dialog, hWndApp);
  // Set back to null in loginProc when the dialog is destroyed.
  gWndToSendCmdQ = dialog;
  return TRUE;
}

INT_PTR LoginCommand(HWND dialog, int id, int code) {
  switch (id) {
    case logindlg::kUsers:
      if (code == LBN_DBLCLK) LogIn(dialog);
      if (code == LBN_SELCHANGE) EnableLobbyButtons(dialog);
      return TRUE;
    case logindlg::kShowAnswer: HighlightAnswer(); return TRUE;
    case logindlg::kLogIn: LogIn(dialog); return TRUE;
    case logindlg::kStatistics: {
      const std::string name = SelectedName(dialog);
      if (!name.empty()) PlayerStatsDlgCreate(dialog, hInstApp, name.c_str());
      return TRUE;
    }
    case logindlg::kNewUser: NewUser(dialog); return TRUE;
    case logindlg::kDelete: DeleteSelected(dialog); return TRUE;
    case logindlg::kQuit:
    case logindlg::kClose:
    case IDCANCEL:
      HighlightAnswer();
      // The buttons return their own ids. IDCANCEL, which Escape also sends, becomes 1002 with a
      // logged-in user and 1639 without, so the caller never has to handle IDCANCEL itself.
      EndDialog(dialog, id == IDCANCEL ? (envGetCurrentUserName()[0] != '\0' ? logindlg::kClose : logindlg::kQuit) : id);
      return TRUE;
    default: return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Creating a user

int DialogNumber(HWND dialog, int id) {
  char text[16] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // strtol leaves end at the start when it finds no number, which gives 0. Parsing stops at the
  // first other character, so "12a" gives 12.
  return end != text ? static_cast<int>(value) : 0;
}

// Checks the name against the list, then the rating range, then asks createUser to make the user.
// Each failure returns with the dialog still open, so the player can correct the entries.
void Create(HWND dialog) {
  char name[32] = "";
  char text[512] = "";
  GetDlgItemTextA(dialog, createdlg::kName, name, sizeof name);
  GetDlgItemTextA(dialog, createdlg::kText, text, sizeof text);
  const int rating = DialogNumber(dialog, createdlg::kRating);
  for (const std::string& user : userList()) {
    if (user == name) {
      QVMessageBoxWithParent(Text(userstring::kNameTaken).c_str(), MB_ICONEXCLAMATION | MB_OK, dialog);
      return;
    }
  }
  if (rating < kLowestNewUserRating || rating > kHighestNewUserRating) {
    QVMessageBoxWithParent(Text(kRatingRangeString).c_str(), MB_ICONEXCLAMATION | MB_OK, dialog);
    return;
  }
  if (createUser(name, text, "", rating, dialog) == 0) return;
  // Written on each success, also with the empty string, so that a name from an earlier creation
  // cannot cause a login now.
  std::snprintf(szAutoLoginName, sizeof szAutoLoginName, "%s",
                IsDlgButtonChecked(dialog, createdlg::kLogInAtOnce) == BST_CHECKED ? name : "");
  // The level and age group come from the last accepted advice, but the rating is the one in the
  // edit, which the player may have changed since.
  QVMessageBoxWithParent(Text(welcomeString(nPlayerType, nAge, rating)).c_str(), MB_ICONINFORMATION | MB_OK, dialog);
  EndDialog(dialog, 1);
}

void Advice(HWND dialog) {
  const INT_PTR result =
      qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(advicedlg::kTemplate), dialog, &ratingAdviceProc, 0, 0);
  // -1 means the advice was cancelled. It must be caught before unpacking, where its set bits
  // would read as age 255, level 255 and rating 65535.
  if (result == -1) return;
  // For example 0x020304B0 splits into age group 2, level 3 and rating 1200.
  nAge = static_cast<int>((result >> 24) & 0xFF);
  nPlayerType = static_cast<int>((result >> 16) & 0xFF);
  SetDlgItemInt(dialog, createdlg::kRating, static_cast<UINT>(result & 0xFFFF), FALSE);
}

int CheckedLevelRadio(HWND dialog) {
  for (int id : {advicedlg::kOwnRating, advicedlg::kClub, advicedlg::kSome, advicedlg::kBeginner})
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
  // Also the answer when no button is checked, so the rating falls back to the plain base.
  return advicedlg::kNone;
}

}  // namespace

// Turns the advice dialog's choices into the packed value that Advice takes apart. Age group 1
// with kSome gives 1350 - 100 = 1250 at level 2, which packs to 0x010204E2. The typed rating
// counts only with kOwnRating.
int ratingAdviceResult(int ageGroup, int radio, int typedRating) {
  // An age group outside 0 to 4 takes the first base instead of reading past the table.
  const int base = kBaseRatings[ageGroup >= 0 && ageGroup < kAgeGroups ? ageGroup : 0];
  int rating = base;
  int level = 0;
  switch (radio) {
    case advicedlg::kOwnRating: rating = typedRating, level = 4; break;
    case advicedlg::kClub: level = 3; break;
    case advicedlg::kSome: rating = base - 100, level = 2; break;
    case advicedlg::kBeginner: rating = base - 300, level = 1; break;
    default: break;
  }
  // The mask keeps the rating in the low 16 bits, so that it cannot spill into the level.
  return (rating & 0xFFFF) + level * 0x10000 + ageGroup * 0x1000000;
}

// At level 4 the rating decides, and age matters only below 1500: a rating of 1350 gives 1282 for
// age groups 0 and 1, and 1283 for the others. Levels 3 to 1 look at age alone, and level 0, when
// no advice was taken, gets the general text.
unsigned welcomeString(int level, int ageGroup, int rating) {
  const bool young = ageGroup <= 1;
  switch (level) {
    case 4:
      if (rating >= 2000) return 1280;
      if (rating >= 1500) return 1281;
      if (rating >= 1200) return young ? 1282 : 1283;
      return young ? 1284 : 1285;
    case 3: return young ? 1286 : 1287;
    case 2: return young ? 1288 : 1290;
    case 1: return young ? 1289 : 1291;
    default: return 1292;
  }
}

// Goes by the number of names, not by the selection. New user and the leaving buttons are not
// touched, so an empty list still offers a way on.
void EnableLobbyButtons(HWND dialog) {
  const BOOL any = ListCount(dialog) > 0 ? TRUE : FALSE;
  for (int id : {logindlg::kLogIn, logindlg::kDelete, logindlg::kStatistics}) EnableWindow(GetDlgItem(dialog, id), any);
}

int loginDialog(HWND owner) {
  // Must come before the dialog opens, because InitLogin fills the list from the loaded names.
  LoadUserList();
  enableMainDlg(0);
  const INT_PTR result = qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(logindlg::kTemplate), owner, &loginProc, 0, 0);
  enableMainDlg(1);
  statClear();
  return static_cast<int>(result);
}

INT_PTR CALLBACK loginProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return InitLogin(dialog);
    case WM_DESTROY:
      // The puzzle game made in InitLogin ends with the dialog.
      if (_ROOM* room = envGetCurrentRoom()) destroyLoginPuzzleGame(room);
      g_hLoginWnd = nullptr;
      gWndToSendCmdQ = nullptr;
      if (CMacGame* game = CMacGame::GetMacGame()) game->SetCanQuit(true);
      return FALSE;
    case kWindowClassQuery: return kMovableModal;
    case WM_ERASEBKGND: return fillDialogFace(dialog, reinterpret_cast<HDC>(wParam));
    case kLoginQuery: return 1;
    // Return logs in the selected user.
    case DM_GETDEFID: return MAKELONG(logindlg::kLogIn, DC_HASDEFID);
    case WM_COMMAND: return LoginCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
  }
}

INT_PTR CALLBACK createUserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Four digits keep a typed rating at 9999 or less, which fits the packed result's 16 bits.
      SendDlgItemMessageA(dialog, createdlg::kRating, EM_LIMITTEXT, kRatingDigits, 0);
      SendDlgItemMessageA(dialog, createdlg::kName, EM_LIMITTEXT, kNameLimit, 0);
      SetDlgItemInt(dialog, createdlg::kRating, kStartRating, FALSE);
      CheckDlgButton(dialog, createdlg::kLogInAtOnce, BST_CHECKED);
      g_hCreateWnd = dialog;
      centerWindowInParent(dialog, hWndApp);
      return TRUE;
    case WM_DESTROY: g_hCreateWnd = nullptr; return FALSE;
    case WM_ERASEBKGND: return fillDialogFace(dialog, reinterpret_cast<HDC>(wParam));
    case kWindowClassQuery: return kMovableModal;
    // Return creates the user. DC_HASDEFID in the high word marks the id in the low word as valid.
    case DM_GETDEFID: return MAKELONG(createdlg::kCreate, DC_HASDEFID);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case createdlg::kCreate: Create(dialog); return TRUE;
        case createdlg::kAdvice: Advice(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

INT_PTR CALLBACK ratingAdviceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, advicedlg::kRating, EM_LIMITTEXT, kRatingDigits, 0);
      centerWindowInParent(dialog, hWndApp);
      // The groups are added in the order of kBaseRatings, so the selected row serves directly as
      // the age group.
      for (int k = 0; k < kAgeGroups; ++k)
        SendDlgItemMessageA(dialog, advicedlg::kAgeGroups, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(Text(kFirstAgeString + k).c_str()));
      SendDlgItemMessageA(dialog, advicedlg::kAgeGroups, CB_SETCURSEL, 0, 0);
      SetDlgItemInt(dialog, advicedlg::kRating, kStartRating, FALSE);
      // Must follow the line above: setting the text raises EN_CHANGE, whose handler below checks
      // kOwnRating, and this puts kClub back as the starting choice.
      CheckRadioButton(dialog, advicedlg::kBeginner, advicedlg::kOwnRating, advicedlg::kClub);
      return TRUE;
    case kWindowClassQuery: return kMovableModal;
    case WM_ERASEBKGND: return fillDialogFace(dialog, reinterpret_cast<HDC>(wParam));
    case WM_WINDOWPOSCHANGING: SendDlgItemMessageA(dialog, advicedlg::kAgeGroups, 0x1C, 0, 0); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case advicedlg::kRating:
          // Typing a rating selects the player's own rating. CheckRadioButton clears the others,
          // since the five ids all lie between kBeginner and kOwnRating.
          if (HIWORD(wParam) == EN_CHANGE)
            CheckRadioButton(dialog, advicedlg::kBeginner, advicedlg::kOwnRating, advicedlg::kOwnRating);
          return TRUE;
        case advicedlg::kAgeGroups:
          if (HIWORD(wParam) == CBN_SELCHANGE) SetFocus(GetDlgItem(dialog, advicedlg::kRating));
          return TRUE;
        case advicedlg::kBeginner:
        case advicedlg::kNone:
        case advicedlg::kSome:
        case advicedlg::kClub:
        case advicedlg::kOwnRating:
          CheckRadioButton(dialog, advicedlg::kBeginner, advicedlg::kOwnRating, LOWORD(wParam));
          return TRUE;
        case IDOK: {
          const int age = static_cast<int>(SendDlgItemMessageA(dialog, advicedlg::kAgeGroups, CB_GETCURSEL, 0, 0));
          // No selected row counts as age group 0.
          EndDialog(dialog, ratingAdviceResult(age < 0 ? 0 : age, CheckedLevelRadio(dialog),
                                               DialogNumber(dialog, advicedlg::kRating)));
          return TRUE;
        }
        // Cannot be mistaken for advice, as a packed result from this dialog is not negative.
        case IDCANCEL: EndDialog(dialog, -1); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
