// FEN and EPD positions, EPD files and JGN game files: reading, writing and
// every error text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_test_util.h"
#include "fatal_text.h"
#include "fifo_test_support.h"

namespace {

namespace fs = std::filesystem;

// Compares the raw bytes of two whole positions, so a difference in any field counts, even one
// that the board and the side to move would not show.
bool SamePosition(const cccpos& a, const cccpos& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Gives each test a new folder of its own under /tmp and removes it with all its contents
// afterwards, so tests can reuse file names without meeting each other's files.
class GameFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvin-gamefile-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array. If it fails, the assertion ends SetUp and gtest skips the test body.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces a file of the same name. Binary mode keeps line ends as given, and the temporary
  // stream closes at the end of its statement, so the file is complete when the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Returns the file's exact bytes, or an empty text when it cannot be opened; a comparison with
  // expected content then fails.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
};

// ---------------------------------------------------------------------------
// FEN.

TEST(Fen, InitialPositionEqualsTheCoresInitialPosition) {
  cccpos start;
  CccStartPos(&start);
  EXPECT_TRUE(SamePosition(PositionFromFen(kStartFen), start));
  // The two move counters at the end may be present or absent: both texts must give the same
  // bytes, so the counters leave no trace in the position.
  EXPECT_TRUE(SamePosition(PositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), start));
}

TEST(Fen, EnPassantNeedsAPawnThatCanTake) {
  // No black pawn stands on d4 or f4, so the e3 in the text is dropped and eps stays 0.
  EXPECT_EQ(PositionFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3").eps, 0);
  // Here the black pawn on d4 can take on e3, so the square is kept. CccSquare counts files from 1
  // and ranks from 0: e3 is (5, 2).
  EXPECT_EQ(PositionFromFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3").eps, CccSquare(5, 2));
}

TEST(Fen, CastlingNeedsKingAndRookAtHome) {
  // The text claims all four rights, but the white king stands on f1. Both white rights go
  // although the rooks are on a1 and h1, while Black's pieces are at home and keep theirs.
  const cccpos pos = PositionFromFen("r3k2r/8/8/8/8/8/8/R4K1R w KQkq -");
  EXPECT_EQ(pos.castle[kCastleWhiteLong], 0);
  EXPECT_EQ(pos.castle[kCastleWhiteShort], 0);
  EXPECT_EQ(pos.castle[kCastleBlackLong], 1);
  EXPECT_EQ(pos.castle[kCastleBlackShort], 1);
}

TEST(Fen, SideFieldCannotGrantCastling) {
  // Only "w" or "W" means White; any other side letter is Black, never a castling mark.
  const cccpos pos = PositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R s - -");
  EXPECT_EQ(pos.side, 0);
  // Kings and rooks are all at home, so the placement check would let a right through; it must
  // stay 0 because the castling field is "-".
  EXPECT_EQ(pos.castle[kCastleBlackShort], 0);
}

TEST(Fen, EnPassantFieldNeverOverwritesAPiece) {
  // The en passant field names e6, where a black knight stands, and a white pawn on e5 is next to
  // a black one on d5. The knight must survive and the field must be ignored.
  const cccpos pos = PositionFromFen("4k3/8/4n3/3pP3/8/8/8/4K3 w - e6");
  EXPECT_EQ(CccAt(&pos, CccSquare(5, 5)), kZN);
  EXPECT_EQ(pos.eps, 0);
}

struct FenErrorCase {
  const char* fen;
  const char* error;
};

// The first four texts end one field later each time. Board faults follow: "/1" after eight full
// ranks is a 65th square, and a last rank of 7 leaves 63. The bad character is reported as its
// hexadecimal code, 0x78 for 'x' and 0x39 for '9'. The last two boards are well formed but hold 24
// pawns of one colour. None of the boards has a king, and that alone raises no error.
const FenErrorCase kFenErrors[] = {
    {"", "EpdSpos: missing pos"},
    {"8/8/8/8/8/8/8/8", "EpdSpos: missing stm"},
    {"8/8/8/8/8/8/8/8 w", "EpdSpos: missing castle"},
    {"8/8/8/8/8/8/8/8 w -", "EpdSpos: missing ep"},
    {"8/8/8/8/8/8/8/8/1 w - -", "EpdSpos: to many squares"},
    {"8/8/8/8/8/8/8/7 w - -", "EpdSpos: to few squares"},
    {"8/8/8/8/8/8/8/7x w - -", "EpdSpos: bad character 0x78"},
    {"8/8/8/8/8/8/8/9 w - -", "EpdSpos: bad character 0x39"},
    {"8/8/8/8/8/8/8/8 w KX -", "EpdSpos: bad castle"},
    {"8/8/8/8/8/8/8/8 w K- -", "EpdSpos: bad castle"},
    {"8/8/8/8/8/8/8/8 w - e4", "EpdSpos: bad ep"},
    {"8/8/8/8/8/8/8/8 w - i6", "EpdSpos: bad ep"},
    {"8/8/8/8/8/8/8/8 w - e6x", "EpdSpos: bad ep"},
    {"PPPPPPPP/PPPPPPPP/PPPPPPPP/8/8/8/8/8 w - -", "CccFillSqrx: too many wpieces"},
    {"8/8/8/8/8/pppppppp/pppppppp/pppppppp w - -", "CccFillSqrx: too many zpieces"},
};

class FenErrors : public ::testing::TestWithParam<FenErrorCase> {};

TEST_P(FenErrors, ReportTheirText) {
  cccpos pos;
  // FatalText gives "" when the call returns normally, so a bad FEN that is accepted fails here as
  // well as one with a different text.
  EXPECT_EQ(FatalText([&] { CccFenToPos(GetParam().fen, &pos); }), GetParam().error) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Cases, FenErrors, ::testing::ValuesIn(kFenErrors));

TEST(Fen, OverlongTextIsCutNotOverrun) {
  // The valid fields come first, then 5000 blanks and a word that would be noise if it were read.
  // The call must return without a fatal error.
  std::string fen = std::string(kStartFen) + std::string(5000, ' ') + "junk";
  EXPECT_EQ(FatalText([&] { PositionFromFen(fen.c_str()); }), "");
}

// ---------------------------------------------------------------------------
// EPD files.

TEST_F(GameFiles, EpdRecordByLineNumber) {
  // The two records give bm and id in opposite orders, so the reader cannot depend on which comes
  // first.
  const std::string path = Write("test.epd",
                                 "4k3/8/8/8/8/8/8/4K2R w K - bm Rh8+ id first\n"
                                 "r3k2r/8/8/8/8/8/8/4K3 b kq - id second bm O-O\n");
  cccgame game;
  // The "/2" after the file name selects the line. The id goes into the game's name in
  // parentheses, and the bm operation, with its opcode, becomes the remark.
  CccEpdRead((path + "/2").c_str(), &game);
  EXPECT_EQ(std::string(game.name), path + " / 2 (second)");
  EXPECT_STREQ(game.remark, "bm O-O");
  EXPECT_EQ(game.cur, 0);
  EXPECT_EQ(game.total, 0);
  EXPECT_EQ(game.start.side, 0);
  EXPECT_EQ(game.start.castle[kCastleBlackShort], 1);

  // The same game object is read into again, so the name and remark of the second record must be
  // replaced, not kept or extended.
  CccEpdRead(path.c_str(), &game);  // no selector: line 1
  EXPECT_EQ(std::string(game.name), path + " / 1 (first)");
  EXPECT_STREQ(game.remark, "bm Rh8+");
}

TEST_F(GameFiles, EpdNameWithExtensionAdded) {
  // The file has the extension in capitals and the request has none. The name must show the file
  // that was found, and it has no parentheses because the record has no id.
  const std::string path = Write("noext.EPD", "4k3/8/8/8/8/8/8/4K3 w - -\n");
  cccgame game;
  const std::string without = (dir_ / "noext").string();
  CccEpdRead(without.c_str(), &game);
  EXPECT_EQ(std::string(game.name), path + " / 1");
}

TEST_F(GameFiles, EpdErrors) {
  const std::string path = Write("bad.epd",
                                 "4k3/8/8/8/8/8/8/4K3 w - - bm\n"
                                 "4k3/8/8/8/8/8/8/4K3 w - - id\n"
                                 "4k3/8/8/8/8/8/8/4K3 w - - xx yy\n" +
                                     std::string(300, 'x') + "\n");
  cccgame game;
  auto error = [&](const std::string& spec) { return FatalText([&] { CccEpdRead(spec.c_str(), &game); }); };
  EXPECT_EQ(error(path + "/1"), "EpdExtra: missing bm");
  EXPECT_EQ(error(path + "/2"), "EpdExtra: missing id");
  EXPECT_EQ(error(path + "/3"), "EpdExtra: bad command [xx]");
  EXPECT_EQ(error(path + "/4"), "CccEpdRead: line [4] too long");
  EXPECT_EQ(error(path + "/9"), "CccEpdRead: line [9] not found");
  const std::string missing = (dir_ / "missing.epd").string();
  EXPECT_EQ(error(missing), "CccEpdRead: '" + missing + "' open failed");
}

// ---------------------------------------------------------------------------
// JGN files.

TEST_F(GameFiles, JgnWriterLayout) {
  // Black moves first, so White's half of move 001 has no move and the writer fills it with dots.
  const cccgame game = GameFromMoves("4k3/8/8/8/8/8/4P3/4K3 b - -", {"e8d8", "e2e4"});
  const std::string path = (dir_ / "layout.jgn").string();
  ASSERT_EQ(CccJgnWrite(&game, path.c_str()), 1);
  const std::string block_start =
      "\n[posj]"
      "\n . . . . p . . ."
      "\n . . . . . . . ."
      "\n . . . . . . . ."
      "\n . . . . . . . ."
      "\n . . . . . . . ."
      "\n . . . . . . . ."
      "\n . . . . P . . ."
      "\n . . . . K . . .   b....";
  // Black pieces print in lower case: the start position above has the black
  // king on e8, written by its low four bits as "k".
  std::string expected_start = block_start;
  // The first " p " in the text is the one on e8, as "[posj]" has no blank before its p. Both
  // texts are three characters long, so the columns stay aligned.
  expected_start.replace(expected_start.find(" p "), 3, " k ");
  // The position after both moves: the king has reached d8, the pawn e4, and Black is to move
  // again.
  const std::string block_end =
      "\n[posj]"
      "\n . . . k . . . ."
      "\n . . . . . . . ."
      "\n . . . . . . . ."
      "\n . . . . . . . ."
      "\n . . . . P . . ."
      "\n . . . . . . . ."
      "\n . . . . . . . ."
      "\n . . . . K . . .   b....";
  // The final position is written inside parentheses, which the reader treats as a comment.
  // Outside them it would be a second [posj] after moves, which CccJgnRead refuses.
  const std::string expected = "[game JgnWrite-output]" + expected_start + "\n001.  .....   Ke8-d8  " +
                               "\n002.  e2-e4  " + "\n(" + block_end + "\n)" + "\n\n";
  EXPECT_EQ(Read(path), expected);
}

TEST_F(GameFiles, JgnWriteThenReadGivesTheSameGame) {
  // The game mixes plain moves with captures, checks, a capturing promotion (b7a8q) and castling,
  // so the written forms of all these must be readable again.
  const cccgame game = GameFromMoves(kStartFen, {"e2e4", "d7d5", "e4d5", "g8f6", "f1b5", "c7c6", "d5c6", "d8d2", "b1d2",
                                              "e8d8", "c6b7", "h7h6", "b7a8q", "f6e4", "g1f3", "e7e5", "e1g1"});
  const std::string path = (dir_ / "round.jgn").string();
  ASSERT_EQ(CccJgnWrite(&game, path.c_str()), 1);

  cccgame back;
  CccJgnRead((path + "/1").c_str(), &back);
  EXPECT_TRUE(SamePosition(back.start, game.start));
  ASSERT_EQ(back.total, game.total);
  // Move codes are compared as whole numbers, so any flags packed into them must be rebuilt by the
  // reader, not just the two squares.
  for (int i = 0; i < game.total; ++i) EXPECT_EQ(back.moves[i], game.moves[i]) << i;
  EXPECT_EQ(back.cur, 0);  // the writer always writes a start position
  EXPECT_EQ(std::string(back.name), path + " / 1 (JgnWrite-output)");
}

TEST_F(GameFiles, JgnGameSelectedByNumberOrName) {
  // A [game] item starts a new game, not a new line: the third line still belongs to game 2. Its
  // moves are d2-d4, d7-d5, $c2c4 and Ng8-f6, four in all, and the nested comment must be skipped
  // as a whole.
  const std::string path = Write("games.jgn",
                                 "[game First] e2-e4 e7-e5\n"
                                 "[game AVeryLongGameNameOfMoreThanTwenty] (a comment (nested)) d2-d4\n"
                                 "[annotator Some  Body] [remark won   on time] d7-d5 $c2c4 Ng8-f6\n");
  cccgame game;
  CccJgnRead((path + "/2").c_str(), &game);
  // The name in the item is cut after 20 characters.
  EXPECT_EQ(std::string(game.name), path + " / 2 (AVeryLongGameNameOfM)");
  // Runs of blanks inside a bracket item shrink to a single blank; the remark below shows the
  // same.
  EXPECT_STREQ(game.annotator, "Some Body");
  EXPECT_STREQ(game.remark, "won on time");
  EXPECT_EQ(game.total, 4);
  EXPECT_EQ(game.cur, 4);  // no start position item: the game stands after its last move

  // A selector can be the game's name instead of its number; the reported name still gives the
  // number. Without a selector the first game is read.
  CccJgnRead((path + "/First").c_str(), &game);
  EXPECT_EQ(std::string(game.name), path + " / 1 (First)");
  EXPECT_EQ(game.total, 2);

  CccJgnRead(path.c_str(), &game);
  EXPECT_EQ(game.total, 2);
}

TEST_F(GameFiles, JgnPosjAndPromotionForms) {
  // White pawns stand on b7 and g7. The moves show that check marks are not verified: b7-b8 gives
  // check without one, and g7-g8N+ carries one although the knight does not attack d7.
  const std::string path = Write("posj.jgn",
                                 "[game P] [posj]\n"
                                 " . . . . k . . .\n . P . . . . P .\n . . . . . . . .\n . . . . . . . .\n"
                                 " . . . . . . . .\n . . . . . . . .\n . . . . . . . .\n . . . . K . . .   w....\n"
                                 "001. b7-b8 Ke8-d7 002. g7-g8N+ Kd7-e6 003. $b8b3 Ke6-e5");
  cccgame game;
  CccJgnRead(path.c_str(), &game);
  ASSERT_EQ(game.total, 6);
  EXPECT_EQ(game.cur, 0);  // a start position item: the game stands at its start
  EXPECT_EQ(game.start.side, 1);
  EXPECT_EQ(CccMovePromo(game.moves[0]), 4);  // no letter: a queen
  // Index 2 is White's second move, g7-g8N+, because the list counts half-moves. The promotion
  // code is 1 for a knight and 4 for a queen.
  EXPECT_EQ(CccMovePromo(game.moves[2]), 1);
}

TEST_F(GameFiles, JgnGameOfMoreThanEightHundredMovesIsRefused) {
  std::string text = "[game Long]";
  // 201 rounds of four half-moves make 804, while 200 rounds would fill the list of 800 exactly.
  // The knights return home after each round, so every move stays legal, and the repetitions do
  // not stop the reader.
  for (int i = 0; i < 201; ++i) text += " Ng1-f3 Ng8-f6 Nf3-g1 Nf6-g8";
  const std::string path = Write("long.jgn", text);
  cccgame game;
  EXPECT_EQ(FatalText([&] { CccJgnRead(path.c_str(), &game); }), "CccJgnRead: more than 800 moves");
}

struct JgnErrorCase {
  const char* name;
  const char* text;
  const char* spec_suffix;
  const char* error;
};

// The expected texts separate an item that never closes from one that closes but is too long. The
// short [posj] gives 4 of the 64 squares before the file ends, and "/3" asks for a third game in a
// file with one.
const JgnErrorCase kJgnErrors[] = {
    {"illegal move", "[game A] e2-e5", "", "JgnLegalMove: bad string [e2-e5]"},
    {"open comment", "[game A] (never closed", "", "JgnItemRead: (...) open"},
    {"open bracket", "[game A] [remark never closed", "", "JgnItemRead: [...] open"},
    {"long bracket", "[game A] [remark xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx]", "",
     "JgnItemRead: [...] too long"},
    {"long word", "[game A] xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "",
     "JgnItemRead: word too long"},
    {"short posj", "[game A] [posj] . . . .", "", "JgnChar: unexpected EOF"},
    {"missing game", "[game A] e2-e4", "/3", "CccJgnRead: 3 not found"},
    {"posj after moves", "[game A] e2-e4 [posj]", "", "CccJgnRead: posj after moves"},
};

TEST_F(GameFiles, JgnErrors) {
  for (const JgnErrorCase& c : kJgnErrors) {
    const std::string path = Write("error.jgn", c.text);
    cccgame game;
    EXPECT_EQ(FatalText([&] { CccJgnRead((path + c.spec_suffix).c_str(), &game); }), c.error) << c.name;
  }
  // The error quotes the name as it was given, without an added extension.
  const std::string missing = (dir_ / "missing").string();
  cccgame game;
  EXPECT_EQ(FatalText([&] { CccJgnRead(missing.c_str(), &game); }), "CccJgnRead: '" + missing + "' open failed");
}

TEST_F(GameFiles, OnlyRegularFilesWithinTheSizeLimitAreRead) {
  // A FIFO without a writer would block the open; a device would never end.
  const std::string fifo = (dir_ / "fifo.jgn").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string game_text = "[game A] e2-e4";
  const std::string at_limit = Write("limit.jgn", game_text);
  // Growing the file to exactly the limit must still leave it readable; the other file is one byte
  // larger and must be refused.
  fs::resize_file(at_limit, kGameFileLimit);  // blanks (NULs) after the game
  const std::string oversized = Write("oversized.jgn", game_text);
  fs::resize_file(oversized, kGameFileLimit + 1);
  // A pipe, a device, a folder and an oversized file all give the same text as a missing file.
  for (const std::string& refused : {fifo, std::string("/dev/zero"), dir_.string(), oversized}) {
    cccgame game;
    EXPECT_EQ(FatalText([&] { CccJgnRead(refused.c_str(), &game); }), "CccJgnRead: '" + refused + "' open failed");
  }
  cccgame game;
  EXPECT_EQ(FatalText([&] { CccJgnRead(at_limit.c_str(), &game); }), "");
  EXPECT_EQ(game.total, 1);
  EXPECT_EQ(FatalText([&] { CccEpdRead(fifo.c_str(), &game); }), "CccEpdRead: '" + fifo + "' open failed");
}

TEST_F(GameFiles, JgnWriteFailureKeepsThePreviousFile) {
  const cccgame game = GameFromMoves(kStartFen, {"e2e4"});
  EXPECT_EQ(CccJgnWrite(&game, (dir_ / "no-such-dir" / "x.jgn").c_str()), 0);
  const std::string path = Write("keep.jgn", "old");
  // The file keeps its own write permission; just the folder loses it. A writer that opened the
  // file in place would still succeed and destroy the old content.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  if (access(dir_.c_str(), W_OK) != 0) {  // not root: the folder is now read-only
    EXPECT_EQ(CccJgnWrite(&game, path.c_str()), 0);
    EXPECT_EQ(Read(path), "old");
  }
  // TearDown cannot delete the file from a folder without write permission, so the permission has
  // to come back first.
  fs::permissions(dir_, fs::perms::owner_all);
}

// A game written where a FIFO or a device (through a link) stands fails
// and leaves it as it was, with no temporary file behind.
TEST_F(GameFiles, JgnWriteNeverReplacesWhatIsNoRegularFile) {
  const cccgame game = GameFromMoves(kStartFen, {"e2e4"});
  const std::string fifo = (dir_ / "fifo.jgn").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(fifotest::MakeDeviceLink((dir_ / "device.jgn").string()));
  // Counted after the pipe and the link exist and before the first write, so a temporary file left
  // behind would raise the second count.
  const auto before = std::distance(fs::directory_iterator(dir_), {});
  EXPECT_EQ(CccJgnWrite(&game, fifo.c_str()), 0);
  EXPECT_EQ(CccJgnWrite(&game, (dir_ / "device.jgn").c_str()), 0);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(dir_ / "device.jgn"));
  // fs::status follows the link to the device, while is_symlink above looks at the link itself;
  // together they show that neither was replaced.
  EXPECT_EQ(fs::status(dir_ / "device.jgn").type(), fs::file_type::character);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), before);
}

// The result is the two squares plus "=" and a small letter for a promotion. The white flag
// decides the castling squares: 0-0 is e1g1 or e8g8. A word after "$" is passed on unchecked
// without the sign, and null means that the word is no move, as for move numbers, dots or squares
// without a separator.
TEST(JgnCanon, MoveWords) {
  struct Case {
    const char* word;
    int white;
    const char* canon;
  };
  const Case cases[] = {
      {"e2-e4", 1, "e2e4"},     {"Ng1xf3+", 1, "g1f3"},  {"e7-e8Q", 1, "e7e8=q"}, {"d2%e3", 0, "d2e3"},
      {"0-0", 1, "e1g1"},       {"0-0+", 0, "e8g8"},     {"0-0-0", 0, "e8c8"},     {"$e7e8nXYZ", 1, "e7e8nXYZ"},
      {"001.", 1, nullptr},     {".....", 1, nullptr},   {"e2e4", 1, nullptr},     {"Z2-e4", 1, nullptr},
  };
  for (const Case& c : cases) {
    const char* canon = JgnCanonMove(c.word, c.white);
    if (c.canon == nullptr)
      EXPECT_EQ(canon, nullptr) << c.word;
    else
      EXPECT_STREQ(canon, c.canon) << c.word;
  }
}

}  // namespace
