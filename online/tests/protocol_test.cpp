// The online protocol in one process: the bytes of every message type,
// the records field by field, and what the receiving switch takes and
// refuses (sizes, texts, versions, and who may send what).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "dplay_backend.h"
#include "online_inprocess_support.h"
#include "online_protocol.h"
#include "online_users.h"

namespace {

using namespace onlinetest;

// Fills the id with consecutive bytes, so Guid(0x10) is 10 11 12 and so on up to 1f. Each first
// byte gives a different id, and a byte out of place shows up at once in a dump.
GuidBytes Guid(uint8_t first) {
  GuidBytes guid{};
  for (size_t i = 0; i < guid.size(); ++i) guid[i] = static_cast<uint8_t>(first + i);
  return guid;
}

// Ann (white) plays Me (black); Ann wrote this copy.
_GAMESTATE AnnVersusMe() {
  // SetUp puts this same record into both Me's and Ann's user entries, so a message built from it
  // names the game the client believes it is playing. Tests that need a forgery change only the
  // writer. Changing the values here also changes the golden bytes.
  _GAMESTATE game;
  game.game = Guid(0x10);
  game.flags = 0x21;
  game.firstTime = 5;
  game.white = NickFromName("Ann");
  game.black = NickFromName("Me");
  game.writer = NickFromName("Ann");
  return game;
}

// The challenger is Ann, which makes the same body right or wrong depending on who delivers it and
// as which type: type 1 from id 3 is taken, type 1 from id 4 or type 4 from id 3 is refused.
_CHALLSTATE AnnChallenges() {
  _CHALLSTATE challenge;
  challenge.game = Guid(0x20);
  challenge.flags = 0x21;
  challenge.firstTime = 5;
  challenge.colour = 2;
  challenge.lowestRating = 1200;
  challenge.highestRating = 1800;
  challenge.challenger = NickFromName("Ann");
  return challenge;
}

// Every field holds a different non-zero pattern, so RecordsHaveTheirSizesAndLittleEndianFields
// can tell from the hex where each one lands.
_NETMOVE KingPawn() {
  _NETMOVE move;
  move.from = 0x14;
  move.to = 0x34;
  move.time = 1500;
  move.saved = {1, 2, 3, 4};
  return move;
}

// The state stays at its default and the three ratings differ. AChangeAppliesOnlyItsFirstBit
// relies on both: it expects state 0 and the second rating 1400 to survive a change.
_USERINFO UserNamed(const char* nick) {
  _USERINFO info;
  info.version = kQvlVersion;
  info.member = info.member2 = 1;
  info.ratings = {{{20, 1500}, {3, 1400}, {0, 0}}};
  info.nick = NickFromName(nick);
  info.channel = NickFromName("Lobby");
  return info;
}

_NETGAME StoredGame(size_t moves) {
  _NETGAME game;
  game.head.version = kQvlVersion;
  std::snprintf(game.head.created.data(), game.head.created.size(), "2026-12-17 00:30");
  game.head.whiteRating = 1500;
  game.head.blackRating = 1400;
  game.head.game = AnnVersusMe();
  // The same move is repeated, so this is no playable game; it serves for sizes and bytes, where
  // only the number of moves matters.
  game.moves.assign(moves, KingPawn());
  return game;
}

// The name has to be Ann's, because an answer with statistics is taken from her id 3 in
// AnswersAreTakenOnlyWhenAskedAndOnce.
_NETUSERINFO Statistics() {
  _NETUSERINFO info;
  std::snprintf(info.name.data(), info.name.size(), "Ann");
  std::snprintf(info.profileText.data(), info.profileText.size(), "Joue le dimanche.");
  info.offline.classes[0].rating = 1500;
  std::snprintf(info.offline.classes[0].highestDate.data(), 32, "2026-01-01");
  return info;
}

// One message of every type, as Ann's copy would write it.
std::map<uint32_t, std::vector<uint8_t>> MessagesOfEveryType() {
  const _GAMESTATE game = AnnVersusMe();
  std::map<uint32_t, std::vector<uint8_t>> messages;
  for (uint32_t type : {1u, 2u, 4u}) messages[type] = qvlmpBuildMessage(type, qvlmpChallengeBody(AnnChallenges()));
  messages[3] = qvlmpBuildMessage(3, qvlmpDeclineBody(2, AnnChallenges()));
  messages[5] = qvlmpBuildMessage(5, qvlmpMoveBody(game, KingPawn()));
  // These types share one body, the bare game state, so they differ only in the type word of the
  // header. A new type with that body belongs in this list and needs a line in the golden file.
  for (uint32_t type : {6u, 7u, 8u, 9u, 10u, 12u, 14u, 16u, 17u, 18u, 19u, 20u, 33u, 34u, 35u}) {
    messages[type] = qvlmpBuildMessage(type, qvlmpGameStateBody(game));
  }
  messages[22] = qvlmpBuildMessage(22, qvlmpViewerGameBody(StoredGame(0)));
  for (uint32_t type : {23u, 24u, 25u}) messages[type] = qvlmpBuildMessage(type, qvlmpUserInfoBody(UserNamed("Ann")));
  // These three consist of the header alone; cut by a byte they are shorter than a header, which
  // the size test uses as its smallest input.
  for (uint32_t type : {26u, 50u, 52u}) messages[type] = qvlmpBuildMessage(type, {});
  messages[27] = qvlmpBuildMessage(27, qvlmpChatBody("0123456789", 3));
  messages[31] = qvlmpBuildMessage(31, qvlmpTakebackDoneBody(game, 16));
  messages[32] = qvlmpBuildMessage(32, qvlmpGameMovesBody(game.game, {KingPawn(), KingPawn()}));
  messages[51] = qvlmpBuildMessage(51, RecordBytes<_NETUSERINFO, WriteNetUserInfo>(Statistics()));
  _NETGAMELIST list;
  list.count = 1;
  list.entries[0] = StoredGame(0).head;
  messages[53] = qvlmpBuildMessage(53, RecordBytes<_NETGAMELIST, WriteNetGameList>(list));
  messages[54] = qvlmpBuildMessage(54, qvlmpStoredGameRequestBody(1, game.game));
  messages[55] = qvlmpBuildMessage(55, qvlmpStoredGameBody(2, StoredGame(0)));
  messages[56] = qvlmpBuildMessage(56, qvlmpViewerAddedBody(game, "Bob"));
  return messages;
}

// The dumps kept in data/golden_messages.txt: "type hex" a line.
std::map<uint32_t, std::string> GoldenDumps() {
  // A file that cannot be opened gives an empty map rather than an error here; the comparison of
  // the counts in the golden test then fails. If a type occurs twice, its last line counts.
  std::map<uint32_t, std::string> dumps;
  std::ifstream file(QUORVIN_ONLINE_TEST_DATA "/golden_messages.txt");
  uint32_t type = 0;
  std::string hex;
  while (file >> type >> hex) dumps[type] = hex;
  return dumps;
}

// The client "Me" (id 2) with Ann (3) and Bob (4) in its list; Ann plays
// Me; the transport records what it would send.
class OnlineProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded sends and the prepared results are globals that outlive a test, so they are
    // emptied before each one. The recording send is installed before qvlInit, so that nothing the
    // client sends from its start on goes to a real transport.
    gSent.clear();
    gSendResults.clear();
    MPG_SetBackEndSend(&RecordSend);
    ASSERT_EQ(qvlInit(mOwner.Handle(), kQvlOwnerMessage, 0, "Me", 0), 0);
    QVLDATA* data = qvlGetData();
    // No session is joined here, so the client's id and record are set by hand. Ids 2, 3 and 4 are
    // now in the user list; the tests use 9 for a player the client does not know yet.
    data->own.id = 2;
    data->own.info = UserNamed("Me");
    data->own.playing = 1;
    data->own.info.game = AnnVersusMe();
    ASSERT_EQ(qvlulUserAdd(data->own.info, 2), 1);
    _USERINFO ann = UserNamed("Ann");
    ann.game = AnnVersusMe();
    ASSERT_EQ(qvlulUserAdd(ann, 3), 1);
    ASSERT_EQ(qvlulUserAdd(UserNamed("Bob"), 4), 1);
    // Forgets what adding the three users may have recorded, so the tests can compare these lists
    // with exact contents.
    mSink.added.clear();
    mSink.handlers.clear();
  }
  void TearDown() override {
    // The client closes while the sink and the owner window still exist, since members are
    // destroyed only after TearDown. The recording send is taken away last, so a send made during
    // closing is still caught.
    qvlClose();
    MPG_SetBackEndSend(nullptr);
  }

  // Delivers the message from the sender; the refusal's reason, or "" when
  // it was taken.
  std::string Deliver(uint32_t sender, const std::vector<uint8_t>& message) {
    // The qualification is needed: inside the class the member's own name hides the free function.
    return onlinetest::Deliver(mSink, sender, message);
  }

  OwnerWindow mOwner;
  RecordingSink mSink;
};

TEST_F(OnlineProtocolTest, EveryTypeHasItsGoldenBytes) {
  const std::map<uint32_t, std::vector<uint8_t>> messages = MessagesOfEveryType();
  // With the variable set, the current bytes are written to the file it names, and the comparison
  // still runs. The stream closes at the end of this block, before GoldenDumps reads, so naming
  // the golden file itself compares the messages with what was just written.
  if (const char* out = std::getenv("QUORVIN_WRITE_GOLDEN")) {
    std::ofstream file(out);
    for (const auto& [type, bytes] : messages) file << type << ' ' << Hex(bytes) << '\n';
  }
  const std::map<uint32_t, std::string> golden = GoldenDumps();
  // Equal counts catch a golden line left without a message; a message without a golden line makes
  // at() throw below, which also fails the test.
  ASSERT_EQ(golden.size(), messages.size());
  for (const auto& [type, bytes] : messages) EXPECT_EQ(Hex(bytes), golden.at(type)) << "type " << type;
  // The sizes include the 8-byte header. A game to watch is 8 + 144 = 152 bytes, a stored game has
  // 4 more, and each move adds 16, so two moves give 44 + 32 = 76.
  EXPECT_EQ(messages.at(27).size(), 27u) << "a 10-character chat";
  EXPECT_EQ(messages.at(22).size(), 152u) << "a game to watch with no moves";
  EXPECT_EQ(messages.at(55).size(), 156u) << "a stored game with no moves";
  EXPECT_EQ(messages.at(32).size(), 44u + 2 * 16) << "two moves";
}

TEST_F(OnlineProtocolTest, RecordsHaveTheirSizesAndLittleEndianFields) {
  EXPECT_EQ(qvlmpUserInfoBody(UserNamed("Ann")).size(), 212u);
  EXPECT_EQ(qvlmpGameStateBody(AnnVersusMe()).size(), 76u);
  EXPECT_EQ(qvlmpChallengeBody(AnnChallenges()).size(), 60u);
  EXPECT_EQ((RecordBytes<_NETMOVE, WriteNetMove>(KingPawn()).size()), 16u);
  // The record is a fixed head of 144 bytes followed by its moves: 144, 160 and 256 bytes for
  // none, one and seven.
  for (size_t moves : {0u, 1u, 7u}) {
    EXPECT_EQ((RecordBytes<_NETGAME, WriteNetGame>(StoredGame(moves)).size()), 144u + 16 * moves);
  }
  EXPECT_EQ((RecordBytes<_NETGAMELIST, WriteNetGameList>(_NETGAMELIST{}).size()), 1244u);
  EXPECT_EQ((RecordBytes<_NETPLAYREC, WriteNetPlayRec>(_NETPLAYREC{}).size()), 72u);
  EXPECT_EQ((RecordBytes<_NETUSERINFO, WriteNetUserInfo>(Statistics()).size()), 976u);

  _GAMESTATE game = AnnVersusMe();
  // Four different bytes make the order visible: 0x01020304 must be stored as 04 03 02 01. It sits
  // at offset 16, right after the 16 bytes of the game id.
  game.flags = 0x01020304;
  const std::vector<uint8_t> bytes = qvlmpGameStateBody(game);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 20)), (std::vector<uint8_t>{4, 3, 2, 1}));
  const std::optional<_GAMESTATE> back = RecordFrom<_GAMESTATE, ReadGameState>(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->flags, game.flags);
  EXPECT_EQ(back->writer, game.writer);
  const std::vector<uint8_t> moveBytes = RecordBytes<_NETMOVE, WriteNetMove>(KingPawn());
  // From and to are the bytes 14 and 34; the time starts at offset 4, where 1500 = 0x5dc is
  // written dc 05 00 00; the four saved bytes 01 02 03 04 start at offset 10. The rest is zero.
  EXPECT_EQ(Hex(moveBytes), "14340000dc05000000000102030400" "00");
}

TEST_F(OnlineProtocolTest, OnlyTheHighHalfOfTheVersionWordIsCompared) {
  std::vector<uint8_t> chat = qvlmpBuildMessage(27, qvlmpChatBody("salut", 3));
  // The version word is the first four bytes of a message. 0x00010003 has the high half 1 and is
  // taken despite its low half 3; 0x00020001 has the high half 2 and is refused.
  const uint32_t minorVariant = 0x00010003, otherVersion = 0x00020001;
  std::memcpy(chat.data(), &minorVariant, 4);
  EXPECT_EQ(Deliver(3, chat), "");
  EXPECT_EQ(mSink.chats, (std::vector<std::string>{"Ann 3 salut"}));
  std::memcpy(chat.data(), &otherVersion, 4);
  EXPECT_EQ(Deliver(3, chat), "version");
  // A refused chat shows the user nothing; only the refused hello below brings up a box.
  EXPECT_TRUE(mSink.boxes.empty());
  std::vector<uint8_t> hello = qvlmpBuildMessage(23, qvlmpUserInfoBody(UserNamed("Zoe")));
  std::memcpy(hello.data(), &otherVersion, 4);
  EXPECT_EQ(Deliver(9, hello), "version");
  ASSERT_EQ(mSink.boxes.size(), 1u);
  EXPECT_EQ(mSink.boxes[0].rfind("modeless 1176 ", 0), 0u) << mSink.boxes[0];
  EXPECT_TRUE(gSent.empty()) << "a dropped hello is not answered";
}

TEST_F(OnlineProtocolTest, EveryTypeIsRefusedAByteShortAndAByteLong) {
  for (const auto& [type, bytes] : MessagesOfEveryType()) {
    std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 1), longer = bytes;
    longer.push_back(0);
    // Both come from Ann, a known player and the opponent, so who sent them is no reason to
    // refuse.
    const std::string shortReason = Deliver(3, shorter), longReason = Deliver(3, longer);
    EXPECT_TRUE(shortReason == "size" || shortReason == "text") << type << ": " << shortReason;
    EXPECT_TRUE(longReason == "size" || longReason == "text") << type << ": " << longReason;
  }
  // The refusal has to come before any handler is called, so no handler ever sees a body of the
  // wrong length.
  EXPECT_TRUE(mSink.handlers.empty());
}

TEST_F(OnlineProtocolTest, TextsMustEndInsideTheirAreas) {
  _USERINFO full = UserNamed("Zoe");
  std::memset(full.nick.data(), 'z', kNickBytes);  // 16 bytes, no NUL
  EXPECT_EQ(Deliver(9, qvlmpBuildMessage(23, qvlmpUserInfoBody(full))), "record");
  EXPECT_TRUE(mSink.added.empty());
  // 500 characters are the most a chat may carry: 500 pass and 501 are refused for their size, not
  // cut.
  const std::string longest(500, 'a');
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(27, qvlmpChatBody(longest.c_str(), 3))), "");
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(27, qvlmpChatBody((longest + "a").c_str(), 3))), "size");
  for (uint32_t kind : {0u, 5u}) EXPECT_EQ(Deliver(3, qvlmpBuildMessage(27, qvlmpChatBody("hi", kind))), "record");
  EXPECT_EQ(Deliver(9, qvlmpBuildMessage(27, qvlmpChatBody("hi", 3))), "unknown-sender");
}

TEST_F(OnlineProtocolTest, NamesInTheBodyMustBeTheSendersOwn) {
  _GAMESTATE forged = AnnVersusMe();
  forged.writer = NickFromName("Ann");
  EXPECT_EQ(Deliver(4, qvlmpBuildMessage(9, qvlmpGameStateBody(forged))), "forged-writer") << "Bob writes as Ann";
  _GAMESTATE bystander = AnnVersusMe();
  // Bob now writes under his own name, which passes the writer check, but he is neither white nor
  // black in this game.
  bystander.writer = NickFromName("Bob");
  EXPECT_EQ(Deliver(4, qvlmpBuildMessage(9, qvlmpGameStateBody(bystander))), "not-a-player");
  // Ann's own passes every check, and is ignored by the game: none runs.
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(9, qvlmpGameStateBody(AnnVersusMe()))), "other-game");
  // Just one entry: the two messages from Bob were stopped before the handler, while Ann's reached
  // it and was refused there.
  EXPECT_EQ(mSink.handlers, (std::vector<std::string>{"inetroomRcvResign 9 3"}));

  EXPECT_EQ(Deliver(4, qvlmpBuildMessage(1, qvlmpChallengeBody(AnnChallenges()))), "forged-challenger");
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(1, qvlmpChallengeBody(AnnChallenges()))), "");
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(4, qvlmpChallengeBody(AnnChallenges()))), "forged-challenger")
      << "an acceptance names us as challenger";
  // This body carries a game id and moves but no writer, so the sender's id alone decides: Bob is
  // refused and Ann, the opponent, is taken.
  EXPECT_EQ(Deliver(4, qvlmpBuildMessage(32, qvlmpGameMovesBody(Guid(0x10), {}))), "not-the-opponent");
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(32, qvlmpGameMovesBody(Guid(0x10), {}))), "");
}

TEST_F(OnlineProtocolTest, AnswersAreTakenOnlyWhenAskedAndOnce) {
  const std::vector<uint8_t> statistics = MessagesOfEveryType().at(51);
  EXPECT_EQ(Deliver(3, statistics), "unasked");
  ASSERT_EQ(qvlmpSendNetUserDataReq("Ann"), 0);
  // Bob's refused answer must not use up the request, or Ann's answer on the next line would be
  // refused too.
  EXPECT_EQ(Deliver(4, statistics), "unasked") << "asked of Ann, not of Bob";
  EXPECT_EQ(Deliver(3, statistics), "");
  EXPECT_EQ(Deliver(3, statistics), "unasked") << "one answer per request";
  EXPECT_EQ(Deliver(3, MessagesOfEveryType().at(55)), "unasked");

  // A user message answers our hello, once per player.
  const std::vector<uint8_t> zoe = qvlmpBuildMessage(24, qvlmpUserInfoBody(UserNamed("Zoe")));
  // No hello has gone out yet. This refusal must not count as Zoe's one answer, since the same
  // message is taken below once the hello is sent.
  EXPECT_EQ(Deliver(9, zoe), "unasked");
  // The host sends no hello, so qvlmpSendUserDataInit would return -1 and nothing would have been
  // asked.
  qvlGetData()->host = 0;
  ASSERT_EQ(qvlmpSendUserDataInit(), 0);
  EXPECT_EQ(Deliver(9, zoe), "");
  EXPECT_EQ(mSink.added, (std::vector<std::string>{"Zoe"}));
  EXPECT_EQ(Deliver(9, qvlmpBuildMessage(24, qvlmpUserInfoBody(UserNamed("Me")))), "repeated")
      << "no second user message can end our session";
  EXPECT_EQ(mSink.fatal, 0);
}

TEST_F(OnlineProtocolTest, TheHostSendsNoHelloAndEveryHelloIsAnswered) {
  QVLDATA* data = qvlGetData();
  data->host = 1;
  EXPECT_EQ(qvlmpSendUserDataInit(), -1);
  EXPECT_TRUE(gSent.empty());
  data->host = 0;
  EXPECT_EQ(qvlmpSendUserDataInit(), 0);
  ASSERT_EQ(gSent.size(), 1u);
  // Receiver 0 is DirectPlay's id for all players. The 220 bytes are the 8-byte header and the
  // 212-byte user record.
  EXPECT_EQ(gSent[0].receiver, 0u);
  EXPECT_EQ(gSent[0].bytes.size(), 220u);
  gSent.clear();
  // A hello with the user's own name is answered, not added.
  EXPECT_EQ(Deliver(9, qvlmpBuildMessage(23, qvlmpUserInfoBody(UserNamed("Me")))), "");
  EXPECT_TRUE(mSink.added.empty());
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].receiver, 9u);
  uint32_t type = 0;
  // The type is the second word of the header, after the version; 24 is the user message that
  // answers a hello.
  std::memcpy(&type, gSent[0].bytes.data() + 4, 4);
  EXPECT_EQ(type, 24u);
}

TEST_F(OnlineProtocolTest, AChangeAppliesOnlyItsFirstBit) {
  _USERINFO change = UserNamed("Ann");
  // Bit 2 covers the first rating and bit 16 the state and game. With both set, the lowest wins:
  // the first rating becomes 1650, while the second rating, state and game sent along are ignored,
  // and the sink hears of kind 2 alone.
  change.changeKind = 2 | 16;
  change.ratings[0] = {20, 1650};
  change.ratings[1] = {20, 1999};
  change.state = 2;
  change.game.game = Guid(0x70);
  EXPECT_EQ(Deliver(3, qvlmpBuildMessage(25, qvlmpUserInfoBody(change))), "");
  const _USERDATA* ann = qvlulGetUserRecFromID(3);
  EXPECT_EQ(ann->info.ratings[0].rating, 1650u);
  EXPECT_EQ(ann->info.ratings[1].rating, 1400u);
  EXPECT_EQ(ann->info.state, 0u);
  EXPECT_EQ(ann->info.game.game, Guid(0x10));
  EXPECT_EQ(mSink.changes, (std::vector<uint32_t>{2}));
}

TEST_F(OnlineProtocolTest, GameMessagesGoToTheOpponentAndAdmittedViewersOnly) {
  _USERINFO watching = UserNamed("Bob");
  // Kind 16 makes the client take over Bob's state and game, so his entry now says he watches
  // Ann's game. That claim is his own and must not be enough to receive its messages.
  watching.changeKind = 16;
  watching.state = 4;
  watching.game = AnnVersusMe();
  EXPECT_EQ(Deliver(4, qvlmpBuildMessage(25, qvlmpUserInfoBody(watching))), "");
  ASSERT_EQ(qvlmpSendToGameList(9, AnnVersusMe(), true), 0);
  ASSERT_EQ(gSent.size(), 1u) << "Bob says he watches, but was never sent the game";
  EXPECT_EQ(gSent[0].receiver, 3u);
  // Sending Bob the game is what admits him as a viewer. The list is then cleared, because this
  // send was recorded as well and would shift the counts below.
  ASSERT_EQ(qvlmpSendGame(4, StoredGame(0)), 0);
  gSent.clear();
  ASSERT_EQ(qvlmpSendToGameList(9, AnnVersusMe(), true), 0);
  ASSERT_EQ(gSent.size(), 2u);
  EXPECT_EQ(gSent[1].receiver, 4u);
}

TEST_F(OnlineProtocolTest, AFullBacklogLosesOneMessageAndTheSessionGoesOn) {
  // Only the first send fails; once the list is used up RecordSend answers S_OK, so the second
  // chat goes through.
  gSendResults = {DPERR_BUSY};
  const uint32_t list[] = {1, 3};
  EXPECT_EQ(qvlmpSendChat("hello", reinterpret_cast<const MPG_RECIPIENTS*>(list), 1), DPERR_BUSY);
  ASSERT_EQ(mSink.boxes.size(), 1u);
  EXPECT_EQ(mSink.boxes[0], "modeless 0 DPERR_BUSY");
  // Notices are collected only while the owner's queue is pumped; without this step the next check
  // would look at a list nobody had filled.
  mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgConnectionFound).empty(); });
  EXPECT_TRUE(mOwner.notices.empty()) << "no request to end the session";
  EXPECT_EQ(qvlmpSendChat("again", reinterpret_cast<const MPG_RECIPIENTS*>(list), 1), 0);
}

TEST_F(OnlineProtocolTest, LongNamesAreCutOnACharacterBoundary) {
  struct Case {
    const char* name;
    const char* nick;
  } cases[] = {
      {"Ann", "Ann"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno"},
      {"abcdefghijklmn\xc3\xa9xyz", "abcdefghijklmn"},  // é would straddle the 15th byte
      {"abcdefghijklm\xc3\xa9xyz", "abcdefghijklm\xc3\xa9"},
  };
  // A nick holds at most 15 bytes and a NUL. With 14 letters in front, the two-byte é would need
  // bytes 15 and 16 and is dropped whole; with 13 it ends exactly at byte 15 and stays.
  for (const Case& test : cases) EXPECT_STREQ(NickFromName(test.name).data(), test.nick) << test.name;
}

}  // namespace
