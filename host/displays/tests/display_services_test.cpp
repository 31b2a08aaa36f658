// Display modes, capture, gamma, fades and system keyboard events of the
// display model.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CFNumber.h"
#include "CFString.h"
#include "CGDirectDisplay.h"
#include "Displays.h"

namespace {

using displayhost::Display;
using displayhost::DisplayMode;

// A controller that carries out what it is told to, or refuses all.
class FakeController : public displayhost::DisplayController {
 public:
  // One flag answers mode switches, gamma tables and fades alike, so clearing accepts makes the
  // whole controller refuse.
  bool SwitchToMode(CGDirectDisplayID, const DisplayMode&) override { return accepts; }
  bool SetTransfer(CGDirectDisplayID, const displayhost::TransferTable&) override { return accepts; }
  // The blend is noted before the answer is given, so blends lists each fade that reached the
  // controller, refused or not. The other three arguments are dropped.
  bool Fade(float blend, float, float, float) override {
    blends.push_back(blend);
    return accepts;
  }
  bool accepts = true;
  std::vector<float> blends;
};

const DisplayMode k800x600{800, 600, 32, 75};
const DisplayMode k1024x768{1024, 768, 32, 60};
// Same size and rate as k1024x768, so depth and the trailing flags are what tell the two apart.
// The first test reads one of those flags back as kCGDisplayModeIsSafeForHardware being false.
const DisplayMode k1024x768x16{1024, 768, 16, 60, false, false, false};

class DisplayServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Display 5 is given empty bounds and mode index 1, so a width of 1024 can only come from its
    // current mode. Display 6 has no mode list and starts at x 1024, where display 5 ends.
    displayhost::SetDisplays({Display{5, CGRect{{0, 0}, {0, 0}}, 32, {k800x600, k1024x768, k1024x768x16}, 1},
                              Display{6, CGRect{{1024, 0}, {640, 480}}, 16}});
    displayhost::SetDisplayController(&controller);
    displayhost::ClearRequests();
  }
  // The display model is shared by the whole process, so captures, controller, requests and
  // displays are all put back for the next test. The controller must be detached here because it
  // is a member of the fixture and is destroyed soon after.
  void TearDown() override {
    CGReleaseAllDisplays();
    displayhost::SetDisplayController(nullptr);
    displayhost::ClearRequests();
    displayhost::SetDisplays({Display{1, CGRect{{0, 0}, {1024, 768}}}});
  }

  static std::int32_t Integer(CFDictionaryRef mode, const char* key) {
    // Starts at -1, which matches none of the expected numbers, so a value that could not be
    // converted fails the comparison.
    std::int32_t value = -1;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(mode, CFSTR(key))), kCFNumberSInt32Type, &value);
    return value;
  }
  // The dictionary is borrowed from the mode array, so callers do not release it. The index must
  // lie within the array.
  static CFDictionaryRef ModeAt(CGDirectDisplayID display, CFIndex index) {
    return static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(CGDisplayAvailableModes(display), index));
  }

  FakeController controller;
};

TEST_F(DisplayServicesTest, ModesAreDictionariesInTheGivenOrder) {
  ASSERT_EQ(CFArrayGetCount(CGDisplayAvailableModes(5)), 3);
  CFDictionaryRef last = ModeAt(5, 2);
  EXPECT_EQ(Integer(last, "Width"), 1024);
  EXPECT_EQ(Integer(last, "BitsPerPixel"), 16);
  EXPECT_EQ(CFDictionaryGetValue(last, CFSTR("kCGDisplayModeIsSafeForHardware")), kCFBooleanFalse);
  double rate = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(last, CFSTR("RefreshRate"))), kCFNumberDoubleType, &rate);
  EXPECT_EQ(rate, 60.0);
  // Compares pointers, not contents: the current mode has to be the very dictionary found in the
  // list, which lets a program pass either one to a switch.
  EXPECT_EQ(CGDisplayCurrentMode(5), ModeAt(5, 1));
  EXPECT_EQ(CGDisplayBounds(5).size.width, 1024);  // the bounds follow the current mode
  // A display given without modes has the one of its bounds and depth.
  ASSERT_EQ(CFArrayGetCount(CGDisplayAvailableModes(6)), 1);
  EXPECT_EQ(Integer(CGDisplayCurrentMode(6), "Width"), 640);
  EXPECT_EQ(Integer(CGDisplayCurrentMode(6), "BitsPerPixel"), 16);
  // An id that names no display gives null from both calls, not an empty array.
  EXPECT_EQ(CGDisplayCurrentMode(9), nullptr);
  EXPECT_EQ(CGDisplayAvailableModes(9), nullptr);
}

TEST_F(DisplayServicesTest, ASwitchCarriedOutChangesTheDisplayAndItsDevice) {
  // The handle is fetched once, before any switch, so the later reads through it show that the
  // existing device is updated in place.
  GDHandle device = GetMainDevice();
  const uint32_t changes = displayhost::ConfigurationChangeCount();
  ASSERT_EQ(CGDisplaySwitchToMode(5, ModeAt(5, 0)), kCGErrorSuccess);
  EXPECT_EQ(CGDisplayCurrentMode(5), ModeAt(5, 0));
  EXPECT_EQ((**device).gdRect.right, 800);
  EXPECT_EQ((**device).gdRect.bottom, 600);
  // Only growth is asked for, not a step of one, so a switch may count as more than one change.
  EXPECT_GT(displayhost::ConfigurationChangeCount(), changes);
  ASSERT_EQ(CGDisplaySwitchToMode(5, ModeAt(5, 2)), kCGErrorSuccess);
  EXPECT_EQ((**device).pixelSize, 16);
  // SetUp cleared the requests, so these are exactly the two switches above, oldest first.
  ASSERT_EQ(displayhost::GetRequests().modeSwitches.size(), 2u);
  EXPECT_EQ(displayhost::GetRequests().modeSwitches[0].mode, k800x600);
  EXPECT_TRUE(displayhost::GetRequests().modeSwitches[0].carriedOut);
}

TEST_F(DisplayServicesTest, ARefusedSwitchIsRecordedAndChangesNothing) {
  // Having no controller at all counts as a refusal; the request must still be recorded, with
  // carriedOut false.
  displayhost::SetDisplayController(nullptr);
  EXPECT_EQ(CGDisplaySwitchToMode(5, ModeAt(5, 0)), kCGErrorCannotComplete);
  EXPECT_EQ(CGDisplayCurrentMode(5), ModeAt(5, 1));
  EXPECT_EQ(CGDisplayBounds(5).size.width, 1024);
  ASSERT_EQ(displayhost::GetRequests().modeSwitches.size(), 1u);
  EXPECT_FALSE(displayhost::GetRequests().modeSwitches[0].carriedOut);
  // Succeeds although no controller is attached, so asking for the current mode cannot depend on
  // one.
  EXPECT_EQ(CGDisplaySwitchToMode(5, ModeAt(5, 1)), kCGErrorSuccess);  // the mode in use: nothing to do
}

TEST_F(DisplayServicesTest, ModesThatAreNotTheDisplaysAreRefused) {
  // A genuine mode, but display 6's: being a mode of some display is not enough.
  EXPECT_EQ(CGDisplaySwitchToMode(5, ModeAt(6, 0)), kCGErrorIllegalArgument);
  EXPECT_EQ(CGDisplaySwitchToMode(5, nullptr), kCGErrorIllegalArgument);
  EXPECT_EQ(CGDisplaySwitchToMode(9, ModeAt(5, 0)), kCGErrorIllegalArgument);
  // An empty dictionary that never came from a mode list. It was created here, so it is released
  // here.
  CFDictionaryRef madeUp = CFDictionaryCreate(nullptr, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(CGDisplaySwitchToMode(5, madeUp), kCGErrorIllegalArgument);
  CFRelease(madeUp);
  // Bad arguments are turned away before anything is recorded, unlike a switch the controller
  // refuses.
  EXPECT_TRUE(displayhost::GetRequests().modeSwitches.empty());
}

TEST_F(DisplayServicesTest, AModeHandedOutStaysReadableAfterTheDisplaysChange) {
  // Not retained, so the display model itself has to keep the dictionary alive once display 5 is
  // gone.
  CFDictionaryRef saved = CGDisplayCurrentMode(5);
  displayhost::SetDisplays({Display{7, CGRect{{0, 0}, {320, 200}}}});
  EXPECT_EQ(Integer(saved, "Width"), 1024);
}

TEST_F(DisplayServicesTest, CaptureOneOrAllAndReleaseAll) {
  EXPECT_EQ(CGDisplayCapture(6), kCGErrorSuccess);
  EXPECT_TRUE(CGDisplayIsCaptured(6));
  EXPECT_FALSE(CGDisplayIsCaptured(5));
  EXPECT_EQ(CGDisplayCapture(9), kCGErrorIllegalArgument);
  // Display 6 is already captured at this point; one release of all must still free both.
  CGCaptureAllDisplays();
  EXPECT_TRUE(CGDisplayIsCaptured(5));
  CGReleaseAllDisplays();
  EXPECT_FALSE(CGDisplayIsCaptured(5));
  EXPECT_FALSE(CGDisplayIsCaptured(6));
}

TEST_F(DisplayServicesTest, TransferTablesAreReadAndWritten) {
  std::vector<CGGammaValue> red(256), green(256), blue(256);
  CGTableCount count = 0;
  ASSERT_EQ(CGGetDisplayTransferByTable(5, 256, red.data(), green.data(), blue.data(), &count), kCGErrorSuccess);
  ASSERT_EQ(count, 256u);
  EXPECT_EQ(red[0], 0.0f);
  EXPECT_EQ(blue[255], 1.0f);
  // A two-sample ramp to half brightness comes back as 256 samples.
  const CGGammaValue low[] = {0.0f, 0.5f};
  ASSERT_EQ(CGSetDisplayTransferByTable(5, 2, low, low, low), kCGErrorSuccess);
  CGGetDisplayTransferByTable(5, 256, red.data(), green.data(), blue.data(), &count);
  EXPECT_FLOAT_EQ(red[255], 0.5f);
  // The new ramp rises to 0.5 over samples 0 to 255, so sample 128 is 0.5 * 128 / 255, about
  // 0.251.
  EXPECT_NEAR(green[128], 0.251f, 0.001f);
  // A smaller capacity reads the first samples only.
  ASSERT_EQ(CGGetDisplayTransferByTable(5, 4, red.data(), green.data(), blue.data(), &count), kCGErrorSuccess);
  // The count tells how many samples were written, here cut to the capacity of 4.
  EXPECT_EQ(count, 4u);
}

TEST_F(DisplayServicesTest, TransferTablesOfTheWrongSizeOrDisplayAreRefused) {
  // Holds 1025 samples so that even the largest count tried below has real memory behind it.
  std::vector<CGGammaValue> table(1025, 0.5f);
  EXPECT_EQ(CGSetDisplayTransferByTable(5, 1, table.data(), table.data(), table.data()), kCGErrorRangeCheck);
  EXPECT_EQ(CGSetDisplayTransferByTable(5, 1025, table.data(), table.data(), table.data()), kCGErrorRangeCheck);
  EXPECT_EQ(CGSetDisplayTransferByTable(9, 256, table.data(), table.data(), table.data()), kCGErrorIllegalArgument);
  // One null channel out of three is enough to refuse the whole table.
  EXPECT_EQ(CGSetDisplayTransferByTable(5, 256, table.data(), nullptr, table.data()), kCGErrorIllegalArgument);
  CGTableCount count = 7;
  EXPECT_EQ(CGGetDisplayTransferByTable(9, 256, table.data(), table.data(), table.data(), &count), kCGErrorIllegalArgument);
  EXPECT_TRUE(displayhost::GetRequests().transfers.empty());
}

TEST_F(DisplayServicesTest, ARefusedTransferTableIsRecordedAndChangesNothing) {
  // The controller stays attached and says no, the other way to be refused besides having none.
  controller.accepts = false;
  const CGGammaValue dark[] = {0.0f, 0.1f};
  EXPECT_EQ(CGSetDisplayTransferByTable(6, 2, dark, dark, dark), kCGErrorCannotComplete);
  ASSERT_EQ(displayhost::GetRequests().transfers.size(), 1u);
  // The record holds the two samples as the caller gave them, not the 256 a read returns.
  EXPECT_EQ(displayhost::GetRequests().transfers[0].table.red, (std::vector<CGGammaValue>{0.0f, 0.1f}));
  std::vector<CGGammaValue> red(256), green(256), blue(256);
  CGTableCount count = 0;
  CGGetDisplayTransferByTable(6, 256, red.data(), green.data(), blue.data(), &count);
  // The last sample is still 1, not the 0.1 that was refused.
  EXPECT_EQ(red[255], 1.0f);
}

TEST_F(DisplayServicesTest, FadesNeedTheReservation) {
  CGDisplayFadeReservationToken token = 0;
  ASSERT_EQ(CGAcquireDisplayFadeReservation(15, &token), kCGErrorSuccess);
  CGDisplayFadeReservationToken second = 0;
  EXPECT_EQ(CGAcquireDisplayFadeReservation(15, &second), kCGErrorNoneAvailable);
  // Differs from the only token handed out, so it stands for a reservation nobody holds.
  EXPECT_EQ(CGDisplayFade(token + 1, 0.3f, 0, 1, 0, 0, 0, true), kCGErrorIllegalArgument);
  // An end blend of 1.5 lies above full blend, and is refused although the token is right.
  EXPECT_EQ(CGDisplayFade(token, 0.3f, 0, 1.5f, 0, 0, 0, true), kCGErrorIllegalArgument);
  ASSERT_EQ(CGDisplayFade(token, 0.3f, 0, 1, 0, 0, 0, true), kCGErrorSuccess);
  EXPECT_EQ(displayhost::FadeBlend(), 1.0f);
  ASSERT_EQ(CGReleaseDisplayFadeReservation(token), kCGErrorSuccess);
  EXPECT_EQ(displayhost::FadeBlend(), 0.0f);  // the picture comes back
  // The two refused fades never reached the controller, while releasing the reservation sent the
  // fade back to 0 by itself.
  EXPECT_EQ(controller.blends, (std::vector<float>{1, 0}));
  EXPECT_EQ(CGReleaseDisplayFadeReservation(token), kCGErrorIllegalArgument);
  // Asked after the release, so the refusal is due to the interval and not to a reservation still
  // held: 15 was accepted above, 16 and 0 are not.
  EXPECT_EQ(CGAcquireDisplayFadeReservation(16, &second), kCGErrorIllegalArgument);
  EXPECT_EQ(CGAcquireDisplayFadeReservation(0, &second), kCGErrorIllegalArgument);
}

TEST_F(DisplayServicesTest, ARefusedFadeLeavesThePicture) {
  displayhost::SetDisplayController(nullptr);
  CGDisplayFadeReservationToken token = 0;
  // Reserving needs no controller; only the fade itself does.
  ASSERT_EQ(CGAcquireDisplayFadeReservation(15, &token), kCGErrorSuccess);
  EXPECT_EQ(CGDisplayFade(token, 0.3f, 0, 1, 0, 0, 0, true), kCGErrorCannotComplete);
  EXPECT_EQ(displayhost::FadeBlend(), 0.0f);
  ASSERT_EQ(displayhost::GetRequests().fades.size(), 1u);
  EXPECT_FALSE(displayhost::GetRequests().fades[0].carriedOut);
  EXPECT_EQ(CGReleaseDisplayFadeReservation(token), kCGErrorSuccess);
  EXPECT_FALSE(displayhost::FadeReserved());
}

TEST_F(DisplayServicesTest, KeyboardEventsForTheSystemAreRecorded) {
  CGPostKeyboardEvent(0, 0x37, true);
  CGPostKeyboardEvent(0, 0x37, false);
  // Down and up are kept as separate events, in the order posted.
  EXPECT_EQ(displayhost::GetRequests().keyboardEvents,
            (std::vector<displayhost::KeyboardEvent>{{0, 0x37, true}, {0, 0x37, false}}));
}

TEST_F(DisplayServicesTest, ScreenDevicesAreWalkedActiveOnlyOrAll) {
  GDHandle first = DMGetFirstScreenDevice(true);
  ASSERT_EQ(first, GetMainDevice());
  GDHandle second = DMGetNextScreenDevice(first, true);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(DMGetNextScreenDevice(second, true), nullptr);
  displayhost::SetDisplays({Display{6, CGRect{{0, 0}, {640, 480}}}});  // 5 goes away
  // The handle taken earlier for display 6 now leads the active walk, so devices keep their
  // identity when the displays are set anew.
  EXPECT_EQ(DMGetFirstScreenDevice(true), second);
  EXPECT_EQ(DMGetNextScreenDevice(second, true), nullptr);
  bool listed = false;  // still in the list, inactive
  // Passing false makes the walk include inactive devices, the only way left to reach the device
  // of display 5.
  for (GDHandle device = DMGetFirstScreenDevice(false); device != nullptr; device = DMGetNextScreenDevice(device, false)) {
    listed = listed || device == first;
  }
  EXPECT_TRUE(listed);
}

}  // namespace
