// One-position texts: an ASCII board diagram (eight lines of squares, each
// a colour letter and a piece letter or two hyphens) or a FEN line, read
// from a file into a board and written from a game's position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board88.h"
#include "game_record.h"

// File kinds of position texts.
inline constexpr int kFileKindASCIIBoard = 9;
inline constexpr int kFileKindFEN = 10;

// Position text files hold 8 to 2,047 bytes.
inline constexpr long long kPositionTextMinimum = 8;
inline constexpr long long kPositionTextMaximum = 2047;

// Line errors of an ASCII board (the message of error e is string 324 + e).
inline constexpr int kBoardLineBadCharacter = 1;
inline constexpr int kBoardLineNotEnded = 2;
inline constexpr int kBoardLineTooShort = 3;
inline constexpr int kBoardSquareBadColour = 4;
inline constexpr int kBoardSquareBadPiece = 5;
inline constexpr int kBoardSquareHalfEmpty = 6;

// Reads an ASCII board text into board: 0, or a line error with the line's
// number (from 1) in line. "W" and "B" are colour letters in every language
// (as the program writes them); the current language's colour letters and
// its piece letters are read too.
int ReadASCIIBoard(const std::string& text, Board88Type& board, int& line);
// The findings that make a position unusable, as string numbers in their
// order: pawns on the back ranks, king counts, more than 8 pawns or 16 men,
// more promoted pieces than missing pawns.
std::vector<int> PositionFindings(const Board88Type& board);

// Reads the position text file (the game's name of it) of format 9 or 10
// into board; FEN also gives the side to move and the move number. Every
// failure is shown (messages through the game's services). True on success.
bool ImportBoard(const char* name, Board88Type* board, int format, std::uint8_t* side, int* moveNumber);

// Writes board as a position text of kind 9 or 10 (the game gives the side
// to move, and gameForsytheMoveNumber the move number) to the file, replacing it whole: 0, 303 (not
// created) or 305 (not written).
int ExportGame(const char* name, tag_GAME* game, const Board88Type* board, int kind);
