// The flow of a game: playing a new move, replaying the next move of the
// tree, jumping to a move, taking moves back, activating and deactivating a
// game, pausing, resigning, offering a draw and ending the game. Each
// keeps the position and tree, the clocks, the engines of the three seats
// and the game's windows (told through the services) in step.
#pragma once

#include <cstdint>

#include "game_record.h"

// Codes of the game-changed notification.
namespace gamechange {
inline constexpr int kResumed = 0;
inline constexpr int kGameOver = 1;
inline constexpr int kNewMove = 9;
inline constexpr int kNewMoveDropped = 10;
inline constexpr int kTakeback = 11;
inline constexpr int kReplay = 12;
inline constexpr int kJumpBegins = 14;
inline constexpr int kJumpEnds = 15;
}  // namespace gamechange

// Game flags of the flow.
namespace gameflag {
inline constexpr std::uint32_t kFlagFallLoses = 0x10;
inline constexpr std::uint32_t kRated = 0x20;
inline constexpr std::uint32_t kTournament = 0x40;
inline constexpr std::uint32_t kBlunderChecks = 0x100;
inline constexpr std::uint32_t kOnline = 0x400;
inline constexpr std::uint32_t kNoGameOverBox800 = 0x800;
inline constexpr std::uint32_t kNoGameOverBox1000 = 0x1000;
inline constexpr std::uint32_t kNoEngineOnActivation = 0x2000;
inline constexpr std::uint32_t kNoResultText = 0x4000;
inline constexpr std::uint32_t kNoGameOverBox8000 = 0x8000;
inline constexpr std::uint32_t kNoGameOverBox20000 = 0x20000;
inline constexpr std::uint32_t kQuietMoves = 0x80000;
inline constexpr std::uint32_t kExercise = 0x100000;
inline constexpr std::uint32_t kEnginesFollowOnly = 0x200000;
inline constexpr std::uint32_t kQuietMovesKeepClock = 0x10000000;
}  // namespace gameflag

// Event sound of a drawn game.
inline constexpr int kDrawSound = 7;
// Status panes.
inline constexpr int kGamePane = 0;
inline constexpr int kEnginePane = 2;

// A legal move of the side to move, dropped when the user dragged the piece.
// 0, or -1 for null arguments or when the tree refuses the move (the board
// is then as before).
int gameHandleNewMove(tag_GAME* game, CHESSMOVE* move, int sound, int dropped);
// 0, or -1 without a next move.
int gameHandleReplayMove(tag_GAME* game, int ignored, int sound);
// Plies moved (0 when already there), -1 when the walk stops short.
int gameHandleSetMove(tag_GAME* game, int index, int notify);
int gameHandleTakeback(tag_GAME* game, int ignored);
int gameHandleTakebackAndDelete(tag_GAME* game, int ignored);
void gameActivate(tag_GAME* game);
void gameDeActivate(tag_GAME* game);
int gameHandlePause(tag_GAME* game);
int gameHandleResign(tag_GAME* game);
int gameHandleOfferDraw(tag_GAME* game);
void gameEngineHandleDrawOfferCallback(int answer, tag_GAME* game);
int gameHandleGameOver(tag_GAME* game, std::int32_t code);
void gameHandleGameOverAudioTimeout();
void gameHandleTimeElapsed(tag_GAME* game, std::uint8_t colour);

// Makes the n-th alternative of the current move the main line and plays
// it; the game's result becomes the status at the end of the new line.
void gameMoveAltSet(tag_GAME* game, int n);
