// The page setup and print dialogs, driven by injected clicks and keys:
// application-modal ones inside their modal loop, sheets on a document
// window.
#include "print_dialog_driver.h"

namespace printtest {
namespace {

// Checks that what a user does in the page setup and print dialogs reaches the format, the
// settings, the printed result and the sheet callback. For modal dialogs the script runs from a
// timer inside the call, so results are read once the call has returned. Sheet calls return at
// once: those tests take the front window as the sheet, act on it, dispatch the events and then
// read gSheetEnds. They must set gSheet before the sheet closes, because the callback looks at it.
TEST_F(PrintDialogTest, PageSetupTakesPaperOrientationAndScale) {
  MakeSession();
  Boolean accepted = false;
  const OSStatus status = PageSetup(
      [](WindowRef dialog) {
        WindowClass windowClass = 0;
        GetWindowClass(dialog, &windowClass);
        EXPECT_EQ(windowClass, kMovableModalWindowClass);
        // Pop-up values count from 1 and paper indexes from 0, so index 0 shows as 1 and choosing
        // item 2 below must store index 1.
        EXPECT_EQ(GetControl32BitValue(Find(dialog, kPMDialogPaperPopup)), 1);
        ChooseItem(dialog, kPMDialogPaperPopup, 2);
        ChooseItem(dialog, kPMDialogOrientationPopup, 2);
        TypeInto(dialog, kPMDialogScaleField, "50");
        ClickControl(dialog, kPMDialogOKButton);
      },
      &accepted);
  EXPECT_EQ(status, noErr);
  EXPECT_TRUE(accepted);
  int paper = -1;
  PMOrientation orientation = 0;
  double scale = 0;
  PMGetPaperIndex(format_, &paper);
  PMGetOrientation(format_, &orientation);
  PMGetScale(format_, &scale);
  EXPECT_EQ(paper, 1);
  EXPECT_EQ(orientation, kPMLandscape);
  EXPECT_EQ(scale, 50);
}

TEST_F(PrintDialogTest, CancelledPageSetupLeavesTheFormat) {
  MakeSession();
  // Starts as the opposite of the expected answer, so a call that never writes it fails the test.
  Boolean accepted = true;
  const OSStatus status = PageSetup(
      [](WindowRef dialog) {
        // This choice would store index 2 if the dialog were accepted; after Escape the format
        // must still hold 0.
        ChooseItem(dialog, kPMDialogPaperPopup, 3);
        Key(kKeyEscape);
      },
      &accepted);
  EXPECT_EQ(status, noErr);
  EXPECT_FALSE(accepted);
  int paper = -1;
  PMGetPaperIndex(format_, &paper);
  EXPECT_EQ(paper, 0);
}

TEST_F(PrintDialogTest, FaultyScaleKeepsThePageSetupOpen) {
  MakeSession();
  Boolean accepted = true;
  bool stayedOpen = false;
  PageSetup(
      [&](WindowRef dialog) {
        TypeInto(dialog, kPMDialogScaleField, "fifty");
        ClickControl(dialog, kPMDialogOKButton);
        // The click has to be handled before the window's visibility tells whether OK was refused.
        DispatchAll();
        stayedOpen = IsWindowVisible(dialog);
        // Leaves the dialog by its own button, so the call ends as cancelled and the scale must
        // still be 100.
        ClickControl(dialog, kPMDialogCancelButton);
      },
      &accepted);
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(accepted);
  double scale = 0;
  PMGetScale(format_, &scale);
  EXPECT_EQ(scale, 100);
}

TEST_F(PrintDialogTest, PrintDialogSavesAsPdfWhereTheUserSays) {
  // The default is given second on purpose: the dialog must move it to the front, which makes item
  // 1 lab-2, item 2 office and item 3 the PDF.
  SetPrinters({"office", "lab-2"}, "lab-2");
  MakeSession();
  Boolean accepted = false;
  const OSStatus status = Print(
      [](WindowRef dialog) {
        EXPECT_EQ(GetControl32BitValue(Find(dialog, kPMDialogDestinationPopup)), 1);  // the default printer
        EXPECT_FALSE(IsControlEnabled(Find(dialog, kPMDialogFileField)));
        ChooseItem(dialog, kPMDialogDestinationPopup, 3);  // lab-2, office, Save as PDF
        // The file field is enabled in answer to the choice, and it must be enabled before text
        // can be typed into it.
        DispatchAll();
        EXPECT_TRUE(IsControlEnabled(Find(dialog, kPMDialogFileField)));
        // The leading "~/" must lead to the test's folder, while the spaces, quotes and "$(rm x)"
        // must stay plain characters of the file name.
        TypeInto(dialog, kPMDialogFileField, "~/My report $(rm x) 'q'.pdf");
        TypeInto(dialog, kPMDialogCopiesField, "3");
        ClickControl(dialog, kPMDialogOKButton);
      },
      &accepted);
  EXPECT_EQ(status, noErr);
  ASSERT_TRUE(accepted);
  std::uint32_t copies = 0;
  PMGetCopies(settings_, &copies);
  EXPECT_EQ(copies, 3u);
  ASSERT_EQ(PrintPage("Chosen in the dialog"), noErr);
  const fs::path pdf = folder_ / "My report $(rm x) 'q'.pdf";
  EXPECT_NE(PdfText(pdf).find("Chosen in the dialog"), std::string::npos);
  // Saving as a PDF must not run `lp` at all.
  EXPECT_TRUE(LpArguments().empty());
}

TEST_F(PrintDialogTest, PrintDialogChoosesAnotherPrinter) {
  SetPrinters({"office", "lab-2"}, "lab-2");
  MakeSession();
  Boolean accepted = false;
  Print([](WindowRef dialog) {
    ChooseItem(dialog, kPMDialogDestinationPopup, 2);
    ClickControl(dialog, kPMDialogOKButton);
  }, &accepted);
  ASSERT_TRUE(accepted);
  ASSERT_EQ(PrintPage("Office copy"), noErr);
  const std::vector<std::string> arguments = LpArguments();
  // The arguments are -d, the printer, -n, the copies and the path, so the printer is at 1 and the
  // copies at 3.
  ASSERT_EQ(arguments.size(), 5u);
  EXPECT_EQ(arguments[1], "office");
  EXPECT_EQ(arguments[3], "1");
}

TEST_F(PrintDialogTest, FaultyCopiesKeepThePrintDialogOpen) {
  MakeSession();
  Boolean accepted = true;
  bool stayedOpen = false;
  Print([&](WindowRef dialog) {
    // One more than the 999 that PMSetCopies allows.
    TypeInto(dialog, kPMDialogCopiesField, "1000");
    ClickControl(dialog, kPMDialogOKButton);
    DispatchAll();
    stayedOpen = IsWindowVisible(dialog);
    Key(kKeyEscape);
  }, &accepted);
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(accepted);
}

// What the sheet-done procedure heard, and whether the sheet was gone.
struct SheetEnd {
  PMPrintSession session;
  WindowRef window;
  Boolean accepted;
  bool sheetClosed;
};
// Global because the sheet-done procedure is a plain function and is handed no data of the test's
// own.
std::vector<SheetEnd> gSheetEnds;
WindowRef gSheet = nullptr;

void RecordSheetEnd(PMPrintSession session, WindowRef window, Boolean accepted) {
  // The sheet's state is taken during the callback; looked up later, it could not show whether the
  // sheet closed before the report.
  gSheetEnds.push_back({session, window, accepted, !IsValidWindowPtr(gSheet)});
}

class PrintSheetTest : public PrintDialogTest {
 protected:
  void SetUp() override {
    PrintDialogTest::SetUp();
    // The list outlives each test, so reports from the one before must go.
    gSheetEnds.clear();
    parent_ = NewWindow(kDocumentWindowClass, Rect{100, 100, 500, 700});
    SelectWindow(parent_);
    MakeSession();
    // From here on the session's dialogs open as sheets on parent_. The call needs the session, so
    // it follows MakeSession.
    ASSERT_EQ(PMSessionUseSheets(session_, parent_, &RecordSheetEnd), noErr);
  }
  WindowRef parent_ = nullptr;
};

TEST_F(PrintSheetTest, SheetReturnsAtOnceAndReportsWhenClosed) {
  // Listens before the sheet opens so that the opening event is caught. Mouse-down is listened for
  // only to show that none arrives.
  wstest::Recorder parentEvents(GetWindowEventTarget(parent_), {{kEventClassWindow, kEventWindowSheetOpening},
                                                                {kEventClassWindow, kEventWindowSheetClosing},
                                                                {kEventClassMouse, kEventMouseDown}});
  Boolean accepted = true;
  ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, &accepted), noErr);
  // The user has not answered yet, so the call itself must report false; the real answer comes
  // through the callback.
  EXPECT_FALSE(accepted);
  gSheet = FrontWindow();
  WindowClass windowClass = 0;
  GetWindowClass(gSheet, &windowClass);
  EXPECT_EQ(windowClass, kSheetWindowClass);
  WindowRef shownOn = nullptr;
  EXPECT_EQ(GetSheetWindowParent(gSheet, &shownOn), noErr);
  EXPECT_EQ(shownOn, parent_);
  Rect sheetContent{}, parentContent{};
  GetWindowBounds(gSheet, kWindowContentRgn, &sheetContent);
  GetWindowBounds(parent_, kWindowContentRgn, &parentContent);
  EXPECT_EQ(sheetContent.top, parentContent.top);
  // Equal sums of left and right mean equal centres, without halving: a parent from 100 to 700
  // gives 800.
  EXPECT_EQ(sheetContent.left + sheetContent.right, parentContent.left + parentContent.right);
  // One dialog at a time.
  EXPECT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), kPMOutOfScope);
  // The document window under the sheet takes no click.
  Click(300, 300);
  DispatchAll();
  EXPECT_TRUE(IsWindowActive(gSheet));
  EXPECT_TRUE(gSheetEnds.empty());
  ChooseItem(gSheet, kPMDialogOrientationPopup, 2);
  ClickControl(gSheet, kPMDialogOKButton);
  DispatchAll();
  ASSERT_EQ(gSheetEnds.size(), 1u);
  EXPECT_EQ(gSheetEnds[0].session, session_);
  EXPECT_EQ(gSheetEnds[0].window, parent_);
  EXPECT_TRUE(gSheetEnds[0].accepted);
  EXPECT_TRUE(gSheetEnds[0].sheetClosed);
  // Holds no mouse-down, so the click at 300, 300, inside the parent, must have been kept from it.
  const std::vector<wstest::Seen> expected{{kEventClassWindow, kEventWindowSheetOpening, parent_},
                                           {kEventClassWindow, kEventWindowSheetClosing, parent_}};
  EXPECT_EQ(parentEvents.seen, expected);
  EXPECT_TRUE(IsWindowActive(parent_));
  PMOrientation orientation = 0;
  PMGetOrientation(format_, &orientation);
  EXPECT_EQ(orientation, kPMLandscape);
}

TEST_F(PrintSheetTest, CancelledSheetReportsNotAccepted) {
  // The accepted pointer may be null here, since the answer comes through the callback.
  ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, nullptr), noErr);
  gSheet = FrontWindow();
  ClickControl(gSheet, kPMDialogCancelButton);
  DispatchAll();
  ASSERT_EQ(gSheetEnds.size(), 1u);
  EXPECT_FALSE(gSheetEnds[0].accepted);
}

TEST_F(PrintSheetTest, WindowHoldingASheetTakesNoOther) {
  WindowRef other = NewWindow(kSheetWindowClass, Rect{0, 0, 100, 200}, false);
  ASSERT_EQ(ShowSheetWindow(other, parent_), noErr);
  // The refusal must both be returned and be kept as the session's last error, and the sheet
  // already there must stay in front.
  EXPECT_EQ(PMSessionPrintDialog(session_, settings_, format_, nullptr), paramErr);
  EXPECT_EQ(PMSessionError(session_), paramErr);
  EXPECT_EQ(FrontWindow(), other);
  HideSheetWindow(other);
  // The refused dialog is gone: the session can show the next one.
  ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, nullptr), noErr);
  gSheet = FrontWindow();
  EXPECT_NE(gSheet, other);
  Key(kKeyEscape);
  DispatchAll();
  ASSERT_EQ(gSheetEnds.size(), 1u);
  EXPECT_FALSE(gSheetEnds[0].accepted);
}

TEST_F(PrintSheetTest, SheetGoesSilentlyWithItsWindowOrSession) {
  ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, nullptr), noErr);
  gSheet = FrontWindow();
  // Disposing of the parent must take the sheet along without calling the sheet-done procedure.
  DisposeWindow(parent_);
  EXPECT_FALSE(IsValidWindowPtr(gSheet));
  // A window that is gone is no place for sheets: the next dialog is modal.
  EXPECT_EQ(PMSessionUseSheets(session_, parent_, &RecordSheetEnd), kPMInvalidParameter);
  WindowRef other = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  ASSERT_EQ(PMSessionUseSheets(session_, other, &RecordSheetEnd), noErr);
  ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, nullptr), noErr);
  gSheet = FrontWindow();
  // The session's destructor closes the open sheet, again without a callback.
  ReleaseSession();
  EXPECT_FALSE(IsValidWindowPtr(gSheet));
  // Gives a late callback the chance to arrive before the list is checked to be empty.
  DispatchAll();
  EXPECT_TRUE(gSheetEnds.empty());
}

}  // namespace
}  // namespace printtest
