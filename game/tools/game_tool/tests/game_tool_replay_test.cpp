// game_tool replay: coordinate moves played on a new game, the status, its
// text and the FEN of the final position; the game written as PGN.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game_tool_test_support.h"

namespace {

using gametooltest::quoted;
using gametooltest::runTool;

TEST(GameToolReplay, StatusTextAndFen) {
  // Each case starts from the standard position or the one after --fen. Threefold repetition
  // counts the starting position itself: the knights go out and back twice, so it stands after 0,
  // 4 and 8 half-moves. After the knight promotion the move number stays 30, as only a move by
  // black raises it.
  const struct {
    const char* arguments;
    const char* output;
  } cases[] = {
      {"e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7",
       "status 2\ntext Checkmate: White wins.\n"
       "fen r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4\n"},
      {"", "status 0\ntext \nfen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"},
      {"--fen '7k/8/4Q3/6K1/8/8/8/8 w - - 0 1' e6f7",
       "status 3\ntext Stalemate: the game is drawn.\nfen 7k/5Q2/8/6K1/8/8/8/8 b - - 0 1\n"},
      {"--fen 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1' e7e5",
       "status 0\ntext \nfen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n"},
      {"--fen '4k3/P7/8/8/8/8/8/4K3 w - - 0 30' a7a8n", "status 8\ntext Draw: neither side has mating material.\n"
                                                     "fen N3k3/8/8/8/8/8/8/4K3 b - - 0 30\n"},
      {"g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
       "status 4\ntext Draw by threefold repetition.\nfen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 5\n"},
  };
  for (const auto& c : cases) {
    const auto run = runTool(std::string("replay ") + c.arguments);
    // The status in the text is the state of the game; the exit status is 0 also for a finished
    // game, such as the mate with "status 2".
    EXPECT_EQ(run.status, 0) << c.arguments;
    EXPECT_EQ(run.output, c.output) << c.arguments;
  }
}

TEST(GameToolReplay, RefusesIllegalMovesAndBadArguments) {
  // Moves that cannot be played give 1, arguments or positions that cannot be used give 2. In
  // "e2e4 e2e4" the first move is legal and the second finds no pawn left on e2.
  const struct {
    const char* arguments;
    int status;
  } cases[] = {
      {"e2e5", 1},       {"e2e4 e2e4", 1},      {"e7e8q", 1}, {"e2e4q", 1}, {"z9z9", 1},
      {"--fen 'not a position'", 2}, {"--fen", 2}, {"--colour white e2e4", 2},
      {"--fen '4k3/8/8/8/8/8/8/4RK2 w - - 0 1' f1g2", 2},  // black stands in check with white to move
  };
  for (const auto& c : cases) {
    const auto run = runTool(std::string("replay ") + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // Nothing goes to the standard output even when earlier moves were legal; runTool drops the
    // error stream here, so a message there does not matter.
    EXPECT_EQ(run.output, "") << c.arguments;
  }
}

TEST(GameToolReplay, WritesTheGameAsPGN) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvin-game-tool-replay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "scholar's mate.pgn";
  // quoted() only puts single quotes around the text, so the apostrophe in the name has to end the
  // quotes, stand escaped by a backslash and open them again.
  const auto run = runTool("replay --pgn " + quoted((folder / "scholar'\\''s mate.pgn").string()) +
                           " e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7");
  EXPECT_EQ(run.status, 0);
  std::ifstream in(file);
  const std::string pgn((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(pgn.find("[Result \"1-0\"]\n"), std::string::npos) << pgn;
  // The blank lines around the moves are part of the check, and so is the form without a space
  // after the move number.
  EXPECT_NE(pgn.find("\n\n1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6 4.Qxf7# 1-0\n\n"), std::string::npos) << pgn;
  EXPECT_EQ(runTool("replay --pgn " + quoted((folder / "missing" / "x.pgn").string()) + " e2e4").status, 1);
  std::filesystem::remove_all(folder);
}

// The saved game holds what was played: converted to PGN it reads the same.
TEST(GameToolReplay, SavesTheGameThatConvertReadsBack) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvin-game-tool-qvg-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string saved = quoted((folder / "mate.QVG").string());
  ASSERT_EQ(runTool("replay --qvg " + saved + " e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7").status, 0);
  ASSERT_EQ(runTool("convert " + saved + " " + quoted((folder / "mate.PGN").string())).status, 0);
  std::ifstream in(folder / "mate.PGN");
  const std::string pgn((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(pgn.find("1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6 4.Qxf7# 1-0"), std::string::npos) << pgn;
  // The folder "missing" is never created, so the file cannot be written, and the tool has to
  // report that in its exit status.
  const auto failed = runTool("replay --qvg " + quoted((folder / "missing" / "x.QVG").string()) + " e2e4");
  EXPECT_EQ(failed.status, 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
