// Text into positions and moves: the FEN reader, and matching of move text
// (whole words, or key by key while the user types) against a move list by
// writing every candidate in every level of its notation kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

// The piece letters of FEN text, whatever the notation language.
extern const char ForsytheSymbols[7];

// Longest FEN text accepted, in characters.
inline constexpr std::size_t kForsytheTextLimit = 1035;

// eForsytheToBoard's results.
inline constexpr int kForsytheOk = 0;
inline constexpr int kForsythePlacementError = 11;    // piece beyond the board, pawn on rank 1 or 8,
                                                      // a second king of a side, text too long
inline constexpr int kForsythePieceLetterError = 12;
inline constexpr int kForsytheSideError = 13;
inline constexpr int kForsytheCastlingRightError = 14;  // king or rook not on its initial square
inline constexpr int kForsytheCastlingLetterError = 15;
inline constexpr int kForsytheEnPassantError = 16;

// Fills board from FEN text, side with the side to move (16 or 32) and, when
// the text has the move-number fields, moveNumber. Returns 0 or an error code;
// the board then holds what was read up to the error. A missing field ends
// the reading successfully.
int eForsytheToBoard(const char* text, Board88Type& board, std::uint8_t& side, int& moveNumber);

// Letter case for matching typed text in a notation kind.
char CaseifyParseChar(char c, int kind);
char* eCaseifyParseStr(char* text, int kind);

// Matches text against the legal entries of list (count entries, written from
// board): exact, or as a prefix of some level's text. matched (count bytes,
// may be null) gets 1 for each match; *firstIndex the first match (count when
// none); *fullMatch whether text is the whole text of the last match at one
// of its levels ("exd" is whole for the capture exd5). With firstOnly the search stops at the first match. Returns the match count.
int FindMatchingMoves(const char* text, const Board88Type& board, const CHESSMOVE* list, int count, int kind,
                      std::uint8_t* matched, int* matchCount, bool firstOnly, int* firstIndex, bool exact,
                      int* fullMatch);
int eFindFirstMatchingMove(const char* text, const Board88Type& board, const CHESSMOVE* list, int count, int kind,
                           int* firstIndex);
int eFindMatchingMoves(const char* text, const Board88Type& board, const CHESSMOVE* list, int count, int kind,
                       std::uint8_t* matched, int* matchCount, int* firstIndex, int* fullMatch);

// Room for the squares text of eProcessMoveChar: every square's name once.
inline constexpr std::size_t kMatchSquaresSize = 129;

// Adds one typed key (8 backspace, 13 return) to text (capacity bytes, kept
// by the caller between keys) and reports the moves the text still matches.
// A key that matches nothing, or that text has no room for, is refused
// (*rejected = 1) and taken off again; return with several matches is refused
// unless they are the two castlings, when king-side castling is taken. With
// wantSquares, squares (kMatchSquaresSize bytes) receives the names of the
// matching moves' from and to squares in board order.
void eProcessMoveChar(char* text, std::size_t capacity, int key, const Board88Type& board, const CHESSMOVE* list,
                      int count, int kind, bool wantSquares, int* matchCount, char* squares, int* firstIndex,
                      int* fullMatch, int* rejected);
