// The animated button over archives written at test time: its caption
// mini-language and item names, its shape from the mask image under
// injected mouse input (presses on transparent pixels, leaving and coming
// back while pressed, releases off the shape), the hover animation on the
// fake clock, the frame cache and archives shared only by buttons of the
// same pattern and archive, and the capture handed between two buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "Displays.h"
#include "HostInput.h"
#include "WinDeviceContexts.h"
#include "anim_button.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "anim_button_items.h"
#include "dat_archive_test_support.h"
#include "skinned_controls_test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace guitest;
using dattest::Bytes;

// A global, because the window procedure has no access to the fixture; SetUp empties it for each
// test.
std::vector<WPARAM> gCommands;

// Keeps the whole wParam. A test that expects 503 therefore also requires the high word, the
// notification code, to be 0.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    gCommands.push_back(wParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class AnimButtonTest : public guitest::SkinnedControlsTest {
 protected:
  // The data folder and the archive have to exist before a button is made, since its caption names
  // an archive inside that folder. The folder is given with a backslash, so path conversion is
  // turned on for it to be found on the host.
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    wshost::RouteInputToWindows(true);
    CMacFilePath::SetLibraryConvertsPaths(true);
    MakeFolder("data");
    std::snprintf(ccGetDefaultData()->dataFolder, sizeof ccGetDefaultData()->dataFolder, ".\\data");
    dattest::WriteArchive(Path("data/tools"), ButtonItems("orb", "orb", 3));
    parent_ = ShownTopWindow("AnimButtonTestParent", ParentProcedure, 320, 240);
    ASSERT_NE(parent_, nullptr);
    gCommands.clear();
  }
  // The pointer moves away while the windows still exist, so that a button holding the capture can
  // let it go. Destroying the parent takes its child buttons with it, and its class can be
  // unregistered only once no window uses it.
  void TearDown() override {
    MoveTo(POINT{0, 0});
    DestroyWindow(parent_);
    UnregisterClassA("AnimButtonTestParent", nullptr);
    wshost::RouteInputToWindows(false);
    carbonhost::ResetInputState();
    SkinnedControlsTest::TearDown();
  }
  // For a child window the menu argument carries the control's id, which comes back in WM_COMMAND.
  // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  HWND Make(const char* caption, int id, int x = 10) {
    const HWND button = CreateWindowExA(0, "AnimButton", caption, WS_CHILD | WS_VISIBLE, x, 10, kSide, kSide, parent_,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    EXPECT_NE(button, nullptr);
    Pump();
    return button;
  }
  // A point of the button on the screen: the shape is its left half.
  static POINT OnShape(HWND button) { return Screen(button, 4, 10); }
  // The mask is opaque for x below 10 and the button is 20 wide, so x 15 lies inside the window
  // but off the shape.
  static POINT OffShape(HWND button) { return Screen(button, 15, 10); }
  // 40 is below the button's 20 rows, so this point is outside the window as well as off the
  // shape.
  static POINT Outside(HWND button) { return Screen(button, 10, 40); }
  static POINT Screen(HWND button, int x, int y) {
    POINT point{x, y};
    ClientToScreen(button, &point);
    return point;
  }
  // Takes screen coordinates, and pumps so that the messages have been handled when the caller
  // checks the flags.
  static void Mouse(carbonhost::MouseAction action, POINT where) {
    carbonhost::TranslateMouseInput(
        {action, CGPoint{static_cast<CGFloat>(where.x), static_cast<CGFloat>(where.y)}, CGPoint{0, 0}});
    Pump();
  }
  // Two moves: the first one reaches the window holding the mouse, which
  // lets it go when the mouse is elsewhere; the second the window under it.
  static void MoveTo(POINT where) {
    Mouse(carbonhost::MouseAction::kMoved, where);
    Mouse(carbonhost::MouseAction::kMoved, where);
  }
  // The colour the button shows (as 0xRRGGBB; the test colours read the
  // same in either order).
  static std::uint32_t Shown(HWND button) {
    // Paints what is still invalid first; otherwise the pixel could come from before the last
    // state change. The pixel at 4,4 lies in the left half, inside the shape.
    UpdateWindow(button);
    const HDC dc = GetDC(button);
    const COLORREF colour = Wyndle::GetPixel(dc, 4, 4);
    ReleaseDC(button, dc);
    return colour;
  }
  // The clock moves before the pump, so a timer that has become due is delivered within this call.
  void Tick(std::chrono::milliseconds step) {
    clock_.Advance(step);
    Pump();
  }

  HWND parent_ = nullptr;
};

TEST(AnimButtonCaptionTest, EntriesAreReadToTheNextBlankOrClosingBrace) {
  struct Case {
    const char* name;
    const char* caption;
    std::string pattern, archive;
    int rate, count;
  };
  // Some cases turn on where an entry's value ends. In "q:n:a" the value of the unknown q runs to
  // the blank, so the n: inside it is not taken as a pattern. The long pattern keeps 26 letters
  // and the digits 01234, 31 characters in all. A number too large to hold ends at 1000000 instead
  // of overflowing, while a negative count is passed on as read and is left to the code that uses
  // it.
  const std::vector<Case> cases = {
      {"all entries", "{p:20,30 n:star%02d.bmp r:12 #:8 d:menu}", "star%02d.bmp", "menu", 12, 8},
      {"text before the block", "Orb {n:orb%d.bmp r:10 d:tools}", "orb%d.bmp", "tools", 10, 0},
      {"no block", "n:orb%d.bmp r:10", "", "", 0, 0},
      {"the block ends at its brace", "{n:a.bmp} r:5 d:x", "a.bmp", "", 0, 0},
      {"a letter without a colon is skipped", "{n d:tools nx:5 #:3}", "", "tools", 0, 3},
      {"unknown letters are skipped", "{x:1 q:n:a r:7}", "", "", 7, 0},
      {"a pattern is cut to 31 characters", "{n:abcdefghijklmnopqrstuvwxyz0123456789}",
       "abcdefghijklmnopqrstuvwxyz01234", "", 0, 0},
      {"numbers stop at the first non-digit", "{r:12fps #:-4}", "", "", 12, -4},
      {"huge numbers are held", "{r:99999999999999999999}", "", "", 1000000, 0},
      {"an unclosed block runs to the end", "{d:tools n:x%d", "x%d", "tools", 0, 0},
      {"the later entry wins", "{r:5 r:6}", "", "", 6, 0},
  };
  for (const Case& c : cases) {
    const AbCaption parsed = abParseCaption(c.caption);
    EXPECT_EQ(parsed.pattern, c.pattern) << c.name;
    EXPECT_EQ(parsed.archiveName, c.archive) << c.name;
    EXPECT_EQ(parsed.frameRate, c.rate) << c.name;
    EXPECT_EQ(parsed.frameCount, c.count) << c.name;
  }
}

// The number is put in by hand, so a caption can never feed a format string to printf. The
// accepted forms are %d and %0 with a width of up to two digits: %5d and %0123d stay as text. In
// "100%%d" the first % is followed by another % and is copied, then %d becomes 4. After one
// replacement the rest is copied, so the second %d in "a%d%d.bmp" remains. %099d would give 99
// digits, more than a name can hold, and the result is empty.
TEST(AnimButtonCaptionTest, ThePatternTakesOneNumberAndIsNeverAFormat) {
  struct Case {
    const char* pattern;
    int frame;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"orb%d.bmp", 0, "orb0.bmp"},        {"orb%d.bmp", 12, "orb12.bmp"},
      {"star%02d.bmp", 7, "star07.bmp"},   {"star%03d.bmp", 7, "star007.bmp"},
      {"plain.bmp", 5, "plain.bmp"},       {"%s%d.bmp", 1, "%s1.bmp"},
      {"%n%x%p%d", 2, "%n%x%p2"},          {"a%d%d.bmp", 3, "a3%d.bmp"},
      {"100%%d", 4, "100%4"},              {"%0123d", 1, "%0123d"},
      {"%5d", 1, "%5d"},                   {"x%", 1, "x%"},
      {"%099d", 1, ""} /* longer than an item name */,
  };
  for (const Case& c : cases) EXPECT_EQ(abFrameItemName(c.pattern, c.frame), c.expected) << c.pattern;
  // The state suffix replaces everything from the first %, including the extension, which is why
  // the suffixes carry their own .bmp.
  EXPECT_EQ(abStateItemName("orb%d.bmp", "_off.bmp"), "orb_off.bmp");
  EXPECT_EQ(abStateItemName("star%02d.bmp", "_mask.bmp"), "star_mask.bmp");
  EXPECT_EQ(abStateItemName("a%s%d", "_click.bmp"), "a_click.bmp") << "cut at the first %";
  EXPECT_EQ(abStateItemName("plain.bmp", "_off.bmp"), "_off.bmp") << "without % nothing is kept";
}

// The interval is 1000 divided by the rate in whole milliseconds, so 12 gives 83. A rate of 5000
// would give 0 and is raised to 1; a rate of zero or less counts as 10. At least one frame is
// shown, and 41 is held to the size of the frame cache.
TEST(AnimButtonCaptionTest, TheRateAndCountHaveUsableDefaultsAndBounds) {
  EXPECT_EQ(abFrameInterval(10), 100u);
  EXPECT_EQ(abFrameInterval(12), 83u);
  EXPECT_EQ(abFrameInterval(0), 100u) << "no rate: 10 frames a second";
  EXPECT_EQ(abFrameInterval(-3), 100u);
  EXPECT_EQ(abFrameInterval(5000), 1u);
  EXPECT_EQ(abShownFrames(0), 1);
  EXPECT_EQ(abShownFrames(8), 8);
  EXPECT_EQ(abShownFrames(41), kAbCacheFrames);
}

TEST_F(AnimButtonTest, TheCaptionNamesTheArchivesInTheDataFolderAndTheImages) {
  const HWND button = Make("{n:orb%d.bmp r:10 d:tools}", 501);
  const _ANIMBUTTON* record = abRecord(button);
  ASSERT_NE(record, nullptr);
  // The mask is already loaded before the mouse has come near, since it is needed to tell whether
  // a point is on the shape.
  EXPECT_TRUE(abPointOnMask(record->maskImage, 4, 10));
  EXPECT_FALSE(abPointOnMask(record->maskImage, 15, 10));
  MoveTo(OnShape(button));
  EXPECT_EQ(abCaptureHolder(), button);
  // Compared as a whole, not masked, so a stray pressed or clicked flag would fail here too.
  EXPECT_EQ(record->flags, kAbHoldsCapture | kAbHovering);
  // The path is the data folder, a backslash and the name from the caption, with .idx for the
  // index and .dat for the data.
  EXPECT_STREQ(record->indexPath, ".\\data\\tools.idx");
  EXPECT_STREQ(record->dataPath, ".\\data\\tools.dat");
  EXPECT_STREQ(record->pattern, "orb%d.bmp");
  EXPECT_EQ(record->frameRate, 10);
  EXPECT_NE(record->index, nullptr);
  EXPECT_NE(record->offImage, nullptr);
  EXPECT_NE(record->maskImage, nullptr);
  EXPECT_NE(record->clickImage, nullptr);
  EXPECT_EQ(Shown(button), FrameColour(0)) << "frame 0 at rest";
}

// A good archive lies one level above the data folder, so "..\tools" would load if it were simply
// appended. The null mask and empty paths show that the name was refused, not that the file was
// missing. Separators and a colon are refused alike, and a name of 250 characters is dropped whole
// instead of being cut to a different name.
TEST_F(AnimButtonTest, AnArchiveNameOutsideTheDataFolderOrTooLongNamesNoArchive) {
  dattest::WriteArchive(Path("tools"), ButtonItems("orb", "orb", 1));  // beside the data folder
  const std::string tooLong = "{n:orb%d.bmp d:" + std::string(250, 'x') + "}";
  for (const char* caption : {"{n:orb%d.bmp d:..\\tools}", "{n:orb%d.bmp d:../tools}", "{n:orb%d.bmp d:x:tools}",
                              tooLong.c_str()}) {
    const HWND button = Make(caption, 507);
    const _ANIMBUTTON* record = abRecord(button);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->indexPath, "") << caption;
    EXPECT_STREQ(record->dataPath, "") << caption;
    EXPECT_EQ(record->maskImage, nullptr) << caption;
    DestroyWindow(button);
  }
}

TEST_F(AnimButtonTest, AButtonWithoutItsArchiveOrPatternIsInert) {
  // Items that are not bitmaps: text, and a bare header whose pixels the
  // item does not hold.
  std::vector<std::uint8_t> header(40);
  // A header for a 20 × 20 image of 24 bits. Its pixels would take 20 rows of 60 bytes, 1200 in
  // all, so a loader that trusted the header would read past the item's 40 bytes.
  const std::uint8_t fields[] = {40, 0, 0, 0, kSide, 0, 0, 0, kSide, 0, 0, 0, 1, 0, 24, 0};
  std::copy(std::begin(fields), std::end(fields), header.begin());
  const std::vector<std::uint8_t> text = {'t', 'e', 'x', 't'};
  dattest::WriteArchive(Path("data/junk"),
                        {{"orb0.bmp", header}, {"orb_off.bmp", text}, {"orb_click.bmp", header}, {"orb_mask.bmp", text}});
  // In order: an archive that does not exist, no archive, no pattern, an empty caption, and an
  // archive whose items are not usable images.
  for (const char* caption : {"{n:orb%d.bmp d:missing}", "{n:orb%d.bmp}", "{d:tools}", "", "{n:orb%d.bmp d:junk}"}) {
    const HWND button = Make(caption, 502);
    const _ANIMBUTTON* record = abRecord(button);
    ASSERT_NE(record, nullptr) << caption;
    EXPECT_EQ(record->maskImage, nullptr) << caption;
    EXPECT_EQ(record->currentImage, nullptr) << caption;
    EXPECT_EQ(record->offImage, nullptr) << caption;
    EXPECT_EQ(record->clickImage, nullptr) << caption;
    // Without a mask no point is on the shape, so the mouse sets no flag, not even for hovering,
    // and the click sends no command.
    MoveTo(OnShape(button));
    Mouse(carbonhost::MouseAction::kDown, OnShape(button));
    Mouse(carbonhost::MouseAction::kUp, OnShape(button));
    EXPECT_EQ(record->flags, 0) << caption;
    DestroyWindow(button);
  }
  EXPECT_TRUE(gCommands.empty());
}

TEST_F(AnimButtonTest, APressOnATransparentPixelDoesNothingAndAReleaseOnTheShapeCommands) {
  const HWND button = Make("{n:orb%d.bmp d:tools}", 503);
  // The point is inside the window's rectangle, so the button does get the press and must turn it
  // down by looking at the mask.
  MoveTo(OffShape(button));
  Mouse(carbonhost::MouseAction::kDown, OffShape(button));
  EXPECT_EQ(abRecord(button)->flags & kAbPressed, 0);
  Mouse(carbonhost::MouseAction::kUp, OffShape(button));
  EXPECT_TRUE(gCommands.empty());

  MoveTo(OnShape(button));
  Mouse(carbonhost::MouseAction::kDown, OnShape(button));
  EXPECT_EQ(abRecord(button)->flags & (kAbPressed | kAbClicked), kAbPressed | kAbClicked);
  EXPECT_EQ(Shown(button), kClickColour);
  Mouse(carbonhost::MouseAction::kUp, OnShape(button));
  // The command comes with the release and is sent once; the comparison with a one-element vector
  // would also catch a second one.
  EXPECT_EQ(gCommands, std::vector<WPARAM>{503});
  EXPECT_EQ(abRecord(button)->flags & kAbPressed, 0);
}

TEST_F(AnimButtonTest, LeavingWhilePressedAndComingBackShowsTheClickImageAgain) {
  const HWND button = Make("{n:orb%d.bmp d:tools}", 504);
  MoveTo(OnShape(button));
  Mouse(carbonhost::MouseAction::kDown, OnShape(button));
  MoveTo(Outside(button));
  // Leaving swaps kAbPressed for kAbPressedAway. The second flag remembers that the press began
  // here, so that coming back can swap them again and a release elsewhere is not taken for a
  // click.
  EXPECT_EQ(abRecord(button)->flags & (kAbPressed | kAbPressedAway), kAbPressedAway);
  EXPECT_EQ(abCaptureHolder(), button) << "a pressed button keeps the capture outside";
  EXPECT_EQ(Shown(button), FrameColour(0));
  MoveTo(OnShape(button));
  EXPECT_EQ(abRecord(button)->flags & (kAbPressed | kAbPressedAway), kAbPressed);
  EXPECT_EQ(Shown(button), kClickColour);
  // Having been away does not spoil the press: a release on the shape still commands.
  Mouse(carbonhost::MouseAction::kUp, OnShape(button));
  EXPECT_EQ(gCommands, std::vector<WPARAM>{504});
}

TEST_F(AnimButtonTest, AReleaseOffTheShapePostsNoCommand) {
  const HWND button = Make("{n:orb%d.bmp d:tools}", 505);
  MoveTo(OnShape(button));
  Mouse(carbonhost::MouseAction::kDown, OnShape(button));
  // First way to miss: still within the window, but on a transparent pixel.
  MoveTo(OffShape(button));
  Mouse(carbonhost::MouseAction::kUp, OffShape(button));
  MoveTo(Outside(button));
  // Second way: the press arrives with no move before it, on a button that is not hovered, and the
  // release is outside the window. Both pressed flags and the capture must be gone afterwards, or
  // the button would go on taking the mouse.
  Mouse(carbonhost::MouseAction::kDown, OnShape(button));
  Mouse(carbonhost::MouseAction::kUp, Outside(button));
  EXPECT_TRUE(gCommands.empty());
  EXPECT_EQ(abRecord(button)->flags & (kAbPressed | kAbPressedAway), 0);
  EXPECT_EQ(abCaptureHolder(), nullptr);
}

TEST_F(AnimButtonTest, HoveringStepsThroughTheFramesAtTheRateAndLeavingReturnsToTheFirst) {
  struct Case {
    const char* caption;
    std::chrono::milliseconds interval;
  };
  // A rate of 20 gives 1000 / 20 = 50 ms. A missing rate and a rate of 0 both fall back to 100 ms.
  for (const Case& c : {Case{"{n:orb%d.bmp r:20 #:3 d:tools}", 50ms}, Case{"{n:orb%d.bmp #:3 d:tools}", 100ms},
                        Case{"{n:orb%d.bmp r:0 #:3 d:tools}", 100ms}}) {
    const HWND button = Make(c.caption, 506);
    MoveTo(OnShape(button));
    std::vector<std::uint32_t> shown = {Shown(button)};
    // Four ticks over three frames go one step past the wrap: 0, 1, 2, 0, 1.
    for (int tick = 0; tick < 4; ++tick) {
      Tick(c.interval);
      shown.push_back(Shown(button));
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{FrameColour(0), FrameColour(1), FrameColour(2), FrameColour(0),
                                                 FrameColour(1)}))
        << c.caption;
    // Moving to the transparent half is enough to end the hover, though the mouse is still over
    // the window.
    MoveTo(OffShape(button));
    EXPECT_EQ(Shown(button), FrameColour(0)) << c.caption;
    Tick(c.interval * 3);
    EXPECT_EQ(abRecord(button)->frame, 0) << c.caption << ": the timer stopped";
    // The next caption's button is made at the same place, so this one has to go first or the two
    // would overlap.
    DestroyWindow(button);
  }
}

TEST_F(AnimButtonTest, FramesAreSharedOnlyByButtonsOfTheSamePatternAndArchive) {
  // abc1%d and abc2%d agree in their first three and last characters.
  std::vector<dattest::Item> items = ButtonItems("abc1", "abc1", 2);
  // The offset applies to the frames and not to the state images. It tells the patterns apart by
  // colour: frame 0 is 0x200020 for abc1 and 0x280028 for abc2.
  for (dattest::Item& item : ButtonItems("abc2", "abc2", 2, 0x080008)) items.push_back(std::move(item));
  dattest::WriteArchive(Path("data/pair"), items);
  // This archive holds the same item names as tools, so frames cached by pattern alone would show
  // the wrong archive's colours.
  dattest::WriteArchive(Path("data/other"), ButtonItems("orb", "orb", 2, 0x040004));
  const HWND first = Make("{n:abc1%d.bmp #:2 d:pair}", 601, 10);
  const HWND second = Make("{n:abc2%d.bmp #:2 d:pair}", 602, 40);
  const HWND third = Make("{n:orb%d.bmp #:2 d:tools}", 603, 70);
  const HWND fourth = Make("{n:orb%d.bmp #:2 d:other}", 604, 100);
  // Four buttons but three archives: the first two share the index of pair.
  EXPECT_EQ(abLoadedIndexCount(), 3) << "each archive's index, once";
  struct Expect {
    HWND button;
    std::uint32_t offset;
  };
  // The first round loads the frames and the second shows them again after the other buttons have
  // used the cache. A frame replaced by another button's would differ by its offset; the second
  // button's frame 1, for example, must be 0x300030 + 0x080008 = 0x380038.
  for (int round = 0; round < 2; ++round) {
    for (const Expect& e : {Expect{first, 0}, Expect{second, 0x080008}, Expect{third, 0}, Expect{fourth, 0x040004}}) {
      MoveTo(OnShape(e.button));
      EXPECT_EQ(Shown(e.button), FrameColour(0) + e.offset) << "round " << round;
      Tick(100ms);
      EXPECT_EQ(Shown(e.button), FrameColour(1) + e.offset) << "round " << round;
      MoveTo(Outside(e.button));
      EXPECT_EQ(Shown(e.button), FrameColour(0) + e.offset) << "round " << round;
    }
  }
}

TEST_F(AnimButtonTest, TheCaptureIsHandedBetweenTwoButtons) {
  const HWND left = Make("{n:orb%d.bmp d:tools}", 701, 10);
  // The left button covers x 10 to 29 and this one starts at 32, so the pointer goes from one to
  // the other without stopping on the parent. The first move of MoveTo makes the left button let
  // go, and the second reaches the right one.
  const HWND right = Make("{n:orb%d.bmp d:tools}", 702, 32);
  MoveTo(OnShape(left));
  EXPECT_EQ(abCaptureHolder(), left);
  EXPECT_NE(abRecord(left)->flags & kAbHoldsCapture, 0);
  MoveTo(OnShape(right));
  EXPECT_EQ(abCaptureHolder(), right);
  EXPECT_EQ(abRecord(left)->flags & (kAbHoldsCapture | kAbHovering), 0);
  EXPECT_NE(abRecord(right)->flags & (kAbHoldsCapture | kAbHovering), 0);
  MoveTo(Outside(right));
  EXPECT_EQ(abCaptureHolder(), nullptr);
  EXPECT_EQ(abRecord(right)->flags & (kAbHoldsCapture | kAbHovering), 0);
  MoveTo(OnShape(left));
  EXPECT_EQ(abCaptureHolder(), left);
  // The holder is destroyed while it has the capture. If its handle stayed behind, the capture
  // would belong to a window that no longer exists; the move to the right button then shows that
  // the capture can be taken again.
  DestroyWindow(left);
  EXPECT_EQ(abCaptureHolder(), nullptr) << "a destroyed holder lets the capture go";
  MoveTo(OnShape(right));
  EXPECT_EQ(abCaptureHolder(), right);
}

}  // namespace
