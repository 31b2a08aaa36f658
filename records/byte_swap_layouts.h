// The stored layouts behind the byte-swap templates, each written once as a
// walk over its fields. A walk is CByteSwap::Cursor for the templates
// themselves; any class with the cursor's operations (Raw, Fields16,
// Fields32, Field16Value, Field32Value, Nested, Address) can walk the same
// layouts, which is how the tests see which bytes a template converts.
#pragma once

#include <cstdint>

#include "byte_swap_templates.h"

namespace recordlayout {

// The layouts shared by several records.

template <class Walk>
void* chessMove(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(1).Raw(1).Raw(2);  // from, to, reserved1
  walk.Raw(5 * 4);            // the five annotation slots
  walk.Raw(20);               // notation
  walk.Fields32(2);           // moveTime, repSignature
  walk.Fields16();            // flags
  walk.Raw(4).Raw(2);         // the four undo bytes, reserved3
  walk.Fields32();            // mentorEval
  return walk.Address();
}

template <class Walk>
void* enginePost(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(8).Fields32(4).Raw(2048);  // depthText; ply, score, time, nodes; pv
  return walk.Address();
}

template <class Walk>
void* engineStat(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields32(5).Raw(2048);  // time, nodes, depth, movesLeft, totalMoves; currentMove
  return walk.Address();
}

// Eleven converted words: _TIME_CONTROL and its version-7 form.
template <class Walk>
void* timeControl(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields32(11);
  return walk.Address();
}

template <class Walk>
void* personality(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(32).Raw(4);  // banner; signature and its padding
  walk.Fields32(7);     // version ... benchmark
  walk.Fields32(30);    // the parameter words
  walk.Fields32(2);     // sex, ageGroups
  walk.Raw(260).Raw(32).Raw(100).Raw(1000).Raw(1000).Raw(260).Raw(260);  // the texts
  return walk.Address();
}

// A point: two 32-bit coordinates.
template <class Walk>
void* point(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields32(2);
  return walk.Address();
}

// Records made of converted words only.
template <class Walk, unsigned long kWords>
void* words32(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields32(kWords);
  return walk.Address();
}

template <class Walk>
void* word16(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields16();
  return walk.Address();
}

// Records of raw bytes only.
template <class Walk, unsigned long kBytes>
void* rawBytes(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(kBytes);
  return walk.Address();
}

// The game's players.

template <class Walk>
void* player(void* record, long depth) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(260);      // name
  walk.Fields32(9);   // type, role, userData, the four clock words, blindfold, hideName
  walk.Raw(4);        // personality slot
  walk.Nested(enginePost<Walk>, depth).Nested(engineStat<Walk>, depth);  // lastPost, lastStat
  walk.Nested(chessMove<Walk>, depth, 2);  // hintMove, preparedMove
  walk.Fields32();    // preparedSource
  walk.Raw(4);        // engine slot
  return walk.Address();
}

template <class Walk>
void* playerV8(void* record, long depth) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(260).Fields32(7).Raw(4);  // name; type ... blindfold; personality slot
  walk.Nested(enginePost<Walk>, depth).Nested(engineStat<Walk>, depth).Nested(chessMove<Walk>, depth);
  walk.Raw(4);  // engine slot
  return walk.Address();
}

template <class Walk>
void* playerV7(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields32(3).Raw(260).Fields32();  // type, role, userData; name; a word not read
  return walk.Address();
}

template <class Walk>
void* chessMoveV7(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(1).Raw(1).Raw(2);  // from, to, reserved
  walk.Raw(4 * 4).Raw(20);    // four annotation slots, notation
  walk.Fields32(2).Fields16();  // moveTime, repSignature, flags
  walk.Raw(4);                // the four undo bytes
  return walk.Address();
}

// Records of the other parts of the program.

template <class Walk>
void* completeMove(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields16().Raw(1);
  return walk.Address();
}

template <class Walk>
void* playerInfo(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(32).Raw(8).Fields32(2);
  return walk.Address();
}

// A comment of an opening book: a converted number of kNumberBytes bytes, a
// length byte, one more byte and the text of that length.
template <class Walk, unsigned long kNumberBytes>
void* bookComment(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  if constexpr (kNumberBytes == 4) walk.Fields32();
  else walk.Fields16();
  const std::uint8_t length = *static_cast<const std::uint8_t*>(walk.Address());
  walk.Raw(1).Raw(1).Raw(length);
  return walk.Address();
}

template <class Walk>
void* engineMessages(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  const std::uint16_t count = walk.Field16Value();
  walk.Fields16(count);
  return walk.Address();
}

template <class Walk>
void* messageEntry(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(1).Raw(1).Raw(1).Fields32().Fields16(3);  // the word starts at offset 3
  return walk.Address();
}

template <class Walk>
void* datFileHeader(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields32().Raw(16).Fields32(2).Raw(4);
  return walk.Address();
}

template <class Walk>
void* datFileItem(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(64).Raw(4).Fields32(3);  // name; address slot; three words
  return walk.Address();
}

template <class Walk>
void* tournament(void* record, long depth) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Fields32(15).Nested(timeControl<Walk>, depth).Raw(3 * 4);
  return walk.Address();
}

template <class Walk>
void* tournamentPlayer(void* record, long depth) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Nested(personality<Walk>, depth).Raw(32).Fields32(13);
  return walk.Address();
}

template <class Walk>
void* tournamentGame(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(1).Raw(1).Raw(2).Fields32();
  return walk.Address();
}

template <class Walk>
void* boardSet(void* record, long depth) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(32).Raw(128).Raw(128);     // three names
  walk.Fields32(15);
  walk.Raw(4 * 128).Raw(512).Raw(32);  // file names
  walk.Nested(point<Walk>, depth, 3);
  walk.Raw(128).Fields32(3);
  return walk.Address();
}

template <class Walk>
void* pieceSet(void* record, long) {
  if (record == nullptr) return nullptr;
  Walk walk(record);
  walk.Raw(32).Raw(128).Raw(128).Fields32(6).Raw(32).Raw(32).Fields32(3);
  return walk.Address();
}

// The header's counts, then the tables it points to. The name entries hold
// only text: there is nothing in them to convert.
template <class Walk>
void* chessSetHeader(void* record, long depth) {
  if (record == nullptr) return nullptr;
  const auto& header = *static_cast<const _CHESS_SET_HEADER*>(record);
  Walk walk(record);
  const std::uint32_t boards = walk.Field32Value();
  const std::uint32_t pieceSets = walk.Field32Value();
  walk.Fields32();  // the number of names
  walk.Raw(3 * 4);  // the stored slots
  if (header.boards != nullptr && boards != 0) Walk(header.boards).Nested(boardSet<Walk>, depth, boards);
  if (header.pieceSets != nullptr && pieceSets != 0)
    Walk(header.pieceSets).Nested(pieceSet<Walk>, depth, pieceSets);
  return walk.Address();
}

}  // namespace recordlayout
