// The interactive control wrappers: tabs and their panes, edit-text
// notices, pop-up menus, push-button pictures and slider broadcasts.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CEditText.h"
#include "CFile.h"
#include "CMsgListener.h"
#include "CPopupButton.h"
#include "CPushButton.h"
#include "CSimpleControls.h"
#include "CSlider.h"
#include "CTabsControl.h"
#include "Controls.h"
#include "controls_test_support.h"

namespace {

using carbonhost::KeyAction;
using carbonhost::MouseAction;

// Mac key codes name a place on the keyboard and not a character. The "a" expected in the typing
// test below is what place 0 types.
constexpr std::uint16_t kKeyA = 0, kKeyReturn = 36;

// A 4 x 4 red PNG picture.
const unsigned char kRedPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x47, 0x0C, 0xC4, 0x71, 0x00, 0xAE, 0x93, 0x0F, 0xF1,
    0xD0, 0x5F, 0x23, 0x9E, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

using InteractiveControlTest = wstest::ControlWindowTest;

// All panes stay in the window all the time and SelectTab switches their visibility. Both check
// boxes share one rectangle, so at most one of them may show.
TEST_F(InteractiveControlTest, SelectTabShowsOnlyItsPane) {
  auto* tabs = new CTabsControl(window_, CRect(10, 10, 400, 300), 0, 0, 0, nullptr);
  auto* first = new CCheckBox(window_, CRect(20, 40, 200, 60), CString("First"), false, true);
  auto* second = new CCheckBox(window_, CRect(20, 40, 200, 60), CString("Second"), false, true);
  tabs->AddTab(CString("One"), first, 0);
  tabs->AddTab(CString("Two"), second, 0);
  tabs->AddTab(CString("No pane"), nullptr, 0);
  // `chosen` counts tabs from 1, in the order of the AddTab calls.
  struct Case {
    UInt32 asked;
    SInt32 chosen;
  };
  // With three tabs, 0 and 4 are out of range and fall back to tab 1. 0x10002 selects tab 2, the
  // value of its low 16 bits. Tab 3 has a null pane, so both check boxes must be hidden there.
  // Each case starts from the tab the one before left selected, which checks hiding as well as
  // showing.
  for (const Case& c : {Case{2, 2}, Case{0, 1}, Case{4, 1}, Case{3, 3}, Case{0x10002, 2}}) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(tabs->SelectTab(c.asked), 0);
    EXPECT_EQ(tabs->GetCurrentValue(), c.chosen);
    EXPECT_EQ(first->IsVisible(), c.chosen == 1);
    EXPECT_EQ(second->IsVisible(), c.chosen == 2);
  }
  ControlTabInfoRec info{};
  ASSERT_EQ(GetControlData(tabs->GetControlRef(), 3, kControlTabInfoTag, sizeof info, &info, nullptr), noErr);
  // The name is a Pascal string: byte 0 holds the length, 7 here, and the text starts at byte 1
  // with no terminator to rely on.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.name + 1), info.name[0]), "No pane");
}

TEST_F(InteractiveControlTest, ClickingATabShowsItsPane) {
  auto* tabs = new CTabsControl(window_, CRect(10, 10, 400, 300), 0, 0, 0, nullptr);
  auto* first = new CCheckBox(window_, CRect(20, 40, 200, 60), CString("First"), false, true);
  auto* second = new CCheckBox(window_, CRect(20, 40, 200, 60), CString("Second"), false, true);
  tabs->AddTab(CString("One"), first, 0);
  tabs->AddTab(CString("Two"), second, 0);
  // Starts on tab 1, so the click has something to change and the first pane something to lose.
  tabs->SelectTab(1);
  // Listens on the window, not on the tab control, and must exist before the click. The hit has to
  // travel up from the control and arrive exactly once.
  wstest::Recorder windowHits(GetWindowEventTarget(window_), {{kEventClassControl, kEventControlHit}});
  // The control's left edge is at 10, so this is x 68, 58 in from that edge and inside the second
  // tab. y 20 is 10 below its top edge.
  Click(X(10 + 8 + 50), Y(20));
  DispatchAll();
  EXPECT_EQ(tabs->GetCurrentValue(), 2);
  EXPECT_FALSE(first->IsVisible());
  EXPECT_TRUE(second->IsVisible());
  EXPECT_EQ(windowHits.seen.size(), 1u);
}

// There is no tab 1 to fall back on here, so a request for tab 5 must still return 0 and leave the
// maximum at 0.
TEST_F(InteractiveControlTest, TabsWithoutTabsOnlySetTheValue) {
  auto* tabs = new CTabsControl(window_, CRect(10, 10, 400, 300), 0, 0, 0, nullptr);
  EXPECT_EQ(tabs->SelectTab(5), 0);
  EXPECT_EQ(tabs->GetMaximumValue(), 0);
}

// Counts the callbacks of a field. They are plain functions, so the test passes the address of its
// Notices as user data and each callback casts it back; the object must outlive the event
// handling.
struct Notices {
  int changed = 0, done = 0;
  std::string textAtChange;
  static void Changed(CEditText* field, void* self) {
    auto* notices = static_cast<Notices*>(self);
    ++notices->changed;
    // Reads the text inside the callback, since a read after dispatch could not tell whether the
    // key was applied before or after the notice.
    notices->textAtChange = field->GetTextValue().GetNarrow(kCFStringEncodingUTF8);
  }
  static void Done(CEditText*, void* self) { ++static_cast<Notices*>(self)->done; }
};

TEST_F(InteractiveControlTest, SingleLineFieldReportsTypingAndReturnAfterTheKey) {
  // The last argument is 1 for a single-line field; the multi-line test below passes 0.
  auto* field = new CEditText(window_, CRect(10, 10, 300, 32), CString(""), 0, 0, nullptr, 1);
  Notices notices;
  field->SetCallback(&Notices::Changed, &notices);
  field->SetInputDoneCallback(&Notices::Done, &notices);
  // Keys go to the control with the focus, so the field must have it before the first key.
  SetKeyboardFocus(window_, field->GetControlRef(), kControlEditTextPart);
  Key(kKeyA);
  Key(kKeyReturn);
  DispatchAll();
  // Two keys but one change: Return calls the input-done callback instead and adds nothing to the
  // text.
  EXPECT_EQ(notices.changed, 1);
  EXPECT_EQ(notices.textAtChange, "a");  // the key was applied before the callback ran
  EXPECT_EQ(notices.done, 1);
  EXPECT_EQ(std::string(field->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), "a");
}

TEST_F(InteractiveControlTest, MultiLineFieldTakesReturnAndHasNoInputDone) {
  auto* field = new CEditText(window_, CRect(10, 10, 300, 80), CString("x"), 0, 0, nullptr, 0);
  Notices notices;
  field->SetInputDoneCallback(&Notices::Done, &notices);
  field->SetCallback(&Notices::Changed, &notices);
  SetKeyboardFocus(window_, field->GetControlRef(), kControlEditTextPart);
  Key(kKeyReturn);
  DispatchAll();
  EXPECT_EQ(notices.done, 0);
  // Here Return is ordinary typing. It counts as a change and adds a carriage return after the
  // "x", although an input-done callback is set.
  EXPECT_EQ(notices.changed, 1);
  EXPECT_EQ(std::string(field->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), "x\r");
}

TEST_F(InteractiveControlTest, EditTextValueAndSelection) {
  auto* field = new CEditText(window_, CRect(10, 10, 300, 32), CString("start"), 0, 0, nullptr, 1);
  // The two bytes C3 A9 are one character in UTF-8, so the text has four characters in five bytes
  // and must come back byte for byte.
  field->SetTextValue(CString("caf\xC3\xA9", -1, kCFStringEncodingUTF8));
  EXPECT_EQ(std::string(field->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), "caf\xC3\xA9");
  ControlEditTextSelectionRec selection{1, 3};
  field->SetCurrentSelection(&selection);
  // A null selection is ignored; the 1 to 3 set just before must survive it.
  field->SetCurrentSelection(nullptr);
  // Starts from values no selection has, so a read that fills in nothing fails the checks.
  ControlEditTextSelectionRec read{-1, -1};
  field->GetCurrentSelection(read);
  EXPECT_EQ(read.selStart, 1);
  EXPECT_EQ(read.selEnd, 3);
}

TEST_F(InteractiveControlTest, PopupOwnsItsMenuAndCountsItsItems) {
  auto* popup = new CPopupButton(window_, CRect(10, 10, 200, 30), CString(""), CPopupButton::kOwnMenu, 0, 0, 0, 0);
  ASSERT_NE(popup->GetMenu(), nullptr);
  EXPECT_EQ(CountMenuItems(popup->GetMenu()), 0);
  popup->InsertItem(CString("Small"), 0, 0, 0);
  popup->InsertItem(CString("Large"), 1, 0, 0);
  // The number is the item to insert after. Medium goes in after item 1 and pushes Large down,
  // which gives Small, Medium, Large.
  popup->InsertItem(CString("Medium"), 1, 0, 0);
  EXPECT_EQ(popup->GetMaximumValue(), 3);
  popup->SetCurrentValue(2);
  EXPECT_EQ(std::string(popup->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), "Medium");
  Mouse(MouseAction::kDown, X(20), Y(20));
  // The menu opens under the button, whose bottom edge is at 30. Past a 2 pixel margin and two
  // items of 18, plus half an item, y is 77, the middle of the third item, Large.
  Mouse(MouseAction::kMoved, X(20), Y(30 + 2 + 2 * 18 + 9));
  Mouse(MouseAction::kUp, X(20), Y(30 + 2 + 2 * 18 + 9));
  DispatchAll();
  EXPECT_EQ(std::string(popup->GetTextValue().GetNarrow(kCFStringEncodingUTF8)), "Large");
  // Empties the menu but keeps the menu itself, which is still counted below.
  EXPECT_EQ(popup->DeleteAllMenuItems(), 0);
  EXPECT_EQ(popup->GetMaximumValue(), 0);
  EXPECT_EQ(CountMenuItems(popup->GetMenu()), 0);
}

TEST_F(InteractiveControlTest, PopupMadeByTheSystemKeepsItsMenu) {
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(128, 0, &menu), noErr);
  AppendMenuItemTextWithCFString(menu, CFSTR("Only"), 0, 0, nullptr);
  ControlRef control = nullptr;
  // A Rect runs top, left, bottom, right, so this is the same area as CRect(10, 10, 200, 30) in
  // the test above.
  const Rect bounds{10, 10, 30, 200};
  CreatePopupButtonControl(window_, &bounds, CFSTR(""), -12345, false, 0, 0, 0, &control);
  SetControlData(control, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu);
  // Gives up the test's own reference. From here `menu` serves for comparison, and the control
  // side must be holding it.
  ReleaseMenu(menu);
  // The test never builds a wrapper; it asks for the one that belongs to a bare control. The cast
  // yields null if that wrapper is of another class.
  auto* popup = dynamic_cast<CPopupButton*>(CControl::GetCControl(control));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetMenu(), menu);
  DisposeControl(control);  // the wrapper's reference keeps the menu until the wrapper goes
}

// Puts the red picture into a fresh folder for each test, as SetContent takes a file and not
// bytes.
class PictureTest : public InteractiveControlTest {
 protected:
  void SetUp() override {
    InteractiveControlTest::SetUp();
    // mkdtemp writes the final name over the X's, so this must be a writable array and is copied
    // to folder_ only afterwards.
    char folder[] = "/tmp/quorvin-picture-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/red.png";
    FILE* file = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(kRedPicture, 1, sizeof kRedPicture, file);
    std::fclose(file);
  }
  void TearDown() override {
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
    InteractiveControlTest::TearDown();
  }
  std::string folder_, path_;
};

TEST_F(PictureTest, PictureShowsDarkensWhilePressedAndFadesWhenDisabled) {
  auto* button = new CPushButton(window_, CRect(10, 10, 60, 60), CString("Go"), nullptr, 0);
  unsigned char darken = 1;
  SetControlProperty(button->GetControlRef(), kPelloryIBProperty, kIBBevelButtonDarken, 1, &darken);
  button->InitialiseSelf();
  button->SetContent(CFile(CString(path_.c_str()), kCFURLPOSIXPathStyle));
  ASSERT_NE(button->GetPicture(), nullptr);
  wshost::UpdateNow();
  // Sampled clear of the caption, which is drawn centred over the picture.
  EXPECT_EQ(ContentPixel(20, 20), 0xFFFF0000u);
  HiliteControl(button->GetControlRef(), kControlButtonPart);
  wshost::UpdateNow();
  const std::uint32_t pressed = ContentPixel(20, 20);
  // Pixels are 0xAARRGGBB, and the shift binds tighter than the mask, so this is the red byte. 255
  // x 0.65 is 165.75, rounded to 166 or 0xA6.
  EXPECT_EQ(pressed >> 16 & 0xFF, 0xA6u);  // red under 35 % black
  EXPECT_EQ(pressed & 0xFFFF, 0u);
  // Lifts the highlight first, so the next sample shows the fading alone.
  HiliteControl(button->GetControlRef(), 0);
  button->SetEnabled(false);
  wshost::UpdateNow();
  const std::uint32_t faded = ContentPixel(20, 20);
  // Red faded over the light face: strongly red, with some of the face's
  // blue.
  EXPECT_GT(faded >> 16 & 0xFF, (faded & 0xFF) + 0x50);
  // Pure red has no blue, so a value above 0x50 proves that the face shows through, and staying
  // below 0x80 that it does not take over.
  EXPECT_GT(faded & 0xFF, 0x50u);
  EXPECT_LT(faded & 0xFF, 0x80u);
}

TEST_F(PictureTest, MissingPictureKeepsTheStandardLook) {
  auto* button = new CPushButton(window_, CRect(10, 10, 60, 60), CString("Go"), nullptr, 0);
  button->SetContent(CFile(CString((folder_ + "/missing.png").c_str()), kCFURLPOSIXPathStyle));
  EXPECT_EQ(button->GetPicture(), nullptr);
  EXPECT_EQ(wshost::UpdateNow(), 1);
}

// Keeps the messages in order of arrival, so a test can compare the whole sequence and not just
// the counts.
class SliderMessages : public CMsgListener {
 public:
  void DoMessage(unsigned long message, void*) override { messages.push_back(message); }
  std::vector<unsigned long> messages;
};

TEST_F(InteractiveControlTest, SliderDragBroadcastsStartStepsAndEnd) {
  auto* slider = new CSlider(window_, CRect(10, 10, 210, 40), 0, 0, 190, 0, 0);
  SliderMessages listener;
  slider->AddListener(&listener);
  Mouse(MouseAction::kDown, X(15), Y(25));
  Mouse(MouseAction::kMoved, X(60), Y(25));
  Mouse(MouseAction::kMoved, X(110), Y(25));
  Mouse(MouseAction::kUp, X(110), Y(25));
  DispatchAll();
  // Pressing at x 15 already matches the value 0, so no change follows the start message. The
  // moves to 60 and 110 give 45 and 95, one change each. The release is at the place of the last
  // move and adds only the completion.
  const std::vector<unsigned long> expected{kSliderStartMessage, kSliderChangedMessage, kSliderChangedMessage,
                                            kSliderCompleteMessage};
  EXPECT_EQ(listener.messages, expected);
  // One pixel is one step here, counted from x 15: 110 - 15 = 95.
  EXPECT_EQ(slider->GetCurrentValue(), 95);
}

}  // namespace
