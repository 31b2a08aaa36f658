// The challenge exchange in one process: the user "Me" (id 2) with Ann (3)
// and Bob (4) in the session, every send recorded. The challenge window's
// state without its window: the default challenge in the profile, the
// rules a challenge must pass, sending, posting, withdrawing, the answers
// that come back and resumptions; and the received side: the filter that
// shows or declines another user's challenge, and the answers to it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WinProfile.h"
#include "headless_player_services.h"
#include "online_challenge_support.h"
#include "online_challenges.h"
#include "online_game_board.h"
#include "online_games.h"
#include "online_statistics.h"
#include "online_inprocess_support.h"
#include "online_protocol.h"
#include "online_received_challenge.h"
#include "online_user_texts.h"
#include "online_users.h"

namespace {

using namespace onlinetest;

constexpr uint32_t kMe = 2, kAnn = 3, kBob = 4;

// The skip passes over whatever stands before the challenge in the body. A decline starts with a
// four-byte reason, so its challenge is read with a skip of 4.
std::optional<_CHALLSTATE> ChallengeIn(const SentMessage& sent, std::size_t skip = 0) {
  return RecordFrom<_CHALLSTATE, ReadChallState>(std::span(sent.bytes).subspan(kQvlHeadBytes + skip));
}

// The message type is in bytes 4 and 5, low byte first: 0E 00 reads as 14.
uint32_t TypeOf(const SentMessage& sent) { return sent.bytes[4] | sent.bytes[5] << 8; }

// Low byte first. The top byte is widened before the shift because a uint8_t promotes to int,
// where a value of 0x80 or more shifted by 24 would not fit.
uint32_t U32At(const SentMessage& sent, std::size_t at) {
  return sent.bytes[at] | sent.bytes[at + 1] << 8 | sent.bytes[at + 2] << 16 | static_cast<uint32_t>(sent.bytes[at + 3]) << 24;
}

// A full session without a network. SetUp puts the recording send in place of the real one, starts
// the session and enters three users by hand; tests then press the window's buttons or deliver
// messages, and read the outcome from gSent, the sink's boxes and the shared state behind
// qvlGetData and qvlcdState. That state is global, so both ends of a test reset it.
class ChallengeExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both records are globals and would otherwise carry sends over from the test before.
    gSent.clear();
    gSendResults.clear();
    mFolder = std::make_unique<ScratchFolder>("online_challenges");
    std::snprintf(mPlayers.user.name, sizeof mPlayers.user.name, "Me");
    // Every time class starts at 1500, so expected ratings can be worked out from 1500 whichever
    // class a game falls into.
    for (TimeClassRecord& record : mPlayers.user.classes) record = {1500, 1500, "01/01/26 10:00:00", {}, 0};
    mPlayers.iniFile = "user.ini";
    // Installed before qvlInit, so that anything sent from the start of the session on is
    // recorded.
    MPG_SetBackEndSend(&RecordSend);
    ASSERT_EQ(qvlInit(mOwner.Handle(), kQvlOwnerMessage, 0, "Me", 1), 0);
    qvlcdReset();
    QVLDATA* data = qvlGetData();
    data->own.id = kMe;
    data->own.info = Member("Me");
    // The own user is in the user list as well as in the own record, under the same id.
    ASSERT_EQ(qvlulUserAdd(data->own.info, kMe), 1);
    ASSERT_EQ(qvlulUserAdd(Member("Ann"), kAnn), 1);
    // Bob starts out playing, which keeps him out of the player box. Tests that need him free
    // change his record first.
    ASSERT_EQ(qvlulUserAdd(Member("Bob", kUserPlaying), kBob), 1);
  }
  void TearDown() override {
    // A challenge still shown is declined while the session is open and the recording send is in
    // place, since declining sends a message. The send is taken out only after qvlClose.
    qvlscdChallDecline();
    qvlClose();
    qvlcdReset();
    MPG_SetBackEndSend(nullptr);
    mFolder.reset();
  }

  // The qualified name is needed: the plain one would find this member again. Tests expect an
  // empty string back for a message that was handled, even when its content was refused.
  std::string Deliver(uint32_t sender, const std::vector<uint8_t>& message) {
    return onlinetest::Deliver(mSink, sender, message);
  }
  // Copies the matching sends in the order they were made, so back() is the latest one of that
  // type.
  std::vector<SentMessage> SentOfType(uint32_t type) const {
    std::vector<SentMessage> found;
    for (const SentMessage& sent : gSent) {
      if (TypeOf(sent) == type) found.push_back(sent);
    }
    return found;
  }
  // The string ids of the boxes shown so far.
  std::vector<std::string> BoxIds() const {
    std::vector<std::string> ids;
    for (const std::string& box : mSink.boxes) {
      // The id is the second word of a box's text. In "modeless 1328 text" the first space is at
      // 8, so the id starts at 9, and the next space at 13 gives it four characters.
      const std::size_t at = box.find(' ') + 1;
      ids.push_back(box.substr(at, box.find(' ', at) - at));
    }
    return ids;
  }
  // A challenge to Ann of the state's settings, sent with the button.
  void ChallengeAnn() {
    // Post mode has to be off first, because in post mode the same button posts the challenge to
    // everyone.
    qvlcdSetPostMode(false);
    qvlcdSelectPlayer("Ann");
    qvlcdSendButton();
  }
  static uint32_t OwnState() { return qvlGetData()->own.info.state; }

  std::unique_ptr<ScratchFolder> mFolder;
  HeadlessPlayerServices mPlayers;
  // Declared after mPlayers, so it is built after the services it installs and is gone before they
  // are.
  ScopedPlayerServices mInstalled{mPlayers};
  OwnerWindow mOwner;
  RecordingSink mSink;
};

TEST_F(ChallengeExchangeTest, TheBuiltInDefaultIsWrittenOnceAndReadBack) {
  // The folder has no profile yet, so this load falls back to the built-in default and writes it
  // out.
  qvlcdLoadSettings("user.ini");
  const std::string written = mFolder->Read("user.ini");
  EXPECT_NE(written.find("[onlineroom]"), std::string::npos) << written;
  EXPECT_NE(written.find("default_chall=0,0,0,0,162,5,3,2,1,9999"), std::string::npos) << written;
  const _CHALLSTATE& loaded = qvlcdState().challenge;
  // The stored 162 is 0xA2; loading adds 0x10 and gives 0xB2. The file keeps the value without
  // that bit.
  EXPECT_EQ(loaded.flags, 0xA2u | 0x10) << "loaded as the rated box leaves it: the fallen flag loses";
  EXPECT_EQ(loaded.colour, kChallRandom);

  // The fields are post mode, auto-post, ignore all, accept others, flags, first time, second
  // time, colour, lowest and highest rating. 327842 is 0x500A2, which keeps 0xA2, and 261 is
  // 0x105, which keeps 5.
  WritePrivateProfileStringA("onlineroom", kDefaultChallengeKey, "1,1,0,1,327842,10,0,261,1200,1800", "user.ini");
  qvlcdLoadSettings("user.ini");
  const ChallengeWindowState& state = qvlcdState();
  EXPECT_TRUE(state.postMode);
  EXPECT_TRUE(state.autoPost);
  EXPECT_FALSE(state.ignoreAll);
  EXPECT_TRUE(state.acceptOther);
  EXPECT_EQ(state.challenge.flags, (327842u & 0xFFFF) | 0x10) << "the flags' low 16 bits, rated";
  EXPECT_EQ(state.challenge.colour, 261u & 0xFF) << "the colour's low 8 bits";
  EXPECT_EQ(state.challenge.lowestRating, 1200u);
  EXPECT_EQ(state.challenge.highestRating, 1800u);
}

TEST_F(ChallengeExchangeTest, DamagedDefaultLinesGiveTheBuiltInDefault) {
  const char* const kLines[] = {
      "0,0,0",                           // three fields
      "0,0,0,0,162,5,3,2,1,9999,7",      // eleven
      "0,0,0,0,1a2,5,3,2,1,9999",        // letters
      "0,0,0,0,162,5,3,2,1,4294967296",  // over 2^32
      "0,0,0,0,162,5,3,2,1,",            // an empty field
      "-1,0,0,0,162,5,3,2,1,9999",       // a sign
      "",
  };
  // Each line is tried twice: the parser must refuse it, and loading it from the profile must give
  // the built-in default as a whole, with no field taken from the damaged line.
  for (const char* line : kLines) {
    EXPECT_FALSE(qvlcdParseDefaultChallenge(line).has_value()) << line;
    WritePrivateProfileStringA("onlineroom", kDefaultChallengeKey, line, "user.ini");
    qvlcdLoadSettings("user.ini");
    // 0xB2 is the built-in 162 with the 0x10 that loading adds.
    EXPECT_EQ(qvlcdState().challenge.flags, 0xB2u) << line;
    EXPECT_EQ(qvlcdState().challenge.highestRating, kChallMaxRating) << line;
  }
  // 2^32 - 1 is the largest number a field may hold. The flags still lose their upper 16 bits,
  // while the rating is kept whole.
  const std::optional<DefaultChallenge> largest = qvlcdParseDefaultChallenge("1,0,0,0,4294967295,0,0,0,0,4294967295");
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(largest->challenge.flags, 0xFFFFu);
  EXPECT_EQ(largest->challenge.highestRating, 4294967295u);
}

TEST_F(ChallengeExchangeTest, ChallengesBreakingARuleAreRefused) {
  // A refusal of 0 means the challenge passes; otherwise it is the string id of the box to show.
  struct Case {
    const char* name;
    bool post;
    uint32_t flags, first, second, low, high;
    UINT refusal;
  };
  // The rating range counts only for a post: the direct challenges here have 0 to 0 and still
  // pass. What the second time means depends on the clock flag, so 0 is fine as an increment
  // (0x82) but not as a number of moves (0x84). When both times are wrong, the first one's
  // refusal, 1321, is given. Without a clock (0x80) neither time is looked at.
  const Case kCases[] = {
      {"a range of one rating", true, 0xA2, 5, 3, 1200, 1200, 1320},
      {"a range upside down", true, 0xA2, 5, 3, 1800, 1200, 1320},
      {"Fischer 5 + 0", false, 0x82, 5, 0, 0, 0, 0},
      {"no moves in ten minutes", false, 0x84, 10, 0, 0, 0, 1322},
      {"40 moves in 120 minutes", false, 0x84, 120, 40, 0, 0, 0},
      {"a thousand minutes", false, 0x81, 1000, 0, 0, 0, 1321},
      {"no minutes", false, 0x81, 0, 0, 0, 0, 1321},
      {"an increment of 1,000 seconds", false, 0x82, 5, 1000, 0, 0, 1322},
      {"times of 2^32 - 1", false, 0x82, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 1321},
      {"no clock, any times", false, 0x80, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    _CHALLSTATE challenge;
    challenge.flags = c.flags;
    challenge.firstTime = c.first;
    challenge.secondTime = c.second;
    challenge.lowestRating = c.low;
    challenge.highestRating = c.high;
    // The check is a plain function of the challenge and the post switch, so the table needs no
    // session state.
    EXPECT_EQ(qvlcdValidationError(challenge, c.post), c.refusal) << c.name;
  }
  // A refused challenge shows the refusal and is not sent.
  qvlcdState().challenge.firstTime = 1000;
  ChallengeAnn();
  EXPECT_EQ(BoxIds(), std::vector<std::string>{"1321"});
  EXPECT_TRUE(SentOfType(kMsgChallenge).empty());
}

// The same button is pressed in three states of the own user: playing stops a direct challenge,
// not accepting stops a post, and available lets the post through.
TEST_F(ChallengeExchangeTest, OnlyAnAvailableUserSendsAndOnlyAnAcceptingOnePosts) {
  qvlGetData()->own.info.state = kUserPlaying;
  ChallengeAnn();
  EXPECT_TRUE(gSent.empty()) << "playing";

  qvlGetData()->own.info.state = kUserNotAccepting;
  // The challenge stays the same for both tries to post, so only the own state decides between
  // them.
  qvlcdState().challenge.lowestRating = 1;
  qvlcdSetPostMode(true);
  qvlcdSendButton();
  EXPECT_FALSE(qvlcdState().posted) << "no post while ignoring challenges";
  EXPECT_TRUE(gSent.empty());

  qvlGetData()->own.info.state = kUserAvailable;
  qvlcdSendButton();
  EXPECT_TRUE(qvlcdState().posted);
  // A standing post disables the button until the post is withdrawn.
  EXPECT_TRUE(qvlcdSendDisabled());
  // Exactly one user change also shows that the refused try before sent none.
  ASSERT_EQ(SentOfType(kMsgUserChange).size(), 1u);
  // A user change starts with its kind: 128 announces a post, 256 its withdrawal.
  EXPECT_EQ(U32At(SentOfType(kMsgUserChange)[0], kQvlHeadBytes), 128u) << "posted";
  // The post is also kept in the own user record, with the user filled in as challenger.
  EXPECT_EQ(qvlGetData()->own.info.challenge.game, qvlcdState().challenge.game);
  EXPECT_TRUE(SameText(qvlGetData()->own.info.challenge.challenger, "Me"));

  qvlcdRemoveChallenge();
  EXPECT_FALSE(qvlcdState().posted);
  EXPECT_EQ(U32At(SentOfType(kMsgUserChange).back(), kQvlHeadBytes), 0x100u) << "withdrawn";
  // An empty GUID in the user record means that nothing is posted.
  EXPECT_EQ(qvlGetData()->own.info.challenge.game, GuidBytes{});
}

TEST_F(ChallengeExchangeTest, ARandomColourIsDrawnForEachSendAndKept) {
  qvlcdState().challenge.flags = kTimeMinutesPlusIncrement | kGameViewersAllowed;
  std::set<uint32_t> drawn;
  for (int send = 0; send < 40; ++send) {
    // The send leaves the drawn colour in the state. Without this line the second round would send
    // the first round's colour again and nothing new would be drawn.
    qvlcdState().challenge.colour = kChallRandom;
    // The round before left the user challenging, a state in which no further challenge goes out,
    // so the state and the outstanding user are put back.
    qvlGetData()->own.info.state = kUserAvailable;
    qvlcdState().challengedUser = 0;
    ChallengeAnn();
    const uint32_t colour = qvlcdState().challenge.colour;
    ASSERT_TRUE(colour == kChallDrawnWhite || colour == kChallDrawnBlack) << colour;
    ASSERT_EQ(ChallengeIn(gSent.back())->colour, colour) << "the colour sent is the colour kept";
    drawn.insert(colour);
  }
  // With fair draws, 40 sends of one colour have a chance of 2 in 2^40, so a failure here points
  // to the draw and not to bad luck.
  EXPECT_EQ(drawn.size(), 2u) << "both sides drawn in 40 sends";
  EXPECT_EQ(OwnState(), kUserChallenging);
  EXPECT_EQ(qvlcdState().challengedUser, kAnn);
}

TEST_F(ChallengeExchangeTest, AnswersFromAnotherUserChangeNothing) {
  qvlGetData()->own.info.state = kUserAvailable;
  // Bob stops playing first. The one thing that then sets his answers apart from valid ones is
  // that the challenge went to Ann.
  qvlulUserChange([] {
    _USERINFO bob = Member("Bob");
    bob.changeKind = 1;
    return bob;
  }(), kBob);
  ChallengeAnn();
  // Bob's answers carry the very challenge that was sent, with the right GUID, so the sender's id
  // has to be checked as well.
  const _CHALLSTATE sent = *ChallengeIn(gSent.back());
  gSent.clear();
  // Bob accepts and declines Ann's challenge.
  EXPECT_EQ(Deliver(kBob, qvlmpBuildMessage(kMsgChallengeAccepted, qvlmpChallengeBody(sent))), "");
  // An acceptance must be answered, or Bob would be left in a game that nobody else plays. His
  // decline needs no answer, so the count stays at one.
  ASSERT_EQ(SentOfType(14).size(), 1u) << "a game abort answers him";
  EXPECT_EQ(SentOfType(14)[0].receiver, kBob);
  EXPECT_EQ(Deliver(kBob, qvlmpBuildMessage(kMsgChallengeDeclined, qvlmpDeclineBody(0, sent))), "");
  EXPECT_EQ(gSent.size(), 1u);
  EXPECT_TRUE(mSink.boxes.empty());
  EXPECT_EQ(qvlcdState().challengedUser, kAnn) << "still outstanding";
  EXPECT_EQ(OwnState(), kUserChallenging);
}

TEST_F(ChallengeExchangeTest, EachDeclineReasonHasItsText) {
  // Reasons 1 and 12345 share string 1326, the text for a reason without one of its own. Each
  // other reason in the table has its own string.
  const struct {
    uint32_t reason;
    const char* string;
  } kReasons[] = {{0, "1328"},    {2, "1329"},    {4, "1330"},    {8, "1331"},   {16, "1332"},
                  {32, "1333"},   {64, "1334"},   {256, "1327"},  {512, "1335"}, {1024, "1336"},
                  {2048, "1337"}, {1, "1326"},    {12345, "1326"}};
  for (const auto& c : kReasons) {
    mSink.boxes.clear();
    // Only an available user can send, so each round starts from that state.
    qvlGetData()->own.info.state = kUserAvailable;
    ChallengeAnn();
    ASSERT_EQ(qvlcdState().challengedUser, kAnn);
    const _CHALLSTATE sent = *ChallengeIn(gSent.back());
    EXPECT_EQ(Deliver(kAnn, qvlmpBuildMessage(kMsgChallengeDeclined, qvlmpDeclineBody(c.reason, sent))), "");
    EXPECT_EQ(BoxIds(), std::vector<std::string>{c.string}) << c.reason;
    // The decline ends the challenge: nobody is outstanding and the user is available again.
    EXPECT_EQ(qvlcdState().challengedUser, 0u);
    EXPECT_EQ(OwnState(), kUserAvailable);
  }
}

TEST_F(ChallengeExchangeTest, AnsweringAPostWhereThePosterPlaysWhiteSendsMeAsBlack) {
  _USERINFO ann = Member("Ann");
  ann.challenge = FromAnn(kTimeMinutesPlusIncrement | kGameViewersAllowed, kChallChallengerWhite);
  // My rating of 1500 lies within the range, so the post can be answered.
  ann.challenge.lowestRating = 1400;
  ann.challenge.highestRating = 1600;
  // Kind 128 is the change that carries a posted challenge.
  ann.changeKind = 128;
  qvlulUserChange(ann, kAnn);
  qvlcdAcceptPostedChallenge("Ann");
  ASSERT_EQ(SentOfType(kMsgChallenge).size(), 1u);
  const _CHALLSTATE sent = *ChallengeIn(SentOfType(kMsgChallenge)[0]);
  EXPECT_EQ(SentOfType(kMsgChallenge)[0].receiver, kAnn);
  EXPECT_EQ(sent.colour, kChallChallengerBlack);
  EXPECT_EQ(sent.game, ann.challenge.game) << "the posted challenge's own GUID";
  EXPECT_TRUE(SameText(sent.challenger, "Me"));

  mSink.boxes.clear();
  // Bob is still playing from SetUp, and answering a post goes through the player box.
  qvlcdAcceptPostedChallenge("Bob");
  EXPECT_EQ(BoxIds(), std::vector<std::string>{"1305"}) << "Bob plays: not in the box";
}

TEST_F(ChallengeExchangeTest, ResumptionsAreRefusedForTheirReasons) {
  _NETGAME game;
  // A GUID byte that differs from zero lets the sent challenge be matched with this game.
  game.head.game.game[0] = 0x77;
  game.head.game.flags = kTimeMinutesPlusIncrement | kGameRated;
  game.head.game.firstTime = 5;
  game.head.game.white = NickFromName("Me");
  game.head.game.black = NickFromName("Ann");
  game.moves.resize(2, _NETMOVE{0x64, 0x44, 0, 0, {}});
  struct Case {
    const char* name;
    uint32_t myState;
    const char* opponent;
    uint32_t opponentState;
    std::size_t moves;
    const char* refusal;
  };
  // Each case puts one obstacle in the way, with the rest in order. Bob's state is the one SetUp
  // gave him, and Zoe has never joined.
  const Case kCases[] = {
      {"I play", kUserPlaying, "Ann", 0, 2, "1307"},
      {"I watch", kUserWatching, "Ann", 0, 2, "1308"},
      {"no moves", kUserAvailable, "Ann", 0, 0, "1309"},
      {"the opponent is not here", kUserAvailable, "Zoe", 0, 2, "1310"},
      {"the opponent plays", kUserAvailable, "Bob", kUserPlaying, 2, "1311"},
  };
  for (const Case& c : kCases) {
    mSink.boxes.clear();
    qvlGetData()->own.info.state = c.myState;
    // The cases change a copy, so the game stays whole for the resumption that succeeds below.
    _NETGAME stored = game;
    stored.head.game.black = NickFromName(c.opponent);
    stored.moves.resize(c.moves);
    qvlcdResumeGame(stored);
    EXPECT_EQ(BoxIds(), std::vector<std::string>{c.refusal}) << c.name;
  }
  EXPECT_TRUE(SentOfType(kMsgChallenge).empty());

  // The last case may leave any state behind, and only an available user can resume.
  qvlGetData()->own.info.state = kUserAvailable;
  qvlcdResumeGame(game);
  ASSERT_EQ(SentOfType(kMsgChallenge).size(), 1u);
  const _CHALLSTATE sent = *ChallengeIn(SentOfType(kMsgChallenge)[0]);
  EXPECT_EQ(sent.game, game.head.game.game);
  // The game's own flags go out with the resumption bit added; the opponent tells a resumption
  // from a new challenge by that bit.
  EXPECT_EQ(sent.flags, game.head.game.flags | kChallResumption);
  EXPECT_EQ(sent.colour, kChallChallengerWhite) << "I had white";
  // A range of 0 to 9999 keeps ratings from standing in the way of a game already begun.
  EXPECT_EQ(sent.lowestRating, 0u);
  EXPECT_EQ(sent.highestRating, 9999u);
  // The moves do not travel in the challenge, so the stored game is kept here while the answer is
  // awaited.
  ASSERT_TRUE(qvlcdState().resumeRecord.has_value());
  EXPECT_EQ(qvlcdState().resumeRecord->moves.size(), 2u);

  qvlGetData()->own.info.member = 0;
  mSink.boxes.clear();
  qvlcdResumeGame(game);
  EXPECT_EQ(BoxIds(), std::vector<std::string>{"1304"}) << "members only";
}

// A declined rated resumption counts as the decliner's resignation.
TEST_F(ChallengeExchangeTest, ADeclinedRatedResumptionCountsAsAWin) {
  _NETGAME game;
  game.head.game.game[0] = 0x78;
  game.head.game.flags = kTimeMinutesPlusIncrement | kGameRated | kGameFlagFallEnds;
  game.head.game.firstTime = 5;
  game.head.game.secondTime = 3;
  game.head.game.white = NickFromName("Me");
  game.head.game.black = NickFromName("Ann");
  game.moves.resize(2, _NETMOVE{0x64, 0x44, 0, 0, {}});
  // The send keeps the game as the resume record and makes Ann the challenged user, which her
  // decline below depends on.
  qvlcdResumeGame(game);
  const _CHALLSTATE sent = *ChallengeIn(SentOfType(kMsgChallenge)[0]);
  EXPECT_EQ(Deliver(kAnn, qvlmpBuildMessage(kMsgChallengeDeclined, qvlmpDeclineBody(0, sent))), "");
  EXPECT_EQ(BoxIds(), std::vector<std::string>{"1338"});
  // Both players stand at 1500, and 20 is the count each of them has, the figure the preview test
  // sets to 5 for Ann.
  const uint32_t expected = boardNewRating(1500, 1500, 20, 20, kQvlWin);
  // A game of 5 + 3 falls into class 1. The new rating has to reach both the record the session
  // shows and the stored player, or the two would drift apart.
  EXPECT_EQ(qvlGetData()->own.info.ratings[1].rating, expected);
  EXPECT_EQ(mPlayers.user.classes[1].rating, static_cast<int32_t>(expected));
}

// Ignoring all and auto-post exclude each other: turning either one on turns the other off. The
// post, the own state and the menu mark follow along.
TEST_F(ChallengeExchangeTest, IgnoringAllWithdrawsThePostAndTurnsAutoPostOff) {
  qvlcdState().challenge.lowestRating = 1000;
  qvlcdSetPostMode(true);
  qvlcdSendButton();
  ASSERT_TRUE(qvlcdState().posted);
  qvlcdSetAutoPost(true);
  mSink.changes.clear();
  qvlcdToggleIgnoreChallenges();
  EXPECT_TRUE(qvlcdState().ignoreAll);
  // The post has to go as well, since it invites the very challenges that would now be declined.
  EXPECT_FALSE(qvlcdState().posted);
  EXPECT_FALSE(qvlcdState().autoPost);
  EXPECT_EQ(OwnState(), kUserNotAccepting);
  // The announcement of the state comes after the withdrawal of the post, so it is the last user
  // change sent.
  EXPECT_EQ(U32At(SentOfType(kMsgUserChange).back(), kQvlHeadBytes), 1u) << "state 1 announced";
  EXPECT_EQ(mSink.rooms.back(), "menu 40174 checked");
  // The default state changes too, so that a return to it does not end the ignoring.
  EXPECT_EQ(inetroom_GetDefState(), kUserNotAccepting);

  qvlcdSetAutoPost(true);
  EXPECT_FALSE(qvlcdState().ignoreAll) << "auto-post on stops the ignoring";
  EXPECT_EQ(OwnState(), kUserAvailable);
  EXPECT_EQ(mSink.rooms.back(), "menu 40174 unchecked");
}

TEST_F(ChallengeExchangeTest, TheChallengedUserLeavingWithdrawsTheChallenge) {
  ChallengeAnn();
  ASSERT_EQ(qvlcdState().challengedUser, kAnn);
  EXPECT_EQ(qvlcdState().players, std::vector<std::string>{"Ann"}) << "Bob plays";
  // Deleting the user does all the rest: the box, the withdrawal, the own state and the emptied
  // player box.
  qvlulUserDelete(kAnn);
  EXPECT_EQ(BoxIds(), std::vector<std::string>{"1312"});
  EXPECT_EQ(SentOfType(kMsgChallengeWithdrawn).size(), 1u);
  EXPECT_EQ(qvlcdState().challengedUser, 0u);
  EXPECT_EQ(OwnState(), kUserAvailable);
  EXPECT_TRUE(qvlcdState().players.empty());
  // With no player left in the box the selection is -1, not 0.
  EXPECT_EQ(qvlcdState().selected, -1);
}

TEST_F(ChallengeExchangeTest, ThePlayerBoxFollowsTheUsers) {
  EXPECT_EQ(qvlcdState().players, std::vector<std::string>{"Ann"});
  // A user who is watching can be challenged and enters the box; one who is playing cannot.
  ASSERT_EQ(qvlulUserAdd(Member("Cy", kUserWatching), 5), 1);
  EXPECT_EQ((qvlcdState().players), (std::vector<std::string>{"Ann", "Cy"}));
  _USERINFO ann = Member("Ann", kUserPlaying);
  // Kind 16 comes with the start of play and takes Ann out. Kind 32 below brings her back, at the
  // end of the box and not in her old place.
  ann.changeKind = 16;
  qvlulUserChange(ann, kAnn);
  EXPECT_EQ(qvlcdState().players, std::vector<std::string>{"Cy"});
  ann.changeKind = 32;
  ann.state = kUserAvailable;
  qvlulUserChange(ann, kAnn);
  EXPECT_EQ((qvlcdState().players), (std::vector<std::string>{"Cy", "Ann"}));
  qvlulUserDelete(5);
  EXPECT_EQ(qvlcdState().players, std::vector<std::string>{"Ann"});
  // Cy stood at index 0. Once he is gone, Ann moves up and is the one selected.
  EXPECT_EQ(qvlcdState().selected, 0);
}

TEST_F(ChallengeExchangeTest, ThePreviewFollowsTheRatingFormula) {
  // Kind 4 carries the ratings, so it brings Ann's 1600 and her count of 5 into the user list.
  qvlulUserChange([] {
    _USERINFO ann = Member("Ann", kUserAvailable, 1600, 5);
    ann.changeKind = 4;
    return ann;
  }(), kAnn);
  qvlcdState().challenge.flags = kTimeMinutesPlusIncrement | kGameRated | kGameFlagFallEnds;
  qvlcdSetPostMode(false);
  qvlcdSelectPlayer("Ann");
  const auto texts = qvlcdRatingPreview();
  // Builds the text a preview should show. A new rating of 1484 gives "-16" and an unchanged 1500
  // gives "+0"; the sign is written separately, so the number is made positive first.
  auto change = [](int outcome) {
    const int64_t next = boardNewRating(1500, 1600, 20, 5, outcome);
    const int64_t delta = next - 1500;
    return std::string(delta >= 0 ? "+" : "-") + std::to_string(delta < 0 ? -delta : delta);
  };
  // The texts come in the order win, loss, draw.
  EXPECT_EQ(texts[0], change(kQvlWin));
  EXPECT_EQ(texts[1], change(kQvlLoss));
  EXPECT_EQ(texts[2], change(kQvlDraw));
  EXPECT_EQ(texts[1][0], '-');

  _USERDATA me{}, even{};
  me.info = Member("Me");
  even.info = Member("Eve");
  // This calls the function beneath the preview with two players of equal rating, where a draw
  // moves neither.
  EXPECT_EQ(qvlRatingChangeTexts(&me, &even, qvlcdState().challenge)[2], "+0") << "an even draw changes nothing";
  qvlcdState().challenge.flags &= ~kGameRated;
  // Four stars stand for no forecast: an unrated game changes no rating, and a post has no
  // opponent yet to reckon with.
  EXPECT_EQ(qvlcdRatingPreview()[0], "****") << "unrated";
  qvlcdSetPostMode(true);
  qvlcdState().challenge.flags |= kGameRated;
  EXPECT_EQ(qvlcdRatingPreview()[0], "****") << "post mode";
}

// The received side.
class ReceivedChallengeTest : public ChallengeExchangeTest {};

TEST_F(ReceivedChallengeTest, TheFilterShowsOrDeclines) {
  // The post that the cases are measured against: 5 + 3, either colour, ratings from 1500 to 1700.
  _CHALLSTATE posted;
  posted.game[0] = 0x55;
  posted.flags = kTimeMinutesPlusIncrement | kGameViewersAllowed;
  posted.firstTime = 5;
  posted.secondTime = 3;
  posted.colour = kChallRandom;
  posted.lowestRating = 1500;
  posted.highestRating = 1700;
  const uint32_t unrated = kTimeMinutesPlusIncrement | kGameViewersAllowed;
  const uint32_t rated = unrated | kGameRated;
  struct Case {
    const char* name;
    uint32_t flags, second, colour, myState;
    bool ignored, withPost, acceptOther;
    uint32_t rating;
    bool shown;
    uint32_t reason;
    bool matched;
  };
  // A rated challenge is shown even to a user who ignores all or has the sender on the ignore
  // list; only playing stops it here. For an unrated one the reasons are 1 for ignoring all, 2 for
  // playing, 32 for considering another, 256 for an ignored user and 1024 for not fitting the
  // post. The range includes its lower end: 1500 fits, while 1701 is one too many. Accepting
  // others lets 5 + 2 through, but it does not count as matching the post.
  const Case kCases[] = {
      {"rated while ignoring all", rated, 3, 3, kUserNotAccepting, false, false, false, 1500, true, 0, false},
      {"rated from an ignored user", rated, 3, 3, kUserAvailable, true, true, false, 1500, true, 0, false},
      {"rated while playing", rated, 3, 3, kUserPlaying, false, false, false, 1500, false, 2, false},
      {"unrated while ignoring all", unrated, 3, 3, kUserNotAccepting, false, false, false, 1500, false, 1, false},
      {"unrated from an ignored user", unrated, 3, 3, kUserAvailable, true, false, false, 1500, false, 256, false},
      {"unrated while considering", unrated, 3, 3, kUserConsidering, false, false, false, 1500, false, 32, false},
      {"5 + 2 against my 5 + 3", unrated, 2, 3, kUserAvailable, false, true, false, 1500, false, 1024, false},
      {"5 + 2, accepting others", unrated, 2, 3, kUserAvailable, false, true, true, 1500, true, 0, false},
      {"5 + 3 fits", unrated, 3, 4, kUserAvailable, false, true, false, 1600, true, 0, true},
      {"a rating at my minimum", unrated, 3, 3, kUserAvailable, false, true, false, 1500, true, 0, true},
      {"a rating above my maximum", unrated, 3, 3, kUserAvailable, false, true, false, 1701, false, 1024, false},
      {"an undrawn colour", unrated, 3, 2, kUserAvailable, false, true, false, 1600, false, 1024, false},
      {"while watching", unrated, 3, 3, kUserWatching, false, false, false, 1500, true, 0, false},
  };
  for (const Case& c : kCases) {
    // The colour in a received challenge has to be drawn already, 3 or 4 for a random one. The 2
    // in the table is the undrawn value and does not fit.
    _CHALLSTATE challenge = FromAnn(c.flags, c.colour);
    challenge.secondTime = c.second;
    _USERDATA ann{};
    ann.info = Member("Ann", kUserAvailable, c.rating);
    // The ignore mark is read from the user's flags, so no ignore list is needed here.
    ann.flags = c.ignored ? kQvlUserIgnored : 0;
    // An empty challenge in the post's place stands for having none posted. The filter gets all it
    // needs as arguments, so no message has to be delivered.
    const ChallengeVerdict verdict =
        qvlscdFilter(challenge, ann, c.myState, c.withPost ? posted : _CHALLSTATE{}, false, c.acceptOther);
    EXPECT_EQ(verdict.shown, c.shown) << c.name;
    EXPECT_EQ(verdict.reason, c.reason) << c.name;
    EXPECT_EQ(verdict.matchesPosted, c.matched) << c.name;
  }
}

TEST_F(ReceivedChallengeTest, AShownChallengeMakesTheUserConsiderAndDeclinesASecond) {
  const _CHALLSTATE first = FromAnn();
  EXPECT_EQ(Deliver(kAnn, qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(first))), "");
  ASSERT_TRUE(qvlscdShown().has_value());
  // The own state alone blocks a second challenge. Other users are not told that one is being
  // considered.
  EXPECT_EQ(OwnState(), kUserConsidering);
  EXPECT_TRUE(SentOfType(kMsgUserChange).empty()) << "recorded, not sent";

  _USERINFO bob = Member("Bob");
  bob.changeKind = 1;
  qvlulUserChange(bob, kBob);
  // Made from Ann's challenge with a new name and GUID, so that it passes as Bob's own.
  _CHALLSTATE second = FromAnn();
  second.challenger = NickFromName("Bob");
  second.game[0] = 0xB0;
  EXPECT_EQ(Deliver(kBob, qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(second))), "");
  ASSERT_EQ(SentOfType(kMsgChallengeDeclined).size(), 1u);
  EXPECT_EQ(SentOfType(kMsgChallengeDeclined)[0].receiver, kBob);
  // Reason 32 tells Bob that another challenge is being considered.
  EXPECT_EQ(U32At(SentOfType(kMsgChallengeDeclined)[0], kQvlHeadBytes), 32u);

  // Ann withdraws another challenge: nothing changes; then hers.
  _CHALLSTATE other = first;
  // The sender is right but the GUID is not, so both must match before a withdrawal counts.
  other.game[0] = 0xEE;
  EXPECT_EQ(Deliver(kAnn, qvlmpBuildMessage(kMsgChallengeWithdrawn, qvlmpChallengeBody(other))), "");
  EXPECT_TRUE(qvlscdShown().has_value());
  EXPECT_EQ(OwnState(), kUserConsidering);
  EXPECT_EQ(Deliver(kAnn, qvlmpBuildMessage(kMsgChallengeWithdrawn, qvlmpChallengeBody(first))), "");
  EXPECT_FALSE(qvlscdShown().has_value());
  EXPECT_EQ(OwnState(), kUserAvailable);
  // One box only: the withdrawal that matched nothing showed none.
  EXPECT_EQ(BoxIds(), std::vector<std::string>{"1186"});
}

TEST_F(ReceivedChallengeTest, DecliningSendsReasonZero) {
  const _CHALLSTATE challenge = FromAnn();
  Deliver(kAnn, qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(challenge)));
  ASSERT_TRUE(qvlscdDecline());
  ASSERT_EQ(SentOfType(kMsgChallengeDeclined).size(), 1u);
  EXPECT_EQ(U32At(SentOfType(kMsgChallengeDeclined)[0], kQvlHeadBytes), 0u);
  // The challenge follows the four-byte reason and goes back with it, so that the challenger can
  // tell which one was declined.
  EXPECT_EQ(ChallengeIn(SentOfType(kMsgChallengeDeclined)[0], 4)->game, challenge.game);
  EXPECT_EQ(OwnState(), kUserAvailable);
  // The first decline cleared the shown challenge and freed the user, so a second one has nothing
  // to answer.
  EXPECT_FALSE(qvlscdDecline()) << "nothing shown any more";
}

TEST_F(ReceivedChallengeTest, DecliningARatedResumptionCountsMyLoss) {
  const _CHALLSTATE challenge = FromAnn(kTimeMinutesPlusIncrement | kGameRated | kGameFlagFallEnds | kChallResumption, 1);
  Deliver(kAnn, qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(challenge)));
  ASSERT_TRUE(qvlscdShown().has_value());
  ASSERT_TRUE(qvlscdDecline());
  // The counterpart of the challenger's win: the decliner works out the loss locally, with the
  // same formula and the same starting figures.
  const uint32_t expected = boardNewRating(1500, 1500, 20, 20, kQvlLoss);
  EXPECT_EQ(qvlGetData()->own.info.ratings[1].rating, expected);
  EXPECT_EQ(mPlayers.user.classes[1].rating, static_cast<int32_t>(expected));
  EXPECT_EQ(mPlayers.user.classes[1].counters[classcount::kLossesAsBlack], 1) << "Ann had white";
}

TEST_F(ReceivedChallengeTest, ChallengesThatCannotMakeAGameAreDeclined) {
  struct Case {
    const char* name;
    uint32_t flags, first, second, colour;
  };
  // Each case spoils one thing in a challenge that would otherwise be shown, and all of them are
  // declined with reason 512. The checks come before anything is shown, so the user's state does
  // not move.
  const Case kCases[] = {
      {"colour 7", 0x82, 5, 3, 7},
      {"times of 2^32 - 1", 0x82, 0xFFFFFFFF, 0xFFFFFFFF, 3},
      {"unknown flag bits", 0x82 | 0x4000, 5, 3, 3},
      {"seconds per move", 0x88, 5, 0, 3},
      {"no moves", 0x84, 5, 0, 3},
  };
  for (const Case& c : kCases) {
    // Sends add up, and the check below wants exactly one decline for each case.
    gSent.clear();
    _CHALLSTATE challenge = FromAnn(c.flags, c.colour);
    challenge.firstTime = c.first;
    challenge.secondTime = c.second;
    EXPECT_EQ(Deliver(kAnn, qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(challenge))), "") << c.name;
    EXPECT_FALSE(qvlscdShown().has_value()) << c.name;
    ASSERT_EQ(SentOfType(kMsgChallengeDeclined).size(), 1u) << c.name;
    EXPECT_EQ(U32At(SentOfType(kMsgChallengeDeclined)[0], kQvlHeadBytes), 512u) << c.name;
    EXPECT_EQ(OwnState(), kUserAvailable) << c.name;
  }
  _CHALLSTATE incrementOnly = FromAnn();
  // Zero minutes is refused for a game without an increment, but here the increment alone gives
  // each side time to move.
  incrementOnly.firstTime = 0;
  Deliver(kAnn, qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(incrementOnly)));
  EXPECT_TRUE(qvlscdShown().has_value()) << "no minutes with an increment makes a game";
}

}  // namespace
