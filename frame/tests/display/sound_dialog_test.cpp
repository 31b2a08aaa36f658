// The sound options dialog on a real display, clicked through the X
// server's test extension: the controls show the settings, every control
// reaches its setting on OK, Cancel keeps them, and each page as the user
// sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "on_screen_frame.h"
#include "skinned_toolkit.h"
#include "sound.h"

namespace {

// Each test sets values in the live settings, builds a list of steps and hands it to Run, which
// opens the dialog and plays the steps from inside its message loop. soundDlg returns only once
// the dialog has closed, so a script must end with a step that closes it. What the dialog stored
// is then read back through settings_, the same record it was opened on.
constexpr int kTab = 7100;
// These serve both as tab positions and as soundDialogPage arguments, so the two orders must
// agree.
constexpr int kPieces = 0, kVoices = 1, kOnline = 2;

// One scripted action: act runs once, then shown is polled until true. The default passes at the
// next poll.
struct Step {
  std::function<void()> act;
  std::function<bool()> shown = [] { return true; };
};

class SoundDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    ASSERT_EQ(initAppEnvironment(), 1);
    settings_ = envGetEnvironment()->settings;
    ASSERT_NE(settings_, nullptr);
  }
  void TearDown() override {
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  // Runs the dialog; the steps run once it shows, each when the previous
  // one's effect shows (a step that never shows fails and cancels).
  void Run(std::vector<Step> steps) {
    // The callback copies its captures, so progress sits behind shared pointers to persist from
    // one poll to the next.
    auto script = std::make_shared<std::vector<Step>>(std::move(steps));
    auto next = std::make_shared<std::size_t>(0);
    auto acted = std::make_shared<bool>(false);
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    WhileInsideTheLoop([=] {
      const HWND dialog = soundDialogWindow();
      if (dialog == nullptr || !Wyndle::IsWindowVisible(dialog)) return false;
      if (*next >= script->size()) return true;
      // Acting and checking take separate polls, so the dialog can process the input in between.
      // With two steps, poll 1 acts on step 0, poll 2 sees its effect and advances, and poll 3
      // acts on step 1.
      if (!*acted) {
        *acted = true;
        *since = std::chrono::steady_clock::now();
        (*script)[*next].act();
        return false;
      }
      if ((*script)[*next].shown()) {
        ++*next;
        *acted = false;
      } else if (std::chrono::steady_clock::now() - *since > std::chrono::seconds(30)) {
        ADD_FAILURE() << "step " << *next << " did not take effect";
        // Closing the dialog lets soundDlg return, so a stuck step ends the test instead of
        // hanging it.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      return *next >= script->size();
    });
    EXPECT_EQ(soundDlg(appWindow_), 0);
    EXPECT_EQ(soundDialogWindow(), nullptr) << "gone";
  }

  static bool Checked(int page, int id) { return IsDlgButtonChecked(soundDialogPage(page), id) == BST_CHECKED; }
  static bool PageShown(int page) { return Wyndle::IsWindowVisible(soundDialogPage(page)) != 0; }
  // The tab's place is worked out when the step runs, because no dialog exists yet while the
  // script is being built.
  Step ShowTab(int index) {
    return {[this, index] {
              const RECT tab = frametest::TabScreenRect(GetDlgItem(soundDialogWindow(), kTab), index);
              x_.Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            },
            [index] { return PageShown(index); }};
  }
  // expectChecked is the state after the click. It must differ from the state before, or the step
  // passes without waiting for the click.
  Step ClickOn(int page, int id, bool expectChecked) {
    return {[this, page, id] { Click(GetDlgItem(soundDialogPage(page), id)); },
            [page, id, expectChecked] { return Checked(page, id) == expectChecked; }};
  }
  // Nothing is checked afterwards, since OK and Cancel take the dialog away.
  Step ClickButton(int id) {
    return {[this, id] { Click(GetDlgItem(soundDialogWindow(), id)); }};
  }
  void SetSettings(std::int32_t pieces, std::int32_t value) {
    settings_->pieceSounds = pieces;
    for (std::int32_t* setting : {&settings_->speakAdvice, &settings_->speakInstructions, &settings_->speakTutorials,
                                  &settings_->speakIllegalMoves, &settings_->windowCloseSound, &settings_->buddySound,
                                  &settings_->chatSound, &settings_->challengeSound}) {
      *setting = value;
    }
  }

  _GLOBAL_SETTINGS* settings_ = nullptr;
};

// A negative setting shows unchecked where the box wants a positive one,
// checked where any value but 0 counts.
TEST_F(SoundDialogTest, TheControlsShowTheSettings) {
  SetSettings(3, -1);
  std::vector<int> checked;
  // Capturing by reference works because Run returns only after the dialog is gone. The boxes of
  // all three pages are read without switching tabs.
  Run({{[&] {
    for (auto [page, id] : std::vector<std::pair<int, int>>{{kPieces, 7110}, {kPieces, 7111}, {kPieces, 7113},
                                                            {kPieces, 7114}, {kVoices, 7132}, {kVoices, 7131},
                                                            {kVoices, 7134}, {kVoices, 7133}, {kOnline, 7135},
                                                            {kOnline, 7136}, {kOnline, 7137}, {kOnline, 7138}}) {
      if (Checked(page, id)) checked.push_back(id);
    }
    PostMessageA(soundDialogWindow(), WM_COMMAND, IDCANCEL, 0);
  }}});
  // The ids follow the order of the list above. Piece setting 3 checks 7111 but not 7110.
  EXPECT_EQ(checked, (std::vector<int>{7111, 7131, 7134, 7133, 7138}));
}

TEST_F(SoundDialogTest, OkStoresEveryControlAndCancelKeepsTheSettings) {
  SetSettings(0, 0);
  Run({ShowTab(kVoices), ClickOn(kVoices, 7132, true), ClickOn(kVoices, 7133, true), ShowTab(kOnline),
       ClickOn(kOnline, 7136, true), ClickOn(kOnline, 7138, true), ShowTab(kPieces), ClickOn(kPieces, 7110, true),
       ClickButton(IDCANCEL)});
  EXPECT_EQ(settings_->pieceSounds, 0);
  EXPECT_EQ(settings_->speakAdvice, 0);
  EXPECT_EQ(settings_->buddySound, 0);

  // The same clicks work again only because Cancel stored nothing: a box still checked would be
  // cleared by its click, and the step would time out.
  Run({ShowTab(kVoices), ClickOn(kVoices, 7132, true), ClickOn(kVoices, 7133, true), ShowTab(kOnline),
       ClickOn(kOnline, 7136, true), ClickOn(kOnline, 7138, true), ShowTab(kPieces), ClickOn(kPieces, 7110, true),
       ClickButton(IDOK)});
  EXPECT_EQ(settings_->pieceSounds, 2);
  EXPECT_EQ(settings_->speakAdvice, 1);
  EXPECT_EQ(settings_->speakInstructions, 0);
  EXPECT_EQ(settings_->speakTutorials, 0);
  EXPECT_EQ(settings_->speakIllegalMoves, 1);
  EXPECT_EQ(settings_->windowCloseSound, 0);
  EXPECT_EQ(settings_->buddySound, 1);
  EXPECT_EQ(settings_->chatSound, 0);
  EXPECT_EQ(settings_->challengeSound, 1);

  // A negative setting left alone comes back as 0 or 1 by its box.
  SetSettings(1, -1);
  // With no box touched, speakAdvice goes from -1 to 0 and speakInstructions from -1 to 1, while
  // pieceSounds stays 1.
  Run({ClickButton(IDOK)});
  EXPECT_EQ(settings_->pieceSounds, 1);
  EXPECT_EQ(settings_->speakAdvice, 0);
  EXPECT_EQ(settings_->speakInstructions, 1);
  EXPECT_EQ(settings_->windowCloseSound, 0);
  EXPECT_EQ(settings_->challengeSound, 1);
}

TEST_F(SoundDialogTest, ThePagesLookAsDesigned) {
  SetSettings(2, 1);
  // One cleared setting puts an unchecked box in the online page's picture.
  settings_->chatSound = 0;
  const char* names[] = {"sound_options_pieces", "sound_options_voices", "sound_options_online"};
  std::vector<Step> steps;
  for (int page : {kVoices, kOnline, kPieces}) {
    steps.push_back(ShowTab(page));
    // The page number, not the visiting order, picks the name: the first page visited, 1, uses
    // "sound_options_voices".
    steps.push_back({[this, page, &names] { ExpectMatchesGolden(soundDialogWindow(), names[page]); }});
  }
  steps.push_back(ClickButton(IDCANCEL));
  Run(steps);
}

TEST_F(SoundDialogTest, WithoutSettingsNoDialogShows) {
  terminateAppEnvironment();
  EXPECT_EQ(soundDlg(appWindow_), 0);
  EXPECT_EQ(soundDialogWindow(), nullptr);
  // TearDown ends the environment again, so one must exist by then.
  ASSERT_EQ(initAppEnvironment(), 1);
}

}  // namespace
