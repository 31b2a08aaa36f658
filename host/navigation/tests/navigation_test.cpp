// The open and save dialogs through the Navigation Services calls: the
// events a caller hears, the replies, sheets, what the browser lists, the
// keyboard, the pop-ups and the failures.
#include <unistd.h>

#include "nav_test_support.h"

namespace navtest {
namespace {

// What a dialog's caller hears, and what it does at the start.
struct Caller {
  explicit Caller(std::string start) : startFolder(std::move(start)) {}
  // Empty leaves the dialog wherever it starts by itself.
  std::string startFolder;
  std::vector<long> selectors;
  std::vector<std::string> newLocations;
  std::vector<OSType> formatsChosen;
  NavReplyRecord reply{};
  bool gotReply = false;
  // When true, the dialog is gone by the time the run has ended. A test that uses the dialog after
  // that sets this to false and disposes of it itself.
  bool disposeAtTerminate = true;

  // The Caller comes back as the user data given at creation, so it must outlive the dialog. The
  // event parameter is an untyped pointer whose real type depends on the selector, so each cast
  // holds only in its own case.
  static void Event(NavEventCallbackMessage selector, NavCBRec* parameters, void* self) {
    auto* caller = static_cast<Caller*>(self);
    caller->selectors.push_back(selector);
    switch (selector) {
      case kNavCBStart:
        if (!caller->startFolder.empty()) {
          // The folder is set from inside the start event. This is not reported as a new location:
          // the tests expect newLocations to hold only the moves made afterwards.
          EXPECT_EQ(SetLocation(parameters->context, caller->startFolder), noErr);
        }
        break;
      case kNavCBNewLocation: {
        FSRef folder{};
        AEGetDescData(static_cast<AEDesc*>(parameters->eventData.eventDataParms.param), &folder, sizeof folder);
        caller->newLocations.push_back(PathOf(folder));
        break;
      }
      case kNavCBPopupMenuSelect:
        caller->formatsChosen.push_back(static_cast<NavMenuItemSpec*>(parameters->eventData.eventDataParms.param)->menuType);
        break;
      case kNavCBUserAction:
        // The reply has to be fetched here, because the termination event that follows may dispose
        // of the dialog. Cancelling comes this way too and gives a reply whose validRecord is
        // false.
        caller->gotReply = NavDialogGetReply(parameters->context, &caller->reply) == noErr;
        break;
      case kNavCBTerminate:
        if (caller->disposeAtTerminate) NavDialogDispose(parameters->context);
        break;
      default: break;
    }
  }
  ~Caller() {
    // Only a reply that was really filled in may be disposed of.
    if (gotReply) NavDisposeReply(&reply);
  }
  // Reads the first item of the reply's list, which counts from 1. For an open dialog that is the
  // chosen file, for a save dialog the folder to save in.
  FSRef SelectedRef() const {
    FSRef ref{};
    AEKeyword keyword = 0;
    DescType type = 0;
    long size = 0;
    EXPECT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &ref, sizeof ref, &size), noErr);
    return ref;
  }
};

class NavigationTest : public NavDialogTest {
 protected:
  // Options that are given replace the defaults as a whole, so they must themselves start from
  // NavGetDefaultDialogCreationOptions.
  NavDialogRef NewOpenDialog(Caller& caller, NavObjectFilterUPP filter = nullptr,
                             NavDialogCreationOptions* given = nullptr) {
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    if (given != nullptr) options = *given;
    NavDialogRef dialog = nullptr;
    EXPECT_EQ(NavCreateGetFileDialog(&options, nullptr, &Caller::Event, nullptr, filter, &caller, &dialog), noErr);
    return dialog;
  }
  // An open dialog shown as a sheet on the parent window.
  NavDialogRef NewOpenSheet(Caller& caller, WindowRef parent) {
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    // Window modality is what makes the dialog a sheet, and it goes with a parent that is still
    // open: BadArgumentsAreRefused covers a closed one.
    options.modality = kWindowModalityWindowModal;
    options.parentWindow = parent;
    return NewOpenDialog(caller, nullptr, &options);
  }
  // By default the extension is kept, so typing replaces only the part of the name before it. The
  // flags replace the default ones and are not added to them.
  NavDialogRef NewSaveDialog(Caller& caller, CFStringRef name, NavDialogOptionFlags flags = kNavPreserveSaveFileExtension) {
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.saveFileName = name;
    options.optionFlags = flags;
    NavDialogRef dialog = nullptr;
    EXPECT_EQ(NavCreatePutFileDialog(&options, 0x54455854, 0x3F3F3F3F, &Caller::Event, &caller, &dialog), noErr);
    return dialog;
  }
};

TEST_F(NavigationTest, OpeningAFileTellsTheCallerInOrderAndReplies) {
  Write("a.pgn");
  Write("b.txt");
  Caller caller{Path()};
  NavDialogRef dialog = NewOpenDialog(caller);
  // The script has to exist before the run, which does not return until the dialog ends; its timer
  // fires from within the modal loop. Row 1 is "b.txt", after "a.pgn".
  Script script({[] { ClickRow(1); }, [] { ClickControl(navhost::kActionButtonID); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  const std::vector<long> expected{kNavCBStart, kNavCBUserAction, kNavCBTerminate};
  EXPECT_EQ(caller.selectors, expected);
  ASSERT_TRUE(caller.gotReply);
  EXPECT_TRUE(caller.reply.validRecord);
  EXPECT_EQ(caller.reply.version, 2);
  EXPECT_EQ(caller.reply.saveFileName, nullptr);
  EXPECT_EQ(PathOf(caller.SelectedRef()), Path("b.txt"));
  EXPECT_EQ(DialogWindow(), nullptr);  // disposed of from the termination event
}

// The dialog is kept past its termination so that the action, the hidden window and a second run
// can be checked before it is disposed of.
TEST_F(NavigationTest, CancelGivesAnInvalidReply) {
  Write("a.pgn");
  Caller caller{Path()};
  caller.disposeAtTerminate = false;
  NavDialogRef dialog = NewOpenDialog(caller);
  Script script({[] { Key(kKeyEscape); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionCancel);
  ASSERT_TRUE(caller.gotReply);
  EXPECT_FALSE(caller.reply.validRecord);
  // Starts at -1 so that the 0 expected below can only come from the call.
  long count = -1;
  EXPECT_EQ(AECountItems(&caller.reply.selection, &count), noErr);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(IsWindowVisible(NavDialogGetWindow(dialog)));
  // A dialog runs once; a finished one refuses a second run.
  EXPECT_EQ(NavDialogRun(dialog), kNavWrongDialogStateErr);
  NavDialogDispose(dialog);
  // The reference is stale by now and is expected to give null.
  EXPECT_EQ(NavDialogGetWindow(dialog), nullptr);
}

// The names cover a hidden file, a percent sign, UTF-8 beyond ASCII, a colon and a byte that is
// not valid UTF-8. The hidden file must be missing from the list, while the others must all be
// there.
TEST_F(NavigationTest, BrowserListsVisibleItemsByNameWhateverTheName) {
  for (const char* name : {"b.pgn", ".hidden", "100% sure.pgn", "\xC3\xA9t\xC3\xA9 \xE2\x98\x83.pgn", "with:colon",
                           "bad \xFF byte"}) {
    Write(name);
  }
  MakeFolder("A folder");
  Caller caller{Path()};
  caller.disposeAtTerminate = false;
  NavDialogRef dialog = NewOpenDialog(caller);
  std::vector<std::u16string> listed;
  // The names are read in a step because the list is filled while the dialog runs; the second step
  // ends the run.
  Script script({[&] { listed = navhost::ListedNames(dialog); }, [] { ClickControl(navhost::kCancelButtonID); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // In the order of the names on disk, ignoring case; a POSIX ":" shows as
  // "/", and a name that is not UTF-8 as U+FFFD.
  const std::vector<std::u16string> expected{u"100% sure.pgn", u"A folder",   u"b.pgn",
                                             u"\uFFFD",        u"with/colon", u"\u00E9t\u00E9 \u2603.pgn"};
  EXPECT_EQ(listed, expected);
  NavDialogDispose(dialog);
}

TEST_F(NavigationTest, InvisibleItemsShowWhenAsked) {
  Write(".hidden");
  Write("shown");
  Caller caller{Path()};
  caller.disposeAtTerminate = false;
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  // This sets the flag alone, without the default flags. The expected list below starts with
  // ".hidden", as "." sorts before "s".
  options.optionFlags = kNavAllowInvisibleFiles;
  NavDialogRef dialog = NewOpenDialog(caller, nullptr, &options);
  std::vector<std::u16string> listed;
  Script script({[&] { listed = navhost::ListedNames(dialog); }, [] { Key(kKeyEscape); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(listed, (std::vector<std::u16string>{u".hidden", u"shown"}));
  NavDialogDispose(dialog);
}

TEST_F(NavigationTest, FilterDecidesWhatIsListedFoldersIncluded) {
  Write("keep.pgn");
  Write("drop.txt");
  MakeFolder("drop folder");
  // The filter is a plain function pointer, so its lambda cannot capture, and what it sees must go
  // to a static. It is cleared first because a static keeps its contents if the test is repeated
  // in one process.
  static std::vector<bool> sawFolder;
  sawFolder.clear();
  const NavObjectFilterUPP filter = [](AEDesc* item, void* info, void*, NavFilterModes mode) -> Boolean {
    EXPECT_EQ(item->descriptorType, typeFSRef);
    EXPECT_EQ(mode, kNavFilteringBrowserList);
    sawFolder.push_back(static_cast<NavFileOrFolderInfo*>(info)->isFolder);
    FSRef ref{};
    AEGetDescData(item, &ref, sizeof ref);
    // True keeps the item. The search covers the full path, so "drop" must not occur in the
    // scratch folder's own path either.
    return PathOf(ref).find("drop") == std::string::npos;
  };
  Caller caller{Path()};
  caller.disposeAtTerminate = false;
  NavDialogRef dialog = NewOpenDialog(caller, filter);
  std::vector<std::u16string> listed;
  Script script({[&] { listed = navhost::ListedNames(dialog); }, [] { Key(kKeyEscape); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"keep.pgn"}));
  // One call for each item, in the order of the list; the folder is asked about like the files and
  // can be dropped the same way.
  EXPECT_EQ(sawFolder, (std::vector<bool>{true, false, false}));  // "drop folder", "drop.txt", "keep.pgn"
  NavDialogDispose(dialog);
}

TEST_F(NavigationTest, KeysMoveTheSelectionAndBetweenFolders) {
  Write("a.pgn");
  MakeFolder("inner");
  Write("inner/deep.pgn");
  Caller caller{Path()};
  NavDialogRef dialog = NewOpenDialog(caller);
  // Nothing is selected at first, so the first Down takes row 0, "a.pgn", and the second takes row
  // 1, "inner". After a change of folder the selection starts afresh, so a single Down later finds
  // "deep.pgn".
  Script script({[] { Key(kKeyDown); },
                 [] { Key(kKeyDown); },
                 [] { CommandKey(kKeyDown); },  // opens "inner"
                 [] { CommandKey(kKeyUp); },    // back to the scratch folder
                 [] { ClickRow(1, 2); },        // "inner" again
                 [] { Key(kKeyDown); },
                 [] { Key(kKeyReturn); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // Both ways into the folder, by key and by double click, and the way back each report one new
  // location.
  EXPECT_EQ(caller.newLocations, (std::vector<std::string>{Path("inner"), Path(), Path("inner")}));
  ASSERT_TRUE(caller.gotReply);
  EXPECT_EQ(PathOf(caller.SelectedRef()), Path("inner/deep.pgn"));
}

TEST_F(NavigationTest, LongFoldersScrollWithTheSelectionAndTheWheel) {
  // The leading zero makes the order by name that of the numbers; without it "f10" would come
  // before "f5".
  for (int i = 0; i < 30; ++i) Write((i < 10 ? "f0" : "f") + std::to_string(i));
  Caller byKeys{Path()};
  {
    // The block ends the script before the next dialog opens. A script whose steps are used up
    // takes an open window for a hang, reports a failure and ends that window's loop.
    Script keys({[] {
                   // The first Down selects f00, so 20 of them reach f19. Return then opens it,
                   // which shows that the selection went on beyond the rows first shown.
                   for (int i = 0; i < 20; ++i) Key(kKeyDown);
                 },
                 [] { Key(kKeyReturn); }});
    ASSERT_EQ(NavDialogRun(NewOpenDialog(byKeys)), noErr);
  }
  EXPECT_EQ(PathOf(byKeys.SelectedRef()), Path("f19"));

  Caller byWheel{Path()};
  Script wheel({[] {
                  const Rect browser = GlobalBounds(DialogControl(navhost::kBrowserListID));
                  carbonhost::MouseInput input{MouseAction::kWheel, CGPoint{browser.left + 20.0f, browser.top + 20.0f},
                                               CGPoint{0, 0}};
                  input.wheelDelta = -3;  // towards the user: further down the list
                  carbonhost::TranslateMouseInput(input);
                },
                [] { ClickRow(0, 2); }});
  ASSERT_EQ(NavDialogRun(NewOpenDialog(byWheel)), noErr);
  // The wheel moved the list from row 0 to row 3, so the top row is f03.
  EXPECT_EQ(PathOf(byWheel.SelectedRef()), Path("f03"));
}

// The name of the n-th file of a folder of files f00, f01 ...
std::string FileNumber(int n) { return (n < 10 ? "f0" : "f") + std::to_string(n); }

TEST_F(NavigationTest, ALongFolderShowsAScrollBarThatPagesAndDrags) {
  // Must be at least twice the number of visible rows. With fewer files the last page would start
  // before FileNumber(rows), which the paging check expects at the top.
  constexpr int kFiles = 38;
  for (int i = 0; i < kFiles; ++i) Write(FileNumber(i));
  int rows = 0;
  std::uint32_t thumb = 0, track = 0, rowEnd = 0;
  Caller paged{Path()};
  {
    Script script({[&] {
                     // The window must be drawn before its pixels are read.
                     wshost::UpdateNow();
                     const Rect browser = GlobalBounds(DialogControl(navhost::kBrowserListID));
                     // The same sum as in VisibleRows, so the test follows a change of the row
                     // height or of the layout.
                     rows = (browser.bottom - browser.top) / navhost::kBrowserRowHeight;
                     // Eight pixels from the right edge lies in the scroll bar. With the list at
                     // its top, the thumb is at the upper end and the bare track at the lower; 20
                     // pixels from the edge is still a row.
                     thumb = ScreenPixel(browser.right - 8, browser.top + 8);
                     track = ScreenPixel(browser.right - 8, browser.bottom - 8);
                     rowEnd = ScreenPixel(browser.right - 20, browser.top + 8);
                     ClickAt(browser.right - 8.0f, browser.bottom - 8.0f);  // the track below the thumb: a page on
                   },
                   [] { ClickRow(0, 2); }});
    ASSERT_EQ(NavDialogRun(NewOpenDialog(paged)), noErr);
  }
  EXPECT_NE(thumb, track);
  // White is the list's ground, so neither part of the scroll bar may be white, while the end of
  // an unselected row must be.
  EXPECT_NE(thumb, 0xFFFFFFFFu);
  EXPECT_NE(track, 0xFFFFFFFFu);
  EXPECT_EQ(rowEnd, 0xFFFFFFFFu);  // the rows end before the scroll bar
  ASSERT_TRUE(paged.gotReply);
  // One page on, the top row is the entry that follows the last one shown before.
  EXPECT_EQ(PathOf(paged.SelectedRef()), Path(FileNumber(rows)));

  Caller dragged{Path()};
  Script script({[] {
                   const Rect browser = GlobalBounds(DialogControl(navhost::kBrowserListID));
                   const float x = browser.right - 8.0f;
                   Mouse(MouseAction::kDown, x, browser.top + 8.0f);
                   // The pointer leaves the list while the button is down, so the drag has to go
                   // on outside it and stop at the end.
                   Mouse(MouseAction::kMoved, x, browser.bottom + 40.0f);  // past the end: the last page
                   Mouse(MouseAction::kUp, x, browser.bottom + 40.0f);
                 },
                 [] { ClickRow(0, 2); }});
  ASSERT_EQ(NavDialogRun(NewOpenDialog(dragged)), noErr);
  ASSERT_TRUE(dragged.gotReply);
  // The last page shows the final rows, so it starts at 38 less their number.
  EXPECT_EQ(PathOf(dragged.SelectedRef()), Path(FileNumber(kFiles - rows)));
}

TEST_F(NavigationTest, PathPopupGoesUpTheChain) {
  MakeFolder("one/two");
  Write("top.pgn");
  // Starts two levels down, so that the pop-up has two enclosing folders to offer.
  Caller caller{Path("one/two")};
  NavDialogRef dialog = NewOpenDialog(caller);
  Script script({[] { ChoosePopupItem(navhost::kPathPopupID, 3); },  // two, one, the scratch folder
                 [] { ClickRow(1, 2); }});                            // "top.pgn" after "one"
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // Going up two levels at once is one move and one event.
  EXPECT_EQ(caller.newLocations, (std::vector<std::string>{Path()}));
  EXPECT_EQ(PathOf(caller.SelectedRef()), Path("top.pgn"));
}

TEST_F(NavigationTest, FormatPopupReportsTheChosenIndex) {
  Write("a.pgn");
  CFStringRef formats[] = {CFSTR("Game"), CFSTR("PGN"), CFSTR("Text")};
  CFMutableArrayRef array = CFArrayCreateMutable(3, &kCFTypeArrayCallBacks);
  for (CFStringRef format : formats) CFArrayAppendValue(array, format);
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  options.popupExtension = array;
  Caller caller{Path()};
  NavDialogRef dialog = NewOpenDialog(caller, nullptr, &options);
  CFRelease(array);  // the dialog keeps its own copy
  Script script({[] { ChoosePopupItem(navhost::kFormatPopupID, 3); },
                 [] { ChoosePopupItem(navhost::kFormatPopupID, 1); },
                 [] { ClickControl(navhost::kCancelButtonID); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // Items 3 and 1 are reported as 2 and 0, since the event counts from 0. Nothing is reported for
  // the format that shows when the dialog opens.
  EXPECT_EQ(caller.formatsChosen, (std::vector<OSType>{2, 0}));
}

TEST_F(NavigationTest, SaveReplyHoldsTheFolderAndTheTypedName) {
  Caller caller{Path()};
  NavDialogRef dialog = NewSaveDialog(caller, CFSTR("untitled.pgn"));
  // Typing needs no click first: the name field has the focus and "untitled" is selected, so
  // "game" leaves "game.pgn".
  Script script({[] { Type("game"); }, [] { Key(kKeyReturn); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  ASSERT_TRUE(caller.gotReply);
  EXPECT_TRUE(caller.reply.validRecord);
  EXPECT_FALSE(caller.reply.replacing);
  // The selection is the folder; the name comes apart from it in saveFileName, as the file does
  // not exist yet.
  EXPECT_EQ(PathOf(caller.SelectedRef()), Path());
  ASSERT_NE(caller.reply.saveFileName, nullptr);
  UInt8 name[64] = {};
  CFIndex used = 0;
  CFStringGetBytes(caller.reply.saveFileName, CFRangeMake(0, CFStringGetLength(caller.reply.saveFileName)),
                   kCFStringEncodingUTF8, 0, false, name, sizeof name, &used);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name), static_cast<size_t>(used)), "game.pgn");
}

TEST_F(NavigationTest, ReplacingAFileAsksFirst) {
  Write("kept.pgn", "old");
  Caller caller{Path()};
  NavDialogRef dialog = NewSaveDialog(caller, CFSTR("kept.pgn"));
  bool askedTwice = false;
  // Save finds the file and asks. Keeping it only closes the question, so a second Save must ask
  // again before Replace ends the dialog.
  Script script({[] { ClickControl(navhost::kActionButtonID); },
                 [] { ClickControl(navhost::kKeepButtonID); },  // keeps the dialog open
                 [] { ClickControl(navhost::kActionButtonID); },
                 [&] { askedTwice = DialogControl(navhost::kReplaceButtonID) != nullptr; },
                 [] { ClickControl(navhost::kReplaceButtonID); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_TRUE(askedTwice);
  // The attempt that was turned down at the question sends the caller nothing: there is one user
  // action, for the final answer.
  EXPECT_EQ(caller.selectors, (std::vector<long>{kNavCBStart, kNavCBUserAction, kNavCBTerminate}));
  ASSERT_TRUE(caller.gotReply);
  EXPECT_TRUE(caller.reply.replacing);
  EXPECT_EQ(Read("kept.pgn"), "old");  // the dialog only names the file
}

TEST_F(NavigationTest, SaveRefusesFoldersAndBadNames) {
  MakeFolder("taken");
  Caller caller{Path()};
  // The name has no extension and the flags are the defaults, so it is offered as it stands and
  // matches the folder.
  NavDialogRef dialog = NewSaveDialog(caller, CFSTR("taken"), kNavDefaultNavDlogOptions);
  std::vector<long> afterRefusals;
  Script script({[] { Key(kKeyReturn); },  // a folder of that name
                 [] {
                   // Command-A selects the whole name, so that ".." replaces "taken" and is not
                   // added to it.
                   CommandKey(KeyCodeOf('a'));
                   Type("..");
                   Key(kKeyReturn);
                 },
                 [] {
                   Key(kKeyBackspace);  // "." is no name either
                   Key(kKeyReturn);
                 },
                 [&] {
                   // Copied before Escape, which adds the user action and the termination. Up to
                   // here the caller must have heard the start alone.
                   afterRefusals = caller.selectors;
                   Key(kKeyEscape);
                 }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(afterRefusals, (std::vector<long>{kNavCBStart}));
  EXPECT_FALSE(caller.reply.validRecord);
}

TEST_F(NavigationTest, NewFolderIsMadeAndEntered) {
  Caller caller{Path()};
  NavDialogRef dialog = NewSaveDialog(caller, CFSTR("x"));
  Script script({[] { ClickControl(navhost::kNewFolderButtonID); },
                 [] { ClickControl(navhost::kNewFolderButtonID); },
                 [] { Key(kKeyReturn); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(caller.newLocations,
            (std::vector<std::string>{Path("untitled folder"), Path("untitled folder/untitled folder")}));
  // The reply's folder is the innermost one, where the dialog stood when Return was pressed.
  EXPECT_EQ(PathOf(caller.SelectedRef()), Path("untitled folder/untitled folder"));
}

TEST_F(NavigationTest, SheetReturnsAtOnceKeepsItsParentAndEndsLater) {
  Write("a.pgn");
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 600, 800});
  SelectWindow(parent);
  // Listens for the mouse as well, so that a click which gets through to the parent would show up
  // among the events.
  wstest::Recorder parentEvents(GetWindowEventTarget(parent), {{kEventClassWindow, kEventWindowSheetOpening},
                                                               {kEventClassWindow, kEventWindowSheetClosing},
                                                               {kEventClassMouse, kEventMouseDown}});
  Caller caller{Path()};
  NavDialogRef dialog = NewOpenSheet(caller, parent);
  // For a sheet the run returns as soon as it is shown, with only the start event sent. So no
  // script is needed: the test sends the input itself and dispatches the events in between.
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  EXPECT_EQ(caller.selectors, (std::vector<long>{kNavCBStart}));
  WindowRef sheet = NavDialogGetWindow(dialog);
  WindowRef sheetParent = nullptr;
  EXPECT_EQ(GetSheetWindowParent(sheet, &sheetParent), noErr);
  EXPECT_EQ(sheetParent, parent);
  EXPECT_TRUE(IsWindowActive(sheet));
  ClickAt(110, 580);  // on the parent, below the sheet: refused while the sheet is shown
  DispatchAll();
  ClickRow(0);
  DispatchAll();
  ClickControl(navhost::kActionButtonID);
  DispatchAll();
  EXPECT_EQ(caller.selectors, (std::vector<long>{kNavCBStart, kNavCBUserAction, kNavCBTerminate}));
  EXPECT_EQ(PathOf(caller.SelectedRef()), Path("a.pgn"));
  // No mouse event is listed, which proves that the click on the parent never reached it.
  const std::vector<wstest::Seen> expected{{kEventClassWindow, kEventWindowSheetOpening, parent},
                                           {kEventClassWindow, kEventWindowSheetClosing, parent}};
  EXPECT_EQ(parentEvents.seen, expected);
  EXPECT_TRUE(IsWindowActive(parent));
}

// The window system leaves a sheet to its owner when the parent closes:
// the file dialog stays until the user ends it, and its caller hears so.
TEST_F(NavigationTest, SheetOutlivesItsClosedParentUntilTheUserEndsIt) {
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 600, 800});
  Caller caller{Path()};
  NavDialogRef dialog = NewOpenSheet(caller, parent);
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  WindowRef sheet = NavDialogGetWindow(dialog);
  // The parent goes first; the sheet must stay visible and active, and its caller must hear
  // nothing yet.
  DisposeWindow(parent);
  EXPECT_TRUE(IsWindowVisible(sheet));
  EXPECT_TRUE(IsWindowActive(sheet));
  EXPECT_EQ(caller.selectors, (std::vector<long>{kNavCBStart}));
  Key(kKeyEscape);
  DispatchAll();
  // The usual two events still arrive, in the usual order, though the parent is gone.
  EXPECT_EQ(caller.selectors, (std::vector<long>{kNavCBStart, kNavCBUserAction, kNavCBTerminate}));
}

TEST_F(NavigationTest, FoldersThatCannotBeListedLeaveTheDialogWhereItWas) {
  MakeFolder("gone");
  MakeFolder("locked");
  Write("locked/inside");
  // No one but the superuser can list the folder now. TearDown gives the owner access again so
  // that the tree can be removed.
  chmod(Path("locked").c_str(), 0);
  Caller caller{Path()};
  caller.disposeAtTerminate = false;
  NavDialogRef dialog = NewOpenDialog(caller);
  std::vector<std::u16string> afterGone, afterLocked;
  // The folder is removed after it was listed, so the double click on row 0 meets an entry that is
  // no longer on disk.
  Script script({[&] { std::filesystem::remove(Path("gone")); ClickRow(0, 2); },
                 [&] { afterGone = navhost::ListedNames(dialog); ClickRow(1, 2); },
                 [&] { afterLocked = navhost::ListedNames(dialog); Key(kKeyEscape); }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // The failed visit does not refresh the list: "gone" is still in row 0, so "locked" is still row
  // 1 for the next step.
  EXPECT_EQ(afterGone, (std::vector<std::u16string>{u"gone", u"locked"}));
  // Whoever may read it (the superuser can) sees its item; others stay.
  const std::vector<std::u16string> locked = access(Path("locked").c_str(), R_OK) == 0
                                                 ? std::vector<std::u16string>{u"inside"}
                                                 : std::vector<std::u16string>{u"gone", u"locked"};
  EXPECT_EQ(afterLocked, locked);
  EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionCancel);
  NavDialogDispose(dialog);
}

TEST_F(NavigationTest, BrowserDrawsTheSelection) {
  Write("a.pgn");
  Write("b.pgn");
  Caller caller{Path()};
  NavDialogRef dialog = NewOpenDialog(caller);
  std::uint32_t selectedRow = 0, otherRow = 0;
  Script script({[] { ClickRow(1); },
                 [&] {
                   wshost::UpdateNow();
                   const Rect browser = GlobalBounds(DialogControl(navhost::kBrowserListID));
                   // Two files need no scroll bar, so the highlight reaches this near the right
                   // edge, well clear of the names.
                   const int x = browser.right - 10;
                   // Row 1 starts one row height down; 9 more is inside the row.
                   selectedRow = ScreenPixel(x, browser.top + navhost::kBrowserRowHeight + 9);
                   otherRow = ScreenPixel(x, browser.top + 9);
                   Key(kKeyEscape);
                 }});
  ASSERT_EQ(NavDialogRun(dialog), noErr);
  // The highlight's colour from DrawBrowser: 0.18, 0.35 and 0.72 of 255 round to 46, 89 and 184,
  // which is 2E, 59 and B8, and it is opaque.
  EXPECT_EQ(selectedRow, 0xFF2E59B8u);
  EXPECT_EQ(otherRow, 0xFFFFFFFFu);
}

// Blue must exceed red by more than 60. For the highlight 2E59B8, 184 is more than 46 + 60; white
// fails, as 255 is not more than 315, and so does the list's plain grey border.
bool IsBlue(std::uint32_t argb) { return (argb & 0xFF) > (argb >> 16 & 0xFF) + 60; }

// The list has the focus in an open dialog, the name field in a save
// dialog: each shows its focus ring.
TEST_F(NavigationTest, TheFocusedListOrFieldShowsItsRing) {
  Write("a.pgn");
  // The first list edge is from the open dialog, the second from the save dialog.
  std::uint32_t listEdge[2] = {}, fieldEdge = 0;
  Caller opening{Path()};
  {
    Script script({[&] {
      wshost::UpdateNow();
      const Rect browser = GlobalBounds(DialogControl(navhost::kBrowserListID));
      // One pixel in from the left edge falls on the ring or the border, and 20 up keeps away from
      // the corner.
      listEdge[0] = ScreenPixel(browser.left + 1, browser.bottom - 20);
      Key(kKeyEscape);
    }});
    ASSERT_EQ(NavDialogRun(NewOpenDialog(opening)), noErr);
  }
  Caller saving{Path()};
  Script script({[&] {
    wshost::UpdateNow();
    const Rect browser = GlobalBounds(DialogControl(navhost::kBrowserListID));
    listEdge[1] = ScreenPixel(browser.left + 1, browser.bottom - 20);
    const Rect field = GlobalBounds(DialogControl(navhost::kNameFieldID));
    fieldEdge = ScreenPixel(field.left + 1, (field.top + field.bottom) / 2);
    Key(kKeyEscape);
  }});
  ASSERT_EQ(NavDialogRun(NewSaveDialog(saving, CFSTR("game.pgn"))), noErr);
  EXPECT_TRUE(IsBlue(listEdge[0])) << std::hex << listEdge[0];
  // In the save dialog the field has the focus, so the list must show its plain border.
  EXPECT_FALSE(IsBlue(listEdge[1])) << std::hex << listEdge[1];
  EXPECT_TRUE(IsBlue(fieldEdge)) << std::hex << fieldEdge;
}

TEST_F(NavigationTest, BadArgumentsAreRefused) {
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  // A junk value, so that the null expected below proves that the failed call cleared it.
  NavDialogRef dialog = reinterpret_cast<NavDialogRef>(1);
  EXPECT_EQ(NavCreateGetFileDialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), paramErr);
  EXPECT_EQ(dialog, nullptr);
  int typeList = 0;
  // A type list that is not null is refused, whatever it points to.
  EXPECT_EQ(NavCreateGetFileDialog(&options, &typeList, nullptr, nullptr, nullptr, nullptr, &dialog), paramErr);
  WindowRef closed = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  DisposeWindow(closed);
  options.modality = kWindowModalityWindowModal;
  options.parentWindow = closed;
  EXPECT_EQ(NavCreatePutFileDialog(&options, 0, 0, nullptr, nullptr, &dialog), paramErr);
  EXPECT_EQ(NavDialogRun(nullptr), paramErr);
  EXPECT_EQ(NavDialogGetReply(nullptr, nullptr), paramErr);
  // Has no result to check; it only has to return.
  NavDialogDispose(nullptr);

  // The options still name the closed window as the parent, which must not matter to a dialog that
  // is not a sheet.
  options.modality = kWindowModalityAppModal;
  // Neither an event callback nor a filter is required.
  ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog), noErr);
  Write("plain");
  EXPECT_EQ(SetLocation(dialog, Path()), noErr);  // before the run: where it starts
  AEDesc location{typeNull, nullptr};
  ASSERT_EQ(NavCustomControl(dialog, kNavCtlGetLocation, &location), noErr);
  FSRef ref{};
  AEGetDescData(&location, &ref, sizeof ref);
  AEDisposeDesc(&location);
  // The location can be asked for before the dialog has run and is the one just set.
  EXPECT_EQ(PathOf(ref), Path());
  EXPECT_EQ(NavCustomControl(dialog, 99, &location), kNavInvalidCustomControlMessageErr);
  NavDialogDispose(dialog);
}

}  // namespace
}  // namespace navtest
