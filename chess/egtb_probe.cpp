/*
 * Values small endgames by reading table bytes and searching legal moves above them. A position
 * becomes a probe record, EgioLookup turns that into a table and an index, and EgioCacheGet reads
 * the byte through a cache of open archives. StaticBounds joins the answers for both colours, and
 * SubTree narrows them with the values of the moves. The root folders, cache, error text and root
 * moves are shared by all calls. Errors are thrown as EgioAbort and become 0 in Guarded, so code
 * that can raise them must run inside it.
 */
#include "egtb_probe.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "gamefile.h"
#include "jar_archive.h"

namespace {

// ---- State --------------------------------------------------------------------

char EgioRootPath[kEgioRootMax][kEgioPathSize];
int EgioRootCount = 0;

// A null entry remembers that a table was not found, which spares a search of every root folder on
// each probe.
struct CacheEntry {
  uint32_t code;
  jarfile* jile;  // null: no root holds the table
};
// Entries 0 to CacheTop - 1 are in use, the most recently used first.
CacheEntry Cache[kEgioCacheSize];
int CacheTop = 0;

char EgioErrMsg[256];

constexpr int kRootMovesMax = kCccMoveListSize;
int EgioMoveCount = 0;
char EgioMoveAscii[kRootMovesMax][8];
tag_fatvalue EgioMoveValue[kRootMovesMax];

// Raised once the error text is set; the running entry point catches it.
struct EgioAbort {};

[[noreturn]] void EgioError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void EgioError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(EgioErrMsg, sizeof EgioErrMsg, format, args);
  va_end(args);
  // The text is already in EgioErrMsg, cut to 255 characters if longer, so the exception itself
  // carries nothing.
  throw EgioAbort();
}

// The chess core's error hook while an entry point runs: the text with
// " (from CCC)", and back to the entry point.
[[noreturn]] void CoreErrorHandler(const char* text) { EgioError("%s (from CCC)", text); }

// Runs an entry point's body: its answer, or 0 when an error ended it.
template <class Body>
int Guarded(Body body) {
  // Errors the chess core reports during the body arrive as EgioAbort too, and so end in the same
  // catch. Other exceptions pass through.
  StOutErrorHandler coreErrors(CoreErrorHandler);
  try {
    return body();
  } catch (const EgioAbort&) {
    return 0;
  }
}

// ---- Tables -----------------------------------------------------------------

jarfile* EgioJileOpen(uint32_t code) {
  char name[kEgtbNameLength + 1];
  if (!EgtbTableName(code, name)) return nullptr;
  for (int r = 0; r < EgioRootCount; ++r) {
    const std::string path = std::string(EgioRootPath[r]) + name;
    // The first root that has the archive decides. If that archive is faulty the probe ends with
    // an error, and later roots are not tried.
    if (!JarExist(path.c_str())) continue;
    jarfile* jile = JarRopen(path.c_str());
    if (!jile) EgioError("EgioJileOpen: open [%s] failed", path.c_str());
    const char* text = nullptr;
    int32_t format = 0, unused = 0, content = 0;
    const char* fault = nullptr;
    if (JarGetCreator(jile, &text, &format, &unused, &content) != 0) fault = "EgioJileOpen: creator failed";
    else if (format != kEgtbFormat) fault = "EgioJileOpen: bad format";
    else if (static_cast<uint32_t>(content) != code) fault = "EgioJileOpen: bad content";
    // The archive is closed before the error is raised, because EgioError does not return and the
    // handle would be lost.
    if (fault) {
      JarClose(jile);
      EgioError("%s", fault);
    }
    return jile;
  }
  return nullptr;
}

// The cache entry of a material code, at the front of the cache.
jarfile* EgioCacheFind(uint32_t code) {
  for (int i = 0; i < CacheTop; ++i) {
    if (Cache[i].code != code) continue;
    const CacheEntry entry = Cache[i];
    // A hit at position 2 shifts entries 0 and 1 to 1 and 2 and then goes to the front, which
    // leaves the least recently used entry last.
    std::memmove(&Cache[1], &Cache[0], sizeof(CacheEntry) * static_cast<size_t>(i));
    Cache[0] = entry;
    return entry.jile;
  }
  if (CacheTop == kEgioCacheSize) {
    // The count drops before the close, so a failed close leaves no entry for the archive being
    // dropped. Closing first also keeps the open archives within the cache size.
    CacheEntry& last = Cache[--CacheTop];
    if (last.jile && JarClose(last.jile) != 0) EgioError("EgioJileClose: close failed");
  }
  // Opening comes before the shift: if it throws, the cache holds no half-made entry and the next
  // probe tries again. A null result is kept, so a root added later is not searched for this table
  // until EgioCloseTables has run.
  jarfile* jile = EgioJileOpen(code);
  std::memmove(&Cache[1], &Cache[0], sizeof(CacheEntry) * static_cast<size_t>(CacheTop));
  Cache[0] = {code, jile};
  ++CacheTop;
  return jile;
}

int EgioCacheGet(uint32_t code, double index) {
  jarfile* jile = EgioCacheFind(code);
  if (!jile) return -1;
  // The index is the byte offset itself, as each position takes one byte.
  if (JarSeek(jile, index) != 0) EgioError("EgioJileGetc: seek failed");
  const int byte = JarGetc(jile);
  if (byte < 0) EgioError("EgioJileGetc: getc failed");
  return byte;
}

// ---- Positions ----------------------------------------------------------------

tag_endgame_io EgioConvertCccp(const cccpos* pos) {
  static const char kLetters[] = "PpNnBbRrQqKk";
  tag_endgame_io io{};
  int count = 0;
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      const uint8_t code = CccAt(pos, CccSquare(file, rank));
      // An even low nibble selects a white letter and an odd one a black letter. The white pawn's
      // nibble is 0, so the 0x10 bit is needed to tell it from an empty square.
      if (!(code & 0x11)) continue;
      // Seven men fill the record; the eighth place must keep the zero that ends the letters.
      if (count == kEgtbMaxPieces) EgioError("EgioConvertCccp: too many pieces");
      io.pieces[count] = kLetters[code & 0x0F];
      io.squares[count] = static_cast<uint8_t>(8 * rank + file - 1);
      ++count;
    }
  }
  io.whiteToMove = pos->side ? 1 : 0;
  io.epSquare = pos->eps ? 8 * CccRank(pos->eps) + CccFile(pos->eps) - 1 : 0;
  io.material = EgtbMaterialCode(io.pieces, io.whiteToMove != 0);
  return io;
}

// Counts straight from the board, so a crowded position gives a number where EgioConvertCccp would
// raise an error.
int CountMen(const cccpos* pos) {
  int men = 0;
  for (int square = 1; square <= 78; ++square)
    if (CccOnBoard(square) && (CccAt(pos, square) & 0x11)) ++men;
  return men;
}

bool HasCastling(const cccpos* pos) { return pos->castle[0] || pos->castle[1] || pos->castle[2] || pos->castle[3]; }

// The table byte of a probe record (EgioLookup): 255 at once when white has
// only its king, -1 when no root folder holds the table.
int EgioLookup(tag_endgame_io& io) {
  io.material = EgtbMaterialCode(io.pieces, io.whiteToMove != 0);
  // White cannot mate with a bare king, so the answer needs no table and the index stays unset.
  if (!(io.material & kEgtbWhiteMask)) return kEgtbNoWin;
  EgtbPlacement placement = EgtbOrderPieces(io);
  EgioMirrorPceSqr(placement);
  const char* fault = nullptr;
  io.index = EgtbIndexOf(placement, &fault);
  if (io.index < 0) EgioError("%s", fault);
  return EgioCacheGet(io.material, io.index);
}

// ---- Search -------------------------------------------------------------------

tag_fatvalue Bound(int32_t lower, int32_t upper) { return {lower, upper}; }

// Bounds from the tables alone, before any move (first part of SubTree).
tag_fatvalue StaticBounds(const cccpos* pos, int legalMoves) {
  // No legal move means checkmate, -10000 for the side to move, or stalemate, 0. The tables are
  // not asked.
  if (legalMoves == 0) return CccCheckDir(pos) ? Bound(-kEgioMate, -kEgioMate) : Bound(0, 0);
  tag_endgame_io direct = EgioConvertCccp(pos);
  tag_endgame_io swapped = EgtbSwapColours(direct);
  const bool whiteToMove = direct.whiteToMove != 0;
  // From white's point of view.
  tag_fatvalue white = Bound(-kEgioNoBound, kEgioNoBound);
  const int a = EgioLookup(direct);
  // A byte of 255 says only that white does not win, so it caps the value at 0. A win gives an
  // exact value: with white to move, byte 1 is mate on the next ply, 10001 - 2 = 9999; with black
  // to move it is 10000 - 2 = 9998. A missing table leaves both bounds open.
  if (a == kEgtbNoWin) white.upper = 0;
  else if (a >= 0) white.lower = white.upper = (whiteToMove ? kEgioMate + 1 : kEgioMate) - 2 * a;
  const int b = EgioLookup(swapped);
  tag_fatvalue black = Bound(-kEgioNoBound, kEgioNoBound);
  if (b == kEgtbNoWin) black.lower = 0;
  else if (b >= 0) black.lower = black.upper = 2 * b - (swapped.whiteToMove ? kEgioMate + 1 : kEgioMate);
  // Both answers hold at once, so the ranges are intersected. If neither side wins, an upper bound
  // of 0 meets a lower bound of 0 and the position is an exact draw.
  const tag_fatvalue both = Bound(std::max(white.lower, black.lower), std::min(white.upper, black.upper));
  if (both.lower > both.upper) EgioError("EgioProbe: lo > hi (BUG)");
  // Black's view negates the values, which also exchanges the lower and upper bound.
  return whiteToMove ? both : Bound(-both.upper, -both.lower);
}

// One ply further from the mate: a bound of magnitude 1..10999 moves one
// step towards 0.
int32_t OnePlyAway(int32_t value) {
  // Mate values lose one step per ply, while 0 and the no-bound marks of 11000 carry no distance
  // and stay unchanged.
  if (value > 0 && value < kEgioNoBound) return value - 1;
  if (value < 0 && value > -kEgioNoBound) return value + 1;
  return value;
}

tag_fatvalue SubTree(const cccpos* pos, int depth, bool root) {
  CccMoveCode moves[kCccMoveListSize];
  const int count = CccGenLegal(pos, moves);
  const tag_fatvalue own = StaticBounds(pos, count);
  // An exact value ends the search early except at a root, where the moves must still be listed
  // with their values.
  if (depth == 0 || count == 0 || (!root && own.lower == own.upper)) return own;
  int32_t bestLower = -kEgioNoBound, bestUpper = -kEgioNoBound;
  for (int i = 0; i < count; ++i) {
    cccpos next;
    CccMove(const_cast<cccpos*>(pos), moves[i], &next);
    const tag_fatvalue child = SubTree(&next, depth - 1, false);
    // The child's value is the opponent's, so the bounds are negated and change places. A child of
    // exactly -9998, the opponent mated in two plies, gives 9997, a mate in three for the mover.
    const tag_fatvalue move = Bound(-OnePlyAway(child.upper), -OnePlyAway(child.lower));
    if (root && EgioMoveCount < kRootMovesMax) {
      std::snprintf(EgioMoveAscii[EgioMoveCount], sizeof EgioMoveAscii[0], "%s", CccSMoveXboard(moves[i]));
      EgioMoveValue[EgioMoveCount++] = move;
    }
    // The side to move picks its best move: it is sure of the highest lower bound and cannot
    // exceed the highest upper bound.
    bestLower = std::max(bestLower, move.lower);
    bestUpper = std::max(bestUpper, move.upper);
  }
  // The tables and the moves bound the same value, so the tighter limit on each side is kept. This
  // can settle a position whose own table is missing.
  return Bound(std::max(own.lower, bestLower), std::min(own.upper, bestUpper));
}

}  // namespace

// ---- Interface ------------------------------------------------------------------

bool EgioSetPath(const char* path) {
  EgioErrMsg[0] = '\0';
  if (!path) {
    EgioRootCount = 0;
    return true;
  }
  // The root and a table name must fit an archive's base name.
  if (EgioRootCount == kEgioRootMax || std::strlen(path) + kEgtbNameLength > kJarNameMax) return false;
  std::snprintf(EgioRootPath[EgioRootCount++], kEgioPathSize, "%s", path);
  return true;
}

// The root folders stay set, so later probes reopen tables as needed.
void EgioCloseTables() {
  for (int i = 0; i < CacheTop; ++i)
    if (Cache[i].jile) JarClose(Cache[i].jile);
  CacheTop = 0;
}

int EgioLookupRecord(tag_endgame_io& io, int* byte) {
  EgioErrMsg[0] = '\0';
  return Guarded([&] {
    *byte = EgioLookup(io);
    return 1;
  });
}

int DemoImportFEN(const char* fen, cccpos* pos) {
  EgioErrMsg[0] = '\0';
  return Guarded([&] {
    CccFenToPos(fen, pos);
    return 1;
  });
}

// Tries index 0 with either side to move and ignores the byte's value; one readable table is
// enough. Two bare kings answer 0, since neither orientation has a man besides white's king.
int DemoIsOnline(const cccpos* pos) {
  return Guarded([&] {
    const tag_endgame_io direct = EgioConvertCccp(pos);
    for (const tag_endgame_io& io : {direct, EgtbSwapColours(direct)}) {
      const uint32_t code = EgtbMaterialCode(io.pieces, false);
      if (!(code & kEgtbWhiteMask)) continue;
      if (EgioCacheGet(code, 0) >= 0 || EgioCacheGet(code | kEgtbWhiteToMove, 0) >= 0) return 1;
    }
    return 0;
  });
}

int DemoSearch(const cccpos* pos, int depth, tag_fatvalue* bounds) {
  EgioErrMsg[0] = '\0';
  // Each search empties the root list and only depth 2 fills it, so the moves must be read before
  // another search runs.
  EgioMoveCount = 0;
  return Guarded([&] {
    *bounds = SubTree(pos, depth, depth == 2);
    return 1;
  });
}

bool EgioImportTablePosition(const char* fen, cccpos* pos) {
  // The order matters: pos is filled by the import, and the count keeps positions too large for a
  // probe record away from DemoIsOnline.
  return DemoImportFEN(fen, pos) && CountMen(pos) <= kEgioMaxMen && !HasCastling(pos) && DemoIsOnline(pos);
}

bool EgioPositionValueFromFen(const char* fen, int32_t* value) {
  *value = 0x7FFFFFFF;
  cccpos pos;
  if (!DemoImportFEN(fen, &pos)) return false;
  const int men = CountMen(&pos);
  if (men > kEgioMaxMen || HasCastling(&pos)) return false;
  // Bare kings have to be settled here, because DemoIsOnline would refuse them.
  if (men == 2) {
    *value = 0;
    return true;
  }
  if (!DemoIsOnline(&pos)) return false;
  tag_fatvalue bounds;
  // One ply of search can close bounds that the position's own tables leave open; if they still
  // differ, the value keeps its starting mark.
  if (!DemoSearch(&pos, 1, &bounds) || bounds.lower != bounds.upper) return false;
  *value = bounds.lower;
  return true;
}

int EgioRootMoveCount() { return EgioMoveCount; }
// Here and in EgioRootMoveBounds, i must lie from 0 to EgioRootMoveCount() - 1; it is not checked.
const char* EgioRootMoveText(int i) { return EgioMoveAscii[i]; }
tag_fatvalue EgioRootMoveBounds(int i) { return EgioMoveValue[i]; }
// Points to the shared buffer, which later calls clear or overwrite, so copy the text to keep it.
const char* EgioErrorText() { return EgioErrMsg; }
