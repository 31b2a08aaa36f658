// Position attributes and move attributes: which pieces hang, are pinned,
// skewered or trapped, which pawns are passed, isolated or about to promote,
// who can castle, and, for one move, what the move changed (threats, rescued
// and newly hanging pieces, new pins, mate threats, pawn structure...). The
// teaching texts, the coach and the annotator turn these records into words.
//
// Every function works on a copy of the caller's board and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board88.h"
#include "chess_move.h"

// Flag bits of one square's entry.
namespace boardattr {
inline constexpr std::uint16_t kVulnerable = 0x1;         // an enemy capture here wins material (king: in check)
inline constexpr std::uint16_t kFree = 0x2;               // some move of the piece exposes nothing
inline constexpr std::uint16_t kPinned = 0x4;             // a move exposes a piece worth at least as much
inline constexpr std::uint16_t kSkewered = 0x8;           // a move exposes a piece worth less
inline constexpr std::uint16_t kSaveable = 0x10;          // vulnerable without it: trapped
inline constexpr std::uint16_t kPassed = 0x20;
inline constexpr std::uint16_t kPromotionThreat = 0x40;   // pawn on its seventh rank that can advance or capture
inline constexpr std::uint16_t kIsolated = 0x80;
inline constexpr std::uint16_t kAttacked = 0x100;         // some enemy capture (not en passant) lands here
inline constexpr std::uint16_t kEnPassantTarget = 0x200;  // the pawn an enemy can take en passant
inline constexpr std::uint16_t kEnPassantGain = 0x400;    // ... and taking it wins material
}  // namespace boardattr

struct SquareAttrType {
  std::uint16_t flags;
  std::uint8_t attacker;  // enemy piece whose capture here wins material (the last found)
  std::uint8_t pinner;    // for pinned and skewered pieces: the enemy queen, rook or bishop
  std::uint8_t shielded;  // ... and the piece that a move would expose to it
};

// One entry per 0x88 index. The flags of the off-board entries 8, 9, 10 and 11
// hold 1 when white can castle king side, white queen side, black king side,
// black queen side (a legal castling move exists), else 0.
struct BoardAttrType {
  SquareAttrType entry[128];

  SquareAttrType& operator[](int square) { return entry[square]; }
  const SquareAttrType& operator[](int square) const { return entry[square]; }
};

inline constexpr int kCastleEntryWhiteKingSide = 8;
inline constexpr int kCastleEntryWhiteQueenSide = 9;
inline constexpr int kCastleEntryBlackKingSide = 10;
inline constexpr int kCastleEntryBlackQueenSide = 11;

// Capture classes of CharacterizeCapture; 1 and 2 win material.
inline constexpr int kCaptureWins = 1;         // the target is a king, or nothing can recapture
inline constexpr int kCaptureWinsTrade = 2;    // a recapture exists; the captured piece is worth more
inline constexpr int kCaptureEven = 4;
inline constexpr int kCaptureLoses = 8;

inline constexpr int kMoveAttrListSize = 7;

// Which lists of a MoveAttrType had to drop an entry (MoveAttrType::fullLists).
namespace moveattrlist {
inline constexpr std::uint32_t kThreatTargets = 1u << 0;
inline constexpr std::uint32_t kThreats = 1u << 1;
inline constexpr std::uint32_t kRescued = 1u << 2;
inline constexpr std::uint32_t kEnemyPinned = 1u << 3;
inline constexpr std::uint32_t kEnemyHalfPinned = 1u << 4;
inline constexpr std::uint32_t kEnemySkewered = 1u << 5;
inline constexpr std::uint32_t kOwnUnpinned = 1u << 6;
inline constexpr std::uint32_t kEnemyTrapped = 1u << 7;
inline constexpr std::uint32_t kOwnNewPassed = 1u << 8;
inline constexpr std::uint32_t kEnemyNewIsolated = 1u << 9;
inline constexpr std::uint32_t kHanging = 1u << 10;
inline constexpr std::uint32_t kOwnNewIsolated = 1u << 11;
inline constexpr std::uint32_t kOwnNewPinned = 1u << 12;
inline constexpr std::uint32_t kEnemyNewPassed = 1u << 13;
inline constexpr std::uint32_t kEnemyUnpinned = 1u << 14;
}  // namespace moveattrlist

// What one move changed. Squares are 0x88 indexes, 255 for none; every list
// holds up to 7 squares with its count in the field in front of it (so a
// count field's address is a square-list record: a count byte followed by the
// squares). A list that would need more entries keeps its first 7 and sets
// its bit in fullLists.
struct MoveAttrType {
  std::uint8_t threatTargetCount;
  std::uint8_t threatTarget[kMoveAttrListSize];  // enemy pieces the mover could win next
  std::uint8_t threatCount;
  std::uint8_t threatFrom[kMoveAttrListSize];    // ... and those capturing moves
  std::uint8_t threatTo[kMoveAttrListSize];
  std::uint8_t threatTargetHits[kMoveAttrListSize];
  std::uint8_t discoveredCheck;
  std::uint8_t rescuedCount;
  std::uint8_t rescued[kMoveAttrListSize];
  std::uint8_t escapedToDefended;
  std::uint8_t escapedToSafety;
  std::uint8_t enemyPinnedCount;
  std::uint8_t enemyPinned[kMoveAttrListSize];
  std::uint8_t enemyPinnedBy[kMoveAttrListSize];
  std::uint8_t enemyPinnedShield[kMoveAttrListSize];
  std::uint8_t enemyHalfPinnedCount;
  std::uint8_t enemyHalfPinned[kMoveAttrListSize];
  std::uint8_t enemyHalfPinnedBy[kMoveAttrListSize];
  std::uint8_t enemyHalfPinnedShield[kMoveAttrListSize];
  std::uint8_t enemySkeweredCount;
  std::uint8_t enemySkewered[kMoveAttrListSize];
  std::uint8_t enemySkeweredBy[kMoveAttrListSize];
  std::uint8_t enemySkeweredShield[kMoveAttrListSize];
  std::uint8_t ownUnpinnedCount;
  std::uint8_t ownUnpinned[kMoveAttrListSize];
  std::uint8_t enemyTrappedCount;
  std::uint8_t enemyTrapped[kMoveAttrListSize];
  std::uint8_t checkAnsweredByCheck;
  std::uint8_t threatensMate;
  CHESSMOVE matingMove;  // the last mating follow-up in generator order
  std::uint8_t blockadedPawn;
  std::uint8_t ownNewPassedCount;
  std::uint8_t ownNewPassed[kMoveAttrListSize];
  std::uint8_t newPromotionThreat;
  std::uint8_t promotionThreatRemoved;
  std::uint8_t mates;
  std::uint8_t stalemates;
  std::uint8_t knightLeavesRim;
  std::uint8_t queenLeavesCorner;
  std::uint8_t enablesCastleKingSide;
  std::uint8_t enablesCastleQueenSide;
  std::uint8_t preventsCastleKingSide;
  std::uint8_t preventsCastleQueenSide;
  std::uint8_t takesOnlyOpenFile;
  std::uint8_t enemyNewIsolatedCount;
  std::uint8_t enemyNewIsolated[kMoveAttrListSize];
  std::uint8_t fianchetto;
  std::uint8_t rookBehindPassedPawn;
  std::uint8_t passedPawnAdvance;
  std::uint8_t kingMove;
  std::uint8_t hangingCount;
  std::uint8_t hanging[kMoveAttrListSize];
  std::uint8_t ownNewIsolatedCount;
  std::uint8_t ownNewIsolated[kMoveAttrListSize];
  std::uint8_t ownNewPinnedCount;
  std::uint8_t ownNewPinned[kMoveAttrListSize];
  std::uint8_t ownNewPinnedBy[kMoveAttrListSize];
  std::uint8_t ownNewPinnedShield[kMoveAttrListSize];
  std::uint8_t enemyNewPassedCount;
  std::uint8_t enemyNewPassed[kMoveAttrListSize];
  std::uint8_t enemyUnpinnedCount;
  std::uint8_t enemyUnpinned[kMoveAttrListSize];
  std::uint8_t knightToRim;
  std::uint8_t queenToCorner;
  std::uint32_t fullLists;  // moveattrlist bits
};
// The count fields stand directly in front of their lists.
static_assert(offsetof(MoveAttrType, ownNewPassed) == offsetof(MoveAttrType, ownNewPassedCount) + 1);
static_assert(offsetof(MoveAttrType, enemyNewPassed) == offsetof(MoveAttrType, enemyNewPassedCount) + 1);
static_assert(offsetof(MoveAttrType, rescued) == offsetof(MoveAttrType, rescuedCount) + 1);
static_assert(offsetof(MoveAttrType, hanging) == offsetof(MoveAttrType, hangingCount) + 1);

// The starting value of a MoveAttrType: all 0, the square fields
// blockadedPawn, newPromotionThreat, promotionThreatRemoved,
// rookBehindPassedPawn and passedPawnAdvance 255.
extern const MoveAttrType ZeroMoveAttr;

// The cancel callback of a long analysis: called with 0 at the start of each
// calculator and between its phases; the result is not examined here.
using EnglishCancelCallback = int (*)(int);
extern EnglishCancelCallback eEnglishCancelCallback;
// Calls the callback with 0 and returns its result; 0 without a callback.
int eEnglishCancelRequested();

void eClearBoardAttr(BoardAttrType& attr);
// Clears the given flag bits in the entries of the 64 squares.
void eClearPartialBoardAttr(BoardAttrType& attr, std::uint16_t bits);

// The capture class of move (an en-passant capture takes a pawn).
int CharacterizeCapture(const Board88Type& board, const CHESSMOVE& move);

// Marks the pieces of colour that the other side can capture: kAttacked,
// kVulnerable with the attacker, kEnPassantTarget, kEnPassantGain.
void eEstablishVulnerability(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
// Marks free, pinned and skewered pieces of colour; needs the vulnerable
// bits of the position in attr first.
void eCalcPins(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
// Marks the saveable pieces of colour.
void eCalcTraps(const Board88Type& board, std::uint8_t colour, BoardAttrType& attr);
// Mark the pawns of both colours.
void eCalcPassedPawns(const Board88Type& board, BoardAttrType& attr);
void eCalcIsolatedPawns(const Board88Type& board, BoardAttrType& attr);
void eCalcPromoteThreat(const Board88Type& board, BoardAttrType& attr);
// Writes the four castling entries.
void eCalcCastleMoveExists(BoardAttrType& attr, const Board88Type& board);

int eColorIsMated(const Board88Type& board, std::uint8_t colour);
int eColorIsStaleMated(const Board88Type& board, std::uint8_t colour);

// The attributes a caller prepares once for a position with side to move:
// vulnerability of side, then of the other side, pins in the same order,
// passed and isolated pawns, promotion threats.
void eCalcPositionAttr(const Board88Type& board, std::uint8_t side, BoardAttrType& attr);
// What eCalcMoveAttr needs in addition, refreshed before the moves of a
// position: the saveable bits of the other side and the castling entries.
void eRefreshAttrForMoves(const Board88Type& board, std::uint8_t side, BoardAttrType& attr);

// Fills after (the attributes of the position after move, without the
// saveable bits of the mover) and moveAttr (set from ZeroMoveAttr by the
// caller) for a move of the side to move. before holds the attributes of the
// position (eCalcPositionAttr, then eRefreshAttrForMoves).
void eCalcMoveAttr(const Board88Type& board, const CHESSMOVE& move, const BoardAttrType& before,
                   BoardAttrType& after, MoveAttrType& moveAttr);
