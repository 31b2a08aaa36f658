// The files of a message unit. NAME.CEL holds the message count N, the
// first cell of each message (kNoCell when it has none) and then the cells,
// 13 bytes each, packed; NAME.STR is the pool of NUL-terminated 8-bit
// phrases the cells point into. Both are little-endian.
//
// A message's cells form three kinds of chains: from its first cell, the
// selector-1 chain links one cell per selector-1 value; from each of those,
// the selector-2 chain links one cell per selector-2 value; from a cell
// found so, the alternative chain links the other wordings of the same
// phrase (the cell's alternative count says how many there are in all).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kMessageCountSize = 2;
inline constexpr std::size_t kFirstCellEntrySize = 2;

// A link or a first cell that leads nowhere.
inline constexpr std::uint16_t kNoCell = 0xFFFF;
// The phrase offset of a cell without a phrase. Offsets are 32 bits wide, so
// a unit's compiler never places a phrase at this offset.
inline constexpr std::uint32_t kNoPhrase = 0xFFFF;
// Cells are numbered below kNoCell, and so are messages.
inline constexpr std::size_t kMostCells = kNoCell;
inline constexpr std::size_t kMostMessages = 0xFFFF;

// One cell, in host order.
struct MessageCell {
  std::uint8_t selector1 = 0;
  std::uint8_t selector2 = 0;
  std::uint8_t alternatives = 0;  // wordings in the alternative chain from here
  std::uint32_t phraseOffset = kNoPhrase;
  std::uint16_t nextAlternative = kNoCell;
  std::uint16_t nextSelector1 = kNoCell;  // same message, another selector-1 value
  std::uint16_t nextSelector2 = kNoCell;  // same selector-1 value, another selector-2 value
};

// Field offsets of a cell in the file.
namespace cell_field {
inline constexpr std::size_t kSelector1 = 0;
inline constexpr std::size_t kSelector2 = 1;
inline constexpr std::size_t kAlternatives = 2;
inline constexpr std::size_t kPhraseOffset = 3;
inline constexpr std::size_t kNextAlternative = 7;
inline constexpr std::size_t kNextSelector1 = 9;
inline constexpr std::size_t kNextSelector2 = 11;
inline constexpr std::size_t kEnd = 13;
}  // namespace cell_field

inline constexpr std::size_t kCellSize = 13;
static_assert(cell_field::kEnd == kCellSize, "a cell is 13 packed bytes");
static_assert(cell_field::kPhraseOffset + 4 == cell_field::kNextAlternative);
static_assert(cell_field::kNextSelector2 + 2 == cell_field::kEnd);

// The cell stored at `at` (kCellSize bytes), and the cell written there.
MessageCell readMessageCell(const std::uint8_t* at);
void writeMessageCell(const MessageCell& cell, std::uint8_t* at);
