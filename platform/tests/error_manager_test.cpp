// Error tables, the numbered error alerts driven with injected input, the
// self-test of a table, and the check for required files.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "CErrorManaager.h"
#include "CFile.h"
#include "CMacFilePath.h"
#include "alert_test_support.h"
#include "file_test_support.h"
#include "resource_file_builder.h"
#include "window_test_support.h"

namespace {

using alerttest::AlertScript;
using rmtest::FourCC;
using rmtest::Put16;

// An error table of the entries, each thirteen words.
std::vector<std::uint8_t> ErrorTable(const std::vector<std::vector<int>>& entries, int count = -1) {
  std::vector<std::uint8_t> table;
  // A count passed in replaces the real one, which lets a test build a table whose count disagrees
  // with its entries.
  Put16(table, static_cast<unsigned>(count >= 0 ? count : static_cast<int>(entries.size())));
  for (const std::vector<int>& entry : entries) {
    // The mask keeps the low 16 bits, so -1 is stored as FFFF and reads back as -1 from a signed
    // word.
    for (int word : entry) Put16(table, static_cast<unsigned>(word & 0xFFFF));
  }
  return table;
}

// Builds the data of a string list resource: a 16-bit count, then each string behind one length
// byte. A string must therefore not be longer than 255 bytes.
std::vector<std::uint8_t> StringList(const std::vector<std::string>& strings) {
  std::vector<std::uint8_t> list;
  Put16(list, static_cast<unsigned>(strings.size()));
  for (const std::string& text : strings) {
    list.push_back(static_cast<std::uint8_t>(text.size()));
    list.insert(list.end(), text.begin(), text.end());
  }
  return list;
}

// An entry is the alert type followed by six pairs of list ID and index: message, explanation,
// default, cancel and other button, web address. With 26 bytes an entry, the second one starts at
// offset 2 + 26 = 28, and its last word, 12, is the index of the web address.
TEST(ErrorTable, EntriesAreReadByMinorNumberWithinTheTable) {
  const std::vector<std::uint8_t> table =
      ErrorTable({{2, 128, 1, 128, 2, 128, -1, 128, 0, 129, 3, 130, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
  CErrorManaager::ErrorEntry entry{};
  ASSERT_TRUE(CErrorManaager::ReadEntry(table.data(), long(table.size()), 1, entry));
  EXPECT_EQ(entry.alertType, 2);
  EXPECT_EQ(entry.explanation.index, 2);
  EXPECT_EQ(entry.defaultButton.index, -1);
  EXPECT_EQ(entry.otherButton.listID, 129);
  EXPECT_EQ(entry.webAddress.listID, 130);
  ASSERT_TRUE(CErrorManaager::ReadEntry(table.data(), long(table.size()), 2, entry));
  EXPECT_EQ(entry.webAddress.index, 12);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> table;
    SInt16 minor;
  };
  // Two entries need 2 + 2 * 26 = 54 bytes. With 53 the count still says 2, but the last word of
  // entry 2 is incomplete, so that entry must be refused.
  const std::vector<std::uint8_t> cut(table.begin(), table.end() - 1);
  // Minor numbers run from 1 to the count. The tables here are either asked for a number outside
  // that range or too short for what they claim; a count of FFFF is taken as negative, not as
  // 65535.
  const Case refused[] = {
      {"minor 0", table, 0},
      {"minor above the count", table, 3},
      {"negative minor", table, -1},
      {"count beyond the bytes", cut, 2},
      {"negative count", ErrorTable({}, 0xFFFF), 1},
      {"no count", {}, 1},
      {"half a count", {0}, 1},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(CErrorManaager::ReadEntry(c.table.data(), long(c.table.size()), c.minor, entry)) << c.name;
  }
  EXPECT_EQ(CErrorManaager::CountEntries(table.data(), long(table.size())), 2);
  // No data at all counts as an empty table.
  EXPECT_EQ(CErrorManaager::CountEntries(nullptr, 0), 0);
}

// Each argument replaces the first %s found in the text as it stands at that moment, in either
// case. The search sees text already inserted: "[%s] [%s]" becomes "[%s!] [%s]" with the first
// argument, and the second then lands inside it, giving "[y!] [%s]". Placeholders without an
// argument and arguments without a placeholder are left over without harm to the rest.
TEST(ErrorTexts, PlaceholdersTakeTheArgumentsInTurnAndNothingIsAFormat) {
  struct Case {
    const char* name;
    const char* text;
    CStringList arguments;
    const char* expected;
  };
  const Case cases[] = {
      {"two in order", "%s then %s", {CString("one"), CString("two")}, "one then two"},
      {"one argument short", "%s then %s", {CString("one")}, "one then %s"},
      {"no arguments", "%s %d %n", {}, "%s %d %n"},
      {"found ignoring case", "a %S b", {CString("x")}, "a x b"},
      {"an argument's own placeholder takes the next", "[%s] [%s]", {CString("%s!"), CString("y")}, "[y!] [%s]"},
      {"other directives stay", "%n%x%p %s %08d", {CString("%n")}, "%n%x%p %n %08d"},
      {"more arguments than places", "only %s", {CString("a"), CString("b")}, "only a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CErrorManaager::FillPlaceholders(CString(c.text), c.arguments), CString(c.expected)) << c.name;
  }
}

// Here the first %s takes the folder and a later one stays as text. Unlike in the message texts,
// "%%" shrinks to a single percent sign, so "%s\100%% %s" becomes "F:\100% %s". Other directives
// and a lone percent sign at the end pass through unchanged.
TEST(ErrorTexts, PathFormatsTakeTheFolderOnce) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"%s\\Data\\a.dat", "F:\\Data\\a.dat"},
      {"%s\\100%% %s", "F:\\100% %s"},
      {"%n%d\\%s", "%n%d\\F:"},
      {"no folder", "no folder"},
      {"trailing %", "trailing %"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CErrorManaager::FillFolder(CString(c.format), CString("F:")), CString(c.expected)) << c.format;
  }
}

// The application's resources: error table 200 and its strings, opened on
// the resource chain for each test, on a screen of windows.
class ErrorManagerTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    // The window system has to be up before a test can show an alert, so the base class goes first
    // here and last in TearDown.
    WindowSystemTest::SetUp();
    // The process ID in the name keeps test processes that run side by side from writing the same
    // file.
    path_ = std::filesystem::temp_directory_path() / ("errors-" + std::to_string(getpid()) + ".rsrc");
    rmtest::WriteFile(path_.string(), rmtest::BuildResourceFile({
        {FourCC("Err#"), 200, "", ErrorTable({
             // 1: caution, default "OK" standard, cancel "Quit", no other button.
             {2, 1000, 1, 1000, 2, 1000, -1, 1001, 1, 1001, 0, 0, 0},
             // 2: stop, "Retry", standard cancel, "Help" opening the web address.
             {0, 1000, 3, 1000, 4, 1001, 2, 1001, -1, 1001, 3, 1002, 1},
             // 3: an unknown kind and missing strings: "Help" opens an address
             //    that is not a web address.
             {9, 1000, 9, 1099, 1, 1000, 0, 0, 0, 1001, 3, 1002, 2},
         })},
        {FourCC("STR#"), 1000, "", StringList({"Cannot open %s.", "The file %s is used by %s.",
                                                "Not enough video memory: %s MB.", "You need %s MB; %n%x%s."})},
        {FourCC("STR#"), 1001, "", StringList({"Quit", "Retry", "Help"})},
        {FourCC("STR#"), 1002, "", StringList({"https://example.org/help?topic=vram", "file:///etc/passwd"})},
    }));
    file_ = HostOpenResourceFile(path_.c_str());
    // Without the open file each test would look for table 200 in vain, so a failure here stops
    // the test at once.
    ASSERT_GT(file_, 0);
  }
  void TearDown() override {
    // The file is closed, and so taken off the resource chain, before it is deleted.
    CloseResFile(file_);
    std::filesystem::remove(path_);
    WindowSystemTest::TearDown();
  }

  // Shows the alert with the script acting on it; the button reported.
  static int Show(unsigned long minor, AlertScript::Action action, const CStringList& message = {},
                  const CStringList& explanation = {}) {
    // DoErrorDialog returns only when a button has ended the alert, so the script that will press
    // one must exist before the call.
    AlertScript script({std::move(action)});
    return CErrorManaager::DoErrorDialog(200, minor, message, explanation);
  }

  std::filesystem::path path_;
  ResFileRefNum file_ = -1;
};

// Entry 1 uses index -1 for its default button, which gives the standard title "OK", and 0, 0 for
// the other button, which leaves it out. Buttons are reported by role: 2 for cancel, clicked here
// as "Quit", and 1 for the default, which Return presses in the second alert.
TEST_F(ErrorManagerTest, TheAlertShowsTheEntrysTextsAndReportsTheButton) {
  std::vector<std::string> texts, titles;
  const int item = Show(
      1,
      [&](WindowRef alert) {
        // Texts and titles are copied inside the action, because the click that follows closes the
        // alert and its controls with it.
        texts = alerttest::StaticTexts(alert);
        titles = alerttest::ButtonTitles(alert);
        alerttest::ClickButton(alert, "Quit");
      },
      {CString("board.dat")}, {CString("the engine")});
  EXPECT_EQ(item, 2);
  // The explanation has two placeholders but gets one argument, so the second %s is shown as it
  // is.
  EXPECT_EQ(texts, (std::vector<std::string>{"Cannot open board.dat.", "The file the engine is used by %s."}));
  EXPECT_EQ(titles, (std::vector<std::string>{"OK", "Quit"}));
  EXPECT_EQ(Show(1, [](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); }), 1);
}

TEST_F(ErrorManagerTest, MissingTablesAndEntriesShowNoAlert) {
  // The table has entries 1 to 3, so 0 and 4 lie just outside it, and 0x10000 is far above but has
  // low 16 bits of zero. The result 0 stands for no alert, as no button has that number.
  for (unsigned long minor : {0ul, 4ul, 0x10000ul}) {
    AlertScript script({[](WindowRef) { ADD_FAILURE() << "an alert was shown"; }});
    EXPECT_EQ(CErrorManaager::DoErrorDialog(200, minor, {}, {}), 0) << minor;
    EXPECT_EQ(script.ActionsRun(), 0u);
  }
  // No table 201 exists in the resource file.
  EXPECT_EQ(CErrorManaager::DoErrorDialog(201, 1, {}, {}), 0);
  // Only the low 16 bits of the major number count.
  AlertScript script({[](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); }});
  // 0x100C8 has the low word 0xC8, which is 200, so the table is found and Return reports the
  // default button.
  EXPECT_EQ(CErrorManaager::DoErrorDialog(0x100C8, 1, {}, {}), 1);
}

// A shell script named xdg-open stands in for the desktop's opener and writes each address it is
// given to a log. Both alerts are closed with "Help" and report button 3, but only the https
// address of entry 2 may reach the log; the file address of entry 3 must not.
TEST_F(ErrorManagerTest, TheOtherButtonOpensOnlyAWebAddress) {
  char folder[] = "/tmp/opener-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string opener = std::string(folder) + "/xdg-open", log = std::string(folder) + "/opened";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << log << "\"\n";
  // A file written through a stream is not executable, and the script could not be started without
  // this permission.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // The scratch folder stands before the rest of the search path, so the script is found ahead of
  // an installed xdg-open.
  filetest::EnvironmentScope path("PATH", std::string(folder) + ":" + std::getenv("PATH"));
  std::vector<std::string> titles;
  // Not a web address: closing is all the button does.
  EXPECT_EQ(Show(3, [](WindowRef alert) { alerttest::ClickButton(alert, "Help"); }), 3);
  EXPECT_EQ(Show(2,
                 [&](WindowRef alert) {
                   titles = alerttest::ButtonTitles(alert);
                   alerttest::ClickButton(alert, "Help");
                 }),
            3);
  // Entry 2 gives its cancel button index -1, which shows the standard title "Cancel".
  EXPECT_EQ(titles, (std::vector<std::string>{"Retry", "Cancel", "Help"}));
  // The opener runs on its own: the shell makes the log before printf
  // writes to it, so wait for a whole line rather than for the file.
  const auto readLog = [&log] {
    std::ifstream in(log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The limit turns an opener that never runs into a failed comparison below instead of an endless
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string opened = readLog();
  while ((opened.empty() || opened.back() != '\n') && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    opened = readLog();
  }
  // The refused address, had it gone out first, would stand before it.
  EXPECT_EQ(opened, "https://example.org/help?topic=vram\n");
  std::filesystem::remove_all(folder);
}

// Entry 3 asks for alert type 9, string 9 of a list of four, and a string from list 1099, which
// does not exist. The alert must still come up and be answered by Return.
TEST_F(ErrorManagerTest, BadEntriesFallBackToPlainAlertsWithEmptyTexts) {
  std::vector<std::string> texts, titles;
  EXPECT_EQ(Show(3,
                 [&](WindowRef alert) {
                   texts = alerttest::StaticTexts(alert);
                   titles = alerttest::ButtonTitles(alert);
                   alerttest::PressKey(alerttest::kKeyReturn);
                 },
                 {CString("x")}),
            1);
  EXPECT_EQ(texts, std::vector<std::string>{""});  // the message alone; no explanation
  // The default button appears as "OK" even with index 0, while the cancel button, given as 0, 0,
  // is left out.
  EXPECT_EQ(titles, (std::vector<std::string>{"OK", "Help"}));
}

// The limit shows in the finished text: "Cannot open " takes 12 of the 255 bytes, which leaves
// room for 243 of the 400 letters.
TEST_F(ErrorManagerTest, LongArgumentsAreCutTo255Bytes) {
  std::vector<std::string> texts;
  Show(1,
       [&](WindowRef alert) {
         texts = alerttest::StaticTexts(alert);
         alerttest::PressKey(alerttest::kKeyReturn);
       },
       {CString(std::string(400, 'a').c_str())});
  ASSERT_EQ(texts.size(), 2u);
  // Wrapped after "Cannot open", the space dropped at the break.
  EXPECT_EQ(texts[0].rfind("Cannot open", 0), 0u);
  // The prefix is cut off before counting because "Cannot" has an "a" of its own.
  const std::string argument = texts[0].substr(std::string("Cannot open").size());
  EXPECT_EQ(std::count(argument.begin(), argument.end(), 'a'), 255 - 12);
}

TEST_F(ErrorManagerTest, ScreenshotOfAnAlert) {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  Rect content{}, structure{}, okBounds{};
  std::string png = (std::filesystem::temp_directory_path() / ("alert-" + std::to_string(getpid()) + ".png")).string();
  std::int32_t saved = -1;
  // The picture, the pixels and the bounds must be taken while the alert is up, as Return closes
  // it. The checks afterwards work on these copies.
  Show(1, [&](WindowRef alert) {
    saved = wshost::SaveWindowPng(alert, png);
    pixels = wshost::WindowPixels(alert, &width, &height);
    GetWindowBounds(alert, kWindowContentRgn, &content);
    GetWindowBounds(alert, kWindowStructureRgn, &structure);
    GetControlBounds(alerttest::FindButton(alert, "OK"), &okBounds);
    alerttest::PressKey(alerttest::kKeyReturn);
  }, {CString("board.dat")});
  ASSERT_EQ(saved, 0);
  // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
  // type, then width and height with 4 bytes each.
  unsigned char header[24] = {};
  std::ifstream(png, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
  std::filesystem::remove(png);
  // The first byte of the signature is not a letter; the name follows it.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG");
  // PNG stores numbers with the high byte first, so bytes 18 and 19 are the low half of the width,
  // and 22 and 23 that of the height. That is enough for sizes below 65536.
  EXPECT_EQ(header[18] << 8 | header[19], width);
  EXPECT_EQ(header[22] << 8 | header[23], height);
  // The pixels cover the whole window with its frame, while control bounds count from the
  // content's corner. The difference of the two corners shifts a content position into the
  // picture.
  const int dx = content.left - structure.left, dy = content.top - structure.top;
  // The mask drops the top byte and leaves red, green and blue, 8 bits each.
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>((y + dy) * width + x + dx)] & 0xFFFFFFu; };
  const std::uint32_t icon = at(24, 46);  // the caution icon's yellow triangle
  EXPECT_GT(icon >> 16, 0xE0u);
  EXPECT_GT((icon >> 8) & 0xFF, 0xB0u);
  EXPECT_LT(icon & 0xFF, 0x40u);
  EXPECT_EQ(at(okBounds.left, okBounds.top + 10), 0x3D7FC4u);  // the default button's frame
}

// TestErrorDialogs walks through the table and shows one alert for each entry, here three. It
// fills the placeholders with numbered marks, MAJOR in the message and MINOR in the explanation,
// so each place an argument would go is visible.
TEST_F(ErrorManagerTest, TheTableTestShowsEveryEntryUntilOptionIsHeld) {
  std::vector<std::string> firstTexts;
  {
    AlertScript script({[&](WindowRef alert) {
                          firstTexts = alerttest::StaticTexts(alert);
                          alerttest::PressKey(alerttest::kKeyReturn);
                        },
                        [](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); },
                        [](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); }});
    CErrorManaager::TestErrorDialogs(200);
    EXPECT_EQ(script.ActionsRun(), 3u);
  }
  EXPECT_EQ(firstTexts, (std::vector<std::string>{"Cannot open <<MAJOR 1>>.", "The file <<MINOR 1>> is used by <<MINOR 2>>."}));
  {
    AlertScript script({[](WindowRef alert) {
                          // Option goes down before the click, so it is already held when the
                          // alert closes and the walk decides whether to go on.
                          alerttest::Key(carbonhost::KeyAction::kDown, alerttest::kKeyOption);
                          alerttest::ClickButton(alert, "OK");
                        },
                        [](WindowRef) { ADD_FAILURE() << "a second alert was shown"; }});
    CErrorManaager::TestErrorDialogs(200);
    EXPECT_EQ(script.ActionsRun(), 1u);
  }
  // The key state outlasts the script. Without the release and the dispatch after it, Option would
  // still count as held for what follows.
  alerttest::Key(carbonhost::KeyAction::kUp, alerttest::kKeyOption);
  DispatchAll();
  AlertScript none({[](WindowRef) { ADD_FAILURE() << "an alert was shown"; }});
  // A missing table ends the walk before the first alert.
  CErrorManaager::TestErrorDialogs(201);
}

// Required files: string lists of Windows-style paths under a base folder.
class CheckForFilesTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // The path tables are static, so they are reset before and after each test to keep one test's
    // volumes and folders out of the next.
    CMacFilePath::ResetTables();
    MakeFolder("Data");
    Write("Data/board.dat", "");
    Write("Data/pieces.dat", "");
    path_ = Path("files.rsrc");
    // The lists cover four situations: 1002 is complete, 1003 lacks its one file, 1004 lacks its
    // first, and 1005 holds a single empty string.
    rmtest::WriteFile(path_, rmtest::BuildResourceFile({
        {FourCC("STR#"), 1002, "", StringList({"%s\\Data\\board.dat", "%s\\Data\\pieces.dat"})},
        {FourCC("STR#"), 1003, "", StringList({"%s\\Data\\sounds.dat"})},
        {FourCC("STR#"), 1004, "", StringList({"%s\\Data\\missing.dat", "%s\\Data\\board.dat"})},
        {FourCC("STR#"), 1005, "", StringList({""})},
    }));
    file_ = HostOpenResourceFile(path_.c_str());
    ASSERT_GT(file_, 0);
    // A scratch folder such as /tmp/x becomes "Macintosh HD\tmp\x": the volume name in front and
    // backslashes throughout, to match the backslashes in the lists.
    std::string windowsStyle = "Macintosh HD" + Path();
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    base_ = CString(windowsStyle.c_str(), -1, kCFStringEncodingUTF8);
  }
  void TearDown() override {
    CloseResFile(file_);
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }

  std::string path_;
  ResFileRefNum file_ = -1;
  CString base_;
};

// The array of list IDs ends with 0, and lists and strings are checked in order. The first run
// stops at 1003 although 1004 lacks a file too; once sounds.dat exists, the same call gets as far
// as missing.dat. The path reported is the filled-in one, and on success the caller's string is
// not touched.
TEST_F(CheckForFilesTest, TheFirstMissingFileIsReported) {
  CString missing("unchanged");
  short present[] = {1002, 0};
  EXPECT_TRUE(CErrorManaager::CheckForFiles(present, missing, base_));
  EXPECT_EQ(missing, CString("unchanged"));
  short lists[] = {1002, 1003, 1004, 0};
  EXPECT_FALSE(CErrorManaager::CheckForFiles(lists, missing, base_));
  EXPECT_EQ(missing, base_ + CString("\\Data\\sounds.dat"));
  Write("Data/sounds.dat", "");
  EXPECT_FALSE(CErrorManaager::CheckForFiles(lists, missing, base_));
  EXPECT_EQ(missing, base_ + CString("\\Data\\missing.dat"));
}

// List 1004 would fail, so a result of true shows that the check ended before reaching it.
TEST_F(CheckForFilesTest, NoListsOrAnEmptyListEndTheCheck) {
  CString missing;
  EXPECT_TRUE(CErrorManaager::CheckForFiles(nullptr, missing, base_));
  short none[] = {0};
  EXPECT_TRUE(CErrorManaager::CheckForFiles(none, missing, base_));
  // An empty list (or one that does not exist) stops before the missing file.
  short emptyFirst[] = {1002, 1005, 1004, 0};
  EXPECT_TRUE(CErrorManaager::CheckForFiles(emptyFirst, missing, base_));
  short absentFirst[] = {1099, 1004, 0};
  EXPECT_TRUE(CErrorManaager::CheckForFiles(absentFirst, missing, base_));
  EXPECT_TRUE(missing.IsEmpty());
}

// The base folder's own name contains %s and %n. It must come through unchanged, both in the paths
// that are looked up and in the one reported as missing.
TEST_F(CheckForFilesTest, FolderNamesWithPercentSignsAreNotFormats) {
  MakeFolder("100%s %n/Data");
  Write("100%s %n/Data/board.dat", "");
  Write("100%s %n/Data/pieces.dat", "");
  const CString odd = base_ + CString("\\100%s %n");
  CString missing;
  short lists[] = {1002, 0};
  EXPECT_TRUE(CErrorManaager::CheckForFiles(lists, missing, odd));
  short more[] = {1003, 0};
  EXPECT_FALSE(CErrorManaager::CheckForFiles(more, missing, odd));
  EXPECT_EQ(missing, odd + CString("\\Data\\sounds.dat"));
}

// Even two different numbers give 0.
TEST(PartitionChange, IsNeverReported) { EXPECT_EQ(CErrorManaager::CheckForPartitionChange(1, 2), 0); }

}  // namespace
