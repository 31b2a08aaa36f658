// The auto-annotator: turns the engine's analysis of a game, move by move,
// into commentary. Each move gets a paragraph with voice tags and diagram
// commands (book moves, the move that left the book, good moves,
// inaccuracies and blunders with the better line and the refutation, mates
// found, missed or walked into, exchanges), and a closing summary gives
// both players' statistics. A blunder check annotates a single move.
//
// A run is not reentrant: it installs the process-wide cancel callback and
// uses the diagram state, the current message unit and the active book slot
// (which the caller sets to the main book).
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "board_attributes.h"
#include "chess_move.h"
#include "engine_records.h"

// Receives the text of the game's move with that index (counted from 0 at
// the game's first move), or with index -1 the closing summary. The text
// lives until the next call.
using AnnotationTextCallback = void (*)(int index, const char* text, void* context);

// Room for one move's text.
inline constexpr std::size_t kAnnotationTextSize = 5000;

// Outcomes the caller passes.
inline constexpr int kOutcomeNone = 0;
inline constexpr int kOutcomeDrawn = -1;  // the game ended without a winner
// ... or the winner's colour (16 white, 32 black).

// Results of eAutoAnnotator.
inline constexpr int kAnnotationFinished = 0;
inline constexpr int kAnnotationCancelled = 1;
// Nothing annotated: no moves or records given, or the first move is not
// legal in the position.
inline constexpr int kAnnotationRefused = -1;

// Annotates the count moves of a game played from board (side to move
// there), the first of them the game's move firstIndex. records holds
// count + 1 analysis records (the last for the position after the last
// move); the annotator writes their bestScore, playedScore and scoreLoss.
// setText receives each move's text and, unless in blunder mode, the
// closing summary, in which setting is quoted. notation is the NotationType
// of the moves in the text; fromInitial tells that the game starts at the
// initial position with white to move. In blunder mode only the first move
// is annotated. cancel (may be null) is asked after every move; once it
// answers nonzero the current move's text is finished, the next move gets
// the stopped note and the closing summary follows; a stop asked for during
// the last move changes nothing, the run being whole. A move of the game that
// is not legal where it stands ends the game there.
int eAutoAnnotator(const Board88Type& board, std::uint8_t side, const CHESSMOVE* moves, std::uint16_t count,
                   std::uint16_t firstIndex, AnalysisType* records, AnnotationTextCallback setText, int notation,
                   int setting, int outcome, int fromInitial, int blunderMode, EnglishCancelCallback cancel,
                   void* context);
