// The chat window on the X display, driven through the X server's test
// extension: it lists the players (the all-players entry first) and the
// conversation in its colours, a click on a player addresses him and the
// send button sends what was typed; it lays its controls out for every
// size with its margins and keeps its minimum size; the players' context
// menus offer what each case allows.
#include <string>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "CWindowManager.h"
#include "online_chat.h"
#include "online_chat_filter.h"
#include "online_chat_window.h"
#include "online_lists.h"
#include "online_player_menu.h"
#include "online_windows_fixture.h"

namespace {

using namespace onlinewindows;
using namespace chatdlg;

// The cases work the chat window from both sides: pointer and keys go in through the X server,
// while incoming lines are handed straight to qvlChatDlg_RcvChatMsg. Results are read from the
// list boxes, from qvlChatState(), whose players stand in the same order as the rows, and from the
// recorded sends. ItemRect and ClientRectOf turn control positions into screen and window
// coordinates for the clicks, pixel checks and layout sums. SetUp needs the base client and its
// profile lists before it creates and shows the window.
class ChatWindowTest : public OnlineWindowsTest {
 protected:
  void SetUp() override {
    OnlineWindowsTest::SetUp();
    if (IsSkipped()) return;
    UseProfileLists();
    window_ = qvlChatDlg_Create(appWindow_, hInstApp);
    ASSERT_NE(window_, nullptr);
    SetWindowPos(window_, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The window is shown through the manager by its managed id, so this depends on the window
    // having registered under that id when it was created.
    mwWindowInfo(kMwShow, kManagedId, kMwShowShow);
    PumpFor(std::chrono::milliseconds(200));
  }
  void TearDown() override {
    if (window_ != nullptr && IsWindow(window_)) qvlChatDlg_Destroy(window_);
    OnlineWindowsTest::TearDown();
  }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  // Where the list's item shows on the screen.
  RECT ItemRect(int list, int index) const {
    RECT rect{};
    // LB_GETITEMRECT answers in the list's own client coordinates. Both corners are converted
    // because pointer moves and pixel reads use screen positions.
    SendMessageA(Item(list), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ClientToScreen(Item(list), &corners[0]);
    ClientToScreen(Item(list), &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  void ClickItem(int list, int index) {
    const RECT rect = ItemRect(list, index);
    // The click lands 20 pixels in from the row's left edge at half its height, so the row must be
    // in view.
    x_.Click(rect.left + 20, (rect.top + rect.bottom) / 2);
    PumpFor(std::chrono::milliseconds(150));
  }
  // Types lower-case words and blanks into the focused control.
  void Type(const std::string& text) {
    for (char letter : text) {
      if (letter == ' ') {
        x_.Key("space");
      } else {
        x_.TypeLetter(letter);
      }
    }
    x_.Sync();
    PumpFor(std::chrono::milliseconds(150));
  }
  // Gives a control's outer rectangle in the window's client coordinates, so that it can be
  // compared directly with GetClientRect in the layout case.
  RECT ClientRectOf(int id) const {
    RECT rect{};
    GetWindowRect(Item(id), &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(window_, &corners[0]);
    ScreenToClient(window_, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  HWND window_ = nullptr;
};

TEST_F(ChatWindowTest, ItOpensWithThePlayersAndSendsToTheOneClicked) {
  EXPECT_EQ(mwGetWindow(kManagedId), window_);
  EXPECT_FALSE(Visible(window_, kChannels));
  EXPECT_EQ(SendDlgItemMessageA(window_, kPlayers, LB_GETCOUNT, 0, 0), 4) << "all players, Ann, Bob, Me";
  EXPECT_EQ(qvlChatState().players[0].nick, String(1158));
  // The expected text puts the count 0 in place of the first two characters of string 1175.
  EXPECT_EQ(TextOf(window_, kStatus), String(1171) + "0" + String(1175).substr(2));
  EXPECT_FALSE(Enabled(window_, kSend));

  // Row 0 is the all-players entry, so the first real player is row 1.
  ClickItem(kPlayers, 1);  // Ann
  EXPECT_TRUE(qvlChatState().players[1].selected);
  EXPECT_TRUE(Enabled(window_, kSend));
  Click(Item(kMessageBox));
  // Keys go to whichever control has the focus, so typing waits until the message box has it. The
  // assertion ends the case if it never does.
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Item(kMessageBox); }));
  Type("bonjour ann");
  EXPECT_TRUE(PumpUntil([&] { return TextOf(window_, kMessageBox) == "bonjour ann"; })) << TextOf(window_, kMessageBox);
  Click(Item(kSend));
  PumpFor(std::chrono::milliseconds(150));
  const std::vector<Sent> chats = SentOfType(kMsgChat);
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0].receiver, 3u);
  EXPECT_EQ(TextOf(window_, kMessageBox), "") << "the box is cleared";
  // The sent line shows up in the user's own conversation, although nothing has been received yet.
  EXPECT_EQ(SendDlgItemMessageA(window_, kMessages, LB_GETCOUNT, 0, 0), 1);

  // Selecting the all-players entry alone addresses everybody.
  ClickItem(kPlayers, 0);
  EXPECT_EQ(TextOf(window_, kStatus), String(1171) + String(1174));
  // The byte \xe0 is an accented a in the Windows Western code page. The space after it matters,
  // because a hex escape swallows every hex digit that follows. Senders 3 and 4 are Ann and Bob.
  qvlChatDlg_RcvChatMsg("Salut \xe0 tous !", 3, kChatShout);
  qvlChatDlg_RcvChatMsg("Bienvenue dans le salon.", 4, kChatAnnouncement);
  qvlChatDlg_RcvChatMsg("Une partie ?", 4, kChatPrivate);
  qvlChatDlg_RcvChatMsg("Bonne chance \xe0 vous deux", 3, kChatSeveral);
  PumpFor(std::chrono::milliseconds(200));
  Shot(window_, "chat_window");
  ExpectMatchesGolden(window_, "chat_window");
}

// Each line's class shows in its colour: the pixels of its text.
TEST_F(ChatWindowTest, LinesAreDrawnInTheirClassColours) {
  // The lines are added in table order to an empty list, so entry n of the table is row n when the
  // pixels are checked.
  const struct {
    uint32_t kind;
    uint32_t colour;  // 0xRRGGBB as shown
  } kCases[] = {{kChatSeveral, 0x000000}, {kChatAnnouncement, 0x0000FF}, {kChatPrivate, 0xE6325A}, {kChatShout, 0xBE1E1E}};
  for (const auto& c : kCases) qvlChatDlg_RcvChatMsg("WWWWWWWWWWWWWWWW", 3, c.kind);
  // Away from the last line, which is selected.
  SendDlgItemMessageA(window_, kMessages, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  PumpFor(std::chrono::milliseconds(200));
  for (int line = 0; line < 4; ++line) {
    const RECT rect = ItemRect(kMessages, line);
    bool found = false;
    for (uint32_t pixel : x_.ShownPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)) {
      // One pixel of the exact colour is enough for a row to pass. The mask drops the top byte,
      // which is not part of the RGB value.
      found = found || (pixel & 0xFFFFFF) == kCases[line].colour;
    }
    EXPECT_TRUE(found) << "line " << line << " lacks its colour " << std::hex << kCases[line].colour;
  }
}

TEST_F(ChatWindowTest, ControlsKeepTheirMarginsAtEverySize) {
  // The margin is a quarter of the label's height, rounded to the nearest pixel: a height of 13
  // gives 15 / 4 = 3, and 16 gives 18 / 4 = 4. It is measured once, so the label must keep its
  // height through the resizing below.
  const int m = (ClientRectOf(kMessageLabel).bottom - ClientRectOf(kMessageLabel).top + 2) / 4;
  const POINT least = qvlChatDlg_MinimumSize(window_);
  MINMAXINFO limits{};
  // The structure starts zeroed, so the minimum has to come from the window's own answer to the
  // message.
  SendMessageA(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, least.x);
  EXPECT_EQ(limits.ptMinTrackSize.y, least.y);
  EXPECT_GT(least.x, 0);
  const struct {
    int width, height;
  } kSizes[] = {{least.x, least.y}, {700, 420}, {1000, 700}};
  for (const auto& size : kSizes) {
    SetWindowPos(window_, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(std::chrono::milliseconds(100));
    RECT client{};
    // The table holds outer window sizes, so the margins are measured against the client area read
    // after each resize.
    GetClientRect(window_, &client);
    const RECT players = ClientRectOf(kPlayers), messages = ClientRectOf(kMessages), box = ClientRectOf(kMessageBox);
    const RECT shouts = ClientRectOf(kIgnoreShouts), challenges = ClientRectOf(kIgnoreChallenges);
    const RECT label = ClientRectOf(kMessageLabel), send = ClientRectOf(kSend), status = ClientRectOf(kStatus);
    EXPECT_EQ(shouts.bottom, client.bottom - m) << size.width;
    EXPECT_EQ(challenges.bottom, client.bottom - m);
    // The rows are checked from the bottom up, each resting on the one below: ignore boxes,
    // message box, label, then the two lists.
    EXPECT_EQ(box.bottom, challenges.top - m);
    EXPECT_EQ(label.bottom, box.top - m);
    // The right edge keeps three margins: with m = 4 and a client area 690 wide, the player list
    // ends at 678.
    EXPECT_EQ(players.right, client.right - 3 * m);
    EXPECT_EQ(players.top, status.bottom + m);
    EXPECT_EQ(players.bottom, label.top - m);
    EXPECT_EQ(status.top, m);
    EXPECT_EQ(status.left, players.left - 3);
    EXPECT_EQ(messages.right, players.left - 3 * m);
    EXPECT_EQ(messages.bottom, label.top - m);
    EXPECT_EQ(box.right, messages.right);
    // The send button shares the player list's column, with the same left edge and width, and
    // lines up with the top of the message box.
    EXPECT_EQ(send.left, players.left);
    EXPECT_EQ(send.top, box.top);
    EXPECT_EQ(send.right - send.left, players.right - players.left);
    RECT list{};
    GetClientRect(Item(kMessages), &list);
    // The wrap width has to follow every resize, and it is the list's client width, not its outer
    // width.
    EXPECT_EQ(qvlChatState().wrapWidth, list.right) << "lines wrap at the list's width";
  }
}

TEST_F(ChatWindowTest, ContextMenusOfferWhatEachPlayerAllows) {
  // Bob must be a buddy before the table runs: his menu then has 30005 where Ann's has 30004, the
  // command that adds a buddy.
  qvlblAdd(qvlGetData()->buddyList, "Bob");
  const struct {
    const char* nick;
    std::vector<UINT> ids;
  } kCases[] = {
      {"Me", {30000}},                     // my own nick: information only
      {"Ann", {30000, 30002, 30003, 30004}},  // available: challenge
      {"Bob", {30000, 30003, 30005}},      // playing, a buddy
      {"", {}},                            // no item
  };
  for (const auto& c : kCases) {
    std::vector<UINT> ids;
    for (const PlayerMenuItem& item : qvlPlayerMenuItems(c.nick, false)) ids.push_back(item.id);
    EXPECT_EQ(ids, c.ids) << c.nick;
  }
  qvlGetData()->own.info.state = kUserPlaying;
  // Ann's four entries drop to three because 30002, the challenge, is left out.
  EXPECT_EQ(qvlPlayerMenuItems("Ann", false).size(), 3u) << "no challenge while I play";
  qvlGetData()->own.info.state = kUserAvailable;
  qvlulChangeUserIgnored("Ann");
  // Ignoring Ann leaves command 30003 in the same place and changes its caption to the one that
  // stops ignoring her.
  EXPECT_EQ(qvlPlayerMenuItems("Ann", false)[2], (PlayerMenuItem{30003, "Ne plus ignorer Ann"}));
  qvlulChangeUserIgnored("Ann");

  // A right click's menu: none on the all-players entry or below the
  // items; the commands then act on the nick of the row clicked.
  const auto at = [&](int index) {
    const RECT rect = ItemRect(kPlayers, index);
    return POINT{rect.left + 20, (rect.top + rect.bottom) / 2};
  };
  EXPECT_TRUE(qvlChatDlg_MenuItemsAt(window_, Item(kPlayers), at(0)).empty()) << "the all-players entry";
  EXPECT_TRUE(qvlChatDlg_MenuItemsAt(window_, Item(kPlayers), at(10)).empty()) << "no item";
  EXPECT_EQ(qvlChatDlg_MenuItemsAt(window_, Item(kPlayers), at(3)).size(), 1u) << "Me";
  // Ann's row is asked for last because the call also fixes which nick the commands below act on.
  // Asked in the other order, they would go to Me.
  EXPECT_EQ(qvlChatDlg_MenuItemsAt(window_, Item(kPlayers), at(1)).size(), 4u) << "Ann";
  SendMessageA(window_, WM_COMMAND, 30004, 0);
  EXPECT_EQ(qvlblFind(qvlGetData()->buddyList, "Ann"), 1);
  SendMessageA(window_, WM_COMMAND, 30000, 0);
  EXPECT_EQ(SentOfType(kMsgStatisticsRequest).size(), 1u);
}

TEST_F(ChatWindowTest, ADoubleClickOnALineSelectsItsSender) {
  qvlChatDlg_RcvChatMsg("coucou", 4, kChatSeveral);
  PumpFor(std::chrono::milliseconds(100));
  const RECT line = ItemRect(kMessages, 0);
  x_.MoveTo(line.left + 20, (line.top + line.bottom) / 2);
  // Nothing is pumped between the two presses, so they follow each other quickly enough to count
  // as a double click.
  for (int press = 0; press < 2; ++press) {
    x_.Button(true);
    x_.Button(false);
  }
  x_.Sync();
  EXPECT_TRUE(PumpUntil([&] { return SendDlgItemMessageA(window_, kPlayers, LB_GETSELCOUNT, 0, 0) == 1; }));
  const long bob = qvlChatFindPlayer("Bob");
  // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and LB_ERR, which
  // is -1, on failure, so a bad row fails here too.
  EXPECT_GT(SendDlgItemMessageA(window_, kPlayers, LB_GETSEL, static_cast<WPARAM>(bob), 0), 0);
  EXPECT_TRUE(qvlChatState().players[static_cast<std::size_t>(bob)].selected);
}

// The ignore-all box is the challenge window's option: a click sets it,
// and the option changed elsewhere shows in the box.
TEST_F(ChatWindowTest, TheIgnoreAllBoxFollowsTheChallengeOption) {
  Click(Item(kIgnoreChallenges));
  EXPECT_TRUE(PumpUntil([] { return qvlcdState().ignoreAll; }));
  EXPECT_EQ(IsDlgButtonChecked(window_, kIgnoreChallenges), BST_CHECKED);
  // The option also changes the user's own state to one that accepts no challenges.
  EXPECT_EQ(qvlGetData()->own.info.state, kUserNotAccepting);
  // No messages are pumped between this call and the check, so the box must be updated before the
  // call returns.
  qvlcdToggleIgnoreChallenges();
  EXPECT_EQ(IsDlgButtonChecked(window_, kIgnoreChallenges), BST_UNCHECKED);
}

TEST_F(ChatWindowTest, ClosingHidesItAndUnchecksItsMenuItem) {
  SendMessageA(window_, WM_CLOSE, 0, 0);
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(Wyndle::IsWindowVisible(window_));
  // Closing hides the window but keeps it alive, so it can still be worked below and TearDown
  // still has a window to destroy.
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_EQ(sink_.rooms.back(), "menu 40054 unchecked");
  // The toggle has to reach the state, the check box and the menu item even while the window is
  // hidden.
  qvlChatDlg_ToggleIgnoreShouts(window_);
  EXPECT_TRUE(qvlChatState().ignoreShouts);
  EXPECT_EQ(IsDlgButtonChecked(window_, kIgnoreShouts), BST_CHECKED);
  EXPECT_EQ(sink_.rooms.back(), "menu 40173 checked");
}

}  // namespace
