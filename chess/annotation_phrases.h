// Move annotation phrases: what a move does (it mates, threatens a piece,
// pins, rescues, makes a passed pawn, prepares castling...) and what is
// wrong with a bad move, each fact a phrase of the message unit with
// diagram commands that point at the pieces concerned. The facts come from
// the move attribute record; a small selection table decides which of them
// a sentence names and in which order.
//
// Every writer writes a terminated text from out, never past capacity
// bytes, and returns out. They ask eEnglishCancelRequested at fixed points
// and then return what they have written so far.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "board_attributes.h"
#include "chess_move.h"

// One candidate of a selection table: a candidate is taken when no more than
// maxPrior were taken before it and its fact holds; taking it limits the
// whole selection to moreAllowed further candidates.
struct PhrasePatternType {
  std::int32_t moreAllowed;
  std::int32_t maxPrior;
};

inline constexpr int kMovePhraseCount = 23;
inline constexpr int kBadMovePhraseCount = 7;
extern const PhrasePatternType PhrasePattern[kMovePhraseCount];
extern const PhrasePatternType Phrase4Pattern[kBadMovePhraseCount];

// Goes through the candidates in order, starting with limit as the most that
// may be taken; holds[i] tells whether candidate i's fact holds. Marks the
// taken candidates in taken (all of them written) and returns their number.
int eSelectPhrases(const PhrasePatternType* pattern, int candidates, int limit, const bool* holds, bool* taken);

// The facts of the 23 move phrases that a move's attribute record holds, in
// table order.
void eMovePhraseFacts(const MoveAttrType& attr, bool holds[kMovePhraseCount]);

// How many leading moves of a line of count moves, colour moving first from
// board, are legal where they stand.
int eLegalLineLength(const Board88Type& board, std::uint8_t colour, const CHESSMOVE* moves, int count);

// Styles of the phrases.
inline constexpr int kPlainStyle = 1;
inline constexpr int kSpokenStyle = 2;  // diagram commands and voice tags go with the text

// One phrase (0-22) about list[index], a move of the position on board with
// its attribute record. Histograms count each colour's pieces before the
// move; ownMove marks a move of the side the text is about or speaks to;
// mode is kModeAdvice or kModeAnnotation; last marks the phrase that ends
// the sentence. The diagram commands show the pieces as they stand after
// the move.
char* GeneratePhrase(int phrase, const Board88Type& board, const CHESSMOVE* list, int index, const MoveAttrType& attr,
                     const std::uint8_t moverHistogram[6], const std::uint8_t opponentHistogram[6], int ownMove,
                     int mode, int last, int capitalise, int style, char* out, std::size_t capacity);

// Describes each move of a line of count moves played from board. A move
// that is not legal where it stands cuts the line there, and so does a
// position without enough material to mate after move i (the line then
// ends with it): count is set to the moves described. With diagrams the
// moves are played on the teaching board and the phrases are spoken; with
// firstOnly only the first move is described (a line that ends in mate
// after an odd number of moves is then given as a diagrammed line).
char* eAnnotatedHistoryStr(const Board88Type& board, const CHESSMOVE* moves, std::uint16_t& count, int mode,
                           int diagrams, int firstOnly, int notation, char* out, std::size_t capacity);

// What is wrong with move in the position on board (pieces left hanging,
// new pins and isolated pawns, enemy pieces freed or passed pawns made, a
// queen to the corner, a knight to the rim), ending in ". "; the empty text
// when nothing is, or when the move is not legal.
char* eAnnotatedBadMoveStr(const Board88Type& board, const CHESSMOVE& move, char* out, std::size_t capacity);
