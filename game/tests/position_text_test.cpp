// Position texts: ASCII board files read back in every language, line
// errors and findings, FEN files, size limits, and the writer.
#include "position_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "chess_rules.h"
#include "game_moves.h"
#include "game_notation.h"
#include "game_test_support.h"
#include "game_text_test_support.h"
#include "move_notation.h"
#include "text_move_list.h"

namespace {

// Takes the place of the message boxes: a test reads the shown texts from `messages`, in the order
// shown, while numbered errors arrive separately in `errors` of the base class.
class MessageServices : public gametest::TestServices {
 public:
  int messageBox(const std::string& text, int style) override {
    messages.push_back(text);
    // The answer depends on the style alone, so the code under test goes on without a user.
    return messageBoxNeutralAnswer(style);
  }
  std::vector<std::string> messages;
};

class PositionText : public ::testing::Test {
 protected:
  // The notation language is global state that outlives a test; without this reset a later test
  // would write and read its boards with another language's letters.
  void TearDown() override { eSetNotationLanguage(kEnglish); }
  std::string write(const std::string& leaf, const std::string& bytes) {
    // Binary mode keeps CR LF and bare LF as given. The temporary stream closes at the end of this
    // statement, so the file is complete before the path is handed out.
    std::ofstream(folder_.path() / leaf, std::ios::binary) << bytes;
    return folder_.gameFolder() + "\\" + leaf;
  }
  std::string asciiBoard(const Board88Type& board) {
    char text[kASCIIBoardSize];
    return ASCIIFromBoard(&board, text);
  }

  MessageServices services_;
  // Declared after `services_`, which it refers to, and so destroyed before it.
  ScopedGameServices installed_{services_};
  gametest::ScratchFolder folder_;
};

TEST_F(PositionText, OwnAsciiBoardReadsBackInEveryLanguage) {
  tag_GAME* game = gametext::gameFromFen("r3k2r/pp1n1ppp/2p5/q7/3P4/2N2N2/PP3PPP/R2QK2R w KQkq - 0 12");
  const std::string text = asciiBoard(game->board);
  // A row is eight cells of four characters (colour, piece, two spaces, or "--" when empty) plus
  // CR LF: 8 * 4 + 2 = 34. Rank 8 comes first.
  EXPECT_EQ(text.substr(0, 34), "BR  --  --  --  BK  --  --  BR  \r\n");
  for (int language = 0; language < kNotationLanguageCount; ++language) {
    // Dutch letters name knight and pawn alike ("P"): its boards cannot be
    // told apart on reading.
    if (language == kDutch) continue;
    // Set before both the writing and the reading, because the piece letters on both sides follow
    // the current language.
    eSetNotationLanguage(language);
    const std::string file = write("board.txt", asciiBoard(game->board));
    Board88Type board{};
    std::uint8_t side = 0x10;
    int moveNumber = 1;
    ASSERT_TRUE(ImportBoard(file.c_str(), &board, kFileKindASCIIBoard, &side, &moveNumber)) << language;
    for (int square = 0; square < 128; ++square) {
      // Only the 64 real squares are compared; cells such as `board88::kCastlingCell` hold state
      // that a diagram does not carry.
      if (!board88::onBoard(square)) continue;
      EXPECT_EQ(board[square], game->board[square]) << language << " " << square;
    }
  }
  gameDestroy(game);
  EXPECT_TRUE(services_.messages.empty());
}

TEST_F(PositionText, AsciiBoardLineErrors) {
  Board88Type initial{};
  eSetupInitialBoard(initial);
  const std::string good = asciiBoard(initial);
  // Each case spoils one place of a good board, by offsets in rows of 34: `substr(0, 68)` keeps
  // rows 1 and 2 and `substr(102)` resumes at row 4, so row 3 is the short one. Lines count from
  // 1.
  const struct {
    const char* name;
    std::string text;
    int error;
    int line;
  } cases[] = {
      {"29 characters on line 3", good.substr(0, 68) + std::string(29, '-') + "\r\n" + good.substr(102),
       kBoardLineTooShort, 3},
      {"a letter Z on line 1", "Z" + good.substr(1), kBoardLineBadCharacter, 1},
      {"no line end after the squares", good.substr(0, 32) + "xx" + good.substr(34), kBoardLineNotEnded, 1},
      {"29 characters on the last line", good.substr(0, 7 * 34) + std::string(29, '-'), kBoardLineTooShort, 8},
      {"a piece letter as colour", "KR" + good.substr(2), kBoardSquareBadColour, 1},
      {"a colour letter as piece", "BW" + good.substr(2), kBoardSquareBadPiece, 1},
      {"a colour without a piece", "B-" + good.substr(2), kBoardSquareHalfEmpty, 1},
  };
  for (const auto& c : cases) {
    Board88Type board{};
    int line = 0;
    EXPECT_EQ(ReadASCIIBoard(c.text, board, line), c.error) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
  int line = 0;
  Board88Type board{};
  std::string lfOnly = good;
  // Erases one CR per pass until none is left; the rows are then 33 characters long and must still
  // be read.
  for (std::size_t at; (at = lfOnly.find('\r')) != std::string::npos;) lfOnly.erase(at, 1);
  EXPECT_EQ(ReadASCIIBoard(lfOnly, board, line), 0);
  // A file shows the line error and then that the position was not read.
  const std::string file = write("bad.txt", cases[0].text);
  std::uint8_t side = 0x10;
  int moveNumber = 1;
  EXPECT_FALSE(ImportBoard(file.c_str(), &board, kFileKindASCIIBoard, &side, &moveNumber));
  ASSERT_EQ(services_.messages.size(), 2u);
  EXPECT_NE(services_.messages[0].find(" 3.\r\n" + gameServices().stringResource(327)), std::string::npos);
}

TEST_F(PositionText, FindingsRefuseThePosition) {
  // Findings are string resource numbers. Two white kings give 338 and an empty board gives 338
  // and 339, so a missing king and a surplus one share a number. Nine white pawns give 340 alone,
  // although one stands on a1.
  const struct {
    const char* fen;
    std::vector<int> findings;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", {338}},
      {"4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1", {340}},
      {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", {336}},
      {"8/8/8/8/8/8/8/8 w - - 0 1", {338, 339}},
      {"QQk5/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", {344}},
  };
  for (const auto& c : cases) {
    // Only the placement field, up to the first space, is used: the findings judge the pieces
    // without knowing whose move it is.
    const Board88Type placed = gametext::rawBoard(std::string(c.fen).substr(0, std::string(c.fen).find(' ')));
    EXPECT_EQ(PositionFindings(placed), c.findings) << c.fen;
  }
  const std::string file = write("two_kings.txt", asciiBoard(gametext::rawBoard("4k3/8/8/8/8/8/8/3KK3")));
  Board88Type board{};
  std::uint8_t side = 0x10;
  int moveNumber = 1;
  EXPECT_FALSE(ImportBoard(file.c_str(), &board, kFileKindASCIIBoard, &side, &moveNumber));
  ASSERT_EQ(services_.messages.size(), 1u);
  // The rows themselves are well formed, so there is one box and not two: heading 335, then the
  // finding on its own line.
  EXPECT_EQ(services_.messages[0], gameServices().stringResource(335) + "\r\n" + gameServices().stringResource(338) + "\r\n");
}

TEST_F(PositionText, FenFilesAndSizeLimits) {
  const std::string fen = write("black.fen", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 31\n");
  Board88Type board{};
  std::uint8_t side = 0x10;
  int moveNumber = 1;
  ASSERT_TRUE(ImportBoard(fen.c_str(), &board, kFileKindFEN, &side, &moveNumber));
  EXPECT_EQ(side, board88::kBlack);
  // `moveNumber` went in as 1, so 31 can only come from the file.
  EXPECT_EQ(moveNumber, 31);
  // One text is too short, at 5 bytes, and the other too long, at 2048; both end in error 308.
  for (const std::string& bytes : {std::string("8/8/8"), std::string(2048, ' ')}) {
    EXPECT_FALSE(ImportBoard(write("size.fen", bytes).c_str(), &board, kFileKindFEN, &side, &moveNumber));
    // Stops the test here if nothing was recorded, since `back()` on an empty vector is undefined.
    ASSERT_FALSE(services_.errors.empty());
    EXPECT_EQ(services_.errors.back().substr(0, 4), "308 ");
  }
  EXPECT_FALSE(ImportBoard((folder_.gameFolder() + "\\missing.fen").c_str(), &board, kFileKindFEN, &side, &moveNumber));
  EXPECT_EQ(services_.errors.back().substr(0, 4), "302 ");
  // White to move while black stands in check: no move can have led there.
  services_.messages.clear();
  // The rook on e1 attacks the king on e8 along the open e-file.
  EXPECT_FALSE(ImportBoard(write("check.fen", "4k3/8/8/8/8/8/8/4RK2 w - - 0 1\n").c_str(), &board, kFileKindFEN, &side,
                           &moveNumber));
  ASSERT_EQ(services_.messages.size(), 1u);
  EXPECT_NE(services_.messages[0].find(gameServices().stringResource(gamestring::kOpponentInCheck)), std::string::npos);
}

TEST_F(PositionText, ExportWritesTheCurrentPosition) {
  tag_GAME* game = gametext::gameFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  ASSERT_TRUE(gametext::play(game, {"e7e5"}));
  const std::string fen = folder_.gameFolder() + "\\out.fen";
  ASSERT_EQ(ExportGame(fen.c_str(), game, &game->board, kFileKindFEN), 0);
  std::ifstream in(folder_.path() / "out.fen");
  std::string text;
  std::getline(in, text);
  // Black's reply raises the move number from 1 to 2, and e6 is written as the en-passant square
  // although no white pawn can capture there.
  EXPECT_EQ(text, "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
  const std::string ascii = folder_.gameFolder() + "\\out.txt";
  ASSERT_EQ(ExportGame(ascii.c_str(), game, &game->board, kFileKindASCIIBoard), 0);
  // Eight rows of 34 bytes, 272 in total, with no terminating NUL in the file.
  EXPECT_EQ(gameFileSize(ascii), 8 * 34);
  EXPECT_EQ(ExportGame((folder_.gameFolder() + "\\no\\such\\folder.txt").c_str(), game, &game->board, 9), 303);
  gameDestroy(game);
}

}  // namespace
