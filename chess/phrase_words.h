// The words every phrase writer of the library shares, all taken from the
// current message unit: list punctuation, number and ordinal words, piece
// names with their squares, grammatical case marks in message texts, piece
// lists, the material that changed hands over a line, and the change of one
// evaluation term.
//
// Every writer writes a terminated text from out (callers pass the end of
// the text they are building and the room left there), never past capacity
// bytes, and returns out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "text_source.h"

// Conjunction kinds of message 34 that the callers of this Part pass.
inline constexpr int kConjunctionPieceList = 13;
inline constexpr int kConjunctionTermClauses = 3;

// Addressing modes of the phrase writers.
inline constexpr int kModeAdvice = 2;      // the text speaks to the player
inline constexpr int kModeAnnotation = 3;  // the text describes a game

// Cases of eGetGrammarCase.
inline constexpr int kCaseNone = 0;
inline constexpr int kCaseGenitive = 1;
inline constexpr int kCaseDative = 2;
inline constexpr int kCaseAccusative = 3;

// Where eWhereIsPctS finds the first "%s".
inline constexpr int kPctSAtStart = 0;
inline constexpr int kPctSInside = 1;
inline constexpr int kPctSAtEnd = 2;
inline constexpr int kPctSAbsent = 3;

// The punctuation before item i (from 1) of a list of n.
char* eListPunctuation(int item, int count, int leadingSpace, int conjunction, char* out, std::size_t capacity);
// The number word for a count (message 17), else its digits.
char* eOrdinalStr(int count, int kindSelector, char* out, std::size_t capacity);
// The ordinal word for n (message 18), else its digits and suffix (message 19).
char* eNthStr(int n, char* out, std::size_t capacity);
// The name of piece (colour and kind) in form 0-4 and a case; with its square
// when histogram (the piece's colour) counts two or more of its kind.
char* ePieceName(std::uint8_t piece, int square, const std::uint8_t histogram[6], int form, int grammarCase, int last,
                 char* out, std::size_t capacity);
// Cuts a case mark ("\D", "\G", "\A") off text; returns the case number.
int eGetGrammarCase(char* text);
int eWhereIsPctS(const char* text);

// A message used as a format: its text with the case mark cut off, the case
// and where its "%s" stands.
struct MessageFormat {
  MessageFormat(unsigned id, int selector1, int selector2);
  bool placeholderEndsText() const { return placeholder == kPctSAtEnd; }

  char text[kMessageTextSize];
  int grammarCase;
  int placeholder;
};
// The pieces a histogram counts, as a list ("two rooks and a knight").
char* eHistogramStr(const std::uint8_t histogram[6], int context, int last, char* out, std::size_t capacity);
// The pieces of the given kinds (pieces or kinds; count of them), each kind
// once with its count, in the order of its first piece ("the two pawns, the
// bishop and the king" in the coach's context).
char* eKindListStr(const std::uint8_t* kinds, int count, int context, char* out, std::size_t capacity);
// The material that changed hands over a line, from the side of colour.
char* eMaterialDeltaStr(const Board88Type& board, const std::uint8_t sideLosses[6], const std::uint8_t opponentLosses[6],
                        int simplified, std::uint8_t colour, int mode, int wonListContext, int givenListContext,
                        int wonMessageContext, int givenMessageContext, char* out, std::size_t capacity);

// The three steps that grade a change of an evaluation term.
struct TermSteps {
  std::int16_t slight;
  std::int16_t clear;
  std::int16_t large;
};
// How one evaluation term of the side and of the opponent changed over a line.
char* GenericDeltaStr(std::int16_t sideBefore, std::int16_t sideAfter, std::int16_t opponentBefore,
                      std::int16_t opponentAfter, std::uint8_t colour, int mode, unsigned riseMessage,
                      unsigned fallMessage, const char* sidePrefix, const char* opponentPrefix, TermSteps steps,
                      char* out, std::size_t capacity);
