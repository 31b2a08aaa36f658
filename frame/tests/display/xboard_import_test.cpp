// Importing an xboard engine on a real display: the name typed through the
// X server's test extension, the program as the browse button fills it in,
// the book box, OK; the personality written and listed; names that exist,
// that are empty or that hold a path separator answered with their
// messages while the dialog stays open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "on_screen_frame.h"
#include "personality.h"
#include "personality_list.h"
#include "win32_helpers.h"
#include "window_manager.h"
#include "game_files.h"
#include "xboard_import.h"

namespace {

class XboardImportTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    std::filesystem::create_directories(app_->Data() / "Quorvin" / "Personnalités");
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    installFrameServices();
  }
  void TearDown() override {
    EndTheProgramsAppWindow();
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  // Runs the dialog; each phase runs inside its loop until it answers
  // true, each waiting at most a generous half minute.
  INT_PTR Run(std::vector<std::function<bool()>> phases) {
    auto index = std::make_shared<std::size_t>(0);
    auto since = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    WhileInsideTheLoop([phases, index, since] {
      if (*index >= phases.size()) return true;
      if (phases[*index]()) {
        ++*index;
        *since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - *since > std::chrono::seconds(30)) {
        ADD_FAILURE() << "phase " << *index << " did not happen";
        if (HWND box = frametest::ModalBox()) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        if (importXBoardDialog() != nullptr) PostMessageA(importXBoardDialog(), WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      return *index >= phases.size();
    });
    return importXBoardEngine();
  }
  static HWND Item(int id) { return GetDlgItem(importXBoardDialog(), id); }
  static bool Open() { return importXBoardDialog() != nullptr && Wyndle::IsWindowVisible(importXBoardDialog()); }
  // Clicks into the name box, then types the name once it has the focus.
  std::function<bool()> FocusName() {
    return [this] {
      if (!Open()) return false;
      Click(Item(2310));
      return true;
    };
  }
  std::function<bool()> TypeName(const std::string& name) {
    return [this, name] {
      if (GetFocus() != Item(2310)) return false;
      for (char c : name) x_.TypeLetter(c);
      return true;
    };
  }
  static std::function<bool()> NameShows(const std::string& name) {
    return [name] { return frametest::TextOf(Item(2310)) == name; };
  }
  static std::function<bool()> Set(int id, const char* text) {
    return [id, text] {
      if (!Open()) return false;
      SetDlgItemTextA(importXBoardDialog(), id, text);
      return true;
    };
  }
  std::function<bool()> ClickOn(int id) {
    return [this, id] {
      if (!Open()) return false;
      Click(Item(id));
      return true;
    };
  }
  // The next message box: its text read, then answered with the button.
  std::function<bool()> Answer(std::string& shown, int button) {
    return [this, &shown, button] {
      const HWND box = frametest::ModalBox();
      if (box == nullptr) return false;
      shown = frametest::TextOf(GetDlgItem(box, 301));
      Click(GetDlgItem(box, button));
      return true;
    };
  }
  static std::filesystem::path FileOf(const std::string& name) {
    return std::filesystem::path(gameHostPath(envGetPersonalitiesPath())) / (name + ".QVP");
  }
};

TEST_F(XboardImportTest, AnImportedEngineIsWrittenAndListed) {
  std::string imported;
  const INT_PTR answer = Run({FocusName(), TypeName("moteur"), NameShows("moteur"), Set(290, "C:\\Moteurs\\crafty.exe"),
                              ClickOn(2314), [] { return frametest::TextOf(Item(1705)) == "QVXK.OBK"; },
                              ClickOn(2795),
                              [this] {
                                if (IsDlgButtonChecked(importXBoardDialog(), 2795) == 0) return false;
                                ExpectMatchesGolden(importXBoardDialog(), "import_xboard");
                                return true;
                              },
                              ClickOn(1), Answer(imported, 1)});
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(imported, getStringResource(10136));
  tag_PERSONALITY* record = nullptr;
  ASSERT_EQ(loadPersonality("moteur", &record), 1);
  EXPECT_EQ(record->type, kPersonalityXboardEngine);
  EXPECT_STREQ(record->enginePath, "C:\\Moteurs\\crafty.exe");
  EXPECT_STREQ(record->bookName, "QVXK.OBK");
  EXPECT_EQ(record->params[3], 99);
  EXPECT_EQ(record->ponder, 1);
  EXPECT_EQ(record->useEndgameTables, 0);
  EXPECT_STREQ(record->pictureName, "Winboard.BMP");
  freePersonality(record);
  PersonalityListMode engines;
  engines.xboardOnly = true;
  const std::vector<PersonalityListEntry> listed = loadPersonalityList(engines);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_STREQ(listed[0].name, "moteur");
}

// Each refused name gets its message and the dialog stays open; nothing is
// written. An existing name is replaced only after OK.
TEST_F(XboardImportTest, RefusedNamesKeepTheDialogOpen) {
  tag_PERSONALITY existing;
  initNewPersonality(existing);
  ASSERT_EQ(savePersonality("Ancien", existing), 1);
  std::string empty, noPath, slash, backslash, replace;
  const INT_PTR answer =
      Run({Set(290, "C:\\Moteurs\\crafty.exe"), ClickOn(1), Answer(empty, 1), Open, Set(2310, "Sans chemin"),
           Set(290, ""), ClickOn(1), Answer(noPath, 1), Open, Set(290, "C:\\Moteurs\\crafty.exe"),
           Set(2310, "a/b"), ClickOn(1), Answer(slash, 1), Open, Set(2310, "..\\Evade"), ClickOn(1),
           Answer(backslash, 1), Open, Set(2310, "Ancien"), ClickOn(1), Answer(replace, 2), Open, ClickOn(2)});
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(empty, getStringResource(10134));
  EXPECT_EQ(noPath, getStringResource(10135));
  EXPECT_NE(slash.find("a/b"), std::string::npos) << slash;
  EXPECT_NE(backslash.find("..\\Evade"), std::string::npos) << backslash;
  EXPECT_EQ(replace, getStringResource(273));
  EXPECT_FALSE(std::filesystem::exists(FileOf("Sans chemin")));
  tag_PERSONALITY* kept = nullptr;
  ASSERT_EQ(loadPersonality("Ancien", &kept), 1);
  EXPECT_EQ(kept->type, kPersonalityUserMade) << "Cancel keeps the file";
  freePersonality(kept);
}

}  // namespace
