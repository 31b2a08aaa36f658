// The messages copies of the program send each other inside a session: an
// 8-byte head (the sender's version word, the type) and a body of records.
// Senders build each message field by field and address it; the receiving
// switch checks each message against its type (size, texts, who may send
// it) before it reaches its handler, and refuses the rest, reporting why.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "online_client.h"

inline constexpr std::size_t kQvlHeadBytes = 8;
inline constexpr uint32_t kQvlMaxChatKind = 4;
// The longest chat text with its NUL.
inline constexpr std::size_t kQvlMaxChatBytes = 501;
inline constexpr std::size_t kQvlMaxGameMoves = 1024;
inline constexpr std::size_t kQvlMaxStoredGameMoves = 512;

// Message types.
enum : uint32_t {
  kMsgChallenge = 1,
  kMsgChallengeWithdrawn = 2,
  kMsgChallengeDeclined = 3,
  kMsgChallengeAccepted = 4,
  kMsgMove = 5,
  kMsgDrawDeclined = 17,
  kMsgViewerGame = 22,
  kMsgHello = 23,
  kMsgUser = 24,
  kMsgUserChange = 25,
  kMsgLogoff = 26,
  kMsgChat = 27,
  kMsgTakebackDone = 31,
  kMsgGameMoves = 32,
  kMsgStatisticsRequest = 50,
  kMsgStatistics = 51,
  kMsgGameListRequest = 52,
  kMsgGameList = 53,
  kMsgStoredGameRequest = 54,
  kMsgStoredGame = 55,
  kMsgViewerAdded = 56,
};

// What the client checks of its peers beyond a message's own form.
struct OnlinePeerChecks {
  bool helloSent = false;
  std::set<uint32_t> answeredHello;  // ids whose user message was taken
  std::set<std::pair<uint32_t, uint32_t>> awaited;  // (id, type of the answer) of our requests
  std::set<std::pair<uint32_t, GuidBytes>> admittedViewers;  // (id, game) sent the game to watch
};

// A whole message: head with this client's version word, then the body.
std::vector<uint8_t> qvlmpBuildMessage(uint32_t type, std::span<const uint8_t> body);
// Bodies of the message kinds.
std::vector<uint8_t> qvlmpChatBody(const char* text, uint32_t chatKind);
std::vector<uint8_t> qvlmpGameStateBody(const _GAMESTATE& game);
std::vector<uint8_t> qvlmpViewerGameBody(const _NETGAME& game);
std::vector<uint8_t> qvlmpStoredGameBody(uint32_t mode, const _NETGAME& game);
std::vector<uint8_t> qvlmpChallengeBody(const _CHALLSTATE& challenge);
std::vector<uint8_t> qvlmpDeclineBody(uint32_t reason, const _CHALLSTATE& challenge);
std::vector<uint8_t> qvlmpMoveBody(const _GAMESTATE& game, const _NETMOVE& move);
std::vector<uint8_t> qvlmpTakebackDoneBody(const _GAMESTATE& game, uint32_t colour);
std::vector<uint8_t> qvlmpGameMovesBody(const GuidBytes& game, const std::vector<_NETMOVE>& moves);
std::vector<uint8_t> qvlmpStoredGameRequestBody(uint32_t mode, const GuidBytes& game);
std::vector<uint8_t> qvlmpViewerAddedBody(const _GAMESTATE& game, const char* nick);
std::vector<uint8_t> qvlmpUserInfoBody(const _USERINFO& info);

// The receiving switch for one data block of the queue.
void qvlmpRecvGameMsg(QVLDATA* data, const MPG_HDR* block);

// Senders; 0 on success, -1 for missing arguments or state, else the
// transport's error (reported in a box).
HRESULT qvlmpSendUserDataInit();
HRESULT qvlmpSendUserDataChange(uint32_t kind, bool send);
HRESULT qvlmpSendLogoffMsg();
// Chat kind 4 goes to the whole session; the others to the list.
HRESULT qvlmpSendChat(const char* text, const MPG_RECIPIENTS* recipients, uint32_t chatKind);
HRESULT qvlmpSendMsgToNick(std::span<const uint8_t> message, const char* nick);
// A message to one player by his id; -1 without a session or an id.
HRESULT qvlmpSendToPlayer(uint32_t id, std::span<const uint8_t> message);
HRESULT qvlmpSendToSession(std::span<const uint8_t> message);
HRESULT qvlmpSendNetUserDataReq(const char* nick);
HRESULT qvlmpSendNetGameReq(const char* nick, const GuidBytes& game, uint32_t mode);
// Sends a game to watch to a player, who becomes one of its viewers.
HRESULT qvlmpSendGame(uint32_t id, const _NETGAME& game);
// A game message to the opponent and the game's admitted viewers.
HRESULT qvlmpSendToGameList(uint32_t type, const _GAMESTATE& game, bool withOpponent);
// A move to the opponent and the viewers; a takeback to the viewers.
HRESULT qvlmpSendMoveToGameList(const _GAMESTATE& game, const _NETMOVE& move);
HRESULT qvlmpSendTakebackDone(const _GAMESTATE& game, uint32_t colour);
