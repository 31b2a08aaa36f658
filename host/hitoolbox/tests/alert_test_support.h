// Driving standard alerts from a test: each alert, once it is in front, gets
// the next of a list of actions (clicks and keys injected as the screen
// hands them over), run from a timer inside the alert's own modal loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "Dialogs.h"
#include "HostInput.h"
#include "MacWindows.h"

namespace alerttest {

// Mac key codes of the US layout.
constexpr std::uint16_t kKeyReturn = 36, kKeyEscape = 53, kKeyOption = 58;

// The string in UTF-8; released.
inline std::string Utf8(CFStringRef string) {
  if (string == nullptr) return {};
  CFIndex length = 0;
  const CFRange all{0, CFStringGetLength(string)};
  CFStringGetBytes(string, all, kCFStringEncodingUTF8, '?', false, nullptr, 0, &length);
  std::string text(static_cast<size_t>(length), '\0');
  CFStringGetBytes(string, all, kCFStringEncodingUTF8, '?', false, reinterpret_cast<UInt8*>(text.data()), length, &length);
  CFRelease(string);
  return text;
}

inline std::string TitleOf(ControlRef control) {
  CFStringRef title = nullptr;
  if (CopyControlTitleAsCFString(control, &title) != noErr) return {};
  return Utf8(title);
}

// The window's controls of one kind, in the order they were made.
inline std::vector<ControlRef> ControlsOfKind(WindowRef window, OSType wanted) {
  std::vector<ControlRef> controls;
  ControlRef root = nullptr;
  std::uint16_t count = 0;
  if (GetRootControl(window, &root) != noErr || CountSubControls(root, &count) != noErr) return controls;
  for (std::uint16_t index = 1; index <= count; ++index) {
    ControlRef control = nullptr;
    ControlKind kind{};
    if (GetIndexedSubControl(root, index, &control) == noErr && GetControlKind(control, &kind) == noErr &&
        kind.kind == wanted) {
      controls.push_back(control);
    }
  }
  return controls;
}

inline std::vector<ControlRef> Buttons(WindowRef window) { return ControlsOfKind(window, kControlKindPushButton); }

// The texts of the window's static texts (the message, then the
// explanation), in UTF-8.
inline std::vector<std::string> StaticTexts(WindowRef window) {
  std::vector<std::string> texts;
  for (ControlRef control : ControlsOfKind(window, kControlKindStaticText)) {
    CFStringRef text = nullptr;
    GetControlData(control, 0, kControlStaticTextCFStringTag, sizeof text, &text, nullptr);
    texts.push_back(Utf8(text));
  }
  return texts;
}

inline std::vector<std::string> ButtonTitles(WindowRef window) {
  std::vector<std::string> titles;
  for (ControlRef button : Buttons(window)) titles.push_back(TitleOf(button));
  return titles;
}

inline ControlRef FindButton(WindowRef window, const std::string& title) {
  for (ControlRef button : Buttons(window)) {
    if (TitleOf(button) == title) return button;
  }
  return nullptr;
}

// A click in the middle of the control.
inline void ClickControl(ControlRef control) {
  Rect content{}, bounds{};
  GetWindowBounds(GetControlOwner(control), kWindowContentRgn, &content);
  GetControlBounds(control, &bounds);
  const CGPoint where{static_cast<CGFloat>(content.left + (bounds.left + bounds.right) / 2),
                      static_cast<CGFloat>(content.top + (bounds.top + bounds.bottom) / 2)};
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kDown, where, CGPoint{0, 0}});
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kUp, where, CGPoint{0, 0}});
}

inline void ClickButton(WindowRef window, const std::string& title) {
  if (ControlRef button = FindButton(window, title)) ClickControl(button);
}

inline void Key(carbonhost::KeyAction action, std::uint16_t code) { carbonhost::TranslateKeyInput({action, code}); }

inline void PressKey(std::uint16_t code) {
  Key(carbonhost::KeyAction::kDown, code);
  Key(carbonhost::KeyAction::kUp, code);
}

// Runs one action on each alert that comes to the front, in order, while
// it lives; the actions see the alert's window.
class AlertScript {
 public:
  using Action = std::function<void(WindowRef alert)>;

  explicit AlertScript(std::vector<Action> actions) : actions_(std::move(actions)) {
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Fire, this, &timer_);
  }
  ~AlertScript() { RemoveEventLoopTimer(timer_); }
  AlertScript(const AlertScript&) = delete;
  AlertScript& operator=(const AlertScript&) = delete;

  size_t ActionsRun() const { return next_; }

 private:
  // Marks the alerts already acted on, so that an alert made later at the
  // same address is still new.
  static constexpr OSType kCreator = 0x74657374, kTag = 0x646F6E65;  // "test", "done"

  static void Fire(EventLoopTimerRef timer, void* self) {
    auto* script = static_cast<AlertScript*>(self);
    WindowRef front = FrontWindow();
    WindowClass windowClass = 0;
    std::uint32_t size = 0;
    const bool isAlert = front != nullptr && GetWindowClass(front, &windowClass) == noErr &&
                         (windowClass == kAlertWindowClass || windowClass == kMovableAlertWindowClass);
    if (isAlert && GetWindowPropertySize(front, kCreator, kTag, &size) != noErr) {
      const bool done = true;
      SetWindowProperty(front, kCreator, kTag, sizeof done, &done);
      script->actions_[script->next_++](front);
    }
    if (script->next_ < script->actions_.size()) SetEventLoopTimerNextFireTime(timer, 0);
  }

  std::vector<Action> actions_;
  size_t next_ = 0;
  EventLoopTimerRef timer_ = nullptr;
};

}  // namespace alerttest
