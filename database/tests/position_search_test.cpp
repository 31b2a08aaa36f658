// Position and key searches against a brute-force scan of the same games
// with the chess library, before and after the base is optimised.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "base_optimise.h"
#include "chess_rules.h"
#include "key_tree.h"
#include "search_test_support.h"

namespace {
// Games with castling on both wings, en passant, an under-promotion and a
// start with Black to move.
constexpr const char* kSpecialGames = R"([Event "special"]
[Result "*"]

1. e4 Nf6 2. e5 d5 3. exd6 exd6 4. Nf3 Be7 5. Bc4 O-O 6. O-O *

[Event "special"]
[Result "*"]

1. d4 e5 2. dxe5 f6 3. exf6 Nc6 4. fxg7 d6 5. gxh8=N Be6 6. Nc3 Qd7 7. Bf4 O-O-O 8. Qd2 Nf6 9. O-O-O *

[Event "special"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"]
[Result "*"]

1... Kd7 2. e4 Ke6 3. Kf2 *

)";

// A position with its side to move, as the search compares it.
using PositionKey = std::string;
// Joins the 64 squares and the side to move. Castling rights and the en passant square stay out,
// so positions that differ in those alone count as the same.
PositionKey keyOf(const sPosition& pos) {
  return std::string(reinterpret_cast<const char*>(pos.squares), 64) + (pos.whiteToMove ? 'w' : 'b');
}

// The positions every game of the open base passes through, replayed move
// by move with the chess library's own move making.
std::map<PositionKey, std::set<long>> bruteForcePositions(long games, std::vector<std::vector<sPosition>>* perGame) {
  // Maps each position to the games that reach it, and can also hand back the positions game by
  // game.
  std::map<PositionKey, std::set<long>> reached;
  for (long n = 1; n <= games; ++n) {
    ReadGame(n);
    // Deleted games add no entry to perGame either, so its index matches the game number minus one
    // only while no earlier game is marked deleted.
    if (dbEngine().gameHeader->flags & kGameDeletedFlag) continue;
    const tag_PgnGame& game = *dbEngine().gameBuffer;
    Board88Type board;
    ConvertPosToBoard(board, *game.startPosition);
    bool white = game.startPosition->whiteToMove != 0;
    // The start position counts as reached before the first ply, and it comes from the game itself
    // so that set-up games replay correctly.
    std::vector<sPosition> positions{ConvertBoardToPos(board, white)};
    for (int ply = 0; ply < game.plyCount; ++ply) {
      CHESSMOVE moves[kMoveListCapacity];
      std::uint16_t count = 0;
      eGenerateOnlyLegalMoves(board, moves, count, white ? board88::kWhite : board88::kBlack);
      const sMove code = game.moves[ply];
      // Stored moves number the squares from 0 to 63, while the library's board has its own
      // numbering, so both squares are converted before the comparison.
      const int from = positionToBoardSquare(moveFrom(code)), to = positionToBoardSquare(moveTo(code));
      static constexpr std::uint16_t kPromotionKinds[4] = {1, 2, 3, 4};
      int chosen = -1;
      // Four promotions share one pair of squares, so the kind has to match as well; for other
      // moves the squares are enough.
      for (int i = 0; i < count && chosen < 0; ++i)
        if (moves[i].from == from && moves[i].to == to &&
            (!(moves[i].flags & moveflags::kPromotion) ||
             (moves[i].flags & moveflags::kPromotionKindMask) == kPromotionKinds[movePromotion(code)]))
          chosen = i;
      EXPECT_GE(chosen, 0) << "game " << n << " ply " << ply;
      // Without a matching move the replay cannot go on; the failure is recorded and the positions
      // reached so far still count.
      if (chosen < 0) break;
      eMakeMove(moves[chosen], board);
      white = !white;
      positions.push_back(ConvertBoardToPos(board, white));
    }
    // A set keeps a game that repeats a position from being entered twice.
    for (const sPosition& pos : positions) reached[keyOf(pos)].insert(n);
    if (perGame) perGame->push_back(positions);
  }
  return reached;
}

// Holds the self-play games followed by the three special ones, and compares each search with a
// full replay of the same base.
class PositionSearchTest : public dbtest::OpenBase {
 protected:
  void SetUp() override {
    OpenBase::SetUp();
    ASSERT_EQ(PgnImport(QUORVIN_IMPORT_FIXTURES "/selfplay.pgn", 0, nullptr, nullptr, 0), 0);
    ASSERT_EQ(PgnImport(writePgn("special.pgn", kSpecialGames).c_str(), 0, nullptr, nullptr, 0), 0);
    games = baseHeader().gameCount;
    // The three special games come last, as games 241 to 243, and later cases rely on those
    // numbers.
    ASSERT_EQ(games, 243);
  }
  // The round trip's random games too, when the test is given them.
  void importRoundTripGames() {
    const char* path = std::getenv("QUORVIN_ROUND_TRIP_PGN");
    if (!path) GTEST_SKIP() << "QUORVIN_ROUND_TRIP_PGN names no PGN file";
    ASSERT_EQ(PgnImport(path, 0, nullptr, nullptr, 0), 0);
    games = baseHeader().gameCount;
    ASSERT_GT(games, 243);
  }

  // 300 targets: positions at random plies of random games with either
  // side, the special games' positions, and positions no game reaches.
  std::vector<sPosition> targets(const std::vector<std::vector<sPosition>>& perGame) {
    // The fixed seed makes every run choose the same targets from the same games.
    std::mt19937 random(88);
    std::vector<sPosition> chosen;
    // The last three games go in whole. After the plain import they are the special ones, with 12
    // + 18 + 5 = 35 positions.
    for (std::size_t g = perGame.size() - 3; g < perGame.size(); ++g)
      chosen.insert(chosen.end(), perGame[g].begin(), perGame[g].end());
    while (chosen.size() < 240) {
      const auto& positions = perGame[random() % perGame.size()];
      chosen.push_back(positions[random() % positions.size()]);
    }
    while (chosen.size() < 300) {
      // The sixty altered targets start from the first 240, so no target is altered twice. By
      // turns they get a white queen on a random square or the other side to move.
      sPosition unreached = chosen[random() % 240];
      if (chosen.size() % 2) unreached.whiteToMove = !unreached.whiteToMove;
      else unreached.squares[random() % 64] = dbpiece::kWhite + dbpiece::kQueen;
      chosen.push_back(unreached);
    }
    return chosen;
  }

  void expectSearchesEqualBruteForce() {
    std::vector<std::vector<sPosition>> perGame;
    const auto reached = bruteForcePositions(games, &perGame);
    int matched = 0;
    for (const sPosition& target : targets(perGame)) {
      DBQuery query{};
      query.kind = querykind::kPosition;
      query.position = target;
      const auto found = dbtest::foundGames(query);
      const auto at = reached.find(keyOf(target));
      // Altered targets are not taken to be unreached: the replay decides, and an empty set is
      // expected just when it never met the position.
      const std::set<long> expected = at == reached.end() ? std::set<long>{} : at->second;
      EXPECT_EQ(std::set<long>(found.begin(), found.end()), expected);
      matched += !expected.empty();
    }
    // Guards against a comparison of nothing but empty results; the 240 unaltered targets all come
    // from replayed games.
    EXPECT_GT(matched, 200);
  }

  void deleteAThirdAndOptimise() {
    const long before = games;
    // Marks games 1, 4, 7 and so on. The loop runs to the old count, and it is the optimising
    // below that takes the marked games out.
    for (long n = 1; n <= games; n += 3) ASSERT_EQ(DeleteGame(n), markgame::kDone);
    ASSERT_EQ(OptimizeDataBaseDB(nullptr, 0), 0);
    games = baseHeader().gameCount;
    // Rounds the third up: of 243 games (243 + 2) / 3 = 81 go and 162 remain.
    ASSERT_EQ(games, before - (before + 2) / 3);
  }

  long games = 0;
};

TEST_F(PositionSearchTest, MatchesEqualABruteForceScanAlsoAfterOptimising) {
  expectSearchesEqualBruteForce();
  deleteAThirdAndOptimise();
  expectSearchesEqualBruteForce();
}

// Run by the chess.js round trip with its seeded random games.
TEST_F(PositionSearchTest, RoundTripGamesMatchTheBruteForceScan) {
  importRoundTripGames();
  // Run before and after optimising, with the replay done anew each time, because the games get
  // new numbers when the deleted ones go.
  expectSearchesEqualBruteForce();
  deleteAThirdAndOptimise();
  expectSearchesEqualBruteForce();
}

TEST_F(PositionSearchTest, ThePartsCases) {
  DBQuery query{};
  query.kind = querykind::kPosition;
  query.position = standardStartPosition();
  query.position.whiteToMove = 1;
  // All but game 243, which starts from its own set-up position.
  EXPECT_EQ(dbtest::foundGames(query).size(), 242u) << "every game from the initial position, before its first ply";
  query.position.whiteToMove = 0;
  EXPECT_TRUE(dbtest::foundGames(query).empty()) << "Black to move never meets White's position";
  std::vector<std::vector<sPosition>> perGame;
  bruteForcePositions(games, &perGame);
  // Indexes count from 0, so this is game 242 and the one further down is game 241.
  const std::vector<sPosition>& promotion = perGame[241];
  query.position = promotion.back();
  // Square 63 is h8, where the pawn captured and became a knight; 2 and 3 are c1 and d1.
  EXPECT_EQ(query.position.squares[63], dbpiece::kWhite + dbpiece::kKnight) << "the knight the pawn became";
  EXPECT_EQ(query.position.squares[2], dbpiece::kWhite + dbpiece::kKing) << "castled queen side";
  EXPECT_EQ(query.position.squares[3], dbpiece::kWhite + dbpiece::kRook);
  EXPECT_EQ(dbtest::foundGames(query), std::vector<long>{242});
  const std::vector<sPosition>& castling = perGame[240];
  // Entry 0 is the start, so entry 5 is the position after five plies. Square 35 is d5, left empty
  // although the capturing pawn landed on d6.
  query.position = castling[5];  // after 3. exd6: the d5 pawn taken in passing
  EXPECT_EQ(query.position.squares[35], dbpiece::kEmpty);
  EXPECT_EQ(dbtest::foundGames(query), std::vector<long>{241});
  query.position = castling.back();
  EXPECT_EQ(query.position.squares[5], dbpiece::kWhite + dbpiece::kRook) << "rook on f1";
  EXPECT_EQ(dbtest::foundGames(query), std::vector<long>{241});
}

TEST_F(PositionSearchTest, KeySearchFindsTheGamesClassifiedAtTheNode) {
  std::map<long, std::set<long>> byKey;
  for (long n = 1; n <= games; ++n) {
    ReadGame(n);
    long keys[101] = {};
    const int found = MemClassifyMoves(keys, 100, dbEngine().gameBuffer, 0);
    // A game belongs to the deepest node it reaches, or to the root when none is found. The search
    // has to return exactly this group, so games at nodes further down must not appear for a node
    // above them.
    byKey[found > 0 ? keys[found - 1] : 0].insert(n);
  }
  // Makes sure that the games are spread over enough nodes for the comparison to mean something.
  ASSERT_GT(byKey.size(), 10u);
  for (const auto& [key, expected] : byKey) {
    DBQuery query{};
    query.kind = querykind::kKey;
    query.keyNode = static_cast<std::int32_t>(key);
    const auto found = dbtest::foundGames(query);
    EXPECT_EQ(std::set<long>(found.begin(), found.end()), expected) << "key " << key;
  }
}

TEST_F(PositionSearchTest, AKeySearchWhoseLastGameIsDeletedStillReportsTheEnd) {
  ASSERT_EQ(DeleteGame(games), markgame::kDone);
  DBQuery query{};
  // The node stays at 0 from the initialiser, so this is a search at the root.
  query.kind = querykind::kKey;
  dbtest::recordedCalls().clear();
  EXPECT_EQ(SearchGameHdrs(&query, dbtest::recordCall, 0), 1);
  // The callback runs once for each game examined, whether it matches or not, and the deleted last
  // game must have its call too, or the caller would never see the count reach the total.
  ASSERT_EQ(dbtest::recordedCalls().size(), static_cast<std::size_t>(games));
  EXPECT_EQ(dbtest::recordedCalls().back(), (dbtest::CallbackCall{0, games, games}));
  EXPECT_EQ(dbtest::recordedCalls()[games - 2].examined, games - 1);
}
}  // namespace

namespace {
TEST_F(PositionSearchTest, HeadersPointingOutsideTheirFilesMatchNothing) {
  std::FILE* headers = dbEngine().HGame;
  // Damages one header in place through the engine's own handle. Reading moves the file position
  // on by one record, so the second seek goes back to it; a stream opened for update needs one
  // between reading and writing in any case.
  const auto rewrite = [&](long n, void (*damage)(sGameHeader&)) {
    sGameHeader header;
    std::fseek(headers, (n - 1) * static_cast<long>(sizeof header), SEEK_SET);
    CByteSwap::fread(&header, sizeof header, 1, headers, sGameHeader_ByteSwapFunc);
    damage(header);
    std::fseek(headers, (n - 1) * static_cast<long>(sizeof header), SEEK_SET);
    CByteSwap::fwrite(&header, sizeof header, 1, headers, sGameHeader_ByteSwapFunc);
    // Pushes the change out of the buffer, so that a reader using another handle sees it as well.
    std::fflush(headers);
  };
  // The first three games lose what a position search needs: the place of the moves, a believable
  // number of plies and the start position. Game 4 keeps all of these and has bad values in its
  // header fields only.
  rewrite(1, [](sGameHeader& h) { h.moveOffset = 0xFFFFFF00u; });
  rewrite(2, [](sGameHeader& h) { h.plyCount = 0x7FFFFFFFu; });
  rewrite(3, [](sGameHeader& h) { h.hasStartPosition = 1, h.positionOffset = 0xFFFFFFF0u; });
  rewrite(4, [](sGameHeader& h) { h.white = 0xFFFFFFFFu, h.event = 0xFFFFFFFFu, h.result = 99; });
  DBQuery query{};
  query.kind = querykind::kPosition;
  query.position = standardStartPosition();
  query.position.whiteToMove = 1;
  const std::vector<long> found = dbtest::foundGames(query);
  // Of the 242 games that start from this position, games 1 to 3 drop out, which leaves 239 with
  // game 4 as the first.
  ASSERT_EQ(found.size(), 239u);
  EXPECT_EQ(found.front(), 4);
  const DBQuery byName = dbtest::headerQuery({{{queryfield::kWhiteName, "Stock"}}, {{queryfield::kResult, "!="}}});
  const std::vector<long> named = dbtest::foundGames(byName);
  // Game 1 is still found by name, since its damage lies in the moves and the header search does
  // not need them.
  EXPECT_EQ(named.front(), 1);
  EXPECT_EQ(std::count(named.begin(), named.end(), 4), 0) << "game 4's player lies beyond the players";
}
}  // namespace
