/*
 * Translates one packed 13-byte cell between its little-endian bytes in a unit file and a
 * host-order struct, field by field, so neither struct padding nor the machine's byte order
 * reaches the file.
 */
#include "message_unit_format.h"

#include "opening_book_file.h"

MessageCell readMessageCell(const std::uint8_t* at) {
  MessageCell cell;
  cell.selector1 = at[cell_field::kSelector1];
  cell.selector2 = at[cell_field::kSelector2];
  cell.alternatives = at[cell_field::kAlternatives];
  cell.phraseOffset = loadLittle32(at + cell_field::kPhraseOffset);
  cell.nextAlternative = loadLittle16(at + cell_field::kNextAlternative);
  cell.nextSelector1 = loadLittle16(at + cell_field::kNextSelector1);
  cell.nextSelector2 = loadLittle16(at + cell_field::kNextSelector2);
  return cell;
}

// Mirrors readMessageCell field for field; at needs room for kCellSize bytes, and all of them are
// written.
void writeMessageCell(const MessageCell& cell, std::uint8_t* at) {
  at[cell_field::kSelector1] = cell.selector1;
  at[cell_field::kSelector2] = cell.selector2;
  at[cell_field::kAlternatives] = cell.alternatives;
  storeLittle32(at + cell_field::kPhraseOffset, cell.phraseOffset);
  storeLittle16(at + cell_field::kNextAlternative, cell.nextAlternative);
  storeLittle16(at + cell_field::kNextSelector1, cell.nextSelector1);
  storeLittle16(at + cell_field::kNextSelector2, cell.nextSelector2);
}
