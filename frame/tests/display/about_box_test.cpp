// The about box on a real display: the text panel at ticks the test sends
// itself (each line command as the panel draws it), the history scrolling
// out and starting again, the engine's line cut after character 31, and the
// ticker thread ended when the box closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "CMacGame.h"
#include "about_box.h"
#include "data_slots.h"
#include "environment.h"
#include "dialog_utilities.h"
#include "on_screen_frame.h"
#include "teaching_services.h"
#include "win_main.h"
#include "worker_threads.h"

namespace {

constexpr int kLineTicks = 22;
constexpr int kVisibleLines = 19;
// The text panel in the box.
constexpr RECT kPanel = {190, 0, 450, 410};

class AboutBoxTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    aboutSetTickerThread(false);
  }
  void TearDown() override {
    aboutSetTickerThread(true);
    OnScreenFrame::TearDown();
  }
  static HWND AboutBox() {
    const HWND box = GetActiveWindow();
    return box != nullptr && GetDlgItem(box, 701) != nullptr ? box : nullptr;
  }
  // Runs the box; `inside` runs once it is up, then the box is cancelled.
  INT_PTR RunBox(std::function<void(HWND)> inside) {
    // The step pumps messages itself (the picture settling), so the step's
    // timer may fire inside it: it runs once.
    auto started = std::make_shared<bool>(false);
    WhileInsideTheLoop([inside, started] {
      const HWND box = AboutBox();
      if (box == nullptr || *started) return false;
      *started = true;
      inside(box);
      PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      return true;
    });
    return qvDialogBoxParam(hInstApp, "CREDITBOX", appWindow_, &AboutDlgProc, 0, 0);
  }
  static void Ticks(HWND box, int n) {
    for (int i = 0; i < n; ++i) SendMessageA(box, kAboutTick, 0, 0);
  }
};

TEST_F(AboutBoxTest, EachLineCommandIsDrawnAsItsEntrySays) {
  const AboutTextList about = aboutTextList();
  std::vector<std::string> lines;
  std::vector<int> alignments;
  EXPECT_EQ(RunBox([&](HWND box) {
              for (int entry = 0; entry < about.count; ++entry) {
                Ticks(box, kLineTicks);
                lines.push_back(aboutPanelLine(kVisibleLines - 1));
                alignments.push_back(aboutPanelAlignment(kVisibleLines - 1));
              }
            }),
            1);
  ASSERT_EQ(static_cast<int>(lines.size()), about.count);
  for (int entry = 0; entry < about.count; ++entry) {
    const std::string source = about.lines[entry];
    const char command = source.empty() ? ' ' : source[0];
    const std::string rest = source.empty() ? "" : source.substr(1);
    switch (command) {
      case 'C': EXPECT_EQ(alignments[entry], 1) << source; EXPECT_EQ(lines[entry], rest.substr(rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '))) << source; break;
      case 'L': EXPECT_EQ(alignments[entry], 0) << source; EXPECT_EQ(lines[entry], rest); break;
      case 'R': EXPECT_EQ(alignments[entry], 2) << source; EXPECT_EQ(lines[entry], rest); break;
      case 'T': EXPECT_EQ(alignments[entry], 0x80) << source; EXPECT_EQ(lines[entry], rest); break;
      case 'V':
        EXPECT_EQ(alignments[entry], 1);
        EXPECT_EQ(lines[entry], CMacGame::GetGameVersion().GetNarrow()) << "the version";
        break;
      default: ADD_FAILURE() << "unexpected command in " << source;
    }
  }
}

TEST_F(AboutBoxTest, TheHistoryScrollsOutAndStartsAgain) {
  const AboutTextList history = aboutHistoryList();
  std::string firstTitle;
  bool emptied = false, again = false;
  RunBox([&](HWND box) {
    SendMessageA(box, WM_COMMAND, 703, 0);
    // Through the list and until its last line has left the panel.
    const int ticks = (history.count + kVisibleLines + 2) * kLineTicks;
    for (int i = 0; i < ticks; ++i) {
      Ticks(box, 1);
      bool blank = true;
      for (int line = 0; line < kVisibleLines; ++line) blank = blank && aboutPanelLine(line)[0] == '\0';
      emptied = emptied || blank;
    }
    // Started again: the history's entries come up once more.
    for (int i = 0; i < 8 * kLineTicks && !again; ++i) {
      Ticks(box, 1);
      for (int line = 0; line < kVisibleLines; ++line)
        again = again || std::string(aboutPanelLine(line)) == std::string(history.lines[1]).substr(1);
    }
  });
  EXPECT_TRUE(emptied) << "the text scrolled out";
  EXPECT_TRUE(again) << "and started again";
}

TEST_F(AboutBoxTest, TheEnginesLineIsCutAtTheFirstBlankAfterCharacter31) {
  const std::string text = "Moteur Quorvin 3.2, recherche alpha-beta et tables de finales";
  const AboutSplitText split = aboutSplitEngineText(text);
  EXPECT_EQ(split.first, "Moteur Quorvin 3.2, recherche alpha-beta");
  EXPECT_EQ(split.rest, "et tables de finales");
  EXPECT_EQ(aboutSplitEngineText("Court").first, "Court");
  EXPECT_EQ(aboutSplitEngineText("Court").rest, "");
}

// The text panel as the screen shows it: its share of white pixels and of
// dark (text) pixels.
struct PanelLook {
  std::vector<std::uint32_t> pixels;
  double white = 0, dark = 0;
};

PanelLook LookAtPanel(xtest::XDisplay& x, HWND box) {
  POINT origin{kPanel.left, kPanel.top};
  ClientToScreen(box, &origin);
  PanelLook look;
  look.pixels = x.ShownPixels(origin.x, origin.y, kPanel.right - kPanel.left, kPanel.bottom - kPanel.top);
  for (std::uint32_t pixel : look.pixels) {
    const int sum = static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
    look.white += pixel == 0xFFFFFF ? 1 : 0;
    look.dark += sum < 3 * 0x60 ? 1 : 0;
  }
  look.white /= static_cast<double>(look.pixels.size());
  look.dark /= static_cast<double>(look.pixels.size());
  return look;
}

// Whether the control lies wholly inside the box's client area.
bool InsideTheBox(HWND box, int id) {
  const HWND control = GetDlgItem(box, id);
  if (control == nullptr) return false;
  RECT client{}, place{};
  GetClientRect(box, &client);
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
  return place.left >= 0 && place.top >= 0 && place.right <= client.right && place.bottom <= client.bottom;
}

// What a user sees once the box is up and while it waits for them, with
// the ticker thread running and no tick sent by the test: the whole panel
// and every button inside the box, the panel white (not black) at the
// first look, and the text rising through it while the box's own modal
// loop runs.
TEST_F(AboutBoxTest, TheWholeBoxShowsAndItsTextScrollsWhileItWaits) {
  aboutSetTickerThread(true);
  bool laidOut = false, whiteAtOnce = false, scrolled = false;
  PanelLook first;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Settling the screen pumps messages, which would run this step again
  // from inside itself: those turns wait.
  bool settling = false;
  WhileInsideTheLoop([&] {
    const HWND box = AboutBox();
    if (box == nullptr || settling) return false;
    if (first.pixels.empty()) {
      RECT client{};
      GetClientRect(box, &client);
      laidOut = client.right >= kPanel.right && client.bottom >= kPanel.bottom;
      for (int id : {701, 702, 703, 705, IDOK, IDCANCEL}) {
        EXPECT_TRUE(InsideTheBox(box, id)) << "control " << id;
      }
      settling = true;
      SettledPixels(box);
      settling = false;
      first = LookAtPanel(x_, box);
      whiteAtOnce = first.white > 0.8;
      return false;
    }
    const PanelLook now = LookAtPanel(x_, box);
    scrolled = now.dark > 0.002 && now.pixels != first.pixels;
    if (!scrolled && std::chrono::steady_clock::now() < deadline) return false;
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  EXPECT_EQ(qvDialogBoxParam(hInstApp, "CREDITBOX", appWindow_, &AboutDlgProc, 0, 0), 1);
  EXPECT_TRUE(laidOut) << "the panel fits the box";
  EXPECT_TRUE(whiteAtOnce) << "white share at the first look " << first.white;
  EXPECT_TRUE(scrolled) << "the text rises through the panel";
}

// The box as it looks once the about text and then the credits have
// scrolled in for ten lines (ticks sent by the test), against golden
// pictures: the built "about" archive's pictures (in the order a seeded
// draw shuffles them) and the divider at both edges of the panel.
TEST_F(AboutBoxTest, TheBoxLooksAsDrawnAtItsTicks) {
  app_->LinkBuilt("about.idx");
  app_->LinkBuilt("about.dat");
  ASSERT_EQ(initAppEnvironment(), 1);
  StandardTeachingServices seeded(7);
  teachingInstallServices(&seeded);
  RunBox([&](HWND box) {
    EXPECT_GT(aboutPictureCount(), 1);
    Ticks(box, 10 * kLineTicks);
    ExpectMatchesGolden(box, "about_box_about_text");
    SendMessageA(box, WM_COMMAND, 702, 0);
    Ticks(box, 10 * kLineTicks);
    ExpectMatchesGolden(box, "about_box_credits");
  });
  teachingInstallServices(nullptr);
  dataFileFreeAll();
  terminateAppEnvironment();
}

TEST_F(AboutBoxTest, ClosingEndsTheTickerThread) {
  aboutSetTickerThread(true);
  bool running = false;
  RunBox([&](HWND box) {
    running = threadAPIExists("BITMAP_TIMER_THREAD");
    (void)box;
    PumpFor(std::chrono::milliseconds(200));
  });
  EXPECT_TRUE(running);
  // The box asks the thread to end and waits for it a little; on a loaded
  // machine it may end only once it next runs.
  EXPECT_TRUE(PumpUntil([] { return !threadAPIExists("BITMAP_TIMER_THREAD"); }));
  EXPECT_EQ(aboutPictureCount(), 0) << "everything freed";
}

}  // namespace

// The pictures of the "about" archive: packed by the archive tool from
// bitmaps ImageMagick draws, some of them staff photos or damaged.
class AboutPicturesTest : public AboutBoxTest {
 protected:
  void SetUp() override {
    AboutBoxTest::SetUp();
    ASSERT_EQ(initAppEnvironment(), 1);
  }
  void TearDown() override {
    dataFileFreeAll();
    terminateAppEnvironment();
    AboutBoxTest::TearDown();
  }
  void Pack(const std::vector<std::string>& pictures, const std::vector<std::string>& damaged = {}) {
    const std::filesystem::path in = app_->Root() / "about-in";
    std::filesystem::create_directories(in);
    for (const std::string& name : pictures) {
      const std::string command = std::string(QUORVIN_IMAGEMAGICK) + " -size 40x60 xc:'#3060a0' BMP3:'" +
                                  (in / name).string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const std::string& name : damaged) std::ofstream(in / name, std::ios::binary) << "BM not a picture";
    const std::string pack = std::string(QUORVIN_DAT_TOOL) + " pack '" + (app_->Data() / "about").string() + "' '" +
                             in.string() + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    ASSERT_EQ(dataFileInit("about", dataslot::kAbout, 0), 1);
  }
  // Opens the box, notes the pictures it rotates through over `timers`
  // picture timers, and the count.
  std::vector<std::string> Rotation(int timers, int* count) {
    std::vector<std::string> shown;
    RunBox([&](HWND box) {
      *count = aboutPictureCount();
      shown.push_back(aboutCurrentPicture());
      for (int i = 0; i < timers; ++i) {
        SendMessageA(box, WM_TIMER, 2, 0);
        shown.push_back(aboutCurrentPicture());
      }
    });
    return shown;
  }
};

TEST_F(AboutPicturesTest, TheRotationSkipsStaffPhotosAndDamagedPictures) {
  Pack({"ECHIQUIER.BMP", "PION.BMP", "STAFF1.BMP", "STAFF2.BMP"}, {"CASSE.BMP"});
  int count = 0;
  const std::vector<std::string> shown = Rotation(8, &count);
  EXPECT_EQ(count, 4) << "the damaged picture is left out";
  std::set<std::string> seen(shown.begin(), shown.end());
  EXPECT_EQ(seen, (std::set<std::string>{"ECHIQUIER.BMP", "PION.BMP"}));
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "turned at timer " << i;
}

TEST_F(AboutPicturesTest, StaffPhotosOnlyShowNothingAndTheTimerDoesNotSearchForEver) {
  Pack({"STAFF1.BMP", "STAFF2.BMP", "STAFF3.BMP"});
  int count = 0;
  const std::vector<std::string> shown = Rotation(3, &count);
  EXPECT_EQ(count, 3);
  for (const std::string& name : shown) EXPECT_EQ(name, "");
}

TEST_F(AboutPicturesTest, AtMostFiftyPicturesAreKept) {
  std::vector<std::string> many;
  for (int i = 0; i < 53; ++i) many.push_back("IMAGE" + std::to_string(i) + ".BMP");
  Pack(many);
  int count = 0;
  const std::vector<std::string> shown = Rotation(1, &count);
  EXPECT_EQ(count, 50);
  EXPECT_NE(shown.back(), shown.front());
}

TEST_F(AboutPicturesTest, AnArchiveWithoutPicturesShowsNoneAndTheTimerChangesNothing) {
  Pack({}, {"CASSE.BMP"});
  int count = 0;
  const std::vector<std::string> shown = Rotation(2, &count);
  EXPECT_EQ(count, 0);
  for (const std::string& name : shown) EXPECT_EQ(name, "");
}
