/*
 * Runs the modal dialog that edits a game's two players, their clocks, the starting pieces and
 * blindfold play. The game passed in is written directly as the controls change, apart from typed
 * names, which are copied in on a flip or on OK. Code for the controls thinks in places, top 0 and
 * bottom 1, and PlayerAt turns a place into White or Black. gDetails holds the state of one run
 * and must be set before the three pages are created; gRemembered survives from run to run. OK
 * compares the game with the copies taken at opening and answers with a mask of what changed.
 */
#include "game_details.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "chess_rules.h"
#include "data_slots.h"
#include "dialog_utilities.h"
#include "environment.h"
#include "game_list.h"
#include "game_record.h"
#include "gui_setup.h"
#include "menu_standins.h"
#include "personality_editor.h"
#include "personality_editor_window.h"
#include "personality_selection.h"
#include "rooms.h"
#include "settings.h"
#include "tab_messages.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

// The skinned toolkit's messages and records this dialog sends (its own
// headers meet the game records' GUID): the combo box, the spin edit, the
// tab control and the bitmap button.
constexpr UINT CB_ADDSTRING = 0x0143, CB_GETCURSEL = 0x0147, CB_RESETCONTENT = 0x014B, CB_SETCURSEL = 0x014E,
               CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151;
constexpr WORD CBN_SELCHANGE = 1;
constexpr UINT kSpinSetRange = 0x8651, kSpinGetValue = 0x8653, kSpinSetValue = 0x8654;
constexpr WORD kSpinValueChanged = 0x5C;
constexpr UINT kBtnSetImageMessage = 0x8600;

// Resources: the dialog and its pages, the tab captions, the type list.
constexpr int kDialog = 100, kBoardPage = 102, kTimePage = 103, kRulesPage = 104;
constexpr UINT kTabCaptions[] = {276, 277, 278};
constexpr UINT kSwapText = 275;
constexpr INT_PTR kMovableModal = 4;
constexpr int kKidsRoom = 2;
constexpr std::uint32_t kNoClockFlag = 0x20000000;

// Controls of the main dialog, for the top (0) and the bottom (1) place.
constexpr int kTab = 1605;
struct PlaceControls {
  int name, person, computer, choose, edit;
};
constexpr PlaceControls kPlace[2] = {{1621, 1622, 1623, 1624, 1640}, {1626, 1627, 1628, 1629, 1641}};
constexpr int kPersonImages = 20190, kComputerImages = 20195;
// The board page.
constexpr int kWhiteAtBottom = 20175, kFlip = 20183, kSwapPlayers = 1631;
// The time page: the type list, the two fields and their unit labels of
// each place, same or different, sudden death.
constexpr int kTypeList = 1616;
constexpr int kFirstField[2] = {1608, 1612}, kSecondField[2] = {1609, 1613};
constexpr int kFirstLabel[2] = {1606, 1610}, kSecondLabel[2] = {1607, 1611};
constexpr int kPlaceCaption[2] = {1633, 1634};
constexpr int kSameForBoth = 1614, kDifferent = 1615;
constexpr int kSuddenDeathBox = 1620, kSuddenDeathField = 1630, kSuddenDeathLabel = 1632;
// The rules page.
constexpr int kBlindfold = 1618;

constexpr std::uint32_t kMinute = 60000, kSecond = 1000;

// Time-control kinds: the list's entries in their order, each with the
// type it gives, its caption and its fields' unit labels (0: the field is
// not used).
enum Kind { kMovesInTime, kPerMove, kPerGame, kIncrement, kHourglass, kNoClock, kKindCount };
struct KindEntry {
  std::uint32_t type;
  UINT caption, firstUnit, secondUnit;
};
// Indexed by Kind, so the rows must keep the order of the enum. Several types share a row, and
// choosing from the list writes the type given here: a game that arrives with type 3 shows the
// third row, and picking that row again stores type 4.
constexpr KindEntry kKinds[kKindCount] = {
    {1, 252, 250, 251}, {2, 254, 253, 0}, {4, 258, 255, 0}, {5, 260, 256, 257}, {6, 261, 274, 0}, {7, 262, 0, 0}};

// The kind of a player's time-control type; -1 for type 9 and others,
// whose fields are not set up.
int KindOf(std::uint32_t type) {
  switch (type) {
    case 0: case 1: return kMovesInTime;
    case 2: return kPerMove;
    case 3: case 4: return kPerGame;
    case 5: return kIncrement;
    case 6: return kHourglass;
    case 7: case 8: return kNoClock;
    default: return -1;
  }
}

// One player's clock. time and suddenDeath are in milliseconds, but moves depends on the kind:
// with kMovesInTime it is a count of moves, with kIncrement it is a time in milliseconds as well,
// so 3 seconds is 3000.
struct Clock {
  std::uint32_t time = 0, moves = 0, suddenDeath = 0;
};

// What outlives a run of the dialog: the default names of each place and
// the last values entered per kind for each place.
struct Remembered {
  // Indexed by place, not by colour, so a flip that moves the players to the other place has to
  // swap the entries too (gddbSwitchSides).
  std::string person[2] = {"player", "player"};
  std::string computer[2] = {"Quorvin", "Quorvin"};
  std::array<std::array<Clock, kKindCount>, 2> clocks{};
  Remembered() {
    // Starting values for both places: 40 moves in 120 minutes and then 60 minutes, 10 seconds a
    // move, 10 minutes a game, 5 minutes plus 3 seconds, and 30 seconds for the hourglass.
    // LoadTimePage replaces those of the game's own kind.
    for (auto& place : clocks) {
      place[kMovesInTime] = {120 * kMinute, 40, 60 * kMinute};
      place[kPerMove] = {10 * kSecond, 0, 0};
      place[kPerGame] = {10 * kMinute, 0, 0};
      place[kIncrement] = {5 * kMinute, 3 * kSecond, 0};
      place[kHourglass] = {30 * kSecond, 0, 0};
    }
  }
};
Remembered gRemembered;

// The pictures of the odds board: the background and the twelve pieces
// (white then black, king to pawn), in place in the 256-colour module.
constexpr const char* kPieceImages[2][6] = {{"wk", "wq", "wr", "wb", "wn", "wp"},
                                            {"bk", "bq", "br", "bb", "bn", "bp"}};
struct OddsPictures {
  BITMAPINFOHEADER* board = nullptr;
  BITMAPINFOHEADER* pieces[2][6] = {};
};

// The state of one run, put back to its defaults by gameDetails when the dialog has ended.
// whiteAtOpen and blackAtOpen are copies for comparison, while game points at the caller's object.
// initial is the normal position, which odds clicks restore from and gddOnOk compares with.
struct Details {
  tag_GAME* game = nullptr;
  HWND dialog = nullptr;
  HWND pages[3] = {};
  bool whiteOnTop = false;
  tag_PLAYER whiteAtOpen{}, blackAtOpen{};
  bool reload = false;
  Board88Type initial{};
  OddsPictures pictures;
  int refreshDepth = 0;  // the time page is being filled: not a user change
};
Details gDetails;

// With White at the bottom whiteOnTop is false: place 1 gives (false == false), so White, and
// place 0 gives (true == false), so Black. The answer changes as soon as whiteOnTop does, so a
// reference taken before a flip belongs to the old place.
tag_PLAYER& PlayerAt(int place) {
  const bool white = (place == 0) == gDetails.whiteOnTop;
  return white ? gDetails.game->white : gDetails.game->black;
}
// The colour at a place as the piece codes carry it: 16 (0x10) for White, 32 (0x20) for Black.
int ColourAt(int place) { return (place == 0) == gDetails.whiteOnTop ? 16 : 32; }

// Cuts a name that is too long to size − 1 characters and still ends it with a NUL.
void CopyName(char* target, std::size_t size, const std::string& name) {
  std::snprintf(target, size, "%s", name.c_str());
}

// limit counts the terminating NUL, so at most limit − 1 characters come back. An empty field or a
// failed read returns length 0 and gives an empty string.
std::string FieldText(HWND dialog, int id, std::size_t limit) {
  std::string text(limit, '\0');
  const int length = GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(limit));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

// True when the user has typed in the name field since ShowPlayer or TakeTypedNames last cleared
// the edit control's modify flag.
bool FieldModified(int place) {
  return SendDlgItemMessageA(gDetails.dialog, kPlace[place].name, EM_GETMODIFY, 0, 0) != 0;
}

void Show(HWND window, int id, bool shown) { Wyndle::ShowWindow(GetDlgItem(window, id), shown ? SW_SHOW : SW_HIDE); }

// ---- Player controls ----

void RefreshSwapText() {
  HWND page = gDetails.pages[0];
  // The board page does not exist while the dialog is being built or after it is destroyed; there
  // is nothing to update then.
  if (page == nullptr) return;
  char text[kStringResourceBufferSize];
  // The string resource is itself the format and the bottom player's name is its one argument, so
  // a changed or translated text must not ask for more.
  std::snprintf(text, sizeof text, getStringResource(kSwapText), PlayerAt(1).name);
  SetDlgItemTextA(page, kSwapPlayers, text);
}

// The place's controls for its player: the name (read-only for a
// computer, not modified), the type button, choose and edit for a computer.
void ShowPlayer(HWND dialog, int place) {
  const PlaceControls& ids = kPlace[place];
  const tag_PLAYER& player = PlayerAt(place);
  const bool computer = player.type != 0;
  SetDlgItemTextA(dialog, ids.name, player.name);
  SendDlgItemMessageA(dialog, ids.name, EM_SETREADONLY, computer ? 1 : 0, 0);
  // Text put in by the program must not count as typed: TakeTypedNames and gddOnOk copy a field
  // into the player when this flag is set.
  SendDlgItemMessageA(dialog, ids.name, EM_SETMODIFY, 0, 0);
  CheckRadioButton(dialog, ids.person, ids.computer, computer ? ids.computer : ids.person);
  Show(dialog, ids.choose, computer);
  Show(dialog, ids.edit, computer);
}

// Redraws both places from the game's players and files each current name under its place, as a
// person or as a computer, so that the type buttons can bring it back later. Typed text has to be
// taken into the players before this, because the fields are overwritten.
void gddSetPlayerControls(HWND dialog) {
  for (int place = 0; place < 2; ++place) {
    ShowPlayer(dialog, place);
    const tag_PLAYER& player = PlayerAt(place);
    (player.type != 0 ? gRemembered.computer : gRemembered.person)[place] = player.name;
  }
  RefreshSwapText();
}

void gddOnPlayerTypeRadio(HWND dialog, int place, bool toComputer) {
  tag_PLAYER& player = PlayerAt(place);
  // A click on the type already chosen must do nothing; going on would file a computer's name as
  // the person's, or put an older remembered name over the one typed.
  if ((player.type != 0) == toComputer) return;
  const PlaceControls& ids = kPlace[place];
  if (toComputer) {
    // The name is read from the field because typed text has not reached player.name yet. The way
    // back needs no such step: a computer's field is read-only and gddSetPlayerControls has
    // already filed its name.
    gRemembered.person[place] = FieldText(dialog, ids.name, sizeof player.name);
    player.type = 1;
    CopyName(player.name, sizeof player.name, gRemembered.computer[place]);
  } else {
    player.type = 0;
    CopyName(player.name, sizeof player.name, gRemembered.person[place]);
  }
  ShowPlayer(dialog, place);
  if (place == 1) RefreshSwapText();
}

void gddOnSelectPersonality(HWND dialog, int place) {
  tag_PLAYER& player = PlayerAt(place);
  char name[sizeof player.name];
  // The selection works on a copy, so the player keeps its name when the answer is 0 or the same
  // name is chosen again.
  CopyName(name, sizeof name, player.name);
  const int kids = roomGetMode() == kKidsRoom ? 1 : 0;
  if (DoSelectPersonality(dialog, name, 0, kids, 0, 9999, sizeof name) == 0) return;
  if (std::strcmp(name, player.name) == 0) return;
  CopyName(player.name, sizeof player.name, name);
  gddSetPlayerControls(dialog);
}

void gddOnEditPersonality(HWND dialog, int place) {
  tag_PLAYER& player = PlayerAt(place);
  std::string name = player.name;
  if (editPersonality(nullptr, &name, false, false, &personalityEditorFrame) == 0) return;
  // PlayerChanged looks at the name but not at the personality behind it, so an edit under an
  // unchanged name would go unnoticed. This flag makes gddOnOk report both players as changed.
  gDetails.reload = true;
  gddSetPlayerControls(dialog);
}

void gddSetBtnBmps(HWND dialog) {
  if (hCGUIRes == nullptr) return;
  for (int place = 0; place < 2; ++place) {
    for (const auto& [button, first] : {std::pair{kPlace[place].person, kPersonImages},
                                        std::pair{kPlace[place].computer, kComputerImages}}) {
      // The two pictures of a button have consecutive resource numbers, and the index is sent
      // along with the picture: a person button gets 20190 as 0 and 20191 as 1. A picture that
      // does not load is skipped.
      for (int index = 0; index < 2; ++index) {
        BITMAPINFOHEADER* image = loadDIBResource(hCGUIRes, MAKEINTRESOURCEA(first + index));
        if (image != nullptr) SendDlgItemMessageA(dialog, button, kBtnSetImageMessage, index, reinterpret_cast<LPARAM>(image));
      }
    }
  }
}

// ---- Time-control page ----

bool SameForBoth(HWND page) { return IsDlgButtonChecked(page, kSameForBoth) == BST_CHECKED; }
bool SuddenDeath(HWND page) { return IsDlgButtonChecked(page, kSuddenDeathBox) == BST_CHECKED; }

// Sets the range from minimum to 999 and then a value forced into it. The stored clock is not
// changed by this: a sudden-death time of 0 shows as 1, and the 1 reaches the players when
// gddtOnTCSpin reads the field.
void SetField(HWND page, int id, int minimum, std::uint32_t value) {
  SendDlgItemMessageA(page, id, kSpinSetRange, static_cast<WPARAM>(-1), MAKELONG(minimum, 999));
  SendDlgItemMessageA(page, id, kSpinSetValue, static_cast<WPARAM>(std::clamp<std::uint32_t>(value, minimum, 999)), 0);
}
std::uint32_t Field(HWND page, int id) {
  return static_cast<std::uint32_t>(SendDlgItemMessageA(page, id, kSpinGetValue, 0, 0));
}

// A clock as the two fields show it, and back.
std::pair<std::uint32_t, std::uint32_t> FieldsOf(int kind, const Clock& clock) {
  switch (kind) {
    case kMovesInTime: return {clock.moves, clock.time / kMinute};
    case kPerMove: return {clock.time / kSecond, 0};
    case kPerGame: return {clock.time / kMinute, 0};
    case kIncrement: return {clock.time / kMinute, clock.moves / kSecond};
    case kHourglass: return {clock.time / kSecond, 0};
    default: return {0, 0};
  }
}
// The reverse of FieldsOf, and the two must agree on the order of the fields: for kIncrement, 5
// and 3 give a time of 300,000 and moves of 3,000. The sudden-death time is kept for kMovesInTime
// and dropped for the other kinds.
Clock ClockOf(int kind, std::uint32_t first, std::uint32_t second, std::uint32_t suddenDeath) {
  switch (kind) {
    case kMovesInTime: return {second * kMinute, first, suddenDeath};
    case kPerMove: return {first * kSecond, 0, 0};
    case kPerGame: return {first * kMinute, 0, 0};
    case kIncrement: return {first * kMinute, second * kSecond, 0};
    case kHourglass: return {first * kSecond, 0, 0};
    default: return {};
  }
}

void StoreClock(tag_PLAYER& player, const Clock& clock) {
  player.clockTime = clock.time;
  player.clockMoves = clock.moves;
  player.clockTime2 = clock.suddenDeath;
}

void SetUnitLabel(HWND page, int id, UINT text) {
  SetDlgItemTextA(page, id, text != 0 ? getStringResource(text) : "");
}

// Fills and shows the fields for the top player's kind from the remembered values and stores those
// values in both players. The same/different buttons and the sudden-death box are read here, so
// callers must set them first. An unknown kind leaves page and players alone.
void gddtInitTCTypeEdits(HWND page) {
  const int kind = KindOf(PlayerAt(0).clockType);
  if (kind < 0) return;
  // While this is above zero gddtOnTCSpin returns at once; otherwise a change notice sent during
  // filling would read a half-filled page and store it.
  ++gDetails.refreshDepth;
  // Time per move is set for both players together, so the choice is forced to same and the button
  // for different is hidden below.
  if (kind == kPerMove) CheckRadioButton(page, kSameForBoth, kDifferent, kSameForBoth);
  const bool same = SameForBoth(page);
  const bool clock = kind != kNoClock;
  const KindEntry& entry = kKinds[kind];
  const Clock& top = gRemembered.clocks[0][kind];
  // With same selected the top's values stand in for the bottom's, but the bottom's remembered
  // ones are not overwritten here. They return when different is chosen again, unless a field was
  // changed meanwhile, since gddtOnTCSpin then stores the top's values for both places.
  const Clock& bottom = same ? top : gRemembered.clocks[1][kind];
  // A game without a clock gets zeros in both players, so no time of an earlier kind is left
  // behind.
  StoreClock(PlayerAt(0), clock ? top : Clock{});
  StoreClock(PlayerAt(1), clock ? bottom : Clock{});
  // An hourglass starts at 30 seconds or more. An increment may be 0, whereas the other fields
  // need at least 1.
  const int firstMinimum = kind == kHourglass ? 30 : 1;
  const int secondMinimum = kind == kIncrement ? 0 : 1;
  for (int place = 0; place < 2; ++place) {
    const bool shown = clock && (place == 0 || !same);
    const auto [first, second] = FieldsOf(kind, place == 0 ? top : bottom);
    SetField(page, kFirstField[place], firstMinimum, first);
    SetField(page, kSecondField[place], secondMinimum, second);
    SetUnitLabel(page, kFirstLabel[place], entry.firstUnit);
    SetUnitLabel(page, kSecondLabel[place], entry.secondUnit);
    for (int id : {kFirstField[place], kFirstLabel[place], kPlaceCaption[place]}) Show(page, id, shown);
    for (int id : {kSecondField[place], kSecondLabel[place]}) Show(page, id, shown && entry.secondUnit != 0);
  }
  // With one set of fields for both players the top's name would mislead, so its caption is left
  // empty.
  SetDlgItemTextA(page, kPlaceCaption[0], same ? "" : PlayerAt(0).name);
  SetDlgItemTextA(page, kPlaceCaption[1], PlayerAt(1).name);
  Show(page, kSameForBoth, clock);
  Show(page, kDifferent, clock && kind != kPerMove);
  const bool suddenDeath = kind == kMovesInTime;
  Show(page, kSuddenDeathBox, suddenDeath);
  Show(page, kSuddenDeathField, suddenDeath && SuddenDeath(page));
  Show(page, kSuddenDeathLabel, suddenDeath && SuddenDeath(page));
  // One field serves both players, so the top's value is enough.
  SetField(page, kSuddenDeathField, 1, top.suddenDeath / kMinute);
  --gDetails.refreshDepth;
}

// Reads the five fields into the remembered values of the kind and into
// the players (the bottom's own only with different selected).
void gddtOnTCSpin(HWND page) {
  if (gDetails.refreshDepth > 0) return;
  const int kind = KindOf(PlayerAt(0).clockType);
  if (kind < 0 || kind == kNoClock) {
    StoreClock(PlayerAt(0), {});
    StoreClock(PlayerAt(1), {});
    return;
  }
  // An unticked box stores 0, whatever the hidden field still holds.
  const std::uint32_t suddenDeath = SuddenDeath(page) ? Field(page, kSuddenDeathField) * kMinute : 0;
  for (int place = 0; place < 2; ++place) {
    // With same selected both places read the top's fields, so the bottom's remembered values are
    // overwritten as well.
    const int from = SameForBoth(page) ? 0 : place;
    const Clock clock = ClockOf(kind, Field(page, kFirstField[from]), Field(page, kSecondField[from]), suddenDeath);
    gRemembered.clocks[place][kind] = clock;
    StoreClock(PlayerAt(place), clock);
  }
}

void gddtInitTCTypeCombo(HWND page) {
  SendDlgItemMessageA(page, kTypeList, CB_RESETCONTENT, 0, 0);
  for (const KindEntry& entry : kKinds) {
    const LRESULT index =
        SendDlgItemMessageA(page, kTypeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(getStringResource(entry.caption)));
    // The type travels with the entry as its item data, which is where OnTypeChosen reads it.
    SendDlgItemMessageA(page, kTypeList, CB_SETITEMDATA, static_cast<WPARAM>(index), entry.type);
  }
}

// Fills the page from the players: the list's entry of the top player's
// type, the remembered values of that kind, same or different.
void LoadTimePage(HWND page) {
  const tag_PLAYER& top = PlayerAt(0);
  const tag_PLAYER& bottom = PlayerAt(1);
  const int kind = KindOf(top.clockType);
  // The kind is used directly as the list position, which works while the list keeps the order of
  // kKinds. An unknown kind gives −1, which clears the selection.
  SendDlgItemMessageA(page, kTypeList, CB_SETCURSEL, static_cast<WPARAM>(kind), 0);
  if (kind < 0) return;
  if (kind != kNoClock) {
    // The game's own clocks replace the remembered ones, so that gddtInitTCTypeEdits, which stores
    // the remembered values in the players, does not change them to something older.
    gRemembered.clocks[0][kind] = {top.clockTime, top.clockMoves, top.clockTime2};
    // The bottom takes the top's sudden-death time because the page has a single field for it.
    gRemembered.clocks[1][kind] = {bottom.clockTime, bottom.clockMoves, top.clockTime2};
  }
  // The box and the buttons are set before the fields are filled, because gddtInitTCTypeEdits
  // reads them to decide what to show and store.
  if (kind == kMovesInTime) CheckDlgButton(page, kSuddenDeathBox, top.clockTime2 != 0 ? BST_CHECKED : 0);
  const bool equal = top.clockTime == bottom.clockTime && top.clockMoves == bottom.clockMoves;
  CheckRadioButton(page, kSameForBoth, kDifferent, equal ? kSameForBoth : kDifferent);
  gddtInitTCTypeEdits(page);
}

void gddtOnInitDlg(HWND page) {
  // The list must hold its entries before LoadTimePage can select one.
  gddtInitTCTypeCombo(page);
  LoadTimePage(page);
}

void OnTypeChosen(HWND page) {
  const LRESULT index = SendDlgItemMessageA(page, kTypeList, CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const auto type = static_cast<std::uint32_t>(SendDlgItemMessageA(page, kTypeList, CB_GETITEMDATA, index, 0));
  // Both colours get the type, as the page offers one list for the two players and reads back only
  // the top player's type.
  gDetails.game->white.clockType = type;
  gDetails.game->black.clockType = type;
  gddtInitTCTypeEdits(page);
}

// The first call shows or hides the field and stores the remembered time, and the second replaces
// it with what the box now says. Ticking the box with a remembered 0 shows 1 and stores 60,000;
// unticking stores 0, so the earlier value is gone when it is ticked again.
void gddtOnSuddenDeath(HWND page) {
  gddtInitTCTypeEdits(page);
  gddtOnTCSpin(page);
}

// ---- Board page ----

void TakeTypedNames(std::size_t limit) {
  for (int place = 0; place < 2; ++place) {
    if (!FieldModified(place)) continue;
    tag_PLAYER& player = PlayerAt(place);
    const std::string typed = FieldText(gDetails.dialog, kPlace[place].name, limit);
    CopyName(player.name, sizeof player.name, typed);
    if (player.type == 0) gRemembered.person[place] = typed;
    SendDlgItemMessageA(gDetails.dialog, kPlace[place].name, EM_SETMODIFY, 0, 0);
  }
}

// For a flip in which the players change places: the remembered names go with them to the other
// place.
void gddbSwitchSides() {
  std::swap(gRemembered.person[0], gRemembered.person[1]);
  std::swap(gRemembered.computer[0], gRemembered.computer[1]);
  RefreshSwapText();
}

void gddbOnFlipBoard(HWND page) {
  // This has to come before whiteOnTop changes, because afterwards PlayerAt would give the typed
  // name to the other player; gddSetPlayerControls then rewrites the fields.
  TakeTypedNames(sizeof(tag_PLAYER::name));
  gDetails.whiteOnTop = !gDetails.whiteOnTop;
  CheckDlgButton(page, kWhiteAtBottom, gDetails.whiteOnTop ? 0 : BST_CHECKED);
  // Ticked, the players trade colours and so stay where they are: with White at the bottom, the
  // bottom player becomes Black as the board turns. Unticked, they keep their colours and move to
  // the other place.
  if (IsDlgButtonChecked(page, kSwapPlayers) == BST_CHECKED) {
    std::swap(gDetails.game->white, gDetails.game->black);
    // The role belongs to the colour, but the swap carried it along with the player, so it is set
    // again.
    gDetails.game->white.role = 1;
    gDetails.game->black.role = 0;
  } else {
    gddbSwitchSides();
  }
  gddSetPlayerControls(gDetails.dialog);
  // Another player may now be at the top, so the page is filled again from the players' clocks.
  if (gDetails.pages[1] != nullptr) LoadTimePage(gDetails.pages[1]);
}

// ---- Rules page ----

void LoadOddsPictures() {
  gDetails.pictures.board = loadDIBResource(hInst256Res, "bestlineboard");
  for (int colour = 0; colour < 2; ++colour)
    for (int kind = 0; kind < 6; ++kind)
      gDetails.pictures.pieces[colour][kind] = loadDIBResource(hInst256Res, kPieceImages[colour][kind]);
}

// The pictures live in the resource module: only their addresses go.
void FreeOddsPictures() { gDetails.pictures = OddsPictures{}; }

// The drawing below counts three bytes a pixel and no palette, so other depths are not drawn.
bool IsTrueColour(const BITMAPINFOHEADER* dib) { return dib != nullptr && dib->biBitCount == 24; }

void PaintOddsBoard(HWND page, HDC dc) {
  const BITMAPINFOHEADER* background = gDetails.pictures.board;
  if (!IsTrueColour(background) || getCurrentGame() == nullptr) return;
  // The header plus the pixel rows, each rounded up to a multiple of four bytes: 10 pixels take 30
  // bytes, stored as 32. The height is negative in a top-down picture, hence the absolute value.
  const std::size_t size = background->biSize + static_cast<std::size_t>((background->biWidth * 3 + 3) & ~3) *
                                                    std::abs(static_cast<int>(background->biHeight));
  auto* composed = static_cast<BITMAPINFOHEADER*>(std::malloc(size));
  if (composed == nullptr) return;
  // The pieces are drawn into a copy, so the background keeps no trace of them and the next paint
  // can start from it again.
  std::memcpy(composed, background, size);
  const Board88Type& board = gDetails.game->startBoard;
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      // Row 0 is the eighth rank, drawn at the top whichever way the game's board is turned. In a
      // cell 0x20 marks Black and the low three bits give the kind: 0x23 is colour 1, kind 3, the
      // picture "bb".
      const std::uint8_t cell = board[16 * row + file];
      if (cell == 0) continue;
      const int colour = (cell & 0x30) == 0x20 ? 1 : 0;
      const int kind = cell & 0x07;
      // There are six pictures a colour, so kinds 6 and 7 would read past the row.
      if (kind > 5) continue;
      composeKeyedDIB(composed, gDetails.pictures.pieces[colour][kind], kOddsInset + kOddsSquare * file,
                   kOddsInset + kOddsSquare * row);
    }
  }
  const int height = std::abs(static_cast<int>(composed->biHeight));
  StretchDIBits(dc, kOddsBoardLeft, kOddsBoardTop, composed->biWidth, height, 0, 0, composed->biWidth, height,
                reinterpret_cast<std::uint8_t*>(composed) + composed->biSize, reinterpret_cast<BITMAPINFO*>(composed),
                DIB_RGB_COLORS, SRCCOPY);
  std::free(composed);
  (void)page;
}

// A click on the odds board: a piece other than a king is taken off, an
// empty square (or a king's) gets back the piece of the normal position.
// Clicks outside the board's eight files and its two ranks of each side
// are ignored.
void OnOddsBoardClick(HWND page, int x, int y) {
  // Tested before dividing, because integer division rounds towards zero: a click just left of the
  // board would otherwise land on file 0.
  if (x < kOddsBoardLeft || y < kOddsBoardTop) return;
  const int file = (x - kOddsBoardLeft) / kOddsSquare;
  const int row = (y - kOddsBoardTop) / kOddsSquare;
  if (file > 7 || (row != 0 && row != 1 && row != 6 && row != 7)) return;
  const int square = 16 * row + file;
  std::uint8_t& cell = gDetails.game->startBoard[square];
  // A king's low three bits are 0, so it goes to the other branch and cannot be removed. A click
  // on White's queen at d1 (square 0x73, cell 0x11) clears the cell, and the next click brings
  // 0x11 back from the normal position.
  if (cell != 0 && (cell & 0x07) != 0) {
    cell = 0;
  } else {
    cell = gDetails.initial[square];
  }
  InvalidateRect(page, nullptr, FALSE);
}

void gddrOnInitDlg(HWND page) {
  LoadOddsPictures();
  // gddOnOk compares the start board with this position, so the page has to be created even when
  // its tab is disabled or never opened.
  eSetupInitialBoard(gDetails.initial);
  // One box stands for both players: it opens ticked when either colour plays blindfold.
  const bool blindfold = gamePlayerBlindfolded(gDetails.game, 16) != 0 || gamePlayerBlindfolded(gDetails.game, 32) != 0;
  CheckDlgButton(page, kBlindfold, blindfold ? BST_CHECKED : 0);
}

// ---- Main dialog ----

HWND CreatePage(HWND tab, int resource, DLGPROC procedure) {
  return CreateDialogParamA(hInstApp, MAKEINTRESOURCEA(resource), tab, procedure, 0);
}

void gddCreateTabDlgs(HWND dialog) {
  HWND tab = GetDlgItem(dialog, kTab);
  gDetails.pages[2] = CreatePage(tab, kRulesPage, &gddrDlgProc);
  gDetails.pages[1] = CreatePage(tab, kTimePage, &gddtDlgProc);
  gDetails.pages[0] = CreatePage(tab, kBoardPage, &gddbDlgProc);
  for (int index = 0; index < 3; ++index) {
    char caption[kStringResourceBufferSize];
    std::snprintf(caption, sizeof caption, "%s", getStringResource(kTabCaptions[index]));
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    SendMessageA(tab, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
  }
  RECT display{};
  GetClientRect(tab, &display);
  // Turns the tab control's client area into the part left free by the tabs, so it follows the
  // inserting of the tabs. The result suits the pages directly, as they are children of the tab
  // control.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : gDetails.pages)
    if (page != nullptr)
      SetWindowPos(page, nullptr, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, SWP_NOZORDER);
  // Selecting by message sends no TCN_SELCHANGE, so gddOnInitDlg has to show the first page
  // itself.
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  if (roomGetMode() == kKidsRoom) SendMessageA(tab, kTabEnableItem, 2, 0);
}

void ShowPage(int index) {
  for (int i = 0; i < 3; ++i)
    if (gDetails.pages[i] != nullptr) Wyndle::ShowWindow(gDetails.pages[i], i == index ? SW_SHOW : SW_HIDE);
}

void gddOnInitDlg(HWND dialog, tag_GAME* game) {
  // Set before gddCreateTabDlgs: the pages' WM_INITDIALOG runs inside their creation and already
  // uses the game and whiteOnTop.
  gDetails.game = game;
  gDetails.dialog = dialog;
  gDetails.whiteOnTop = !WhiteOnBottom();
  // Copied before the time page exists, because filling that page already stores clocks in the
  // players and gddOnOk must compare with the values from before.
  gDetails.whiteAtOpen = game->white;
  gDetails.blackAtOpen = game->black;
  gDetails.reload = false;
  gddSetBtnBmps(dialog);
  // Without a user name the remembered names of the last run, or the first defaults, stay.
  if (const char* user = envGetCurrentUserName(); user != nullptr && user[0] != '\0') {
    gRemembered.person[0] = gRemembered.person[1] = user;
  }
  const int room = roomGetMode();
  for (int place = 0; place < 2; ++place) {
    char name[sizeof game->white.name] = {};
    // The default opponent is kept by room and colour and filed here by place. No answer or an
    // empty name leaves the remembered one.
    if (settingsGetDefComputerOpponent(name, room, ColourAt(place)) != nullptr && name[0] != '\0')
      gRemembered.computer[place] = name;
  }
  gddCreateTabDlgs(dialog);
  // Comes after the pages, since the swap text is on the board page. It also puts the game's own
  // names over the defaults just loaded, for the type each player has.
  gddSetPlayerControls(dialog);
  ShowPage(0);
  if (room == kKidsRoom) {
    EnableWindow(GetDlgItem(dialog, kPlace[0].edit), FALSE);
    EnableWindow(GetDlgItem(dialog, kPlace[1].edit), FALSE);
  }
  centerWindowInParent(dialog, hWndApp);
}

bool PlayerChanged(const tag_PLAYER& now, const tag_PLAYER& before) {
  return now.type != before.type || std::strcmp(now.name, before.name) != 0 || now.blindfold != before.blindfold;
}
bool ClockChanged(const tag_PLAYER& now, const tag_PLAYER& before) {
  return now.clockType != before.clockType || now.clockTime != before.clockTime ||
         now.clockMoves != before.clockMoves || now.clockTime2 != before.clockTime2;
}

// Compares the 64 real squares, 16 × row + file with both below 8; the other half of the 0x88
// array is not looked at.
bool IsNormalStart(const Board88Type& board) {
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file)
      if (board[16 * row + file] != gDetails.initial[16 * row + file]) return false;
  return true;
}

void DestroyPages() {
  // Taken by reference so that the stored handle itself is cleared and no later call uses a
  // destroyed window.
  for (HWND& page : gDetails.pages) {
    if (page != nullptr) DestroyWindow(page);
    page = nullptr;
  }
}

void EndDetails(HWND dialog, int answer) {
  DestroyPages();
  FreeOddsPictures();
  EndDialog(dialog, answer);
}

void gddOnOk(HWND dialog) {
  // Typed names must be in the players before the comparison below, or a change of name alone
  // would be missed. Computers are passed over, as their names come from the selection.
  for (int place = 0; place < 2; ++place) {
    tag_PLAYER& player = PlayerAt(place);
    if (player.type != 0 || !FieldModified(place)) continue;
    CopyName(player.name, sizeof player.name, FieldText(dialog, kPlace[place].name, 256));
  }
  tag_GAME& game = *gDetails.game;
  int mask = gDetails.reload ? details::kWhitePlayer | details::kBlackPlayer : 0;
  const int room = roomGetMode();
  const struct {
    tag_PLAYER& now;
    const tag_PLAYER& before;
    int player, clock, colour;
  } sides[] = {{game.white, gDetails.whiteAtOpen, details::kWhitePlayer, details::kWhiteClock, 16},
               {game.black, gDetails.blackAtOpen, details::kBlackPlayer, details::kBlackClock, 32}};
  for (const auto& side : sides) {
    if (PlayerChanged(side.now, side.before)) {
      mask |= side.player;
      // Only a computer whose name differs from the one at opening becomes the new default for
      // this room and colour.
      if (side.now.type != 0 && std::strcmp(side.now.name, side.before.name) != 0)
        settingsSetDefComputerOpponent(side.now.name, room, side.colour);
    }
    if (ClockChanged(side.now, side.before)) mask |= side.clock;
  }
  // whiteOnTop began as the opposite of WhiteOnBottom(), so the two being equal means the board
  // was turned an odd number of times.
  if (gDetails.whiteOnTop == WhiteOnBottom()) mask |= details::kFlipBoard;
  // Measured against the normal position, not against the board at opening, so odds already in the
  // game are reported even when nothing was clicked.
  if (!IsNormalStart(game.startBoard)) mask |= details::kOddsPosition;
  if (mask != 0) game.flags &= ~kNoClockFlag;
  EndDetails(dialog, mask);
}

INT_PTR OnMainCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK: gddOnOk(dialog); return TRUE;
    case IDCANCEL: EndDetails(dialog, details::kCancelled); return TRUE;
    default: break;
  }
  for (int place = 0; place < 2; ++place) {
    const PlaceControls& ids = kPlace[place];
    if (id == ids.person || id == ids.computer) {
      gddOnPlayerTypeRadio(dialog, place, id == ids.computer);
      return TRUE;
    }
    if (id == ids.choose) {
      gddOnSelectPersonality(dialog, place);
      return TRUE;
    }
    if (id == ids.edit) {
      gddOnEditPersonality(dialog, place);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

int gameDetails(tag_GAME* templateGame) {
  if (templateGame == nullptr) return details::kCancelled;
  const INT_PTR answer = qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kDialog), hWndApp, &gddDlgProc,
                                          reinterpret_cast<LPARAM>(templateGame), 0);
  // Clears the pointer to the caller's game and the window handles, so nothing of this run is used
  // after it; gRemembered is left for the next one.
  gDetails = Details{};
  // A dialog that could not be created answers −1, which the caller sees as a cancel.
  return answer == -1 ? details::kCancelled : static_cast<int>(answer);
}

INT_PTR CALLBACK gddDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: gddOnInitDlg(dialog, reinterpret_cast<tag_GAME*>(lParam)); return TRUE;
    case WM_COMMAND: return OnMainCommand(dialog, LOWORD(wParam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // TCN_SELCHANGE arrives after the selection has moved, so the TCM_GETCURSEL below gives the
      // new tab.
      if (header == nullptr || header->idFrom != kTab || header->code != TCN_SELCHANGE) return FALSE;
      ShowPage(static_cast<int>(SendDlgItemMessageA(dialog, kTab, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}

INT_PTR CALLBACK gddbDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(page, kWhiteAtBottom, gDetails.whiteOnTop ? 0 : BST_CHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // The button and the box both turn the board. The box's mark is then set from whiteOnTop,
        // so it cannot drift away from the real state.
        case kFlip:
        case kWhiteAtBottom: gddbOnFlipBoard(page); return TRUE;
        // Ticking this changes no player; the box is read at the next flip.
        case kSwapPlayers: RefreshSwapText(); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY: gDetails.pages[0] = nullptr; return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK gddtDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: gDetails.pages[1] = page; gddtOnInitDlg(page); return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      if (id == kTypeList && code == CBN_SELCHANGE) OnTypeChosen(page);
      else if (id == kSameForBoth || id == kDifferent) {
        // The buttons are set first because filling the fields reads which one is checked.
        CheckRadioButton(page, kSameForBoth, kDifferent, id);
        gddtInitTCTypeEdits(page);
      } else if (id == kSuddenDeathBox) gddtOnSuddenDeath(page);
      else if (code == kSpinValueChanged) gddtOnTCSpin(page);
      else return FALSE;
      return TRUE;
    }
    case WM_DESTROY: gDetails.pages[1] = nullptr; return FALSE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK gddrDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: gddrOnInitDlg(page); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kBlindfold) return FALSE;
      // The single box writes both players, so after a click the two have the same blindfold
      // setting.
      gDetails.game->white.blindfold = gDetails.game->black.blindfold =
          IsDlgButtonChecked(page, kBlindfold) == BST_CHECKED ? 1 : 0;
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(page, &paint);
      PaintOddsBoard(page, dc);
      EndPaint(page, &paint);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a second quick click on a square is a click too
      // LOWORD and HIWORD are unsigned. The casts bring back negative coordinates, which the
      // bounds test then rejects.
      OnOddsBoardClick(page, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return TRUE;
    case WM_DESTROY: gDetails.pages[2] = nullptr; return FALSE;
    default: return FALSE;
  }
}

// Null when no dialog is running, since gameDetails resets the state at the end.
HWND gameDetailsDialog() { return gDetails.dialog; }
// The pages in tab order: board, time, rules. An index outside 0 to 2 gives null, as does a page
// that does not exist.
HWND gameDetailsPage(int index) { return index >= 0 && index < 3 ? gDetails.pages[index] : nullptr; }
