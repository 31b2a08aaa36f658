// The services every dialog of the game leans on, on a real X display:
// controls spread across a window, dialogs placed on the screen and off the
// board, a real list view's columns fitted to its width, web pages opened
// through a recording opener; and the small services beside them: ini
// lists, the linked list, squares and pieces from their texts, the text
// search, the random numbers and the annotation filters.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "dialog_utilities.h"
#include "embedded_commands.h"
#include "frame_text.h"
#include "ini_list.h"
#include "linked_list.h"
#include "list_view.h"
#include "message_boxes.h"
#include "display_suites.h"
#include "teaching_services.h"
#include "web_pages.h"
#include "win32_helpers.h"

namespace {

using namespace std::chrono_literals;

// ---- Ini lists

TEST_F(DialogUtilitiesTest, IniListsNumberNewEntriesInTheFirstGapAndKeepTheHighNumber) {
  // Each row is a file's entries and what one add must do to them. With 1, 2 and 4 stored the new
  // entry takes 3 and the high number stays 4; with 1, 2 and 3 there is no gap, so it takes 4 and
  // the high number rises with it.
  const struct {
    std::vector<int> numbers;  // the stored entries
    int added;                 // the number the next entry takes
    int high;                  // the high number afterwards
  } cases[] = {{{}, 1, 1}, {{1, 2, 4}, 3, 4}, {{2, 3}, 1, 3}, {{1, 2, 3}, 4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.numbers));
    std::string ini = "[buddies]\n";
    int high = 0;
    for (int n : c.numbers) {
      ini += "buddy" + std::to_string(n) + "=Joueur" + std::to_string(n) + "\n";
      // The numbers of a case ascend, so the last one written is the highest. An empty case leaves
      // the high number at 0.
      high = n;
    }
    ini += "buddy_highnumber=" + std::to_string(high) + "\n";
    // A file of its own per case: the profile calls keep the files they read.
    const std::string file = "buddies" + std::to_string(&c - cases) + ".ini";
    app_->Write("Data/" + file, ini);
    INI_LIST list(file.c_str(), "buddies", "buddy", 1);
    ASSERT_EQ(list.highNumber(), high);
    // No separate save follows, so the add itself has to bring the new entry and the high number
    // to the second list loaded below.
    EXPECT_EQ(list.add("Nouveau", 1), 1);
    ASSERT_NE(list.lookup("NOUVEAU"), nullptr);
    EXPECT_EQ(list.lookup("nouveau")->number, c.added);
    EXPECT_EQ(list.highNumber(), c.high);
    // The file holds it for the next load.
    INI_LIST again(file.c_str(), "buddies", "buddy", 1);
    ASSERT_NE(again.lookup("Nouveau"), nullptr);
    EXPECT_EQ(again.lookup("Nouveau")->number, c.added);
    EXPECT_EQ(again.highNumber(), c.high);
  }
}

TEST_F(DialogUtilitiesTest, IniListsRefuseATextTheyHoldInAnyCaseAndLowerTheHighNumberOnRemoval) {
  app_->Write("Data/buddies.ini",
              "[buddies]\nbuddy1=Anna\nbuddy2=Boris\nbuddy4=Dora\nbuddy_highnumber=4\nbuddy3=\nbuddy07=Zed\n");
  INI_LIST list("buddies.ini", "buddies", "buddy", 1);
  std::vector<std::string> names;
  // The callback is a plain function pointer, so the lambda captures nothing and the vector
  // travels through the data pointer. It answers 1 each time, and the walk goes on through all
  // three names.
  list.enumerate([](const char* text, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(text);
    return 1;
  }, &names);
  EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Boris", "Dora"})) << "an empty value and 07 are no entries";
  // Boris is already there in another case, so the add is refused with 0.
  EXPECT_EQ(list.add("BORIS", 1), 0);
  list.remove("dora", 1);
  // Entry 4 was the highest. The number falls to 2 and not to 3, because buddy3 has an empty value
  // and counts as no entry.
  EXPECT_EQ(list.highNumber(), 2);
  INI_LIST again("buddies.ini", "buddies", "buddy", 1);
  EXPECT_EQ(again.highNumber(), 2);
  EXPECT_EQ(again.lookup("Dora"), nullptr);
}

TEST_F(DialogUtilitiesTest, AnIniListWithAHugeHighNumberLoadsAtOnce) {
  // The high number still fits a 32-bit int, whose limit is 2147483647. A loader that tried each
  // number up to it would make two billion lookups, which the five seconds below are there to
  // catch.
  app_->Write("Data/buddies.ini", "[buddies]\nbuddy_highnumber=2000000000\nbuddy1999999999=Loin\nbuddy2=Deux\n");
  const auto start = std::chrono::steady_clock::now();
  INI_LIST list("buddies.ini", "buddies", "buddy", 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ASSERT_NE(list.lookup("Loin"), nullptr);
  EXPECT_EQ(list.lookup("Loin")->number, 1999999999);
  // Entry 2 comes first although the file names 1999999999 before it: the list is ordered by
  // number and not by place in the file.
  EXPECT_EQ(list.first()->text, "Deux");
}

// ---- The linked list

TEST_F(DialogUtilitiesTest, TheLinkedListWalksRemovesAndKeepsItsCursor) {
  // The list holds bare pointers to these locals. They are declared before it and so outlive it.
  int a = 1, b = 2, c = 3;
  CLinkedList list;
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.RemoveFirst(), nullptr);
  list.Append(&a);
  list.Append(&b);
  list.Append(&c);
  EXPECT_EQ(list.GetFirst(), &a);
  EXPECT_EQ(list.GetNext(), &b);
  EXPECT_EQ(list.GetNext(), &c);
  EXPECT_EQ(list.GetNext(), nullptr);
  // The walk has just run off the end. After the removal b is current with nothing behind it, so
  // the c appended again is what GetNext finds next.
  list.Remove(&c);  // at the tail: the one before becomes current
  EXPECT_EQ(list.GetNext(), nullptr);
  list.Append(&c);
  EXPECT_EQ(list.GetNext(), &c);
  // Taking a off the front makes b the current element, and the next step therefore gives c and
  // not b.
  EXPECT_EQ(list.RemoveFirst(), &a);
  EXPECT_EQ(list.GetNext(), &c) << "the new head is current";
  list.Remove(&b);
  EXPECT_EQ(list.GetFirst(), &c);
}

// ---- Texts

TEST_F(DialogUtilitiesTest, SquaresAndPiecesReadFromTheirTextsAndNothingPastAShortText) {
  // A square has its row, counted down from the eighth rank, in the high four bits and its column
  // in the low four. E4 is row 8 - 4 = 4 and column 4, hence 0x44; h1 is row 7 and column 7, hence
  // 0x77. A text without both letter and digit gives 255.
  const struct {
    const char* text;
    int square;
  } squares[] = {{"a8", 0}, {"h1", 0x77}, {"E4", 0x44}, {"e", 255}, {"", 255}};
  for (const auto& c : squares) EXPECT_EQ(GetSquareFromNotation(c.text), c.square) << c.text;
  EXPECT_EQ(GetSquareFromNotation(nullptr), 255);
  // The high four bits hold the colour, 1 for white and 2 for black, and the low four the kind of
  // piece. A dash, with or without a colour, means no piece and gives 255, while a text that
  // cannot be read gives 254.
  const struct {
    const char* text;
    int piece;
  } pieces[] = {{"BN", 0x24}, {"WK", 0x10}, {"BP", 0x25}, {"WB", 0x13}, {"W-", 255},
                {"-", 255},   {"X", 254},   {"W", 254},   {"", 254},    {"WZ", 254}};
  for (const auto& c : pieces) EXPECT_EQ(GetPieceFromNotation(c.text), c.piece) << c.text;
}

TEST_F(DialogUtilitiesTest, TextSearchIgnoresCaseAndInsertionShiftsTheText) {
  const char* text = "la dame blanche";
  // The result points into the searched text itself: "la " is three characters long, so the match
  // begins at text + 3. An empty pattern matches at the start.
  EXPECT_EQ(StrIStr(text, "DAME"), text + 3);
  EXPECT_EQ(StrIStr(text, "roi"), nullptr);
  EXPECT_EQ(StrIStr(text, ""), text);
  EXPECT_EQ(StrIStr("", "a"), nullptr);
  // The insertion works in place, so the array must have room for both texts: three characters,
  // two more and the terminator make 6 of its 32 bytes.
  char buffer[32] = "e4";
  EXPECT_STREQ(StrInsert(buffer, "1. "), "1. e4");
}

TEST_F(DialogUtilitiesTest, RandomNumbersStayInRangeAndZeroGivesZero) {
  EXPECT_EQ(zul_random(0), 0);
  zul_randomize();
  // The upper bound is exclusive. Were 6 a possible result, two hundred even draws would almost
  // surely show it.
  for (int i = 0; i < 200; ++i) {
    const int n = zul_random(6);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 6);
  }
}

TEST_F(DialogUtilitiesTest, AnnotationFiltersStopAtTheirBuffer) {
  std::string annotation;
  while (annotation.size() < 2000) annotation += "Un long commentaire {H:e4} d'un fichier PGN. ";
  // The 64 extra bytes are a guard area filled with X. The byte at index kFilteredTextSize is the
  // first one beyond what a filter may write, so it must still be X afterwards.
  std::vector<char> out(kFilteredTextSize + 64, 'X');
  EXPECT_EQ(FilterAnnotation(annotation.c_str(), out.data()), 1);
  // This length puts the terminator in the last byte of the buffer: the text is cut there and
  // still ends properly.
  EXPECT_EQ(std::strlen(out.data()), kFilteredTextSize - 1);
  EXPECT_EQ(out[kFilteredTextSize], 'X') << "nothing written past the buffer";
  // The second filter writes over the first one's output, with the guard bytes still in place from
  // the fill above.
  EXPECT_EQ(FilterEmbeddedCommands(annotation.c_str(), out.data()), 1);
  EXPECT_EQ(std::strlen(out.data()), kFilteredTextSize - 1);
  EXPECT_EQ(out[kFilteredTextSize], 'X');
}

// ---- Controls spread across a window

TEST_F(DialogUtilitiesTest, OneTwoOrThreeControlsSpreadWithEqualGaps) {
  const HWND dialog = Child("STATIC", appWindow_, 10, RECT{10, 10, 410, 110});
  RECT client{};
  GetClientRect(dialog, &client);
  ASSERT_EQ(client.right, 400);
  // All three start at the same place, 80 wide, so any spacing found later comes from the calls
  // under test.
  for (int id : {11, 12, 13}) Child("BUTTON", dialog, id, RECT{0, 60, 80, 80});
  // Three controls leave 400 - 3 * 80 = 160 pixels for four gaps of 40, which puts the left edges
  // at 40, 160 and 280.
  EXPECT_TRUE(Center3ItemsHorizontally(dialog, 11, 12, 13));
  EXPECT_EQ(LeftIn(dialog, 11), 40);
  EXPECT_EQ(LeftIn(dialog, 12), 160);
  EXPECT_EQ(LeftIn(dialog, 13), 280);
  // Two controls leave 240 pixels for three gaps of 80, so the second one starts at 80 + 80 + 80 =
  // 240.
  EXPECT_TRUE(CenterTwoButtons(dialog, 11, 12));
  EXPECT_EQ(LeftIn(dialog, 11), 80);
  EXPECT_EQ(LeftIn(dialog, 12), 240);
  // A single control has (400 - 80) / 2 = 160 pixels on either side.
  EXPECT_TRUE(CenterItemHorizontally(dialog, 13));
  EXPECT_EQ(LeftIn(dialog, 13), 160);
  EXPECT_EQ(ScreenRect(GetDlgItem(dialog, 13)).bottom - ScreenRect(GetDlgItem(dialog, 13)).top, 20) << "sizes kept";
}

// ---- Placing dialogs on a 1280 x 1024 screen

TEST_F(DialogUtilitiesTest, DialogsArePlacedOnTheScreenAndOffTheBoard) {
  const RECT screen{0, 0, 1280, 1024};
  // An empty board stands in no one's way. In the first case a height of 200 against the bottom
  // edge at 1024 gives a top of 824. Above the board, a height of 100 just fits between 0 and the
  // board's top at 100. Where no side has room the result is 0, and toCorner decides whether the
  // rectangle is still moved.
  const struct {
    const char* what;
    RECT rect, board;
    int toCorner;
    RECT placed;
    int result;
  } cases[] = {
      {"wholly below the screen", {100, 1100, 400, 1300}, {}, 0, {100, 824, 400, 1024}, 1},
      {"off two edges, to the corner", {-50, -30, 250, 170}, {}, 1, {0, 0, 300, 200}, 1},
      {"off two edges, edge by edge", {-50, 900, 250, 1100}, {}, 0, {0, 824, 300, 1024}, 1},
      {"beside the board already", {1000, 800, 1200, 900}, {300, 100, 900, 700}, 0, {1000, 800, 1200, 900}, 1},
      {"room above the board", {400, 200, 600, 300}, {300, 100, 900, 700}, 0, {400, 0, 600, 100}, 1},
      {"room only right of the board", {400, 300, 700, 500}, {0, 0, 900, 1024}, 0, {900, 300, 1200, 500}, 1},
      {"room nowhere: off the board as far as it goes", {200, 200, 700, 600}, {100, 100, 1180, 924}, 0,
       {0, 624, 500, 1024}, 0},
      {"room nowhere, corner asked: left as it was", {200, 200, 700, 600}, {100, 100, 1180, 924}, 1,
       {200, 200, 700, 600}, 0},
      {"an inverted rectangle meets no board", {700, 600, 200, 200}, {100, 100, 1180, 924}, 0,
       {700, 600, 200, 200}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The call moves the rectangle in place, so it gets a copy and the table stays as it is.
    RECT rect = c.rect;
    EXPECT_EQ(FixupLocationWithin(&rect, c.toCorner, &screen, &c.board), c.result);
    EXPECT_EQ(rect.left, c.placed.left);
    EXPECT_EQ(rect.top, c.placed.top);
    EXPECT_EQ(rect.right, c.placed.right);
    EXPECT_EQ(rect.bottom, c.placed.bottom);
  }
}

TEST_F(DialogUtilitiesTest, FittingAroundAnObstacleTriesAboveLeftRightThenBelow) {
  const RECT bounds{0, 0, 1280, 1024};
  // The rectangle is 200 by 200 and each obstacle leaves room on one side at most. For "above" its
  // bottom goes to the obstacle's top at 300, so its top is 100 and its left edge stays at 500. In
  // the last case the margins are 100 wide, too narrow on every side.
  const struct {
    const char* what;
    RECT obstacle;
    RECT placed;
    int result;
  } cases[] = {
      {"above", {0, 300, 1280, 1024}, {500, 100, 700, 300}, 1},
      {"left", {400, 0, 1280, 1024}, {200, 400, 400, 600}, 1},
      {"right", {0, 0, 600, 1024}, {600, 400, 800, 600}, 1},
      {"below", {0, 0, 1280, 500}, {500, 500, 700, 700}, 1},
      {"nowhere: unchanged", {100, 100, 1180, 924}, {500, 400, 700, 600}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RECT rect{500, 400, 700, 600};
    EXPECT_EQ(FitAround(&rect, &c.obstacle, &bounds), c.result);
    EXPECT_EQ(rect.left, c.placed.left);
    EXPECT_EQ(rect.top, c.placed.top);
    EXPECT_EQ(rect.right, c.placed.right);
    EXPECT_EQ(rect.bottom, c.placed.bottom);
  }
}

TEST_F(DialogUtilitiesTest, AWindowsVisiblePartIsItsClientWithinItsAncestors) {
  // The child is placed so that its right part lies beyond the application window's edge.
  const HWND inner = Child("STATIC", appWindow_, 20, RECT{850, 10, 1050, 110});
  // The rectangle goes in as screen coordinates and is cut in place, which is why it is taken
  // afresh before the second call.
  RECT rect = ScreenRect(inner);
  ASSERT_NE(RectVisibleInClient(inner, &rect), 0);
  EXPECT_EQ(rect.right, ScreenRect(appWindow_).right) << "cut at the application window's edge";
  Wyndle::ShowWindow(inner, SW_HIDE);
  rect = ScreenRect(inner);
  // A hidden window has no visible part, so the answer is 0 although its place has not changed.
  EXPECT_EQ(RectVisibleInClient(inner, &rect), 0);
}

// ---- List-view columns

TEST_F(DialogUtilitiesTest, AlignedColumnsFillARealListViewsWidth) {
  const HWND view = Child("CGUIListViewWnd", appWindow_, 30, RECT{10, 10, 510, 210}, LVS_REPORT);
  ASSERT_NE(view, nullptr);
  const int widths[] = {100, 100, 50};
  for (int i = 0; i < 3; ++i) {
    // The column record takes a pointer to non-const characters, so the title is an array and not
    // a literal.
    char title[] = "Colonne";
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_ORDER;
    column.cx = widths[i];
    column.iOrder = i;
    column.pszText = title;
    ASSERT_EQ(SendMessageA(view, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)), i);
  }
  // The fourth record stays zero, and the check below must refuse it as a column. The other three
  // are marked legal through their first word.
  ListColumnRecord table[4]{};
  for (int i = 0; i < 3; ++i) table[i].words[0] = 1;
  EXPECT_EQ(IsLegalColumn(table, 2), 1);
  EXPECT_EQ(IsLegalColumn(table, 3), 0);
  // This reads the widths and the order out of the view into the records, and AlignColumns is then
  // given those records.
  ASSERT_EQ(GetColumnsInfo(view, table), 1);
  EXPECT_EQ(table[2].words[kColumnWidthWord], 50u);
  EXPECT_EQ(table[2].words[kColumnOrderWord], 2u);
  ASSERT_EQ(AlignColumns(view, table, 3), 1);
  RECT client{};
  GetClientRect(view, &client);
  int shown[3] = {};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    SendMessageA(view, LVM_GETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    shown[i] = column.cx;
  }
  EXPECT_EQ(shown[2], 50) << "the last column keeps its width";
  // An odd remainder cannot be halved: 451 pixels would become 225 and 226, hence the tolerance of
  // one.
  EXPECT_NEAR(shown[0], shown[1], 1) << "the stretched ones keep their proportions";
  EXPECT_EQ(shown[0] + shown[1] + shown[2], client.right) << "together as wide as the view";
}

// ---- Web pages

class RecordingOpener {
 public:
  // The folder becomes the whole PATH, so a desktop's real opener is not found by name. With
  // `present` false there is no opener in it at all. The script still runs, since it names its
  // shell by full path and printf is built into the usual shells.
  explicit RecordingOpener(const std::filesystem::path& folder, bool present) : folder_(folder / "bin") {
    std::filesystem::create_directories(folder_);
    if (present) {
      // The temporary stream closes at the end of this statement, so the script is complete before
      // it is made executable.
      std::ofstream(folder_ / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << Log().string() << "'\n";
      chmod((folder_ / "xdg-open").c_str(), 0700);
    }
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // run.
    if (const char* path = std::getenv("PATH")) saved_ = path;
    setenv("PATH", folder_.c_str(), 1);
  }
  // The environment belongs to the whole process, so the old PATH has to return before the next
  // case runs.
  ~RecordingOpener() { setenv("PATH", saved_.c_str(), 1); }
  std::filesystem::path Log() const { return folder_ / "opened"; }

 private:
  std::filesystem::path folder_;
  std::string saved_;
};

TEST_F(DialogUtilitiesTest, WebPagesAndDocumentsReachTheUsersOpener) {
  RecordingOpener opener(app_->Root(), true);
  EXPECT_EQ(GotoURL("https://example.org/quorvin", 1), 1);
  EXPECT_EQ(InvokeWebPage(""), 0);
  app_->Write("Data/lisez-moi.txt", "Bonjour");
  // The bare name is looked up in the game's data folder, and the opener receives the full path,
  // as the expected log line shows.
  EXPECT_EQ(LaunchFile("lisez-moi.txt", 0), 1);
  EXPECT_EQ(LaunchFile("absent.txt", 0), 0);
  // Each is opened by a process of its own, so they may log in either order.
  const std::string url = "https://example.org/quorvin\n";
  const std::string document = (app_->Data() / "lisez-moi.txt").string() + "\n";
  // The whole log is compared, so a line from the empty page or the absent file would keep this
  // from matching.
  ASSERT_TRUE(PumpUntil([&] {
    const std::string log = frametest::ReadFile(opener.Log());
    return log == url + document || log == document + url;
  })) << frametest::ReadFile(opener.Log());
}

TEST_F(DialogUtilitiesTest, APageThatCannotBeOpenedIsReportedInAGameMessageBox) {
  RecordingOpener opener(app_->Root(), false);
  std::string shown;
  // InvokeWebPage does not return until its box is closed, so the step that reads and closes the
  // box is set up beforehand. It answers false until a box with a text control is active.
  WhileInsideTheLoop([&] {
    const HWND box = GetActiveWindow();
    if (box == nullptr || box == appWindow_ || GetDlgItem(box, kMsgBoxTextControl) == nullptr) return false;
    char text[512] = {};
    GetWindowTextA(GetDlgItem(box, kMsgBoxTextControl), text, sizeof text);
    // The text is kept before the click, because the control goes away with its box.
    shown = text;
    Click(GetDlgItem(box, 1));
    return true;
  });
  EXPECT_EQ(InvokeWebPage("https://example.org/quorvin"), 0);
  EXPECT_EQ(shown, getStringResource(1244));
}

}  // namespace
