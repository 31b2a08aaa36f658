// The standard controls: creation and their data, clicks, drags, typing,
// focus, default buttons, pop-up menus and the state-change events.
#include <cstring>
#include <string>

#include "Controls.h"
#include "controls_test_support.h"

namespace {

using carbonhost::KeyAction;
using carbonhost::MouseAction;

// Mac key codes of the US layout.
constexpr std::uint16_t kKeyA = 0, kKeyB = 11, kKeyC = 8, kKeyV = 9, kKeyReturn = 36, kKeyBackspace = 51,
                        kKeyEscape = 53, kKeyCommand = 55, kKeyLeft = 123;

// Keys and mouse actions go in as raw input and take effect at the next DispatchAll, so a test can
// queue a whole sequence and check only its result. Points are in the window's content, x first,
// while a Rect lists top, left, bottom, right.
class ControlsTest : public wstest::ControlWindowTest {
 protected:
  // The Command key goes down before the key and up after it, so both events of the key carry the
  // modifier. Nothing is dispatched here; the caller does that, often after more keys.
  static void CommandKey(std::uint16_t code) {
    carbonhost::TranslateKeyInput({KeyAction::kDown, kKeyCommand});
    Key(code);
    carbonhost::TranslateKeyInput({KeyAction::kUp, kKeyCommand});
  }

  // The string that GetControlData hands out belongs to the caller and is released here. Each
  // UTF-16 unit is narrowed to one char, so the result is right for ASCII text alone; a null
  // string reads as empty.
  static std::string Text(ControlRef field) {
    CFStringRef text = nullptr;
    std::int32_t size = 0;
    EXPECT_EQ(GetControlData(field, 0, kControlEditTextCFStringTag, sizeof text, &text, &size), noErr);
    std::string utf8;
    for (CFIndex i = 0; text != nullptr && i < CFStringGetLength(text); ++i) {
      utf8 += static_cast<char>(CFStringGetCharacterAtIndex(text, i));
    }
    if (text != nullptr) CFRelease(text);
    return utf8;
  }
};

TEST_F(ControlsTest, CheckBoxTogglesOnClickAndHits) {
  ControlRef box = nullptr;
  // This spans x 10 to 200 and y 10 to 30, so the clicks at (15, 20) land in it.
  const Rect bounds{10, 10, 30, 200};
  ASSERT_EQ(CreateCheckBoxControl(window_, &bounds, CFSTR("Sound"), 0, true, &box), noErr);
  wstest::Recorder hits(GetControlEventTarget(box), {{kEventClassControl, kEventControlHit}});
  ClickAt(15, 20);
  EXPECT_EQ(GetControl32BitValue(box), 1);
  ClickAt(15, 20);
  EXPECT_EQ(GetControl32BitValue(box), 0);
  // One hit for each click, whether it turned the box on or off.
  ASSERT_EQ(hits.seen.size(), 2u);
  ClickAt(300, 300);  // outside every control
  EXPECT_EQ(hits.seen.size(), 2u);
}

TEST_F(ControlsTest, ReleaseOutsideLeavesTheBoxAlone) {
  ControlRef box = nullptr;
  const Rect bounds{10, 10, 30, 200};
  ASSERT_EQ(CreateCheckBoxControl(window_, &bounds, CFSTR("Sound"), 0, true, &box), noErr);
  Mouse(MouseAction::kDown, X(15), Y(20));
  // Moving down to y 200 leaves the box, whose bottom is at 30. The press must then count for
  // nothing: the value stays 0, and the highlight of the press is gone as well.
  Mouse(MouseAction::kMoved, X(15), Y(200));
  Mouse(MouseAction::kUp, X(15), Y(200));
  DispatchAll();
  EXPECT_EQ(GetControl32BitValue(box), 0);
  EXPECT_EQ(GetControlHilite(box), 0);
}

TEST_F(ControlsTest, ValuesStayInTheRangeAndChangesAreAnnounced) {
  ControlRef slider = nullptr;
  const Rect bounds{10, 10, 40, 210};
  ASSERT_EQ(CreateSliderControl(window_, &bounds, 5, 0, 10, 0, 0, true, nullptr, &slider), noErr);
  // The recorder is installed after the control is created, so it holds just the events caused by
  // the calls below.
  wstest::Recorder changes(GetControlEventTarget(slider), {{kEventClassControl, kEventControlValueFieldChanged},
                                                           {kEventClassControl, kEventControlEnabledStateChanged},
                                                           {kEventClassControl, kEventControlVisibilityChanged},
                                                           {kEventClassControl, kEventControlTitleChanged}});
  // The range is 0 to 10 and the value starts at 5, so 99 is pinned to 10 and -99 to 0. Both calls
  // really change the value, and each is announced once.
  SetControl32BitValue(slider, 99);
  EXPECT_EQ(GetControl32BitValue(slider), 10);
  SetControl32BitValue(slider, -99);
  EXPECT_EQ(GetControl32BitValue(slider), 0);
  DisableControl(slider);
  HIViewSetVisible(slider, false);
  SetControlTitleWithCFString(slider, CFSTR("Volume"));
  // The whole list is compared, so a missing, doubled or reordered event fails the test, as does
  // one sent for another control.
  const std::vector<wstest::Seen> expected{{kEventClassControl, kEventControlValueFieldChanged, slider},
                                           {kEventClassControl, kEventControlValueFieldChanged, slider},
                                           {kEventClassControl, kEventControlEnabledStateChanged, slider},
                                           {kEventClassControl, kEventControlVisibilityChanged, slider},
                                           {kEventClassControl, kEventControlTitleChanged, slider}};
  EXPECT_EQ(changes.seen, expected);
}

// The action is a plain function with no context argument, so it counts in a global, which the
// test sets to 0 before the drag.
int gActions = 0;
void CountAction(ControlRef, ControlPartCode) { ++gActions; }

TEST_F(ControlsTest, SliderFollowsTheDragAndCallsItsAction) {
  ControlRef slider = nullptr;
  const Rect bounds{10, 10, 40, 210};  // 200 wide: the thumb travels from 5 to 195
  ASSERT_EQ(CreateSliderControl(window_, &bounds, 0, 0, 190, 0, 0, true, &CountAction, &slider), noErr);
  gActions = 0;
  // The press is at 5 within the slider (15 less its left edge, 10), the start of the thumb's
  // travel, so the value is still 0 there.
  Mouse(MouseAction::kDown, X(15), Y(25));
  Mouse(MouseAction::kMoved, X(60), Y(25));
  Mouse(MouseAction::kMoved, X(110), Y(25));
  Mouse(MouseAction::kUp, X(110), Y(25));
  DispatchAll();
  // The drag ends at 110, which is 100 within the slider. Less the 5 where the travel starts, that
  // is 95, and 190 pixels of travel for 190 values make it the value 95.
  EXPECT_EQ(GetControl32BitValue(slider), 95);
  // Two moves, two calls: neither the press nor the release adds one.
  EXPECT_EQ(gActions, 2);
}

TEST_F(ControlsTest, TabsTakeTheClickedTabAndKeepTheirNames) {
  ControlTabEntry entries[] = {{nullptr, CFSTR("One"), true}, {nullptr, CFSTR("Two"), true}};
  ControlRef tabs = nullptr;
  const Rect bounds{10, 10, 300, 500};
  ASSERT_EQ(CreateTabsControl(window_, &bounds, 0, 0, 2, entries, &tabs), noErr);
  // The maximum was passed as 0 and becomes the number of tabs. Values and part codes count tabs
  // from 1, so part 2 below is "Two".
  EXPECT_EQ(GetControl32BitMaximum(tabs), 2);
  ControlTabInfoRec info{};
  ASSERT_EQ(GetControlData(tabs, 2, kControlTabInfoTag, sizeof info, &info, nullptr), noErr);
  // The name is a Pascal string: its length in the first byte, then the characters with no
  // terminator.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name + 1), info.name[0]), "Two");
  ClickAt(10 + 8 + 50, 20);  // within the second tab (the first is about 40 wide)
  EXPECT_EQ(GetControl32BitValue(tabs), 2);
  info.name[0] = 5;
  std::memcpy(info.name + 1, "Three", 5);
  // There are two tabs, so part 3 names none and the call must be refused, though the record
  // itself is well formed.
  EXPECT_EQ(SetControlData(tabs, 3, kControlTabInfoTag, sizeof info, &info), errInvalidPartCode);
}

TEST_F(ControlsTest, EditFieldTakesFocusAndTyping) {
  ControlRef field = nullptr;
  const Rect bounds{10, 10, 32, 300};
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &bounds, CFSTR("ab"), false, nullptr, &field), noErr);
  ClickAt(250, 20);  // past the text: the caret goes to the end
  ControlRef focus = nullptr;
  ASSERT_EQ(GetKeyboardFocus(window_, &focus), noErr);
  EXPECT_EQ(focus, field);
  // C makes "abc" with the caret at 3. Two Lefts bring it to 1, between a and b, and Backspace
  // removes the a, which leaves "bc" with the caret at 0.
  Key(kKeyC);
  Key(kKeyLeft);
  Key(kKeyLeft);
  Key(kKeyBackspace);
  DispatchAll();
  EXPECT_EQ(Text(field), "bc");
  // Select all and copy take "bc". Left then collapses the selection to its start instead of
  // moving one character, so the paste goes in at 0 and gives "bcbc".
  CommandKey(kKeyA);
  CommandKey(kKeyC);
  Key(kKeyLeft);
  CommandKey(kKeyV);
  DispatchAll();
  EXPECT_EQ(Text(field), "bcbc");
  ControlEditTextSelectionRec selection{};
  ASSERT_EQ(GetControlData(field, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr), noErr);
  // An insertion point is a selection with equal ends. It stands at 2, just after the two pasted
  // characters.
  EXPECT_EQ(selection.selStart, 2);
  EXPECT_EQ(selection.selEnd, 2);
}

TEST_F(ControlsTest, EditFieldRefusesInputPastItsLimit) {
  ControlRef field = nullptr;
  const Rect bounds{10, 10, 32, 300};
  // Ten characters more than a field may hold, so creating the field must already cut the text to
  // the limit.
  const std::string full(static_cast<size_t>(kEditTextLimit) + 10, 'x');
  CFStringRef text = CFStringCreateWithCString(full.c_str(), kCFStringEncodingASCII);
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &bounds, text, false, nullptr, &field), noErr);
  // The test gives up its reference at once, so the text read back later must be kept alive by the
  // field.
  CFRelease(text);
  SetKeyboardFocus(window_, field, kControlEditTextPart);
  Key(kKeyA);
  DispatchAll();
  // The length is still the limit after the typed key, and the last character is still an x: the
  // key neither lengthened the text nor replaced its end.
  EXPECT_EQ(Text(field).size(), static_cast<size_t>(kEditTextLimit));
  EXPECT_EQ(Text(field).back(), 'x');
}

// The filter decides by the character, not the key code. Everything but a "b" passes, Return and
// Escape included, so the buttons can still be reached.
ControlKeyFilterResult BlockB(ControlRef, std::int16_t*, std::int16_t* charCode, std::uint16_t*) {
  return *charCode == 'b' ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
}

TEST_F(ControlsTest, KeyFilterBlocksKeysAndReturnPressesTheDefaultButton) {
  ControlRef field = nullptr, okay = nullptr, cancel = nullptr;
  const Rect fieldBounds{10, 10, 32, 300}, okBounds{50, 10, 70, 90}, cancelBounds{50, 100, 70, 190};
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &fieldBounds, CFSTR(""), false, nullptr, &field), noErr);
  // Return has to leave this field and press the default button; the test also checks that it adds
  // no text.
  const std::uint8_t singleLine = 1;
  SetControlData(field, 0, kControlEditTextSingleLineTag, 1, &singleLine);
  // SetControlData takes the address of a value, so the function pointer needs a variable of its
  // own.
  const ControlKeyFilterUPP filter = &BlockB;
  SetControlData(field, 0, kControlEditTextKeyFilterTag, sizeof filter, &filter);
  ASSERT_EQ(CreatePushButtonControl(window_, &okBounds, CFSTR("OK"), &okay), noErr);
  ASSERT_EQ(CreatePushButtonControl(window_, &cancelBounds, CFSTR("Cancel"), &cancel), noErr);
  SetWindowDefaultButton(window_, okay);
  SetWindowCancelButton(window_, cancel);
  wstest::Recorder okHits(GetControlEventTarget(okay), {{kEventClassControl, kEventControlHit}});
  wstest::Recorder cancelHits(GetControlEventTarget(cancel), {{kEventClassControl, kEventControlHit}});
  SetKeyboardFocus(window_, field, kControlEditTextPart);
  Key(kKeyA);
  Key(kKeyB);
  Key(kKeyReturn);
  Key(kKeyEscape);
  DispatchAll();
  // Of the four keys only A becomes text: B is stopped by the filter, Return hits OK and Escape
  // hits Cancel, once each, although the field has the focus throughout.
  EXPECT_EQ(Text(field), "a");
  EXPECT_EQ(okHits.seen.size(), 1u);
  EXPECT_EQ(cancelHits.seen.size(), 1u);
}

TEST_F(ControlsTest, PopupButtonChoosesFromItsMenu) {
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
  AppendMenuItemTextWithCFString(menu, CFSTR("Small"), 0, 0, nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("Large"), 0, 0, nullptr);
  ControlRef popup = nullptr;
  const Rect bounds{10, 10, 30, 150};
  ASSERT_EQ(CreatePopupButtonControl(window_, &bounds, CFSTR(""), -12345, false, 0, 0, 0, &popup), noErr);
  // The menu is handed over after the button is made, and the button's maximum must then follow
  // the number of items, 2.
  SetControlData(popup, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu);
  ReleaseMenu(menu);  // the button keeps its own reference
  EXPECT_EQ(GetControl32BitMaximum(popup), 2);
  SetControl32BitValue(popup, 1);
  // Press on the button, release on the second row of the menu below it.
  Mouse(MouseAction::kDown, X(20), Y(20));
  // The menu starts 2 pixels below the button's bottom at 30 and its rows are 18 high. One row
  // down and half a row more is y 59, the middle of the second item.
  Mouse(MouseAction::kMoved, X(20), Y(30 + 2 + 18 + 9));
  Mouse(MouseAction::kUp, X(20), Y(30 + 2 + 18 + 9));
  DispatchAll();
  EXPECT_EQ(GetControl32BitValue(popup), 2);
  // A click leaves the menu open until the next release: away from it, nothing.
  Click(X(20), Y(20));
  // The first click opened the menu; this one is far outside it, so it closes with the value
  // unchanged.
  Click(X(400), Y(380));
  DispatchAll();
  EXPECT_EQ(GetControl32BitValue(popup), 2);
  // Clicking an item of the open menu takes it.
  Click(X(20), Y(20));
  // Half a row into the menu, at y 41, is the first item. It is found there although the second
  // item is the current one.
  Click(X(20), Y(30 + 2 + 9));
  DispatchAll();
  EXPECT_EQ(GetControl32BitValue(popup), 1);
}

TEST_F(ControlsTest, UserPaneCallsItsProcs) {
  // The procs are plain function pointers, so their lambdas can capture nothing. Static locals can
  // be used without a capture.
  static int draws = 0;
  static Point hitAt{};
  ControlRef pane = NewPane(window_, Rect{50, 60, 150, 260});
  const ControlUserPaneDrawUPP draw = [](ControlRef, std::int16_t) { ++draws; };
  const ControlUserPaneHitTestUPP hitTest = [](ControlRef, Point where) -> ControlPartCode {
    hitAt = where;
    // Part 0 means that no part was hit; the test needs only the point that was passed in.
    return 0;
  };
  SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof draw, &draw);
  SetControlData(pane, 0, kControlUserPaneHitTestProcTag, sizeof hitTest, &hitTest);
  HIViewSetNeedsDisplay(pane, true);
  wshost::UpdateNow();
  EXPECT_GE(draws, 1);
  ClickAt(70, 80);
  // The pane's top left is at (60, 50), so a point local to the pane would have been (10, 30).
  EXPECT_EQ(hitAt.h, 70);  // port coordinates
  EXPECT_EQ(hitAt.v, 80);
}

TEST_F(ControlsTest, EveryKindDrawsWithoutTrouble) {
  const Rect bounds{10, 10, 40, 200};
  // The results of the calls below are not checked one by one. An entry left null shows in the
  // loop that a control could not be made.
  ControlRef made[10] = {};
  CreatePushButtonControl(window_, &bounds, CFSTR("Push"), &made[0]);
  // Characters beyond ASCII and a title too wide for the frame make the drawing cope with both at
  // once.
  CreateCheckBoxControl(window_, &bounds, CFSTR("\u00e9t\u00e9 \u2603 long title that does not fit in the box at all"),
                        2, true, &made[1]);
  CreateChasingArrowsControl(window_, &bounds, &made[2]);
  CreateCheckGroupBoxControl(window_, &bounds, CFSTR("Group"), 1, true, true, &made[3]);
  CreateSeparatorControl(window_, &bounds, &made[4]);
  CreateStaticTextControl(window_, &bounds, CFSTR("Line\rTwo"), nullptr, &made[5]);
  CreateEditTextControl(window_, &bounds, CFSTR("secret"), true, false, nullptr, &made[6]);
  CreatePopupButtonControl(window_, &bounds, CFSTR("Size:"), -12345, false, 0, 0, 0, &made[7]);
  // No tabs at all, and so no entries: a null array goes with a count of 0.
  CreateTabsControl(window_, &bounds, 0, 0, 0, nullptr, &made[8]);
  // Taller than wide, 190 by 20, so this slider is drawn upright, unlike those of the other tests.
  const Rect tall{10, 10, 200, 30};
  CreateSliderControl(window_, &tall, 3, 0, 10, 0, 5, false, nullptr, &made[9]);
  for (ControlRef control : made) {
    ASSERT_NE(control, nullptr);
    ControlKind kind{};
    EXPECT_EQ(GetControlKind(control, &kind), noErr);
    EXPECT_EQ(kind.signature, kControlKindSignatureApple);
    HIViewSetNeedsDisplay(control, true);
  }
  // Ten invalid controls still make one update, since they share a window.
  EXPECT_EQ(wshost::UpdateNow(), 1);
  std::uint8_t text[8] = {};
  std::int32_t size = 0;
  ASSERT_EQ(GetControlData(made[6], 0, kControlEditTextTextTag, sizeof text, text, &size), noErr);
  // The password field gives back its real text. The six bytes come without a terminator, so the
  // string is built from the returned size.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), static_cast<size_t>(size)), "secret");
  Rect noBounds{};
  EXPECT_EQ(CreatePushButtonControl(window_, nullptr, CFSTR("x"), &made[0]), paramErr);
  // The address of a Rect is a pointer that is not null and yet is no window; it has to be told
  // apart from a real one and reported.
  EXPECT_EQ(CreatePushButtonControl(reinterpret_cast<WindowRef>(&noBounds), &bounds, CFSTR("x"), &made[0]),
            errInvalidWindowPtr);
}

// Asks for a blue tint, not an exact colour: blue must exceed red by more than 60. For 0xFF3070FF
// that is 255 against 48 + 60, which holds; white and greys have equal channels and fail.
bool IsBlue(std::uint32_t argb) { return (argb & 0xFF) > (argb >> 16 & 0xFF) + 60; }

// The window's default button looks like one, and the focused field has a
// ring, both following the changes.
TEST_F(ControlsTest, TheDefaultButtonAndTheFocusedFieldShow) {
  ControlRef okay = nullptr, cancel = nullptr, field = nullptr;
  const Rect okBounds{50, 10, 70, 90}, cancelBounds{50, 100, 70, 190}, fieldBounds{10, 10, 32, 300};
  ASSERT_EQ(CreatePushButtonControl(window_, &okBounds, CFSTR("OK"), &okay), noErr);
  ASSERT_EQ(CreatePushButtonControl(window_, &cancelBounds, CFSTR("Cancel"), &cancel), noErr);
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &fieldBounds, CFSTR("name"), false, nullptr, &field), noErr);
  SetWindowDefaultButton(window_, okay);
  wshost::UpdateNow();
  // Lambdas, so that each check reads the pixel anew after an update. The points lie on the left
  // edge of each button, halfway down, and one pixel inside the field's left edge.
  const auto okEdge = [this] { return ContentPixel(10, 60); };
  const auto cancelEdge = [this] { return ContentPixel(100, 60); };
  const auto fieldEdge = [this] { return ContentPixel(11, 20); };
  EXPECT_TRUE(IsBlue(okEdge())) << std::hex << okEdge();
  EXPECT_FALSE(IsBlue(cancelEdge())) << std::hex << cancelEdge();
  EXPECT_FALSE(IsBlue(fieldEdge())) << std::hex << fieldEdge();

  SetKeyboardFocus(window_, field, kControlEditTextPart);
  // Nothing is invalidated by hand here. Changing the default button must itself get both buttons
  // redrawn, the one that loses the look and the one that gains it, and the focus change must do
  // the same for the field.
  SetWindowDefaultButton(window_, cancel);
  wshost::UpdateNow();
  EXPECT_FALSE(IsBlue(okEdge())) << std::hex << okEdge();
  EXPECT_TRUE(IsBlue(cancelEdge())) << std::hex << cancelEdge();
  EXPECT_TRUE(IsBlue(fieldEdge())) << std::hex << fieldEdge();

  ClearKeyboardFocus(window_);
  wshost::UpdateNow();
  EXPECT_FALSE(IsBlue(fieldEdge())) << std::hex << fieldEdge();
}

}  // namespace
