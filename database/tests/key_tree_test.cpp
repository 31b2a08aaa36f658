// The key tree: the template's structure and content, the readers on a base
// and on the template, classification (cached and scanned alike), the
// statistics update and the key-move texts.
#include <cstring>
#include <sstream>
#include <unordered_set>

#include "chess_rules.h"
#include "database_test_support.h"
#include "key_tree_compiler.h"

using dbtest::fileBytes;

namespace {
// Tests lay the base down and open it themselves, because several need the moment before it is
// open, when the readers fall back on the template. The helpers write node statistics straight
// into the file and fill the engine's one shared game buffer.
class KeyTreeTest : public dbtest::ScratchBase {
 protected:
  // Writes one node's statistics into the base's ".dki".
  void patchStats(long key, const DB_INFO& stats) {
    // Opened for update, so the other nodes keep their bytes; "wb" would empty the file.
    std::FILE* file = std::fopen(this->file(".dki").c_str(), "rb+");
    ASSERT_NE(file, nullptr);
    // The swap to the file's byte order works on a copy, which leaves the caller's structure
    // usable for the next patch.
    DB_INFO stored = stats;
    CByteSwap::ApplyTemplate(&stored, DB_INFO_ByteSwapFunc, 1, 0);
    // Nodes are 154 bytes long with the statistics 106 bytes in, so those of node 3 start at 3 *
    // 154 + 106 = 568.
    std::fseek(file, key * 154 + 106, SEEK_SET);
    std::fwrite(&stored, sizeof stored, 1, file);
    std::fclose(file);
  }
  // A game buffer holding the moves from the standard position.
  tag_PgnGame& bufferedGame(const std::vector<sMove>& moves) {
    // Sets the start position, the moves and the ply count and nothing else. The result and the
    // ratings keep whatever the buffer held, so a test that depends on them sets them itself. A
    // later call overwrites the game an earlier reference points to.
    tag_PgnGame& game = *dbEngine().gameBuffer;
    *game.startPosition = standardStartPosition();
    std::copy(moves.begin(), moves.end(), game.moves);
    game.plyCount = static_cast<std::int32_t>(moves.size());
    return game;
  }
};

// Reads moves such as "e2e4" without asking whether they are legal anywhere, which lets a test
// play them from a position it has altered.
std::vector<sMove> codes(std::initializer_list<const char*> texts) {
  std::vector<sMove> out;
  for (const char* text : texts) {
    sMove code;
    EXPECT_TRUE(parseCoordinateMove(text, code)) << text;
    out.push_back(code);
  }
  return out;
}
}  // namespace

TEST(KeyTreeTemplate, IsRebuiltByteForByteFromTheNodeList) {
  std::ifstream in(QUORVIN_KEY_TREE_LIST);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<KeyTreeNode> nodes;
  std::vector<unsigned char> image;
  std::string error;
  ASSERT_TRUE(parseKeyTreeList(text.str(), nodes, error)) << error;
  ASSERT_TRUE(compileKeyTree(nodes, image, error)) << error;
  EXPECT_EQ(image.size(), 3800661u);
  EXPECT_EQ(image, fileBytes(QUORVIN_NEW_BASE_TEMPLATE));
}

TEST(KeyTreeTemplate, CompilerRejectsBadLists) {
  std::vector<KeyTreeNode> nodes(kKeyNodeCount);
  std::vector<unsigned char> image;
  std::string error;
  // Every node but the root hangs from the root by e2e4 (12 to 28), so all of them reach the same
  // position, which a tree may hold only once.
  for (long i = 1; i < kKeyNodeCount; ++i) nodes[i].parent = 0, nodes[i].move = makeMove(12, 28);
  EXPECT_FALSE(compileKeyTree(nodes, image, error));  // the same move twice reaches one position twice
  nodes.resize(10);
  EXPECT_FALSE(compileKeyTree(nodes, image, error));
  EXPECT_FALSE(parseKeyTreeList("0\te2e4\tA00\tx\ty\t0\n", nodes, error));  // a field short
  // This line has all seven tab-separated fields, but e9 is no square of the board.
  EXPECT_FALSE(parseKeyTreeList("0\te9e4\tA00\tx\ty\t0\t0\n", nodes, error));
}

// Recomputes each node from its parent with the chess library and compares position, flags and
// text. It reads the template's bytes directly, so a fault in the readers cannot hide one in the
// data.
TEST_F(KeyTreeTest, EveryNodeIsItsParentPlusItsLegalKeyMove) {
  COMPLETE_MOVE rootMove;
  EXPECT_EQ(GetKeyMove(0, &rootMove), 0);  // no base open: read from the template
  EXPECT_EQ(rootMove.word, 0);
  // The root is reached by no move, hence the 0 and the empty word above; from key 1 on there is a
  // move to return.
  EXPECT_EQ(GetKeyMove(1, &rootMove), 1);
  std::vector<unsigned char> templateBytes = fileBytes(QUORVIN_NEW_BASE_TEMPLATE);
  // The records read below take 154 + 70 + 3 = 227 bytes for a node, and 3800661 is 16743 times
  // 227.
  ASSERT_EQ(templateBytes.size(), 3800661u);
  std::vector<sPosition> positions(kKeyNodeCount);
  // Positions are copied as they lie, while the statistics and the moves go through a byte swap
  // before use.
  std::memcpy(positions.data(), templateBytes.data() + kTemplatePositionsOffset, kKeyNodeCount * 70);
  // Nodes and moves straight from the template's bytes (the readers are tested on their own).
  auto statsOf = [&](long key) {
    DB_INFO stats;
    std::memcpy(&stats, templateBytes.data() + key * 154 + 106, sizeof stats);
    CByteSwap::ApplyTemplate(&stats, DB_INFO_ByteSwapFunc, 1, 0);
    return stats;
  };
  // Holds the 64 squares without the side to move, so two nodes may not share a placement even
  // when different sides are to move.
  std::unordered_set<std::string> seen;
  // Children are numbered in runs without gaps, in the order of their parents. If the root has 20
  // children they are keys 1 to 20, and the next node with children has to start at 21.
  long expectedChild = 1;
  gNotation = 1;
  for (long key = 0; key < kKeyNodeCount; ++key) {
    const std::string where = "key " + std::to_string(key);
    ASSERT_TRUE(seen.emplace(reinterpret_cast<const char*>(positions[key].squares), 64).second) << where;
    const DB_INFO stats = statsOf(key);
    if (stats.childCount) {
      ASSERT_EQ(stats.firstChild, static_cast<std::uint32_t>(expectedChild)) << where;
      expectedChild += stats.childCount;
    }
    // The root has passed the uniqueness and child-run checks above; the rest compares a node with
    // its parent, which the root lacks.
    if (key == 0) continue;
    const sPosition& parent = positions[stats.parent];
    const DB_INFO parentStats = statsOf(stats.parent);
    // The link has to hold both ways: the parent a node names must count that node within its own
    // run of children.
    ASSERT_GE(static_cast<long>(key), static_cast<long>(parentStats.firstChild)) << where;
    ASSERT_LT(static_cast<long>(key), static_cast<long>(parentStats.firstChild + parentStats.childCount)) << where;
    COMPLETE_MOVE keyMove;
    std::memcpy(&keyMove, templateBytes.data() + kTemplateMovesOffset + key * 3, 3);
    CByteSwap::ApplyTemplate(&keyMove, COMPLETE_MOVE_ByteSwapFunc, 1, 0);
    // The word packs the from square from bit 10 up, the to square in the six bits from bit 4, a
    // capture bit and three bits of piece. For e2e4 the squares give 12 * 1024 + 28 * 16 = 12736;
    // shifting by 10 returns 12, and shifting by 4 and masking with 63 returns 28.
    const int from = keyMove.word >> 10, to = (keyMove.word >> 4) & 63, keyPiece = keyMove.word & 7;
    // Promotions count the other way round from the pieces: piece 1 becomes promotion 3, the
    // knight, and piece 4 becomes 0. Other moves pass 0 as well.
    const int promotion = (keyMove.info & 0xB0) == 0x30 ? 4 - keyPiece : 0;
    const sMove code = makeMove(from, to, promotion);
    CHESSMOVE legal;
    ASSERT_TRUE(findLegalMove(parent, code, legal)) << where;
    ASSERT_NE(from, to) << where;
    Board88Type board;
    ConvertPosToBoard(board, parent);
    CHESSMOVE full[kMoveListCapacity];
    std::uint16_t count = 0, legalCount = 0;
    eGenerateLegalMoves(board, full, count, legalCount, parent.whiteToMove ? board88::kWhite : board88::kBlack, 1);
    // The capture, check and mate flags come from the full list, which has to be generated before
    // eMakeMove below changes the board.
    const std::uint16_t flags = full[eFindMoveInList(legal, full, count)].flags;
    // Of these three bits the value 1 means check and 3 means mate, so a mate has to satisfy the
    // check comparison too.
    const int check = (keyMove.info >> 1) & 7;
    EXPECT_EQ((keyMove.word & 8) != 0, (flags & moveflags::kCapture) != 0) << where;
    EXPECT_EQ(check == 1 || check == 3, (flags & moveflags::kCheck) != 0) << where;
    EXPECT_EQ(check == 3, (flags & moveflags::kMate) != 0) << where;
    eMakeMove(legal, board);
    // The side to move passes to the opponent: White is to move in the child exactly when Black
    // was in the parent. The comparison then covers the whole record, with castling rights and en
    // passant square.
    const sPosition child = ConvertBoardToPos(board, parent.whiteToMove == 0);
    EXPECT_EQ(std::memcmp(&child, &positions[key], sizeof child), 0) << where;
    char keyText[32], moveText[32];
    DbKeyMoveToText(keyMove, 0, keyText);
    MoveToText(code, GetMoveInfo(parent, code), moveText, 0, kFrenchMoveSymbols);
    EXPECT_STREQ(keyText, moveText) << where;
    // Ends at the first bad node, since one wrong position would make its descendants fail as
    // well.
    if (HasFailure()) return;
  }
}

TEST_F(KeyTreeTest, ReadersUseTheBaseWhileOpenAndTheTemplateOtherwise) {
  layDown();
  // Sixty children are more than the array of 50 used below, and 4242 is a value the template does
  // not have at this node, so it tells which file was read.
  DB_INFO marked{};
  marked.gamesThrough = 4242;
  marked.childCount = 60;
  marked.firstChild = 100;
  patchStats(3, marked);
  sDBInfo node;
  GetKeyInfo(3, &node);
  EXPECT_NE(node.stats.gamesThrough, 4242u);  // no base open: the template
  ASSERT_TRUE(openBase());
  GetKeyInfo(3, &node);
  EXPECT_EQ(node.stats.gamesThrough, 4242u);
  long children[50];
  // The return value is the full number of children even when the array takes fewer. Fifty keys
  // are written, from 100 to 149.
  EXPECT_EQ(GetChildKeys(3, children, 50), 60);
  EXPECT_EQ(children[49], 149);
  // The run would start ten keys before the end of the tree and go on for sixty, so none of it is
  // returned, not even the ten keys that exist.
  marked.firstChild = kKeyNodeCount - 10;  // a range that leaves the tree
  patchStats(3, marked);
  EXPECT_EQ(GetChildKeys(3, children, 50), 0);
  // Leaves the records of keys 0 to 4. Key 7 then reads as the standard position, whereas
  // classification, which needs the positions to compare with, reports an error.
  std::filesystem::resize_file(file(".dkp"), 70 * 5);
  sPosition pos;
  GetKeyPosition(7, &pos);
  const sPosition start = standardStartPosition();
  EXPECT_EQ(std::memcmp(&pos, &start, sizeof pos), 0);
  // The first key past the end gives an empty node.
  GetKeyInfo(kKeyNodeCount, &node);
  EXPECT_EQ(node.stats.childCount, 0u);
  long keys[8];
  tag_PgnGame& game = bufferedGame(codes({"e2e4"}));
  EXPECT_EQ(MemClassifyMoves(keys, 1, &game, 0), keytree::kPositionsUnreadable);
}

TEST_F(KeyTreeTest, ClassificationFindsTheDeepestNode) {
  layDown();
  ASSERT_TRUE(openBase());
  long keys[16] = {};
  tag_PgnGame& ruy = bufferedGame(codes({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}));
  // The array gets one key for the start and one for each ply, so five moves need six entries. The
  // return value is the number of entries up to the deepest position found, and the last of them
  // is the game's node.
  ASSERT_EQ(MemClassifyMoves(keys, 5, &ruy, 0), 6);
  EXPECT_EQ(keys[0], 0);
  sDBInfo node;
  GetKeyInfo(keys[5], &node);
  EXPECT_STREQ(node.keyCode, "C60");
  int depth = 0;
  EXPECT_EQ(ClassifyGame(0, &depth), keys[5]);
  // Depth counts plies, one less than the entries MemClassifyMoves returns.
  EXPECT_EQ(depth, 5);

  // Knights out and back: the first two positions are not in the tree, the third is the root.
  tag_PgnGame& detour = bufferedGame(codes({"h3g1", "h6g8", "a2a3", "a7a6", "a3a4", "a6a5", "h2h4"}));
  // White's knight (10) moves from g1 to h3 and Black's (2) from g8 to h6, so the first two moves
  // bring both home to the standard position.
  detour.startPosition->squares[6] = 0, detour.startPosition->squares[23] = 10;
  detour.startPosition->squares[62] = 0, detour.startPosition->squares[47] = 2;
  const int found = MemClassifyMoves(keys, 7, &detour, 0);
  EXPECT_EQ(keys[0], 0);
  // The array still holds the keys of the game before, so this zero was written by the call. Zero
  // is also the root's key, which is why the return value has to tell a miss from the root.
  EXPECT_EQ(keys[1], 0);
  // The root is met after two plies, at entry 2, and so counts as the third.
  EXPECT_GE(found, 3);
  for (int i = found; i <= 7; ++i) EXPECT_EQ(keys[i], 0);

  tag_PgnGame& none = bufferedGame(codes({"g1f3"}));
  // Moving the knight does not bring the rook back, so neither the start nor the position after
  // the move is found. No find gives 0 here and a depth of -1 from ClassifyGame.
  none.startPosition->squares[0] = 0;  // no rook on a1: nothing of it is in the tree
  EXPECT_EQ(MemClassifyMoves(keys, 1, &none, 0), 0);
  EXPECT_EQ(ClassifyGame(0, &depth), 0);
  EXPECT_EQ(depth, -1);
}

TEST_F(KeyTreeTest, CachedAndScannedClassificationAgree) {
  layDown();
  ASSERT_TRUE(openBase());
  const auto games = dbtest::selfPlayGames();
  // Every twenty-fourth game, cut to 40 plies, is compared; the arrays hold 41 keys because the
  // start position has one too.
  for (std::size_t g = 0; g < games.size(); g += 24) {
    std::vector<sMove> moves(games[g].begin(), games[g].begin() + std::min<std::size_t>(games[g].size(), 40));
    tag_PgnGame& game = bufferedGame(moves);
    long cached[41] = {}, scanned[41] = {};
    keyTreeSetCaching(true);
    const int cachedFound = MemClassifyMoves(cached, 40, &game, 0);
    keyTreeSetCaching(false);
    const int scannedFound = MemClassifyMoves(scanned, 40, &game, 0);
    // The setting lasts beyond this call, so it is turned on again before the next game and for
    // later tests.
    keyTreeSetCaching(true);
    EXPECT_EQ(cachedFound, scannedFound) << "game " << g + 1;
    EXPECT_EQ(std::memcmp(cached, scanned, sizeof cached), 0) << "game " << g + 1;
    EXPECT_GT(cachedFound, 4);
  }
}

TEST_F(KeyTreeTest, StoredGamesUpdateTheirNodesAndAncestors) {
  layDown();
  ASSERT_TRUE(openBase());
  tag_PgnGame& game = bufferedGame(codes({"e2e4"}));
  // The counters below show the codes in use: 3 adds to the draws and 1 to White's wins.
  game.resultCode = 3;
  long keys[4] = {};
  const int found = MemClassifyMoves(keys, 1, &game, 0);
  ASSERT_EQ(found, 2);
  const long child = keys[1];
  sDBInfo node;
  GetKeyInfo(child, &node);
  // With the root as the direct parent, one update touches exactly these two nodes.
  ASSERT_EQ(node.stats.parent, 0u);

  std::strcpy(game.whiteElo, "2400");
  std::strcpy(game.blackElo, "");
  ASSERT_EQ(UpdateKeyInfo(found, keys, &game, 1), 0);
  GetKeyInfo(child, &node);
  EXPECT_EQ(node.stats.gamesEndingHere, 1u);
  EXPECT_EQ(node.stats.gamesThrough, 1u);
  EXPECT_EQ(node.stats.draws, 1u);
  // The first rating is taken as it is and not averaged with the empty field.
  EXPECT_EQ(node.stats.whiteElo, 2400);
  sDBInfo root;
  GetKeyInfo(0, &root);
  EXPECT_EQ(root.stats.gamesThrough, 1u);
  EXPECT_EQ(root.stats.draws, 1u);
  // Ancestors count a game as passing through, with its result; it ends only at the deepest node
  // found.
  EXPECT_EQ(root.stats.gamesEndingHere, 0u);

  std::strcpy(game.whiteElo, "2601");
  game.resultCode = 1;
  ASSERT_EQ(UpdateKeyInfo(found, keys, &game, 1), 0);
  GetKeyInfo(child, &node);
  // A further rating is averaged with the stored one in whole numbers: (2400 + 2601) / 2 = 2500.
  EXPECT_EQ(node.stats.whiteElo, (2400 + 2601) / 2);
  EXPECT_EQ(node.stats.whiteWins, 1u);
  ASSERT_EQ(UpdateKeyInfo(found, keys, &game, -1), 0);  // the removal undoes the last step
  GetKeyInfo(child, &node);
  // Removal solves that average for the old value, 2 * 2500 - 2601 = 2399. The half lost in the
  // division does not come back, so the rating ends one below 2400.
  EXPECT_EQ(node.stats.whiteElo, 2 * ((2400 + 2601) / 2) - 2601);
  EXPECT_EQ(node.stats.gamesEndingHere, 1u);
  game.resultCode = 3;
  ASSERT_EQ(UpdateKeyInfo(found, keys, &game, -1), 0);
  // Two additions are now followed by a third removal; the count has to stay at 0 and not wrap
  // round to a huge unsigned number.
  ASSERT_EQ(UpdateKeyInfo(found, keys, &game, -1), 0);  // below one stays put
  GetKeyInfo(child, &node);
  EXPECT_EQ(node.stats.gamesEndingHere, 0u);

  // A game without any known position is counted at the root, which until now had no game ending
  // at it.
  ASSERT_EQ(UpdateKeyInfo(0, keys, &game, 1), 0);  // no key: the root
  GetKeyInfo(0, &root);
  EXPECT_EQ(root.stats.gamesEndingHere, 1u);
}

TEST_F(KeyTreeTest, BrokenParentLinksEndTheWalk) {
  layDown();
  ASSERT_TRUE(openBase());
  tag_PgnGame& game = bufferedGame({});
  DB_INFO loop{};
  // Following the parents from here never reaches the root, so the walk needs a limit of its own.
  // It takes kKeyNodeCount steps, each of which adds one to the same node, and still returns 0.
  loop.parent = 5;
  patchStats(5, loop);  // a node that is its own parent
  long keys[1] = {5};
  EXPECT_EQ(UpdateKeyInfo(1, keys, &game, 1), 0);
  sDBInfo node;
  GetKeyInfo(5, &node);
  EXPECT_EQ(node.stats.gamesThrough, static_cast<std::uint32_t>(kKeyNodeCount));
  DB_INFO outside{};
  // A parent outside the tree simply ends the walk, because the node itself has been counted. A
  // starting key outside the tree, below, is an error.
  outside.parent = 0xFFFFFF;
  patchStats(6, outside);
  keys[0] = 6;
  EXPECT_EQ(UpdateKeyInfo(1, keys, &game, 1), 0);
  keys[0] = kKeyNodeCount;
  EXPECT_EQ(UpdateKeyInfo(1, keys, &game, 1), keytree::kNodesNotWritten);
  std::filesystem::remove(file(".dki"));
  // The key is still out of range, but the missing file is what gets reported, so opening comes
  // before the look at the key.
  EXPECT_EQ(UpdateKeyInfo(1, keys, &game, 1), keytree::kNodesUnopenable);
}

TEST_F(KeyTreeTest, StoredGameFieldsBeyondTheirFilesReadAsEmpty) {
  layDown();
  const std::vector<sMove> ruy = codes({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"});
  // Five codes of two bytes make a ten-byte moves file.
  dbtest::writeBytes(file(".dbm"), std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(ruy.data()),
                                                              reinterpret_cast<const unsigned char*>(ruy.data()) + 10));
  ASSERT_TRUE(openBase());
  sGameHeader& header = *dbEngine().gameHeader;
  // The header is set up in memory and no game is stored, which lets each field point wherever the
  // case needs it.
  header = sGameHeader{};
  header.plyCount = 5;
  header.whiteToMove = 1;
  long keys[kMaxGamePlies + 1] = {};
  ASSERT_EQ(ClassifyMoves(keys, 100), 6);
  // Ten bytes from offset 4 would end at 14 in a file of 10. The run is dropped whole and not cut
  // short, which leaves the start position as the one entry.
  header.moveOffset = 4;  // the run would end beyond the file: no moves
  EXPECT_EQ(ClassifyMoves(keys, 100), 1);
  header.moveOffset = 0;
  header.hasStartPosition = 1;
  header.positionOffset = 70;  // beyond the one stored position: the standard one
  EXPECT_EQ(ClassifyMoves(keys, 100), 6);
  header.plyCount = 100000;  // more codes than a game holds, and than the file has
  EXPECT_EQ(ClassifyMoves(keys, 100), 1);
}
