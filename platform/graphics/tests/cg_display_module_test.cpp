// The CoreGraphics display module over made-up displays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFNumber.h"
#include "CFString.h"
#include "display_test_support.h"

namespace displaytest {
namespace {

// Modes in the order the system lists them.
const std::vector<DisplayMode> kModes = {
    {1024, 768, 32, 75},
    {1024, 768, 32, 60},
    {1024, 768, 32, 60, false, true},  // interlaced: the same caption as the one before
    {800, 600, 32, 60},
    {1024, 768, 16, 60},
    {1024, 768, 8, 60},
    {1024, 768, 24, 60},
    {640, 480, 32, 0, false, false, false},  // says no rate: 60
};

class CGDisplayModuleTest : public DisplayTest {
 protected:
  CDMModuleCG* module_ = nullptr;
  // Sets up a single display with id 3, the id the tests pass to the CGDisplay calls and ModeAt.
  // Unless told otherwise, the first mode is the current one and so the desktop's.
  void UseModes(std::vector<DisplayMode> modes, size_t current = 0) {
    module_ = UseDisplays({Display{3, CGRect{{0, 0}, {0, 0}}, 32, std::move(modes), current}});
  }
  // Reads the list back in index order, so comparing the result checks contents and order at once.
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (unsigned long index = 0; index < module_->GetResolutionCount(); ++index) {
      ResInfo resolution;
      module_->GetResolution(index, resolution);
      captions.push_back(Caption(resolution));
    }
    return captions;
  }
};

// Eight modes become five: the 8-bit and 24-bit ones are left out, and the interlaced one shares
// its caption with an earlier mode. The rest are ordered by size, then depth, then rate, which
// puts 16-bit at 60 Hz before 32-bit at 60 Hz, and that before 75 Hz.
TEST_F(CGDisplayModuleTest, ListHoldsThe16And32BitModesOncePerCaptionInOrder) {
  UseModes(kModes);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"640 x 480 60 Hz, 32", "800 x 600 60 Hz, 32", "1024 x 768 60 Hz, 16",
                                                  "1024 x 768 60 Hz, 32", "1024 x 768 75 Hz, 32"}));
  ResInfo kept;
  ASSERT_TRUE(module_->GetResolution(3, kept));
  EXPECT_EQ(kept.flags, 0u);  // the progressive mode, listed first
  // The desktop's index is one past the list, equal to the count, so GetResolution refuses it
  // below.
  EXPECT_EQ(module_->GetDesktopIndex(), 5u);
  EXPECT_TRUE(module_->GetHasSafeResolutions());
  EXPECT_FALSE(module_->GetResolution(5, kept));
}

TEST_F(CGDisplayModuleTest, SettingTheScreenDeviceListsItsModes) {
  UseModes({{640, 480, 32, 60, false, false, false}});
  // The mode is listed although the call returns -2053, so that result must not be read as an
  // empty list.
  EXPECT_EQ(module_->SetScreenDevice(CDisplayRef(GetMainDevice())), -2053);
  EXPECT_EQ(module_->GetResolutionCount(), 1u);
  EXPECT_EQ(module_->GetDesktopIndex(), 1u);
  // The last false in the mode marks it as not safe, and it is the only one.
  EXPECT_FALSE(module_->GetHasSafeResolutions());
  EXPECT_TRUE(module_->AppHandlesMouseEvents());
  EXPECT_EQ(module_->GetModuleType(), kCDMModuleTypeCoreGraphics);
}

struct BestModeCase {
  const char* name;
  std::vector<DisplayMode> modes;  // the first is current
  ResInfo wanted;
  int expected;  // index among the modes; -1 none
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const BestModeCase& c, std::ostream* out) { *out << c.name; }

class BestMode : public CGDisplayModuleTest, public ::testing::WithParamInterface<BestModeCase> {};

TEST_P(BestMode, ScoresSafetyStretchAndRate) {
  UseModes(GetParam().modes);
  CFDictionaryRef best = module_->GetBestModeForResolution(3, GetParam().wanted, nullptr);
  // Compares pointers: the result must be the system's own dictionary for that mode, not merely
  // one with equal values.
  EXPECT_EQ(best, GetParam().expected < 0 ? nullptr : ModeAt(3, GetParam().expected));
}

// A rate of 0 asks for no particular rate, which leaves the choice to the current rate and then to
// the highest.
ResInfo Wanted(std::uint32_t width, std::uint32_t height, std::uint32_t depth, float rate = 0, std::uint32_t flags = 0) {
  ResInfo wanted;
  wanted.width = width;
  wanted.height = height;
  wanted.depth = depth;
  wanted.refreshRate = rate;
  wanted.flags = flags;
  return wanted;
}

// Each case isolates one rule of the scoring. With 75 Hz current, 75 beats 85; when no candidate
// has the current rate, 85 beats 60. A safe 60 Hz mode beats an unsafe one at the wanted 75 Hz, so
// safety weighs more than rate. Equal scores keep the earlier mode. A wanted depth of 48 is 32 +
// 16 and so matches a 16-bit mode by a shared bit, while the 800 x 600 mode shares a bit too but
// fails on size.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestMode,
    ::testing::Values(
        BestModeCase{"CurrentRateBeatsAHigherOne",
                     {{800, 600, 32, 75}, {1024, 768, 32, 85}, {1024, 768, 32, 75}},
                     Wanted(1024, 768, 32),
                     2},
        BestModeCase{"HighestRateWithoutTheCurrentOne",
                     {{800, 600, 32, 75}, {1024, 768, 32, 60, false, false, false}, {1024, 768, 32, 85, false, false, false}},
                     Wanted(1024, 768, 32),
                     2},
        BestModeCase{"SafeBeatsTheWantedRate",
                     {{800, 600, 32, 60}, {1024, 768, 32, 75, false, false, false}, {1024, 768, 32, 60}},
                     Wanted(1024, 768, 32, 75),
                     2},
        BestModeCase{"TheStretchedBitCounts",
                     {{800, 600, 32, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 60, true}},
                     Wanted(1024, 768, 32, 60, kResInfoStretched),
                     2},
        BestModeCase{"FirstOfEqualScores", {{1024, 768, 32, 60}, {1024, 768, 32, 60, false, true}}, Wanted(1024, 768, 32), 0},
        BestModeCase{"DepthSharesABit", {{800, 600, 32, 60}, {1024, 768, 16, 60}}, Wanted(1024, 768, 48), 1},
        BestModeCase{"NoModeOfThatSize", {{800, 600, 32, 60}}, Wanted(1024, 768, 32), -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGDisplayModuleTest, FullScreenSwitchesCapturesAndRestores) {
  UseModes({{800, 600, 32, 60}, {1024, 768, 32, 60}});
  ASSERT_EQ(module_->BeginFullScreen(CDisplayRef(GetMainDevice()), 1024, 768, 32, 0, false, nullptr), noErr);
  EXPECT_TRUE(module_->IsFullScreen());
  EXPECT_TRUE(module_->GLContextIsAGLFullscreen());
  EXPECT_EQ(CGDisplayCurrentMode(3), ModeAt(3, 1));
  EXPECT_TRUE(CGDisplayIsCaptured(3));
  EXPECT_FALSE(IsMenuBarVisible());
  module_->SuspendFullscreen();
  EXPECT_FALSE(CGDisplayIsCaptured(3));
  EXPECT_EQ(CGDisplayCurrentMode(3), ModeAt(3, 1));  // the game's mode stays
  EXPECT_TRUE(module_->IsFullScreen());
  // Begins again while the game's mode is still current. Saving the current mode afresh here would
  // make EndFullScreen return to mode 1 instead of the desktop's mode 0.
  ASSERT_EQ(module_->BeginFullScreen(CDisplayRef(GetMainDevice()), 1024, 768, 32, 0, true, nullptr), noErr);
  module_->EndFullScreen(false);
  EXPECT_EQ(CGDisplayCurrentMode(3), ModeAt(3, 0));  // the desktop's mode, saved the first time
  EXPECT_FALSE(CGDisplayIsCaptured(3));
  EXPECT_TRUE(IsMenuBarVisible());
  EXPECT_FALSE(module_->IsFullScreen());
}

// A failed start must leave the desktop usable: the display is not captured and the menu bar stays
// visible.
TEST_F(CGDisplayModuleTest, FullScreenWithoutASuitableModeChangesNothing) {
  UseModes({{800, 600, 32, 60}});
  EXPECT_EQ(module_->BeginFullScreen(CDisplayRef(GetMainDevice()), 1024, 768, 32, 0, false, nullptr), -9083);
  EXPECT_FALSE(module_->IsFullScreen());
  EXPECT_FALSE(CGDisplayIsCaptured(3));
  EXPECT_TRUE(IsMenuBarVisible());
}

TEST_F(CGDisplayModuleTest, ADisplayThatRefusesTheSwitchStillGoesFullScreen) {
  UseModes({{800, 600, 32, 60}, {1024, 768, 32, 60}});
  // The made-up display now refuses requests but still logs them, which is how the test sees that
  // the switch was tried and not carried out.
  controller_.accepts = false;
  ASSERT_EQ(module_->BeginFullScreen(CDisplayRef(GetMainDevice()), 1024, 768, 32, 0, false, nullptr), noErr);
  EXPECT_TRUE(module_->IsFullScreen());
  EXPECT_EQ(CGDisplayCurrentMode(3), ModeAt(3, 0));
  ASSERT_EQ(displayhost::GetRequests().modeSwitches.size(), 1u);
  EXPECT_EQ(displayhost::GetRequests().modeSwitches[0].mode.width, 1024u);
  EXPECT_FALSE(displayhost::GetRequests().modeSwitches[0].carriedOut);
}

// The sorted list is 800 x 600 at index 0, 1024 x 768 in 16 bits at 1 and in 32 bits at 2, so the
// desktop is index 3. Depth index 0 means 16 bits, 1 means 32 bits and 2 the desktop's depth.
TEST_F(CGDisplayModuleTest, OptionsOfTheDesktopAndOfAListedMode) {
  UseModes({{1024, 768, 16, 75}, {800, 600, 32, 60}, {1024, 768, 32, 75}});
  VideoOptions options;
  module_->GetOptions(options, static_cast<long>(module_->GetDesktopIndex()), 2, 1);
  EXPECT_EQ(options, (VideoOptions{true, true, 1024, 768, 16, X2Fix(75), 1}));
  module_->GetOptions(options, 0, 1, 0);
  EXPECT_EQ(options, (VideoOptions{false, false, 800, 600, 32, X2Fix(60), 0}));
  long resolution = -1, depth = -1, fsaa = -1;
  // A rate of 0 is filled in from the current mode, which is what lets 1024 x 768 in 32 bits match
  // index 2.
  module_->SetOptions(VideoOptions{false, false, 1024, 768, 32, 0, 2}, &resolution, &depth, &fsaa);
  EXPECT_EQ(resolution, 2);  // the rate is the display's current 75 Hz
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(fsaa, 2);
  // The second flag asks for the desktop's depth, which overrides the 32 given here and moves the
  // match to index 1.
  module_->SetOptions(VideoOptions{false, true, 1024, 768, 32, X2Fix(75), 0}, &resolution, &depth, &fsaa);
  EXPECT_EQ(resolution, 1);  // the desktop's depth: 16
  EXPECT_EQ(depth, 2);
  resolution = 7;
  // Only the resolution index depends on finding a mode; the depth index is still written, going
  // from 2 to 1.
  module_->SetOptions(VideoOptions{false, false, 1280, 1024, 32, X2Fix(60), 0}, &resolution, &depth, &fsaa);
  EXPECT_EQ(resolution, 7);  // no such mode: left as it was
  EXPECT_EQ(depth, 1);
  // With the desktop's resolution asked for, the zero width and height are not looked up.
  module_->SetOptions(VideoOptions{true, false, 0, 0, 16, 0, 0}, &resolution, &depth, &fsaa);
  EXPECT_EQ(resolution, 3);
  EXPECT_EQ(depth, 0);
}

TEST_F(CGDisplayModuleTest, DesktopOptionsNeedNoList) {
  UseModes({{1280, 1024, 8, 60}});  // nothing usable
  ASSERT_EQ(module_->GetResolutionCount(), 0u);
  VideoOptions options;
  // With an empty list, index 0 is already the one past its end and so means the desktop. The
  // depth of 16 comes from depth index 0, not from the desktop's 8 bits.
  module_->GetOptions(options, 0, 0, 0);
  EXPECT_EQ(options.width, 1280u);
  EXPECT_EQ(options.height, 1024u);
  EXPECT_TRUE(options.useDesktopResolution);
  EXPECT_EQ(options.depth, 16u);
}

TEST_F(CGDisplayModuleTest, FadesOutOnceAndBackIn) {
  UseModes({{1024, 768, 32, 60}});
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  module_->FadeScreenIn();  // not faded: nothing
  EXPECT_TRUE(displayhost::GetRequests().fades.empty());
  module_->FadeScreenOut(&white);
  EXPECT_TRUE(module_->IsFaded());
  EXPECT_EQ(displayhost::FadeBlend(), 1.0f);
  // The fade reservation is held from the fade out until the fade in, not just for the length of
  // one fade.
  EXPECT_TRUE(displayhost::FadeReserved());
  module_->FadeScreenOut(nullptr);  // already faded: nothing
  ASSERT_EQ(displayhost::GetRequests().fades.size(), 1u);
  EXPECT_EQ(displayhost::GetRequests().fades[0].red, 0.0f);  // always to black
  module_->FadeScreenIn();
  EXPECT_FALSE(module_->IsFaded());
  EXPECT_FALSE(displayhost::FadeReserved());
  EXPECT_EQ(displayhost::FadeBlend(), 0.0f);
  module_->SetShouldFade(false);
  module_->FadeScreenOut(nullptr);
  EXPECT_FALSE(module_->IsFaded());
  // One fade out and one fade in were requested; with fading switched off, the last call adds
  // none.
  EXPECT_EQ(displayhost::GetRequests().fades.size(), 2u);
}

TEST_F(CGDisplayModuleTest, ARefusedFadeHoldsNoReservation) {
  UseModes({{1024, 768, 32, 60}});
  controller_.accepts = false;
  module_->FadeScreenOut(nullptr);
  // The faded state follows what the display did, not what was asked; otherwise the second call
  // would be skipped as already faded.
  EXPECT_FALSE(module_->IsFaded());
  EXPECT_FALSE(displayhost::FadeReserved());
  module_->FadeScreenOut(nullptr);  // tried again: not faded
  EXPECT_EQ(displayhost::GetRequests().fades.size(), 2u);
}

TEST_F(CGDisplayModuleTest, GammaTablesRoundTrip) {
  UseModes({{1024, 768, 32, 60}});
  const CDisplayRef display(GetMainDevice());
  GammaTable table{};
  ASSERT_EQ(module_->GetGammaTable(display, table), kCGErrorSuccess);
  EXPECT_EQ(table.entriesInUse, 256u);
  EXPECT_EQ(table.green[255], 1.0f);
  // Changing red alone shows that the channels are not mixed up: blue must still read 1. Halves
  // are exact in floating point, so exact comparison works.
  for (float& sample : table.red) sample /= 2;
  ASSERT_EQ(module_->SetGammaTable(display, table), kCGErrorSuccess);
  GammaTable read{};
  module_->GetGammaTable(display, read);
  EXPECT_EQ(read.red[255], 0.5f);
  EXPECT_EQ(read.blue[255], 1.0f);
}

TEST_F(CGDisplayModuleTest, GammaTablesOfTheWrongSizeOrDisplay) {
  UseModes({{1024, 768, 32, 60}});
  const CDisplayRef display(GetMainDevice());
  GammaTable table{};
  table.entriesInUse = 257;  // more than the table holds
  EXPECT_EQ(module_->SetGammaTable(display, table), kCGErrorRangeCheck);
  // One entry is refused as well, so the count is bounded from below and not only by the table's
  // 256.
  table.entriesInUse = 1;
  EXPECT_EQ(module_->SetGammaTable(display, table), kCGErrorRangeCheck);
  // The count is still the unacceptable 1, yet the error is about the display, so the display is
  // checked first.
  EXPECT_EQ(module_->SetGammaTable(CDisplayRef(), table), kCGErrorIllegalArgument);
  // A marker value, to show that a failed read sets the count to 0 and does not leave it alone.
  table.entriesInUse = 99;
  EXPECT_EQ(module_->GetGammaTable(CDisplayRef(), table), kCGErrorIllegalArgument);
  EXPECT_EQ(table.entriesInUse, 0u);
  EXPECT_TRUE(displayhost::GetRequests().transfers.empty());
}

TEST_F(CGDisplayModuleTest, ARefusedGammaTableIsTheDisplaysError) {
  UseModes({{1024, 768, 32, 60}});
  controller_.accepts = false;
  GammaTable table{};
  // Reading first gives the table an acceptable count. An empty table would be refused for its
  // size and never reach the display, and the one logged transfer proves that this one did.
  module_->GetGammaTable(CDisplayRef(GetMainDevice()), table);
  EXPECT_EQ(module_->SetGammaTable(CDisplayRef(GetMainDevice()), table), kCGErrorCannotComplete);
  EXPECT_EQ(displayhost::GetRequests().transfers.size(), 1u);
}

}  // namespace
}  // namespace displaytest
