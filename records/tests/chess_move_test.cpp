/*
 * Checks the move record both as an object in memory that owns its annotation texts and in its
 * stored form of 64 bytes. MVcreateMoveCopy and MVdelMove work as a pair: each record made by the
 * first is released once by the second. The storage tests compare the written bytes with a layout
 * spelled out by hand, then load them into a record filled with other values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "chess_move.h"

namespace {

// Allocated with malloc because the text is given to a record, and MVdelMove releases it from
// there.
char* ownedText(const char* text) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

TEST(ChessMoveRecord, CopyOwnsItsTexts) {
  CHESSMOVE move{};
  move.from = 100;
  move.to = 68;
  move.flags = moveflags::kCheck;
  move.moveTime = 1234;
  std::strcpy(move.notation, "e4+");
  char comment[] = "a fine move";
  char empty[] = "";
  // These texts are local arrays, so move itself must not go to MVdelMove; only the copy does.
  move.annotations[0] = comment;
  move.annotations[3] = empty;

  CHESSMOVE* copy = MVcreateMoveCopy(&move);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->from, 100);
  EXPECT_EQ(copy->moveTime, 1234u);
  EXPECT_STREQ(copy->notation, "e4+");
  ASSERT_NE(copy->annotations[0], nullptr);
  EXPECT_NE(copy->annotations[0], comment);
  EXPECT_STREQ(copy->annotations[0], "a fine move");
  EXPECT_EQ(copy->annotations[3], nullptr);  // an empty text is not copied
  EXPECT_EQ(copy->annotations[1], nullptr);
  MVdelMove(copy);

  CHESSMOVE* blank = MVcreateMoveCopy(nullptr);
  ASSERT_NE(blank, nullptr);
  // The comparison takes in the whole record, padding included.
  const std::vector<unsigned char> zeros(sizeof(CHESSMOVE), 0);
  EXPECT_EQ(std::memcmp(blank, zeros.data(), sizeof(CHESSMOVE)), 0);
  blank->annotations[2] = ownedText("freed with the record");
  MVdelMove(blank);
  MVdelMove(nullptr);
}

TEST(ChessMoveRecord, CompareSquaresAndFlags) {
  CHESSMOVE a{};
  a.from = 20;
  a.to = 4;
  a.flags = moveflags::kPromotion | 1;
  CHESSMOVE b = a;
  b.moveTime = 99;  // other fields are not compared
  EXPECT_EQ(MVcmpMoves(&a, &b), 1);
  // The promotion flag is still set in both; only the low bits differ, 1 against 4, and that must
  // be enough to make the moves unequal.
  b.flags = moveflags::kPromotion | 4;  // another promotion piece
  EXPECT_EQ(MVcmpMoves(&a, &b), 0);
  EXPECT_EQ(MVcmpMoves(&a, nullptr), 0);
  EXPECT_EQ(MVcmpMoves(nullptr, nullptr), 0);
}

TEST(ChessMoveRecord, StoredFormIsLittleEndianAt64Bytes) {
  CHESSMOVE move{};
  move.from = 0x64;
  move.to = 0x44;
  move.reserved1[0] = 0xA1;
  move.reserved1[1] = 0xA2;
  char comment[] = "not stored here";
  move.annotations[0] = comment;
  std::strcpy(move.notation, "e4");
  move.moveTime = 0x01020304;
  move.repSignature = 0x11223344;
  move.flags = 0x0180;
  move.prevCastling = 15;
  move.prevEnPassant = 255;
  move.capturedSquare = 0x44;
  move.capturedPiece = 0x25;
  move.reserved3[0] = 0xB1;
  move.reserved3[1] = 0xB2;
  move.mentorEval = 0xDEADBEEF;

  std::uint8_t stored[kStoredChessMoveSize];
  storeChessMove(move, stored);
  // The rest starts as zero, so bytes 4 to 23 must be stored as zeros even though an annotation is
  // set.
  std::uint8_t expected[kStoredChessMoveSize] = {0x64, 0x44, 0xA1, 0xA2};
  std::memcpy(expected + 24, "e4", 2);
  const std::uint8_t tail[] = {0x04, 0x03, 0x02, 0x01, 0x44, 0x33, 0x22, 0x11, 0x80, 0x01,
                               15,   255,  0x44, 0x25, 0xB1, 0xB2, 0xEF, 0xBE, 0xAD, 0xDE};
  std::memcpy(expected + 44, tail, sizeof tail);
  EXPECT_EQ(std::memcmp(stored, expected, sizeof stored), 0);

  CHESSMOVE loaded;
  // The filler shows up any field the loader fails to set, above all the text pointers.
  std::memset(&loaded, 0x5A, sizeof loaded);
  loadChessMove(stored, loaded);
  for (char* text : loaded.annotations) EXPECT_EQ(text, nullptr);
  EXPECT_STREQ(loaded.notation, "e4");
  EXPECT_EQ(loaded.moveTime, move.moveTime);
  EXPECT_EQ(loaded.repSignature, move.repSignature);
  EXPECT_EQ(loaded.flags, move.flags);
  EXPECT_EQ(loaded.capturedPiece, move.capturedPiece);
  EXPECT_EQ(loaded.reserved3[1], 0xB2);
  EXPECT_EQ(loaded.mentorEval, move.mentorEval);
}

TEST(ChessMoveRecord, LoadedNotationIsAlwaysTerminated) {
  std::uint8_t stored[kStoredChessMoveSize] = {};
  // Fills the stored notation to its last byte with no terminator, so the loader has to give up
  // one character for it.
  std::memset(stored + 24, 'x', kMoveNotationSize);
  CHESSMOVE loaded;
  loadChessMove(stored, loaded);
  EXPECT_EQ(std::strlen(loaded.notation), static_cast<std::size_t>(kMoveNotationSize - 1));
}

}  // namespace
