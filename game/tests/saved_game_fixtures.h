// Fixtures of saved games in the versions that only older programs wrote,
// built here from the stored layouts, and the little-endian bytes of the
// players and moves they hold.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chess_rules.h"
#include "saved_game_test_support.h"

namespace savedgametest {

// The header of versions 4 to 6.
struct OldHeader {
  // Decides which fields `oldHeader` writes: the title only in version 4, the round and the clocks
  // only in version 6.
  int version = 4;
  std::string title = "Stored title";
  std::string white = "Alice";
  std::int8_t whiteType = 0;
  std::string black = "Bob";
  std::int8_t blackType = 1;
  std::string site = "Delft";
  std::string event = "Open";
  std::string date = "5-6-1999";
  std::string scoring = "Swiss";
  std::string round = "3";
  // Only the first two characters are stored, "1-" for a white win.
  std::string result = "1-0";
  // Nine words, the first being the clock's kind. The parentheses matter: `{9}` would make one
  // word of value 9.
  std::vector<std::uint32_t> whiteClock = std::vector<std::uint32_t>(9);
  std::vector<std::uint32_t> blackClock = std::vector<std::uint32_t>(9);
};

// The sizes follow from the fields: version 5 takes 34 + 66 + 200 + 2 = 302 bytes, version 4 has
// 80 more for its title, and version 6 takes 388 with round, padding and clocks.
inline StoredBytes oldHeader(const OldHeader& header) {
  StoredBytes bytes;
  bytes.field("an older program's banner", 32).u8(26).u8(static_cast<std::uint8_t>(header.version));
  const bool v4 = header.version == 4;
  if (v4) bytes.field(header.title, 80);
  bytes.field(header.white, 32).u8(static_cast<std::uint8_t>(header.whiteType));
  bytes.field(header.black, 32).u8(static_cast<std::uint8_t>(header.blackType));
  bytes.field(header.site, 50).field(header.event, 50).field(header.date, 20).field(header.scoring, 79).u8(0);
  if (header.version == 6) bytes.field(header.round, 12);
  bytes.chars(header.result.substr(0, 2));
  if (header.version == 6) {
    bytes.zeros(2);
    for (std::uint32_t word : header.whiteClock) bytes.u32(word);
    for (std::uint32_t word : header.blackClock) bytes.u32(word);
  }
  return bytes;
}

// Sets all three promotion bits; 0 would not do for "none", as it is a value of the field too.
constexpr int kNoPromotion = 7;

// A packed move of versions 4 to 6.
inline StoredBytes& packedMove(StoredBytes& bytes, const char* from, const char* to, std::uint16_t time, bool comment = false,
                        int promotion = kNoPromotion) {
  const int fromSquare = squareOf(from);
  const int toSquare = squareOf(to);
  // Bits 0-2 and 3-5 hold the target's file and row, 6-8 and 9-11 the origin's, 12-14 the
  // promotion, 15 the comment mark. Rows count from rank 8, so e2e4 packs to 0x7D24, or 0xFD24
  // with a comment, whose text the caller must append next.
  const auto packed = static_cast<std::uint16_t>((toSquare & 7) | (toSquare >> 4) << 3 | (fromSquare & 7) << 6 |
                                                 (fromSquare >> 4) << 9 | promotion << 12 | (comment ? 0x8000 : 0));
  return bytes.u16(packed).u16(time);
}

// The four comment blocks of version 6 (an empty text is not stored).
inline StoredBytes& commentBlocks(StoredBytes& bytes, const std::string& user, const std::string& analysis,
                           const std::string& automatic, const std::string& hidden) {
  // The order is part of the format: a block with another tag in its place makes the load fail.
  const std::pair<const char*, const std::string*> blocks[] = {
      {"USER", &user}, {"ANAL", &analysis}, {"AUTO", &automatic}, {"HIDE", &hidden}};
  for (const auto& [tag, text] : blocks) {
    // This word says whether a text follows; it is not a length, as the text ends with its NUL.
    bytes.chars(tag).u32(text->empty() ? 0 : 1);
    if (!text->empty()) bytes.terminated(*text);
  }
  return bytes;
}

// Stands where a set-up position has its side to move, and no squares follow it.
constexpr std::uint8_t kStandardStart = 255;

// The body's start: no game comment, the standard position, the counts.
inline StoredBytes& standardStart(StoredBytes& bytes, std::int16_t count, std::int16_t index, bool comment = false) {
  // With `comment` set the caller must append the game's text next. A `count` of -1, stored as
  // 0xFFFF, announces the stream of 'M', 'T' and 'X' records instead of a plain list.
  return bytes.u8(comment ? 1 : 0).u8(kStandardStart).u16(static_cast<std::uint16_t>(count)).u16(
      static_cast<std::uint16_t>(index));
}

// Version 7: a 784-byte block, four texts, the players and clocks of that
// version, 60-byte moves.
inline StoredBytes version7(const std::vector<std::uint8_t>& board) {
  StoredBytes bytes;
  bytes.field("Seven", 32).u8(26).u8(7).field("", 4).field("Version seven", 128);
  bytes.padTo(784).textEntry("first").textEntry("").textEntry("third").textEntry("");
  bytes.u8(7).u32(0x100);
  // White comes first. The third word, 40 + role, makes the user data differ: 41 for White, 40 for
  // Black.
  for (const auto& [type, role, name] : {std::tuple{1, 1, "Deep"}, std::tuple{0, 0, "Carla"}})
    bytes.u32(type).u32(role).u32(40 + role).field(name, 260).u32(99);
  bytes.zeros(5168);
  // Consecutive values show which word a reader took: 107 is White's word 7, 208 Black's word 8.
  for (std::uint32_t base : {100u, 200u}) {
    for (std::uint32_t word = 0; word < 11; ++word) bytes.u32(base + word);
  }
  // The last word is the index of the current move, 1.
  bytes.zeros(8).u32(kResultBlackWon).u8(board88::kWhite).append(board).zeros(128).u32(1);
  return bytes;
}

inline StoredBytes& moveV7(StoredBytes& bytes, const char* from, const char* to, std::uint32_t time, std::uint32_t links,
                    const std::string& comment = "") {
  bytes.u8(static_cast<std::uint8_t>(squareOf(from))).u8(static_cast<std::uint8_t>(squareOf(to))).zeros(2 + 16);
  bytes.field("Nf3", 20).u32(time).u32(0xABCD).u16(0).zeros(4).zeros(6);
  bytes.textEntry(comment).textEntry("").textEntry("").textEntry("");
  // Bit 1 says that an alternative follows and bit 2 a continuation; with 3 the alternative's
  // record comes first. The caller ends the moves with `u32(4)`.
  return bytes.u32(links);
}

inline std::vector<std::uint8_t> initialBoard() {
  Board88Type board;
  eSetupInitialBoard(board);
  return std::vector<std::uint8_t>(board.cell, board.cell + 128);
}

}  // namespace savedgametest
