// The session dialog on the X display over the real transport: the
// transport's connection reports enable the radios; hosting a name already
// listed is refused; the list frees each session's GUID copy once; a join
// by address logs in to the first session found there without a click;
// "start over" and "back to the lobby"; the service's
// launcher without its registry entries.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DirectPlay4Interfaces.h"
#include "Folders.h"
#include "OpenPlay.h"
#include "WinClasses.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMemory.h"
#include "WinProfile.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "data_slots.h"
#include "environment.h"
#include "on_screen_frame.h"
#include "online_client.h"
#include "online_events.h"
#include "online_session_dialog.h"
#include "online_test_support.h"
#include "program_game_services.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace sessiondlg;

// Stands in for the user: notes each box and question, and answers questions with IDNO unless a
// test sets another answer.
struct Sink : OnlineEventSink {
  bool Box(UINT id, const char*, bool) override {
    boxes.push_back(id);
    return true;
  }
  int Question(UINT id, const char*) override {
    questions.push_back(id);
    return answer;
  }
  void LoggedIn(uint32_t) override { loggedIn = true; }
  std::vector<UINT> boxes;
  std::vector<UINT> questions;
  int answer = IDNO;
  bool loggedIn = false;
};

// The room window: its transport blocks go to the client; logins and the
// application's commands are written down.
std::vector<uint32_t> gRoomKinds;
// Filled only by WM_COMMAND messages that reach the room window, which is why the lobby test
// points hWndApp at it.
std::vector<WPARAM> gAppCommands;

// Commands are noted and still go on to DefWindowProcA. For a transport block the kind is noted
// before qvlRecvMsg gets it, since the block may not be read afterwards; a result other than 0
// leaves the block to be freed here.
LRESULT CALLBACK RoomProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gAppCommands.push_back(LOWORD(wParam));
  if (message != kQvlOwnerMessage) return DefWindowProcA(window, message, wParam, lParam);
  auto* block = reinterpret_cast<MPG_HDR*>(lParam);
  if (block == nullptr) return 0;
  gRoomKinds.push_back(block->kind);
  if (qvlRecvMsg(wParam, block) != 0) GlobalFree(block);
  return 0;
}

// Builds the transport's report of a session found: 16 GUID bytes all equal to the tag, the name
// from offset 16 and the connection kind at offset 80. Different tags therefore make different
// sessions. Kind 2 is what the local network list accepts in these tests.
MPG_HDR* SessionFound(const char* name, uint8_t tag, uint32_t kind = 2) {
  MPG_HDR* block = MPG_AllocBlock(kMpgSessionFound, 0, 0, kMpgSessionFoundSize);
  uint8_t* data = MPG_Data(block);
  std::memset(data, tag, 16);
  std::strncpy(reinterpret_cast<char*>(data) + 16, name, kMpgSessionNameBytes - 1);
  std::memcpy(data + 80, &kind, 4);
  return block;
}

// Runs the real session dialog beside a small room window. The dialog looks for sessions and
// starts the login; the blocks that follow arrive at RoomProcedure, whose notes the tests read.
class SessionDialogTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    if (IsSkipped()) return;
    mwInitWindowManagement();
    qvlSetEventSink(&sink_);
    onlinewindows::InstallProgramGameServices();
    // A registry of the test's own (in its scene's folder) holds the ports.
    {
      // The variable points at the scene's folder only while the registry is opened. Its old value
      // is copied first, because setenv may invalidate the pointer from getenv, and a variable
      // that was not set is unset again instead of being left empty.
      const char* previous = std::getenv("XDG_CONFIG_HOME");
      const std::string kept = previous != nullptr ? previous : "";
      setenv("XDG_CONFIG_HOME", (scene_.home / "config").c_str(), 1);
      std::filesystem::create_directories(scene_.home / "config");
      Wyndle::InitialiseRegistry("Quorvin Session Test:Registry", kOnSystemDisk, kPreferencesFolderType);
      if (previous != nullptr) {
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
      } else {
        unsetenv("XDG_CONFIG_HOME");
      }
    }
    // The ports come from the scene, so the dialog looks where the scene's host process listens.
    // They must be written before a dialog is opened.
    ASSERT_EQ(Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Vexilon::kDirectPlayConfigKey, Vexilon::kConfigSessionPort,
                                       scene_.port),
              ERROR_SUCCESS);
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Vexilon::kDirectPlayConfigKey, Vexilon::kConfigDiscoveryPort,
                             scene_.discovery);
    NMSetDiscoveryScope(static_cast<uint16_t>(scene_.discovery), true);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &RoomProcedure;
    windowClass.lpszClassName = "SessionTestRoom";
    RegisterClassA(&windowClass);
    room_ = CreateWindowExA(0, "SessionTestRoom", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The window is registered as the room so that the transport's blocks find it. The two lists
    // are cleared because they are globals and outlive each test's fixture.
    mwWindowInfo(kMwRegister, kMwRoom, reinterpret_cast<LONG_PTR>(room_));
    gRoomKinds.clear();
    gAppCommands.clear();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The dialog goes first, and by then no session copy may be left. The client closes while
      // the room window still exists, and the sink is unset last because it is a member of this
      // fixture.
      if (dialog_ != nullptr) DestroyQvlSessionDlg(dialog_, 0);
      EXPECT_EQ(qvlsdSessionCopies(), 0u);
      qvlClose();
      DestroyWindow(room_);
      onlinewindows::RemoveProgramGameServices();
      qvlSetEventSink(nullptr);
      mwInitWindowManagement();
    }
    OnScreenFrame::TearDown();
  }
  void Open(LPARAM parameter) {
    dialog_ = CreateQvlSessionDlg(hInstApp, appWindow_, parameter);
    ASSERT_NE(dialog_, nullptr);
    Wyndle::ShowWindow(dialog_, SW_SHOW);
    PumpFor(std::chrono::milliseconds(200));
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  bool Visible(int id) const { return Wyndle::IsWindowVisible(Item(id)) != FALSE; }
  bool Checked(int id) const { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
  // Writes the dialog's picture to $QUORVIN_SCREENSHOTS (for looking at).
  void Shot(HWND window, const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder == nullptr) return;
    const RECT rect = ScreenRect(window);
    // The picture starts 22 pixels above the window's rectangle and is taller by the same 22, so
    // it reaches down to the window's lower edge.
    x_.SavePng((std::filesystem::path(folder) / (name + ".png")).string(), rect.left, rect.top - 22,
               rect.right - rect.left, rect.bottom - rect.top + 22);
  }
  // Clicks into the edit and types the text as a user does.
  void Type(int id, const std::string& text) {
    // Keys go to whichever window has the focus, so the click is given time to take effect before
    // the first letter.
    Click(Item(id));
    PumpFor(std::chrono::milliseconds(100));
    for (char letter : text) x_.TypeLetter(letter);
    PumpFor(std::chrono::milliseconds(200));
  }
  LRESULT Sessions() const { return SendMessageA(Item(kSessions), LB_GETCOUNT, 0, 0); }
  // Hands the block straight to the dialog as if the transport had sent it. SendMessageA returns
  // only after it is handled, so the list can be checked at once.
  void Deliver(MPG_HDR* block) { SendMessageA(dialog_, kQvlOwnerMessage, 0, reinterpret_cast<LPARAM>(block)); }
  // Pumps until the room window has noted a login block; false means that none came in time.
  bool LoggedInAtTheRoom() {
    return PumpUntil([] { return std::find(gRoomKinds.begin(), gRoomKinds.end(), kMpgLoggedIn) != gRoomKinds.end(); });
  }

  onlinetest::Scene scene_;
  Sink sink_;
  HWND room_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(SessionDialogTest, TheTransportsConnectionsEnableTcpIpAndTheLocalNetwork) {
  // Created without Open, whose 200 ms of pumping could let the connection reports in before the
  // disabled radios are seen.
  dialog_ = CreateQvlSessionDlg(hInstApp, appWindow_, 2);
  ASSERT_NE(dialog_, nullptr);
  EXPECT_FALSE(Enabled(kLocalNetwork));
  EXPECT_FALSE(Enabled(kTcpIp));
  EXPECT_TRUE(Enabled(kService));
  // TCP/IP is the kind chosen when nothing else is asked for.
  EXPECT_TRUE(Checked(kTcpIp));
  Wyndle::ShowWindow(dialog_, SW_SHOW);
  EXPECT_TRUE(Visible(kAddress));
  EXPECT_FALSE(Visible(kSessions));
  EXPECT_FALSE(Visible(kBrowser));
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kTcpIp) && Enabled(kLocalNetwork); }));
  // Host waits for a name and join for an address.
  EXPECT_FALSE(Enabled(kHost));
  EXPECT_FALSE(Enabled(kJoin));
  Type(kName, "Salon");
  EXPECT_TRUE(PumpUntil([&] { return Enabled(kHost); }));
  Type(kAddress, "127.0.0.1");
  EXPECT_TRUE(PumpUntil([&] { return Enabled(kJoin); }));
  EXPECT_TRUE(sink_.boxes.empty()) << "nothing went wrong on the way";
  Shot(dialog_, "session_dialog_tcpip");
}

TEST_F(SessionDialogTest, HostingANameAlreadyListedIsRefused) {
  Open(2);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kLocalNetwork); }));
  Click(Item(kLocalNetwork));
  ASSERT_TRUE(PumpUntil([&] { return Checked(kLocalNetwork) && Visible(kSessions); }));
  // The listed name and the one typed below differ only in case, so the refusal shows that names
  // are compared without regard to case.
  Deliver(SessionFound("chess club", 0x11));
  ASSERT_EQ(Sessions(), 1);
  // A session found is selected and may be joined.
  EXPECT_TRUE(Enabled(kJoin));
  SetDlgItemTextA(dialog_, kName, "Chess Club");
  Click(Item(kHost));
  ASSERT_TRUE(PumpUntil([&] { return !sink_.boxes.empty(); }));
  EXPECT_EQ(sink_.boxes, std::vector<UINT>{kNameTaken}) << "and nothing else went wrong";
  // The extra 300 ms give a session made by mistake the time to report itself to the room.
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(gRoomKinds.empty()) << "no session is made";
  Shot(dialog_, "session_dialog_local");
}

TEST_F(SessionDialogTest, TheListFreesEachSessionCopyOnce) {
  Open(2);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kLocalNetwork); }));
  Click(Item(kLocalNetwork));
  ASSERT_TRUE(PumpUntil([&] { return Checked(kLocalNetwork); }));
  // Each tag gives its own GUID, so three reports make three rows and three copies.
  for (uint8_t tag : {1, 2, 3}) Deliver(SessionFound(("Salle " + std::to_string(tag)).c_str(), tag));
  // A session of another connection kind is not listed.
  Deliver(SessionFound("Ailleurs", 4, 1));
  EXPECT_EQ(Sessions(), 3);
  EXPECT_EQ(qvlsdSessionCopies(), 3u);
  // The first one found stays selected while others arrive.
  EXPECT_EQ(SendMessageA(Item(kSessions), LB_GETCURSEL, 0, 0), 0);
  // Changing the connection kind empties the list and frees its copies. Going back and filling it
  // again shows that the count starts from zero and not from the earlier three.
  Click(Item(kTcpIp));
  ASSERT_TRUE(PumpUntil([&] { return Checked(kTcpIp); }));
  EXPECT_EQ(Sessions(), 0);
  EXPECT_EQ(qvlsdSessionCopies(), 0u);
  Click(Item(kLocalNetwork));
  ASSERT_TRUE(PumpUntil([&] { return Checked(kLocalNetwork); }));
  Deliver(SessionFound("Salle 5", 5));
  Deliver(SessionFound("Salle 6", 6));
  EXPECT_EQ(qvlsdSessionCopies(), 2u);
  // The refresh timer empties the list and asks again.
  SendMessageA(dialog_, WM_TIMER, kRefreshTimer, 0);
  EXPECT_EQ(qvlsdSessionCopies(), 0u);
  // Leaves one copy in the list, so that destroying the dialog has something to free.
  Deliver(SessionFound("Salle 7", 7));
  DestroyQvlSessionDlg(dialog_, 0);
  // Cleared so that TearDown does not destroy the same dialog again.
  dialog_ = nullptr;
  EXPECT_EQ(qvlsdSessionCopies(), 0u);
}

TEST_F(SessionDialogTest, AJoinByAddressLogsInToTheFirstSessionFoundThere) {
  onlinetest::ToolProcess ann(scene_, "Ann", {"host", "--session", "Chez Ann"});
  // The host is a process of its own; joining before it is logged in could find no session at the
  // address.
  ASSERT_TRUE(ann.WaitForPrefix("logged-in"));
  Open(2);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kTcpIp); }));
  // The port is written after the address because the scene's host listens on the scene's own
  // port.
  SetDlgItemTextA(dialog_, kAddress, ("127.0.0.1:" + std::to_string(scene_.port)).c_str());
  Click(Item(kJoin));
  // The login is checked in three places: the block at the room window, the client's notice to the
  // sink and the host's report of a new user.
  ASSERT_TRUE(LoggedInAtTheRoom());
  EXPECT_TRUE(PumpUntil([&] { return sink_.loggedIn; }));
  EXPECT_TRUE(ann.WaitForPrefix("user-added"));
}

TEST_F(SessionDialogTest, AJoinWhereNobodyHostsCanStartOver) {
  Open(2);
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kTcpIp); }));
  SetDlgItemTextA(dialog_, kAddress, "127.0.0.1");
  Click(Item(kJoin));
  // Nobody hosts in this scene, so the join stays without an answer. Meanwhile start over is
  // offered and join is disabled.
  ASSERT_TRUE(PumpUntil([&] { return Enabled(kStartOver); }));
  EXPECT_FALSE(Enabled(kJoin));
  Click(Item(kStartOver));
  ASSERT_TRUE(PumpUntil([&] { return !Enabled(kStartOver); }));
  EXPECT_TRUE(Checked(kTcpIp));
  EXPECT_TRUE(Enabled(kJoin)) << "the address is still there";
  // The lobby command goes to hWndApp, so the room window takes its place for the click and notes
  // the command. The result is kept and the old handle put back before the assertion, because a
  // failed ASSERT_TRUE returns at once.
  const HWND application = hWndApp;
  hWndApp = room_;
  Click(Item(kLobby));
  const bool toLobby = PumpUntil([] { return !gAppCommands.empty(); });
  hWndApp = application;
  ASSERT_TRUE(toLobby);
  EXPECT_EQ(gAppCommands.front(), kGoToLobbyCommand);
}

TEST_F(SessionDialogTest, TheServiceLauncherWithoutItsEntriesOffersTheDiscThenSaysItCannot) {
  // No disc comes: its request is cancelled.
  setDiscRequestHandler([](int, const char*) { return static_cast<int>(IDCANCEL); });
  sink_.answer = IDYES;
  // Saying yes to the question leads to the disc request, which the handler cancels, and then to
  // the box. Saying no further down ends with the same result of 1 but shows no box.
  EXPECT_EQ(qvlsdLaunchServiceClient(), 1);
  setDiscRequestHandler(nullptr);
  EXPECT_EQ(sink_.questions, std::vector<UINT>{kAskServiceDisc});
  EXPECT_EQ(sink_.boxes, std::vector<UINT>{kServiceNotInstalled});
  sink_.answer = IDNO;
  sink_.boxes.clear();
  EXPECT_EQ(qvlsdLaunchServiceClient(), 1);
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST(SessionCommandLineTest, ValuesEndAtTheNextBlank) {
  char buffer[64];
  const char* line = "Quorvin -client playername=Bob serverip=10.0.0.2 roomname=Club";
  EXPECT_STREQ(qvlsdCommandLineValue(line, "serverip=", "", buffer, sizeof buffer), "10.0.0.2");
  EXPECT_STREQ(qvlsdCommandLineValue(line, "roomname=", "QVLIVE", buffer, sizeof buffer), "Club");
  EXPECT_STREQ(qvlsdCommandLineValue(line, "password=", "", buffer, sizeof buffer), "");
  // A blank directly after the key makes the value empty, and an empty value gives the default
  // just as a missing key does.
  EXPECT_STREQ(qvlsdCommandLineValue("x roomname= y", "roomname=", "QVLIVE", buffer, sizeof buffer), "QVLIVE");
  char small[4];
  EXPECT_STREQ(qvlsdCommandLineValue(line, "serverip=", "", small, sizeof small), "10.");
}

}  // namespace
