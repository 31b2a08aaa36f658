// Driving the open and save dialogs as a user would: a scratch folder
// tree, and scripts of clicks and keys that run one step at a time
// whenever the event loop has nothing left to do (so a step sees what the
// steps before it did, also inside a dialog's own modal loop).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CFURL.h"
#include "Navigation.h"
#include "window_test_support.h"

namespace navtest {

using carbonhost::KeyAction;
using carbonhost::MouseAction;

// Mac key codes of the US layout.
constexpr std::uint16_t kKeyReturn = 36, kKeyEscape = 53, kKeyBackspace = 51, kKeyCommand = 55, kKeyDown = 125,
                        kKeyUp = 126;

inline std::uint16_t KeyCodeOf(char c) {
  static const std::string kLetters = "asdfhgzxcv\x01" "bqweryt123465=97-80]ou[ip\x01" "lj'k;\\,/nm.";
  const size_t at = kLetters.find(c);
  return at == std::string::npos ? 49 : static_cast<std::uint16_t>(at);  // 49: the space bar
}

// The dialog's window: the frontmost one holding the dialog's action button.
inline WindowRef DialogWindow() {
  for (WindowRef window = FrontWindow(); window != nullptr; window = GetNextWindowOfClass(window, kAllWindowClasses, true)) {
    HIViewRef found = nullptr;
    if (HIViewFindByID(HIViewGetRoot(window), ControlID{navhost::kControlSignature, navhost::kActionButtonID}, &found) ==
        noErr) {
      return window;
    }
  }
  return nullptr;
}

inline ControlRef DialogControl(std::int32_t id, WindowRef window = nullptr) {
  if (window == nullptr) window = FrontWindow();
  HIViewRef found = nullptr;
  HIViewFindByID(HIViewGetRoot(window), ControlID{navhost::kControlSignature, id}, &found);
  return found;
}

// A control's rectangle in global coordinates.
inline Rect GlobalBounds(ControlRef control) {
  Rect bounds{}, content{};
  GetControlBounds(control, &bounds);
  GetWindowBounds(GetControlOwner(control), kWindowContentRgn, &content);
  return Rect{static_cast<std::int16_t>(bounds.top + content.top), static_cast<std::int16_t>(bounds.left + content.left),
              static_cast<std::int16_t>(bounds.bottom + content.top),
              static_cast<std::int16_t>(bounds.right + content.left)};
}

inline void Mouse(MouseAction action, float x, float y) {
  carbonhost::TranslateMouseInput({action, CGPoint{x, y}, CGPoint{0, 0}});
}

// Clicks at a global point; the clock moves on first, so that separate
// clicks never make a double click.
inline void ClickAt(float x, float y, int clicks = 1) {
  cftest::FakeTimerClock::Advance(std::chrono::seconds(2));
  for (int i = 0; i < clicks; ++i) {
    Mouse(MouseAction::kDown, x, y);
    Mouse(MouseAction::kUp, x, y);
  }
}

// Clicks the middle of the front window's control of that id.
inline void ClickControl(std::int32_t id) {
  ControlRef control = DialogControl(id);
  ASSERT_NE(control, nullptr) << "no control " << id;
  const Rect bounds = GlobalBounds(control);
  ClickAt((bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f);
}

// Clicks the row of the browser (0: the top row shown).
inline void ClickRow(int row, int clicks = 1) {
  ControlRef browser = DialogControl(navhost::kBrowserListID, DialogWindow());
  ASSERT_NE(browser, nullptr);
  const Rect bounds = GlobalBounds(browser);
  ClickAt(bounds.left + 40.0f, bounds.top + row * navhost::kBrowserRowHeight + navhost::kBrowserRowHeight / 2.0f,
          clicks);
}

// Presses a pop-up button and releases the mouse on its item (from 1).
inline void ChoosePopupItem(std::int32_t id, int item) {
  ControlRef popup = DialogControl(id, DialogWindow());
  ASSERT_NE(popup, nullptr);
  const Rect bounds = GlobalBounds(popup);
  const float x = bounds.left + 20.0f;
  const float itemY = bounds.bottom + 2.0f + (item - 1) * 18.0f + 9.0f;  // the menu's rows hang below the button
  cftest::FakeTimerClock::Advance(std::chrono::seconds(2));
  Mouse(MouseAction::kDown, x, (bounds.top + bounds.bottom) / 2.0f);
  Mouse(MouseAction::kMoved, x, itemY);
  Mouse(MouseAction::kUp, x, itemY);
}

inline void Key(std::uint16_t code) {
  carbonhost::TranslateKeyInput({KeyAction::kDown, code});
  carbonhost::TranslateKeyInput({KeyAction::kUp, code});
}

inline void CommandKey(std::uint16_t code) {
  carbonhost::TranslateKeyInput({KeyAction::kDown, kKeyCommand});
  Key(code);
  carbonhost::TranslateKeyInput({KeyAction::kUp, kKeyCommand});
}

inline void Type(const std::string& text) {
  for (char c : text) Key(KeyCodeOf(c));
}

// Steps that run one by one, each when the event loop is idle. Once the
// steps are used up, a dialog still waiting in a modal loop is a failure:
// the loop is ended so that the test does not hang.
class Script {
 public:
  explicit Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Fire, this, &timer_);
  }
  ~Script() { RemoveEventLoopTimer(timer_); }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  bool Finished() const { return next_ >= steps_.size(); }

 private:
  static void Fire(EventLoopTimerRef timer, void* self) {
    auto* script = static_cast<Script*>(self);
    if (script->next_ < script->steps_.size()) {
      script->steps_[script->next_++]();
    } else if (WindowRef window = FrontWindow(); window != nullptr && !script->gaveUp_) {
      script->gaveUp_ = true;
      ADD_FAILURE() << "the script ended with a modal window still open";
      QuitAppModalLoopForWindow(window);
    }
    SetEventLoopTimerNextFireTime(timer, 0);
  }

  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  bool gaveUp_ = false;
  EventLoopTimerRef timer_ = nullptr;
};

// A file reference of a POSIX path.
inline FSRef RefOf(const std::string& posixPath) {
  FSRef ref{};
  CFStringRef path = CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(posixPath.data()),
                                             static_cast<CFIndex>(posixPath.size()), kCFStringEncodingUTF8, false);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
  EXPECT_TRUE(CFURLGetFSRef(url, &ref)) << posixPath;
  CFRelease(url);
  CFRelease(path);
  return ref;
}
// The POSIX path of a file reference.
inline std::string PathOf(const FSRef& ref) {
  CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
  if (url == nullptr) return {};
  UInt8 buffer[4096] = {};
  CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer);
  CFRelease(url);
  return reinterpret_cast<const char*>(buffer);
}
// Makes the dialog show the folder (as a start-event handler does).
inline OSStatus SetLocation(NavDialogRef dialog, const std::string& posixPath) {
  const FSRef folder = RefOf(posixPath);
  AEDesc desc{typeNull, nullptr};
  AECreateDesc(typeFSRef, &folder, sizeof folder, &desc);
  const OSStatus status = NavCustomControl(dialog, kNavCtlSetLocation, &desc);
  AEDisposeDesc(&desc);
  return status;
}

// A folder tree in a scratch folder per test, and a screen with input
// routed to the windows.
class NavDialogTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    wstest::WindowSystemTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "navigation-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern).string();
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
    wstest::WindowSystemTest::TearDown();
  }

  std::string Path(const std::string& relative = "") const { return relative.empty() ? root_ : root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes = "x") const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string root_;
};

}  // namespace navtest
