// The control wrappers: the control base and its binding, visibility,
// text values, sub-controls, registry check boxes, static text, the
// wrappers the class registry makes for the system's controls, and the
// root control.
#include <string>
#include <typeinfo>

#include "CBControlBinding.h"
#include "CEditText.h"
#include "CPopupButton.h"
#include "CPushButton.h"
#include "CRegistryCheckBox.h"
#include "CRegistryKey.h"
#include "CRootControl.h"
#include "CSimpleControls.h"
#include "CSlider.h"
#include "CTabsControl.h"
#include "Controls.h"
#include "controls_test_support.h"

namespace {

using ControlWrapperTest = wstest::ControlWindowTest;

// Counts the calls of the visibility hook. The inherited constructors let it stand in for a plain
// check box.
class CountingBox : public CCheckBox {
 public:
  using CCheckBox::CCheckBox;
  void ChangedVisibility() override { ++changes; }
  int changes = 0;
};

// The box starts visible, so showing it again must not reach the hook. Hiding it is a real change
// and counts once.
TEST_F(ControlWrapperTest, VisibilityHookRunsOnlyOnAChange) {
  auto* box = new CountingBox(window_, CRect(10, 10, 200, 30), CString("Box"), false, true);
  box->SetVisible(true);
  EXPECT_EQ(box->changes, 0);
  box->SetVisible(false);
  EXPECT_EQ(box->changes, 1);
  EXPECT_FALSE(box->IsVisible());
}

TEST_F(ControlWrapperTest, TextValueIsTheValueInDecimal) {
  // Starts at 0 within -10 to 20, so a negative value can be written out as text.
  auto* slider = new CSlider(window_, CRect(10, 10, 210, 40), 0, -10, 20, 0, 0);
  slider->SetCurrentValue(-5);
  EXPECT_EQ(std::string(slider->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), "-5");
  slider->SetTextValue(CString("12"));
  EXPECT_EQ(slider->GetCurrentValue(), 12);
  slider->SetTextValue(CString("999"));  // past the maximum: kept in range
  EXPECT_EQ(slider->GetCurrentValue(), 20);
}

// The binding works both ways: a click or a call on the wrapper shows up in it, and a value set
// through it reaches the control.
TEST_F(ControlWrapperTest, BindingMirrorsTheControl) {
  auto* box = new CCheckBox(window_, CRect(10, 10, 200, 30), CString("Box"), false, true);
  ASSERT_NE(box->GetBinding(), nullptr);
  ClickAt(15, 20);
  EXPECT_EQ(box->GetBinding()->GetKeyValue("value").GetUInt32(), 1u);
  box->SetEnabled(false);
  EXPECT_EQ(box->GetBinding()->GetKeyValue("enabled").GetUInt32(), 0u);
  CBValue off;
  off.SetUInt32(0);
  // The box is still disabled here. That state does not stop a value set through the binding.
  box->GetBinding()->SetKeyValue("value", off);
  EXPECT_EQ(box->GetCurrentValue(), 0);
}

// Indexes count from 1, and one past the last sub-control gives null.
TEST_F(ControlWrapperTest, SubControlsByIndex) {
  auto* group = new CGroupBox(window_, CRect(10, 10, 300, 200), CString("Group"), 1, true, true);
  auto* box = new CCheckBox(window_, CRect(20, 40, 200, 60), CString("Inside"), false, true);
  group->AddSubControl(box);
  EXPECT_EQ(group->GetSubControl(1), box);
  EXPECT_EQ(group->GetSubControl(2), nullptr);
  // This pane is made and embedded without any wrapper. Asking for it by index must still yield
  // one that refers to the same control.
  ControlRef bare = NewPane(window_, Rect{0, 0, 10, 10});
  HIViewAddSubview(group->GetControlRef(), bare);
  CControl* wrapped = group->GetSubControl(2);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->GetControlRef(), bare);
}

TEST_F(ControlWrapperTest, RegistryCheckBoxLoadsSavesAndReports) {
  CRegistryKey key(nullptr, CString("Options"));
  struct Case {
    const char* name;
    bool report;
    int clicks;
    // What SaveSettings must return: true needs both the report flag and a value that differs from
    // the one loaded.
    bool reported;
  };
  const Case cases[] = {{"unreported change", false, 1, false},
                        {"reported change", true, 1, true},
                        {"toggled back", true, 2, false}};
  // Each case's name is also its registry value name, so no case finds what an earlier one saved
  // and each starts from the default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = new CRegistryCheckBox(window_, CRect(10, 10, 200, 30), CString("Fast"), &key, CString(c.name), true,
                                      c.report);
    box->LoadSettings();  // the key lacks the value: the default
    EXPECT_EQ(box->GetCurrentValue(), 1);
    // The default is on, so one click leaves 0 and two clicks bring back 1, which counts as
    // unchanged.
    for (int i = 0; i < c.clicks; ++i) ClickAt(15, 20);
    EXPECT_EQ(box->SaveSettings(), c.reported);
    // The fallback -1 can be neither state, so a value that was never written fails here. The
    // toggled back case shows that an unchanged value is written too.
    EXPECT_EQ(key.GetInteger(CString(c.name), -1), c.clicks % 2 == 1 ? 0 : 1);
    // The next round puts its box at the same place, so this one must be gone before the clicks
    // are repeated.
    DisposeControl(box->GetControlRef());
  }
}

// With no key, loading replaces the 1 set by hand with the default, off. Saving reports nothing
// although the report flag is set.
TEST_F(ControlWrapperTest, RegistryCheckBoxWithoutKeyUsesItsDefault) {
  CRegistryCheckBox box(window_, CRect(10, 10, 200, 30), CString("Fast"), nullptr, CString("Fast"), false, true);
  box.SetCurrentValue(1);
  box.LoadSettings();
  EXPECT_EQ(box.GetCurrentValue(), 0);
  EXPECT_FALSE(box.SaveSettings());
}

// The texts go in and come out as UTF-8, including the empty one and one with two-byte characters.
TEST_F(ControlWrapperTest, StaticTextOfAnyText) {
  const char* texts[] = {"", "plain", "\xC3\xA9t\xC3\xA9", "a much longer text than the control could ever show at once"};
  auto* text = new CStaticText(window_, CRect(10, 10, 200, 30), CString("start"), nullptr);
  for (const char* utf8 : texts) {
    SCOPED_TRACE(utf8);
    text->SetTextValue(CString(utf8, -1, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(text->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), utf8);
  }
  // Runs after the loop, so the window is drawn while the control holds the text that is too long
  // for it.
  EXPECT_EQ(wshost::UpdateNow(), 1);
}

// The controls come straight from the system calls, so no wrapper exists until GetCControl is
// asked for one. It must then choose the class that fits the kind of control.
TEST_F(ControlWrapperTest, SystemControlsGetTheirWrappersFromTheRegistry) {
  const Rect bounds{10, 10, 40, 200};
  struct Case {
    const char* name;
    ControlRef control;
    // A reference, because type_info cannot be copied.
    const std::type_info& wrapper;
  };
  ControlRef made[8] = {};
  CreateCheckBoxControl(window_, &bounds, CFSTR("x"), 0, true, &made[0]);
  CreateChasingArrowsControl(window_, &bounds, &made[1]);
  CreateEditUnicodeTextControl(window_, &bounds, CFSTR("x"), false, nullptr, &made[2]);
  CreatePopupButtonControl(window_, &bounds, CFSTR("x"), -12345, false, 0, 0, 0, &made[3]);
  CreatePushButtonControl(window_, &bounds, CFSTR("x"), &made[4]);
  CreateStaticTextControl(window_, &bounds, CFSTR("x"), nullptr, &made[5]);
  CreateTabsControl(window_, &bounds, 0, 0, 0, nullptr, &made[6]);
  CreateSliderControl(window_, &bounds, 0, 0, 10, 0, 0, true, nullptr, &made[7]);
  // Ties each slot of made to its class by index, so this table and the creation calls above must
  // keep the same order.
  const Case cases[] = {{"check box", made[0], typeid(CCheckBox)},    {"arrows", made[1], typeid(CChasingArrows)},
                        {"edit text", made[2], typeid(CEditText)},    {"pop-up", made[3], typeid(CPopupButton)},
                        {"push button", made[4], typeid(CPushButton)}, {"static text", made[5], typeid(CStaticText)},
                        {"tabs", made[6], typeid(CTabsControl)},      {"slider", made[7], typeid(CSlider)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CControl* wrapper = CControl::GetCControl(c.control);
    // Must be fatal: typeid on a dereferenced null pointer throws.
    ASSERT_NE(wrapper, nullptr);
    // Dereferencing gives the object's actual class, so a wrapper of a base class such as CControl
    // would not pass.
    EXPECT_EQ(typeid(*wrapper), c.wrapper);
    EXPECT_EQ(CControl::GetCControl(c.control), wrapper);  // found again, not made twice
  }
  // The static_cast relies on the type checked in the loop. The wrapper never saw how the field
  // was created, yet it must know that it has a single line.
  auto* field = static_cast<CEditText*>(CControl::GetCControl(made[2]));
  EXPECT_TRUE(field->IsSingleLine());
  EXPECT_EQ(CControl::GetCControl(nullptr), nullptr);
}

// The draw handler is called directly. With compositing it answers eventNotHandledErr, leaving the
// event to others, and without it the root control handles the event itself.
TEST_F(ControlWrapperTest, RootControlDrawsOnlyWithoutCompositing) {
  struct Case {
    WindowAttributes attributes;
    OSStatus drawStatus;
  };
  for (const Case& c : {Case{0, noErr}, Case{kWindowCompositingAttribute, eventNotHandledErr}}) {
    WindowRef window = nullptr;
    const Rect content{50, 50, 150, 250};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, c.attributes, &content, &window), noErr);
    // Hands the window to the fixture's list. The root control is local to the loop and goes at
    // the end of each round.
    windows_.push_back(window);
    CRootControl root(window);
    CCarbonEvent draw(kEventClassControl, kEventControlDraw);
    EXPECT_EQ(root.DoEventControlDraw(draw), c.drawStatus);
    // The content Rect runs from 50 to 150 down and from 50 to 250 across. The root's bounds start
    // at 0, 0 and so are 200 wide and 100 high.
    EXPECT_EQ(root.GetControlBounds(), CRect(0, 0, 200, 100));
  }
}

}  // namespace
