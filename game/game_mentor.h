// The mentor: the engine of a game's third seat, which never plays but
// watches and helps. Its tasks are the modes of the game's mentorMode mask:
// monitoring the game with analysis lines, a hint, spoken-language advice,
// a blunder check of each move, the analysis of a whole game or of a
// blunder (with the chess library's automatic annotator writing comments),
// and a mate search. At most one mode besides the monitor runs at a time.
// The mentor's answers reach the running mode through
// gameEngineMentorRcvMove.
#pragma once

#include <cstdint>

#include "game_record.h"

// Modes of tag_GAME::mentorMode.
namespace mentormode {
inline constexpr std::uint32_t kMonitor = 1;
inline constexpr std::uint32_t kAdvice = 2;
inline constexpr std::uint32_t kGameAnalysis = 8;
inline constexpr std::uint32_t kMateSearch = 16;
inline constexpr std::uint32_t kHint = 32;
inline constexpr std::uint32_t kBlunderCheck = 64;
inline constexpr std::uint32_t kBlunderAnalysis = 128;
}  // namespace mentormode

// Window messages of the mentor tasks and their codes.
inline constexpr unsigned kAdviceDoneMessage = 0x8106;
inline constexpr int kAdviceStored = 1;
inline constexpr int kAdviceNotMade = 3;
inline constexpr unsigned kAnalysisProgressMessage = 0x8107;
inline constexpr int kAnalysisGameGone = 0;
inline constexpr int kAnalysisProgress = 2;
inline constexpr int kAnalysisFinished = 5;
inline constexpr int kAnalysisStopped = 6;
inline constexpr unsigned kMateSolveMessage = 0x8108;
inline constexpr int kMateSolveFinished = 1;
inline constexpr int kMateSolveStatus = 3;
inline constexpr int kMateSolvePost = 4;

// Flag of a game whose engines only follow the moves (mate search).
inline constexpr std::uint32_t kGameFlagMateSearch = 0x200000;

// How long a hint may wait for the mentor's move before it ends unanswered.
inline constexpr std::uint32_t kHintTimeLimitMilliseconds = 15000;
// The longest variation kept for advice.
inline constexpr int kAdviceVariationLimit = 63;
// Room for an advice text.
inline constexpr int kAdviceTextSize = 8192;

// Modes.
int gameEngineMentorActivate(tag_GAME* game, std::uint32_t mode, void* task);
int gameEngineMentorDeActivate(tag_GAME* game, std::uint32_t mode);
void gameEngineMentorRcvMove(const GUID* gameId, CHESSMOVE* move);

// Monitor: analysis lines of the game as it goes (lines -1 keeps the
// current number); the blunder monitor is the monitor with no lines shown.
int gameEngineMonitorStart(tag_GAME* game, int lines);
void gameEngineMonitorStop(tag_GAME* game);
bool gameEngineBlunderMonitorStart(tag_GAME* game);
int gameEngineBlunderMonitorStop(tag_GAME* game);

// Hint: the mentor's move for a human to move, offered to be played. A
// hint without answer ends after kHintTimeLimitMilliseconds
// (gameEngineHintTimeout) or when the user cancels it.
int gameEngineHintStart(tag_GAME* game);
void gameEngineHintFinish(tag_GAME* game, CHESSMOVE* move);
void gameEngineHintTimeout();
int gameEngineHintCancel(tag_GAME* game);

// Advice: the chess library's words on the mentor's best line, stored as
// the current move's advice text by the worker "QVADVICE_THREAD".
int gameEngineAdviceStart(tag_GAME* game, int seconds, int simple);
void gameEngineAdviceFinish(tag_GAME* game, CHESSMOVE* move);
void gameEngineAdviceNLAThread(void* task);
int gameMoveBookAdvice(tag_GAME* game);

// Blunder check of the move just played.
int gameEngineBlunderCheckStart(tag_GAME* game);
void gameEngineBlunderCheckFinish(tag_GAME* game);
// A running blunder check is marked cancelled and finished (new move with
// a human to move, take-back, jump, replay, deactivation).
void gameEngineBlunderCheckCancel(tag_GAME* game);
// The mentor's thinking line during a blunder check: the current move's
// verdict (score, best move).
void gameEngineBlunderCheckPost(tag_GAME* game, const ENGINE_POST& post);
// The verdict word of a move: the score in the low 16 bits, the best
// move's from- and to-squares in the top two bytes.
std::uint32_t gameMentorEval(std::int16_t score, std::uint8_t from, std::uint8_t to);
