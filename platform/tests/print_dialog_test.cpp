// The print dialog object: its session made on first need, application-
// modal dialogs and their cancel status, sheets reported through "pdre"
// and flagged on their document window, and a print asked for during "pdre" opened by the timer afterwards.
#include <chrono>

#include "CMacWindow.h"
#include "CMsgListener.h"
#include "CPrintDialog.h"
#include "print_dialog_driver.h"

namespace {

using printtest::kKeyEscape;
using printtest::PrintDialogTest;
using namespace std::chrono_literals;

// Keeps every message with a copy of the result record, and runs an
// action on "pdre".
class Listener : public CMsgListener {
 public:
  // The result is held by value, because the dialog resets its own record after the message.
  // `busy` is what IsBusy said while the message was running.
  struct Heard {
    unsigned long message;
    PrintDialogResult result;
    bool busy;
  };
  explicit Listener(CPrintDialog& dialog) : dialog_(dialog) { dialog.AddListener(this); }
  void DoMessage(unsigned long message, void* parameter) override {
    if (message != kPrintDialogEndedMessage) return;
    // Recorded before the action runs, since the action may delete the dialog and leave dialog_
    // dangling.
    heard.push_back({message, *static_cast<PrintDialogResult*>(parameter), dialog_.IsBusy()});
    if (onEnded) onEnded();
  }
  std::vector<Heard> heard;
  std::function<void()> onEnded;

 private:
  CPrintDialog& dialog_;
};

class CPrintDialogTest : public PrintDialogTest {
 protected:
  // Gives 0 when GetWindowClass fails without setting a class.
  static WindowClass ClassOf(WindowRef window) {
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    return windowClass;
  }
  // The print dialog's sheet, when it is the front window.
  static bool PrintSheetInFront() {
    // The page setup dialog is a sheet too, so the window class alone is not enough; the
    // destination popup tells the print sheet apart.
    HIViewRef popup = nullptr;
    WindowRef front = FrontWindow();
    return ClassOf(front) == kSheetWindowClass &&
           HIViewFindByID(HIViewGetRoot(front), ControlID{kPMDialogControlSignature, kPMDialogDestinationPopup},
                          &popup) == noErr;
  }
};

// The getters create nothing: without a session the pointers are null and the resolution is 0 x 0.
// The first setter makes the session, page format and the rest, and a later CreateSession succeeds
// while keeping the same page format, so earlier settings are not lost.
TEST_F(CPrintDialogTest, NoSessionUntilFirstNeed) {
  CPrintDialog dialog;
  EXPECT_EQ(dialog.GetPrintSession(), nullptr);
  EXPECT_EQ(dialog.GetPageFormat(), nullptr);
  EXPECT_EQ(dialog.GetPrintSettings(), nullptr);
  const PMResolution none = dialog.GetResolution();
  EXPECT_EQ(none.hRes, 0);
  EXPECT_EQ(none.vRes, 0);
  dialog.SetResolution(PMResolution{300, 300});
  ASSERT_NE(dialog.GetPrintSession(), nullptr);
  EXPECT_EQ(dialog.GetResolution().vRes, 300);
  dialog.SetOrientation(kPMLandscape);
  dialog.SetScale(1000);  // validated down
  PMOrientation orientation = 0;
  double scale = 0;
  PMGetOrientation(dialog.GetPageFormat(), &orientation);
  PMGetScale(dialog.GetPageFormat(), &scale);
  EXPECT_EQ(orientation, kPMLandscape);
  EXPECT_EQ(scale, 400);
  // The objects are kept: a second need makes nothing new.
  const PMPageFormat format = dialog.GetPageFormat();
  EXPECT_EQ(dialog.CreateSession(), noErr);
  EXPECT_EQ(dialog.GetPageFormat(), format);
}

// With no parent window the dialogs are application-modal. RunModal's first function acts on the
// open dialog and its second starts it, so DoPageSetup and DoPrint return after the user is done,
// with the outcome as their status. The Cancel button and Escape give the same status.
TEST_F(CPrintDialogTest, CancelledModalDialogsGiveUserCancelled) {
  CPrintDialog dialog;
  const OSStatus cancelled = RunModal([](WindowRef window) { ClickControl(window, kPMDialogCancelButton); },
                                      [&] { return dialog.DoPageSetup(); });
  EXPECT_EQ(cancelled, userCanceledErr);
  EXPECT_EQ(dialog.GetResult().type, kPrintDialogNone);
  const OSStatus escaped = RunModal([](WindowRef) { Key(kKeyEscape); }, [&] { return dialog.DoPrint(); });
  EXPECT_EQ(escaped, userCanceledErr);
}

// The second item of the orientation popup is landscape. OK writes it to the dialog's page format,
// and the second dialog, which is cancelled, reads it back from there.
TEST_F(CPrintDialogTest, AcceptedModalDialogsKeepTheChoices) {
  CPrintDialog dialog;
  const OSStatus status = RunModal(
      [](WindowRef window) {
        EXPECT_EQ(ClassOf(window), kMovableModalWindowClass);
        ChooseItem(window, kPMDialogOrientationPopup, 2);
        ClickControl(window, kPMDialogOKButton);
      },
      [&] { return dialog.DoPageSetup(); });
  EXPECT_EQ(status, noErr);
  PMOrientation orientation = 0;
  PMGetOrientation(dialog.GetPageFormat(), &orientation);
  EXPECT_EQ(orientation, kPMLandscape);
  // The next dialog starts from them.
  RunModal(
      [](WindowRef window) {
        EXPECT_EQ(GetControl32BitValue(Find(window, kPMDialogOrientationPopup)), 2);
        ClickControl(window, kPMDialogCancelButton);
      },
      [&] { return dialog.DoPageSetup(); });
}

// Gives the dialog a parent window, so DoPageSetup and DoPrint open sheets and return at once; the
// outcome arrives later as a message, once events are dispatched.
class CPrintSheetTest : public CPrintDialogTest {
 protected:
  void SetUp() override {
    CPrintDialogTest::SetUp();
    parent_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 500, 700});
    dialog_.SetParentWindow(parent_);
  }
  // The dialog leaves its own address as a property on the parent window. Gives null when there is
  // none, as `found` then keeps its first value.
  CPrintDialog* PropertyOfParent() {
    CPrintDialog* found = nullptr;
    GetWindowProperty(parent_, kWindowPropertyCreator, kPrintDialogWindowProperty, sizeof found, nullptr, &found);
    return found;
  }
  WindowRef parent_ = nullptr;
  CPrintDialog dialog_;
};

// noErr from DoPageSetup means just that the sheet opened. Until it ends, GetResult names the kind
// of dialog that is open; during the message the dialog still counts as busy, and afterwards the
// type is back to none and it can be used again.
TEST_F(CPrintSheetTest, SheetEndIsBroadcastWithTheResult) {
  Listener listener(dialog_);
  ASSERT_EQ(dialog_.DoPageSetup(), noErr);  // at once
  EXPECT_EQ(dialog_.GetResult().type, kPrintDialogPageSetup);
  EXPECT_EQ(PropertyOfParent(), &dialog_);
  WindowRef sheet = FrontWindow();
  EXPECT_EQ(ClassOf(sheet), kSheetWindowClass);
  EXPECT_TRUE(listener.heard.empty());
  ClickControl(sheet, kPMDialogOKButton);
  DispatchAll();
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0].result.reserved, 0u);
  EXPECT_EQ(listener.heard[0].result.type, kPrintDialogPageSetup);
  EXPECT_TRUE(listener.heard[0].result.accepted);
  EXPECT_TRUE(listener.heard[0].busy);
  EXPECT_EQ(dialog_.GetResult().type, kPrintDialogNone);
  EXPECT_FALSE(dialog_.IsBusy());
  // A cancelled sheet is no error: it is reported as not accepted.
  ASSERT_EQ(dialog_.DoPrint(), noErr);
  Key(kKeyEscape);
  DispatchAll();
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[1].result.type, kPrintDialogPrint);
  EXPECT_FALSE(listener.heard[1].result.accepted);
}

// A print asked for while the dialog is busy returns noErr but merely installs the timer, which
// ticks every 500 ms. The tick at 500 ms comes during the message and opens nothing, and the timer
// stays installed. At 900 ms nothing is due; the tick at 1000 ms opens the sheet and removes the
// timer.
TEST_F(CPrintSheetTest, PrintAskedDuringTheMessageOpensHalfASecondLater) {
  Listener listener(dialog_);
  listener.onEnded = [&] {
    EXPECT_EQ(dialog_.DoPrint(), noErr);
    EXPECT_TRUE(dialog_.IsInstalled());
    // The first tick comes while the message still runs: nothing yet.
    Advance(500ms);
    Turn();
    EXPECT_FALSE(PrintSheetInFront());
  };
  ASSERT_EQ(dialog_.DoPageSetup(), noErr);
  ClickControl(FrontWindow(), kPMDialogOKButton);
  DispatchAll();
  ASSERT_EQ(listener.heard.size(), 1u);
  // Disarmed, so that a further end message would not ask for another print.
  listener.onEnded = nullptr;
  EXPECT_FALSE(PrintSheetInFront());
  Advance(400ms);
  Turn();
  EXPECT_FALSE(PrintSheetInFront());
  Advance(100ms);  // the next tick
  Turn();
  EXPECT_TRUE(PrintSheetInFront());
  EXPECT_FALSE(dialog_.IsInstalled());
  EXPECT_EQ(dialog_.GetResult().type, kPrintDialogPrint);
}

// The flag on the parent window must be cleared on both ways out: when the user ends the sheet,
// and when the dialog object is destroyed while its sheet is open.
TEST_F(CPrintSheetTest, ParentWindowKnowsWhileTheSheetIsOpen) {
  CMacWindow window(parent_);
  ASSERT_EQ(dialog_.DoPrint(), noErr);
  EXPECT_TRUE(window.IsSheetOpen());
  Key(kKeyEscape);
  DispatchAll();
  EXPECT_FALSE(window.IsSheetOpen());
  auto dialog = std::make_unique<CPrintDialog>();
  dialog->SetParentWindow(parent_);
  ASSERT_EQ(dialog->DoPageSetup(), noErr);
  EXPECT_TRUE(window.IsSheetOpen());
  dialog.reset();
  EXPECT_FALSE(window.IsSheetOpen());
}

TEST_F(CPrintSheetTest, DialogDestroyedWithItsSheetOpenLeavesNoTrace) {
  auto dialog = std::make_unique<CPrintDialog>();
  dialog->SetParentWindow(parent_);
  ASSERT_EQ(dialog->DoPrint(), noErr);
  WindowRef sheet = FrontWindow();
  // Destroying the dialog has to close its sheet and take its address off the parent window;
  // otherwise a later sheet end could find a pointer to a deleted object.
  dialog.reset();
  EXPECT_FALSE(IsValidWindowPtr(sheet));
  EXPECT_EQ(PropertyOfParent(), nullptr);
  // A sheet end on a window that holds no dialog is ignored.
  CPrintDialog::SheetDone(nullptr, parent_, true);
}

// The dialog is deleted from within its own broadcast, so the code that sends the message must not
// touch the dialog's members once the listener returns, unless it has made sure that the object
// still exists.
TEST_F(CPrintSheetTest, ListenerMayDeleteTheDialog) {
  auto dialog = std::make_unique<CPrintDialog>();
  dialog->SetParentWindow(parent_);
  Listener listener(*dialog);
  listener.onEnded = [&] { dialog.reset(); };
  ASSERT_EQ(dialog->DoPageSetup(), noErr);
  ClickControl(FrontWindow(), kPMDialogOKButton);
  DispatchAll();
  EXPECT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(dialog, nullptr);
}

// The parent window is looked at for each dialog, so clearing it switches an already used object
// back from sheets to modal dialogs. Cancelling then shows in the returned status again, where a
// sheet would have returned noErr. The open sheet is ended before the parent is cleared.
TEST_F(CPrintSheetTest, WithoutParentTheDialogsAreModalAgain) {
  ASSERT_EQ(dialog_.DoPageSetup(), noErr);
  ClickControl(FrontWindow(), kPMDialogCancelButton);
  DispatchAll();
  dialog_.SetParentWindow(nullptr);
  const OSStatus status = RunModal(
      [](WindowRef window) {
        EXPECT_EQ(ClassOf(window), kMovableModalWindowClass);
        ClickControl(window, kPMDialogCancelButton);
      },
      [&] { return dialog_.DoPrint(); });
  EXPECT_EQ(status, userCanceledErr);
}

}  // namespace
