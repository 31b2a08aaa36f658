/*
 * Tests probing of endgame tables from a FEN, a 0x88 board or a whole game. Lookups go through
 * path and cache state that all tests share, so the fixture closes the tables and sets the paths
 * anew around each test. Some tests use the generated tables in ScratchTables, others a private
 * root holding missing, refused or one-sided tables. Results are compared with known mates, with a
 * plain search and with each other, and the game tests add the choice of a legal move and the
 * players' settings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ccc.h"
#include "chess_rules_test_support.h"
#include "egtb_probe.h"
#include "egtb_test_tables.h"
#include "egtb_verify.h"
#include "game_and_player_records.h"
#include "gamefile.h"
#include "jar_archive.h"
#include "move_notation.h"

namespace {

namespace fs = std::filesystem;

class EgtbProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Paths add up from call to call, so nullptr first clears the list and the shared folder
    // becomes its sole entry.
    EgioCloseTables();
    EgioSetPath(nullptr);
    ASSERT_TRUE(EgioSetPath(ScratchTables::Folder().c_str()));
  }
  void TearDown() override {
    // Tables are closed before the folder that may hold them is deleted. An empty root_ means the
    // test made no folder.
    EgioCloseTables();
    EgioSetPath(nullptr);
    if (!root_.empty()) fs::remove_all(root_);
  }

  std::string root_;

  // A root folder of its own for the test, empty, removed at the end.
  std::string NewRoot() {
    // mkdtemp overwrites the X characters, so the pattern must be a writable array. The slash is
    // added because table names are appended directly to the root. Clearing the paths drops the
    // shared folder, leaving just the tables a test puts here.
    char pattern[] = "/tmp/egtb_probe_test_XXXXXX";
    root_ = std::string(mkdtemp(pattern)) + "/";
    EgioSetPath(nullptr);
    EXPECT_TRUE(EgioSetPath(root_.c_str()));
    return root_;
  }
  // Writes a KRKN table of the given side in which white never wins.
  static void WriteNoWinTable(const std::string& name, int32_t format, uint32_t code) {
    // Four men without pawns need 10 * 64 * 64 * 64 entries, and 255 marks a position without a
    // win. A failing ASSERT in this helper leaves the helper alone; the calling test goes on.
    const std::vector<uint8_t> table(10 * 64 * 64 * 64, 255);
    jarfile* jar = JarWopen(name.c_str(), JarCreator{"", format, 0, static_cast<int32_t>(code)}, 64, kJacRuns);
    ASSERT_NE(jar, nullptr);
    JarWrite(jar, table.data(), table.size());
    ASSERT_EQ(JarClose(jar), 0);
  }

  // Values are seen from the side to move: 10000 minus the plies to mate for a win, the negative
  // of that for a loss, 0 for a draw. Mate in one ply is 9999, and being mated already is -10000.
  // A failed probe is reported, but the test continues.
  static int32_t Value(const char* fen) {
    int32_t value = 0;
    EXPECT_TRUE(EgioPositionValueFromFen(fen, &value)) << fen << ": " << EgioErrorText();
    return value;
  }
};

TEST_F(EgtbProbeTest, BareKingsAreDrawnWithoutAnyTable) {
  // With no path set, the answer cannot come from a table. The value starts at 1 so that the 0
  // must really have been written.
  EgioSetPath(nullptr);
  int32_t value = 1;
  EXPECT_TRUE(EgioPositionValueFromFen("8/8/3k4/8/8/8/8/4K3 w - -", &value));
  EXPECT_EQ(value, 0);
}

TEST_F(EgtbProbeTest, MatesAndMatesInOne) {
  EXPECT_EQ(Value("k7/1Q6/1K6/8/8/8/8/8 b - -"), -10000);  // mated
  EXPECT_EQ(Value("k7/8/1K6/8/8/8/7Q/8 w - -"), 9999);     // Qh8 mates
  EXPECT_EQ(Value("k7/2Q5/1K6/8/8/8/8/8 b - -"), 0);        // stalemate
  EXPECT_EQ(Value("8/8/8/8/8/2k5/8/K1B5 w - -"), 0);        // king and bishop cannot mate
  EXPECT_EQ(Value("8/8/8/8/8/2k5/8/K1B5 b - -"), 0);
}

TEST_F(EgtbProbeTest, LongestRookMateAndItsOtherSide) {
  // Black holds the rook: the direct record is a lone white king (255 at
  // once) and the value comes from the colour-swapped table.
  const int32_t white = Value("8/8/8/8/8/3k4/8/K6R w - -");
  // Above 9900 means a win in fewer than 100 plies.
  EXPECT_GT(white, 9900);
  EXPECT_EQ(Value("k6r/8/3K4/8/8/8/8/8 b - -"), white);
  EXPECT_EQ(Value("k6r/8/3K4/8/8/8/8/8 w - -"), Value("8/8/8/8/8/3k4/8/K6R b - -"));
  EXPECT_LT(Value("8/8/8/8/8/3k4/8/K6R b - -"), -9900);
}

TEST_F(EgtbProbeTest, WhatTheTablesCannotAnswer) {
  int32_t value = 0;
  EXPECT_FALSE(EgioPositionValueFromFen("r3k3/8/8/8/8/8/8/4K3 b q -", &value));  // castling right
  // A refused position overwrites the value with this marker, so it cannot be taken for a draw.
  EXPECT_EQ(value, 0x7FFFFFFF);
  EXPECT_FALSE(EgioPositionValueFromFen("k7/pppp4/8/8/8/8/8/K7 w - -", &value));  // seven men
  EXPECT_FALSE(EgioPositionValueFromFen("k7/8/8/8/8/8/8/KQR5 w - -", &value));    // no 4-man table here
  EXPECT_FALSE(EgioPositionValueFromFen("k7/8/8/8/8/8/8/KZ6 w - -", &value));
  EXPECT_STREQ(EgioErrorText(), "EpdSpos: bad character 0x5A (from CCC)");
}

TEST_F(EgtbProbeTest, TheWorkedIndexExample) {
  tag_endgame_io io{};
  std::strcpy(io.pieces, "RKk");
  io.squares[0] = 0;   // a1
  io.squares[1] = 4;   // e1
  io.squares[2] = 60;  // e8
  io.whiteToMove = 1;
  int byte = -2;
  ASSERT_EQ(EgioLookupRecord(io, &byte), 1) << EgioErrorText();
  EXPECT_EQ(io.index, 12795);
  EXPECT_EQ(io.material, EgtbMaterialCode("KRk", true));
  // The byte read through the archive must equal the one in the generator's memory at the same
  // index.
  EXPECT_EQ(byte, ScratchTables::Generator().Table(io.material)->at(12795));
  // The record is reused with its old index and material still in it, so the lookup has to derive
  // both again from the letters.
  std::strcpy(io.pieces, "rKk");  // black holds the rook: white has only its king
  ASSERT_EQ(EgioLookupRecord(io, &byte), 1);
  EXPECT_EQ(byte, 255);
}

TEST_F(EgtbProbeTest, BestMoveOfTheDepthTwoSearchKeepsTheMate) {
  cccpos pos;
  ASSERT_EQ(DemoImportFEN("8/8/8/3k4/8/8/8/KQ6 w - -", &pos), 1);
  tag_fatvalue bounds;
  ASSERT_EQ(DemoSearch(&pos, 1, &bounds), 1);
  // Equal bounds mean that the value is exact.
  ASSERT_EQ(bounds.lower, bounds.upper);
  ASSERT_EQ(DemoSearch(&pos, 2, &bounds), 1);
  EXPECT_EQ(bounds.lower, bounds.upper);
  int best = 0;
  // The depth-two search has left one entry per root move. The highest upper bound wins, and on a
  // tie the earlier move stays.
  for (int i = 1; i < EgioRootMoveCount(); ++i)
    if (EgioRootMoveBounds(i).upper > EgioRootMoveBounds(best).upper) best = i;
  EXPECT_EQ(EgioRootMoveBounds(best).upper, bounds.upper);
  // Playing it leaves black mated one ply later.
  CccMoveCode moves[kCccMoveListSize];
  const int count = CccGenLegal(&pos, moves);
  for (int i = 0; i < count; ++i) {
    // Root moves are compared as text, because their numbering need not follow the order of the
    // core's list.
    if (std::string(CccSMoveXboard(moves[i])) != EgioRootMoveText(best)) continue;
    cccpos next;
    CccMove(&pos, moves[i], &next);
    tag_fatvalue after;
    ASSERT_EQ(DemoSearch(&next, 1, &after), 1);
    // The opponent sees the mate one ply closer and with the other sign: if the position was worth
    // 9997, the reply position is worth -9998.
    EXPECT_EQ(after.lower, -(bounds.lower + 1));
    return;
  }
  // Reached when no legal move had the chosen text, since a match returns from inside the loop.
  FAIL() << "the chosen move " << EgioRootMoveText(best) << " is not legal";
}

TEST_F(EgtbProbeTest, PromotionIsChosenWithItsLetter) {
  cccpos pos;
  ASSERT_EQ(DemoImportFEN("8/4P3/8/8/8/8/k7/2K5 w - -", &pos), 1);
  tag_fatvalue bounds;
  ASSERT_EQ(DemoSearch(&pos, 2, &bounds), 1);
  int best = 0;
  for (int i = 1; i < EgioRootMoveCount(); ++i)
    if (EgioRootMoveBounds(i).upper > EgioRootMoveBounds(best).upper) best = i;
  // Promotions on one square share their first four characters, so the last letter has to tell the
  // queen from the lesser pieces.
  EXPECT_STREQ(EgioRootMoveText(best), "e7e8q");
}

TEST_F(EgtbProbeTest, MissingTablesAreRememberedUntilTheyLeaveTheCache) {
  const std::string folder = NewRoot();
  const char* fen = "8/8/8/3k4/8/8/2N5/K7 w - -";
  int32_t value = 0;
  EXPECT_FALSE(EgioPositionValueFromFen(fen, &value));  // KNK is not there yet
  // Both sides to move have a table of their own, and each table consists of an index file and a
  // data file.
  for (const char* side : {"W", "B"})
    for (const char* extension : {".JIX", ".J00"})
      fs::copy_file(ScratchTables::Folder() + "KNK____" + side + extension, folder + "KNK____" + side + extension);
  EXPECT_FALSE(EgioPositionValueFromFen(fen, &value));  // still cached as missing
  // Ten other material codes push KNK's entries out of the cache.
  for (const char* other : {"8/8/8/3k4/8/8/2Q5/K7 w - -", "8/8/8/3k4/8/8/2R5/K7 w - -", "8/8/8/3k4/8/8/2B5/K7 w - -",
                            "8/8/8/3k4/8/8/2P5/K7 w - -", "8/8/8/3k4/8/8/2PP4/K7 w - -"}) {
    // The results are ignored. This root holds just the KNK files, so these probes find no table
    // either, but a table remembered as missing takes a place in the cache too.
    EgioPositionValueFromFen(other, &value);
  }
  EXPECT_TRUE(EgioPositionValueFromFen(fen, &value)) << EgioErrorText();
  EXPECT_EQ(value, 0);
}

TEST_F(EgtbProbeTest, TablesWithTheWrongCreatorAreRefused) {
  const std::string folder = NewRoot();
  struct Case {
    const char* name;
    int32_t format;
    uint32_t code;
    const char* error;
  };
  const uint32_t krkn = EgtbMaterialCode("KRkn", true);
  // Each case spoils one header field and keeps the other right, so the error text shows which
  // check refused the table. Adding 1 to the code means one more white pawn than the name says.
  for (const Case& c : {Case{"KRKN___W", 300, krkn, "EgioJileOpen: bad format"},
                        Case{"KRKN___W", kEgtbFormat, krkn + 1, "EgioJileOpen: bad content"}}) {
    WriteNoWinTable(folder + c.name, c.format, c.code);
    cccpos pos;
    ASSERT_EQ(DemoImportFEN("8/8/8/3k4/8/2n5/8/K1R5 w - -", &pos), 1);
    EXPECT_EQ(DemoIsOnline(&pos), 0);
    EXPECT_STREQ(EgioErrorText(), c.error);
  }
}

TEST_F(EgtbProbeTest, BoundsStayApartWhenOneSideHasNoTable) {
  // Only white's wins of KRKN are here (none: all 255); black's wins are
  // missing, so the value is unknown.
  const std::string folder = NewRoot();
  for (bool white : {true, false}) {
    const uint32_t code = EgtbMaterialCode("KRkn", white);
    char name[kEgtbNameLength + 1];
    EgtbTableName(code, name);
    WriteNoWinTable(folder + name, kEgtbFormat, code);
  }
  cccpos pos;
  ASSERT_EQ(DemoImportFEN("8/8/8/3k4/3n4/8/8/K6R w - -", &pos), 1);
  EXPECT_EQ(DemoIsOnline(&pos), 1);
  tag_fatvalue bounds;
  ASSERT_EQ(DemoSearch(&pos, 1, &bounds), 1);
  // White cannot win, so the upper bound is at most 0, but a black win stays possible and keeps
  // the lower bound apart. The probe by FEN needs one exact value and therefore fails.
  EXPECT_NE(bounds.lower, bounds.upper);
  EXPECT_LE(bounds.upper, 0);
  int32_t value = 0;
  EXPECT_FALSE(EgioPositionValueFromFen("8/8/8/3k4/3n4/8/8/K6R w - -", &value));
}

// This test has no fixture, so it clears the paths itself before and after. A refused path uses up
// none of the five places, while the same path given again does. A length of 247 is accepted and
// 250 refused.
TEST(EgtbProbePaths, AtMostFiveRootsThatFitAnArchiveName) {
  EgioSetPath(nullptr);
  EXPECT_FALSE(EgioSetPath(std::string(250, 'x').c_str()));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(EgioSetPath("/tmp/"));
  EXPECT_FALSE(EgioSetPath("/tmp/"));
  EgioSetPath(nullptr);
  EXPECT_TRUE(EgioSetPath(std::string(247, 'x').c_str()));
  EgioSetPath(nullptr);
}

// Short mates in the tables agree with a plain search of the chess core:
// the exact distance where it is at most three plies, and no mate that
// short where the tables say there is none.
TEST_F(EgtbProbeTest, ShortMatesAgreeWithBruteForce) {
  std::mt19937 random(2024);
  int checked[3] = {};  // wins, losses, draws
  for (const char* men : {"KQk", "KRk", "KPk", "Kkq", "Kkr"}) {
    for (const VerifyCase& c : SampleCases(men, 400, random, false)) {
      // Turns the value back into plies: 9997 gives 3 and -9998 gives 2. Draws give 0, so they
      // pass the limit below and are checked for having no short mate.
      const int plies = c.value > 0 ? 10000 - c.value : c.value < 0 ? 10000 + c.value : 0;
      if (plies > 3) continue;
      EXPECT_TRUE(AgreesWithPlainSearch(c)) << c.fen << " value " << c.value;
      ++checked[c.value > 0 ? 0 : c.value < 0 ? 1 : 2];
    }
  }
  // These minimums make sure that the sample really contained wins, losses and draws; otherwise
  // the loop could pass without checking anything.
  EXPECT_GT(checked[0], 10);
  EXPECT_GT(checked[1], 3);
  EXPECT_GT(checked[2], 10);
}

}  // namespace

namespace {

// A 0x88 board (a8 = 0, h1 = 119) with the given men ("Ke1" style, white
// upper case) and state cells.
Board88Type Board(std::initializer_list<const char*> men, uint8_t castling = 0, uint8_t doubled = 255) {
  Board88Type board{};
  // The king cells stay at 255 even when the men include kings, which are placed on the board
  // alone.
  board[board88::kWhiteKingCell] = board[board88::kBlackKingCell] = 255;
  for (const char* man : men) {
    const char* kinds = "KQRBNP";
    const bool white = man[0] < 'a';
    // The kind is the letter's place in the list, K = 0 to P = 5, and subtracting 32 makes a
    // lower-case letter upper case. A letter outside the list is not allowed, because strchr would
    // return null.
    const int kind = static_cast<int>(std::strchr(kinds, white ? man[0] : man[0] - 32) - kinds);
    // Row 0 is the eighth rank: "Ke1" gives row 7 and column 4, which is cell 116.
    const int square = board88::squareAt('8' - man[2], man[1] - 'a');
    board[square] = static_cast<uint8_t>((white ? board88::kWhite : board88::kBlack) | kind);
  }
  board[board88::kCastlingCell] = castling;
  // This cell holds the square of the pawn itself, d5 in the test below, and not the square behind
  // it as a FEN does. The default 255 means no double step.
  board[board88::kEnPassantCell] = doubled;
  return board;
}

TEST_F(EgtbProbeTest, BoardPositionsAnswerLikeTheirFen) {
  int32_t value = 0;
  ASSERT_TRUE(EgioGetPositionValueFromBoard(Board({"Ka1", "Rh1", "kd3"}), board88::kWhite, &value)) << EgioErrorText();
  EXPECT_EQ(value, Value("8/8/8/8/8/3k4/8/K6R w - -"));
  ASSERT_TRUE(EgioGetPositionValueFromBoard(Board({"Ka1", "Rh1", "kd3"}), board88::kBlack, &value));
  EXPECT_EQ(value, Value("8/8/8/8/8/3k4/8/K6R b - -"));
  EXPECT_TRUE(EgioGetPositionValueFromBoard(Board({"Ke1", "ke8"}), board88::kWhite, &value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(EgioGetPositionValueFromBoard(Board({"Ke1", "Ra1", "ke8"}, board88::kWhiteQueenSide), board88::kWhite, &value));
  EXPECT_EQ(value, 0x7FFFFFFF);
  // A pawn that has just made its double step (d7-d5) with no white pawn to
  // take it: the position is the plain one.
  ASSERT_TRUE(EgioGetPositionValueFromBoard(Board({"Kc3", "kh8", "pd5"}, 0, board88::squareAt(3, 3)), board88::kWhite, &value));
}

// A game on a FEN position whose two seats are computer players; each seat's
// personality allows the endgame tables or not.
class EgtbGameTest : public EgtbProbeTest {
 protected:
  // Each call refills the one game owned by the fixture, so a pointer from an earlier call then
  // shows the new position. The seats point at the fixture's personalities, which live as long as
  // the game.
  tag_GAME* Game(const char* fen, bool whiteUsesTables = true, bool blackUsesTables = true) {
    const TestPosition position = positionFromFen(fen);
    game_->board = position.board;
    game_->side = position.side;
    whitePersonality_.useEndgameTables = whiteUsesTables;
    blackPersonality_.useEndgameTables = blackUsesTables;
    for (tag_PLAYER* seat : {&game_->white, &game_->black}) seat->type = kPlayerComputer;
    game_->white.personality = &whitePersonality_;
    game_->black.personality = &blackPersonality_;
    return game_.get();
  }

  std::unique_ptr<tag_GAME> game_ = std::make_unique<tag_GAME>();
  tag_PERSONALITY whitePersonality_{};
  tag_PERSONALITY blackPersonality_{};
};

TEST_F(EgtbGameTest, TheGamePositionValueIsTheBoardValue) {
  int32_t value = 0;
  ASSERT_TRUE(EgioGetPositionValue(Game("8/8/8/8/8/3k4/8/K6R b - -"), &value)) << EgioErrorText();
  EXPECT_EQ(value, Value("8/8/8/8/8/3k4/8/K6R b - -"));
  value = 5;
  EXPECT_FALSE(EgioGetPositionValue(nullptr, &value));
  // Without a game the value is left alone, unlike a refused position, which receives the marker.
  EXPECT_EQ(value, 5);
}

TEST_F(EgtbGameTest, TheTablesMoveIsTheGamesLegalMove) {
  CHESSMOVE move{};
  int32_t value = 0;
  ASSERT_TRUE(EgioGetEGDBMove(Game("k7/8/1K6/8/8/8/7Q/8 w - -"), &move, &value)) << EgioErrorText();
  EXPECT_EQ(value, 9999);
  EXPECT_EQ(coordinateText(move), "h2h8");  // the only mate; Qc7 would stalemate
  EXPECT_TRUE(move.flags & moveflags::kMate);
}

TEST_F(EgtbGameTest, APromotionIsFoundWhateverTheNotationLanguage) {
  eSetNotationLanguage(kGerman);
  CHESSMOVE move{};
  int32_t value = 0;
  // The result is kept and English restored before the ASSERT, because a failing ASSERT leaves the
  // test at once and this fixture's TearDown does not reset the language.
  const bool found = EgioGetEGDBMove(Game("8/4P3/8/8/8/8/k7/2K5 w - -"), &move, &value);
  EXPECT_EQ(eGetNotationLanguage(), kGerman);
  eSetNotationLanguage(kEnglish);
  ASSERT_TRUE(found) << EgioErrorText();
  EXPECT_EQ(coordinateText(move), "e7e8q");
  EXPECT_GT(value, 9900);
}

TEST_F(EgtbGameTest, OnlyThePlayerOnMoveDecidesWhetherTablesAreUsed) {
  const char* blackToMove = "8/8/8/8/8/3k4/8/K6R b - -";
  CHESSMOVE move{};
  int32_t value = 1;
  // Black is on move and may not use the tables. White's permission does not help, and the value
  // keeps its 1.
  EXPECT_FALSE(EgioGetEGDBMove(Game(blackToMove, true, false), &move, &value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(EgioGetEGDBMove(Game(blackToMove, false, true), &move, &value)) << EgioErrorText();
  EXPECT_EQ(value, Value(blackToMove));
  EXPECT_EQ(squareName(move.from), "d3");
  // The seat type is still that of a computer, so the missing personality alone must be enough to
  // refuse.
  game_->black.personality = nullptr;  // a human on move
  EXPECT_FALSE(EgioGetEGDBMove(game_.get(), &move, &value));
}

TEST_F(EgtbGameTest, PositionsTheTablesDoNotDecide) {
  const struct {
    const char* name;
    const char* fen;
  } cases[] = {
      {"bare kings", "8/8/3k4/8/8/8/8/4K3 w - -"},
      {"seven men", "k7/pppp4/8/8/8/8/8/K1R5 w - -"},
      {"castling right", "r3k3/8/8/8/8/8/8/4K3 b q -"},
      {"no table for four men here", "k7/8/8/8/8/8/8/KQR5 w - -"},
      {"mated: no move to play", "k7/1Q6/1K6/8/8/8/8/8 b - -"},
  };
  for (const auto& c : cases) {
    CHESSMOVE move{};
    int32_t value = 0;
    EXPECT_FALSE(EgioGetEGDBMove(Game(c.fen), &move, &value)) << c.name;
    // A refused call must leave the zeroed move as it was.
    EXPECT_EQ(move.from, 0) << c.name;
  }
  CHESSMOVE move{};
  int32_t value = 0;
  EXPECT_FALSE(EgioGetEGDBMove(nullptr, &move, &value));
}

TEST_F(EgtbGameTest, BoundsWithoutAnExactValueGiveMinusOne) {
  const std::string folder = NewRoot();
  const uint32_t code = EgtbMaterialCode("KRkn", true);
  char name[kEgtbNameLength + 1];
  EgtbTableName(code, name);
  WriteNoWinTable(folder + name, kEgtbFormat, code);
  CHESSMOVE move{};
  int32_t value = 0;
  EXPECT_FALSE(EgioGetEGDBMove(Game("8/8/8/3k4/3n4/8/8/K6R w - -"), &move, &value));
  // The table for white shows that white does not win, but nothing here tells a draw from a loss.
  // The bounds differ, and the call fails with -1 in place of a value.
  EXPECT_EQ(value, -1);
}

}  // namespace
