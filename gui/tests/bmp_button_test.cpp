// The skinned buttons over the GUI resource module's skin: their state
// images, checks and radio groups kept in step with the system button, the
// repeat notifications of a held push-like button on the fake clock, the
// bitmap button's six images, and hot tracking between hot buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "bmp_button.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "dib.h"
#include "skin_ids.h"
#include "skinned_controls_test_support.h"

namespace {

using namespace std::chrono_literals;

// One WM_COMMAND as the parent received it, with its time in milliseconds since gStart. The
// defaulted comparison covers all three fields, so comparing vectors checks sender, notification,
// time and order at once.
struct Command {
  WORD id;
  WORD code;
  DWORD time;
  bool operator==(const Command&) const = default;
};

// GoogleTest uses this when a comparison fails. The stream goes back to decimal before the time is
// written, since std::hex would otherwise stay in force.
void PrintTo(const Command& command, std::ostream* out) {
  *out << "(" << command.id << ", 0x" << std::hex << command.code << std::dec << ") at " << command.time;
}

// Kept at namespace scope because the window procedure is a plain callback without access to the
// fixture; SetUp() empties it for each test.
std::vector<Command> gCommands;
DWORD gStart = 0;
// The rectangles of the background requests the parent heard.
std::vector<RECT> gBackgroundRequests;

// Records the two messages the tests care about and leaves the rest to the default procedure.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // The low word of wParam is the control id and the high word the notification code.
    gCommands.push_back({static_cast<WORD>(wParam & 0xFFFF), static_cast<WORD>(wParam >> 16), GetTickCount() - gStart});
    return 0;
  }
  if (message == kBtnBackgroundRequest) {
    // The rectangle is copied, so the record does not depend on the sender's memory after the
    // message returns.
    gBackgroundRequests.push_back(*reinterpret_cast<const RECT*>(lParam));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Packs x into the low word and y into the high word. The mask keeps a negative x out of the y
// half: x -1 becomes 0xFFFF instead of setting all the upper bits.
LPARAM PointParam(int x, int y) { return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | static_cast<DWORD>(x & 0xFFFF)); }

// The skinned-control fixture with a parent window that records commands.
class ButtonTest : public guitest::SkinnedControlsTest {
 protected:
  // The base fixture is set up first, since the parent window is created on top of it. The records
  // are cleared and gStart is taken last, so messages from creating the parent are not counted and
  // times start at 0.
  void SetUp() override {
    SkinnedControlsTest::SetUp();
    WNDCLASSA record{};
    record.lpfnWndProc = ParentProcedure;
    record.lpszClassName = "ButtonTestParent";
    ASSERT_NE(RegisterClassA(&record), 0);
    parent_ = CreateWindowExA(0, "ButtonTestParent", "", WS_CAPTION | WS_VISIBLE, 20, 40, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    gCommands.clear();
    gBackgroundRequests.clear();
    gStart = GetTickCount();
  }
  // Reverse order of SetUp(). Destroying the parent also destroys the buttons a test left behind,
  // and the class can be unregistered only once no window uses it.
  void TearDown() override {
    DestroyWindow(parent_);
    UnregisterClassA("ButtonTestParent", nullptr);
    SkinnedControlsTest::TearDown();
  }
  // Creates a visible child of the recording parent; the id travels in the menu argument, as Win32
  // does for child windows. It uses EXPECT_NE because the fatal ASSERT macros need a function
  // returning void.
  HWND Make(const char* className, const char* text, LONG style, int id, int x = 10, int y = 10, int width = 80,
            int height = 20) {
    const HWND button = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                        parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    EXPECT_NE(button, nullptr);
    return button;
  }
  // Presses and releases at a client point inside the button. SendMessageA returns after the
  // message is handled, so the tests can check the state straight away without pumping.
  static void Click(HWND button) {
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(2, 2));
    SendMessageA(button, WM_LBUTTONUP, 0, PointParam(2, 2));
  }
  // WM_NCHITTEST carries screen coordinates, unlike the button messages in Click(), so client
  // points have to be converted first.
  static LPARAM ScreenPoint(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return PointParam(point.x, point.y);
  }
  // Reads the state kept by the skin. Tests set it against BM_GETCHECK, the system button's
  // answer, to see that the two agree.
  static std::int32_t RecordState(HWND button) { return btnRecord(button)->state; }

  HWND parent_ = nullptr;
};

TEST_F(ButtonTest, TheStateChoosesItsImageWhereTheImageExists) {
  struct Case {
    const char* name;
    std::int32_t state;
    bool enabled;
    std::vector<int> images;
    int expected;
  };
  // Rows with only image 0 show which choices need their image. Plain disabled and focused fall
  // back to normal, while pushed, hot and checked-disabled never do: without image 5 the last
  // gives disabled, even though image 2 is empty too. The combined rows fix the priority: checked
  // wins over hot, and hot over focused.
  const std::vector<Case> cases = {
      {"normal", 0, true, {0, 1, 2, 3, 4, 5}, kBtnImageNormal},
      {"checked", BST_CHECKED, true, {0}, kBtnImagePushed},
      {"pushed", BST_PUSHED, true, {0}, kBtnImagePushed},
      {"checked and disabled", BST_CHECKED, false, {0, 5}, kBtnImageCheckedDisabled},
      {"checked and disabled without image 5", BST_CHECKED, false, {0}, kBtnImageDisabled},
      {"disabled", 0, false, {0, 2}, kBtnImageDisabled},
      {"disabled without image 2", 0, false, {0}, kBtnImageNormal},
      {"focused", BST_FOCUS, true, {0, 3}, kBtnImageFocused},
      {"focused without image 3", BST_FOCUS, true, {0}, kBtnImageNormal},
      {"hot", kBtnHotBit, true, {0}, kBtnImageHot},
      {"hot and focused", kBtnHotBit | BST_FOCUS, true, {0, 3}, kBtnImageHot},
      {"hot and checked", kBtnHotBit | BST_CHECKED, true, {0}, kBtnImagePushed},
  };
  // One image serves several slots and all the buttons, so the test keeps ownership and deletes it
  // once, after the last button is gone.
  BITMAPINFOHEADER* image = dibCreateWithColors(4, 4, 24);
  for (const Case& test : cases) {
    const HWND button = Make("CGUIBMPButton", "", BS_BITMAP | BS_PUSHBUTTON, 1);
    // Empties the slots first, so that only the images listed in the case are present.
    for (int index = 0; index < kBtnImageCount; ++index) SendMessageA(button, BM_SETIMAGE, index, 0);
    for (int index : test.images) SendMessageA(button, BM_SETIMAGE, index, reinterpret_cast<LPARAM>(image));
    // The state is passed to the function as an argument, but being enabled belongs to the window
    // and has to be set there.
    EnableWindow(button, test.enabled);
    EXPECT_EQ(btnGetIndexFromState(button, test.state, true), test.expected) << test.name;
    DestroyWindow(button);
  }
  dibDelete(image);
}

TEST_F(ButtonTest, SettingAnImageOutsideTheSixSlotsChangesNothing) {
  const HWND button = Make("CGUIBMPButton", "", BS_BITMAP | BS_PUSHBUTTON, DEMO_BITMAP_BUTTON);
  // A copy of the whole record, so the byte comparison below notices a stray write to any field
  // and not just to the images.
  BUTTONRECORD before = *btnRecord(button);
  BITMAPINFOHEADER* image = dibCreateWithColors(4, 4, 24);
  // 6 is the first index past the slots, and the all-ones value would turn into -1 if it were
  // narrowed to a signed index before the range check.
  for (WPARAM index : {WPARAM{6}, WPARAM{7}, WPARAM{1000}, ~WPARAM{0}}) {
    EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, index, reinterpret_cast<LPARAM>(image)), 0) << index;
  }
  EXPECT_EQ(std::memcmp(&before, btnRecord(button), sizeof before), 0);
  // A valid slot still works after the refused ones, and the message returns the image it
  // replaced.
  const auto old = reinterpret_cast<BITMAPINFOHEADER*>(
      SendMessageA(button, BM_SETIMAGE, kBtnImageHot, reinterpret_cast<LPARAM>(image)));
  EXPECT_EQ(old, before.images[kBtnImageHot]);
  EXPECT_EQ(btnRecord(button)->images[kBtnImageHot], image);
  DestroyWindow(button);
  dibDelete(image);
}

TEST_F(ButtonTest, ABitmapButtonLoadsSixImagesFromItsIdAndTakesTheSizeOfTheFirst) {
  const HWND button = Make("CGUIBMPButton", "", BS_BITMAP | BS_PUSHBUTTON, DEMO_BITMAP_BUTTON, 10, 10, 100, 50);
  const BUTTONRECORD* record = btnRecord(button);
  for (int index = 0; index < kBtnImageCount; ++index) EXPECT_NE(record->images[index], nullptr) << index;
  EXPECT_EQ(record->images[kBtnImageHot]->biWidth, 32);
  RECT client{};
  GetClientRect(button, &client);
  // The window was created 100 by 50, so 40 by 24 shows that it shrank to its first image.
  EXPECT_EQ(client.right, 40);
  EXPECT_EQ(client.bottom, 24);
  EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_BITMAP, 0) << "the system button never sees BS_BITMAP";
  // The skin remembers the style asked for at creation, because the window style no longer holds
  // this bit.
  EXPECT_EQ(btnCreationStyle(button) & BS_BITMAP, BS_BITMAP);
  // It reacts to the mouse only inside its hot image (32 by 20).
  EXPECT_EQ(SendMessageA(button, WM_NCHITTEST, 0, ScreenPoint(button, 31, 19)), HTCLIENT);
  // This point and the next lie in the 40 by 24 client area but outside the hot image: x 35 is
  // past its width of 32, and y 22 is past its height of 20.
  EXPECT_EQ(SendMessageA(button, WM_NCHITTEST, 0, ScreenPoint(button, 35, 5)), HTNOWHERE);
  EXPECT_EQ(SendMessageA(button, WM_NCHITTEST, 0, ScreenPoint(button, 5, 22)), HTNOWHERE);
  DestroyWindow(button);
}

TEST_F(ButtonTest, ABitmapButtonWithoutItsResourcesKeepsEmptySlotsAndTheHotOneLendsTheNormal) {
  // No images are found for this id. Creation still succeeds, and the button keeps the size it was
  // given.
  const HWND button = Make("CGUIBMPButton", "", BS_BITMAP | BS_PUSHBUTTON, 12345);
  for (BITMAPINFOHEADER* image : btnRecord(button)->images) EXPECT_EQ(image, nullptr);
  EXPECT_EQ(SendMessageA(button, WM_NCHITTEST, 0, ScreenPoint(button, 70, 5)), HTCLIENT) << "no hot image: all of it";
  DestroyWindow(button);
}

// Push buttons and push-like check boxes and radio buttons alike: faces as
// high as their window (never lower than the skin's pieces), keeping the
// pieces' top and bottom rows, and ending in the right cap (its rounded
// edge, not the middle's face colour).
TEST_F(ButtonTest, PushFacesAreAsHighAsTheirButtonAndEndInTheRightCap) {
  struct Case {
    const char* text;
    LONG style;
  };
  // A window height and the face height expected for it.
  struct Height {
    int window;
    int face;
  };
  for (const Case& kind : {Case{"OK", BS_PUSHBUTTON}, Case{"+", BS_CHECKBOX | BS_PUSHLIKE},
                           Case{"-", BS_AUTORADIOBUTTON | BS_PUSHLIKE}}) {
    // At 22 pixels high the face has the pieces' own height, so it supplies the rows that the
    // stretched faces are compared with.
    const HWND reference = Make("CGUIBMPButton", kind.text, kind.style, IDCANCEL, 10, 60, 80, 22);
    BITMAPINFOHEADER* pieces = btnRecord(reference)->images[kBtnImageNormal];
    ASSERT_NE(pieces, nullptr);
    // Two windows taller than the pieces and one shorter: at 16 the face stays 22 high and is not
    // squeezed.
    for (const Height height : {Height{40, 40}, Height{28, 28}, Height{16, 22}}) {
      const HWND button = Make("CGUIBMPButton", kind.text, kind.style, IDOK, 10, 10, 80, height.window);
      const BUTTONRECORD* record = btnRecord(button);
      for (int state = kBtnImageNormal; state <= kBtnImageDisabled; ++state) {
        BITMAPINFOHEADER* face = record->images[state];
        ASSERT_NE(face, nullptr) << kind.text << " " << state;
        EXPECT_EQ(face->biWidth, 80);
        EXPECT_EQ(face->biHeight, height.face) << kind.text << " in " << height.window << " pixels";
        EXPECT_EQ(face->biBitCount, 24);
        // Column 79 is the last of the 80, inside the right cap, and column 12 lies in the middle
        // part. Three bytes make one pixel at 24 bits.
        const std::uint8_t* edge = dibGetPixelAddress(face, 79, face->biHeight / 2);
        const std::uint8_t* middle = dibGetPixelAddress(face, 12, face->biHeight / 2);
        EXPECT_NE(std::memcmp(edge, middle, 3), 0) << kind.text << " " << state << ": no right cap";
      }
      BITMAPINFOHEADER* face = record->images[kBtnImageNormal];
      for (const int x : {0, 12, 79}) {
        // The last row of the face must equal row 21 of the reference, its last, whatever height
        // lies between. The three columns sample the left end, the middle and the right end.
        EXPECT_EQ(std::memcmp(dibGetPixelAddress(face, x, face->biHeight - 1), dibGetPixelAddress(pieces, x, 21), 3), 0)
            << kind.text << " in " << height.window << " pixels: the pieces' bottom row at x " << x;
        EXPECT_EQ(std::memcmp(dibGetPixelAddress(face, x, 0), dibGetPixelAddress(pieces, x, 0), 3), 0)
            << kind.text << " in " << height.window << " pixels: the pieces' top row at x " << x;
      }
      EXPECT_EQ(record->images[kBtnImageFocused], nullptr) << "only with style 0x80000";
      // The three low bits mark the three faces made for this button, which it owns.
      EXPECT_EQ(record->ownedImages, 0x7u);
      // A new caption rebuilds the faces, so the images are read from the record again below and
      // the earlier face pointer is not used any more.
      SetWindowTextA(button, "Cancel");
      EXPECT_EQ(btnRecord(button)->ownedImages, 0x7u) << "the faces are made again";
      EXPECT_EQ(btnRecord(button)->images[kBtnImageNormal]->biHeight, height.face) << "at the window's height again";
      DestroyWindow(button);
    }
    DestroyWindow(reference);
  }
}

// A default push button taller than the skin's pieces shows its face down
// to its frame: no black rows between the face and the frame's bottom line.
TEST_F(ButtonTest, ATallDefaultPushButtonShowsItsFaceDownToItsFrame) {
  // Eight pixels taller than the 22-pixel pieces, which leaves rows that only a stretched face can
  // fill.
  const HWND button = Make("CGUIBMPButton", "OK", BS_DEFPUSHBUTTON, IDOK, 10, 10, 80, 30);
  BITMAPINFOHEADER* face = btnRecord(button)->images[kBtnImageNormal];
  ASSERT_NE(face, nullptr);
  // Paints at once, so the pixels read below are the finished drawing.
  UpdateWindow(button);
  const HDC dc = GetDC(button);
  // These rows lie below the pieces' last row, 21, and above the frame line at 29.
  for (const int y : {23, 25, 28}) {
    const std::uint8_t* pixel = dibGetPixelAddress(face, 40, y);
    // The image stores blue, green, red, while a COLORREF has red in its low byte. Bytes 0x10,
    // 0x20, 0x30 therefore become 0x102030.
    const COLORREF expected = static_cast<COLORREF>(pixel[2] | pixel[1] << 8 | pixel[0] << 16);
    EXPECT_NE(Wyndle::GetPixel(dc, 40, y), COLORREF{0}) << "row " << y;
    EXPECT_EQ(Wyndle::GetPixel(dc, 40, y), expected) << "row " << y << " shows the face";
  }
  EXPECT_EQ(Wyndle::GetPixel(dc, 40, 29), COLORREF{0}) << "the default frame's bottom line";
  ReleaseDC(button, dc);
  DestroyWindow(button);
}

TEST_F(ButtonTest, ChecksFollowClicksAndStayInStepWithTheSystemButton) {
  const HWND check = Make("CGUIBMPButton", "Sound", BS_AUTOCHECKBOX, 101);
  Click(check);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(RecordState(check) & BST_CHECKED, BST_CHECKED);
  // The slot holds the skin's own image and not a copy, so the button must not free it.
  EXPECT_EQ(btnRecord(check)->images[kBtnImagePushed], ccGetDefaultData()->button.checkBox[1]) << "shared image";
  Click(check);
  EXPECT_EQ(RecordState(check) & BST_CHECKED, 0);
  // Both times are 0 because the test never advances the fake clock.
  EXPECT_EQ(gCommands, (std::vector<Command>{{101, BN_CLICKED, 0}, {101, BN_CLICKED, 0}}));
}

TEST_F(ButtonTest, AThreeStateBoxChecksOnTwoAndItsClicksComeBackToUnchecked) {
  const HWND box = Make("CGUIBMPButton", "Hints", BS_AUTO3STATE, 102);
  SendMessageA(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  // Bit 0 of the record means checked in some way, so the value 2 sets it as well.
  EXPECT_EQ(RecordState(box) & BST_CHECKED, BST_CHECKED) << "any non-zero value checks";
  SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
  std::vector<std::int32_t> seen;
  for (int click = 0; click < 3; ++click) {
    Click(box);
    // The mask keeps the checked bit (1) and the indeterminate bit (2). Three clicks go through 1,
    // then 3, then 0.
    seen.push_back(RecordState(box) & 3);
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{BST_CHECKED, BST_CHECKED | BST_INDETERMINATE, BST_UNCHECKED}));
}

TEST_F(ButtonTest, ARadioGroupKeepsOneChecked) {
  const HWND first = Make("CGUIBMPButton", "White", BS_AUTORADIOBUTTON | WS_GROUP, 201, 10, 10);
  const HWND second = Make("CGUIBMPButton", "Black", BS_AUTORADIOBUTTON, 202, 10, 40);
  const HWND third = Make("CGUIBMPButton", "Random", BS_AUTORADIOBUTTON, 203, 10, 70);
  // WS_GROUP on this control ends the radio group before it, so the group is exactly the three
  // buttons above.
  Make("CGUIBMPButton", "Other group", BS_AUTOCHECKBOX | WS_GROUP, 204, 10, 100);
  Click(first);
  // Checking the third must uncheck the first, both in the skin's record and in the system button.
  Click(third);
  EXPECT_EQ(RecordState(first) & BST_CHECKED, 0);
  EXPECT_EQ(RecordState(second) & BST_CHECKED, 0);
  EXPECT_EQ(RecordState(third) & BST_CHECKED, BST_CHECKED);
  EXPECT_EQ(SendMessageA(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonTest, AHeldPushLikeButtonRepeatsEvery200MillisecondsUntilReleased) {
  const HWND button = Make("CGUIBMPButton", "+", BS_CHECKBOX | BS_PUSHLIKE, 301);
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(2, 2));
  // 13 steps of 50 ms hold the button for 650 ms, enough for repeats at 200, 400 and 600. As 50
  // divides 200, each repeat falls on a step and its recorded time is exact.
  for (int step = 0; step < 13; ++step) {
    clock_.Advance(50ms);
    Pump();
  }
  SendMessageA(button, WM_LBUTTONUP, 0, PointParam(2, 2));
  // Another 400 ms, two full intervals, must add nothing, which shows that the release stopped the
  // repeats.
  for (int step = 0; step < 8; ++step) {
    clock_.Advance(50ms);
    Pump();
  }
  EXPECT_EQ(gCommands, (std::vector<Command>{{301, kBtnRepeatNotification, 200},
                                             {301, kBtnRepeatNotification, 400},
                                             {301, kBtnRepeatNotification, 600},
                                             {301, BN_CLICKED, 650}}));
}

TEST_F(ButtonTest, TheRepeatIntervalCanBeChanged) {
  const HWND button = Make("CGUIBMPButton", "+", BS_PUSHBUTTON | BS_PUSHLIKE, 302);
  // The message returns the interval in force before the call, so the first answer is the default
  // and the second is the 100 just set.
  EXPECT_EQ(SendMessageA(button, kBtnRepeatIntervalMessage, 100, 0), kBtnDefaultRepeatInterval);
  EXPECT_EQ(SendMessageA(button, kBtnRepeatIntervalMessage, 0, 0), 100) << "0 only asks";
  // Pressed by state and not by mouse, so letting go sends no BN_CLICKED. The 250 ms held here
  // give repeats at 100 and 200 only.
  SendMessageA(button, BM_SETSTATE, TRUE, 0);
  for (int step = 0; step < 5; ++step) {
    clock_.Advance(50ms);
    Pump();
  }
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  EXPECT_EQ(gCommands, (std::vector<Command>{{302, kBtnRepeatNotification, 100}, {302, kBtnRepeatNotification, 200}}));
}

TEST_F(ButtonTest, TheMouseMovingBetweenHotButtonsMovesTheHotState) {
  const HWND first = Make("CGUIHotButton", "Play", BS_PUSHBUTTON, 401, 10, 10);
  const HWND second = Make("CGUIHotButton", "Stop", BS_PUSHBUTTON, 402, 100, 10);
  EXPECT_NE(GetWindowLongA(first, GWL_EXSTYLE) & kBtnHotTrackingStyle, 0);
  // The hit test itself makes the button hot; no mouse move message is needed.
  EXPECT_EQ(SendMessageA(first, WM_NCHITTEST, 0, ScreenPoint(first, 5, 5)), HTCLIENT);
  EXPECT_EQ(btnCurrentHotButton(), first);
  EXPECT_EQ(btnGetIndexFromState(first, RecordState(first), true), kBtnImageHot);
  EXPECT_EQ(SendMessageA(second, WM_NCHITTEST, 0, ScreenPoint(second, 5, 5)), HTCLIENT);
  EXPECT_EQ(btnCurrentHotButton(), second);
  EXPECT_EQ(RecordState(first) & kBtnHotBit, 0) << "the first is restored in the same hit test";
  EXPECT_EQ(btnGetIndexFromState(first, RecordState(first), true), kBtnImageNormal);
  EXPECT_NE(RecordState(second) & kBtnHotBit, 0);
  // Destroying the hot button must clear the record of it, or later hit tests would work with a
  // dead window handle.
  DestroyWindow(second);
  EXPECT_EQ(btnCurrentHotButton(), nullptr);
}

TEST_F(ButtonTest, DisablingAHotButtonHidesItAndEndsItsHotState) {
  const HWND button = Make("CGUIHotButton", "Play", BS_PUSHBUTTON, 403);
  // Makes the button hot first, so that there is a hot state for disabling to end.
  SendMessageA(button, WM_NCHITTEST, 0, ScreenPoint(button, 5, 5));
  ASSERT_EQ(btnCurrentHotButton(), button);
  // What EnableWindow announces (the window layer does not send it yet).
  EnableWindow(button, FALSE);
  SendMessageA(button, WM_ENABLE, FALSE, 0);
  EXPECT_FALSE(Wyndle::IsWindowVisible(button));
  EXPECT_EQ(btnCurrentHotButton(), nullptr);
  EXPECT_EQ(RecordState(button) & kBtnHotBit, 0);
  EnableWindow(button, TRUE);
  SendMessageA(button, WM_ENABLE, TRUE, 0);
  EXPECT_TRUE(Wyndle::IsWindowVisible(button));
}

TEST_F(ButtonTest, ATransparentButtonKeepsABackgroundAndAsksItsParentToFillIt) {
  // Created directly because Make() always passes 0 as the extended style, and WS_EX_TRANSPARENT
  // is what gives the button a background.
  const HWND button = CreateWindowExA(WS_EX_TRANSPARENT, "CGUIBMPButton", "", WS_CHILD | WS_VISIBLE | BS_BITMAP,
                                      10, 10, 50, 20, parent_, reinterpret_cast<HMENU>(INT_PTR{DEMO_BITMAP_BUTTON}),
                                      instance_, nullptr);
  ASSERT_NE(button, nullptr);
  // The background must follow the new size of 30 by 16.
  SetWindowPos(button, nullptr, 0, 0, 30, 16, SWP_NOMOVE | SWP_NOZORDER);
  const BITMAPINFOHEADER* background = btnRecord(button)->background;
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->biWidth, 30);
  EXPECT_EQ(background->biHeight, 16);
  EXPECT_EQ(background->biBitCount, 24);
  // Drops the requests made while creating and resizing, so that the move below is counted alone.
  gBackgroundRequests.clear();
  SetWindowPos(button, nullptr, 25, 35, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_EQ(gBackgroundRequests.size(), 1u);
  // The rectangle is the button's new place in its parent, with right and bottom as position plus
  // size.
  EXPECT_EQ(gBackgroundRequests[0].left, 25);
  EXPECT_EQ(gBackgroundRequests[0].top, 35);
  EXPECT_EQ(gBackgroundRequests[0].right, 25 + 30);
  EXPECT_EQ(gBackgroundRequests[0].bottom, 35 + 16);
  DestroyWindow(button);
}

TEST_F(ButtonTest, AHotButtonsPlacementStepsOverOtherCharactersOneAtATime) {
  // The x before the s is not a placement letter. The hot button skips it and still reads the size
  // 60 by 30 that follows.
  const HWND button = Make("CGUIHotButton", "Go{xs:60,30}", BS_PUSHBUTTON, 405);
  RECT client{};
  GetClientRect(button, &client);
  EXPECT_EQ(client.right, 60);
  EXPECT_EQ(client.bottom, 30);
  const HWND plain = Make("CGUIBMPButton", "Go{xs:60,30}", BS_CHECKBOX, 406);
  // A plain button gets the same return value, yet its width stays at the 80 it was created with.
  EXPECT_EQ(ccAdjustControlPositionFromName(plain), 1);
  GetClientRect(plain, &client);
  EXPECT_EQ(client.right, 80) << "other controls skip the word";
}

TEST_F(ButtonTest, DeletingAnImageLeavesSharedSkinAndResourceImagesAlone) {
  const HWND check = Make("CGUIBMPButton", "Sound", BS_AUTOCHECKBOX, 501);
  BITMAPINFOHEADER* skinImage = btnRecord(check)->images[kBtnImageNormal];
  ASSERT_NE(skinImage, nullptr);
  // A non-zero answer means the slot held an image and is now empty; the skin's image itself must
  // outlive this.
  EXPECT_NE(SendMessageA(check, kBtnDeleteImageMessage, kBtnImageNormal, 0), 0);
  EXPECT_EQ(btnRecord(check)->images[kBtnImageNormal], nullptr);
  EXPECT_EQ(ccGetDefaultData()->button.checkBox[0], skinImage);
  // 40 is the size of a BITMAPINFOHEADER, so this reads the header to see that it is still intact.
  EXPECT_EQ(skinImage->biSize, 40u) << "still a whole image";
  EXPECT_EQ(SendMessageA(check, kBtnDeleteImageMessage, kBtnImageNormal, 0), 0) << "the slot is empty";
  EXPECT_EQ(SendMessageA(check, kBtnDeleteImageMessage, kBtnImageCheckedDisabled, 0), 0) << "above 4";

  const HWND bitmap = Make("CGUIBMPButton", "", BS_BITMAP, DEMO_BITMAP_BUTTON, 10, 40);
  EXPECT_NE(SendMessageA(bitmap, kBtnDeleteImageMessage, kBtnImagePushed, 0), 0);
  // A given image belongs to the button once set.
  SendMessageA(bitmap, kBtnSetImageMessage, kBtnImagePushed, reinterpret_cast<LPARAM>(dibCreateWithColors(4, 4, 24)));
  EXPECT_NE(SendMessageA(bitmap, kBtnDeleteImageMessage, kBtnImagePushed, 0), 0);
}

TEST_F(ButtonTest, FocusShowsInTheStateAndIsAnnouncedWithBsNotify) {
  const HWND quiet = Make("CGUIBMPButton", "A", BS_PUSHBUTTON, 601, 10, 10);
  const HWND notifying = Make("CGUIBMPButton", "B", BS_PUSHBUTTON | BS_NOTIFY, 602, 10, 40);
  SendMessageA(quiet, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(RecordState(quiet) & BST_FOCUS, BST_FOCUS);
  // The system button's own state word must show the focus as well as the skin's record.
  EXPECT_EQ(GetWindowLongA(quiet, kButtonStateValue) & BST_FOCUS, BST_FOCUS);
  SendMessageA(notifying, WM_SETFOCUS, 0, 0);
  SendMessageA(notifying, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(RecordState(notifying) & BST_FOCUS, 0);
  // Only 602 appears: the first button took the focus too, but without BS_NOTIFY its parent hears
  // nothing.
  EXPECT_EQ(gCommands, (std::vector<Command>{{602, BN_SETFOCUS, 0}, {602, BN_KILLFOCUS, 0}}));
}

TEST_F(ButtonTest, AHotButtonTakesThePlacementInItsCaption) {
  // In the caption s gives the size and p the position within the parent, and both override the
  // 10, 10 and 80 by 20 that Make() passes.
  const HWND button = Make("CGUIHotButton", "Go{s:60,30 p:7,8}", BS_PUSHBUTTON, 404);
  RECT within{};
  guiControlRectWithinParent(button, &within);
  EXPECT_EQ(within.left, 7);
  EXPECT_EQ(within.top, 8);
  EXPECT_EQ(within.right - within.left, 60);
}

}  // namespace
