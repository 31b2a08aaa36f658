// Diagram commands: board effects embedded in teaching and annotation texts
// in braces ("{H:e4}", "{A:We2e4}", "{C}" ...), carried out by the narrated
// lesson player while the text is spoken and removed by plain displays.
// Squares are algebraic names run together, piece letters always English,
// colours "W" and "B".
//
// Each builder writes its command into out (capacity bytes; it is emptied
// first and never written past) and returns out; the caller appends it.
#pragma once

#include <cstddef>
#include <cstdint>

// Arrow colour characters.
inline constexpr char kArrowWhite = 'W';
inline constexpr char kArrowBlack = 'B';
inline constexpr char kArrowOwnPieces = 1;  // the arrows of the own-piece list sentence

// A non-zero track argument marks that kind of overlay as active, so that
// eDiagramClearActive removes it again.
char* eDiagramHighlightSquare(int square, int track, char* out, std::size_t capacity);
// squares: a square-list text (names run together).
char* eDiagramHighlightSquareList(const char* squares, int track, char* out, std::size_t capacity);
// The squares of one file from row firstRow to row lastRow, in row order.
char* eDiagramHighlightCol(int file, int firstRow, int lastRow, int track, char* out, std::size_t capacity);
// piece: colour and kind as on the board.
char* eDiagramGhostPiece(std::uint8_t piece, int square, int track, char* out, std::size_t capacity);
char* eDiagramShowPiece(std::uint8_t piece, int square, char* out, std::size_t capacity);
char* eDiagramClearSquare(int square, int ignored, char* out, std::size_t capacity);
char* eDiagramArrow(int from, int to, char colour, int track, char* out, std::size_t capacity);
char* eDiagramSlidePiece(int from, int to, char* out, std::size_t capacity);
char* eDiagramDelay(int delay, char* out, std::size_t capacity);
char* eDiagramVoiceDelay(int delay, char* out, std::size_t capacity);
// "{C}", "{O}" and "{R}" for the active highlights, ghosts and arrows; with
// reset the three kinds become inactive.
char* eDiagramClearActive(int reset, char* out, std::size_t capacity);
void eDiagramResetState();
