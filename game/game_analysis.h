// The mentor's longer tasks over a game: game analysis (the engine thinks
// about every position from a starting move to the end of the main line,
// then the chess library's automatic annotator comments the moves), blunder
// analysis (the two positions around a blunder, comments to the blunder
// dialog) and the mate search (the engine's mate solver, its progress sent
// to the solve window). The annotating runs on the worker thread
// "QVANAL_THREAD"; the game is found again by its identifier there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine_records.h"
#include "game_record.h"

// One analysis task (the game's mentorTask while it runs).
struct AnalysisTask {
  GUID gameId;
  Board88Type startBoard;
  std::uint8_t startSide;
  std::uint32_t firstMoveNumber;
  std::vector<CHESSMOVE> moves;  // the main line, texts left out, however long
  int startIndex;                // the game's index when the task began
  int notation;
  void* window;  // progress window, or the blunder dialog
  int seconds;   // thinking time a position as the caller gave it
  int firstIndex;
  int lastIndex;
  std::uint32_t startTick;
  int index;  // position being analysed
  int done;   // positions finished, book positions included
  Board88Type board;  // the position at index
  std::uint8_t side;
  std::vector<AnalysisType> evaluations;  // one a position: moves.size() + 1
  bool annotating;  // every position done: the worker has the task, answers are dropped
};

int gameEngineAnalysisStart(tag_GAME* game, int seconds, void* progressWindow);
void gameEngineAnalysisFinish(tag_GAME* game, CHESSMOVE* move);
int gameEngineAnalysisCancel(tag_GAME* game);
void gameEngineAnalysisAutoAnnotateThread(void* task);
// The winner the annotator is told of for a game's result: White or Black
// for a mate, a loss or a flag fallen, no outcome for a game in progress
// or ended without a result, a draw otherwise.
int gameAnalysisWinner(std::int32_t result);

int gameEngineBlunderAnalysisStart(tag_GAME* game, int seconds, void* blunderDialog);
void gameEngineBlunderAnalysisFinish(tag_GAME* game, CHESSMOVE* move);
int gameEngineBlunderAnalysisCancel(tag_GAME* game);
void gameEngineBlunderAnalysisAutoAnnotateThread(void* task);

// The evaluation written as text: the score (a mate announcement, or
// pawns and hundredths), the variation in the current game's move numbers
// and the time and depth. 1, or 0 for a missing argument or without a
// current game.
int gameEngineAnalysisAnnotateEval(const AnalysisType* evaluation, const Board88Type* board, std::uint8_t side,
                                   int index, int notation, char* out, std::size_t capacity);
void gameEngineAnalysisAutoAnnotationSet(int index, const char* text, void* task);
void gameEngineBlunderAnalysisAutoAnnotationSet(int index, const char* text, void* task);
int gameEngineAnalysisCancelAutoAnnotator(int);
int gameEngineBlunderAnalysisCancelAutoAnnotator(int);

// Frees the running analysis task of a game being deactivated (a task
// whose annotating worker has started belongs to the worker).
void gameEngineAnalysisDrop(tag_GAME* game);

int gameEngineMateSolveStart(tag_GAME* game, void* solveWindow);
int gameEngineMateSolveFinish(tag_GAME* game);
int gameEngineMateSolveCancel(tag_GAME* game, int resume);
