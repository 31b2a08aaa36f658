// The start-up, support and testing panels: the stored update flags and the
// days since the last check, the addresses the support buttons open, the
// report button around a running report, and the testing panel's
// statistics settings.
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "CPopupButton.h"
#include "CPushButton.h"
#include "CQuorvinGame.h"
#include "CReportGenerator.h"
#include "CSimpleControls.h"
#include "CSupportPanels.h"
#include "CTextUtilities.h"
#include "WinRegistry.h"
#include "WindowSystem.h"
#include "alert_capture.h"
#include "shell_test_support.h"
#include "window_test_support.h"

namespace {

namespace fs = std::filesystem;
using shelltest::kGameKey;
using shelltest::ShellFixture;

// The statistics settings are kept under this key, apart from the game's own settings under
// kGameKey.
constexpr const char* kD3DKey = "Software\\Vexilon\\Direct3D\\Config";

// Expected texts come from the same localised list as the panels' texts, so the tests compare item
// numbers and do not depend on the wording.
CString Option(short item) { return CTextUtilities::GetLocalisedIndString(1008, item); }

class PanelsTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    // The base sets up the window system first; NewWindow needs it.
    wstest::WindowSystemTest::SetUp();
    window_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 560, 760});
  }
  template <class Panel>
  Panel* Loaded(Panel* panel) {
    // Loading comes first, because CopyToControls shows the values that LoadSettings has read.
    panel->LoadSettings();
    panel->CopyToControls();
    return panel;
  }
  CRect Bounds() const { return CRect(0, 0, 620, 400); }

  // Declared before game_, so it is built first and destroyed last: the registry and the path
  // tables are in place for as long as the game exists.
  ShellFixture fixture_;
  CQuorvinGame game_;
  WindowRef window_ = nullptr;
};

struct DaysCase {
  const char* name;
  // Unsigned like the clock values it is subtracted from, so a time in the future is written as a
  // wrapped negative number.
  UInt32 secondsAgo;
  int days;
};

class LastCheckedTest : public PanelsTest, public testing::WithParamInterface<DaysCase> {};

TEST_P(LastCheckedTest, ShowsWholeDaysSinceTheLastCheck) {
  // A fixed time keeps the result independent of the real clock.
  const UInt32 now = 3900000000u;
  CString expected;
  expected.Format(Option(57).GetNarrow(), GetParam().days);
  // Whole days, rounded down: 86399 seconds give 0, 86400 give 1 and 864005 give 10. For
  // InTheFuture the subtraction wraps to now + 60, and the text must show 0 days, not the huge
  // count that an unsigned difference would give.
  EXPECT_STREQ(CStartupOptionsPanel::LastCheckedText(now, now - GetParam().secondsAgo).GetUTF8(), expected.GetUTF8());
}

INSTANTIATE_TEST_SUITE_P(Times, LastCheckedTest,
                         testing::Values(DaysCase{"JustNow", 0, 0}, DaysCase{"OneSecondShortOfADay", 86399, 0},
                                         DaysCase{"OneDay", 86400, 1}, DaysCase{"TenDays", 864000 + 5, 10},
                                         // A stored time a minute ahead of the clock.
                                         DaysCase{"InTheFuture", static_cast<UInt32>(-60), 0}),
                         [](const testing::TestParamInfo<DaysCase>& info) { return std::string(info.param.name); });

TEST_F(PanelsTest, NeverCheckedShowsItsOwnText) {
  // A stored time of 0 means never checked. Taken as a date it would show 45138 days.
  EXPECT_STREQ(CStartupOptionsPanel::LastCheckedText(3900000000u, 0).GetUTF8(), Option(58).GetUTF8());
  auto* panel = Loaded(new CStartupOptionsPanel(window_, Bounds()));
  EXPECT_STREQ(panel->GetLastCheckedText()->GetTextValue().GetUTF8(), Option(58).GetUTF8());
}

TEST_F(PanelsTest, TurningTheAutomaticCheckOffStoresTheChoiceAndThatTheUserMadeIt) {
  // Starts from a stored true, so the false read at the end must come from this panel's save.
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "SoftwareUpdatedCanCheck", true);
  auto* panel = Loaded(new CStartupOptionsPanel(window_, Bounds()));
  EXPECT_EQ(panel->GetAutoCheckBox()->GetCurrentValue(), 1);
  panel->GetAutoCheckBox()->SetCurrentValue(0);
  // Setting the control's value does not inform the panel; this call stands in for the click that
  // would.
  panel->CopyFromControls(panel->GetAutoCheckBox(), 0);
  // SaveSettings returns false here although the two values below are written, so false must not
  // be read as a failed save.
  EXPECT_FALSE(panel->SaveSettings());
  EXPECT_FALSE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "SoftwareUpdatedCanCheck"));
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "SoftwareUpdatedAskedUser"));
}

TEST_F(PanelsTest, WithoutStoredStatisticsTheBoxIsOffThePopupHiddenAndSavingWritesZeros) {
  auto* panel = Loaded(new CTestingOptionsPanel(window_, Bounds()));
  EXPECT_EQ(panel->GetShowStatsCheckBox()->GetCurrentValue(), 0);
  EXPECT_FALSE(panel->GetCornerPopup()->IsVisible());
  EXPECT_FALSE(panel->SaveSettings());
  // Checks that the value exists, so that the false and the zero read next are known to have been
  // written by the save.
  EXPECT_TRUE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, kD3DKey, "ShowPerformanceStats"));
  EXPECT_FALSE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kD3DKey, "ShowPerformanceStats"));
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kD3DKey, "PerformanceStatsCorner"), 0u);
}

TEST_F(PanelsTest, TheThirdCornerIsStoredAsTwo) {
  auto* panel = Loaded(new CTestingOptionsPanel(window_, Bounds()));
  panel->GetShowStatsCheckBox()->SetCurrentValue(1);
  panel->CopyFromControls(panel->GetShowStatsCheckBox(), 1);
  EXPECT_TRUE(panel->GetCornerPopup()->IsVisible());
  EXPECT_EQ(panel->GetCornerPopup()->GetMaximumValue(), 4);
  // The part number, 3, carries the choice; the popup's own value is not set first.
  panel->CopyFromControls(panel->GetCornerPopup(), 3);
  EXPECT_FALSE(panel->SaveSettings());
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kD3DKey, "ShowPerformanceStats"));
  // Popup items count from 1 and the stored corner from 0, so item 3 is stored as 2. The second
  // panel below turns the 2 back into item 3.
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kD3DKey, "PerformanceStatsCorner"), 2u);
  auto* again = Loaded(new CTestingOptionsPanel(window_, Bounds()));
  EXPECT_EQ(again->GetCornerPopup()->GetCurrentValue(), 3);
}

// An opener on the path that writes each address it is given to a log.
class LauncherTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    const fs::path bin = fixture_.Root() / "bin";
    fs::create_directories(bin);
    log_ = fixture_.Root() / "opened.txt";
    // Adds one line per address. The append keeps earlier addresses, and the newline at the end is
    // what Opened() counts.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
    // Without the execute permission the search along PATH would pass this script over.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // Put in front, so this opener is found before one installed on the machine, while the rest of
    // the path still serves the commands the script needs.
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole test program, so later tests would otherwise go on
    // using an opener whose folder has been deleted.
    setenv("PATH", oldPath_.c_str(), 1);
    PanelsTest::TearDown();
  }
  // The addresses opened, once `count` have arrived (the opener runs on
  // its own, so this waits for it).
  std::string Opened(int count) const {
    std::string text;
    // 600 tries with 100 milliseconds between them wait about a minute. After that the text found
    // so far is returned, and the caller's comparison fails and shows it.
    for (int tries = 0; tries < 600; ++tries) {
      // Opened anew on each try. Until the opener has run there is no log, which reads as empty
      // text and leads to another try.
      std::ifstream in(log_);
      std::stringstream all;
      all << in.rdbuf();
      text = all.str();
      if (std::count(text.begin(), text.end(), '\n') >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return text;
  }

  fs::path log_;
  std::string oldPath_;
};

TEST_F(LauncherTest, TheWebButtonsOpenTheProductPages) {
  auto* support = Loaded(new CSupportOptionsPanel(window_, Bounds()));
  support->CopyFromControls(support->GetWebSupportButton(), 0);
  // Waits for the first address before the second button is used, so the two openers cannot write
  // in the wrong order.
  const std::string first = Opened(1);
  EXPECT_EQ(first.rfind("https://", 0), 0u) << first;
  auto* startup = Loaded(new CStartupOptionsPanel(window_, Bounds()));
  startup->CopyFromControls(startup->GetWebButton(), 0);
  const std::string both = Opened(2);
  // The line break before "http" ties the match to a later line; the first address alone would not
  // satisfy it.
  EXPECT_NE(both.find("\nhttp"), std::string::npos) << both;
}

TEST_F(LauncherTest, TheMailButtonWarnsThenOpensAMailToSupport) {
  auto* support = Loaded(new CSupportOptionsPanel(window_, Bounds()));
  // The alert comes up inside CopyFromControls, so the press is passed in as a function and run
  // while the helper deals with the alert and collects its texts.
  const std::vector<std::string> texts =
      shelltest::TextsOfTheAlertOf([&] { support->CopyFromControls(support->GetMailButton(), 0); });
  EXPECT_FALSE(texts.empty());
  const std::string address = CSupportOptionsPanel::SupportAddress().GetUTF8();
  EXPECT_NE(address.find('@'), std::string::npos);
  // An exact comparison, so a second address or extra text in the log would fail as well.
  EXPECT_EQ(Opened(1), "mailto:" + address + "\n");
  EXPECT_NE(std::string(support->GetAddressText()->GetTextValue().GetUTF8()).find(address), std::string::npos);
}

// How the support panel looked while a report ran.
struct Observations {
  // The starting values of this and the next three fields are the opposite of what the test
  // expects, so an observation that was not made cannot pass for a good one.
  bool made = false;
  bool timerRan = false;  // the event loop turned while the report ran
  bool buttonEnabled = true;
  bool arrowsShown = false;
  std::string status;
};

// A report into the fixture's Desktop that notes how the panel looks while
// it runs.
class WatchedReport : public CReportGenerator {
 public:
  // Static because the timer's callback is a plain function without access to a report, and the
  // report does not exist yet when the timer is installed.
  static inline bool timerRan = false;
  // The panel and the observations are borrowed and must outlive the report. WatchedSupportPanel
  // passes itself and its own member.
  WatchedReport(fs::path root, CSupportOptionsPanel* panel, Observations* seen)
      : root_(std::move(root)), panel_(panel), seen_(seen) {}

 protected:
  // Serves as the probe: the generator asks for the time while it builds the report, so the
  // panel's state at this moment is its state during a report.
  CString GetTimeText() override {
    seen_->made = true;
    seen_->timerRan = timerRan;
    seen_->buttonEnabled = panel_->GetReportButton()->IsEnabled();
    seen_->arrowsShown = panel_->GetBusyArrows()->IsVisible();
    seen_->status = panel_->GetStatusText()->GetTextValue().GetUTF8();
    return CString("now");
  }
  CString GetSystemProfile() override { return CString("profile\n"); }
  CFile GetApplicationBundle() override { return FileAt(root_ / "App"); }
  // Sends the report to the scratch folder in place of the user's real desktop.
  CFile GetDesktopFolder() override { return FileAt(root_ / "Desktop"); }
  CString GetInfoForDisplay(GDHandle) override { return CString("display\n"); }

 private:
  static CFile FileAt(const fs::path& path) { return CFile(ShellFixture::HfsPath(path), kCFURLHFSPathStyle); }
  fs::path root_;
  CSupportOptionsPanel* panel_;
  Observations* seen_;
};

class WatchedSupportPanel : public CSupportOptionsPanel {
 public:
  WatchedSupportPanel(WindowRef window, const CRect& bounds, fs::path root)
      : CSupportOptionsPanel(window, bounds), root_(std::move(root)) {}
  Observations seen;

 protected:
  // The panel asks for its generator here, which lets the test slip in the watched one; the caller
  // owns the result.
  std::unique_ptr<CReportGenerator> MakeReportGenerator() override {
    return std::make_unique<WatchedReport>(root_, this, &seen);
  }

 private:
  fs::path root_;
};

TEST_F(PanelsTest, TheReportButtonIsOffWhileTheReportRunsThenTheStatusSaysHowItWent) {
  const fs::path desktop = fixture_.Root() / "Desktop";
  fs::create_directories(desktop);
  fs::create_directories(fixture_.Root() / "App");
  auto* panel = Loaded(new WatchedSupportPanel(window_, Bounds(), fixture_.Root()));
  EXPECT_FALSE(panel->GetBusyArrows()->IsVisible());
  // Static, so a value left by an earlier run has to be cleared before the timer is installed.
  WatchedReport::timerRan = false;
  EventLoopTimerRef timer = nullptr;
  // A delay and an interval of 0 make it fire once, as soon as the event loop turns. If the report
  // sees timerRan set, the panel ran the loop between the press and the report, which gives the
  // window a chance to redraw.
  InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, [](EventLoopTimerRef, void*) { WatchedReport::timerRan = true; },
                        nullptr, &timer);
  panel->CopyFromControls(panel->GetReportButton(), 0);
  RemoveEventLoopTimer(timer);
  // Ends the test if the probe was not reached, since the other observations would then be mere
  // starting values.
  ASSERT_TRUE(panel->seen.made);
  EXPECT_TRUE(panel->seen.timerRan);
  EXPECT_FALSE(panel->seen.buttonEnabled);
  EXPECT_TRUE(panel->seen.arrowsShown);
  EXPECT_EQ(panel->seen.status, Option(63).GetUTF8());
  EXPECT_TRUE(panel->GetReportButton()->IsEnabled());
  EXPECT_FALSE(panel->GetBusyArrows()->IsVisible());
  // Item 63 is shown while the report runs, item 44 after success and item 64 after failure.
  EXPECT_STREQ(panel->GetStatusText()->GetTextValue().GetUTF8(), Option(44).GetUTF8());
  EXPECT_TRUE(fs::exists(desktop / "Quorvin Report.txt"));

  // Without the Desktop folder the report cannot be written. The second press then checks that the
  // button comes back on after a failure too.
  fs::remove_all(desktop);
  panel->CopyFromControls(panel->GetReportButton(), 0);
  EXPECT_TRUE(panel->GetReportButton()->IsEnabled());
  EXPECT_STREQ(panel->GetStatusText()->GetTextValue().GetUTF8(), Option(64).GetUTF8());
}

TEST_F(PanelsTest, TheTestButtonAsksThenShowsEveryErrorDialog) {
  auto* panel = Loaded(new CTestingOptionsPanel(window_, Bounds()));
  // One action for each expected dialog, each pressing Return to close it so that the next can
  // appear.
  std::vector<alerttest::AlertScript::Action> actions(35, [](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); });
  // Must exist before the button is used, because the dialogs come up one after another inside
  // that call.
  alerttest::AlertScript script(actions);
  panel->CopyFromControls(panel->GetTestDialogsButton(), 0);
  // Error dialog 26 first, then the 34 entries of the error tables.
  EXPECT_EQ(script.ActionsRun(), 35u);
}

}  // namespace
