// The user list window on the X display: its three pages follow the user
// list's notices (one game row for a game whose two players both start it,
// rows re-added or removed as games and posted challenges change, every
// row of a user who leaves removed), sort by a clicked column (the same
// column again reverses; a new row lands in its sorted place), grey what
// does not concern the user, announce buddies, and offer each row's menu.
#include <string>
#include <tuple>

#include "WinDialogs.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "list_view.h"
#include "online_lists.h"
#include "online_player_menu.h"
#include "online_user_list_window.h"
#include "online_windows_fixture.h"
#include "tab_control.h"

namespace {

using namespace onlinewindows;
using namespace userlistdlg;

// Drives the window through the user list's own calls and reads back what it shows. The list
// starts with Ann (3), Bob (4) and the user himself, and the tests add others under ids of their
// own.
class UserListWindowTest : public OnlineWindowsTest {
 protected:
  void SetUp() override {
    OnlineWindowsTest::SetUp();
    if (IsSkipped()) return;
    // The lists are set up before the window is created, and the window is then shown through the
    // window manager, as its registered id requires.
    UseProfileLists();
    window_ = qvlulDlg_Create(appWindow_, hInstApp);
    ASSERT_NE(window_, nullptr);
    SetWindowPos(window_, nullptr, 80, 80, 560, 360, SWP_NOZORDER);
    mwWindowInfo(kMwShow, kManagedId, kMwShowShow);
    PumpFor(std::chrono::milliseconds(200));
  }
  void TearDown() override {
    // The window is null if SetUp stopped early. The environment is ended only if this test
    // started it, so one that was already there is left alone.
    if (window_ != nullptr && IsWindow(window_)) qvlulDlg_Destroy(window_);
    if (ownEnvironment_) terminateAppEnvironment();
    OnlineWindowsTest::TearDown();
  }
  // Gives one column's texts in the order shown, so that a comparison checks the contents and the
  // sorting together.
  std::vector<std::string> Column(int page, std::size_t column = 0) const {
    std::vector<std::string> texts;
    for (const ShownRow& row : qvlulDlg_Rows(window_, page)) texts.push_back(row.texts[column]);
    return texts;
  }
  // A game of white and black (5 + 3 Fischer) with its first GUID byte.
  static _GAMESTATE Game(const char* white, const char* black, uint8_t id, bool viewers = true) {
    _GAMESTATE game;
    game.game[0] = id;
    // The viewers flag decides whether a game's row is greyed: without it the user has nothing to
    // watch.
    game.flags = kTimeMinutesPlusIncrement | (viewers ? kGameViewersAllowed : 0);
    game.firstTime = 5;
    game.secondTime = 3;
    game.white = NickFromName(white);
    game.black = NickFromName(black);
    game.writer = NickFromName(white);
    return game;
  }
  // Edits a copy of the user's record and sends it as a notice, so the list sees old and new state
  // as it would online. The user must be listed already. Kinds used below: 0x10 a game starts,
  // 0x20 it ends, 0x40 its viewers flag changes, 0x80 a challenge is posted, 0x200 changed, 0x100
  // withdrawn, 0x1000 watching stops.
  static void Change(uint32_t id, uint32_t kind, const std::function<void(_USERINFO&)>& edit) {
    _USERINFO info = qvlulGetUserRecFromID(id)->info;
    edit(info);
    info.changeKind = kind;
    qvlulUserChange(info, id);
  }
  void ShowPage(int page) {
    SendDlgItemMessageA(window_, kTab, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    // TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE, so the notice that makes the
    // window change pages is sent by hand.
    NMHDR header{GetDlgItem(window_, kTab), static_cast<UINT_PTR>(kTab), TCN_SELCHANGE};
    SendMessageA(window_, WM_NOTIFY, kTab, reinterpret_cast<LPARAM>(&header));
    PumpFor(std::chrono::milliseconds(150));
  }
  std::string Count(int page) const { return TextOf(window_, kCounts[page]); }
  // Uses the client's own string as the format, so the expected text follows the string table.
  static std::string Counted(UINT id, int count) {
    char text[128];
    std::snprintf(text, sizeof text, qvlString(id), count);
    return text;
  }
  HWND window_ = nullptr;
  bool ownEnvironment_ = false;
};

TEST_F(UserListWindowTest, RowsFollowTheNotices) {
  EXPECT_EQ(Column(kPlayersPage), (std::vector<std::string>{"Ann", "Bob", "Me"}));
  EXPECT_EQ(Count(kPlayersPage), Counted(1225, 3));
  qvlulUserAdd(Member("Cy"), 5);
  // Bob and Cy start one game: each announces it, one row shows.
  for (uint32_t id : {4u, 5u}) {
    Change(id, 0x10, [](_USERINFO& info) {
      info.game = Game("Bob", "Cy", 0x51);
      info.state = kUserPlaying;
    });
  }
  EXPECT_EQ(Column(kGamesPage), std::vector<std::string>{"Bob"});
  EXPECT_EQ(Column(kGamesPage, 2), std::vector<std::string>{"Cy"});
  EXPECT_EQ(Count(kGamesPage), Counted(1226, 1));
  EXPECT_FALSE(qvlulDlg_Rows(window_, kGamesPage)[0].marked);
  // The viewers flag changes: the row is made again, now greyed.
  Change(4, 0x40, [](_USERINFO&) {});
  // The edit was empty and the copy still allowed viewers, so the notice's kind alone turned the
  // flag over. There is still one row: the old one was replaced.
  ASSERT_EQ(qvlulDlg_Rows(window_, kGamesPage).size(), 1u);
  EXPECT_TRUE(qvlulDlg_Rows(window_, kGamesPage)[0].marked) << "no viewers allowed";
  // Ann posts a challenge, changes it, withdraws it.
  Change(3, 0x80, [](_USERINFO& info) {
    info.challenge = onlinetest::FromAnn();
    info.challenge.lowestRating = 1000;
    info.challenge.highestRating = 9999;
  });
  ASSERT_EQ(qvlulDlg_Rows(window_, kChallengesPage).size(), 1u);
  // An upper limit of 9999 counts as none, so the text names only the 1000. With 1400 as the
  // limit, the range is written with both ends.
  EXPECT_EQ(qvlulDlg_Rows(window_, kChallengesPage)[0].texts.back(), Counted(1223, 1000));
  Change(3, 0x200, [](_USERINFO& info) { info.challenge.highestRating = 1400; });
  ASSERT_EQ(qvlulDlg_Rows(window_, kChallengesPage).size(), 1u);
  EXPECT_EQ(qvlulDlg_Rows(window_, kChallengesPage)[0].texts.back(), "1000-1400");
  EXPECT_TRUE(qvlulDlg_Rows(window_, kChallengesPage)[0].marked) << "my 1500 is above 1400";
  Change(3, 0x100, [](_USERINFO&) {});
  EXPECT_TRUE(qvlulDlg_Rows(window_, kChallengesPage).empty());
  EXPECT_EQ(Count(kChallengesPage), Counted(1227, 0));
  // The game ends for Bob: its row goes; Cy leaves: his rows go.
  Change(4, 0x20, [](_USERINFO& info) { info.state = kUserAvailable; });
  // One player's end notice is enough to remove the row, although Cy's record still says he is
  // playing.
  EXPECT_TRUE(qvlulDlg_Rows(window_, kGamesPage).empty());
  qvlulUserDelete(5);
  qvlulUserDelete(5);  // a notice for a user already gone
  EXPECT_EQ(Column(kPlayersPage), (std::vector<std::string>{"Ann", "Bob", "Me"}));
}

TEST_F(UserListWindowTest, AStoppedWatcherReAddsTheGameAndLeavingViewersLeaveItListed) {
  qvlulUserAdd(Member("Cy"), 5);
  for (uint32_t id : {4u, 5u}) {
    Change(id, 0x10, [](_USERINFO& info) {
      info.game = Game("Bob", "Cy", 0x61);
      info.state = kUserPlaying;
    });
  }
  // Dee arrives already watching the game with the same GUID, which must not add a second row.
  _USERINFO dee = Member("Dee", kUserWatching);
  dee.game = Game("Bob", "Cy", 0x61);
  qvlulUserAdd(dee, 6);
  EXPECT_EQ(qvlulDlg_Rows(window_, kGamesPage).size(), 1u);
  Change(6, 0x1000, [](_USERINFO& info) { info.state = kUserAvailable; });
  EXPECT_EQ(qvlulDlg_Rows(window_, kGamesPage).size(), 1u) << "removed and added again";
  qvlulUserDelete(6);
  EXPECT_EQ(qvlulDlg_Rows(window_, kGamesPage).size(), 1u) << "a viewer leaving ends no game";
}

TEST_F(UserListWindowTest, ColumnsSortAndNewRowsLandInTheirPlace) {
  qvlulDlg_SortBy(window_, kPlayersPage, 2);  // the first class's rating, ascending
  EXPECT_EQ(Column(kPlayersPage), (std::vector<std::string>{"Bob", "Me", "Ann"}));
  qvlulDlg_SortBy(window_, kPlayersPage, 2);  // again: descending
  EXPECT_EQ(qvlulDlg_Sort(window_, kPlayersPage)->ascending, 0);
  EXPECT_EQ(Column(kPlayersPage), (std::vector<std::string>{"Ann", "Me", "Bob"}));
  qvlulUserAdd(Member("Eve", kUserAvailable, 1550, 20), 7);
  // Eve's 1550 falls between Ann's 1600 and my 1500, so in descending order her row goes in second
  // place and not at the end.
  EXPECT_EQ(Column(kPlayersPage), (std::vector<std::string>{"Ann", "Eve", "Me", "Bob"}));
  qvlulDlg_SortBy(window_, kPlayersPage, 0);  // another column keeps the direction
  EXPECT_EQ(Column(kPlayersPage), (std::vector<std::string>{"Me", "Eve", "Bob", "Ann"}));
}

TEST_F(UserListWindowTest, MarksAndMenusFollowWhatConcernsTheUser) {
  _USERINFO poster = Member("Pat");
  poster.challenge = onlinetest::FromAnn();
  poster.challenge.challenger = NickFromName("Pat");
  // My rating is 1500: Pat's range of 1600 to 9999 leaves me out and greys the row, while Flo's
  // range of 0 to 1500 just takes me in.
  poster.challenge.lowestRating = 1600;
  poster.challenge.highestRating = 9999;
  qvlulUserAdd(poster, 8);
  _USERINFO fair = Member("Flo");
  fair.challenge = poster.challenge;
  fair.challenge.challenger = NickFromName("Flo");
  // Flo's challenge is a copy of Pat's, so it needs a GUID byte of its own to count as another
  // game.
  fair.challenge.game[0] = 0xB2;
  fair.challenge.lowestRating = 0;
  fair.challenge.highestRating = 1500;  // my rating, both ends included
  qvlulUserAdd(fair, 9);
  const std::vector<ShownRow> rows = qvlulDlg_Rows(window_, kChallengesPage);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].marked);
  EXPECT_FALSE(rows[1].marked);
  // A lower limit of 0 counts as none, so the text names only the upper 1500.
  EXPECT_EQ(rows[1].texts.back(), Counted(1222, 1500));
  // Asks for a row's menu and returns the item ids in order. The commands sent below name no row,
  // so each follows directly after the menu of the row it is meant for.
  const auto ids = [&](int page, int row) {
    std::vector<UINT> found;
    for (const PlayerMenuItem& item : qvlulDlg_MenuItems(window_, page, row)) found.push_back(item.id);
    return found;
  };
  EXPECT_EQ(ids(kChallengesPage, 0), (std::vector<UINT>{30000, 30003, 30004})) << "no accept item";
  EXPECT_EQ(ids(kChallengesPage, 1), (std::vector<UINT>{30000, 30010, 30003, 30004}));
  SendMessageA(window_, WM_COMMAND, 30010, 0);
  EXPECT_EQ(SentOfType(kMsgChallenge).size(), 1u) << "answering Flo's post";

  qvlulChangeUserIgnored("Ann");
  EXPECT_TRUE(qvlulDlg_Rows(window_, kPlayersPage)[0].marked) << "Ann is ignored";

  // The games page: each buddy item acts on the player it names.
  qvlulUserAdd(Member("Cy"), 5);
  for (uint32_t id : {4u, 5u}) {
    Change(id, 0x10, [](_USERINFO& info) {
      info.game = Game("Bob", "Cy", 0x71);
      info.state = kUserPlaying;
    });
  }
  EXPECT_EQ(ids(kGamesPage, 0), (std::vector<UINT>{30013, 30014, 30012, 30004, 30104}));
  SendMessageA(window_, WM_COMMAND, 30104, 0);
  // Item 30104 is for the black player: it makes Cy a buddy and leaves Bob out. The menu then ends
  // with 30105 in its place.
  EXPECT_EQ(qvlblFind(qvlGetData()->buddyList, "Cy"), 1);
  EXPECT_EQ(qvlblFind(qvlGetData()->buddyList, "Bob"), 0);
  EXPECT_EQ(ids(kGamesPage, 0).back(), 30105u);
  // The players page offers to watch Bob's game.
  const int bob = 1;
  ASSERT_EQ(Column(kPlayersPage)[bob], "Bob");
  EXPECT_EQ(ids(kPlayersPage, bob), (std::vector<UINT>{30000, 30012, 30003, 30004}));
}

TEST_F(UserListWindowTest, ABuddyArrivingIsAnnouncedAndHisSoundPlaysOnlyWhenWanted) {
  // Made only when there is none yet; the flag tells TearDown to end it again.
  if (pAppEnv == nullptr) ownEnvironment_ = initAppEnvironment() == 1;
  ASSERT_NE(pAppEnv, nullptr);
  qvlblAdd(qvlGetData()->buddyList, "Dan");
  qvlblAdd(qvlGetData()->buddyList, "Dora");
  // The setting is switched between the two arrivals, so the single sound can only belong to Dora,
  // while both arrivals bring up a box.
  pAppEnv->settings->buddySound = 0;
  qvlulUserAdd(Member("Dan"), 10);
  pAppEnv->settings->buddySound = 1;
  qvlulUserAdd(Member("Dora"), 11);
  EXPECT_EQ(sink_.sounds, std::vector<int>{13}) << "only Dora's";
  EXPECT_EQ(sink_.boxes, (std::vector<UINT>{1224, 1224}));

  // A user on the ignore list arrives marked and stays on it.
  qvlilAdd(qvlGetData()->ignoreList, "Ivo");
  qvlulUserAdd(Member("Ivo"), 12);
  // The list is sorted, so Ivo's row is looked up by name instead of being taken from the end.
  const std::vector<std::string> nicks = Column(kPlayersPage);
  const auto at = std::find(nicks.begin(), nicks.end(), "Ivo") - nicks.begin();
  EXPECT_TRUE(qvlulDlg_Rows(window_, kPlayersPage)[static_cast<std::size_t>(at)].marked);
  EXPECT_EQ(qvlilFind(qvlGetData()->ignoreList, "Ivo"), 1);
}

TEST_F(UserListWindowTest, AThousandArrivalsKeepTheListsConsistent) {
  // Ids 100 to 1099 stay clear of those already listed: 1000 arrivals and the first three users
  // make 1003 rows.
  for (uint32_t id = 100; id < 1100; ++id) qvlulUserAdd(Member(("U" + std::to_string(id)).c_str()), id);
  EXPECT_EQ(qvlulDlg_Rows(window_, kPlayersPage).size(), 1003u);
  EXPECT_EQ(Count(kPlayersPage), Counted(1225, 1003));
  // Removing them in the order they came must leave just the first three, still in their sorted
  // order.
  for (uint32_t id = 100; id < 1100; ++id) qvlulUserDelete(id);
  EXPECT_EQ(Column(kPlayersPage), (std::vector<std::string>{"Ann", "Bob", "Me"}));
}

TEST_F(UserListWindowTest, ThePagesLookFinished) {
  qvlulUserAdd(Member("Cy", kUserAvailable, 1720, 8), 5);
  _USERINFO pat = Member("Pat", kUserAvailable, 1380, 20);
  pat.challenge = onlinetest::FromAnn();
  pat.challenge.challenger = NickFromName("Pat");
  pat.challenge.lowestRating = 1200;
  pat.challenge.highestRating = 1800;
  qvlulUserAdd(pat, 8);
  // Both players announce the game so that the games page has a row to show, as Pat's posted
  // challenge gives the challenges page one.
  for (uint32_t id : {4u, 5u}) {
    Change(id, 0x10, [](_USERINFO& info) {
      info.game = Game("Bob", "Cy", 0x81);
      info.state = kUserPlaying;
    });
  }
  const char* const kNames[] = {"user_list_players", "user_list_games", "user_list_challenges"};
  for (int page = 0; page < 3; ++page) {
    // The page is brought to the front and painted before its list is checked and its picture
    // compared.
    ShowPage(page);
    EXPECT_TRUE(Wyndle::IsWindowVisible(qvlulDlg_List(window_, page)));
    Shot(window_, kNames[page]);
    ExpectMatchesGolden(window_, kNames[page]);
  }
  SendMessageA(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(Wyndle::IsWindowVisible(window_));
  // Closing takes the window off the screen and clears the check mark of menu item 40055, so the
  // menu agrees with what is shown.
  EXPECT_EQ(sink_.rooms.back(), "menu 40055 unchecked");
}

}  // namespace
