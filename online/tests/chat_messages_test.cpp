// The chat's messages without its window: lines formatted and wrapped,
// the 5000-line list and its following of the conversation, sending
// (repeats, blanks, addressing, my banned text) and receiving (the word
// filter, ignored shouts, ignored senders), and the player list's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online_challenge_support.h"
#include "online_chat.h"
#include "online_chat_filter.h"
#include "online_inprocess_support.h"
#include "online_lists.h"

namespace {

using namespace onlinetest;

// Me (2) with Ann (3), Bob (4) and Cy (5, no member) in the session.
class ChatMessagesTest : public ::testing::Test {
 protected:
  // The client must have started before its data is touched, so a failed start ends the setup here
  // and the test body is not run.
  void SetUp() override {
    ASSERT_TRUE(client_.started);
    LoadWordListFromBytes(nullptr, 0);
    QVLDATA* data = qvlGetData();
    // The nicks are taken off the ignore list before their users are added, so that only the test
    // that sets the ignore mark itself has an ignored sender.
    for (const char* nick : {"Ann", "Bob", "Cy"}) qvlilDelete(data->ignoreList, nick);
    data->own.id = 2;
    data->own.info = Member("Me");
    qvlulUserAdd(data->own.info, 2);
    qvlulUserAdd(Member("Ann"), 3);
    qvlulUserAdd(Member("Bob"), 4);
    _USERINFO cy = Member("Cy");
    cy.member = 0;
    qvlulUserAdd(cy, 5);
    // The repeat check reads the fixture's time, in milliseconds, so five seconds pass by changing
    // now_ and no test has to wait.
    qvlChatState().clock = [this] { return now_; };
    // Cleared last, so that anything sent during the setup is not taken for a test's message.
    gSent.clear();
  }
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const ChatLine& line : qvlChatState().lines) lines.push_back(line.text);
    return lines;
  }
  static std::vector<std::string> Nicks() {
    std::vector<std::string> nicks;
    for (const ChatPlayer& player : qvlChatState().players) nicks.push_back(player.nick);
    return nicks;
  }
  // Replaces the whole selection; "*" stands for entry 0, the all-players entry. Each other nick
  // must be in the list: an unknown one is found at -1, which the cast would turn into a huge
  // index.
  static void Select(const std::vector<std::string>& nicks) {
    ChatState& chat = qvlChatState();
    for (ChatPlayer& player : chat.players) player.selected = false;
    for (const std::string& nick : nicks) {
      if (nick == "*") {
        chat.players[0].selected = true;
      } else {
        chat.players[static_cast<std::size_t>(qvlChatFindPlayer(nick.c_str()))].selected = true;
      }
    }
  }
  // The chat messages sent: receiver and "kind text".
  static std::vector<std::pair<DWORD, std::string>> ChatsSent() {
    std::vector<std::pair<DWORD, std::string>> chats;
    for (const SentMessage& sent : gSent) {
      // The message kind is at byte 4, the chat kind at byte 8 and the text from byte 12 up to its
      // NUL, so 13 bytes are the least that can hold a text. Other messages are passed over.
      if (sent.bytes.size() < 13 || sent.bytes[4] != kMsgChat) continue;
      chats.push_back({sent.receiver, std::to_string(sent.bytes[8]) + " " +
                                          reinterpret_cast<const char*>(sent.bytes.data() + 12)});
    }
    return chats;
  }
  // The expected lines take the label from the program's own texts, so they hold whatever the
  // wording is.
  static std::string Label(uint32_t kind) { return std::string(qvlmpGetChatMsgTypeString(kind)); }

  InProcessClient client_;
  uint32_t now_ = 100000;
};

TEST_F(ChatMessagesTest, PlayersAreOrderedEverybodyFirstThenMembersThenNicks) {
  // Cy comes after "Me" although C sorts before M: being a member ranks above the nick.
  EXPECT_EQ(Nicks(), (std::vector<std::string>{qvlString(1158), "Ann", "Bob", "Me", "Cy"}));
  qvlulUserAdd(Member("aaron"), 6);
  qvlulUserAdd(Member("Zoe"), 7);
  // lstrcmpA: capitals before small letters.
  EXPECT_EQ(Nicks(), (std::vector<std::string>{qvlString(1158), "Ann", "Bob", "Me", "Zoe", "aaron", "Cy"}));
  // Six users are counted while the list has seven entries, since the all-players entry is no
  // user.
  EXPECT_EQ(qvlChatState().channels[0].players, 6u);
  qvlulUserDelete(6);
  EXPECT_EQ(qvlChatFindPlayer("aaron"), -1);
  EXPECT_EQ(qvlChatState().channels[0].players, 5u) << "his channel's count drops by one";
  qvlulUserDelete(6);  // a notice for a user already gone changes nothing
  EXPECT_EQ(Nicks().size(), 6u);
}

TEST_F(ChatMessagesTest, APlayerOfAnotherChannelIsListedButNotShown) {
  _USERINFO change = Member("Bob");
  change.changeKind = 0x400;
  change.channel = NickFromName(qvlString(1160));
  qvlulUserChange(change, 4);
  const ChatState& chat = qvlChatState();
  // Bob now stands even behind Cy, who is no member: being visible ranks above membership, and
  // membership above the nick.
  EXPECT_EQ(Nicks().back(), "Bob") << "invisible items after the visible ones";
  EXPECT_FALSE(chat.players.back().visible);
  EXPECT_EQ(chat.channels[1].players, 1u);
  qvlChatSelectChannel(1);
  // Both are looked up again by nick, because a player's place depends on whether he is visible
  // and the switch changes that.
  EXPECT_TRUE(chat.players[static_cast<std::size_t>(qvlChatFindPlayer("Bob"))].visible);
  EXPECT_FALSE(chat.players[static_cast<std::size_t>(qvlChatFindPlayer("Ann"))].visible);
  EXPECT_EQ(chat.players[0].nick, qvlString(1158)) << "the all-players entry stays first";
  EXPECT_STREQ(qvlGetData()->own.info.channel.data(), qvlString(1160)) << "my channel follows";
}

TEST_F(ChatMessagesTest, LinesAreFormattedByKind) {
  Select({"Ann"});
  ASSERT_TRUE(qvlChatDlg_OnChatBtnSend("bonjour Ann"));
  qvlChatDlg_RcvChatMsg("salut", 3, kChatPrivate);
  qvlChatDlg_RcvChatMsg("à tous", 4, kChatShout);
  qvlChatDlg_RcvChatMsg("%s%n\xff", 4, kChatSeveral);
  // The carriage return, line feed, tab and byte 1 each become one blank. The literal is split
  // before "e" because that letter would otherwise be read as another hex digit of "\x01".
  qvlChatDlg_RcvChatMsg("a\rb\nc\td\x01" "e", 3, kChatAnnouncement);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Me " + Label(1) + "(Ann): bonjour Ann",
                         "Ann " + Label(1) + std::string(qvlString(1164)) + ": salut",
                         "Bob " + Label(3) + ": à tous",
                         "Bob " + Label(2) + ": %s%n\xff",
                         "Ann " + Label(4) + ": a b c d e",
                     }));
  std::vector<uint32_t> colours;
  for (const ChatLine& line : qvlChatState().lines) colours.push_back(line.colour);
  // The colour follows the kind and not the sender: private 3, shout 4, several 1, announcement 2.
  // My own private line has the same colour as Ann's.
  EXPECT_EQ(colours, (std::vector<uint32_t>{3, 3, 4, 1, 2}));
  // Five lines give only two sounds: the two private lines bring a single 10 between them, and the
  // shout and the message to several are silent.
  EXPECT_EQ(client_.sink.sounds, (std::vector<int>{10, 11})) << "a private message, an announcement";
}

TEST_F(ChatMessagesTest, LongTextsWrapAndEveryLineAdvances) {
  // Each byte is 6 wide and a piece must stay under 300, so it holds at most 49 bytes (294), the
  // indent included.
  const auto measure = [](const std::string& text) { return static_cast<int>(text.size()) * 6; };
  std::string words;
  while (words.size() < 500) words += "mot ";
  words.resize(500);
  for (const std::string& text : {words, std::string(500, 'W')}) {
    const std::vector<std::string> pieces = qvlChatWrap(text, 300, measure);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_LT(measure(pieces[i]), 300) << pieces[i];
      // Searching backwards from position 0 only tests the start: each piece but the first begins
      // with three blanks, which are taken off again before joining.
      EXPECT_EQ(pieces[i].rfind("   ", 0) == 0, i > 0);
      joined += i == 0 ? pieces[i] : pieces[i].substr(3);
    }
    EXPECT_EQ(joined, text) << "nothing lost or doubled";
    if (text == words) {
      // The blank at a cut goes to the next piece, behind its indent, so a piece ends in the "t"
      // of "mot". The last piece is left out because the text itself ends in a blank.
      for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i].back(), 't') << "cut after a word";
    }
  }
  // A width below one character still takes a character a line.
  const std::vector<std::string> narrow = qvlChatWrap("abc", 2, measure);
  // The three-blank indent stays even here and does not use up the one character a line must take;
  // otherwise the wrapping would never get to the end.
  EXPECT_EQ(narrow, (std::vector<std::string>{"a", "   b", "   c"}));
}

TEST_F(ChatMessagesTest, TheListKeepsFiveThousandLinesAndFollowsUnlessScrolledBack) {
  ChatState& chat = qvlChatState();
  for (int i = 1; i <= 5000; ++i) qvlChatDlg_MLAddEntry("line " + std::to_string(i), "Ann", kChatSeveral);
  EXPECT_EQ(chat.lines.size(), 5000u);
  EXPECT_EQ(chat.selectedLine, 4999);
  qvlChatDlg_MLAddEntry("line 5001", "Ann", kChatSeveral);
  ASSERT_EQ(chat.lines.size(), 4901u);
  EXPECT_EQ(chat.lines.front().text, "line 101");
  EXPECT_EQ(chat.selectedLine, 4900);
  chat.selectedLine = 4897;  // three lines from the end: scrolled back
  qvlChatDlg_MLAddEntry("line 5002", "Ann", kChatSeveral);
  EXPECT_EQ(chat.selectedLine, 4897) << "the view stays";
  // There are 4902 lines now, so 4900 is the last but one. That still counts as following, and the
  // next line moves the selection to the new end, 4902.
  chat.selectedLine = 4900;  // one of the last two
  qvlChatDlg_MLAddEntry("line 5003", "Ann", kChatSeveral);
  EXPECT_EQ(chat.selectedLine, 4902);
}

TEST_F(ChatMessagesTest, SendingSkipsRepeatsAndShortTexts) {
  Select({"Ann"});
  // The time is in milliseconds from the start. "cleared" is what the send call returns, whether
  // the typed text may be emptied, and "sent" is a running total, so a step that sends nothing
  // repeats the number before it.
  const struct {
    uint32_t at;
    const char* text;
    bool cleared;
    std::size_t sent;  // chats sent so far
  } kSteps[] = {
      {0, "salut", true, 1},
      {4999, "salut", false, 1},  // the same text within five seconds
      {5000, "autre", true, 2},   // another text at once
      {5001, "autre", false, 2},
      {10001, "autre", true, 3},  // after five seconds again
      {10002, "a", false, 3},     // one character: nothing
      {10003, " a ", true, 3},    // one character in blanks: only cleared
      {10004, "   ", true, 3},
  };
  for (const auto& step : kSteps) {
    now_ = 100000 + step.at;
    EXPECT_EQ(qvlChatDlg_OnChatBtnSend(step.text), step.cleared) << step.at;
    EXPECT_EQ(ChatsSent().size(), step.sent) << step.at;
  }
}

TEST_F(ChatMessagesTest, TheSelectionAddressesTheMessage) {
  const struct {
    std::vector<std::string> selected;
    std::vector<DWORD> receivers;
    uint32_t kind;
  } kCases[] = {
      {{}, {}, 0},
      {{"*"}, {3, 4, 5}, 3},
      {{"Bob"}, {4}, 1},
      {{"Bob", "Cy"}, {4, 5}, 2},
      {{"Me"}, {}, 0},  // only myself: nobody
      {{"Me", "Ann"}, {3}, 1},
  };
  int n = 0;
  for (const auto& c : kCases) {
    Select(c.selected);
    gSent.clear();
    // The clock moves on by the repeat interval and the number makes each text new, so no case is
    // held back as a repeat of the one before.
    now_ += kChatRepeatMs;
    ASSERT_TRUE(qvlChatDlg_OnChatBtnSend("message " + std::to_string(++n)));
    std::vector<DWORD> receivers;
    for (const auto& [receiver, text] : ChatsSent()) {
      receivers.push_back(receiver);
      EXPECT_EQ(text, std::to_string(c.kind) + " message " + std::to_string(n));
    }
    EXPECT_EQ(receivers, c.receivers) << n;
    // The line is shown even when nobody was addressed and nothing was sent.
    EXPECT_EQ(Lines().back().rfind("Me " + Label(c.kind), 0), 0u) << Lines().back();
  }
}

TEST_F(ChatMessagesTest, MyBannedTextIsShownButNotSent) {
  Select({"Ann"});
  // The call still returns true for a banned text, so the input is cleared as after a real send.
  ASSERT_TRUE(qvlChatDlg_OnChatBtnSend("espèce de CONNARD"));
  EXPECT_TRUE(ChatsSent().empty());
  EXPECT_EQ(Lines().back(), "Me " + Label(1) + "(Ann): espèce de CONNARD");
  // A drop is noted as nick, chat kind and reason; reason 4 is my own text held back by the word
  // filter.
  EXPECT_EQ(client_.sink.chatDrops, std::vector<std::string>{"Me 1 4"});
}

TEST_F(ChatMessagesTest, ReceivedMessagesAreFiltered) {
  qvlulGetUserRecFromID(4)->flags |= kQvlUserIgnored;  // the mark alone: the profile stays
  qvlChatState().ignoreShouts = true;
  qvlChatDlg_RcvChatMsg("quel connard", 3, kChatPrivate);  // banned
  qvlChatDlg_RcvChatMsg("à tous", 3, kChatShout);          // shouts ignored
  qvlChatDlg_RcvChatMsg("coucou", 4, kChatSeveral);        // Bob is ignored
  qvlChatDlg_RcvChatMsg("annonce", 4, kChatAnnouncement);  // but not his announcements
  qvlChatDlg_RcvChatMsg("qui ?", 99, kChatPrivate);        // no such user
  // The reasons on receipt are 3 for the word filter, 2 for ignored shouts and 1 for an ignored
  // sender. The message from the unknown user 99 leaves neither a drop nor a line.
  EXPECT_EQ(client_.sink.chatDrops, (std::vector<std::string>{"Ann 1 3", "Ann 3 2", "Bob 2 1"}));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Bob " + Label(4) + ": annonce"});
  qvlChatState().ignoreShouts = false;
  qvlChatDlg_RcvChatMsg("à tous", 3, kChatShout);
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(ChatMessagesTest, AThousandUsersArriveAndLeave) {
  for (uint32_t id = 10; id < 1010; ++id) qvlulUserAdd(Member(("W" + std::to_string(id)).c_str()), id);
  qvlulUserAdd(Member("WWWWWWWWWWWWWWW"), 2000);
  // 1000 users with ids 10 to 1009, the long nick, the four of the setup and the all-players entry
  // make 1006.
  EXPECT_EQ(qvlChatState().players.size(), 1006u);
  EXPECT_NE(qvlChatFindPlayer("WWWWWWWWWWWWWWW"), -1);
  for (uint32_t id = 10; id < 1010; ++id) qvlulUserDelete(id);
  EXPECT_EQ(qvlChatState().players.size(), 6u);
  // The list keeps six entries, but the channel counts five: Me, Ann, Bob, Cy and the long nick.
  EXPECT_EQ(qvlChatState().channels[0].players, 5u);
}

}  // namespace
