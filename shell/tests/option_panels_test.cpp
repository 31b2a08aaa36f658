// The video, about, debug and extras tabs of the options dialog: the mode
// pop-ups and how they choose, the gamma slider's scale and the gamma the
// display model records, the about tab's web buttons, the debug boxes and
// the assertion alerts, and the extras settings.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "AGLRenderer.h"
#include "CAboutPanel.h"
#include "CDMModuleCG.h"
#include "CDebugOptionsPanel.h"
#include "CDisplayManager.h"
#include "CExtrasOptionsPanel.h"
#include "CGDirectDisplay.h"
#include "CGameOptionsDialog.h"
#include "CPopupButton.h"
#include "CQuorvinGame.h"
#include "CRegistryCheckBox.h"
#include "CSimpleControls.h"
#include "CSlider.h"
#include "CTextUtilities.h"
#include "CVideoOptionsPanel.h"
#include "HostInput.h"
#include "PAssert.h"
#include "WinRegistry.h"
#include "WindowSystem.h"
#include "display_test_support.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

using shelltest::kGameKey;

// Drives the panels without a user: a test sets a control's value, then calls the panel's own
// handler, and reads the result from the panel's options, the registry or the requests recorded by
// the display host. The video tests first describe a display and its modes, because a panel fills
// its pop-ups from the display manager. Displays, renderers, display modules and the gamma are
// shared by the whole process, so the fixture puts them back after each test. The extras tests
// build on the same fixture and add helpers for making a panel and delivering a hit.
constexpr std::uint16_t kOptionKeyCode = 58;

// The depth defaults to 32 bits, so a test names it just where a mode of another depth matters.
displayhost::DisplayMode Mode(uint32_t width, uint32_t height, double hertz, uint32_t depth = 32) {
  displayhost::DisplayMode mode;
  mode.width = width;
  mode.height = height;
  mode.bitsPerPixel = depth;
  mode.refreshRate = hertz;
  return mode;
}

class PanelTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // A Rect lists top, left, bottom and right, so the window is 680 wide and 480 high, enough for
    // the 600 x 400 panels.
    window_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 580, 780});
    // Mode captions that tell the modes apart.
    captions_ = ::testing::TempDir() + "panel-captions-" + std::to_string(::getpid()) + ".rsrc";
    rmtest::WriteFile(captions_, rmtest::BuildResourceFile({{rmtest::FourCC("STR#"), displaytest::kCaptionStrings, "",
                                                             displaytest::CaptionStringList()}}));
    // The file is open before any test calls UseDisplay, which hands the display manager the
    // number of this string list.
    captionsFile_ = HostOpenResourceFile(captions_.c_str());
  }
  // Undoes what tests change through static calls: the gamma, the anti-aliasing query, the display
  // module, the renderers and the display list. A test that leaves early through a failed ASSERT
  // relies on this too, since the next one in the process would otherwise start from its display.
  void TearDown() override {
    CVideoOptionsPanel::ForgetDisplayGamma();
    CDMModule::SetFSAAQuery(nullptr);
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
    aglhost::SetRenderers(aglhost::DescribeXServerRenderers());
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1280, 800)}});
    displayhost::ClearRequests();
    CloseResFile(captionsFile_);
    std::remove(captions_.c_str());
    WindowSystemTest::TearDown();
  }
  // One display showing the first mode, with that much video memory, and
  // the display manager on it with the interface's captions.
  static void UseDisplay(std::vector<displayhost::DisplayMode> modes, GLint videoMemory = 256 << 20) {
    aglhost::Renderer renderer;
    renderer.accelerated = true;
    renderer.videoMemory = renderer.textureMemory = videoMemory;
    aglhost::SetRenderers({renderer});
    // Refers into the vector, so the bounds are taken from it before the modes are moved into the
    // display.
    const auto& first = modes.front();
    displayhost::Display display{1, CGRectMake(0, 0, first.width, first.height)};
    display.modes = std::move(modes);
    displayhost::SetDisplays({display});
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::InitialiseDisplayOptions(CDisplayRef(GetMainDevice()), displaytest::kCaptionStrings, 1, 2, 3, 4, 5,
                                              6, 7);
    // Drops whatever the set-up itself requested, so that a test counts just its own requests.
    displayhost::ClearRequests();
  }
  CVideoOptionsPanel* MakeVideoPanel(unsigned long parts) {
    return new CVideoOptionsPanel(window_, CRect(0, 0, 600, 400), parts, 0, false, nullptr, nullptr);
  }
  static VideoOptions Wanted(uint32_t width, uint32_t height, float hertz, uint32_t depth = 32) {
    VideoOptions options{};
    options.width = width;
    options.height = height;
    options.depth = depth;
    // A refresh rate is a 16.16 fixed-point number: 67.5 Hz becomes 67.5 * 65536 = 4423680. The
    // remaining fields stay zero from the initialiser, among them useDesktopResolution.
    options.refreshRate = static_cast<Fixed>(std::lround(hertz * 65536.0f));
    return options;
  }
  static std::string Text(const CString& text) { return text.GetUTF8(); }
  static std::string Localised(short list, short item) {
    return Text(CTextUtilities::GetLocalisedIndString(list, item));
  }

  // Members are built in this order and destroyed in reverse, so the fixture is in place before
  // the game is made and outlives it.
  shelltest::ShellFixture fixture_;
  CQuorvinGame game_;
  WindowRef window_ = nullptr;
  std::string captions_;
  short captionsFile_ = -1;
};

// ---------------------------------------------------------------------------
// Video

TEST_F(PanelTest, TheResolutionPopupOffersTheModesOfTheDepthAndPicksTheLargestThatFits) {
  // The 16-bit mode drops out because 32 bits are wanted, which leaves three. Of these 1280 x 1024
  // is larger than the wanted 1024 x 768, so the choice falls on 800 x 600 and not on 640 x 480.
  UseDisplay({Mode(1280, 1024, 60), Mode(640, 480, 60), Mode(800, 600, 60), Mode(1152, 870, 60, 16)});
  CVideoOptionsPanel* panel = MakeVideoPanel(CVideoOptionsPanel::kPartResolution);
  panel->SetCurrentOptions(Wanted(1024, 768, 60));
  panel->UpdatePopups();
  ASSERT_EQ(panel->GetResolutions().size(), 3u);
  EXPECT_EQ(panel->GetResolutionPopup()->GetMaximumValue(), 3);
  // Pop-up items count from 1 and the vector from 0, hence the subtraction.
  EXPECT_EQ(panel->GetResolutions()[panel->GetResolutionPopup()->GetCurrentValue() - 1].width, 800u);
  EXPECT_EQ(panel->GetCurrentOptions().width, 800u);
  EXPECT_EQ(panel->GetCurrentOptions().height, 600u);
}

TEST_F(PanelTest, WithoutAModeThatFitsInVideoMemoryOnly640x480IsOffered) {
  // One mebibyte is 1048576 bytes, while 800 x 600 at 4 bytes a pixel takes 1920000 for a single
  // buffer, so neither mode fits. The size offered instead is not in the display's mode list at
  // all.
  UseDisplay({Mode(1280, 1024, 60), Mode(800, 600, 60)}, 1 << 20);
  CVideoOptionsPanel* panel = MakeVideoPanel(CVideoOptionsPanel::kPartResolution);
  panel->SetCurrentOptions(Wanted(1280, 1024, 60));
  panel->UpdatePopups();
  ASSERT_EQ(panel->GetResolutions().size(), 1u);
  EXPECT_EQ(panel->GetResolutions()[0].width, 640u);
  EXPECT_EQ(panel->GetCurrentOptions().height, 480u);
}

TEST_F(PanelTest, TheNearestRefreshRateIsChosenAndOnATieTheHigher) {
  UseDisplay({Mode(1280, 1024, 85), Mode(1280, 1024, 60), Mode(1280, 1024, 75)});
  struct Case {
    float wanted, chosen;
  };
  // For 70 Hz the distances to 60, 75 and 85 are 10, 5 and 15, so 75 wins. 67.5 lies 7.5 from both
  // 60 and 75, which is the tie. 100 lies above the whole list and takes its last entry.
  for (const Case& c : {Case{70.0f, 75.0f}, Case{67.5f, 75.0f}, Case{61.0f, 60.0f}, Case{100.0f, 85.0f}}) {
    CVideoOptionsPanel* panel = MakeVideoPanel(CVideoOptionsPanel::kPartResolution);
    panel->SetCurrentOptions(Wanted(1280, 1024, c.wanted));
    panel->UpdatePopups();
    ASSERT_EQ(panel->GetRefreshRates().size(), 3u);
    // The modes were given as 85, 60, 75, so this order comes from sorting and not from the
    // display.
    EXPECT_EQ(panel->GetRefreshRates()[0].refreshRate, 60.0f) << "lowest first";
    EXPECT_EQ(panel->GetCurrentOptions().refreshRate, static_cast<Fixed>(c.chosen * 65536)) << c.wanted;
    EXPECT_TRUE(panel->GetRefreshPopup()->IsVisible());
  }
}

TEST_F(PanelTest, TheGammaSliderRunsFromBrightToDark) {
  struct Case {
    int slider;
    float gamma;
  };
  // The scale is not linear: the first half of the slider covers 3.0 of gamma and the second half
  // 1.0. The three points lie on 0.3 + 4 * t * t with t = (100 - slider) / 100; for 50 that is 0.3
  // + 4 * 0.25 = 1.3.
  for (const Case& c : {Case{0, 4.3f}, Case{50, 1.3f}, Case{100, 0.3f}}) {
    EXPECT_NEAR(CVideoOptionsPanel::GammaForSliderValue(c.slider), c.gamma, 1e-5) << c.slider;
  }
  // The gamma 1.0 belongs to position 59, which the gamma test below expects for an unadjusted
  // display.
  EXPECT_EQ(CVideoOptionsPanel::SliderValueForGamma(1.0f), 59);
  EXPECT_EQ(CVideoOptionsPanel::SliderValueForGamma(4.3f), 0);
  EXPECT_EQ(CVideoOptionsPanel::SliderValueForGamma(0.3f), 100);
  // Gammas beyond either end are held to the nearest end of the slider.
  EXPECT_EQ(CVideoOptionsPanel::SliderValueForGamma(9.0f), 0);
  EXPECT_EQ(CVideoOptionsPanel::SliderValueForGamma(0.0f), 100);
}

TEST_F(PanelTest, SwitchingTheGroupOffTakesTheScreensModeAndGreysThePopups) {
  UseDisplay({Mode(1280, 1024, 60), Mode(800, 600, 60)});
  VideoOptions chosen = Wanted(800, 600, 60);
  // The chosen mode differs from the screen's 1280 x 1024, so the width checked after switching
  // off can only have come from the screen.
  CDisplayManager::SetOptions(chosen);
  CVideoOptionsPanel* panel = MakeVideoPanel(CVideoOptionsPanel::kPartResolution);
  panel->LoadSettings();
  panel->CopyToControls();
  EXPECT_EQ(panel->GetGroupBox()->GetCurrentValue(), 1);
  EXPECT_TRUE(panel->GetResolutionPopup()->IsEnabled());
  // Loading and copying to the controls must not count as a change by the user; the same question
  // is asked again after the switch.
  EXPECT_FALSE(panel->HaveChanged());

  panel->GetGroupBox()->SetCurrentValue(0);
  // Setting the control's value alone does not reach the options. This call carries it over, as
  // the panel does when a control is used.
  panel->CopyFromControls(panel->GetGroupBox(), 0);
  EXPECT_FALSE(panel->GetResolutionPopup()->IsEnabled());
  EXPECT_FALSE(panel->GetColoursPopup()->IsEnabled());
  EXPECT_FALSE(panel->GetRefreshPopup()->IsEnabled());
  EXPECT_EQ(panel->GetCurrentOptions().width, 1280u);
  EXPECT_EQ(panel->GetCurrentOptions().useDesktopResolution, 1u);
  EXPECT_TRUE(panel->HaveChanged());
}

TEST_F(PanelTest, ThisGamesPanelShowsOnlyAntiAliasingAndGammaWithAllThreeSampleCounts) {
  UseDisplay({Mode(1280, 1024, 60)}, 1 << 20);
  // The query answers yes for any sample count and is installed before the panel is made, which
  // decides then whether to show the pop-up.
  CDMModule::SetFSAAQuery([](const CDisplayRef&, FSAAMode) { return true; });
  CVideoOptionsPanel* panel = MakeVideoPanel(6);
  EXPECT_FALSE(panel->GetGroupBox()->IsVisible());
  EXPECT_TRUE(panel->GetFsaaPopup()->IsVisible());
  EXPECT_TRUE(panel->GetGammaSlider()->IsVisible());
  EXPECT_TRUE(panel->GetGammaCheckBox()->IsVisible());
  EXPECT_EQ(panel->GetFsaaPopup()->GetMaximumValue(), 3) << "video memory does not count without the resolutions";
  // Passes the third item directly. Item numbers are not sample counts: item 3 stands for 4
  // samples.
  panel->CopyFromControls(panel->GetFsaaPopup(), 3);
  EXPECT_EQ(panel->GetCurrentOptions().fsaa, 4u);

  // With the query gone, a new module and the screen device are set up before the second panel is
  // made. That panel must hide the pop-up and keep its sample count at 0.
  CDMModule::SetFSAAQuery(nullptr);
  CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
  CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
  CVideoOptionsPanel* without = MakeVideoPanel(6);
  EXPECT_FALSE(without->GetFsaaPopup()->IsVisible());
  EXPECT_EQ(without->GetCurrentOptions().fsaa, 0u);
}

TEST_F(PanelTest, TheGammaIsRecordedByTheDisplayWhileTheSliderMovesAndOptionResetsIt) {
  UseDisplay({Mode(1280, 1024, 60)});
  CVideoOptionsPanel* panel = MakeVideoPanel(CVideoOptionsPanel::kPartGamma);
  EXPECT_EQ(panel->GetGammaSlider()->GetCurrentValue(), 59) << "the display's own gamma, 1.0";
  panel->GetGammaCheckBox()->SetCurrentValue(1);
  // The adjustment has to be on before the slider is moved: the check box enables the slider, and
  // with adjustment off a requested gamma is not used, as the end of this test shows.
  panel->CopyFromControls(panel->GetGammaCheckBox(), 1);
  ASSERT_TRUE(CVideoOptionsPanel::GetEnableGammaAdjust());
  EXPECT_TRUE(panel->GetGammaSlider()->IsEnabled());

  // Cleared again because the check box may have sent a request of its own, and exactly one is
  // expected for the slider.
  displayhost::ClearRequests();
  panel->GetGammaSlider()->SetCurrentValue(50);
  panel->DoMessage(kSliderChangedMessage, nullptr);
  EXPECT_NEAR(CVideoOptionsPanel::GetCurrentGamma(), 1.3f, 1e-5);
  ASSERT_EQ(displayhost::GetRequests().transfers.size(), 1u);
  const displayhost::TransferRequest& request = displayhost::GetRequests().transfers.back();
  EXPECT_FALSE(request.carriedOut) << "under a virtual screen the gamma is recorded, not applied";
  ASSERT_EQ(request.table.red.size(), kDisplayTransferSamples);
  // Entry i of the table is (i / 255) to the power of the gamma. Entry 128 is about 0.502 at gamma
  // 1.0 and about 0.408 at 1.3, so the check tells the two apart; the last entry is 1 for any
  // gamma.
  EXPECT_NEAR(request.table.red[128], std::pow(128.0 / 255.0, 1.3), 1e-4);
  EXPECT_NEAR(request.table.blue[255], 1.0, 1e-6);
  // The other two messages of the slider change nothing.
  panel->DoMessage(kSliderStartMessage, nullptr);
  EXPECT_EQ(displayhost::GetRequests().transfers.size(), 1u);

  // The key goes down through the host's input, so the panel finds it held when the message
  // arrives. The position 10 set meanwhile must be discarded. The key goes up again before the
  // checks, so that it does not stay held for what follows.
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, kOptionKeyCode});
  panel->GetGammaSlider()->SetCurrentValue(10);
  panel->DoMessage(kSliderChangedMessage, nullptr);
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, kOptionKeyCode});
  EXPECT_EQ(panel->GetGammaSlider()->GetCurrentValue(), 59);
  EXPECT_NEAR(CVideoOptionsPanel::GetCurrentGamma(), 1.0f, 1e-4);

  // False is the expected result even though the setting has been stored, as the next line shows.
  EXPECT_FALSE(panel->SaveSettings());
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GammaAdjust"));

  // Turning adjustment off greys the slider and puts the display back.
  displayhost::ClearRequests();
  panel->GetGammaCheckBox()->SetCurrentValue(0);
  panel->CopyFromControls(panel->GetGammaCheckBox(), 0);
  EXPECT_FALSE(panel->GetGammaSlider()->IsEnabled());
  // Asks for 2.0 while adjustment is off. That gamma would give about 0.252 at entry 128, but the
  // last table sent must be the straight line with 128 / 255, and the call still returns 0.
  EXPECT_EQ(CVideoOptionsPanel::VideoOptionsSetDisplayGamma(2.0f), 0);
  ASSERT_FALSE(displayhost::GetRequests().transfers.empty());
  EXPECT_NEAR(displayhost::GetRequests().transfers.back().table.red[128], 128.0 / 255.0, 1e-4);
}

TEST_F(PanelTest, WithoutADisplayToReadTheGammaFromTheGammaControlsAreGreyed) {
  CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);  // no screen device
  // The stored flag says on, so the greyed controls show that a missing display outweighs the
  // setting.
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GammaAdjust", true);
  CVideoOptionsPanel* panel = MakeVideoPanel(CVideoOptionsPanel::kPartGamma);
  EXPECT_FALSE(CVideoOptionsPanel::GetEnableGammaAdjust());
  EXPECT_FALSE(panel->GetGammaCheckBox()->IsEnabled());
  EXPECT_FALSE(panel->GetGammaSlider()->IsEnabled());
  displayhost::ClearRequests();
  EXPECT_EQ(CVideoOptionsPanel::VideoOptionsSetDisplayGamma(2.0f), 0);
  // Without a screen device the call returns 0 as well, but sends no table at all.
  EXPECT_TRUE(displayhost::GetRequests().transfers.empty());
}

// The start gives the display manager the program's own caption strings:
// every mode of the video tab gets its own caption.
TEST_F(PanelTest, TheProgramsCaptionStringsNameEachMode) {
  UseDisplay({Mode(1280, 1024, 60)});
  // Comes after UseDisplay, which installs the test's own captions; this call replaces them with
  // the program's strings.
  game_.InitialiseDisplayCaptions(CDisplayRef(GetMainDevice()));
  // A part given as 0 is left out of the caption: no depth here, no rate in the next one, and just
  // the depth in the last two.
  EXPECT_EQ(Text(CDisplayManager::GetScreenResCaption(1024, 768, 0, CDisplayManager::PackRefreshRate(75.0f, 0))),
            "1024 x 768 75 Hz");
  EXPECT_EQ(Text(CDisplayManager::GetScreenResCaption(800, 600, 0, 0)), "800 x 600");
  const std::string thousands = Text(CDisplayManager::GetScreenResCaption(0, 0, 16, 0));
  const std::string millions = Text(CDisplayManager::GetScreenResCaption(0, 0, 32, 0));
  EXPECT_FALSE(thousands.empty());
  EXPECT_FALSE(millions.empty());
  // The two depth captions are compared with each other and not with fixed texts; equal ones would
  // mean that both depths were given the same string.
  EXPECT_NE(thousands, millions);
}

TEST_F(PanelTest, TheStartDialogOffersTheVideoTabAndNoExtrasTab) {
  UseDisplay({Mode(1280, 1024, 60)});
  CGameOptionsDialog* dialog = game_.CreateStartupDialog();
  // About, video, support and advanced: no extras tab, and no start-up tab,
  // whose only offer would be an update check.
  ASSERT_EQ(dialog->GetPanels().size(), 4u);
  EXPECT_NE(dynamic_cast<CVideoOptionsPanel*>(dialog->GetPanels()[1]), nullptr);
  dialog->AddExtrasOptionsPanel();
  EXPECT_EQ(dialog->GetPanels().size(), 4u) << "the music and chat applications cannot be reached here";
  // The test owns the dialog and deletes it while the window system is still up.
  delete dialog;
}

// ---------------------------------------------------------------------------
// About

TEST_F(PanelTest, TheAboutButtonsOpenTheProductsPages) {
  // A writable array, because mkdtemp replaces the six X in place.
  char folder[] = "/tmp/about-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string opener = std::string(folder) + "/xdg-open", written = std::string(folder) + "/argument";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << written << ".tmp\"\nmv \"" << written << ".tmp\" \""
                        << written << "\"\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The folder is put in front of the old PATH so that this xdg-open is found before an installed
  // one. PATH is restored right after the click.
  setenv("PATH", (std::string(folder) + ":" + oldPath).c_str(), 1);

  auto* panel = new CAboutPanel(window_, CRect(0, 0, 600, 400));
  // The button is found by position, as sub-control 2 of the panel's sub-control 6, so a change in
  // the order of the panel's controls has to be followed here.
  CControl* group = panel->GetSubControl(6);
  ASSERT_NE(group, nullptr);
  CControl* webButton = group->GetSubControl(2);
  ASSERT_NE(webButton, nullptr);
  panel->CopyFromControls(webButton, 0);
  setenv("PATH", oldPath.c_str(), 1);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The opener runs as a process of its own, so its file may appear after the click has returned.
  // The loop ends as soon as it exists; after 60 seconds the address stays empty and both checks
  // on it fail.
  while (!std::filesystem::exists(written) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream in(written);
  const std::string address((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  // rfind with position 0 looks at the start of the text alone, so this is a test for the prefix.
  EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
  EXPECT_NE(address.find("/mac/"), std::string::npos) << address;
  EXPECT_FALSE(panel->SaveSettings());
  EXPECT_FALSE(panel->HaveChanged());
}

// ---------------------------------------------------------------------------
// Debug

TEST_F(PanelTest, TheDebugPanelHasTenBoxesAndSavingItSetsTheAssertionAlerts) {
  auto* panel = new CDebugOptionsPanel(window_, CRect(0, 0, 600, 400));
  panel->LoadSettings();
  const char* values[] = {"FullScreen",           "BlankAllScreens",       "FadeOnFullScreen",
                          "RestoreResOnSuspend",  "RestoreMouseOnSuspend", "ShowAssertAlerts",
                          "PauseOnSuspend",       "PauseTimersOnSuspend",  "PauseSoundOnSuspend",
                          "PauseMoviesOnSuspend"};
  for (const char* value : values) {
    CRegistryCheckBox* box = panel->GetCheckBoxForValueName(CString(value));
    ASSERT_NE(box, nullptr) << value;
    EXPECT_EQ(box->GetCurrentValue(), 1) << value << " is on by default";
  }
  EXPECT_EQ(Text(panel->GetTextValue()), Localised(1008, 23));

  CRegistryCheckBox* asserts = panel->GetCheckBoxForValueName(CString("ShowAssertAlerts"));
  asserts->SetCurrentValue(0);
  CCarbonEvent hit(kEventClassControl, kEventControlHit);
  asserts->DoEventControlHit(hit);
  // Turned on by hand after the box was cleared, so the false found after saving must come from
  // SaveSettings and not from the hit.
  PAssert::SetShowAssertAlerts(true);
  EXPECT_FALSE(panel->SaveSettings());
  EXPECT_FALSE(PAssert::ShowAssertAlerts());
  // This setting lies under the DirectDraw key, not under the game's own.
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectDraw\\Config", "BlankAllScreens"));

  asserts->SetCurrentValue(1);
  asserts->DoEventControlHit(hit);
  panel->SaveSettings();
  EXPECT_TRUE(PAssert::ShowAssertAlerts());
}

// ---------------------------------------------------------------------------
// Extras

class ExtrasPanelTest : public PanelTest {
 protected:
  // Settings are loaded before they are copied to the controls, so a test that stores registry
  // values first sees them in the boxes and the pop-up.
  CExtrasOptionsPanel* Make() {
    auto* panel = new CExtrasOptionsPanel(window_, CRect(0, 0, 600, 400));
    panel->LoadSettings();
    panel->CopyToControls();
    return panel;
  }
  // Delivers a control hit to the panel with the control as the event's direct object, which tells
  // the panel what was hit. The panel returns -9874 even for hits it acts on, so that value does
  // not mean that nothing happened.
  static void Hit(CExtrasOptionsPanel* panel, CControl* control) {
    CCarbonEvent hit(kEventClassControl, kEventControlHit);
    ControlRef ref = control->GetControlRef();
    hit.SetParameter(kEventParamDirectObject, typeControlRef, sizeof ref, &ref);
    EXPECT_EQ(panel->DoEventControlHit(hit), -9874);
  }
};

TEST_F(ExtrasPanelTest, OnTheFirstRuniTunesIsPausedAndiChatLeftAlone) {
  CExtrasOptionsPanel* panel = Make();
  EXPECT_EQ(panel->GetiTunesCheckBox()->GetCurrentValue(), 1);
  EXPECT_EQ(panel->GetiChatCheckBox()->GetCurrentValue(), 0);
  EXPECT_FALSE(panel->GetMessagePopup()->IsEnabled());
  EXPECT_EQ(panel->GetMessagePopup()->GetCurrentValue(), 1);
  // The first item's text comes from the localised strings, so it is compared with the string list
  // and not with a fixed word.
  EXPECT_EQ(Text(panel->GetAwayMessage()), Localised(1008, 74));
}

TEST_F(ExtrasPanelTest, TurningiChatOnEnablesTheMessageAndOKStoresIt) {
  CExtrasOptionsPanel* panel = Make();
  panel->GetiChatCheckBox()->SetCurrentValue(1);
  Hit(panel, panel->GetiChatCheckBox());
  EXPECT_TRUE(panel->GetMessagePopup()->IsEnabled());
  // Item 2 is the message "Away", which the last check finds in the registry. The new value
  // reaches the settings through the hit and the save that follow.
  panel->GetMessagePopup()->SetCurrentValue(2);
  Hit(panel, panel->GetMessagePopup());
  EXPECT_FALSE(panel->SaveSettings());
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "SetiChatAway"));
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "PauseiTunes"));
  EXPECT_EQ(Text(Wyndle::GetRegistryString(HKEY_CURRENT_USER, kGameKey, "iChatAwayMessage")), "Away");
}

TEST_F(ExtrasPanelTest, AStoredMessageIsFoundWhateverItsCase) {
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "SetiChatAway", true);
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, kGameKey, "iChatAwayMessage", CString("aWaY"));
  CExtrasOptionsPanel* panel = Make();
  EXPECT_TRUE(panel->GetMessagePopup()->IsEnabled());
  // Item 2 differs from the default of 1, so the stored text must have been matched.
  EXPECT_EQ(panel->GetMessagePopup()->GetCurrentValue(), 2);
}

TEST_F(ExtrasPanelTest, AMessageiChatNoLongerOffersBecomesTheFirstItem) {
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "PauseiTunes", false);
  Wyndle::SetRegistryString(HKEY_CURRENT_USER, kGameKey, "iChatAwayMessage", CString("Gone fishing"));
  CExtrasOptionsPanel* panel = Make();
  EXPECT_EQ(panel->GetiTunesCheckBox()->GetCurrentValue(), 0);
  EXPECT_EQ(panel->GetMessagePopup()->GetCurrentValue(), 1);
  // Saving writes the first item's text over the stored one, so the unknown message is lost even
  // though the user touched nothing. The iTunes flag, stored as off against a default of on, must
  // survive the same save.
  panel->SaveSettings();
  EXPECT_EQ(Text(Wyndle::GetRegistryString(HKEY_CURRENT_USER, kGameKey, "iChatAwayMessage")), Localised(1008, 74));
  EXPECT_FALSE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "PauseiTunes"));
}

}  // namespace
