// The display manager over the CoreGraphics module and made-up displays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CKeyboardUtilities.h"
#include "CMsgListener.h"
#include "IOKitLib.h"
#include "display_test_support.h"

namespace displaytest {
namespace {

// Display 4 has 800 x 600 as mode 0 and 1024 x 768 as mode 1. The tests below rely on these
// indices.
const Display kTwoModes{4, CGRect{{0, 0}, {0, 0}}, 32, {{800, 600, 32, 60}, {1024, 768, 32, 60}}};

class DisplayManagerTest : public DisplayTest {};

// A packed rate holds the hertz in 256ths in its low 16 bits and the flags from bit 24 up. For 60
// Hz with flag 1, 60 * 256 is 0x3C00 and the flag adds 0x01000000, giving 0x01003C00.
struct PackCase {
  const char* name;
  float hertz;
  unsigned long flags;
  unsigned long packed;
};
// GoogleTest finds this by argument type and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const PackCase& c, std::ostream* out) { *out << c.name; }

class PackRefreshRate : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackRefreshRate, PacksAndUnpacks) {
  const PackCase& c = GetParam();
  EXPECT_EQ(CDisplayManager::PackRefreshRate(c.hertz, c.flags), c.packed);
  float hertz = 0;
  unsigned long flags = 0;
  CDisplayManager::UnpackRefreshRate(c.packed, hertz, flags);
  // Packing drops what is below 1/256 Hz. 59.94 * 256 is 15344.64, stored as 15344 (0x3BF0), which
  // unpacks to 59.9375, so the error stays within one step.
  EXPECT_NEAR(hertz, c.hertz, 1.0 / 256);
  EXPECT_EQ(flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackRefreshRate,
                         ::testing::Values(PackCase{"Stretched60", 60.0f, 1, 0x01003C00},
                                           PackCase{"NTSC", 59.94f, 0, 0x3BF0}, PackCase{"Interlaced75", 75.0f, 2, 0x02004B00},
                                           PackCase{"None", 0.0f, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero width and height, depth or packed rate leaves that part out of the caption, so each case
// can test one part alone.
struct CaptionCase {
  const char* name;
  unsigned long width, height, depth, packed;
  const char* caption;
};
void PrintTo(const CaptionCase& c, std::ostream* out) { *out << c.name; }

// Joins the display fixture to the parameters, because the caption words come from the resource
// file that the fixture writes.
class ScreenResCaption : public DisplayManagerTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(ScreenResCaption, JoinsSizeRateStretchAndDepth) {
  // The caption strings are loaded by InitialiseDisplayOptions inside this call, so it has to come
  // before the caption is asked for.
  UseDisplays({kTwoModes});
  const CaptionCase& c = GetParam();
  EXPECT_STREQ(CDisplayManager::GetScreenResCaption(c.width, c.height, c.depth, c.packed).GetUTF8(), c.caption);
}

// 59.94 Hz is packed as 59.9375 and shown as 59.9, while a whole rate shows no decimals. Depths 16
// and 24 become words and 32 stays a number. The comma appears only when something stands before
// the depth.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenResCaption,
    ::testing::Values(CaptionCase{"RateAndStretch", 0, 0, 0, 0x01003C00, "60 Hz Stretched"},
                      CaptionCase{"TenthsTruncated", 0, 0, 0, CDisplayManager::PackRefreshRate(59.94f, 0), "59.9 Hz"},
                      CaptionCase{"WholeRate", 0, 0, 0, CDisplayManager::PackRefreshRate(75.0f, 0), "75 Hz"},
                      CaptionCase{"Everything", 1024, 768, 32, CDisplayManager::PackRefreshRate(85.0f, 1),
                                  "1024 x 768 85 Hz Stretched, 32"},
                      CaptionCase{"SizeOnly", 640, 480, 0, 0, "640 x 480"},
                      CaptionCase{"Thousands", 0, 0, 16, 0, "Thousands"},
                      CaptionCase{"Millions", 0, 0, 24, 0, "Millions"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayManagerTest, WithoutAModuleEverythingIsNeutral) {
  // The test means something only with no module in use, which holds because the fixture's
  // TearDown removes the module after each test.
  ASSERT_EQ(CDisplayManager::GetModuleForType(kCDMModuleTypeCoreGraphics), nullptr);
  EXPECT_EQ(CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice())), -6227);
  // Display ID 0 stands for no display.
  EXPECT_EQ(CDisplayManager::GetScreenDevice().GetDisplayID(), 0u);
  EXPECT_EQ(CDisplayManager::GetResolutionCount(), 0u);
  ResInfo resolution;
  EXPECT_FALSE(CDisplayManager::GetResolution(0, resolution));
  EXPECT_EQ(CDisplayManager::GetCurrentResolution(resolution), -6227);
  GammaTable table{};
  EXPECT_EQ(CDisplayManager::GetGammaTable(CDisplayRef(GetMainDevice()), table), -6227);
  EXPECT_EQ(CDisplayManager::SetGammaTable(CDisplayRef(GetMainDevice()), table), -6227);
  EXPECT_EQ(CDisplayManager::BeginFullScreen(CDisplayRef(GetMainDevice()), 1024, 768, 32, 0, false, true, nullptr),
            -6227);
  EXPECT_FALSE(CDisplayManager::IsFullScreen());
  EXPECT_FALSE(CDisplayManager::CanDoFSAA(kFSAAModeAny));
  EXPECT_FALSE(CDisplayManager::AppHandlesCommandTab());
  EXPECT_FALSE(CDisplayManager::ReleaseCaptureAndSwitchOut());
  EXPECT_FALSE(CDisplayManager::UseDMModuleType(kCDMModuleTypeCoreGraphics));
}

TEST_F(DisplayManagerTest, TheFirstModuleIsPutInUseAndStaysSo) {
  CDMModuleCG* module = UseDisplays({kTwoModes});
  EXPECT_EQ(CDisplayManager::GetModuleForType(kCDMModuleTypeCoreGraphics), module);
  // No module was added for this type, so the switch is refused and the CoreGraphics module stays
  // in use, as the calls after it show.
  EXPECT_FALSE(CDisplayManager::UseDMModuleType(kCDMModuleTypeDisplayManager));
  EXPECT_TRUE(CDisplayManager::IsFullScreen() == module->IsFullScreen());
  EXPECT_EQ(CDisplayManager::GetResolutionCount(), 2u);
  EXPECT_TRUE(CDisplayManager::AppHandlesMouseEvents());
  // The manager passes the setting on to the module, so it is read back from the module itself.
  CDisplayManager::SetAppHandlesMouseEvents(false);
  EXPECT_FALSE(module->AppHandlesMouseEvents());
  // A module added again for the type replaces the first.
  auto* replacement = new CDMModuleCG;
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, replacement);
  EXPECT_EQ(CDisplayManager::GetModuleForType(kCDMModuleTypeCoreGraphics), replacement);
}

TEST_F(DisplayManagerTest, SelectionFollowsTheOptions) {
  UseDisplays({kTwoModes});
  // 1024 x 768 is the second of the two modes, so the index shown becomes 1. The rate is given as
  // a Fixed, which X2Fix makes from 60.
  CDisplayManager::SetOptions(VideoOptions{false, false, 1024, 768, 32, X2Fix(60), 1});
  EXPECT_EQ(CDisplayManager::mResIndexDisplayedInUI, 1);
  EXPECT_EQ(CDisplayManager::mVideoDepthDisplayedInUI, 1);
  EXPECT_EQ(CDisplayManager::mFSAADisplayedInUI, 1);
  VideoOptions options;
  CDisplayManager::GetOptions(options);
  EXPECT_EQ(options, (VideoOptions{false, false, 1024, 768, 32, X2Fix(60), 1}));
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));  // forgets the selection
  EXPECT_EQ(CDisplayManager::mResIndexDisplayedInUI, 0);
}

TEST_F(DisplayManagerTest, AnAntiAliasingQueryIsAskedOncePerMode) {
  // The query lambda captures nothing, so its counter has to be static. It is then reset by hand,
  // since a static keeps its value if the test is repeated in one process.
  static int asked = 0;
  asked = 0;
  CDMModule::SetFSAAQuery([](const CDisplayRef&, FSAAMode mode) {
    ++asked;
    return mode == kFSAAModeMultisample;
  });
  UseDisplays({kTwoModes});
  EXPECT_TRUE(CDisplayManager::CanDoFSAA(kFSAAModeMultisample));
  EXPECT_TRUE(CDisplayManager::CanDoFSAA(kFSAAModeMultisample));
  EXPECT_FALSE(CDisplayManager::CanDoFSAA(kFSAAModeATI));
  EXPECT_FALSE(CDisplayManager::CanDoFSAA(static_cast<FSAAMode>(3)));
  // Multisample was asked once for two calls and ATI once. Mode 3 was refused without asking, or
  // the count would be 3.
  EXPECT_EQ(asked, 2);
  // Setting the screen device drops the remembered answers, even for the same display, so the next
  // call asks again.
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  CDisplayManager::CanDoFSAA(kFSAAModeMultisample);
  EXPECT_EQ(asked, 3);
  // The query is shared by all modules, so it is taken out before other tests run.
  CDMModule::SetFSAAQuery(nullptr);
}

// Records the display manager's messages.
class Recorder : public CMsgListener {
 public:
  // Keeps only the message numbers, in order of arrival, so a test can compare the whole sequence
  // at once.
  void DoMessage(unsigned long message, void*) override { messages.push_back(message); }
  std::vector<unsigned long> messages;
};

TEST_F(DisplayManagerTest, SuspendingTwiceBroadcastsOnceAndBeginningResumes) {
  UseDisplays({kTwoModes});
  Recorder recorder;
  // The broadcaster outlives this test but the recorder is a local, so it must be removed again
  // before the test returns.
  CDisplayManager::GetMsgBroadcaster().AddListener(&recorder);
  const CDisplayRef screen(GetMainDevice());
  ASSERT_EQ(CDisplayManager::BeginFullScreen(screen, 1024, 768, 32, 0, false, true, nullptr), noErr);
  CDisplayManager::SuspendFullscreen();
  // The screen is already suspended, so this second call must send no message.
  CDisplayManager::SuspendFullscreen();
  EXPECT_TRUE(displayhost::FadeBlend() == 1.0f);  // faded out before letting go
  EXPECT_FALSE(CGDisplayIsCaptured(4));
  ASSERT_EQ(CDisplayManager::BeginFullScreen(screen, 1024, 768, 32, 0, false, true, nullptr), noErr);
  // Nothing is suspended any more, so this call must not send a second resumed message.
  CDisplayManager::BeginFullScreen(screen, 1024, 768, 32, 0, false, true, nullptr);
  EXPECT_EQ(recorder.messages, (std::vector<unsigned long>{kDisplayManagerFullScreenSuspended,
                                                           kDisplayManagerFullScreenResumed}));
  CDisplayManager::GetMsgBroadcaster().RemoveListener(&recorder);
  CDMModule* module = CDisplayManager::GetModuleForType(kCDMModuleTypeCoreGraphics);
  // The fade belongs to the display model that the tests share, so the test ends with the screen
  // faded in.
  module->FadeScreenIn();
}

TEST_F(DisplayManagerTest, EndingFadesOutRestoresAndFadesIn) {
  UseDisplays({kTwoModes});
  Recorder recorder;
  CDisplayManager::GetMsgBroadcaster().AddListener(&recorder);
  const CDisplayRef screen(GetMainDevice());
  CDisplayManager::BeginFullScreen(screen, 1024, 768, 32, 0, true, true, nullptr);
  // Confirms that the mode did change to 1024 x 768. Otherwise finding mode 0 after the end would
  // prove nothing.
  ASSERT_EQ(CGDisplayCurrentMode(4), ModeAt(4, 1));
  CDisplayManager::EndFullScreen(false);
  EXPECT_EQ(CGDisplayCurrentMode(4), ModeAt(4, 0));
  EXPECT_FALSE(CDisplayManager::IsFullScreen());
  EXPECT_EQ(displayhost::FadeBlend(), 0.0f);
  EXPECT_FALSE(displayhost::FadeReserved());
  // Requests were last cleared in SetUp, so the two fades are all that beginning and ending made:
  // first out to a blend of 1, then back in to 0.
  ASSERT_EQ(displayhost::GetRequests().fades.size(), 2u);
  EXPECT_EQ(displayhost::GetRequests().fades[0].blend, 1.0f);
  // Ending sends the same message as suspending. The first beginning sends none, because nothing
  // was suspended before it.
  EXPECT_EQ(recorder.messages, (std::vector<unsigned long>{kDisplayManagerFullScreenSuspended}));
  CDisplayManager::GetMsgBroadcaster().RemoveListener(&recorder);
  // Still suspended: the next beginning resumes.
  CDisplayManager::BeginFullScreen(screen, 1024, 768, 32, 0, true, false, nullptr);
  EXPECT_TRUE(CDisplayManager::IsFullScreen());
  CDisplayManager::EndFullScreen(false);
}

TEST_F(DisplayManagerTest, SwitchingOutLetsGoAndHandsTheSystemCommandTab) {
  UseDisplays({kTwoModes});
  CDisplayManager::BeginFullScreen(CDisplayRef(GetMainDevice()), 1024, 768, 32, 0, false, false, nullptr);
  // Drops the requests made by going full screen, so that only those of switching out are
  // compared.
  displayhost::ClearRequests();
  ASSERT_TRUE(CDisplayManager::ReleaseCaptureAndSwitchOut());
  EXPECT_FALSE(CGDisplayIsCaptured(4));
  const CGKeyCode tab = CKeyboardUtilities::Char2CGKeyCode(9);
  const CGKeyCode enter = CKeyboardUtilities::Char2CGKeyCode(13);
  EXPECT_EQ(tab, 48);
  // Key 0x37 goes down first and comes up last, so Tab and then Enter are both pressed while it is
  // held. The order matters: released earlier, it would leave plain key presses.
  EXPECT_EQ(displayhost::GetRequests().keyboardEvents,
            (std::vector<displayhost::KeyboardEvent>{
                {0, 0x37, true}, {0, tab, true}, {0, tab, false}, {0, enter, true}, {0, enter, false}, {0, 0x37, false}}));
  CDisplayManager::EndFullScreen(false);
}

// A module that leaves Command-Tab to the system.
class SystemCommandTabModule : public CDMModuleCG {
 public:
  // This answer alone decides the next test, as everything else is inherited from the CoreGraphics
  // module.
  bool AppHandlesCommandTab() const override { return false; }
};

TEST_F(DisplayManagerTest, SwitchingOutIsTheSystemsWhenTheModuleDoesNotTakeCommandTab) {
  // The displays are set by hand because UseDisplays would install a plain CDMModuleCG. TearDown
  // removes modules by type, so it covers this one too.
  displayhost::SetDisplays({kTwoModes});
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new SystemCommandTabModule);
  EXPECT_FALSE(CDisplayManager::ReleaseCaptureAndSwitchOut());
  EXPECT_TRUE(displayhost::GetRequests().keyboardEvents.empty());
}

TEST_F(DisplayManagerTest, VideoMemoryIsTheLargestAcceleratedRenderers) {
  UseDisplays({kTwoModes});
  CDisplayRef screen(GetMainDevice());
  // The figures are those of the accelerated renderer that SetUp installs: 7864320 bytes of video
  // memory and 4 MB for textures.
  EXPECT_EQ(CDisplayManager::GetTotalVRAM(screen), 7864320u);
  EXPECT_EQ(CDisplayManager::GetTextureRAM(screen), 4u << 20);
  EXPECT_TRUE(CDisplayManager::CheckVRAM(1024, 768, 32, 0));  // 1024 x 768 x 10 bytes: just fits
  // One extra byte is too much, which shows that the mode above uses the memory exactly.
  EXPECT_FALSE(CDisplayManager::CheckVRAM(1024, 768, 32, 1));
  // At 16 bits a pixel counts 6 bytes, so the mode takes 4718592. The last argument asks for the
  // remaining 3145728 bytes, and the sum just fits again.
  EXPECT_TRUE(CDisplayManager::CheckVRAM(1024, 768, 16, 7864320 - 1024 * 768 * 6));
  EXPECT_TRUE(CDisplayManager::Accelerated16Or32BitOpenGLDisplayValidator(screen, 4, nullptr));
  // A software renderer counts for nothing.
  aglhost::SetRenderers({aglhost::Renderer{AGL_RENDERER_GENERIC_ID, false, 1 << 30, 1 << 30}});
  EXPECT_EQ(CDisplayManager::GetTotalVRAM(screen), 0u);
  EXPECT_FALSE(CDisplayManager::Accelerated16Or32BitOpenGLDisplayValidator(screen, 4, nullptr));
  // CheckVRAM names no display and works on the current screen, so the screen is set again after
  // the renderers have changed.
  CDisplayManager::SetScreenDevice(screen);
  EXPECT_FALSE(CDisplayManager::CheckVRAM(16, 16, 16, 0));
  // This renderer is accelerated and has ample memory, so the missing colour modes are the only
  // reason for the refusal.
  aglhost::SetRenderers({aglhost::Renderer{0x00022000, true, 1 << 30, 1 << 30, 0}});  // no 16- or 32-bit colour
  EXPECT_FALSE(CDisplayManager::Accelerated16Or32BitOpenGLDisplayValidator(screen, 4, nullptr));
}

TEST_F(DisplayManagerTest, DisplayReferencesNameDisplaysByTheirIds) {
  // The second display lies to the right of x = 1024 and is 640 x 480, so its columns run from
  // 1024 to 1663.
  displayhost::SetDisplays({kTwoModes, Display{8, CGRect{{1024, 0}, {640, 480}}}});
  GDHandle second = GetNextDevice(GetMainDevice());
  const CDisplayRef fromDevice(second);
  CDisplayRef copied;
  copied = fromDevice;  // by id
  EXPECT_EQ(copied, fromDevice);
  EXPECT_NE(copied, CDisplayRef(GetMainDevice()));
  EXPECT_EQ(copied.GetGDHandle(), second);
  EXPECT_FALSE(copied.IsMainDisplay());
  EXPECT_EQ(copied.GetWidth(), 640);
  EXPECT_EQ(CDisplayRef().GetDepth(), 0);
  // A Point holds the vertical coordinate first, so this is 1030 across and 10 down, inside the
  // second display.
  EXPECT_EQ(CDisplayManager::GetDeviceForPoint(Point{10, 1030}), fromDevice);
  // 700 down and 10 across is below the 600 lines of the first display and left of the second, so
  // no display is found.
  EXPECT_EQ(CDisplayManager::GetDeviceForPoint(Point{700, 10}).GetDisplayID(), 0u);
  EXPECT_EQ(CDisplayManager::CountPickableDisplays(), 2u);
  EXPECT_EQ(CDisplayManager::GetDisplayList()[1].second, fromDevice);
  EXPECT_TRUE(CDisplayManager::IsInDeviceList(fromDevice));
  displayhost::SetDisplays({kTwoModes});  // the second display goes away
  EXPECT_FALSE(CDisplayManager::IsInDeviceList(CDisplayRef(second)));
  // The manager was not told of the change, so the count must come from the displays present at
  // the time of the call.
  EXPECT_EQ(CDisplayManager::CountPickableDisplays(), 1u);
}

// A sysfs PCI device list.
class DeviceInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID in the name keeps test programs running side by side out of each other's
    // folder.
    folder_ = std::filesystem::path(::testing::TempDir()) / ("pci-devices-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override {
    // The folder is a setting of the whole process, so the real sysfs path is put back before the
    // made-up one is deleted.
    iokithost::SetPCIDevicesFolder("/sys/bus/pci/devices");
    std::filesystem::remove_all(folder_);
  }
  // Writes one device the way sysfs shows it, each value as hexadecimal text with a newline. No
  // label or revision file is written, so those values have to fall back to defaults.
  void Device(const std::string& slot, const std::string& classCode, const std::string& device) {
    std::filesystem::create_directories(folder_ / slot);
    std::ofstream(folder_ / slot / "class") << classCode << "\n";
    std::ofstream(folder_ / slot / "vendor") << "0x1002\n";
    std::ofstream(folder_ / slot / "device") << device << "\n";
    iokithost::SetPCIDevicesFolder(folder_.string());
  }
  std::filesystem::path folder_;
};

TEST_F(DeviceInfoTest, TheFirstDisplayControllerNamesTheCard) {
  Device("0000:00:00.0", "0x060000", "0x1111");
  // In PCI class codes the top byte 0x03 marks a display controller and 0x06 a bridge. The first
  // device is therefore passed over, and the third, also a display controller, comes too late.
  Device("0000:01:00.0", "0x030000", "0x4e50");
  Device("0000:02:00.0", "0x038000", "0x2222");
  DeviceInfo info;
  CDisplayManager::GetDeviceinfo(CDisplayRef(), info);
  EXPECT_STREQ(info.name.GetUTF8(), "0000:01:00.0");
  EXPECT_STREQ(info.model.GetUTF8(), "unknown");  // no label
  EXPECT_EQ(info.vendorID, 0x1002u);
  EXPECT_EQ(info.deviceID, 0x4E50u);
  EXPECT_EQ(info.revisionID, 0u);
}

TEST_F(DeviceInfoTest, WithoutADisplayControllerTheCardIsUnknown) {
  Device("0000:00:00.0", "0x060000", "0x1111");
  DeviceInfo info;
  // A value left from before must be overwritten with 0 when no card is found, not merely left
  // alone.
  info.vendorID = 5;
  CDisplayManager::GetDeviceinfo(CDisplayRef(), info);
  EXPECT_STREQ(info.name.GetUTF8(), "unknown");
  EXPECT_EQ(info.vendorID, 0u);
}

}  // namespace
}  // namespace displaytest
