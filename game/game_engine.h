// Engine players: a computer seat of a game plays through an engine process
// reached by the xboard driver. This starts and closes a seat's engine,
// brings it in line with the game (new game, level, personality, position,
// moves), tells it the moves with the clock times, tells it when to move,
// plays book and endgame-table moves on its behalf, and receives what it
// sends: moves, thinking lines, status lines and texts. What an engine sends
// waits in the room move queue and is handled on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "game_record.h"
#include "xboard.h"

// Marks in ENGINE_POST::ply of moves played without a search.
inline constexpr std::int32_t kPostPlyBookMove = 100001;
inline constexpr std::int32_t kPostPlyEndgameTablesMove = 100002;

// Seats of the engine messages.
inline constexpr int kEngineSeatWhite = 0;
inline constexpr int kEngineSeatBlack = 1;
inline constexpr int kEngineSeatThird = 2;

// Engine words and lines are cut to these sizes.
inline constexpr int kEngineWordLimit = 19;

// Mentor modes whose running task holds back the players' moves.
inline constexpr std::uint32_t kMentorBlunderCheck = 64;
inline constexpr std::uint32_t kMentorBlunderAnalysis = 128;
inline constexpr std::uint32_t kMentorMonitor = 1;

// The clock kind an engine plays by: the player's, except that a player
// without a clock (kind 7) whose opponent is another engine plays at a
// fixed time per move (kind 2): it would analyse until told to move, and
// nobody would tell it. The third seat keeps kind 7 and analyses.
std::uint32_t gameEngineClockKind(const tag_GAME* game, const tag_PLAYER& player);
// The time of each move of an engine playing at a fixed time per move: the
// player's, or, without a clock, the program's default of ten seconds.
inline constexpr std::uint32_t kDefaultMoveTime = 10000;
std::uint32_t gameEngineMoveTime(const tag_PLAYER& player);

// Starts the computer player's engine: 0 (also when it has no personality
// or the engine does not start, then without link); -1 for null arguments
// or a player that is not a computer.
int gameEngineInit(tag_PLAYER* player, tag_GAME* game);
void gameEngineQuit(tag_PLAYER* player);
// New game, level, personality, position (from the first move number) and
// the moves; an analysing seat (gameEngineClockKind 7) then analyses with
// analysisLines lines. 0.
int gameEngineSync(tag_PLAYER* player, const Board88Type* startBoard, const CHESSMOVE* moves, int count,
                   std::uint8_t startSide, std::uint32_t firstMoveNumber, int analysisLines);
int gameEnginePersonalitySet(tag_PLAYER* player);
int gameEngineSetupBoardPos(tag_PLAYER* player, const Board88Type* board, std::uint8_t side,
                            std::uint32_t firstMoveNumber);
// Tells the engine a move with both clocks (milliseconds); for the player
// to move of the current game it first prepares a book or endgame-table
// move. 0, -1 for null arguments.
int gameEngineAddMove(tag_PLAYER* player, const CHESSMOVE* move, std::int32_t ownTime, std::int32_t opponentTime);
int gameEngineYourTurn(tag_GAME* game);
int gameEngineWakeUp(tag_GAME* game);
int gameEngineForceMove(tag_GAME* game);
int gamePlayerMakeBookMove(tag_GAME* game);
void gameEngineStop(tag_PLAYER* player);
int gameEngineShowThinking(tag_PLAYER* player, int on);
void gameEnginePeriodicUpdate(tag_PLAYER* player);
int gameEngineGetAbout(char* buffer);

// The driver's callback: queues what the engine sent for the main thread.
void gameEngineRcvMsg(const WB_ENGINEID* engine, const WB_MOVE* move, const WB_THINKING* thinking,
                      const WB_STAT* stat, const char* text, int logFlag);
// Handles one queued message, taking its payloads: 0 after a move was
// handled, 1 otherwise (a move held back is queued again).
int gameEngineHandleMsgQueue(const GUID* gameId, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat,
                             char* text);
void gameEngineHandleMove(const GUID* gameId, int seat, CHESSMOVE* move);
void gameEngineHandlePost(const GUID* gameId, int seat, const ENGINE_POST* post);
void gameEngineHandleUpdate(const GUID* gameId, int seat, const ENGINE_STAT* stat);
void gameEngineHandleText(const GUID* gameId, int seat, const char* text);

// The driver's move parser: 1 when the text names a legal move of that
// colour in the current game's position.
int gameParseMoveString(WB_MOVE* move, const char* text, int white);
// The legal move of side on board that the text names (algebraic in its
// usual spellings); null when none.
CHESSMOVE* gameMoveWBConvAlgebraicToMove(CHESSMOVE* move, const char* text, const Board88Type* board,
                                         std::uint8_t side);
// Reads a line of moves played one after the other from board with side to
// move into moves (capacity *count, which receives the number read). Stops at
// the first word that is no legal move, keeping the moves before it (none
// with allOrNothing). Null for a missing argument or an empty text.
CHESSMOVE* gameEngineConvPostToArray(CHESSMOVE* moves, int* count, const char* text, const Board88Type* board,
                                     std::uint8_t side, int allOrNothing);

// Inside the game model: a move in the driver's terms; a personality
// record's 32-bit word by position; the moves from the start to the
// current one, their texts left out, however long the line.
WB_MOVE gameEngineMoveToWb(const CHESSMOVE& move);
std::int32_t gamePersonalityWord(const tag_PERSONALITY& personality, int word);
std::vector<CHESSMOVE> gameMovesToCurrent(tag_GAME& game);
