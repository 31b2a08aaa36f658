// The engine monitor windows on a real display: the white and black seats'
// windows with their titles, the traffic shown as whole lines while three
// cooperative threads write at once, the close box hiding (text kept) and
// Escape destroying, the context menu's items by state, a command typed in
// the command dialog reaching a real engine whose answer appears, the font
// and the log file taken again from the application ini, an unwritable log
// folder leaving logging off, and the window's look.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinGDIObjects.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "display_suites.h"
#include "engine_monitor_window.h"
#include "environment.h"
#include "on_screen_frame.h"
#include "dialog_utilities.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"
#include "worker_threads.h"
#include "pipe.h"
#include "runtime_dir.h"
#include "xboard.h"

namespace {

using namespace std::chrono_literals;

// Adds the application environment and an empty window manager to the screen frame, since the
// monitors keep their settings in the application's ini and are found by their window manager ids.
// Cases get a visible monitor from ShownWindow, write to it with dbgwinODS and read its edit
// control back with Shown, usually inside PumpUntil because the text arrives through the message
// loop.
class EngineMonitorWindowTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    // A skip in the base class only returns from its own SetUp, so it has to be asked for here
    // before anything else is built.
    if (IsSkipped()) return;
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
  }
  void TearDown() override {
    // The environment is null when SetUp stopped early. Otherwise the windows go first, while the
    // ini and the window manager they use still exist, and the environment goes last.
    if (pAppEnv != nullptr) {
      dbgwinDestroyMonitorWindows();
      PumpFor(50ms);
      mwInitWindowManagement();
      terminateAppEnvironment();
    }
    OnScreenFrame::TearDown();
  }
  static void SetIni(const char* key, const char* value) {
    WritePrivateProfileStringA("debug", key, value, envGetQuorvinProfile());
  }
  static HWND Edit(HWND window) { return GetDlgItem(window, kMonitorEdit); }
  static std::string Shown(HWND window) {
    // The extra byte is for the terminator. GetWindowTextA returns the length without it, and the
    // string is cut to that length.
    std::string text(kDbgTextSize + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(Edit(window), text.data(), static_cast<int>(text.size()))));
    return text;
  }
  // Creates both seats' monitors but shows only the one asked for. The place and size are fixed so
  // that the picture of the window can be compared with its golden one.
  HWND ShownWindow(int id) {
    dbgwinCreateMonitorWindows();
    HWND window = mwGetWindow(id);
    EXPECT_NE(window, nullptr);
    SetWindowPos(window, HWND_TOP, 300, 200, 420, 220, SWP_NOACTIVATE);
    // The argument picks the seat: 1 shows the white monitor, 0 the black one.
    gameEngineMonitor(id == kMonitorWhiteId ? 1 : 0);
    PumpFor(50ms);
    return window;
  }
};

TEST_F(EngineMonitorWindowTest, TheSeatsWindowsShowTheTrafficAndTheCloseBoxHidesThemWithTheirText) {
  HWND white = ShownWindow(kMonitorWhiteId);
  HWND black = mwGetWindow(kMonitorBlackId);
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(frametest::TextOf(white), frametest::Latin1("Moniteur du moteur des Blancs"));
  EXPECT_EQ(frametest::TextOf(black), frametest::Latin1("Moniteur du moteur des Noirs"));
  // Seats count from 0, white before black.
  EXPECT_EQ(dbgwinOfSeat(0), white);
  EXPECT_EQ(dbgwinOfSeat(1), black);
  EXPECT_EQ(dbgwinOfSeat(2), nullptr) << "the third seat has no window";
  EXPECT_TRUE(Wyndle::IsWindowVisible(white));
  EXPECT_FALSE(Wyndle::IsWindowVisible(black));
  dbgwinODS(white, "<- %s\n", "new");
  // A tab comes out as three blanks whatever the column, and a line feed as carriage return and
  // line feed.
  dbgwinODS(white, "-> move\te2e4\n");
  dbgwinODS(black, "lost: the window is hidden\n");
  EXPECT_TRUE(PumpUntil([&] { return Shown(white) == "<- new\r\n-> move   e2e4\r\n"; })) << Shown(white);
  // Text sent to a hidden monitor is dropped and not kept for later, so the stored text is empty
  // too and not just the control.
  EXPECT_EQ(dbgwinGetText(dbgwinData(black)), "");
  ExpectMatchesGolden(white, "engine_monitor_window");
  // The close box hides; the text stays.
  EXPECT_EQ(SendMessageA(white, WM_SYSCOMMAND, SC_CLOSE, 0), TRUE);
  EXPECT_FALSE(Wyndle::IsWindowVisible(white));
  // The window manager's own record has to follow the close box, not only the window.
  EXPECT_EQ(mwGetVisibility(kMonitorWhiteId), 0);
  gameEngineMonitor(1);
  EXPECT_TRUE(Wyndle::IsWindowVisible(white));
  EXPECT_EQ(Shown(white), "<- new\r\n-> move   e2e4\r\n");
  // Escape destroys it, and it leaves the window manager.
  SendMessageA(white, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(white));
  // Both ways to the window must forget it, or a later caller would be handed a destroyed handle.
  EXPECT_EQ(mwGetWindow(kMonitorWhiteId), nullptr);
  EXPECT_EQ(dbgwinOfSeat(0), nullptr);
}

TEST_F(EngineMonitorWindowTest, AnUnmanagedWindowsCloseBoxHidesIt) {
  // This window is not registered with the window manager, so its close box has to hide it without
  // the manager's help.
  HWND window = dbgwinCreate(nullptr, 0);
  ASSERT_NE(window, nullptr);
  dbgwinShow(window, 0);
  EXPECT_TRUE(Wyndle::IsWindowVisible(window));
  SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(Wyndle::IsWindowVisible(window));
  EXPECT_TRUE(IsWindow(window));
  // Closing only hid the window, so it still exists here and the case destroys it itself.
  dbgwinDestroy(window);
  EXPECT_FALSE(IsWindow(window));
}

// A line is 19 characters of heading, 200 letters and a two-byte line end, 221 bytes in all. Three
// writers of 150 lines make 99450 bytes, more than three times what the text holds, so old lines
// must be dropped.
constexpr int kLinesEach = 150;

// Each thread has a record of its own, so the line counter is not shared between them.
struct Writer {
  HWND window;
  char name;
  int line = 0;
};

int WriteOneLine(void* context) {
  auto* writer = static_cast<Writer*>(context);
  dbgwinODS(writer->window, "thread %c line %04d %s\n", writer->name, writer->line, std::string(200, writer->name).c_str());
  return ++writer->line < kLinesEach ? 1 : 0;
}
// Nothing to free: the records live on the stack of the test case.
void Finished(void*) {}

TEST_F(EngineMonitorWindowTest, ThreeThreadsWritingAtOnceLeaveWholeLinesAndAFullTextKeepsItsNewestLines) {
  HWND window = ShownWindow(kMonitorWhiteId);
  Writer writers[] = {{window, 'a'}, {window, 'b'}, {window, 'c'}};
  const char* names[] = {"MONITOR_A", "MONITOR_B", "MONITOR_C"};
  for (int i = 0; i < 3; ++i) ASSERT_NE(threadAPI(names[i], &writers[i], &WriteOneLine, &Finished, nullptr), nullptr);
  // The records are on this stack frame, so the case waits until all three threads are gone. It
  // pumps messages meanwhile to keep the windows served.
  EXPECT_TRUE(PumpUntil([&] { return !threadAPIExists(names[0]) && !threadAPIExists(names[1]) && !threadAPIExists(names[2]); }));
  const std::string text = dbgwinGetText(dbgwinData(window));
  EXPECT_GE(text.size(), 29000u) << "the text is full";
  EXPECT_LE(text.size(), 29999u);
  EXPECT_TRUE(PumpUntil([&] { return Shown(window) == text; })) << "the window shows the text";
  std::istringstream lines(text);
  std::string line;
  // getline splits at the line feed and leaves the carriage return, which the pattern therefore
  // asks for. A line mixed from two writers, or cut at the front when old text was dropped, does
  // not match.
  const std::regex whole("thread ([abc]) line \\d{4} (a{200}|b{200}|c{200})\r");
  int count = 0;
  while (std::getline(lines, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
    // The pattern alone would accept thread a with a row of b, so the two letters are compared as
    // well.
    EXPECT_EQ(match[2].str()[0], match[1].str()[0]);
    ++count;
  }
  // At least 29000 bytes of 221-byte lines come to some 131 lines.
  EXPECT_GT(count, 100);
  // The oldest lines went: the text ends with a writer's last line.
  EXPECT_NE(text.find(" line 0149 "), std::string::npos);
  EXPECT_EQ(text.find(" line 0000 "), std::string::npos);
}

TEST_F(EngineMonitorWindowTest, TheContextMenuOffersWhatTheStateAllowsAndPauseClearAndResumeWork) {
  HWND window = ShownWindow(kMonitorWhiteId);
  // The whole menu is compared, order included, so an item offered in the wrong state fails as
  // surely as a missing one.
  const std::vector<int> idle{40, 0, kMonitorClear, kMonitorFont, kMonitorPause, kMonitorLogToFile};
  EXPECT_EQ(dbgwinContextMenuCommands(window), idle);
  dbgwinODS(window, "before\n");
  SendMessageA(window, WM_COMMAND, kMonitorPause, 0);
  // Written during the pause, this line is lost and not held back: after resuming, only the lines
  // before and after it appear.
  dbgwinODS(window, "while paused\n");
  const std::vector<int> paused{40, 0, kMonitorClear, kMonitorFont, kMonitorResume, kMonitorLogToFile};
  EXPECT_EQ(dbgwinContextMenuCommands(window), paused);
  SendMessageA(window, WM_COMMAND, kMonitorResume, 0);
  dbgwinODS(window, "after\n");
  EXPECT_TRUE(PumpUntil([&] { return Shown(window) == "before\r\nafter\r\n"; })) << Shown(window);
  SendMessageA(window, WM_COMMAND, kMonitorClear, 0);
  EXPECT_EQ(Shown(window), "");
  // Clearing must empty the stored text too, not just the control, or the old lines would return
  // with the next one written.
  EXPECT_EQ(dbgwinGetText(dbgwinData(window)), "");
  // A cancelled file or font choice changes nothing.
  SendMessageA(window, WM_COMMAND, kMonitorLogToFile, 0);
  SendMessageA(window, WM_COMMAND, kMonitorFont, 0);
  EXPECT_EQ(dbgwinContextMenuCommands(window), idle);
}

TEST_F(EngineMonitorWindowTest, TheFontAndTheLogFileAreTakenAgainFromTheIniAndTheLogIsAppendedTo) {
  const std::filesystem::path log = app_->Root() / "white.log";
  HWND window = ShownWindow(kMonitorWhiteId);
  // Applying a font also writes it to the ini, where the two reads below find it. A negative
  // height is the Win32 way to give the height of the characters instead of the cell.
  dbgwinApplyFont(window, "Quorvin", -13);
  char face[64] = {};
  GetPrivateProfileStringA("debug", "dbgwnd_fontname", "", face, sizeof face, envGetQuorvinProfile());
  EXPECT_STREQ(face, "Quorvin");
  // The profile call returns an unsigned number, and the cast brings back the -13.
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("debug", "dbgwnd_fontsize", 0, envGetQuorvinProfile())), -13);
  dbgwinSetLogFile(window, log.string().c_str());
  // With a log open, the menu's last item changes from opening one to closing it.
  const std::vector<int> logging{40, 0, kMonitorClear, kMonitorFont, kMonitorPause, kMonitorCloseLog};
  EXPECT_EQ(dbgwinContextMenuCommands(window), logging);
  dbgwinODS(window, "first\tstart\n");
  SendMessageA(window, WM_COMMAND, kMonitorCloseLog, 0);
  EXPECT_EQ(dbgwinContextMenuCommands(window).back(), kMonitorLogToFile);
  // The closed log's key is empty: a new window opens no log.
  dbgwinSetLogFile(window, log.string().c_str());
  // This time the windows go while the log is open, so its name stays in the ini for the next
  // start.
  dbgwinDestroyMonitorWindows();
  PumpFor(50ms);
  // The next start reopens the log named in the ini and appends to it;
  // the font is the saved one.
  HWND again = ShownWindow(kMonitorWhiteId);
  EXPECT_EQ(dbgwinContextMenuCommands(again).back(), kMonitorCloseLog);
  dbgwinODS(again, "second start\n");
  // The edit control has a font of its own, not the dialog's.
  const LRESULT font = SendMessageA(Edit(again), WM_GETFONT, 0, 0);
  EXPECT_NE(font, 0);
  EXPECT_NE(font, SendMessageA(again, WM_GETFONT, 0, 0));
  // The log is closed with its window, so the file is complete before it is read.
  dbgwinDestroyMonitorWindows();
  std::ifstream in(log, std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("first   start\r\n"), std::string::npos) << logged;
  // Both texts being there, in this order, shows that the second start added to the file and did
  // not begin it anew.
  EXPECT_LT(logged.find("first   start"), logged.find("second start")) << logged;
  // The source holds the accented letter as the two bytes C3 A9, the log as the single byte E9, so
  // the text is converted before the search.
  EXPECT_NE(logged.find(frametest::Latin1("Début du journal")), std::string::npos);
  EXPECT_NE(logged.find("Fin du journal"), std::string::npos);
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n') >= 10, true);
}

TEST_F(EngineMonitorWindowTest, AnUnwritableLogFolderLeavesLoggingOffAndTheWindowWorking) {
  HWND window = ShownWindow(kMonitorWhiteId);
  // A folder that cannot be made: its parent is a file.
  const std::filesystem::path file = app_->Root() / "plain_file";
  std::ofstream(file) << "x";
  // A path that leads through an ordinary file fails for every user, whereas a folder without
  // write permission would not stop the superuser.
  dbgwinSetLogFile(window, (file / "x.log").string().c_str());
  EXPECT_EQ(dbgwinContextMenuCommands(window).back(), kMonitorLogToFile);
  dbgwinODS(window, "still shown\n");
  EXPECT_TRUE(PumpUntil([&] { return Shown(window) == "still shown\r\n"; }));
}

TEST_F(EngineMonitorWindowTest, TheCommandDialogGivesBackTheTypedCommandAndNothingForAnEmptyOne) {
  ShownWindow(kMonitorWhiteId);
  for (const std::string typed : {"bonjour", ""}) {
    SCOPED_TRACE(typed);
    std::vector<char> command(4097, '\0');
    // The dialog call below blocks in a loop of its own, so the step is set up first. It answers
    // false until the active window has the command box.
    WhileInsideTheLoop([&] {
      HWND dialog = GetActiveWindow();
      HWND edit = GetDlgItem(dialog, kMonitorCommandEdit);
      if (edit == nullptr) return false;
      SetWindowTextA(edit, typed.c_str());
      SendMessageA(dialog, WM_COMMAND, kMonitorCommandSend, 0);
      return true;
    });
    // The dialog is given the buffer as its parameter and leaves the typed text there. The result
    // is 1 for a command and 0 for an empty box, so a caller can tell that there is nothing to
    // send.
    const INT_PTR sent = qvDialogBoxParam(hInstApp, MAKEINTRESOURCEA(kMonitorCommandTemplate), appWindow_,
                                          &dbgwinCommandDlgProc, reinterpret_cast<LPARAM>(command.data()), 0);
    EXPECT_EQ(sent, typed.empty() ? 0 : 1);
    EXPECT_EQ(std::string(command.data()), typed);
  }
}

// The engine's lines and the driver's log lines, shown in the white
// seat's monitor as the game model shows them.
void ShowInWhiteMonitor(const WB_ENGINEID*, const WB_MOVE*, const WB_THINKING*, const WB_STAT*, const char* text,
                        int logFlag) {
  // Log lines are passed on as they are, while the engine's own lines get an arrow and a line end.
  // The text is an argument and not the format, so a per cent sign in it is printed as it stands.
  // Calls without a text show nothing.
  if (text != nullptr) dbgwinODS(mwGetWindow(kMonitorWhiteId), logFlag != 0 ? "%s" : "-> %s\n", text);
}

TEST_F(EngineMonitorWindowTest, ACommandTypedInTheCommandDialogReachesTheEngineAndItsAnswerShows) {
  RuntimeDir ports;
  ASSERT_TRUE(ports.ok());
  pipeSetEngineProgram(QUORVIN_MT_PATH);
  pipeSetStartWait(10000);
  HWND window = ShownWindow(kMonitorWhiteId);
  WB_ENGINEID identity{};
  identity.side = kWbSideWhite;
  WB_ENGINE* engine = wbCreate(&identity, &ShowInWhiteMonitor, nullptr, 0);
  ASSERT_NE(engine, nullptr);
  wbInit(engine);
  // Ties the monitor to the engine, so that a command from its dialog has somewhere to go.
  dbgwinSetBrain(window, engine);
  // The user opens the command dialog from the monitor's context menu,
  // clicks into its box, types the command and presses Return.
  const auto dialog = [] {
    HWND active = GetActiveWindow();
    return GetDlgItem(active, kMonitorCommandEdit) != nullptr ? active : nullptr;
  };
  // Posted and not sent: a sent message would stay inside the modal dialog, and the steps below
  // would not start until it had closed.
  PostMessageA(window, WM_COMMAND, kMonitorSendCommand, 0);
  bool typed = false;
  // Each step pairs an action with the condition that shows it took effect, so no key is pressed
  // before the box has the focus. The last function cancels the dialog.
  RunSteps({{[&] { Click(GetDlgItem(dialog(), kMonitorCommandEdit)); },
             [&] { return GetFocus() == GetDlgItem(dialog(), kMonitorCommandEdit); }},
            {[&] {
               for (char c : std::string("bk")) x_.TypeLetter(c);
             },
             [&] { return frametest::TextOf(GetDlgItem(dialog(), kMonitorCommandEdit)) == "bk"; }},
            {[&] {
               // Set before the key press, so the check at the end can tell that the steps came
               // this far.
               typed = true;
               x_.Key("Return");
             },
             [&] { return dialog() == nullptr; }}},
           dialog, [&] { PostMessageA(dialog(), WM_COMMAND, IDCANCEL, 0); });
  // The engine's answer to "bk" (its book, of which it has none).
  EXPECT_TRUE(PumpUntil([&] { return Shown(window).find("does not have a book") != std::string::npos; }))
      << Shown(window);
  EXPECT_TRUE(typed);
  EXPECT_NE(Shown(window).find("<- bk"), std::string::npos) << Shown(window);
  // The monitor lets go of the engine before it is destroyed, so it is not left with a dangling
  // pointer.
  dbgwinSetBrain(window, nullptr);
  wbDestroy(engine);
  // The program path is a setting of the whole process, so it is put back for the cases that
  // follow.
  pipeSetEngineProgram(nullptr);
}

}  // namespace
