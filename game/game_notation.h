// The texts of a game's positions and moves: the FEN text of a position and
// the notation in which the game's move texts are written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "game_record.h"

// Room for any FEN text BoardToForsythe writes, with its NUL.
inline constexpr std::size_t kForsytheTextSize = 128;

// Writes the FEN text of the position into text (capacity bytes, the text
// cut to fit): placement, side to move (white for 0x10), castling rights,
// en-passant square, a half-move clock of 0 and moveNumber. The piece
// letters are English when english is not 0, else those of the current
// notation language. Returns text; null for a null board or text or a
// capacity of 0.
char* BoardToForsythe(const Board88Type* board, std::uint8_t side, int moveNumber, char* text, std::size_t capacity,
                      int english);

// The move number of the game's current position as its FEN text gives it:
// the start position's move number (at least 1) plus the number of Black's
// moves made since the start position. 0 for a null game.
int gameForsytheMoveNumber(tag_GAME* game);

// Makes the piece letters of all move and position texts English for its
// lifetime (when english is true), then puts back the language before.
class EnglishPieceLetters {
 public:
  explicit EnglishPieceLetters(bool english = true);
  ~EnglishPieceLetters();
  EnglishPieceLetters(const EnglishPieceLetters&) = delete;
  EnglishPieceLetters& operator=(const EnglishPieceLetters&) = delete;

 private:
  int previous_;
};

// Makes the game's move texts be written in another notation: every move's
// cached text is emptied (each is made again when next asked for) and the
// game's notation set. Returns 0; -1 for a null game.
int gameChangeNotation(tag_GAME* game, int notation);
