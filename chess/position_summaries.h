// Position change summaries: what a line of moves changes (a forced mate,
// material won or lost, promotions, mobility, pawn structure, pressure on
// each king, a king driven to the edge in a won ending) in a few sentences,
// optionally with a closing remark. The facts come from the teaching
// evaluation of the positions before and after the line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "annotation_phrases.h"
#include "board88.h"
#include "chess_move.h"
#include "position_evaluation.h"

inline constexpr int kSummaryPhraseCount = 11;
inline constexpr int kClosingRemarkCount = 3;
extern const PhrasePatternType Phrase2Pattern[kSummaryPhraseCount];
extern const PhrasePatternType Phrase3Pattern[kClosingRemarkCount];

// 1 when summary phrase 0-10 applies to the line from the side's view.
int IsPhrase2Valid(int phrase, const BoardEvalType& before, const BoardEvalType& after, std::uint8_t side,
                   const SequenceEvalType& seq);

// Sums up the line of count moves played from board for side (16 or 32)
// in mode kModeAdvice or kModeAnnotation: at most `most` sentences of the
// phrases first to last, with intro words when asked, then a closing remark
// when asked. A move that is not legal where it stands ends the line.
char* eBoardSummaryStr(const Board88Type& board, const CHESSMOVE* moves, int count, std::uint8_t side, int mode,
                       int introWords, std::int16_t most, int first, int last, int closing, char* out,
                       std::size_t capacity);
