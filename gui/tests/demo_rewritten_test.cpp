// The demo dialog of the template rewriting (skin/demo_rewritten.rc): the
// template written with the standard classes, shown through
// DoDialogBoxParam, is the same picture, pixel for pixel, as the template
// written as the rewriting leaves it, shown directly; the picture against
// its golden copy; and the input script on the rewritten dialog: Tab through
// every tab stop, then each control's main interaction with the
// notifications it gives its dialog, against a table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Displays.h"
#include "HostInput.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinResources.h"
#include "WindowSystem.h"
#include "color_text.h"
#include "combo_box.h"
#include "cwframe.h"
#include "dialog_template.h"
#include "golden_frames.h"
#include "list_view.h"
#include "skinned_controls_test_support.h"
#include "tab_control.h"
#include "trackbar.h"
#include "tree_view.h"

namespace {

// Mac key codes of the US layout.
constexpr std::uint16_t kKeyA = 0, kKeyTab = 48, kKeyDown = 125;
// Template 110 goes through DoDialogBoxParam or DoCreateDialogParam, while 111 is handed to
// DialogBoxIndirectParamA as it stands; both come from the same module.
constexpr int kStandardTemplate = 110, kSkinnedTemplate = 111;

// These split the packed wParam of a command: 0x030001F5 gives Low 501, the control's id, and High
// 0x0300, which is EN_CHANGE.
int Low(WPARAM value) { return static_cast<int>(value & 0xFFFF); }
int High(WPARAM value) { return static_cast<int>((value >> 16) & 0xFFFF); }

// A notification the dialog heard: the control's id and the code
// (WM_COMMAND and WM_NOTIFY codes, and the scroll codes of WM_HSCROLL and
// WM_VSCROLL).
struct Heard {
  int id;
  int code;
  // The defaulted comparison lets whole vectors of Heard be compared, so a test checks the order
  // and the number of notifications as well as their contents.
  bool operator==(const Heard&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a readable pair in a failure, such
// as "(101, 0)" for BN_CLICKED from control 101.
void PrintTo(const Heard& heard, std::ostream* out) { *out << "(" << heard.id << ", " << heard.code << ")"; }

// Shared between DemoProcedure, which appends, and the tests, which read and clear it. It is
// global because a dialog procedure is a plain callback without access to the fixture.
std::vector<Heard> gHeard;

// Works for list boxes and combo boxes alike, since LB_ADDSTRING and CB_ADDSTRING both take the
// text in lParam and leave wParam unused.
void AddStrings(HWND dialog, int id, UINT message, std::initializer_list<const char*> texts) {
  for (const char* text : texts) SendDlgItemMessageA(dialog, id, message, 0, reinterpret_cast<LPARAM>(text));
}

// The order matters to the input script: "e4" is added second and is the first selectable piece,
// and the script clicks the piece at index 1. A piece put before it would move that click
// elsewhere.
void FillColourText(HWND control) {
  struct Piece {
    const char* text;
    std::uint32_t flags;
  };
  constexpr std::uint32_t kMove = kCtSelectable | kCtBold;
  for (const Piece& piece : {Piece{"1.", 0}, Piece{"e4", kMove}, Piece{"e5", kMove}, Piece{"2.", 0},
                             Piece{"Nf3", kMove}, Piece{"Le cavalier prend le centre.", kCtItalic}}) {
    // The length passed is that of the text without its terminator, for example 3 for "Nf3".
    _CTITEM item{0, piece.text, static_cast<std::int32_t>(std::strlen(piece.text)), 0, piece.flags};
    SendMessageA(control, kCtAddText, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// Makes two columns and then two rows, Kasparov at 0 and Karpov at 1. The input script clicks row
// 1 at x 30, which lies inside the 320 wide first column.
void FillListView(HWND list) {
  const char* captions[] = {"Joueur", "Elo"};
  for (int at = 0; at < 2; ++at) {
    LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, at == 0 ? 320 : 160,
                     const_cast<char*>(captions[at]), 0, 0, 0, 0};
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
  }
  const char* players[][2] = {{"Kasparov", "2851"}, {"Karpov", "2780"}};
  for (int at = 0; at < 2; ++at) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = const_cast<char*>(players[at][0]);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // LVM_INSERTITEMA only creates the row with its first column, so the second column's text is
    // set afterwards as subitem 1, with the row given in wParam.
    item.iSubItem = 1;
    item.pszText = const_cast<char*>(players[at][1]);
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
  }
}

// Appends the item as the last child of the parent and returns its handle, which the caller needs
// in order to hang children under it.
HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const char* text) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<char*>(text);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// With the first branch expanded the visible rows are Ouvertures 0, Espagnole 1, Italienne 2 and
// Finales 3. The input script clicks row 3 and expects Finales; with the branch collapsed, Finales
// would be row 1.
void FillTree(HWND tree) {
  const HTREEITEM openings = AddTreeItem(tree, TVI_ROOT, "Ouvertures");
  AddTreeItem(tree, openings, "Espagnole");
  AddTreeItem(tree, openings, "Italienne");
  AddTreeItem(tree, TVI_ROOT, "Finales");
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(openings));
}

// Every control with items gets them: lists, coloured text, combo boxes,
// tab pages, the trackbar's and the scroll bars' ranges, the list view and
// the tree.
void FillDemo(HWND dialog) {
  AddStrings(dialog, 801, LB_ADDSTRING, {"Facile", "Moyen", "Difficile", "Expert", "Tournoi"});
  AddStrings(dialog, 802, LB_ADDSTRING, {"Sicilienne", "Caro-Kann", "Pirc", "Alekhine"});
  FillColourText(GetDlgItem(dialog, 901));
  for (int id : {1001, 1002}) AddStrings(dialog, id, CB_ADDSTRING, {"Novice", "Club", "Expert"});
  // The two combo boxes start on different entries. Box 1002 starts at 0, so that one press of the
  // Down key in the script can move it to 1 and give a CBN_SELCHANGE.
  SendDlgItemMessageA(dialog, 1001, CB_SETCURSEL, 1, 0);
  SendDlgItemMessageA(dialog, 1002, CB_SETCURSEL, 0, 0);
  int page = 0;
  // The running index inserts each page after the one before, so "Pendule" becomes page 2, the one
  // the script selects.
  for (const char* title : {"Partie", "Joueurs", "Pendule"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(title);
    SendDlgItemMessageA(dialog, 1101, TCM_INSERTITEMA, static_cast<WPARAM>(page++), reinterpret_cast<LPARAM>(&item));
  }
  // TBM_SETRANGE takes the minimum in the low word and the maximum in the high word, so 20 << 16
  // means 0 to 20. Starting at 5 leaves room for the script's press to the right of the thumb.
  SendDlgItemMessageA(dialog, 1201, TBM_SETRANGE, TRUE, static_cast<LPARAM>(20) << 16);
  SendDlgItemMessageA(dialog, 1201, TBM_SETPOS, TRUE, 5);
  for (int id : {701, 702}) {
    // With a range of 0 to 109 and a page of 10, the highest position a scroll bar reaches is 109
    // - 10 + 1 = 100. The position starts at 0, so a line down has somewhere to go.
    SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 109, 10, 0, 0};
    SendDlgItemMessageA(dialog, id, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&values));
  }
  FillListView(GetDlgItem(dialog, 1301));
  FillTree(GetDlgItem(dialog, 1401));
}

// Records what the controls report and never ends the dialog itself, not even for OK. A modeless
// dialog therefore survives the script's last click and can still be asked for its state, while a
// modal one needs ShootingProcedure to end it.
INT_PTR CALLBACK DemoProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: FillDemo(dialog); return TRUE;
    case WM_COMMAND: gHeard.push_back({Low(wParam), High(wParam)}); return TRUE;
    case WM_NOTIFY: {
      // Every WM_NOTIFY structure begins with an NMHDR, so this cast holds whichever control sent
      // it. The unsigned code is stored as an int, which makes codes such as NM_CLICK negative;
      // expected values must be cast the same way.
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      // Display-information requests are questions, not news.
      if (header.code != TVN_GETDISPINFOA) {
        gHeard.push_back({static_cast<int>(header.idFrom), static_cast<int>(header.code)});
      }
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A scroll bar control passes its own handle in lParam, whereas a window's built-in scroll
      // bar passes zero and is recorded with id 0. Only the scroll code is kept; the thumb
      // position in the high word is dropped.
      gHeard.push_back({lParam != 0 ? GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0, Low(wParam)});
      return TRUE;
    default: return FALSE;
  }
}

// A modal demo that saves its picture to gShotPath once its first messages
// are handled, then ends.
constexpr UINT kShoot = WM_USER + 7;
// Must be set before the modal dialog is opened, because that call returns only after the picture
// has been taken.
std::string gShotPath;

// The picture is requested by a posted message because WM_INITDIALOG arrives before the dialog is
// shown. That message also goes on to DemoProcedure, so the controls are filled before kShoot is
// handled.
INT_PTR CALLBACK ShootingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) PostMessageA(dialog, kShoot, 0, 0);
  if (message != kShoot) return DemoProcedure(dialog, message, wParam, lParam);
  // A failed save is only noted and the dialog still ends; leaving before EndDialog would keep the
  // modal loop running and hang the test.
  EXPECT_EQ(wshost::SaveWindowPng(Wyndle::GetWindowRef(dialog), gShotPath), 0);
  EndDialog(dialog, IDOK);
  return TRUE;
}

// The number of pixels that differ at all between the two pictures; -1
// when they cannot be compared.
long ExactlyDifferingPixels(const std::string& first, const std::string& second) {
  // The compare tool writes its count to standard error, so 2>&1 brings it into the pipe, and
  // null: discards the difference picture.
  const std::string command = "compare -metric AE '" + first + "' '" + second + "' null: 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[256] = {};
  const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
  const int status = pclose(pipe);
  // Exit status 1 only means that the pictures differ, which is a valid answer; higher values mean
  // an error. Returning -1 then keeps a failed comparison from passing as 0 differing pixels.
  if (!read || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  return std::strtol(buffer, nullptr, 10);
}

class DemoRewrittenTest : public guitest::SkinnedControlsTest {
 protected:
  // The module must be copied before it can be loaded. A failed ASSERT here skips the test body,
  // but GoogleTest still runs TearDown, which therefore has to cope with handles that are still
  // null.
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    ASSERT_NE(cwInit(), nullptr);
    ASSERT_NE(CustomWindowsLibraryInit(instance_), 0);
    std::filesystem::copy_file(QUORVIN_DEMO_REWRITTEN_MODULE, Path("GUIDemoRewritten.dll"));
    demo_ = LoadLibraryA("GUIDemoRewritten.dll");
    ASSERT_NE(demo_, nullptr);
    gHeard.clear();
  }
  void TearDown() override {
    // The dialog goes first, since a window class cannot be unregistered while a window of it
    // exists. In the tests that only show modal dialogs, dialog_ stays null and IsWindow is false.
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    if (demo_ != nullptr) FreeLibrary(demo_);
    UnregisterClassA(kCwDialogClassName, instance_);
    cwFree();
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  // The skinned template, shown directly as a modal dialog.
  INT_PTR ShowSkinnedTemplate() {
    const HRSRC found = FindResourceA(demo_, MAKEINTRESOURCEA(kSkinnedTemplate), RT_DIALOG);
    const HGLOBAL loaded = LoadResource(demo_, found);
    // The call blocks until ShootingProcedure ends the dialog, so the locked template stays valid
    // throughout and is released only afterwards.
    const INT_PTR result = DialogBoxIndirectParamA(demo_, LockResource(loaded), nullptr, ShootingProcedure, 0);
    FreeResource(loaded);
    FreeResource(reinterpret_cast<HGLOBAL>(found));
    return result;
  }
  // The standard template made a modeless dialog through the rewriting.
  void OpenRewritten() {
    dialog_ = DoCreateDialogParam(demo_, MAKEINTRESOURCEA(kStandardTemplate), nullptr, DemoProcedure, 0);
    ASSERT_NE(dialog_, nullptr);
    SelectWindow(Wyndle::GetWindowRef(dialog_));
    Pump(dialog_);
    // Drops whatever filling and activating the dialog caused, so a test starts with an empty
    // record.
    gHeard.clear();
  }

  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  // Keys go through the dialog's keyboard, and the rest are translated
  // into characters as the game's message loop does.
  void Key(carbonhost::KeyAction action, std::uint16_t code) {
    carbonhost::TranslateKeyInput({action, code});
    RunCurrentEventLoop(kEventDurationNoWait);
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // When IsDialogMessageA returns true it has already processed the message, as it does for
      // Tab, so translating and dispatching it again would handle it twice.
      if (IsDialogMessageA(dialog_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  void Press(std::uint16_t code) {
    Key(carbonhost::KeyAction::kDown, code);
    Key(carbonhost::KeyAction::kUp, code);
  }
  void Tab() { Press(kKeyTab); }
  void Mouse(carbonhost::MouseAction action, CGPoint where) {
    carbonhost::TranslateMouseInput({action, where, CGPoint{0, 0}});
    // Pumping after each action lets the dialog handle the press before the release is sent.
    Pump(dialog_);
  }
  void ClickAt(CGPoint where) {
    Mouse(carbonhost::MouseAction::kDown, where);
    Mouse(carbonhost::MouseAction::kUp, where);
  }
  // A point of the item's client area on the screen.
  CGPoint OnScreen(int id, int x, int y) const {
    POINT point{x, y};
    ClientToScreen(Item(id), &point);
    return CGPoint{static_cast<CGFloat>(point.x), static_cast<CGFloat>(point.y)};
  }
  void Click(int id) {
    RECT rect{};
    GetClientRect(Item(id), &rect);
    // A client rectangle starts at 0, 0, so half its right and bottom edges is its centre.
    ClickAt(OnScreen(id, rect.right / 2, rect.bottom / 2));
  }

  HMODULE demo_ = nullptr;
  HWND dialog_ = nullptr;
};

// Both pictures come from the same ShootingProcedure with the same contents, so a difference can
// only stem from the template or the way it was shown. The IDOK results confirm that each dialog
// got as far as its EndDialog.
TEST_F(DemoRewrittenTest, TheStandardTemplateShowsAsTheSkinnedOne) {
  gShotPath = Path("direct.png");
  ASSERT_EQ(ShowSkinnedTemplate(), IDOK);
  gShotPath = Path("rewritten.png");
  ASSERT_EQ(DoDialogBoxParam(demo_, MAKEINTRESOURCEA(kStandardTemplate), nullptr, ShootingProcedure, 0), IDOK);
  EXPECT_EQ(ExactlyDifferingPixels(Path("direct.png"), Path("rewritten.png")), 0);
  if (const char* out = std::getenv("QUORVIN_GOLDEN_OUT")) {
    std::filesystem::copy_file(Path("rewritten.png"), std::filesystem::path(out) / "demo_rewritten.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The pixels of text may differ by this many in all (glyph edges).
constexpr long kTextPixelsAllowed = 24;

TEST_F(DemoRewrittenTest, TheRewrittenDemoMatchesItsGoldenPicture) {
  if (std::getenv("QUORVIN_GOLDEN_OUT") != nullptr) GTEST_SKIP() << "the golden picture is being written";
  gShotPath = Path("rewritten.png");
  ASSERT_EQ(DoDialogBoxParam(demo_, MAKEINTRESOURCEA(kStandardTemplate), nullptr, ShootingProcedure, 0), IDOK);
  const long differing = d3dtest::DifferingPixels(QUORVIN_DEMO_REWRITTEN_GOLDEN, gShotPath);
  // Without this lower bound a negative result would pass the upper limit unnoticed.
  EXPECT_GE(differing, 0);
  EXPECT_LE(differing, kTextPixelsAllowed);
}

TEST_F(DemoRewrittenTest, TheControlsAreOfTheSkinnedClasses) {
  OpenRewritten();
  char name[64] = {};
  GetClassNameA(dialog_, name, sizeof name);
  EXPECT_STREQ(name, kCwDialogClassName);
  const std::vector<std::pair<int, std::string>> expected = {
      {101, "CGUIBMPButton"}, {501, "CGUIEdit"},     {601, "CGUIStatic"},      {801, "CGUIListWnd"},
      {901, "CGUIColorText"}, {1001, "CGUIComboBox"}, {1101, "CGUITabWnd"},    {701, "CGUIScrollBar"},
      {1201, "CGUITrackbar"}, {1301, "CGUIListViewWnd"}, {1401, "CGUITreeViewWnd"}};
  for (const auto& [id, className] : expected) {
    GetClassNameA(Item(id), name, sizeof name);
    // The expected name is a std::string, so this compares the characters and not the address of
    // the buffer.
    EXPECT_EQ(name, className) << id;
  }
}

TEST_F(DemoRewrittenTest, TabVisitsEveryTabStopInTheTemplatesOrder) {
  OpenRewritten();
  // Starting on 101 makes the first Tab land on 102, and the twelfth brings the focus back to 101,
  // which proves the circle closes. Radio button 202 is absent because it is not a tab stop.
  SetFocus(Item(101));
  std::vector<int> visited;
  for (int step = 0; step < 12; ++step) {
    Tab();
    visited.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(visited, (std::vector<int>{102, 201, 301, 20000, 401, 402, 501, 503, 502, 1, 2, 101}));
}

// One step of the input script: what it does, and what the dialog hears.
struct ScriptStep {
  // The name only labels a failure. The heard list must match exactly, so an extra, missing or
  // reordered notification fails the step.
  const char* name;
  std::function<void()> act;
  std::vector<Heard> heard;
};

// The steps share one dialog and depend on their order. The list selection, for instance, hears
// EN_KILLFOCUS from 501 because the typing step left the focus there, and the extended list then
// hears LBN_KILLFOCUS from 801. Moving or adding a step can change what its neighbours hear.
TEST_F(DemoRewrittenTest, EachControlsMainInteractionGivesItsNotifications) {
  OpenRewritten();
  const auto arrowOf = [this](int id) {
    RECT rect{};
    GetClientRect(Item(id), &rect);
    // Three pixels above the bottom edge lies within the down arrow, hence the SB_LINEDOWN the
    // script expects.
    return OnScreen(id, rect.right / 2, rect.bottom - 3);
  };
  const auto listRow = [this](int id, int row) {
    // Aims at the middle of a row: with a height of 16, row 2 gives 2 * 16 + 8 = 40. This counts
    // from the top of the client area, so it holds only while the list is not scrolled.
    const int height = static_cast<int>(SendMessageA(Item(id), LB_GETITEMHEIGHT, 0, 0));
    return OnScreen(id, 6, row * height + height / 2);
  };
  const auto pageOf = [this](int page) {
    RECT rect{};
    tabItemRect(Item(1101), page, &rect);
    return OnScreen(1101, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  };
  const auto rightOfThumb = [this] {
    RECT thumb{}, channel{};
    SendMessageA(Item(1201), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageA(Item(1201), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // Four pixels inside the channel's right end is well past the thumb at 5, and the press takes
    // the position to the maximum, 20, as checked at the end.
    return OnScreen(1201, channel.right - 4, (thumb.top + thumb.bottom) / 2);
  };
  const auto viewRow = [this](int row) {
    const _CCLVINFO& info = *listview::StateOf(Item(1301));
    // Rows are measured from the top of rcArena and not from the top of the client area, so the
    // offset has to be added before the half row that centres the click.
    return OnScreen(1301, 30, info.ll.rcArena.top + row * info.ll.cyRow + info.ll.cyRow / 2);
  };
  const auto treeRow = [this](int row) {
    const auto& state = *reinterpret_cast<_CCTWINFO*>(getWindowLongOffset(Item(1401), 0, 0));
    // The row counts visible items from the top, children of expanded branches included.
    return OnScreen(1401, 40, row * state.layout.cyRow + state.layout.cyRow / 2);
  };
  const auto firstMove = [this] {
    // The first call, without a buffer, returns only the number of pieces; the second fills the
    // vector sized from it.
    std::vector<CtPieceView> pieces(static_cast<std::size_t>(ctPieces(Item(901), nullptr, 0)));
    ctPieces(Item(901), pieces.data(), static_cast<int>(pieces.size()));
    return OnScreen(901, pieces[1].x + pieces[1].cx / 2, 4);
  };
  // The casts match the int in which DemoProcedure stores the unsigned codes.
  const int selChanging = static_cast<int>(TCN_SELCHANGING), selChange = static_cast<int>(TCN_SELCHANGE);
  const int itemChanged = static_cast<int>(LVN_ITEMCHANGED), stateChanged = static_cast<int>(LVN_ODSTATECHANGED),
            click = static_cast<int>(NM_CLICK);
  const int treeChanging = static_cast<int>(TVN_SELCHANGING), treeChanged = static_cast<int>(TVN_SELCHANGED);
  // A press on a list posts a change besides the one a changed selection
  // sends, and the focus code comes between them.
  const std::vector<ScriptStep> script = {
      {"check box", [&] { Click(101); }, {{101, BN_CLICKED}}},
      {"three states", [&] { Click(102); }, {{102, BN_CLICKED}}},
      {"radio button", [&] { Click(202); }, {{202, BN_CLICKED}}},
      {"push-like button", [&] { Click(301); }, {{301, BN_CLICKED}}},
      {"bitmap button", [&] { Click(20000); }, {{20000, BN_CLICKED}}},
      {"hot button", [&] { Click(401); }, {{401, BN_CLICKED}}},
      {"edit typing", [&] { SetFocus(Item(501)); Press(kKeyA); }, {{501, EN_SETFOCUS}, {501, EN_UPDATE}, {501, EN_CHANGE}}},
      {"scroll bar arrow", [&] { ClickAt(arrowOf(701)); }, {{701, SB_LINEDOWN}, {701, SB_THUMBPOSITION}, {701, SB_ENDSCROLL}}},
      {"list selection",
       [&] { ClickAt(listRow(801, 2)); },
       {{501, EN_KILLFOCUS}, {801, LBN_SELCHANGE}, {801, LBN_SETFOCUS}, {801, LBN_SELCHANGE}}},
      {"extended list",
       [&] { ClickAt(listRow(802, 1)); },
       {{801, LBN_KILLFOCUS}, {802, LBN_SELCHANGE}, {802, LBN_SETFOCUS}, {802, LBN_SELCHANGE}}},
      {"coloured text", [&] { ClickAt(firstMove()); }, {{901, kCtSelectionChanged}, {802, LBN_KILLFOCUS}}},
      {"drop-down list key",
       [&] {
         // The focus goes to the combo box's inner field, not to the combo box itself, so that the
         // Down key arrives there.
         SetFocus(cbEditField(Item(1002)));
         Pump(dialog_);
         Press(kKeyDown);
       },
       {{1002, CBN_SELCHANGE}}},
      {"tab page", [&] { ClickAt(pageOf(2)); }, {{1101, selChanging}, {1101, selChange}}},
      {"trackbar press", [&] { ClickAt(rightOfThumb()); }, {{1201, TB_THUMBTRACK}, {1201, TB_THUMBPOSITION}}},
      {"list view row",
       [&] { ClickAt(viewRow(1)); },
       {{1301, itemChanged}, {1301, stateChanged}, {1301, itemChanged}, {1301, stateChanged}, {1301, click}}},
      {"tree row", [&] { ClickAt(treeRow(3)); }, {{1401, treeChanging}, {1401, treeChanged}}},
      {"OK", [&] { Click(1); }, {{1, BN_CLICKED}}},
  };
  for (const ScriptStep& step : script) {
    // Clearing before each step keeps late notifications of the previous one out of the
    // comparison, and EXPECT lets the remaining steps run after a mismatch.
    gHeard.clear();
    step.act();
    EXPECT_EQ(gHeard, step.heard) << step.name;
  }
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 101), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), BST_CHECKED);
  EXPECT_EQ(SendMessageA(Item(801), LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageA(Item(1002), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageA(Item(1101), TCM_GETCURSEL, 0, 0), 2);
  char text[64] = {};
  GetWindowTextA(Item(501), text, sizeof text);
  // The typed letter stands before the old text, so this also checks that setting the focus left
  // the caret at the start and selected nothing.
  EXPECT_STREQ(text, "aKasparov");
  EXPECT_EQ(SendMessageA(Item(1201), TBM_GETPOS, 0, 0), 20);
  TVITEMA caret{};
  caret.mask = TVIF_TEXT;
  caret.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(Item(1401), TVM_GETNEXTITEM, TVGN_CARET, 0));
  caret.pszText = text;
  caret.cchTextMax = sizeof text;
  SendMessageA(Item(1401), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&caret));
  EXPECT_STREQ(text, "Finales");
  // Starting from -1 makes the search include row 0, so the answer 1 also shows that the first row
  // is not selected.
  EXPECT_EQ(SendMessageA(Item(1301), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
}

}  // namespace
