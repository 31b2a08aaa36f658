/*
 * Reads the opening key tree of the open base, finds which tree positions a game reaches, and
 * keeps each node's result counts and Elo figures. Classification replays a game from its start
 * position and looks up the squares after each ply. The resulting key array and its return value
 * go to UpdateKeyInfo, which walks from the deepest key up to the root. Between holdKeyStatistics
 * and releaseKeyStatistics those changes stay in memory: the caller must fetch them with
 * heldKeyStatistics and write them with RestoreKeyStatistics, or they are lost. The last part
 * converts key moves to and from their packed form.
 */
#include "key_tree.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RegularFiles.h"
#include "base_file.h"
#include "db_engine.h"
#include "db_services.h"
#include "position_coding.h"

// Picks the piece symbols in DbKeyMoveToText: 0 takes the figurine set, any other value the French
// one.
int gNotation = 0;

namespace {
constexpr std::size_t kStatsOffset = 4 + 3 * kKeyTextSize;  // 106
// The statistics must end exactly where the node ends, because whole nodes are read into buffers
// of kKeyNodeSize bytes and decoded from this offset.
static_assert(kStatsOffset + sizeof(DB_INFO) == kKeyNodeSize);

// One kind of key record: its own file beside an open base, or a block inside the shared template
// file starting at templateOffset.
struct KeyFile {
  const char* extension;
  long templateOffset;
  long recordSize;
};
constexpr KeyFile kNodes{".dki", 0, kKeyNodeSize};
constexpr KeyFile kMoves{".dkm", kTemplateMovesOffset, 3};
constexpr KeyFile kPositions{".dkp", kTemplatePositionsOffset, 70};

bool isKey(long key) { return key >= 0 && key < kKeyNodeCount; }
bool baseIsOpen() { return dbEngine().HGame != nullptr; }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// "rb+" needs an existing file, so a missing node file gives a null File instead of an empty new
// one.
File openNodesForUpdate() {
  char path[kMaxPathLength];
  dbFilePath(dbEngine().basePath, ".dki", path);
  return File(openRegularFileStream(path, "rb+"));
}

// Statistics changes held in memory while a store or an import runs: the
// changed nodes with their new statistics, written once at its end.
struct HeldStatistics {
  // Kept apart from the map, since holding with no changed nodes yet is a valid state.
  bool holding = false;
  std::unordered_map<long, DB_INFO> nodes;
  File nodeFile;  // the base's ".dki", for nodes not yet held
};

HeldStatistics& heldStatistics() {
  static HeldStatistics held;
  return held;
}

// The open base's key file, or the template (at the block's offset) while no base is open.
File openKeyFile(const KeyFile& kind, long& blockOffset, const char* mode) {
  if (baseIsOpen()) {
    char path[kMaxPathLength];
    dbFilePath(dbEngine().basePath, kind.extension, path);
    blockOffset = 0;
    return File(openRegularFileStream(path, mode));
  }
  // The template is opened for reading whatever mode was asked for, so nothing can write to it
  // through here.
  const char* templatePath = dbServices().templatePath ? dbServices().templatePath() : nullptr;
  blockOffset = kind.templateOffset;
  return File(templatePath ? openRegularFileStream(templatePath, "rb") : nullptr);
}

// Delivers the raw little-endian bytes; the caller swaps them. Record 2 of the moves, 3 bytes
// each, starts at byte 6 of a base's file, or 6 bytes past the block offset in the template. After
// a failure the record may be partly filled, so callers overwrite it with a default.
bool readKeyRecord(const KeyFile& kind, long key, void* record) {
  if (!isKey(key)) return false;
  long blockOffset = 0;
  File file = openKeyFile(kind, blockOffset, "rb");
  return file && std::fseek(file.get(), blockOffset + key * kind.recordSize, SEEK_SET) == 0 &&
         std::fread(record, static_cast<std::size_t>(kind.recordSize), 1, file.get()) == 1;
}

DB_INFO decodeStats(const unsigned char* node) {
  DB_INFO stats;
  // Copied rather than cast, because offset 106 is not a multiple of 4 and the bytes need not be
  // aligned for DB_INFO.
  std::memcpy(&stats, node + kStatsOffset, sizeof stats);
  CByteSwap::ApplyTemplate(&stats, DB_INFO_ByteSwapFunc, 1, 0);
  return stats;
}

// Takes the statistics by value: the swap happens in this copy and the caller's figures keep the
// machine's byte order.
void encodeStats(unsigned char* node, DB_INFO stats) {
  CByteSwap::ApplyTemplate(&stats, DB_INFO_ByteSwapFunc, 1, 0);
  std::memcpy(node + kStatsOffset, &stats, sizeof stats);
}

void decodeNode(const unsigned char* node, sDBInfo& info) {
  info = sDBInfo{};
  info.leadingWord = CByteSwap::LoadLittle32(node);
  char* texts[3] = {info.keyCode, info.text1, info.text2};
  for (int i = 0; i < 3; ++i) std::memcpy(texts[i], node + 4 + i * kKeyTextSize, kKeyTextSize);
  info.stats = decodeStats(node);
}

// Looks at the file alone, not at held changes. That is enough for GetChildKeys, as updates leave
// the child links untouched.
bool readNodeStats(long key, DB_INFO& stats) {
  unsigned char node[kKeyNodeSize];
  if (!readKeyRecord(kNodes, key, node)) return false;
  stats = decodeStats(node);
  return true;
}
}  // namespace

void GetKeyPosition(long key, sPosition* pos) {
  if (!readKeyRecord(kPositions, key, pos)) *pos = standardStartPosition();
  else CByteSwap::ApplyTemplate(pos, sPosition_ByteSwapFunc, 1, 0);
}

void GetKeyInfo(long key, sDBInfo* info) {
  unsigned char node[kKeyNodeSize];
  if (readKeyRecord(kNodes, key, node)) decodeNode(node, *info);
  else *info = sDBInfo{};
  // The file still has the old figures while changes are held, so the held ones replace them here;
  // texts and links keep coming from the file.
  if (baseIsOpen() && heldStatistics().holding) {
    const auto held = heldStatistics().nodes.find(key);
    if (held != heldStatistics().nodes.end()) info->stats = held->second;
  }
}

int GetKeyMove(long key, COMPLETE_MOVE* move) {
  if (!readKeyRecord(kMoves, key, move)) *move = COMPLETE_MOVE{};
  else CByteSwap::ApplyTemplate(move, COMPLETE_MOVE_ByteSwapFunc, 1, 0);
  // The word packs the from square in bits 10 to 15 and the to square in bits 4 to 9. From 12 to
  // 28 gives 12288 + 448 = 12736. Equal squares mean there is no move, which is also what the
  // zeroed move of a failed read yields.
  const int from = move->word >> 10, to = (move->word >> 4) & 63;
  return from != to ? 1 : 0;
}

// Children have consecutive keys, so the first key and the count describe them all. Returns the
// full count even when it exceeds max, though at most max entries are written; callers must not
// read beyond max.
int GetChildKeys(long key, long* children, int max) {
  DB_INFO stats;
  if (!readNodeStats(key, stats)) return 0;
  const long first = stats.firstChild, count = stats.childCount;
  // The root cannot be a child, hence first starts at 1. Subtracting from the node count checks
  // the range's end without forming a sum that could overflow.
  if (count == 0 || first < 1 || first >= kKeyNodeCount || count > kKeyNodeCount - first) return 0;
  for (long i = 0; i < count && i < max; ++i) children[i] = first + i;
  return static_cast<int>(count);
}

// ---- Classification ----

namespace {
// The key positions of the open base (or of the template), read whole.
bool loadKeyPositions(std::vector<sPosition>& table) {
  long blockOffset = 0;
  File file = openKeyFile(kPositions, blockOffset, "rb");
  table.resize(kKeyNodeCount);
  // A table shorter than the whole tree counts as unreadable, so a lookup cannot mistake missing
  // records for unknown positions.
  if (!file || std::fseek(file.get(), blockOffset, SEEK_SET) != 0 ||
      CByteSwap::fread(table.data(), sizeof(sPosition), kKeyNodeCount, file.get(), sPosition_ByteSwapFunc) !=
          static_cast<std::size_t>(kKeyNodeCount))
    return false;
  return true;
}

// A view into the position itself, not a copy: it is valid only while that position stays in
// place. Side to move and the other fields take no part in the comparison.
std::string_view squaresOf(const sPosition& pos) {
  return {reinterpret_cast<const char*>(pos.squares), sizeof pos.squares};
}

// The key positions kept while a base stays open, with a map from the
// squares to the first key that has them.
struct KeyPositionCache {
  // Must not be resized or changed once firstKey is filled, because the map's keys point into
  // these records.
  std::vector<sPosition> table;
  std::unordered_map<std::string_view, long> firstKey;

  bool load() {
    if (!loadKeyPositions(table)) return false;
    firstKey.reserve(table.size());
    // emplace leaves an existing entry alone, so among keys with equal squares the lowest wins, as
    // in scanKeyPositions.
    for (long key = 0; key < static_cast<long>(table.size()); ++key) firstKey.emplace(squaresOf(table[key]), key);
    return true;
  }
  long find(const sPosition& pos) const {
    const auto found = firstKey.find(squaresOf(pos));
    return found == firstKey.end() ? -1 : found->second;
  }
};

std::unique_ptr<KeyPositionCache>& cachedPositions() {
  static std::unique_ptr<KeyPositionCache> cache;
  return cache;
}

bool& cachingEnabled() {
  static bool enabled = true;
  return enabled;
}

// The moves are borrowed and must outlive the classification.
struct ClassifiedGame {
  sPosition start;
  const sMove* moves;
  int plies;
};

// Writes the key of the position before each ply from startPly on, and of the final position
// whatever startPly is, so keys needs max + 1 entries. Returns the index of the deepest position
// found plus one, or 0 for none. With 3 plies whose positions 0, 1 and 2 are known but 3 is not,
// keys[3] is 0 and the result is 3. Unknown positions and the root are both stored as 0; only the
// return value tells them apart.
template <typename Lookup>
int classify(long* keys, int max, const ClassifiedGame& game, int startPly, Lookup lookup) {
  sPosition pos = game.start;
  const bool whiteStarts = pos.whiteToMove != 0;
  const int limit = std::max(0, std::min(game.plies, max));
  int result = 0;
  for (int i = 0; i < limit; ++i) {
    if (i >= startPly) {
      const long key = lookup(pos);
      keys[i] = key < 0 ? 0 : key;
      if (key >= 0) result = i + 1;
    }
    // Replayed even before startPly, since later positions depend on it. The mover alternates from
    // the side that starts: if Black starts, ply 0 is Black's and ply 1 White's.
    quickReplayMove(pos, game.moves[i], (i % 2 == 0) == whiteStarts);
  }
  const long key = lookup(pos);
  keys[limit] = key < 0 ? 0 : key;
  return key >= 0 ? limit + 1 : result;
}

int classifyGame(long* keys, int max, const ClassifiedGame& game, int startPly) {
  if (cachingEnabled()) {
    std::unique_ptr<KeyPositionCache>& cache = cachedPositions();
    if (!cache) {
      // Loaded aside and moved in only when complete, so a failed load leaves no cache and the
      // next call tries again. Moving the pointer leaves the table where the map's views expect
      // it.
      auto loaded = std::make_unique<KeyPositionCache>();
      if (!loaded->load()) return keytree::kPositionsUnreadable;
      cache = std::move(loaded);
    }
    return classify(keys, max, game, startPly, [&](const sPosition& pos) { return cache->find(pos); });
  }
  std::vector<sPosition> table;
  if (!loadKeyPositions(table)) return keytree::kPositionsUnreadable;
  return classify(keys, max, game, startPly,
                  [&](const sPosition& pos) { return scanKeyPositions(table.data(), kKeyNodeCount, pos); });
}

// Reads count items at the byte offset of a base file; false when they lie beyond its end.
bool readBaseRecords(const char* extension, long offset, void* items, std::size_t size, std::size_t count,
                     ByteSwapTemplate itemTemplate) {
  char path[kMaxPathLength];
  dbFilePath(dbEngine().basePath, extension, path);
  File file(openRegularFileStream(path, "rb"));
  return file && std::fseek(file.get(), offset, SEEK_SET) == 0 &&
         CByteSwap::fread(items, size, count, file.get(), itemTemplate) == count;
}
}  // namespace

// Drops the cache in both directions, so switching on again starts with a fresh read.
void keyTreeSetCaching(bool enabled) {
  cachingEnabled() = enabled;
  keyTreeForgetCache();
}

// classifyGame does not check which base the cached table came from, so this has to be called
// whenever the open base or its key positions change.
void keyTreeForgetCache() { cachedPositions().reset(); }

long scanKeyPositions(const sPosition* table, long count, const sPosition& pos) {
  for (long key = 0; key < count; ++key)
    if (std::memcmp(table[key].squares, pos.squares, sizeof pos.squares) == 0) return key;
  return -1;
}

// The game's startPosition is dereferenced unchecked and must be set; keys needs max + 1 entries.
int MemClassifyMoves(long* keys, int max, const tag_PgnGame* game, int startPly) {
  const int plies = std::min(game->plyCount, kMaxGamePlies);
  return classifyGame(keys, max, ClassifiedGame{*game->startPosition, game->moves, plies}, startPly);
}

int ClassifyMoves(long* keys, int max) {
  const sGameHeader* header = dbEngine().gameHeader;
  if (!header) return 0;
  sMove moves[kMaxGamePlies];
  // Clamped while still unsigned, so a huge stored count cannot turn negative or overrun the moves
  // array.
  int plies = static_cast<int>(std::min<std::uint32_t>(header->plyCount, kMaxGamePlies));
  // With unreadable moves the game is classified by its start position alone.
  if (plies > 0 && !readBaseRecords(".dbm", header->moveOffset, moves, sizeof(sMove), plies, sMove_ByteSwapFunc))
    plies = 0;
  sPosition start = standardStartPosition();
  if (header->hasStartPosition &&
      !readBaseRecords(".dbp", header->positionOffset, &start, sizeof start, 1, sPosition_ByteSwapFunc))
    start = standardStartPosition();
  // The header decides the side to move, even over a stored start position; classify derives the
  // mover of each ply from it.
  start.whiteToMove = header->whiteToMove ? 1 : 0;
  return classifyGame(keys, max, ClassifiedGame{start, moves, plies}, 0);
}

long ClassifyGame(int startPly, int* depth) {
  constexpr int kPlyLimit = 200;
  *depth = -1;
  if (!AllocGameBuffer() && !dbEngine().gameBuffer) return 0;
  // One entry more than the ply limit, for the position after the last ply.
  long keys[kPlyLimit + 1] = {};
  const int found = MemClassifyMoves(keys, kPlyLimit, dbEngine().gameBuffer, startPly);
  if (found <= 0) return 0;
  *depth = found - 1;
  // A result of 6 means the position after 5 plies is the deepest known: depth 5, key keys[5].
  return keys[found - 1];
}

// ---- Statistics ----

namespace {
// Text without a leading number gives 0. The clamp keeps the value within 32 bits.
std::int32_t eloValue(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<std::int32_t>(std::max(-1000000L, std::min(1000000L, value)));
}

// A halving average, not a true mean: each new game weighs half. A mean of 2400 and an Elo of 2500
// give 2450; taking that game out computes 2 * 2450 - 2500 = 2400. An empty Elo text leaves the
// figure as it is.
std::int32_t updatedElo(std::int32_t mean, const char* text, bool first, int delta) {
  if (!text[0]) return mean;
  const std::int64_t elo = eloValue(text);
  if (delta < 0) return static_cast<std::int32_t>(2 * static_cast<std::int64_t>(mean) - elo);
  return first ? static_cast<std::int32_t>(elo) : static_cast<std::int32_t>((mean + elo) / 2);
}

void addGameToNode(DB_INFO& stats, const tag_PgnGame& game, int delta) {
  // A delta of -1 becomes 4294967295, and adding that to a 32-bit count wraps round to one less.
  const std::uint32_t change = static_cast<std::uint32_t>(delta);
  if (game.resultCode == 1) stats.whiteWins += change;
  if (game.resultCode == 3) stats.draws += change;
  if (game.resultCode == 2) stats.blackWins += change;
  stats.whiteElo = updatedElo(stats.whiteElo, game.whiteElo, stats.gamesThrough == 0, delta);
  stats.blackElo = updatedElo(stats.blackElo, game.blackElo, stats.gamesThrough == 0, delta);
  // Must come after the Elo updates, which recognise a node's first game by this count still being
  // 0.
  stats.gamesThrough += change;
}


// The nodes of ".dki", read and written in place without stdio buffering
// (an update touches a node and its ancestors, scattered over the file).
// While changes are held, a node is read from the file once and its
// changes stay in memory.
class NodeFile {
 public:
  // Borrows the descriptor only: the stream stays the caller's and must remain open as long as
  // this object is used.
  explicit NodeFile(std::FILE* file) : mHandle(::fileno(file)) {}
  bool read(long key, DB_INFO& stats) {
    if (const DB_INFO* held = heldNode(key)) {
      stats = *held;
      return true;
    }
    if (!transfer(key, false)) return false;
    stats = decodeStats(mNode);
    return true;
  }
  bool write(long key, const DB_INFO& stats) {
    if (heldStatistics().holding) {
      heldStatistics().nodes[key] = stats;
      return true;
    }
    return writeThrough(key, stats);
  }
  // Writes the node's statistics into the file, its other fields kept.
  bool writeThrough(long key, const DB_INFO& stats) {
    if (basefile::failsAt(basefile::Step::kWrite)) return false;
    encodeStats(mNode, stats);
    // Only the statistics bytes go out. mNode may hold another node's texts, or none at all when
    // RestoreKeyStatistics writes without reading first, so writing the whole node here would
    // destroy its other fields.
    const off_t offset = static_cast<off_t>(key) * static_cast<off_t>(kKeyNodeSize) + kStatsOffset;
    return ::pwrite(mHandle, mNode + kStatsOffset, sizeof stats, offset) == static_cast<ssize_t>(sizeof stats);
  }

 private:
  static const DB_INFO* heldNode(long key) {
    const HeldStatistics& held = heldStatistics();
    if (!held.holding) return nullptr;
    const auto found = held.nodes.find(key);
    return found == held.nodes.end() ? nullptr : &found->second;
  }
  bool transfer(long key, bool writing) {
    const off_t offset = static_cast<off_t>(key) * static_cast<off_t>(kKeyNodeSize);
    const ssize_t done = writing ? ::pwrite(mHandle, mNode, sizeof mNode, offset) : ::pread(mHandle, mNode, sizeof mNode, offset);
    // A short transfer is a failure, so a node cut off by the end of the file is not decoded.
    return done == static_cast<ssize_t>(sizeof mNode);
  }

  int mHandle;
  unsigned char mNode[kKeyNodeSize];
};

// Visits the key and its ancestors with their statistics. Parent links come
// from the file: the walk ends at the root, at a link outside the tree, or
// after as many steps as the tree has nodes.
template <typename Visit>
bool walkToRoot(NodeFile& nodes, long key, Visit visit) {
  DB_INFO stats;
  // The step limit ends the walk even if damaged parent links form a loop.
  for (long steps = 0; steps < kKeyNodeCount && isKey(key); ++steps) {
    if (!nodes.read(key, stats) || !visit(key, steps, stats)) return false;
    if (key == 0) break;
    key = stats.parent;
  }
  return true;
}

// The game's own node also counts it as ending there.
int updateNodes(NodeFile& nodes, long key, const tag_PgnGame& game, int delta) {
  const bool updated = walkToRoot(nodes, key, [&](long node, long steps, DB_INFO& stats) {
    // A removal leaves a count of 0 alone, which would otherwise wrap to 4294967295.
    if (steps == 0 && (delta > 0 || stats.gamesEndingHere >= 1))
      stats.gamesEndingHere += static_cast<std::uint32_t>(delta);
    addGameToNode(stats, game, delta);
    return nodes.write(node, stats);
  });
  return updated ? 0 : keytree::kNodesNotWritten;
}
}  // namespace

int UpdateKeyInfo(int count, const long* keys, const tag_PgnGame* game, int delta) {
  HeldStatistics& held = heldStatistics();
  File opened = held.holding ? nullptr : openNodesForUpdate();
  std::FILE* file = held.holding ? held.nodeFile.get() : opened.get();
  if (!file) return keytree::kNodesUnopenable;
  // count and keys are what the classify functions return and fill, so count - 1 is the deepest
  // known position. A game with none is booked on the root, key 0.
  const long key = count < 1 ? 0 : keys[count - 1];
  if (!isKey(key)) return keytree::kNodesNotWritten;
  NodeFile nodes(file);
  return updateNodes(nodes, key, *game, delta);
}

bool ReadKeyPathStatistics(long key, std::vector<KeyNodeStatistics>& nodes) {
  File file = openNodesForUpdate();
  if (!file || !isKey(key)) return false;
  NodeFile nodeFile(file.get());
  // Appends from the key up to the root without clearing the vector first; after a failure the
  // nodes read so far remain in it.
  return walkToRoot(nodeFile, key, [&](long node, long, const DB_INFO& stats) {
    nodes.push_back({node, stats});
    return true;
  });
}

// Writes absolute figures rather than differences, so repeating it after an interruption gives the
// same result. It bypasses the held changes and stops at the first node that fails, leaving
// earlier ones written.
bool RestoreKeyStatistics(const std::vector<KeyNodeStatistics>& nodes) {
  File file = openNodesForUpdate();
  if (!file) return false;
  NodeFile nodeFile(file.get());
  for (const KeyNodeStatistics& node : nodes)
    if (!isKey(node.key) || !nodeFile.writeThrough(node.key, node.stats)) return false;
  return basefile::sync(file.get());
}

// Starts from an empty set, discarding anything still held. When the node file cannot be opened,
// holding is switched off again so that later updates do not rely on a missing file.
bool holdKeyStatistics() {
  heldStatistics() = HeldStatistics{true, {}, openNodesForUpdate()};
  if (heldStatistics().nodeFile) return true;
  releaseKeyStatistics();
  return false;
}

std::vector<KeyNodeStatistics> heldKeyStatistics() {
  std::vector<KeyNodeStatistics> nodes;
  for (const auto& [key, stats] : heldStatistics().nodes) nodes.push_back({key, stats});
  // The map has no defined order; sorting makes the result repeatable and lets the nodes be
  // written in file order.
  std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  return nodes;
}

// Forgets held changes without writing them and closes the node file.
void releaseKeyStatistics() { heldStatistics() = HeldStatistics{}; }

// Can use a stream of its own because NodeFile writes past stdio, so no update is left waiting in
// another stream's buffer.
bool SyncKeyInfo() {
  File file = openNodesForUpdate();
  return file && basefile::sync(file.get());
}

// ---- Key moves ----

namespace {
// Key-move piece numbers: pawn 0, knight 1, bishop 2, rook 3, queen 4, king 5.
constexpr int kTextPieceOfKeyPiece[6] = {5, 0, 1, 2, 3, 4};
// When set, bits 4 and 5 of info say whether the from file or rank is shown; when clear, they
// select a special king move (0 or 1), en passant (2) or promotion (3).
constexpr std::uint8_t kOrdinaryMove = 0x80;
}  // namespace

int DbKeyMoveToText(const COMPLETE_MOVE& move, int style, char* text) {
  const int from = move.word >> 10, to = (move.word >> 4) & 63, keyPiece = move.word & 7;
  // An all-zero pair of squares is the empty move and gives an empty text.
  if (from == 0 && to == 0) {
    text[0] = '\0';
    return 0;
  }
  const int field = (move.info >> 4) & 3, check = (move.info >> 1) & 7;
  // The three piece bits can hold 6 and 7, which lie outside the table; they are read as a pawn.
  int piece = kTextPieceOfKeyPiece[keyPiece <= 5 ? keyPiece : 0];
  int promotion = 0;
  std::uint8_t flags = 0;
  if (move.info & kOrdinaryMove) {
    flags = static_cast<std::uint8_t>(field << 6);
  } else if (field == 0 || field == 1) {
    flags = field == 0 ? moveinfo::kFromFile : moveinfo::kFromRank;
  } else {
    piece = field == 2 ? moveinfo::kEnPassant : moveinfo::kPromotion;
    if (field == 3 && keyPiece >= 1 && keyPiece <= 4) promotion = 4 - keyPiece;  // queen 0 ... knight 3
  }
  // Pawn captures are written with their from file, as in exd5. The key move does not store that
  // flag, so it is added here for pawns, en passant and promotions.
  if (move.word & 0x08) flags |= moveinfo::kCapture | (piece > 4 ? moveinfo::kFromFile : 0);
  if (check == 1 || check == 2) flags |= moveinfo::kCheck;
  if (check == 3) flags |= moveinfo::kMate;
  if (check == 4) flags |= moveinfo::kStalemate;
  const char* symbols = gNotation == 0 ? kFigurineMoveSymbols : kFrenchMoveSymbols;
  return MoveToText(makeMove(from, to, promotion), static_cast<std::uint8_t>(flags | piece), text, style, symbols);
}

// Packs a move into the form DbKeyMoveToText reads. The position must be the one before the move,
// since capture, check and disambiguation are worked out from it.
COMPLETE_MOVE makeKeyMove(const sPosition& before, sMove move) {
  static constexpr int kKeyPieceOfTextPiece[6] = {1, 2, 3, 4, 5, 0};  // knight ... pawn
  const std::uint8_t info = GetMoveInfo(before, move);
  const int kind = info & moveinfo::kKindMask;
  int keyPiece = kind <= moveinfo::kPawn ? kKeyPieceOfTextPiece[kind] : 0;
  // Promotion codes run from queen 0 to knight 3 and key pieces the other way, so code 0 gives 4
  // and code 3 gives 1.
  if (kind == moveinfo::kPromotion) keyPiece = 4 - movePromotion(move);
  int field = 0;
  bool ordinary = true;
  // There is only one king a side, so file or rank flags on it are not needed to tell pieces apart
  // and mark a special move instead.
  if (kind == moveinfo::kKing && (info & (moveinfo::kFromFile | moveinfo::kFromRank))) {
    ordinary = false;
    field = info & moveinfo::kFromFile ? 0 : 1;
  } else if (kind == moveinfo::kEnPassant || kind == moveinfo::kPromotion) {
    ordinary = false;
    field = kind == moveinfo::kEnPassant ? 2 : 3;
  } else if (kind != moveinfo::kPawn) {
    field = info >> 6;
  }
  static constexpr int kCheckField[4] = {0, 1, 4, 3};  // none, check, stalemate, mate
  COMPLETE_MOVE key;
  // A quiet knight move from square 1 to 18 gives 1024 + 288 + 1 = 1313, and an info of 0x80 when
  // it needs no file or rank and gives no check.
  key.word = static_cast<std::uint16_t>(moveFrom(move) << 10 | moveTo(move) << 4 |
                                        (info & moveinfo::kCapture ? 0x08 : 0) | keyPiece);
  key.info = static_cast<std::uint8_t>((ordinary ? kOrdinaryMove : 0) | field << 4 |
                                       kCheckField[(info & moveinfo::kEndMask) >> 4] << 1);
  return key;
}
