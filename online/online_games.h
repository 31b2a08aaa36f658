// Online games: both players' copies hold the same game. Each local move
// goes to the opponent and the game's viewers; each received move is
// checked on the board and played through the game model. Takebacks, draw
// offers, adjournment, resignation, forfeits and aborts are negotiated with
// game messages; viewers join by asking the player on move for a snapshot.
// At the end the status is shown, a rated game counts in the statistics,
// and the room returns to idle.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "online_records.h"

struct tag_GAME;
struct CHESSMOVE;
struct _USERDATA;

// The statuses of an online game's end beyond the board's own (1-8).
enum : uint32_t {
  kQvlNoStatus = 0,
  kQvlDrawAgreed = 9,
  kQvlWhiteResigned = 10,
  kQvlBlackResigned = 11,
  kQvlWhiteForfeited = 12,
  kQvlBlackForfeited = 13,
  kQvlEndedWithoutResult = 14,
  kQvlAdjourned = 15,
  kQvlAborted = 16,
  kQvlAbandoned = 17,
};

// Game flags of `_GAMESTATE`.
inline constexpr uint32_t kGameFlagFallEnds = 0x10;
inline constexpr uint32_t kGameRated = 0x20;
inline constexpr uint32_t kGameTakebacksAllowed = 0x100;
// The user's states while playing and watching.
inline constexpr uint32_t kQvlStatePlaying = 2;
inline constexpr uint32_t kQvlStateWatching = 4;
// Colours as the game messages name them.
inline constexpr uint32_t kQvlWhite = 0x10;
inline constexpr uint32_t kQvlBlack = 0x20;

// A checked game message as the receiving switch hands it on: its game
// state and what follows it for its type.
struct OnlineGameMessage {
  uint32_t type = 0;
  uint32_t sender = 0;
  _GAMESTATE game{};
  _NETMOVE move{};                // 5
  uint32_t colour = 0;            // 31
  _NETGAME netGame{};             // 22
  std::vector<_NETMOVE> moves;    // 32
  NickText viewer{};              // 56
};

// A stored or sent form of the game, with the game state when given (else
// one made from the game's clocks and flags); nullopt for a null game.
std::optional<_NETGAME> CreateNetGame(tag_GAME* game, const _GAMESTATE* state);
// A game record of the stored game's head (no moves); null on failure.
tag_GAME* createGameFromNetGame(const _NETGAME& netGame);
// The room's game for the own game state; null when a player is missing.
tag_GAME* newNetGame();

// The user's state outside a game.
uint32_t inetroom_GetDefState();
// Stores the room's game among the user's stored games (the Mplayer
// service, members only): 0, else -1 (shown as string 1416 when storing
// fails).
int inetroom_OnSaveGameOnline();

// Starts playing or watching the game with its moves already played: 1,
// or 0 when the user keeps his game or the game cannot be made.
int inetroomStartNetGame(const _GAMESTATE& state, const std::vector<_NETMOVE>& moves);
// Ends the running game with the status: 1, or 0 when nothing runs.
int inetroomEndNetGame(uint32_t status);
// The game model's hooks: a local move, a clock that ran out.
int inetroomSendMove(const CHESSMOVE& move);
int inetroomGameTimeExpired();
void inetroomEnableTakebacks(bool on);

// What the user asks during his game (the room's menu commands): -1 when
// he plays no game (or, for the takeback, may not ask now).
int inetroomRequestTakeback();
int inetroomOfferDraw();
int inetroomRequestAdjourn();
int inetroomResign();
int inetroomAbortGame();
// Asks to watch the named user's game; -1 when the user plays or the named
// user has no game.
int inetroom_OnViewGame(const char* nick);
// Stops watching (status 17); -1 when the user watches nothing.
int inetroomStopWatching();

// A stored game of the owner (the user himself or another user) to look
// at or to resume: -1 for missing arguments or while the user plays.
// Another user's game is asked of him; the user's own is read from his
// stored games (string 1418 when that fails, 1417 without memory).
int inetroom_OnExamineGame(const char* ownerNick, const GuidBytes& game);
int inetroom_OnResumeGame(const char* ownerNick, const GuidBytes& game);
// A stored game sent by its owner: examined (mode 1) or resumed (mode 2).
int inetroomRcvNetGame(const _NETGAME& game, uint32_t mode);
// Puts the stored game on the room's board with its moves and clocks off
// (watching ends first): 1, or 0 while the user plays or when the game
// cannot be made.
int inetroomExamineGame(const _NETGAME& game);

// The answers of the questions the game asks (6 yes).
void inetRoom_ResignMyGame(int answer);
void inetroomDrawOfferCallback(int answer, const _GAMESTATE& game);

// The receiving switch's entry for every game message (types 5-20, 22,
// 31-35, 56); messages for another game are ignored.
void inetroomRcvGameMessage(const OnlineGameMessage& message);
// A user leaves the session: the opponent's departure ends the game as his
// resignation (17 when he is no member), a watched player's ends watching,
// a viewer is no longer sent the game.
void inetroomUserLeaving(const _USERDATA& user);
