// Driving the print dialogs as a user would: clicks on their controls,
// items chosen from their pop-ups, text typed into their fields, and
// application-modal dialogs run with a script acting inside their loop.
#pragma once

#include <utility>

#include "Controls.h"
#include "print_test_support.h"

namespace printtest {

using carbonhost::KeyAction;
using carbonhost::MouseAction;

constexpr std::uint16_t kKeyA = 0, kKeyEscape = 53, kKeyCommand = 55, kKeyShift = 56;

// The Mac key code of a character on the US layout, and whether it takes Shift.
inline std::pair<std::uint16_t, bool> KeyOf(char c) {
  static const std::string kPlain = "asdfhgzxcv?bqweryt123465=97-80]ou[ip?lj'k;\\,/nm.? `";
  static const std::string kShifted = "ASDFHGZXCV?BQWERYT!@#$^%+(&_*)}OU{IP?LJ\"K:|<?NM>? ~";
  if (const size_t at = kPlain.find(c); at != std::string::npos && c != '?') return {static_cast<std::uint16_t>(at), false};
  if (const size_t at = kShifted.find(c); at != std::string::npos) return {static_cast<std::uint16_t>(at), true};
  ADD_FAILURE() << "no key types " << c;
  return {49, false};
}
// The rows of a pop-up button's menu, as the window system draws them.
constexpr int kMenuRowHeight = 18;

class PrintDialogTest : public PrintTest {
 protected:
  static ControlRef Find(WindowRef dialog, std::int32_t id) {
    HIViewRef view = nullptr;
    EXPECT_EQ(HIViewFindByID(HIViewGetRoot(dialog), ControlID{kPMDialogControlSignature, id}, &view), noErr) << id;
    return view;
  }
  // A control's bounds on the screen.
  static Rect OnScreen(WindowRef dialog, std::int32_t id) {
    Rect bounds{}, content{};
    GetControlBounds(Find(dialog, id), &bounds);
    GetWindowBounds(dialog, kWindowContentRgn, &content);
    return Rect{static_cast<short>(bounds.top + content.top), static_cast<short>(bounds.left + content.left),
                static_cast<short>(bounds.bottom + content.top), static_cast<short>(bounds.right + content.left)};
  }
  static void ClickControl(WindowRef dialog, std::int32_t id) {
    const Rect bounds = OnScreen(dialog, id);
    Click((bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f);
  }
  // Presses the pop-up button and releases on the item of its menu.
  static void ChooseItem(WindowRef dialog, std::int32_t id, int item) {
    const Rect bounds = OnScreen(dialog, id);
    const float x = bounds.left + 20.0f;
    const float y = static_cast<float>(bounds.bottom + 2 + (item - 1) * kMenuRowHeight + kMenuRowHeight / 2);
    Mouse(MouseAction::kDown, x, bounds.top + 5.0f);
    Mouse(MouseAction::kMoved, x, y);
    Mouse(MouseAction::kUp, x, y);
  }
  static void CommandKey(std::uint16_t code) {
    carbonhost::TranslateKeyInput({KeyAction::kDown, kKeyCommand});
    Key(code);
    carbonhost::TranslateKeyInput({KeyAction::kUp, kKeyCommand});
  }
  static void Key(std::uint16_t code) {
    carbonhost::TranslateKeyInput({KeyAction::kDown, code});
    carbonhost::TranslateKeyInput({KeyAction::kUp, code});
  }
  // Replaces the field's text by typing (ASCII on the US layout).
  static void TypeInto(WindowRef dialog, std::int32_t id, const std::string& text) {
    ClickControl(dialog, id);
    CommandKey(kKeyA);
    for (char c : text) {
      const auto [code, shifted] = KeyOf(c);
      if (shifted) carbonhost::TranslateKeyInput({KeyAction::kDown, kKeyShift});
      Key(code);
      if (shifted) carbonhost::TranslateKeyInput({KeyAction::kUp, kKeyShift});
    }
  }

  // Runs the call, which opens an application-modal dialog; the script
  // acts on the dialog from inside its modal loop. The loop is ended
  // after the script in any case, so that a dialog that failed to close
  // fails the test instead of hanging it.
  OSStatus RunModal(const std::function<void(WindowRef)>& script, const std::function<OSStatus()>& call) {
    struct Run {
      const std::function<void(WindowRef)>* script;
      WindowRef dialog = nullptr;
      static void Fire(EventLoopTimerRef, void* data) {
        auto* run = static_cast<Run*>(data);
        run->dialog = FrontWindow();
        (*run->script)(run->dialog);
        DispatchAll();
        QuitAppModalLoopForWindow(run->dialog);
      }
    } run{&script};
    EventLoopTimerRef timer = nullptr;
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Run::Fire, &run, &timer);
    const OSStatus status = call();
    RemoveEventLoopTimer(timer);
    EXPECT_FALSE(IsValidWindowPtr(run.dialog)) << "the dialog stays after the call";
    return status;
  }

  OSStatus PageSetup(const std::function<void(WindowRef)>& script, Boolean* accepted) {
    return RunModal(script, [&] { return PMSessionPageSetupDialog(session_, format_, accepted); });
  }
  OSStatus Print(const std::function<void(WindowRef)>& script, Boolean* accepted) {
    return RunModal(script, [&] { return PMSessionPrintDialog(session_, settings_, format_, accepted); });
  }
};

}  // namespace printtest
