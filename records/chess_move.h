// The move record of the game model and the chess library, with the owned
// annotation texts, and its 64-byte stored form (little-endian) of saved games.
#pragma once

#include <cstddef>
#include <cstdint>

// Bits of CHESSMOVE::flags as the chess library sets them.
namespace moveflags {
inline constexpr std::uint16_t kPromotionKindMask = 0x0007;  // 1 queen, 2 rook, 3 bishop, 4 knight
inline constexpr std::uint16_t kEnPassant = 0x0008;          // always with kCapture
inline constexpr std::uint16_t kCastleQueenSide = 0x0010;
inline constexpr std::uint16_t kCastleKingSide = 0x0020;
inline constexpr std::uint16_t kCastle = kCastleQueenSide | kCastleKingSide;
inline constexpr std::uint16_t kPromotion = 0x0040;
inline constexpr std::uint16_t kCheck = 0x0080;
inline constexpr std::uint16_t kCapture = 0x0100;
inline constexpr std::uint16_t kLeavesKingAttacked = 0x0200;
inline constexpr std::uint16_t kMate = 0x0400;                // always with kCheck
inline constexpr std::uint16_t kIllegal = 0xFFFF;              // the whole word
}  // namespace moveflags

inline constexpr int kMoveAnnotationCount = 5;   // 0 user comment, 1 automatic annotation,
                                                 // 2 analysis, 3 hidden text, 4 advice
inline constexpr int kMoveNotationSize = 20;

// The in-memory record. The annotation texts are owned, NUL-terminated and
// come from the game allocator (gameAllocate, gameCopyText); null means none.
struct CHESSMOVE {
  std::uint8_t from;
  std::uint8_t to;
  std::uint8_t reserved1[2];
  char* annotations[kMoveAnnotationCount];
  char notation[kMoveNotationSize];
  std::uint32_t moveTime;
  std::uint32_t repSignature;
  std::uint16_t flags;
  std::uint8_t prevCastling;
  std::uint8_t prevEnPassant;
  std::uint8_t capturedSquare;
  std::uint8_t capturedPiece;
  std::uint8_t reserved3[2];
  // The record's last field: a tag owned by whoever builds a move list
  // (0xFFFFFFFF as generated); in a game's move tree the blunder monitor's verdict.
  std::uint32_t mentorEval;
};

// A new record: all zero for a null source, else a copy with its own copies of
// the non-empty annotation texts (empty ones become null). Null when memory
// runs out; nothing is left allocated then.
CHESSMOVE* MVcreateMoveCopy(const CHESSMOVE* move);
// Copies the record into copy with its own copies of the non-empty
// annotation texts; false (copy holding no texts) when memory runs out.
bool MVcopyMoveInto(CHESSMOVE& copy, const CHESSMOVE& move);
// Frees the annotation texts of a record held by the caller and sets them
// to null.
void MVfreeAnnotations(CHESSMOVE& move);
// Frees the annotation texts and the record; a null move is ignored.
void MVdelMove(CHESSMOVE* move);
// Replaces annotation index (0-4) by an owned copy of the text; a null or
// empty text just frees it. The move, or null (the old text kept) for a
// bad index or when memory runs out.
CHESSMOVE* MVaddAnno(CHESSMOVE* move, const char* text, int index);
// 1 when both moves exist and their from square, to square and flags are equal.
int MVcmpMoves(const CHESSMOVE* a, const CHESSMOVE* b);

// The stored form: 64 bytes, little-endian, the annotation slots written as 0
// and ignored on reading (the texts are stored elsewhere by the file formats).
inline constexpr std::size_t kStoredChessMoveSize = 64;
void storeChessMove(const CHESSMOVE& move, std::uint8_t* out);
// Reads a stored record into move; the annotation pointers become null.
void loadChessMove(const std::uint8_t* in, CHESSMOVE& move);
