/*
 * Checks each received block and hands it to its handler, and builds and sends the outgoing
 * messages. qvlmpRecvGameMsg tests version, type, size, body and sender in that order; the first
 * test that fails reports a reason and drops the message. The kRules table says for each type
 * which size and sender are accepted, while Dispatch chooses the code that runs. Outgoing bodies
 * are written in the field order that ReadBody expects, and the requests for statistics and stored
 * games note in peerChecks which answer is awaited, so that CheckSender lets it in.
 */
#include "online_protocol.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dplay_backend.h"
#include "game_memory.h"
#include "online_events.h"
#include "online_challenges.h"
#include "online_chat.h"
#include "online_games.h"
#include "online_received_challenge.h"
#include "online_statistics.h"
#include "online_users.h"

namespace {

// Only the upper 16 bits of two versions must agree: 0x00020001 and 0x00020005 work together,
// 0x00020001 and 0x00030001 do not.
constexpr uint32_t kVersionMask = 0xFFFF0000;
constexpr UINT kCaptionToNick = 1182;
constexpr UINT kCaptionToList = 1183;
constexpr UINT kCaptionToSession = 1184;
constexpr UINT kOtherVersionString = 1176;
constexpr UINT kDrawDeclinedString = 121;
constexpr int kNoticeSeconds = 120;
constexpr std::size_t kGameStateMessage = kQvlHeadBytes + _GAMESTATE::kWireSize;
constexpr std::size_t kUserMessage = kQvlHeadBytes + _USERINFO::kWireSize;
constexpr std::size_t kChatFixedBytes = kQvlHeadBytes + 4 + 4;  // head, kind, trailing zeros
constexpr std::size_t kViewerAddedFixedBytes = kGameStateMessage + 4;  // NUL and 3 zeros
constexpr std::size_t kViewerGameFixedBytes = kQvlHeadBytes + _NETGAME::kFixedWireSize;
constexpr std::size_t kGameMovesFixedBytes = kQvlHeadBytes + 16 + 4 + 16;

// Who may send a type.
enum class Sender {
  kKnown,             // any user of the list
  kAnyone,            // also one not in the list yet (a hello)
  kChallenger,        // the challenge names the sender as challenger
  kChallengedByUs,    // the challenge names us as challenger
  kGameWriter,        // the sender wrote the game state, plays that game and is one of its two players
  kPlayerOfGame,      // the sender is one of the two players of the game
  kOpponent,          // the sender is our opponent
  kHelloAnswer,       // an answer to our hello, once per id
  kStatisticsAnswer,  // an answer to our statistics request to that id
  kStoredGameAnswer,  // an answer to our stored-game request to that id
  kGameListAnswer,    // an answer to our game-list request to that id
};

// How a type's size is checked: exactly, or by its variable part.
enum class Size { kExact, kViewerGame, kGameMoves, kStoredGame, kChat, kViewerAdded };

struct Rule {
  uint32_t type;
  std::size_t size;  // the exact size, or the size without the variable part
  Size sizeRule;
  Sender sender;
  // Only reported to the events as a name; the function that runs is chosen in Dispatch, so a
  // change here redirects no call.
  const char* handler;
};

// A type without a row is refused, as 11, 13, 15 and 21 are. The sizes count the head: 84 is the
// head and a game state, a move adds 16 bytes for 100, and a colour adds 4 for 88. A new type
// needs a row here, a way through ReadBody if it has a body, and a branch in Dispatch or
// IsGameMessage.
constexpr Rule kRules[] = {
    {1, 68, Size::kExact, Sender::kChallenger, "inetroomRcvChallenge"},
    {2, 68, Size::kExact, Sender::kChallenger, "inetroomRcvChallAbort"},
    {3, 72, Size::kExact, Sender::kChallengedByUs, "inetroomRcvChallengeDecline"},
    {4, 68, Size::kExact, Sender::kChallengedByUs, "inetroomRcvChallengeAccept"},
    {5, 100, Size::kExact, Sender::kGameWriter, "inetroomRcvMove"},
    {6, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvTakebackReq"},
    {7, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvTakebackDecline"},
    {8, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvTakebackAccept"},
    {9, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvResign"},
    {10, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvForfeit"},
    {12, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvTimeElapsed"},
    {14, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvAbortGame"},
    {16, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvDrawOffer"},
    {17, 84, Size::kExact, Sender::kGameWriter, "qvlmpRecvGameMsg"},
    {18, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvDrawAccept"},
    {19, 84, Size::kExact, Sender::kKnown, "inetroomRcvGameViewReq"},
    {20, 84, Size::kExact, Sender::kPlayerOfGame, "inetroomRcvGameViewDeny"},
    {22, kViewerGameFixedBytes, Size::kViewerGame, Sender::kPlayerOfGame, "inetroomRcvGameView"},
    {23, kUserMessage, Size::kExact, Sender::kAnyone, "qvlmpRecvUserDataInit"},
    {24, kUserMessage, Size::kExact, Sender::kHelloAnswer, "qvlulUserAdd"},
    {25, kUserMessage, Size::kExact, Sender::kKnown, "qvlulUserChange"},
    {26, kQvlHeadBytes, Size::kExact, Sender::kKnown, "qvlulUserDelete"},
    {27, kChatFixedBytes, Size::kChat, Sender::kKnown, "inetroomRcvChatMsg"},
    {31, 88, Size::kExact, Sender::kPlayerOfGame, "inetroomRcvTakeback"},
    {32, kGameMovesFixedBytes, Size::kGameMoves, Sender::kOpponent, "inetroomRcvNetGameMoves"},
    {33, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvGameAdjournReq"},
    {34, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvGameAdjournDecline"},
    {35, 84, Size::kExact, Sender::kGameWriter, "inetroomRcvGameAdjournAccept"},
    {50, kQvlHeadBytes, Size::kExact, Sender::kKnown, "inetroomRcvNetUserDataReq"},
    {51, kQvlHeadBytes + _NETUSERINFO::kWireSize, Size::kExact, Sender::kStatisticsAnswer, "inetroomRcvNetUserData"},
    {52, kQvlHeadBytes, Size::kExact, Sender::kKnown, "qvlmpRecvGameMsg"},
    {53, kQvlHeadBytes + _NETGAMELIST::kWireSize, Size::kExact, Sender::kGameListAnswer, "inetroomRcvGameList"},
    {54, 28, Size::kExact, Sender::kKnown, "inetroomRcvNetGameReq"},
    {55, kQvlHeadBytes + 4 + _NETGAME::kFixedWireSize, Size::kStoredGame, Sender::kStoredGameAnswer,
     "inetroomRcvNetGame"},
    {56, kViewerAddedFixedBytes, Size::kViewerAdded, Sender::kGameWriter, "inetroomRcvGameAddViewer"},
};

const Rule* RuleOf(uint32_t type) {
  for (const Rule& rule : kRules) {
    if (rule.type == type) return &rule;
  }
  return nullptr;
}

// A received message being checked: its bytes, sender and parsed records.
struct Incoming {
  // A view into the received block, not a copy, so the block must stay in place until the handler
  // has returned.
  std::span<const uint8_t> bytes;
  uint32_t type = 0;
  uint32_t sender = 0;
  _GAMESTATE game{};
  _CHALLSTATE challenge{};
  _USERINFO user{};
  std::string text;
  uint32_t chatKind = 0;
  _NETUSERINFO statistics{};
  _NETGAMELIST gameList{};
  GuidBytes storedGame{};
  uint32_t storedGameMode = 0;
  uint32_t declineReason = 0;
  OnlineGameMessage gameMessage;
  bool hasGame = false;
  bool hasChallenge = false;
};

// The comparison with the fixed part comes first because the sizes are unsigned: a shorter message
// would make size - fixed wrap to a huge number. With 44 fixed bytes and 16-byte moves, 76 bytes
// hold two moves, while 80 leave 4 bytes over and are refused.
bool MovesFit(std::size_t size, std::size_t fixed, std::size_t maxMoves) {
  return size >= fixed && (size - fixed) % _NETMOVE::kWireSize == 0 &&
         (size - fixed) / _NETMOVE::kWireSize <= maxMoves;
}

// The text at the offset must end with its NUL exactly `trailing` bytes
// before the end of the message.
bool TextFillsTo(std::span<const uint8_t> bytes, std::size_t offset, std::size_t trailing, std::string& text) {
  if (bytes.size() < offset + trailing + 1) return false;
  // For the chat text "hi" with a head of 8 bytes, the offset is 12 and the message has 19 bytes:
  // 19 - 12 - 4 - 1 gives the length 2. The test above keeps this subtraction from wrapping.
  const std::size_t length = bytes.size() - offset - trailing - 1;
  const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
  if (start[length] != '\0' || strnlen(start, length) != length) return false;
  text.assign(start, length);
  for (std::size_t i = offset + length + 1; i < bytes.size(); ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Gives null for a fitting size, else the reason for the refusal. For chat and added viewers it
// also fills message.text, which ReadBody and the chat handler use, so it has to run first.
const char* CheckSize(const Rule& rule, Incoming& message) {
  const std::size_t size = message.bytes.size();
  switch (rule.sizeRule) {
    case Size::kExact:
      return size == rule.size ? nullptr : "size";
    case Size::kViewerGame:
      return MovesFit(size, rule.size, kQvlMaxGameMoves) ? nullptr : "size";
    case Size::kGameMoves:
      return MovesFit(size, rule.size, kQvlMaxGameMoves) ? nullptr : "size";
    case Size::kStoredGame:
      return MovesFit(size, rule.size, kQvlMaxStoredGameMoves) ? nullptr : "size";
    case Size::kChat:
      // The fixed part leaves the NUL out, so kQvlMaxChatBytes counts it and the text may have one
      // character less.
      if (size > kChatFixedBytes + kQvlMaxChatBytes) return "size";
      return TextFillsTo(message.bytes, kQvlHeadBytes + 4, 4, message.text) ? nullptr : "text";
    case Size::kViewerAdded:
      if (size > kViewerAddedFixedBytes + kNickBytes - 1) return "size";
      return TextFillsTo(message.bytes, kGameStateMessage, 3, message.text) ? nullptr : "text";
  }
  return "size";
}

// Reads the records of the body; false when one is malformed (a text
// without its end, a move count that disagrees with the size).
bool ReadBody(Incoming& message) {
  WireReader in(message.bytes.subspan(kQvlHeadBytes));
  switch (message.type) {
    case 1:
    case 2:
    case 4:
      ReadChallState(in, message.challenge);
      message.hasChallenge = true;
      break;
    case 3:
      message.declineReason = in.U32();
      ReadChallState(in, message.challenge);
      message.hasChallenge = true;
      break;
    case 22: {
      _NETGAME& game = message.gameMessage.netGame;
      ReadNetGame(in, game, kQvlMaxGameMoves);
      message.game = game.head.game;
      message.hasGame = true;
      break;
    }
    case 23:
    case 24:
    case 25:
      ReadUserInfo(in, message.user);
      break;
    case 27:
      // CheckSize has already taken the text out, so the reader stops after the kind, which must
      // lie between 1 and kQvlMaxChatKind.
      message.chatKind = in.U32();
      return message.chatKind >= 1 && message.chatKind <= kQvlMaxChatKind;
    case 32: {
      in.Bytes(message.game.game.data(), message.game.game.size());
      const uint32_t count = in.U32();
      // The count must agree with the size before it sizes the vector: a message of 76 bytes with
      // 44 fixed ones and 16-byte moves must say 2. CheckSize has limited the moves, so the resize
      // is bounded too.
      if (count != (message.bytes.size() - kGameMovesFixedBytes) / _NETMOVE::kWireSize) return false;
      message.gameMessage.moves.resize(count);
      for (_NETMOVE& move : message.gameMessage.moves) ReadNetMove(in, move);
      return !in.Failed();
    }
    case 51:
      ReadNetUserInfo(in, message.statistics);
      break;
    case 53:
      ReadNetGameList(in, message.gameList);
      break;
    case 54:
      message.storedGameMode = in.U32();
      in.Bytes(message.storedGame.data(), message.storedGame.size());
      break;
    case 55:
      message.storedGameMode = in.U32();
      ReadNetGame(in, message.gameMessage.netGame, kQvlMaxStoredGameMoves);
      break;
    default:
      // Takes in the types whose body begins with a game state. The size test leaves out a logoff,
      // which is only a head, and the type test leaves out the statistics and stored-game types,
      // except the added viewer, whose number lies above them.
      if (message.bytes.size() >= kGameStateMessage &&
          (message.type < kMsgStatisticsRequest || message.type == kMsgViewerAdded)) {
        ReadGameState(in, message.game);
        message.hasGame = true;
      }
      if (message.type == kMsgMove) ReadNetMove(in, message.gameMessage.move);
      if (message.type == kMsgTakebackDone) message.gameMessage.colour = in.U32();
      if (message.type == kMsgViewerAdded) {
        const std::size_t length = message.text.size() < kNickBytes ? message.text.size() : kNickBytes - 1;
        std::memcpy(message.gameMessage.viewer.data(), message.text.data(), length);
      }
      break;
  }
  return !in.Failed();
}

// An empty nick would equal an unfilled player name, so it is ruled out first.
bool IsPlayerOf(const _GAMESTATE& game, const NickText& nick) {
  return nick[0] != '\0' && (nick == game.white || nick == game.black);
}

// The entry is removed as it is found, so one request admits one answer and a further one counts
// as unasked.
bool TakeAwaited(QVLDATA* data, uint32_t sender, uint32_t answerType) {
  return data->peerChecks->awaited.erase({sender, answerType}) == 1;
}

// Must be called once per message: a hello answer or a requested answer is marked as received
// here, and a second call would refuse the same message.
const char* CheckSender(QVLDATA* data, const Rule& rule, const Incoming& message) {
  const _USERDATA* user = qvlulGetUserRecFromID(message.sender);
  // These two kinds are decided before the test for a listed user, since a hello and its answer
  // come from players who may not be in the list yet.
  if (rule.sender == Sender::kAnyone) return nullptr;
  if (rule.sender == Sender::kHelloAnswer) {
    if (!data->peerChecks->helloSent) return "unasked";
    // An answer adds a user not known yet, once per player.
    if (qvlulGetUserRecFromID(message.sender) != nullptr) return "repeated";
    // The set catches an id that has answered before but is no longer in the list, which the test
    // above would let pass.
    return data->peerChecks->answeredHello.insert(message.sender).second ? nullptr : "repeated";
  }
  if (user == nullptr) return "unknown-sender";
  const NickText& nick = user->info.nick;
  switch (rule.sender) {
    case Sender::kChallenger:
      return message.challenge.challenger == nick ? nullptr : "forged-challenger";
    case Sender::kChallengedByUs:
      return SameText(message.challenge.challenger, data->loginName) ? nullptr : "forged-challenger";
    case Sender::kGameWriter:
      if (message.game.writer != nick) return "forged-writer";
      // The sender's entry in the user list must already carry this game's id; a message about a
      // game not entered there is refused, even when the names match.
      if (!IsPlayerOf(message.game, nick) || user->info.game.game != message.game.game) return "not-a-player";
      return nullptr;
    case Sender::kPlayerOfGame:
      return IsPlayerOf(message.game, nick) ? nullptr : "not-a-player";
    case Sender::kOpponent: {
      const char* opponent = qvludGetOppNick();
      return opponent != nullptr && SameText(nick, opponent) ? nullptr : "not-the-opponent";
    }
    case Sender::kStatisticsAnswer:
      return TakeAwaited(data, message.sender, kMsgStatistics) ? nullptr : "unasked";
    case Sender::kStoredGameAnswer:
      return TakeAwaited(data, message.sender, kMsgStoredGame) ? nullptr : "unasked";
    case Sender::kGameListAnswer:
      return TakeAwaited(data, message.sender, kMsgGameList) ? nullptr : "unasked";
    default:
      return nullptr;
  }
}

HRESULT ReportSendResult(QVLDATA* data, UINT caption, HRESULT result) {
  if (result == 0) return 0;
  // A full backlog or an oversized message loses that message only; the
  // session goes on.
  const bool fatal = result != DPERR_BUSY && result != DPERR_SENDTOOBIG;
  qvlmpShowError(data, caption, result, fatal ? TRUE : FALSE);
  return result;
}

HRESULT SendToList(QVLDATA* data, const MPG_RECIPIENTS* list, std::span<const uint8_t> message,
                   UINT caption = kCaptionToList) {
  const HRESULT result =
      MPG_UserSendData(data->transport, list, message.data(), static_cast<DWORD>(message.size()));
  return ReportSendResult(data, caption, result);
}

HRESULT SendToId(QVLDATA* data, uint32_t id, std::span<const uint8_t> message, UINT caption = kCaptionToList) {
  // The transport takes a count followed directly by that many ids, so this struct places the one
  // id right behind a head whose count is 1.
  struct {
    MPG_RECIPIENTS head;
    uint32_t id;
  } list{{1}, id};
  return SendToList(data, &list.head, message, caption);
}

void AnswerHello(QVLDATA* data, uint32_t sender, uint32_t answerType) {
  const std::vector<uint8_t> body = qvlmpUserInfoBody(data->own.info);
  SendToId(data, sender, qvlmpBuildMessage(answerType, body));
}

void RecordHandler(const Rule& rule, const Incoming& message) {
  qvlEvents().HandlerCalled(rule.handler, message.type, message.sender);
}

void HandleDrawDeclined(QVLDATA* data, const Incoming& message) {
  data->own.drawOffered = 0;
  // CheckSender has already found this sender in the list, so the record is not null.
  const _USERDATA* user = qvlulGetUserRecFromID(message.sender);
  char text[1100];
  std::snprintf(text, sizeof text, qvlString(kDrawDeclinedString), user->info.nick.data());
  qvlShowModelessBox(kDrawDeclinedString, text, kNoticeSeconds);
}

void HandleChat(const Incoming& message) {
  qvlChatDlg_RcvChatMsg(message.text.c_str(), message.sender, message.chatKind);
}

// By the numbers of kRules this takes in the types from the move to 20, then 22, those from the
// finished takeback to 35, and 56. The declined draw lies inside the first range but only needs a
// notice, which Dispatch has shown by a function of its own.
bool IsGameMessage(uint32_t type) {
  return (type >= kMsgMove && type <= 20 && type != kMsgDrawDeclined) || type == kMsgViewerGame ||
         (type >= kMsgTakebackDone && type <= 35) || type == kMsgViewerAdded;
}

void DispatchGameMessage(const Rule& rule, Incoming& message) {
  RecordHandler(rule, message);
  OnlineGameMessage& game = message.gameMessage;
  game.type = message.type;
  game.sender = message.sender;
  // For a move list this state holds nothing but the game id; the rest keeps its initial values.
  game.game = message.game;
  inetroomRcvGameMessage(game);
}

void DispatchChallenge(QVLDATA* data, const Incoming& message) {
  switch (message.type) {
    case kMsgChallenge:
      // No sender id is passed: CheckSender has matched the challenger named in the record with
      // the sender's nick.
      qvlscdRcvChall(data, message.challenge);
      return;
    case kMsgChallengeWithdrawn:
      qvlscdRcvChallAbort(data, message.challenge);
      return;
    case kMsgChallengeDeclined:
      qvlcdChallengeDecline(data, message.challenge, message.sender, message.declineReason);
      return;
    default:
      qvlcdChallengeAccept(data, message.challenge, message.sender);
      return;
  }
}

void Dispatch(QVLDATA* data, const Rule& rule, Incoming& message) {
  if (IsGameMessage(message.type)) return DispatchGameMessage(rule, message);
  if (message.type >= kMsgChallenge && message.type <= kMsgChallengeAccepted) {
    RecordHandler(rule, message);
    return DispatchChallenge(data, message);
  }
  switch (message.type) {
    case kMsgDrawDeclined:
      HandleDrawDeclined(data, message);
      return;
    case kMsgGameListRequest:
      SendToId(data, message.sender,
               qvlmpBuildMessage(kMsgGameList, RecordBytes<_NETGAMELIST, WriteNetGameList>(data->storedGames)));
      return;
    case kMsgHello:
      // A hello under our own login name is answered but not added, so it leaves our own list
      // entry alone.
      if (!SameText(message.user.nick, data->loginName)) qvlulUserAdd(message.user, message.sender);
      AnswerHello(data, message.sender, kMsgUser);
      return;
    case kMsgUser:
      qvlulUserAdd(message.user, message.sender);
      return;
    case kMsgUserChange:
      qvlulUserChange(message.user, message.sender);
      return;
    case kMsgLogoff:
      qvlulUserDelete(message.sender);
      qvlEvents().HandlerCalled("MacHandleHostDisconnected", message.type, message.sender);
      // Id 1 counts as the host. His logoff also reports the host's leaving, unless we have that
      // id ourselves, and this comes after the user has been removed from the list.
      if (message.sender == 1 && data->own.id != 1) qvlEvents().HostLeft();
      return;
    case kMsgStatisticsRequest:
      RecordHandler(rule, message);
      inetroomRcvNetUserDataReq(message.sender);
      return;
    case kMsgStatistics:
      RecordHandler(rule, message);
      inetroomRcvNetUserData(message.statistics, message.sender);
      return;
    case kMsgGameList:
      RecordHandler(rule, message);
      inetroomRcvGameList(message.gameList, message.sender);
      return;
    case kMsgStoredGameRequest:
      RecordHandler(rule, message);
      inetroomRcvNetGameReq(message.storedGame, message.storedGameMode, message.sender);
      return;
    case kMsgStoredGame:
      RecordHandler(rule, message);
      inetroomRcvNetGame(message.gameMessage.netGame, message.storedGameMode);
      return;
    case kMsgChat:
      HandleChat(message);
      [[fallthrough]];
    default:
      RecordHandler(rule, message);
      return;
  }
}

void Refuse(uint32_t type, uint32_t sender, const char* reason) { qvlEvents().Refused(type, sender, reason); }

}  // namespace

// The version in the head is the one from our own user record, so that record must be filled
// before the first message is built; the receiver compares its upper half with its own.
std::vector<uint8_t> qvlmpBuildMessage(uint32_t type, std::span<const uint8_t> body) {
  std::vector<uint8_t> message;
  WireWriter out(message);
  out.U32(qvlGetData()->own.info.version);
  out.U32(type);
  out.Bytes(body.data(), body.size());
  return message;
}

// The four zeros after the NUL are required by CheckSize. The text with its NUL must fit in
// kQvlMaxChatBytes, or the receiver refuses the message. The text "hi" gives 4 + 3 + 4 = 11 bytes
// of body.
std::vector<uint8_t> qvlmpChatBody(const char* text, uint32_t chatKind) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  out.U32(chatKind);
  out.Bytes(text, std::strlen(text) + 1);
  out.Zeros(4);
  return body;
}

std::vector<uint8_t> qvlmpGameStateBody(const _GAMESTATE& game) { return RecordBytes<_GAMESTATE, WriteGameState>(game); }

std::vector<uint8_t> qvlmpViewerGameBody(const _NETGAME& game) { return RecordBytes<_NETGAME, WriteNetGame>(game); }

std::vector<uint8_t> qvlmpStoredGameBody(uint32_t mode, const _NETGAME& game) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  out.U32(mode);
  WriteNetGame(out, game);
  return body;
}

std::vector<uint8_t> qvlmpChallengeBody(const _CHALLSTATE& challenge) {
  return RecordBytes<_CHALLSTATE, WriteChallState>(challenge);
}

// The reason goes in front of the challenge, which makes a decline 4 bytes longer than the other
// challenge messages, 72 instead of 68.
std::vector<uint8_t> qvlmpDeclineBody(uint32_t reason, const _CHALLSTATE& challenge) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  out.U32(reason);
  WriteChallState(out, challenge);
  return body;
}

std::vector<uint8_t> qvlmpMoveBody(const _GAMESTATE& game, const _NETMOVE& move) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  WriteGameState(out, game);
  WriteNetMove(out, move);
  return body;
}

std::vector<uint8_t> qvlmpTakebackDoneBody(const _GAMESTATE& game, uint32_t colour) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  WriteGameState(out, game);
  out.U32(colour);
  return body;
}

// The receiver works the count out again from the message size and refuses a mismatch, so the
// moves and the 16 zeros must be written exactly as counted. At most kQvlMaxGameMoves moves are
// accepted.
std::vector<uint8_t> qvlmpGameMovesBody(const GuidBytes& game, const std::vector<_NETMOVE>& moves) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  out.Bytes(game.data(), game.size());
  out.U32(static_cast<uint32_t>(moves.size()));
  for (const _NETMOVE& move : moves) WriteNetMove(out, move);
  out.Zeros(16);
  return body;
}

std::vector<uint8_t> qvlmpStoredGameRequestBody(uint32_t mode, const GuidBytes& game) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  out.U32(mode);
  out.Bytes(game.data(), game.size());
  return body;
}

std::vector<uint8_t> qvlmpViewerAddedBody(const _GAMESTATE& game, const char* nick) {
  std::vector<uint8_t> body;
  WireWriter out(body);
  WriteGameState(out, game);
  const NickText viewer = NickFromName(nick);
  out.Bytes(viewer.data(), std::strlen(viewer.data()) + 1);
  out.Zeros(3);
  return body;
}

std::vector<uint8_t> qvlmpUserInfoBody(const _USERINFO& info) { return RecordBytes<_USERINFO, WriteUserInfo>(info); }

void qvlmpRecvGameMsg(QVLDATA* data, const MPG_HDR* block) {
  if (data == nullptr || block == nullptr || data->peerChecks == nullptr) return;
  Incoming message;
  message.bytes = std::span(MPG_Data(block), block->size);
  message.sender = block->sender;
  // The type cannot be read from so short a block, so 0 is reported in its place.
  if (message.bytes.size() < kQvlHeadBytes) return Refuse(0, block->sender, "size");
  WireReader head(message.bytes);
  const uint32_t version = head.U32();
  message.type = head.U32() & 0xFFFF;
  if ((version & kVersionMask) != (data->version & kVersionMask)) {
    // Only a hello brings up the notice, so the other messages of such a player are refused
    // without a box for each.
    if (message.type == kMsgHello) qvlShowModelessBox(kOtherVersionString, qvlString(kOtherVersionString), kNoticeSeconds);
    return Refuse(message.type, block->sender, "version");
  }
  const Rule* rule = RuleOf(message.type);
  if (rule == nullptr) return Refuse(message.type, block->sender, "type");
  if (const char* reason = CheckSize(*rule, message)) return Refuse(message.type, block->sender, reason);
  if (!ReadBody(message)) return Refuse(message.type, block->sender, "record");
  // Comes last because it needs the records that ReadBody fills, and because it uses up the
  // awaited entry: an answer refused for its size or body leaves that entry in place.
  if (const char* reason = CheckSender(data, *rule, message)) return Refuse(message.type, block->sender, reason);
  Dispatch(data, *rule, message);
}

// Goes to the whole session rather than to a list. Without a transport it gives -1 and shows no
// error, as the other send functions do.
HRESULT qvlmpSendToSession(std::span<const uint8_t> message) {
  QVLDATA* data = qvlGetData();
  if (data->transport == nullptr) return -1;
  const HRESULT result = MPG_ChanSendData(data->transport, message.data(), static_cast<DWORD>(message.size()));
  return ReportSendResult(data, kCaptionToSession, result);
}

HRESULT qvlmpSendToPlayer(uint32_t id, std::span<const uint8_t> message) {
  QVLDATA* data = qvlGetData();
  if (data->transport == nullptr || id == 0) return -1;
  return SendToId(data, id, message, kCaptionToNick);
}

HRESULT qvlmpSendMsgToNick(std::span<const uint8_t> message, const char* nick) {
  QVLDATA* data = qvlGetData();
  const _USERDATA* user = qvlulGetUserRecFromNick(nick);
  if (data->transport == nullptr || user == nullptr) return -1;
  return SendToId(data, user->id, message, kCaptionToNick);
}

HRESULT qvlmpSendUserDataInit() {
  QVLDATA* data = qvlGetData();
  HRESULT result = -1;
  // When data->host is set no hello is sent and the result stays -1, though our own record is
  // still added below.
  if (data->host == 0 && data->transport != nullptr) {
    // Set before the hello goes out, since CheckSender refuses answers as unasked while it is
    // false.
    data->peerChecks->helloSent = true;
    result = qvlmpSendToSession(qvlmpBuildMessage(kMsgHello, qvlmpUserInfoBody(data->own.info)));
  }
  qvlulUserAdd(data->own.info, data->own.id);
  return result;
}

HRESULT qvlmpSendUserDataChange(uint32_t kind, bool send) {
  QVLDATA* data = qvlGetData();
  // The kind is set in a copy, so our own record keeps its changeKind. The local list is updated
  // even when nothing is to be sent, and the result is then -1.
  _USERINFO info = data->own.info;
  info.changeKind = kind;
  qvlulUserChange(info, data->own.id);
  if (!send) return -1;
  return qvlmpSendToSession(qvlmpBuildMessage(kMsgUserChange, qvlmpUserInfoBody(info)));
}

HRESULT qvlmpSendLogoffMsg() { return qvlmpSendToSession(qvlmpBuildMessage(kMsgLogoff, {})); }

HRESULT qvlmpSendChat(const char* text, const MPG_RECIPIENTS* recipients, uint32_t chatKind) {
  QVLDATA* data = qvlGetData();
  if (text == nullptr || data->transport == nullptr) return -1;
  const std::vector<uint8_t> message = qvlmpBuildMessage(kMsgChat, qvlmpChatBody(text, chatKind));
  // This kind goes to the whole session and ignores the recipients; the other kinds need a list
  // and give -1 without one.
  if (chatKind == kQvlMaxChatKind) return qvlmpSendToSession(message);
  if (recipients == nullptr) return -1;
  return SendToList(data, recipients, message);
}

HRESULT qvlmpSendNetUserDataReq(const char* nick) {
  const _USERDATA* user = qvlulGetUserRecFromNick(nick);
  if (user == nullptr) return -1;
  // Noted before the request leaves, so that the answer is expected by the time it can arrive;
  // without the entry CheckSender would refuse it.
  qvlGetData()->peerChecks->awaited.insert({user->id, kMsgStatistics});
  return qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgStatisticsRequest, {}), nick);
}

HRESULT qvlmpSendNetGameReq(const char* nick, const GuidBytes& game, uint32_t mode) {
  const _USERDATA* user = qvlulGetUserRecFromNick(nick);
  if (user == nullptr) return -1;
  qvlGetData()->peerChecks->awaited.insert({user->id, kMsgStoredGame});
  return qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgStoredGameRequest, qvlmpStoredGameRequestBody(mode, game)), nick);
}

HRESULT qvlmpSendGame(uint32_t id, const _NETGAME& game) {
  QVLDATA* data = qvlGetData();
  if (data->transport == nullptr) return -1;
  data->peerChecks->admittedViewers.insert({id, game.head.game.game});
  return SendToId(data, id, qvlmpBuildMessage(kMsgViewerGame, qvlmpViewerGameBody(game)));
}

namespace {

// An absent or empty recipient list counts as success with nothing sent. The list belongs to this
// function and is freed once the send has returned, whatever its result.
HRESULT SendToGameList(const _GAMESTATE& game, bool withOpponent, std::span<const uint8_t> message) {
  QVLDATA* data = qvlGetData();
  if (data->transport == nullptr) return -1;
  MPG_RECIPIENTS* list = qvlulGetGameMsgRecipientList(game, withOpponent);
  if (list == nullptr) return 0;
  const HRESULT result = list->count == 0 ? 0 : SendToList(data, list, message);
  qvlulFreeGameMsgRecipientList(list);
  return result;
}

}  // namespace

HRESULT qvlmpSendToGameList(uint32_t type, const _GAMESTATE& game, bool withOpponent) {
  return SendToGameList(game, withOpponent, qvlmpBuildMessage(type, qvlmpGameStateBody(game)));
}

HRESULT qvlmpSendMoveToGameList(const _GAMESTATE& game, const _NETMOVE& move) {
  return SendToGameList(game, true, qvlmpBuildMessage(kMsgMove, qvlmpMoveBody(game, move)));
}

HRESULT qvlmpSendTakebackDone(const _GAMESTATE& game, uint32_t colour) {
  // The false leaves our opponent out of the recipients, while a move goes to him as well.
  return SendToGameList(game, false, qvlmpBuildMessage(kMsgTakebackDone, qvlmpTakebackDoneBody(game, colour)));
}
