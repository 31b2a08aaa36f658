// Layouts loaded and saved through the file chooser as a user does it on a
// real display: the menu command opens the chooser on the layouts folder,
// rows and buttons are clicked and the name typed through the X server's
// test extension. The chosen layout becomes the user's (the old one kept as
// the backup), a saved one lands under the typed name, and the common
// file-dialog folder is what it was before, whether the user confirmed or
// cancelled.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "CarbonEvents.h"
#include "HIView.h"
#include "MacWindows.h"
#include "Navigation.h"
#include "WinFiles.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "environment.h"
#include "game_file_kinds.h"
#include "layout_files.h"
#include "menu_commands.h"
#include "on_screen_frame.h"
#include "user_profile.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kLayoutChanged = 0x8113;
constexpr const char* kToolClass = "LayoutChooserTestTool";
constexpr const char* kElsewhere = "C:\\Ailleurs";

int gLayoutNotices = 0;

LRESULT CALLBACK ToolProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLayoutChanged) ++gLayoutNotices;
  return DefWindowProcA(window, message, wParam, lParam);
}

// The chooser's window: the front window holding its action button.
WindowRef ChooserWindow() {
  for (WindowRef window = FrontWindow(); window != nullptr;
       window = GetNextWindowOfClass(window, kAllWindowClasses, true)) {
    HIViewRef found = nullptr;
    if (HIViewFindByID(HIViewGetRoot(window), ControlID{navhost::kControlSignature, navhost::kActionButtonID},
                       &found) == noErr) {
      return window;
    }
  }
  return nullptr;
}

// A control of the chooser in screen coordinates (the window system's
// global coordinates are the X screen's).
Rect ControlOnScreen(std::int32_t id) {
  HIViewRef control = nullptr;
  const WindowRef window = ChooserWindow();
  if (window == nullptr) return Rect{};
  HIViewFindByID(HIViewGetRoot(window), ControlID{navhost::kControlSignature, id}, &control);
  if (control == nullptr) return Rect{};
  Rect bounds{}, content{};
  GetControlBounds(control, &bounds);
  GetWindowBounds(window, kWindowContentRgn, &content);
  return Rect{static_cast<std::int16_t>(bounds.top + content.top),
              static_cast<std::int16_t>(bounds.left + content.left),
              static_cast<std::int16_t>(bounds.bottom + content.top),
              static_cast<std::int16_t>(bounds.right + content.left)};
}

// Steps run from the window system's event loop (the chooser's modal loop
// runs no Win32 messages), each once the previous one's effect shows. A
// step that does not take effect within a generous while fails and ends
// the chooser's loop.
class ChooserScript {
 public:
  struct Step {
    std::function<void()> act;
    std::function<bool()> shown = [] { return true; };
  };
  explicit ChooserScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0.02, &Fire, this, &timer_);
  }
  ~ChooserScript() { RemoveEventLoopTimer(timer_); }
  ChooserScript(const ChooserScript&) = delete;
  ChooserScript& operator=(const ChooserScript&) = delete;
  // Every step taken (the last one may end the chooser before its effect
  // can be looked at).
  bool Finished() const { return next_ >= steps_.size() || (next_ + 1 == steps_.size() && acted_); }

 private:
  static void Fire(EventLoopTimerRef, void* self) { static_cast<ChooserScript*>(self)->Turn(); }
  void Turn() {
    if (busy_) return;
    if (Finished()) {
      // The last step taken and the chooser still up: its loop is ended.
      if (!finishedAt_) finishedAt_ = Clock::now();
      const WindowRef window = ChooserWindow();
      if (window != nullptr && Clock::now() - *finishedAt_ > std::chrono::seconds(60)) {
        ADD_FAILURE() << "the chooser stayed up after the last step";
        finishedAt_ = Clock::now();
        QuitAppModalLoopForWindow(window);
      }
      return;
    }
    busy_ = true;
    if (!acted_) {
      acted_ = true;
      since_ = Clock::now();
      steps_[next_].act();
    } else if (steps_[next_].shown()) {
      ++next_;
      acted_ = false;
    } else if (Clock::now() - since_ > std::chrono::seconds(60)) {
      ADD_FAILURE() << "step " << next_ << " did not take effect";
      next_ = steps_.size();
      if (WindowRef window = ChooserWindow()) QuitAppModalLoopForWindow(window);
    }
    busy_ = false;
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool acted_ = false;
  bool busy_ = false;
  Clock::time_point since_;
  std::optional<Clock::time_point> finishedAt_;
  EventLoopTimerRef timer_ = nullptr;
};

std::string ReadWhole(const std::string& windowsPath) {
  HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(Wyndle::GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

class MenuCommandLayoutTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    WNDCLASSA tool{};
    tool.lpfnWndProc = &ToolProc;
    tool.lpszClassName = kToolClass;
    RegisterClassA(&tool);
    tool_ = CreateWindowExA(0, kToolClass, "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    mwWindowInfo(kMwRegister, 7, reinterpret_cast<LONG_PTR>(tool_));
    gLayoutNotices = 0;
    _USER_PROFILE alice{};
    std::snprintf(alice.name, sizeof alice.name, "%s", "Alice");
    pAppEnv->currentUser = new _USER_PROFILE{};
    envSetCurrentUser(&alice);
    // The program's own folders are absolute paths for the path
    // translator, as the start-up registers them; the chooser adds the
    // folder it returns.
    CMacFilePath::AddAbsolutePath(frametest::HfsPath(app_->Data()));
    std::filesystem::create_directories(app_->Data() / "Quorvin" / "Utilisateurs" / "Alice");
    std::filesystem::create_directories(app_->Data() / "Quorvin" / "Dispositions");
    savedFolder_ = GetCommonFileDlgPath();
    SetCommonFileDlgPath(kElsewhere);
  }
  void TearDown() override {
    SetCommonFileDlgPath(savedFolder_);
    delete pAppEnv->currentUser;
    pAppEnv->currentUser = nullptr;
    DestroyWindow(tool_);
    if (IsWindow(hWndApp)) DestroyWindow(hWndApp);
    MSG leftover{};
    while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
    unregisterAppWindow();
    UnregisterClassA(kToolClass, nullptr);
    hWndApp = appWindow_;
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }
  static std::string InLayouts(const std::string& name) { return std::string(envGetLayoutsPath()) + "\\" + name; }
  static std::string UserLayout() {
    char name[260] = {};
    return layoutGetUserLayoutFileName(name);
  }
  static std::string BackupLayout() {
    char name[260] = {};
    return layoutGetUserBackupLayoutFileName(name);
  }
  // The chooser up and drawn.
  ChooserScript::Step Shows() {
    return {[] {}, [this] {
              if (ChooserWindow() == nullptr) return false;
              x_.Sync();
              return true;
            }};
  }
  ChooserScript::Step ClickControl(std::int32_t id, std::function<bool()> shown = [] { return true; }) {
    return {[this, id] {
              const Rect bounds = ControlOnScreen(id);
              x_.Click((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
              x_.Sync();
            },
            std::move(shown)};
  }
  ChooserScript::Step ClickRow(int row) {
    return {[this, row] {
              const Rect list = ControlOnScreen(navhost::kBrowserListID);
              x_.Click(list.left + 40, list.top + row * navhost::kBrowserRowHeight + navhost::kBrowserRowHeight / 2);
              x_.Sync();
            }};
  }
  // A pause of a few turns of the loop, for input sent before to arrive.
  static ChooserScript::Step Settle() {
    auto turns = std::make_shared<int>(10);
    return {[] {}, [turns] { return --*turns <= 0; }};
  }

  HWND tool_ = nullptr;
  std::string savedFolder_;
};

TEST_F(MenuCommandLayoutTest, AChosenLayoutBecomesTheUsersAndTheFolderComesBack) {
  // The user's layout now, and two layouts in the layouts folder: a table
  // with the captured pieces shown, and the one without; a text file the
  // chooser does not list.
  ASSERT_EQ(layoutSaveFile(UserLayout().c_str()), 0);
  const std::string before = ReadWhole(UserLayout());
  ASSERT_FALSE(before.empty());
  mwGetRoomLayout(1)->windows[7].visible = 1;
  mwGetRoomLayout(1)->windows[7].rect = RECT{600, 100, 760, 300};
  ASSERT_EQ(layoutSaveFile(InLayouts("attaque.lay").c_str()), 0);
  mwGetRoomLayout(1)->windows[7].visible = 0;
  ASSERT_EQ(layoutSaveFile(InLayouts("calme.lay").c_str()), 0);
  HANDLE text = CreateFileA(InLayouts("notes.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(text);

  {
    // Rows: attaque.lay, calme.lay (notes.txt is not listed).
    ChooserScript script({Shows(), Settle(), ClickRow(0), Settle(), ClickControl(navhost::kActionButtonID)});
    EXPECT_EQ(genericMenuHandler(hWndApp, 40165, 0), 1);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(ReadWhole(UserLayout()), ReadWhole(InLayouts("attaque.lay"))) << "the chosen layout is the user's";
  EXPECT_EQ(ReadWhole(BackupLayout()), before) << "the user's layout kept as the backup";
  EXPECT_EQ(mwGetRoomLayout(1)->windows[7].visible, 1) << "and applied";
  EXPECT_EQ(GetCommonFileDlgPath(), kElsewhere);
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_GE(gLayoutNotices, 1) << "the windows told the layout changed";

  // Cancelled: nothing changes, the folder comes back too.
  gLayoutNotices = 0;
  const std::string chosen = ReadWhole(UserLayout());
  {
    ChooserScript script({Shows(), Settle(), ClickRow(1), Settle(), ClickControl(navhost::kCancelButtonID)});
    EXPECT_EQ(genericMenuHandler(hWndApp, 40165, 0), 1);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(ReadWhole(UserLayout()), chosen);
  EXPECT_EQ(GetCommonFileDlgPath(), kElsewhere);
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(gLayoutNotices, 0);
}

TEST_F(MenuCommandLayoutTest, ALayoutIsSavedUnderTheTypedNameAndTheFolderComesBack) {
  mwGetRoomLayout(1)->windows[6].visible = 1;
  mwGetRoomLayout(1)->windows[6].rect = RECT{10, 20, 310, 420};
  {
    ChooserScript script({Shows(), Settle(), ClickControl(navhost::kNameFieldID), Settle(),
                          {[this] {
                             for (char c : std::string("tournoi")) x_.TypeLetter(c);
                             x_.Key("period");
                             for (char c : std::string("lay")) x_.TypeLetter(c);
                             x_.Sync();
                           }},
                          Settle(), ClickControl(navhost::kActionButtonID)});
    EXPECT_EQ(genericMenuHandler(hWndApp, 40166, 0), 1);
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_TRUE(fileExists(InLayouts("tournoi.lay").c_str())) << "saved under the typed name";
  EXPECT_EQ(GetCommonFileDlgPath(), kElsewhere);
  // The saved file holds the layout: applied over another table, it brings
  // the move list back.
  mwGetRoomLayout(1)->windows[6].visible = 0;
  ASSERT_EQ(layoutApplyFile(InLayouts("tournoi.lay").c_str()), 0);
  EXPECT_EQ(mwGetRoomLayout(1)->windows[6].visible, 1);
}

}  // namespace
