// The file dialog class: what the open and save dialogs report to their
// listeners and callers, driven by clicks and keys in a scratch folder.
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "CFileDialog.h"
#include "CFileUtilities.h"
#include "CMemBuffer.h"
#include "CMsgListener.h"
#include "Controls.h"
#include "nav_test_support.h"

namespace {

using navtest::ClickControl;
using navtest::ClickRow;
using navtest::Key;
using navtest::Script;

// Starts the dialog in a folder, hides the items named, and records what it
// hears.
class DialogListener : public CMsgListener {
 public:
  explicit DialogListener(std::string start) : startFolder(std::move(start)) {}

  // The message number decides what the untyped parameter points to, so each case casts it to its
  // own structure. Filter messages are the one kind answered here, through the item's show field.
  void DoMessage(unsigned long message, void* parameter) override {
    switch (message) {
      case kFileDialogNavEventMessage: {
        const auto* event = static_cast<FileDialogNavEvent*>(parameter);
        selectors.push_back(event->selector);
        // The location has to be set during the start event, while the dialog is still opening, so
        // that its first listing is already that of the test's folder.
        if (event->selector == kNavCBStart) navtest::SetLocation(event->parameters->context, startFolder);
        if (event->selector == kNavCBPopupMenuSelect) {
          // For a popup selection, the event's parameter points to the menu item chosen; its
          // menuType tells which format it was.
          formats.push_back(static_cast<NavMenuItemSpec*>(event->parameters->eventData.eventDataParms.param)->menuType);
        }
        break;
      }
      case kFileDialogNavFilterMessage: {
        auto* item = static_cast<FileDialogFilterItem*>(parameter);
        const std::string name = item->file.GetFileName().GetUTF8();
        asked.push_back(name);
        // An item arrives marked as shown, so a listener that does nothing hides nothing.
        EXPECT_TRUE(item->show);
        if (hidden.count(name) != 0) item->show = false;
        break;
      }
      case kFileDialogResultMessage: {
        const auto* result = static_cast<FileDialogResult*>(parameter);
        actions.push_back(result->action);
        files.push_back(result->file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
        break;
      }
      default: break;
    }
  }

  std::string startFolder;
  std::set<std::string> hidden;
  std::vector<long> selectors;
  std::vector<OSType> formats;
  std::vector<std::string> asked;
  std::vector<UInt32> actions;
  std::vector<std::string> files;
};

std::string PosixPath(const CFile& file) { return file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(); }

CString Utf8(const std::string& text) { return CString(text.c_str(), -1, kCFStringEncodingUTF8); }

// Each test starts with two files and a folder, listed in the order a.pgn, b.txt, sub; the row
// numbers in the scripts count from 0 in that list. The dialog's reports are gathered in listener_
// and compared after the dialog has ended.
class FileDialogTest : public navtest::NavDialogTest {
 protected:
  void SetUp() override {
    navtest::NavDialogTest::SetUp();
    Write("a.pgn");
    Write("b.txt");
    MakeFolder("sub");
    // The scratch folder is ready only after the base class has been set up, so the listener is
    // created without one and gets it here.
    listener_.startFolder = Path();
    dialog_.AddListener(&listener_);
  }

  UInt32 Open(FileDialogResult& result) { return dialog_.ChooseFile(CString("Open a game"), CString(""), nullptr, result); }
  UInt32 Save(const char* name, FileDialogResult* result, const CStringList* formats = nullptr) {
    return dialog_.ChooseSave(CString("Save the game"), CString("Save"), formats, Utf8(name), 0x54455854, 0x3F3F3F3F,
                              result);
  }

  // The listener is declared before the dialog and so destroyed after it; the dialog never
  // outlives the listener it holds.
  DialogListener listener_{""};
  CFileDialog dialog_;
};

TEST_F(FileDialogTest, ChoosingAFileReportsItToListenersAndCaller) {
  FileDialogResult result;
  // The actions must be queued first, because without a parent window ChooseFile returns only when
  // the dialog has ended.
  Script script({[] { ClickRow(1); }, [] { ClickControl(navhost::kActionButtonID); }});
  EXPECT_EQ(Open(result), kNavUserActionOpen);
  EXPECT_EQ(result.dialog, &dialog_);
  EXPECT_EQ(result.action, kNavUserActionOpen);
  EXPECT_EQ(PosixPath(result.file), Path("b.txt"));
  EXPECT_EQ(listener_.actions, (std::vector<UInt32>{kNavUserActionOpen}));
  EXPECT_EQ(listener_.files, (std::vector<std::string>{Path("b.txt")}));
  // The termination is not reported; folders are asked about too.
  EXPECT_EQ(listener_.selectors, (std::vector<long>{kNavCBStart, kNavCBUserAction}));
  EXPECT_EQ(listener_.asked, (std::vector<std::string>{"a.pgn", "b.txt", "sub"}));
  EXPECT_EQ(dialog_.GetNavDialog(), nullptr);
  EXPECT_EQ(navtest::DialogWindow(), nullptr);
}

// The first dialog puts a.pgn into the result with a double click. The second selects b.txt but is
// cancelled, so both the caller's result and the listener's message still name a.pgn.
TEST_F(FileDialogTest, CancelReturnsOneAndLeavesTheFileAlone) {
  FileDialogResult result;
  {
    Script first({[] { ClickRow(0, 2); }});
    ASSERT_EQ(Open(result), kNavUserActionOpen);
  }
  Script second({[] { ClickRow(1); }, [] { ClickControl(navhost::kCancelButtonID); }});
  EXPECT_EQ(Open(result), kNavUserActionCancel);
  EXPECT_EQ(result.action, kNavUserActionCancel);
  EXPECT_EQ(PosixPath(result.file), Path("a.pgn"));
  EXPECT_EQ(listener_.actions, (std::vector<UInt32>{kNavUserActionOpen, kNavUserActionCancel}));
  EXPECT_EQ(listener_.files.back(), Path("a.pgn"));
}

// An item refused in the filter message is missing from the list itself, and the rows after it
// move up.
TEST_F(FileDialogTest, ListenerHidesAnItem) {
  listener_.hidden = {"b.txt"};
  FileDialogResult result;
  std::vector<std::u16string> listed;
  Script script({[&] { listed = navhost::ListedNames(dialog_.GetNavDialog()); }, [] { Key(navtest::kKeyEscape); }});
  EXPECT_EQ(Open(result), kNavUserActionCancel);
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"a.pgn", u"sub"}));
}

// Calls the filter directly with three items that lead to no existing file: a reference to a
// deleted file, a piece of text and an empty descriptor. They are refused before the listener
// hears of them, while a reference to b.txt is passed on and accepted.
TEST_F(FileDialogTest, ItemsThatAreNoFilesAreHiddenWithoutAsking) {
  // The reference is taken while the file exists, since it could not be made afterwards.
  const FSRef gone = navtest::RefOf(Path("a.pgn"));
  std::filesystem::remove(Path("a.pgn"));
  AEDesc goneRef{typeNull, nullptr};
  AECreateDesc(typeFSRef, &gone, sizeof gone, &goneRef);
  AEDesc text{typeNull, nullptr};
  AECreateDesc(0x54455854, "b.txt", 5, &text);
  AEDesc none{typeNull, nullptr};
  for (AEDesc* item : {&goneRef, &text, &none}) {
    EXPECT_FALSE(CFileDialog::NavFilter(item, nullptr, &dialog_, kNavFilteringBrowserList));
  }
  EXPECT_TRUE(listener_.asked.empty());
  const FSRef there = navtest::RefOf(Path("b.txt"));
  AEDesc thereRef{typeNull, nullptr};
  AECreateDesc(typeFSRef, &there, sizeof there, &thereRef);
  EXPECT_TRUE(CFileDialog::NavFilter(&thereRef, nullptr, &dialog_, kNavFilteringBrowserList));
  EXPECT_EQ(listener_.asked, (std::vector<std::string>{"b.txt"}));
  // The descriptor none never received data, so it is not among those released.
  for (AEDesc* item : {&goneRef, &text, &thereRef}) AEDisposeDesc(item);
}

TEST_F(FileDialogTest, SaveWithATypedNameKeepsTheExtension) {
  FileDialogResult result;
  // The typed letters replace "untitled" but not the extension, which gives ab.pgn.
  Script script({[] { navtest::Type("ab"); }, [] { Key(navtest::kKeyReturn); }});
  EXPECT_EQ(Save("untitled.pgn", &result), kNavUserActionSaveAs);
  EXPECT_EQ(PosixPath(result.file), Path("ab.pgn"));
  // The dialog only names the file; creating it is left to the caller.
  EXPECT_FALSE(result.file.Exists());
  EXPECT_EQ(listener_.actions, (std::vector<UInt32>{kNavUserActionSaveAs}));
}

TEST_F(FileDialogTest, SaveWithAnEmptyDefaultNameWaitsForAName) {
  // Both start with values the checks below would reject, so the test also fails if the first
  // action never runs.
  std::string shownName = "?";
  bool saveEnabled = true;
  Script script({[&] {
                   CFStringRef text = nullptr;
                   GetControlData(navtest::DialogControl(navhost::kNameFieldID), 0, kControlEditTextCFStringTag,
                                  sizeof text, &text, nullptr);
                   shownName = CString(text, true).GetUTF8();
                   saveEnabled = IsControlEnabled(navtest::DialogControl(navhost::kActionButtonID));
                   ClickControl(navhost::kActionButtonID);  // nothing to save yet
                 },
                 [] { navtest::Type("x"); },
                 [] { ClickControl(navhost::kActionButtonID); }});
  EXPECT_EQ(Save("", nullptr), kNavUserActionSaveAs);
  EXPECT_EQ(shownName, "");
  EXPECT_FALSE(saveEnabled);
  // No result structure was passed in, so the outcome is read from the dialog's own copy.
  EXPECT_EQ(PosixPath(dialog_.GetResult().file), Path("x"));
}

TEST_F(FileDialogTest, SaveReportsTheChosenFormat) {
  CStringList formats{CString("Game"), CString("PGN")};
  FileDialogResult result;
  Script script({[] { navtest::ChoosePopupItem(navhost::kFormatPopupID, 2); }, [] { Key(navtest::kKeyReturn); }});
  EXPECT_EQ(Save("game", &result, &formats), kNavUserActionSaveAs);
  // Popup items count from 1 but format numbers from 0, so the second item is reported as 1.
  EXPECT_EQ(listener_.formats, (std::vector<OSType>{1}));
  EXPECT_EQ(listener_.selectors, (std::vector<long>{kNavCBStart, kNavCBPopupMenuSelect, kNavCBUserAction}));
}

// With a parent window the dialog is a sheet and the call does not wait. It returns
// kNavUserActionNone while the sheet is open, and the real outcome comes later with the result
// message. No script is needed, as the test itself sends the clicks after the call.
TEST_F(FileDialogTest, SheetReturnsAtOnceAndEndsLaterThroughTheResultMessage) {
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 600, 800});
  dialog_.SetParentWindow(parent);
  FileDialogResult result;
  EXPECT_EQ(Open(result), kNavUserActionNone);
  EXPECT_EQ(result.action, kNavUserActionNone);
  ASSERT_NE(dialog_.GetNavDialog(), nullptr);
  EXPECT_TRUE(listener_.actions.empty());
  ClickRow(0, 2);
  DispatchAll();
  EXPECT_EQ(listener_.actions, (std::vector<UInt32>{kNavUserActionOpen}));
  EXPECT_EQ(PosixPath(dialog_.GetResult().file), Path("a.pgn"));
  EXPECT_EQ(dialog_.GetNavDialog(), nullptr);
  EXPECT_TRUE(IsWindowActive(parent));
}

TEST_F(FileDialogTest, DestroyingTheObjectClosesItsSheetWithoutReport) {
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 600, 800});
  {
    CFileDialog dialog;
    dialog.AddListener(&listener_);
    dialog.SetParentWindow(parent);
    FileDialogResult result;
    dialog.ChooseFile(CString(""), CString(""), nullptr, result);
    ASSERT_NE(navtest::DialogWindow(), nullptr);
  }
  // A double click at this place would choose a file if the sheet were still there; with it gone,
  // the listener must hear nothing.
  navtest::ClickAt(400, 200, 2);  // where the sheet was
  DispatchAll();
  EXPECT_EQ(navtest::DialogWindow(), nullptr);
  EXPECT_TRUE(listener_.actions.empty());
  EXPECT_TRUE(IsWindowActive(parent));
}

TEST_F(FileDialogTest, FailuresReportCancel) {
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 600, 800});
  // A window already disposed of cannot carry a sheet, so the dialog cannot start. The caller gets
  // cancel, for opening and saving alike.
  DisposeWindow(parent);
  dialog_.SetParentWindow(parent);
  FileDialogResult result;
  result.file = CFile(Utf8(Path("a.pgn")), kCFURLPOSIXPathStyle);
  EXPECT_EQ(Open(result), kNavUserActionCancel);
  EXPECT_EQ(result.action, kNavUserActionCancel);
  EXPECT_EQ(Save("x", nullptr), kNavUserActionCancel);
  EXPECT_TRUE(listener_.actions.empty());  // no dialog, nothing to report
}

// Every file can be chosen, whatever its name.
TEST_F(FileDialogTest, FilesOfAnyNameCanBeChosen) {
  // The names cover accents, format directives, non-Latin letters, colons, a line break, 255 bytes
  // in length, and a byte that is not valid UTF-8.
  const std::vector<std::string> names{"\xC3\xA9t\xC3\xA9 \xC3\xA0 la plage.pgn", "100% s%sure%n.pgn",
                                       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.pgn", "colon:in:name", "line\nbreak",
                                       std::string(255, 'L'), "bad \xFF byte"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    MakeFolder("only");
    // The file contains its own name, so reading it back proves that the right file was chosen
    // even where the path cannot be compared.
    Write("only/" + name, name);
    listener_.startFolder = Path("only");
    FileDialogResult result;
    {
      Script script({[] { ClickRow(0, 2); }});
      ASSERT_EQ(Open(result), kNavUserActionOpen);
    }
    // The file reads as the one written (its path text may not: a name
    // that is not UTF-8 has no exact text).
    CMemBuffer contents;
    ASSERT_EQ(CFileUtilities::ReadData(result.file, contents), noErr);
    EXPECT_EQ(std::string(static_cast<const char*>(contents.GetBufferData()), contents.GetBufferSize()), name);
    // The folder is emptied for the next name, because each round double-clicks row 0 and relies
    // on a single file being there.
    std::filesystem::remove_all(Path("only"));
  }
}

TEST_F(FileDialogTest, FoldersThatCannotBeReadLeaveTheDialogUsable) {
  MakeFolder("locked/inner");
  chmod(Path("locked").c_str(), 0);
  MakeFolder("home");
  Write("home/fallback.pgn");
  const char* oldHome = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  // The default folder is steered to one with a single known file, so the fallback can be
  // recognised by its listing.
  setenv("HOME", Path("home").c_str(), 1);
  listener_.startFolder = Path("locked");  // listed when it can be, else the default folder
  FileDialogResult result;
  std::vector<std::u16string> listed;
  Script script({[&] {
    listed = navhost::ListedNames(dialog_.GetNavDialog());
    Key(navtest::kKeyEscape);
  }});
  EXPECT_EQ(Open(result), kNavUserActionCancel);
  // HOME belongs to the whole process, so it is restored for later tests, or removed again if it
  // was not set before.
  if (oldHome != nullptr) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  const bool readable = access(Path("locked").c_str(), R_OK | X_OK) == 0;  // the superuser reads anything
  EXPECT_EQ(listed, readable ? std::vector<std::u16string>{u"inner"} : std::vector<std::u16string>{u"fallback.pgn"});
}

}  // namespace
