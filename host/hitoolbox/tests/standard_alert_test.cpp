// Standard alerts: their buttons, which one each key and click reports,
// their layout and their look.
#include <algorithm>

#include "alert_test_support.h"
#include "window_test_support.h"

namespace {

using alerttest::AlertScript;

// Base for the alert tests. RunStandardAlert does not return until a button is pressed, so
// whatever a test does to an alert is handed over beforehand as a script's action, and that action
// has to end by pressing a button.
class StandardAlertTest : public wstest::WindowSystemTest {
 protected:
  // Default parameters plus a cancel and an other button: OK is number 1, Cancel 2 and Visit Site
  // 3. No cancel button is named, so a test that wants Escape to work sets cancelButton itself.
  static AlertStdCFStringAlertParamRec ThreeButtons() {
    AlertStdCFStringAlertParamRec param{};
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    param.movable = true;
    param.cancelText = kAlertDefaultCancelText;
    param.otherText = CFSTR("Visit Site");
    return param;
  }
  // Makes and runs the alert, the script acting on it; the button reported.
  static DialogItemIndex Run(const AlertStdCFStringAlertParamRec& param, AlertScript::Action action,
                             AlertType type = kAlertStopAlert, CFStringRef message = CFSTR("The board is missing."),
                             CFStringRef explanation = CFSTR("Install the program again.")) {
    DialogRef alert = nullptr;
    EXPECT_EQ(CreateStandardAlert(type, message, explanation, &param, &alert), noErr);
    // The script must exist before the alert runs, as nothing after RunStandardAlert is reached
    // while the alert is up.
    AlertScript script({std::move(action)});
    // Not a button number, so a run that reports nothing cannot pass for a press.
    DialogItemIndex item = -1;
    EXPECT_EQ(RunStandardAlert(alert, nullptr, &item), noErr);
    // Makes sure that the result came from the action.
    EXPECT_EQ(script.ActionsRun(), 1u);
    return item;
  }
};

TEST_F(StandardAlertTest, EachButtonReportsItsNumber) {
  // The name appears in the failure message, since one loop runs all the cases.
  struct Case {
    const char* name;
    AlertScript::Action action;
    DialogItemIndex expected;
  };
  const Case cases[] = {
      {"click OK", [](WindowRef alert) { alerttest::ClickButton(alert, "OK"); }, 1},
      {"click Cancel", [](WindowRef alert) { alerttest::ClickButton(alert, "Cancel"); }, 2},
      {"click other", [](WindowRef alert) { alerttest::ClickButton(alert, "Visit Site"); }, 3},
      {"Return", [](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); }, 1},
      // No button is named the cancel button: Escape does nothing.
      {"Escape, then Return",
       [](WindowRef) {
         // Had Escape pressed Cancel, the alert would have ended with 2 before Return could count.
         alerttest::PressKey(alerttest::kKeyEscape);
         alerttest::PressKey(alerttest::kKeyReturn);
       },
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(ThreeButtons(), c.action), c.expected) << c.name;
}

// Buttons are dialog items numbered from 1. This alert has no text for the other button, so item 3
// does not exist, and asking for it also clears the result, which still held the Cancel button.
TEST_F(StandardAlertTest, ButtonsCanBeReachedByTheirNumbers) {
  AlertStdCFStringAlertParamRec param{};
  GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
  param.cancelText = kAlertDefaultCancelText;
  DialogRef alert = nullptr;
  ASSERT_EQ(CreateStandardAlert(kAlertNoteAlert, CFSTR("Saved."), nullptr, &param, &alert), noErr);
  ControlRef button = nullptr;
  ASSERT_EQ(GetDialogItemAsControl(alert, kAlertStdAlertOKButton, &button), noErr);
  EXPECT_EQ(alerttest::TitleOf(button), "OK");
  ASSERT_EQ(GetDialogItemAsControl(alert, kAlertStdAlertCancelButton, &button), noErr);
  EXPECT_EQ(alerttest::TitleOf(button), "Cancel");
  EXPECT_EQ(GetDialogItemAsControl(alert, kAlertStdAlertOtherButton, &button), errItemNotControl);
  EXPECT_EQ(button, nullptr);
  EXPECT_EQ(GetDialogItemAsControl(alert, 0, &button), errItemNotControl);
  // This alert was not made through Run, so it needs a script of its own to be ended.
  AlertScript script({[](WindowRef window) { alerttest::ClickButton(window, "OK"); }});
  DialogItemIndex item = 0;
  EXPECT_EQ(RunStandardAlert(alert, nullptr, &item), noErr);
  EXPECT_EQ(item, kAlertStdAlertOKButton);
}

// Escape and Return follow the parameters, not fixed buttons: with cancelButton set to 2 Escape
// reports 2, and with defaultButton set to 3 Return reports 3 instead of 1.
TEST_F(StandardAlertTest, EscapePressesTheNamedCancelButtonAndADefaultButtonCanBeChosen) {
  AlertStdCFStringAlertParamRec param = ThreeButtons();
  param.cancelButton = kAlertStdAlertCancelButton;
  EXPECT_EQ(Run(param, [](WindowRef) { alerttest::PressKey(alerttest::kKeyEscape); }), 2);
  param.defaultButton = kAlertStdAlertOtherButton;
  EXPECT_EQ(Run(param, [](WindowRef) { alerttest::PressKey(alerttest::kKeyReturn); }), 3);
}

// A null text drops the cancel and other buttons, but the default button falls back to "OK", so
// there is still a way to end the alert.
TEST_F(StandardAlertTest, ButtonsWithoutTextAreLeftOutButTheDefaultOneStays) {
  AlertStdCFStringAlertParamRec param{};
  GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
  param.defaultText = nullptr;
  std::vector<std::string> titles;
  EXPECT_EQ(Run(param, [&](WindowRef alert) {
              // Read while the alert is up, before the click ends it.
              titles = alerttest::ButtonTitles(alert);
              alerttest::ClickButton(alert, "OK");
            }),
            1);
  EXPECT_EQ(titles, std::vector<std::string>{"OK"});
  param = ThreeButtons();
  param.defaultText = CFSTR("Quit");
  // The default texts stand for the stock titles, here "Don't Save"; the titles come in the order
  // of the item numbers.
  param.otherText = kAlertDefaultOtherText;
  EXPECT_EQ(Run(param, [&](WindowRef alert) {
              titles = alerttest::ButtonTitles(alert);
              alerttest::PressKey(alerttest::kKeyReturn);
            }),
            1);
  EXPECT_EQ(titles, (std::vector<std::string>{"Quit", "Cancel", "Don't Save"}));
}

TEST_F(StandardAlertTest, LongTextsWrapAndTheAlertGrows) {
  struct Shown {
    int height = 0;
    std::string text;
  };
  // Runs a plain alert with the given message and takes its height and its first static text
  // before Return closes it. There is no explanation, so any difference in height comes from the
  // message alone.
  auto show = [](CFStringRef message) {
    Shown shown;
    Run(ThreeButtons(),
        [&](WindowRef alert) {
          Rect content{};
          GetWindowBounds(alert, kWindowContentRgn, &content);
          shown.height = content.bottom - content.top;
          shown.text = alerttest::StaticTexts(alert).at(0);
          alerttest::PressKey(alerttest::kKeyReturn);
        },
        kAlertPlainAlert, message, nullptr);
    return shown;
  };
  const Shown brief = show(CFSTR("Short."));
  const Shown wrapped = show(CFSTR("A message long enough to need several lines in an alert of this width, and then "
                                   "some more words, Averylongwordwithoutanyspacesthatmustbebrokensomewhereinthemiddle."));
  // Lines are parted by '\r', so there is one more line than there are breaks. With 4 lines, for
  // example, the wrapped alert must be 15 * 3 = 45 taller than the one-line alert.
  const auto lines = static_cast<int>(std::count(wrapped.text.begin(), wrapped.text.end(), '\r')) + 1;
  EXPECT_GE(lines, 3);
  EXPECT_EQ(wrapped.height - brief.height, 15 * (lines - 1));
  EXPECT_EQ(brief.text, "Short.");
  // Breaks fall at spaces, which are dropped; the long word is cut.
  EXPECT_EQ(wrapped.text.find(" \r"), std::string::npos);
  // The long word is broken somewhere after its first 13 letters, not at its start.
  EXPECT_NE(wrapped.text.find("Averylongword"), std::string::npos);
}

// 20000 letters without a space followed by 100 line breaks try both ways of getting too many
// lines. Fifty lines have 49 breaks between them.
TEST_F(StandardAlertTest, HugeTextsAreCutToFiftyLines) {
  std::u16string huge(20000, u'w');
  for (int i = 0; i < 100; ++i) huge += u"\r";
  CFStringRef text = CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(huge.data()),
                                                  static_cast<CFIndex>(huge.size()));
  std::string shown;
  Run(ThreeButtons(),
      [&](WindowRef alert) {
        shown = alerttest::StaticTexts(alert).at(0);
        alerttest::PressKey(alerttest::kKeyReturn);
      },
      kAlertPlainAlert, text, nullptr);
  // The test owns the created string and lets go of it once the alert has finished with it.
  CFRelease(text);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\r'), 49);
}

TEST_F(StandardAlertTest, TheAlertShowsItsIconTextAndDefaultButton) {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  Rect content{}, structure{}, okBounds{};
  Run(ThreeButtons(), [&](WindowRef alert) {
    // The pixels cover the whole window with its frame, and have to be taken while the alert is
    // still up.
    pixels = wshost::WindowPixels(alert, &width, &height);
    GetWindowBounds(alert, kWindowContentRgn, &content);
    GetWindowBounds(alert, kWindowStructureRgn, &structure);
    GetControlBounds(alerttest::FindButton(alert, "OK"), &okBounds);
    alerttest::PressKey(alerttest::kKeyReturn);
  });
  // Stops the test here, as the lookups below would index an empty vector.
  ASSERT_FALSE(pixels.empty());
  const int dx = content.left - structure.left, dy = content.top - structure.top;
  // Takes content coordinates and shifts them by the frame's width at the left and top; with a 22
  // high title bar, content row 25 is pixel row 47. The mask drops the top byte and keeps the
  // colour.
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>((y + dy) * width + x + dx)] & 0xFFFFFFu; };
  EXPECT_EQ(at(24, 40) >> 16, 0xCCu);  // the stop icon's red disc
  EXPECT_EQ(at(okBounds.left, okBounds.top + 10), 0x3D7FC4u);  // the default button's blue frame
  int dark = 0;
  // Counts dark pixels along one row through the text, starting at x 64, to the right of the icon.
  // The comparison is on the colour as one number, so the red byte weighs most.
  for (int x = 64; x < 400; ++x) dark += at(x, 16 + 9) < 0x404040u ? 1 : 0;
  EXPECT_GT(dark, 10);  // the message's first line
  // A movable alert has a title bar and sits in the upper third of the screen.
  EXPECT_EQ(dy, 22);
  EXPECT_LT(structure.top, 800 / 3);
}

// Each call has one thing wrong with it. The help button is set last so that the two refusals
// before it have their own causes: no place for the result, and a type one past the last,
// kAlertPlainAlert.
TEST_F(StandardAlertTest, BadParametersAreRefused) {
  DialogRef alert = nullptr;
  AlertStdCFStringAlertParamRec param = ThreeButtons();
  EXPECT_EQ(CreateStandardAlert(kAlertStopAlert, CFSTR("x"), nullptr, &param, nullptr), paramErr);
  EXPECT_EQ(CreateStandardAlert(4, CFSTR("x"), nullptr, &param, &alert), paramErr);
  param.helpButton = true;
  EXPECT_EQ(CreateStandardAlert(kAlertStopAlert, CFSTR("x"), nullptr, &param, &alert), paramErr);
  EXPECT_EQ(alert, nullptr);
  EXPECT_EQ(GetStandardAlertDefaultParams(&param, 2), paramErr);
  EXPECT_EQ(RunStandardAlert(nullptr, nullptr, nullptr), paramErr);
}

}  // namespace
