// The readable table of the built-in chess sets (board/data/sets/sets.txt)
// and the four archive items made from it. One set a line: its kind
// ("board", "pieces" or "sounds") and tab-separated KEY=VALUE fields; "#"
// starts a comment line. Lists inside a value are separated by ",".
//
//   all kinds:    name
//   board/pieces: class (2D, fixed, 3D), size (large, small, micro),
//                 category (classic, flat, fancy), rooms (room names or
//                 "all"), main, preview
//   board:        view (rotation, tilt, distance), centre (x, y), square
//                 (the board size S), highlight (light, dark palette
//                 entries), coordinates (4 names), lights (4 names),
//                 pieces (preferred piece set), coordinate_offsets (x, y,
//                 x, y), light_offset (x, y)
//   pieces:       cell (width, height), cursor, board (preferred board),
//                 sounds (sound set), perspective (1: seventeen views)
//   sounds:       sounds (8 item names: white move, black move, check,
//                 checkmate, capture, castling, promotion, draw)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chess_sets.h"

struct SetTable {
  std::vector<tag_BOARD> boards;
  std::vector<tag_PIECE_SET> pieces;
  std::vector<tag_SOUNDSET> sounds;
};

// The table of the UTF-8 text (its names become the game's 8-bit text);
// false with a message naming the line when a line is not understood.
bool parseSetTable(const std::string& text, SetTable& table, std::string& error);
// The four archive items, little-endian: "ChessSetHeader.bin",
// "BoardData.bin", "PieceData.bin", "SoundData.bin" (name, bytes).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> setTableItems(const SetTable& table);
// One line a set, as the sets are loaded and listed: kind, index, class
// word, low flag bits, rooms mask (decimal) and name (UTF-8), tab-separated.
std::string setListLine(const char* kind, int index, std::uint32_t flags, std::uint32_t rooms, const char* name);
