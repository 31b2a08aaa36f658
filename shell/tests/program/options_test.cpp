// The built program's options dialog as a user meets it on the X display:
// its tabs, the advanced tab's command-line field (beside its box's title,
// grey while it takes no typing, editable through the Edit menu, with xclip
// as the referee of what it copies), and the about tab after the grow box
// enlarged the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "desktop_clipboard.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;

// Where the dialog's parts stand on the screen (the dialog is centred).
constexpr int kTabsY = 173;
constexpr int kAboutTabX = 362, kAdvancedTabX = 558;
constexpr int kAfterTheLastTabX = 620, kAboveTheTabsY = 150;
constexpr int kUseCommandLineX = 387, kCommandLineY = 234;
constexpr int kFieldSearchFromX = 400, kFieldSearchToX = 1000;
constexpr int kGrowBoxX = 975, kGrowBoxY = 618;
constexpr int kAboutButtonsY = 400;
constexpr int kDialogLeft = 300, kSearchRowToX = 1180;
// The Edit menu and its rows.
constexpr int kBarY = 10, kEditMenuX = 105, kItemX = 120;
constexpr int kUndoY = 33, kCutY = 59, kCopyY = 77, kPasteY = 95;
// Colours of the standard controls: their frame, and a field's inside.
constexpr std::uint32_t kWhite = 0xFFFFFF;

bool IsFrame(std::uint32_t colour) {
  const int red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
  const int low = std::min({red, green, blue}), high = std::max({red, green, blue});
  return low >= 0x60 && high <= 0xB0 && high - low <= 0x30;  // a mid tone, grey or the skin's grey-blue
}

bool IsText(std::uint32_t colour) {
  return (colour >> 16 & 0xFF) < 0x40 && (colour >> 8 & 0xFF) < 0x40 && (colour & 0xFF) < 0x40;
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display";
    program_ = std::make_unique<programtest::RunningProgram>(QUORVIN_APP_PROGRAM);
    ASSERT_TRUE(program_->Started());
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
  }
  void TearDown() override {
    if (program_ == nullptr) return;
    screen_.PressEscapeAt(shown_.MiddleX(), shown_.MiddleY());
    EXPECT_EQ(program_->WaitForExit(120s), 0);
  }
  xtest::XDisplay& X() { return screen_.Display(); }
  // Lets the program draw what the last input changed.
  static void Settle() { std::this_thread::sleep_for(400ms); }
  void ChooseEdit(int itemY) {
    X().Click(kEditMenuX, kBarY);
    Settle();
    X().Click(kItemX, itemY);
    Settle();
  }
  // The field's left frame in its middle row: the first frame pixel after
  // the box's title; -1 when none.
  int FieldLeft() const {
    for (int x = kFieldSearchFromX; x < kFieldSearchToX; ++x) {
      if (IsFrame(screen_.ShownPixel(x, kCommandLineY)) && IsFrame(screen_.ShownPixel(x, kCommandLineY - 8))) return x;
    }
    return -1;
  }
  // The right end of the text drawn in the row band left of x.
  int TextRightOf(int limit) const {
    int right = -1;
    for (int x = kUseCommandLineX; x < limit; ++x) {
      for (int y = kCommandLineY - 6; y <= kCommandLineY + 6; ++y) {
        if (IsText(screen_.ShownPixel(x, y))) right = x;
      }
    }
    return right;
  }
  // The vertical frame lines crossing the about tab's row of buttons: the
  // sides of the buttons (short lines) or of the tab's panel (long ones).
  std::vector<int> SidesInTheButtonRow(bool buttons) const {
    std::vector<int> sides;
    for (int x = kDialogLeft; x < kSearchRowToX; ++x) {
      const auto frameAt = [&](int dy) { return IsFrame(screen_.ShownPixel(x, kAboutButtonsY + dy)); };
      const bool longLine = frameAt(-15) && frameAt(15);
      if (frameAt(0) && frameAt(-5) && frameAt(5) && longLine != buttons) sides.push_back(x);
    }
    return sides;
  }
  std::string Clipboard() {
    return wstest::Xclip::Read([] { std::this_thread::sleep_for(10ms); });
  }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  std::unique_ptr<programtest::RunningProgram> program_;
};

// No start-up tab offers an update check the program never makes: the
// about, video, assistance and advanced tabs end the strip.
TEST_F(OptionsDialogTest, NoTabOffersAnUpdateCheck) {
  EXPECT_EQ(screen_.ShownPixel(kAfterTheLastTabX, kTabsY), screen_.ShownPixel(kAfterTheLastTabX, kAboveTheTabsY));
}

// The command-line field stands beside its box's title, grey until the box
// is ticked; then it takes typing, and the Edit menu's Copy, Paste, Undo
// and Cut act on it as its Ctrl keys do.
TEST_F(OptionsDialogTest, TheCommandLineFieldAndTheEditMenu) {
  X().Click(kAdvancedTabX, kTabsY);
  Settle();
  const int fieldLeft = FieldLeft();
  ASSERT_GT(fieldLeft, 0);
  const int textRight = TextRightOf(fieldLeft);
  EXPECT_GT(textRight, kUseCommandLineX);
  EXPECT_GE(fieldLeft - textRight, 6) << "the field covers the box's title";
  EXPECT_NE(screen_.ShownPixel(fieldLeft + 100, kCommandLineY), kWhite) << "grey while it takes no typing";

  X().Click(kUseCommandLineX, kCommandLineY);
  Settle();
  EXPECT_EQ(screen_.ShownPixel(fieldLeft + 100, kCommandLineY), kWhite);
  X().Click(fieldLeft + 100, kCommandLineY);
  for (const char* key : {"a", "b", "c"}) X().Key(key);
  const auto selectAllAndCopy = [&] {
    X().Key("a", {"Control_L"});
    ChooseEdit(kCopyY);
    return Clipboard();
  };
  EXPECT_EQ(selectAllAndCopy(), "abc");
  ChooseEdit(kPasteY);  // over the selection
  ChooseEdit(kPasteY);
  EXPECT_EQ(selectAllAndCopy(), "abcabc");
  ChooseEdit(kUndoY);
  EXPECT_EQ(selectAllAndCopy(), "abc");
  ChooseEdit(kCutY);
  X().Key("z");
  EXPECT_EQ(selectAllAndCopy(), "z") << "the cut emptied the field";
}

// The grow box enlarges the dialog; the about tab's buttons then stand
// whole, centred as a group in the wider panel.
TEST_F(OptionsDialogTest, TheAboutButtonsStayWholeInAGrownDialog) {
  X().Click(kAboutTabX, kTabsY);
  Settle();
  const std::vector<int> before = SidesInTheButtonRow(true), panelBefore = SidesInTheButtonRow(false);
  ASSERT_EQ(before.size(), 4u) << "two buttons";
  ASSERT_GE(panelBefore.size(), 2u) << "the panel's sides";
  X().MoveTo(kGrowBoxX, kGrowBoxY);
  X().Button(true);
  X().MoveTo(kGrowBoxX + 50, kGrowBoxY + 40);
  X().MoveTo(kGrowBoxX + 100, kGrowBoxY + 80);
  Settle();
  X().Button(false);
  Settle();
  X().Click(kAdvancedTabX, kTabsY);
  Settle();
  X().Click(kAboutTabX, kTabsY);
  Settle();
  const std::vector<int> after = SidesInTheButtonRow(true), panelAfter = SidesInTheButtonRow(false);
  ASSERT_EQ(after.size(), 4u) << "both buttons whole";
  ASSERT_GE(panelAfter.size(), 2u);
  ASSERT_GT(panelAfter[1], panelBefore[1]) << "the dialog grew";
  for (std::size_t side = 1; side < 4; ++side) EXPECT_EQ(after[side] - after[0], before[side] - before[0]);
  EXPECT_NEAR(after[0] + after[3], panelAfter[0] + panelAfter[1], 4) << "the group centred in the wider panel";
}

}  // namespace
