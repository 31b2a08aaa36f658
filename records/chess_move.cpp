/*
 * Copies, frees, compares and serialises move records. A plain struct assignment would leave two
 * records pointing at the same annotation texts, so copies go through MVcopyMoveInto, which gives
 * the new record its own. The stored form is written and read field by field at fixed offsets,
 * which keeps it independent of the pointer size and padding of the in-memory struct.
 */
#include "chess_move.h"

#include <cstring>

#include "game_allocator.h"
#include "stored_numbers.h"

namespace {

// Offsets of the stored record.
constexpr std::size_t kFromOffset = 0;
constexpr std::size_t kToOffset = 1;
constexpr std::size_t kReserved1Offset = 2;
constexpr std::size_t kAnnotationSlotsOffset = 4;
constexpr std::size_t kAnnotationSlotSize = 4;
// Five 4-byte slots starting at 4 end at 24; the slots stay 4 bytes wide whatever size a pointer
// has in memory.
constexpr std::size_t kNotationOffset = kAnnotationSlotsOffset + kMoveAnnotationCount * kAnnotationSlotSize;
constexpr std::size_t kMoveTimeOffset = kNotationOffset + kMoveNotationSize;
constexpr std::size_t kRepSignatureOffset = kMoveTimeOffset + 4;
constexpr std::size_t kFlagsOffset = kRepSignatureOffset + 4;
constexpr std::size_t kUndoBytesOffset = kFlagsOffset + 2;   // castling, en passant, captured square and piece
constexpr std::size_t kReserved3Offset = kUndoBytesOffset + 4;
constexpr std::size_t kMentorEvalOffset = kReserved3Offset + 2;
// Saved games depend on these positions: a changed annotation count or notation size would shift
// every later field, and stops the build here instead.
static_assert(kNotationOffset == 24 && kMoveTimeOffset == 44 && kFlagsOffset == 52 && kMentorEvalOffset == 60);
static_assert(kMentorEvalOffset + 4 == kStoredChessMoveSize);

}  // namespace

bool MVcopyMoveInto(CHESSMOVE& copy, const CHESSMOVE& move) {
  // Overwrites the pointers in copy without freeing them, so copy must own no texts on entry.
  copy = move;
  for (int i = 0; i < kMoveAnnotationCount; ++i) {
    const char* text = move.annotations[i];
    copy.annotations[i] = nullptr;
    if (!text || !*text) continue;
    copy.annotations[i] = gameCopyText(text);
    if (!copy.annotations[i]) {
      MVfreeAnnotations(copy);
      return false;
    }
  }
  return true;
}

CHESSMOVE* MVcreateMoveCopy(const CHESSMOVE* move) {
  auto* copy = static_cast<CHESSMOVE*>(gameAllocate(sizeof(CHESSMOVE)));
  // With a null source the block is returned as allocated, so the all-zero record comes from the
  // allocator's zero filling.
  if (!copy || !move) return copy;
  if (MVcopyMoveInto(*copy, *move)) return copy;
  gameRelease(copy);
  return nullptr;
}

void MVfreeAnnotations(CHESSMOVE& move) {
  for (char*& text : move.annotations) {
    gameRelease(text);
    text = nullptr;
  }
}

void MVdelMove(CHESSMOVE* move) {
  if (!move) return;
  // The texts go first, because their pointers live inside the record being released.
  MVfreeAnnotations(*move);
  gameRelease(move);
}

CHESSMOVE* MVaddAnno(CHESSMOVE* move, const char* text, int index) {
  if (!move || index < 0 || index >= kMoveAnnotationCount) return nullptr;
  char* copy = nullptr;
  if (text && *text) {
    // Copying before the release keeps the old text when memory runs out, and lets a caller pass
    // the annotation's own current text.
    copy = gameCopyText(text);
    if (!copy) return nullptr;
  }
  gameRelease(move->annotations[index]);
  move->annotations[index] = copy;
  return move;
}

int MVcmpMoves(const CHESSMOVE* a, const CHESSMOVE* b) {
  // Two null moves do not count as equal. The flags tell promotions on the same squares apart:
  // 0x0041 (queen) differs from 0x0044 (knight).
  return a && b && a->from == b->from && a->to == b->to && a->flags == b->flags;
}

void storeChessMove(const CHESSMOVE& move, std::uint8_t* out) {
  // Nothing below writes the annotation slots, so this fill is what makes them 0.
  std::memset(out, 0, kStoredChessMoveSize);
  out[kFromOffset] = move.from;
  out[kToOffset] = move.to;
  std::memcpy(out + kReserved1Offset, move.reserved1, 2);
  std::memcpy(out + kNotationOffset, move.notation, kMoveNotationSize);
  storeLittle32(out + kMoveTimeOffset, move.moveTime);
  storeLittle32(out + kRepSignatureOffset, move.repSignature);
  storeLittle16(out + kFlagsOffset, move.flags);
  out[kUndoBytesOffset + 0] = move.prevCastling;
  out[kUndoBytesOffset + 1] = move.prevEnPassant;
  out[kUndoBytesOffset + 2] = move.capturedSquare;
  out[kUndoBytesOffset + 3] = move.capturedPiece;
  std::memcpy(out + kReserved3Offset, move.reserved3, 2);
  storeLittle32(out + kMentorEvalOffset, move.mentorEval);
}

void loadChessMove(const std::uint8_t* in, CHESSMOVE& move) {
  // Drops the old annotation pointers without freeing them; a record that owns texts needs
  // MVfreeAnnotations first.
  move = CHESSMOVE{};
  move.from = in[kFromOffset];
  move.to = in[kToOffset];
  std::memcpy(move.reserved1, in + kReserved1Offset, 2);
  std::memcpy(move.notation, in + kNotationOffset, kMoveNotationSize);
  // Stored bytes may lack a terminator; a notation filling all 20 bytes loses its last one.
  move.notation[kMoveNotationSize - 1] = '\0';
  move.moveTime = loadLittle32(in + kMoveTimeOffset);
  move.repSignature = loadLittle32(in + kRepSignatureOffset);
  move.flags = loadLittle16(in + kFlagsOffset);
  move.prevCastling = in[kUndoBytesOffset + 0];
  move.prevEnPassant = in[kUndoBytesOffset + 1];
  move.capturedSquare = in[kUndoBytesOffset + 2];
  move.capturedPiece = in[kUndoBytesOffset + 3];
  std::memcpy(move.reserved3, in + kReserved3Offset, 2);
  move.mentorEval = loadLittle32(in + kMentorEvalOffset);
}
