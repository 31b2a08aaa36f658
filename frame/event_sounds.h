// The game's audible feedback: the table of event sounds (moves, check,
// mate, chat, challenges, buddies, a window closing), playing one, and the
// feedback for a move as the user's move-sound setting asks: a beep, the
// move spoken, or the event sound its flags choose; an illegal move may be
// explained by voice instead.
#pragma once

#include <cstdint>

#include "board88.h"
#include "chess_move.h"

inline constexpr int kEventSoundCount = 15;

// Event sounds the game names.
namespace eventsound {
inline constexpr int kWhiteMoved = 0;
inline constexpr int kBlackMoved = 1;
inline constexpr int kCheck = 2;
inline constexpr int kMate = 3;
inline constexpr int kCapture = 4;
inline constexpr int kCastling = 5;
inline constexpr int kPromotion = 6;
inline constexpr int kIllegal = 9;
inline constexpr int kWindowClosed = 14;
}  // namespace eventsound

// The file name of event sound n (0 to 14); null for any other n.
const char* eventSoundFileName(int n);
// Plays event sound n in the background: from the data folder's "Sounds"
// folder, else from the data folder itself. Non-zero when it started.
int eventSound(int n);
// The event sound a move's flags choose for the side that moved.
int eventSoundForMove(std::uint16_t flags, std::uint8_t side);
// The feedback for a move of side on board; an illegal move's explanation
// goes into text (536 bytes; a buffer of its own when null). 0 when nothing
// was played because the application is inactive or the move-sound type is
// 0, else 1.
int moveSound(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side, char* text);
// Speaks a legal move, or plays the illegal-move sound.
int moveSoundVoice(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side);
// Speaks the last move again: 0 while inactive, 1 otherwise.
int lastmoveSoundPlayVoice(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side);
