// The status-bar model: parts laid out from their right edges beside the
// look's separator, texts cut to 127 characters, the part aliases 255 and
// 256, progress parts with their range, and the shell's status window
// redrawn after each change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinWindowCalls.h"
#include "cwframe.h"
#include "dib.h"
#include "skinned_controls_test_support.h"
#include "status_bar.h"

namespace {

int gPaints = 0;

// The shell's status window stand-in: counts its paints.
LRESULT CALLBACK StatusWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // BeginPaint and EndPaint draw nothing but mark the window as painted; without them WM_PAINT
  // would keep coming and gPaints would not count single redraws.
  if (message == WM_PAINT) {
    ++gPaints;
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class StatusBarTest : public guitest::SkinnedControlsTest {
 protected:
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    // cwInit must run first, as it provides the look that the separator is put into. The separator
    // is 2 pixels wide, and the parts' left edges expected below (105 after 100) depend on it.
    tag_CWINSTDATA* defaults = cwInit();
    ASSERT_NE(defaults, nullptr);
    defaults->statusLook.separator = dibCreateWithColors(2, 16, 24);
    frame_ = ShownTopWindow("StatusFrame", DefWindowProcA, 400, 200);
    shell_ = ShownTopWindow("ShellStatus", StatusWindowProcedure, 400, 16);
    ASSERT_NE(frame_, nullptr);
    ASSERT_NE(shell_, nullptr);
    statusSetShellWindow(shell_);
    status_ = status_Create();
    ASSERT_NE(status_, nullptr);
    const RECT bar{0, 0, 400, 16};
    ASSERT_EQ(status_Size(status_, &bar), 1);
    Pump();
    // The paints from showing the window are over after Pump, so a test counts just those its own
    // calls cause.
    gPaints = 0;
  }
  void TearDown() override {
    // A null model is accepted, which the test that destroys the model itself relies on. The
    // separator belongs to the test and is reached through the instance data, so it is deleted
    // before cwFree.
    status_Destroy(status_);
    statusSetShellWindow(nullptr);
    dibDelete(cwInstData()->statusLook.separator);
    cwFree();
    DestroyWindow(frame_);
    DestroyWindow(shell_);
    UnregisterClassA("StatusFrame", nullptr);
    UnregisterClassA("ShellStatus", nullptr);
    SkinnedControlsTest::TearDown();
  }
  void ThreeParts() {
    // -1 runs the last part to the end of the bar. A failed ASSERT leaves this helper but not the
    // test that called it.
    const int edges[] = {100, 250, -1};
    ASSERT_EQ(status_SetParts(frame_, status_, 3, edges), 1);
  }
  bool ShellInvalid() {
    RECT update{};
    return GetUpdateRect(shell_, &update, FALSE) != 0;
  }
  std::string Text(WPARAM part) {
    // The question mark tells a call that wrote nothing from one that wrote an empty text.
    char buffer[kStatusTextSize] = "?";
    status_GetText(frame_, status_, part, buffer);
    return buffer;
  }

  HWND frame_ = nullptr;
  HWND shell_ = nullptr;
  tag_STATUSBAR* status_ = nullptr;
};

TEST_F(StatusBarTest, ANewModelHasOneEmptyTextPart) {
  EXPECT_EQ(status_->count, 1u);
  ASSERT_NE(status_->parts[0], nullptr);
  EXPECT_EQ(status_->parts[1], nullptr);
  EXPECT_EQ(status_->parts[0]->left, 0);
  EXPECT_EQ(status_->parts[0]->width, 0);
  EXPECT_EQ(Text(0), "");
  EXPECT_EQ(status_Paint(nullptr, status_, nullptr), 1) << "the painting hook draws nothing";
}

TEST_F(StatusBarTest, PartsSpanFromTheirRightEdgesPastTheSeparator) {
  ThreeParts();
  EXPECT_TRUE(ShellInvalid()) << "the status window is redrawn";
  struct Span {
    int left, width;
  };
  // Widths are right edge less left edge: 250 - 105 = 145. A part that runs to the end keeps the
  // width -1, so left + width, which status_GetParts reports, gives 255 - 1 = 254, while
  // status_GetRect takes the bar's right edge, 400.
  const Span expected[] = {{0, 100}, {105, 145}, {255, -1}};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(status_->parts[index]->left, expected[index].left);
    EXPECT_EQ(status_->parts[index]->width, expected[index].width);
  }
  int edges[10] = {};
  EXPECT_EQ(status_GetParts(frame_, status_, 10, edges), 3) << "no more than the bar has";
  EXPECT_EQ(edges[0], 100);
  EXPECT_EQ(edges[1], 250);
  EXPECT_EQ(edges[2], 254) << "a part to the end reports its left edge less one";
  EXPECT_EQ(status_GetParts(frame_, status_, 2, edges), 2);
  RECT rect{};
  ASSERT_EQ(status_GetRect(frame_, status_, 1, &rect), 1);
  EXPECT_EQ(rect.left, 105);
  EXPECT_EQ(rect.right, 250);
  EXPECT_EQ(rect.bottom, 16);
  ASSERT_EQ(status_GetRect(frame_, status_, 2, &rect), 1);
  EXPECT_EQ(rect.left, 255);
  EXPECT_EQ(rect.right, 400) << "the last part ends with the bar";
  EXPECT_EQ(status_GetRect(frame_, status_, 3, &rect), 0);
  EXPECT_EQ(status_GetRect(frame_, status_, 0, nullptr), 0);
}

TEST_F(StatusBarTest, PartsStartAtTheBarsLeftEdge) {
  const RECT bar{4, 0, 381, 16};
  status_Size(status_, &bar);
  // Edges count from the window's left and not from the bar's: a bar starting at 4 with an edge at
  // 50 leaves 46 pixels for the first part, and the second starts at 55 as usual.
  const int edges[] = {50, -1};
  ASSERT_EQ(status_SetParts(frame_, status_, 2, edges), 1);
  EXPECT_EQ(status_->parts[0]->left, 4);
  EXPECT_EQ(status_->parts[0]->width, 46);
  EXPECT_EQ(status_->parts[1]->left, 55);
}

TEST_F(StatusBarTest, BadPartCountsAndNullArgumentsAreRefused) {
  // Eleven entries, so that a count of 11 is refused for the count itself and not for want of
  // data.
  const int edges[11] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
  EXPECT_EQ(status_SetParts(frame_, status_, 0, edges), 0);
  EXPECT_EQ(status_SetParts(frame_, status_, 11, edges), 0);
  EXPECT_EQ(status_SetParts(frame_, status_, 3, nullptr), 0);
  EXPECT_EQ(status_->count, 1u) << "nothing changed";
  EXPECT_EQ(status_SetParts(nullptr, status_, 3, edges), 0);
  EXPECT_EQ(status_SetParts(frame_, nullptr, 3, edges), 0);
  EXPECT_EQ(status_SetParts(frame_, status_, 10, edges), 1) << "ten is the most";
  int read[11] = {};
  EXPECT_EQ(status_GetParts(frame_, status_, 0, read), 0);
  EXPECT_EQ(status_GetParts(frame_, status_, 11, read), 0);
  EXPECT_EQ(status_GetParts(frame_, status_, 10, nullptr), 0);
  EXPECT_EQ(status_GetParts(frame_, status_, 10, read), 10);
  EXPECT_EQ(read[9], 100);
  EXPECT_EQ(status_SetText(frame_, status_, 0, nullptr), 1);
  EXPECT_EQ(status_GetText(frame_, status_, 0, nullptr), 0);
  char buffer[kStatusTextSize] = "";
  EXPECT_EQ(status_GetText(nullptr, status_, 0, buffer), 0);
  EXPECT_EQ(status_Size(status_, nullptr), 0);
  EXPECT_EQ(status_Size(nullptr, nullptr), 0);
  EXPECT_EQ(status_Destroy(nullptr), 0);
}

TEST_F(StatusBarTest, TextPartsAndTheirAliases) {
  ThreeParts();
  struct Case {
    const char* name;
    WPARAM part;
    std::string text;
    LRESULT answer;
    WPARAM readBack;
    std::string stored;
  };
  const std::string longText(200, 'x');
  const std::string thousand(1000, 'y');
  // The cases build on each other. The refused ones read part 0 again, which must still hold the
  // text stored through the alias 255.
  const Case cases[] = {
      {"part 1", 1, "Ready", 1, 1, "Ready"},
      {"255 is part 0", 255, "First", 1, 0, "First"},
      {"200 characters keep 127", 2, longText, 1, 2, std::string(127, 'x')},
      {"1,000 characters keep 127", 2, thousand, 1, 2, std::string(127, 'y')},
      {"beyond the parts", 3, "none", 0, 0, "First"},
      {"254 is no alias", 254, "none", 0, 0, "First"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(status_SetText(frame_, status_, each.part, each.text.c_str()), each.answer);
    EXPECT_EQ(Text(each.readBack), each.stored);
    EXPECT_EQ(status_GetTextLength(frame_, status_, each.readBack), static_cast<LRESULT>(each.stored.size()));
  }
  EXPECT_EQ(Text(255), "First");
  EXPECT_EQ(status_GetTextLength(frame_, status_, 3), 0);
  EXPECT_EQ(status_GetTextLength(frame_, status_, 256), 0);
  char buffer[kStatusTextSize] = "unchanged";
  EXPECT_EQ(status_GetText(frame_, status_, 3, buffer), 0);
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(status_SetText(frame_, status_, 1, nullptr), 1);
  EXPECT_EQ(Text(1), "") << "a null text empties the part";
  // Earlier calls have left the window invalid; validating it makes the check after the next call
  // speak for that call alone.
  ValidateRect(shell_, nullptr);
  // The clearing answers 0 like a refusal, so the invalid window and the empty parts are what show
  // that it worked.
  EXPECT_EQ(status_SetText(frame_, status_, 256, "ignored"), 0) << "256 clears every part";
  EXPECT_TRUE(ShellInvalid());
  for (WPARAM part = 0; part < 3; ++part) EXPECT_EQ(Text(part), "") << part;
}

TEST_F(StatusBarTest, ProgressParts) {
  ThreeParts();
  EXPECT_EQ(status_SetPartDataType(frame_, status_, 0, kStatusProgress), 0) << "the first part stays text";
  EXPECT_EQ(status_SetPartDataType(frame_, status_, 1, 0), 0) << "type 0 is refused";
  EXPECT_EQ(status_SetPartDataType(frame_, status_, 10, kStatusProgress), 0) << "no eleventh slot";
  EXPECT_EQ(status_SetPartDataType(frame_, status_, 4, kStatusProgress), 0) << "above the count";
  EXPECT_EQ(status_SetProgressPos(frame_, status_, 1, 10), 0) << "not a progress part yet";
  EXPECT_EQ(status_SetProgressRange(frame_, status_, 1, 0), 0);
  status_SetText(frame_, status_, 1, "Thinking");
  ASSERT_EQ(status_SetPartDataType(frame_, status_, 1, kStatusProgress), 1);
  // A reference into the part's own data, so the checks below see the values after each call
  // without fetching them again. Part 1 must keep its slot for that.
  const auto& progress = status_->parts[1]->data.progress;
  EXPECT_EQ(progress.position, 0);
  EXPECT_EQ(progress.minimum, 0);
  EXPECT_EQ(progress.maximum, 100);
  EXPECT_EQ(progress.step, 5);
  struct Case {
    const char* name;
    LPARAM position;
    LRESULT answer;
    int stored;
  };
  // The answer is the position before the call, or -1 when the new one lies outside the range and
  // the old one stays. In order: 101 is refused at 0, 40 answers 0, 100 answers 40, -1 is refused
  // at 100, and 0 answers 100.
  const Case cases[] = {
      {"above the maximum", 101, -1, 0}, {"inside", 40, 0, 40},  {"the maximum itself", 100, 40, 100},
      {"below the minimum", -1, -1, 100}, {"the minimum", 0, 100, 0},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    gPaints = 0;
    EXPECT_EQ(status_SetProgressPos(frame_, status_, 1, each.position), each.answer);
    EXPECT_EQ(progress.position, each.stored);
    EXPECT_EQ(gPaints, each.answer == -1 ? 0 : 1) << "a stored position is painted at once";
  }
  // The range is packed with the maximum in the high word and the minimum in the low word; the
  // answer is the previous range packed the same way.
  EXPECT_EQ(status_SetProgressRange(frame_, status_, 1, (200 << 16) | 10), 100 << 16) << "the previous 0..100";
  EXPECT_EQ(progress.minimum, 10);
  EXPECT_EQ(progress.maximum, 200);
  EXPECT_EQ(status_SetProgressPos(frame_, status_, 1, 5), -1);
  // The answer 0 shows that the new range left the stored position alone, although 0 lies below
  // the new minimum of 10.
  EXPECT_EQ(status_SetProgressPos(frame_, status_, 1, 150), 0);
  EXPECT_EQ(status_SetProgressRange(frame_, status_, 1, 0), (200 << 16) | 10);
  EXPECT_EQ(status_SetProgressPos(frame_, status_, 3, 0), 0) << "beyond the parts";
  // Back to text: emptied.
  ASSERT_EQ(status_SetPartDataType(frame_, status_, 1, kStatusText), 1);
  EXPECT_EQ(Text(1), "");
  EXPECT_EQ(status_SetProgressPos(frame_, status_, 1, 0), 0);
}

TEST_F(StatusBarTest, ClearingAllTextsKeepsProgressValues) {
  ThreeParts();
  ASSERT_EQ(status_SetPartDataType(frame_, status_, 2, kStatusProgress), 1);
  status_SetProgressPos(frame_, status_, 2, 30);
  status_SetText(frame_, status_, 0, "Move 12");
  // 256 empties text parts and passes over progress parts: part 2 keeps its position 30 and its
  // range.
  status_SetText(frame_, status_, 256, nullptr);
  EXPECT_EQ(Text(0), "");
  EXPECT_EQ(status_->parts[2]->data.progress.position, 30);
  EXPECT_EQ(status_->parts[2]->data.progress.maximum, 100);
}

TEST_F(StatusBarTest, PartsDroppedByASmallerCountAreFreedWithTheModel) {
  // The sanitizer's leak check fails when the slots beyond the count stay.
  const int ten[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, -1};
  ASSERT_EQ(status_SetParts(frame_, status_, 10, ten), 1);
  const int two[] = {100, -1};
  ASSERT_EQ(status_SetParts(frame_, status_, 2, two), 1);
  EXPECT_EQ(status_->count, 2u);
  EXPECT_NE(status_->parts[9], nullptr) << "kept for a later larger count";
  EXPECT_EQ(status_GetText(frame_, status_, 5, nullptr), 0);
  ASSERT_EQ(status_SetParts(frame_, status_, 10, ten), 1) << "the kept slots serve again";
  EXPECT_EQ(status_Destroy(status_), 1);
  // TearDown destroys status_ as well; null keeps it from destroying the model twice.
  status_ = nullptr;
}

TEST_F(StatusBarTest, WithoutAStatusWindowNothingIsRedrawn) {
  statusSetShellWindow(nullptr);
  ThreeParts();
  EXPECT_EQ(status_SetText(frame_, status_, 0, "quiet"), 1);
  // Nothing was pending after SetUp, so a redraw asked for by these calls would show here.
  EXPECT_FALSE(ShellInvalid());
  // The call sets the new window and answers the one set before, which was null.
  EXPECT_EQ(statusSetShellWindow(shell_), nullptr);
  EXPECT_EQ(statusShellWindow(), shell_);
}

}  // namespace
