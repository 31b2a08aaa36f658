// The login dialog's puzzle in the built program, played with the mouse
// through the X server as a user plays it. The first start on a fresh
// account builds a puzzle and saves the next one in "Puzzle.drill"; the
// second start shows that saved puzzle, which the test reads to know the
// answer. A wrong move is taken back (the board shows the position as it
// was, the prompt changes); the right move stays on the board, and the
// board then takes no more moves. Screenshots go to $QUORVIN_SCREENSHOTS
// when set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board88.h"
#include "chess_move.h"
#include "chess_rules.h"
#include "program_session.h"
#include "running_program.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The login dialog centred on the 1280 x 1024 screen: a point of its user
// list (white), the squares of its puzzle board (a8 at the top left,
// white below) and the prompt above the board.
constexpr int kUserListX = 854, kUserListY = 418;
constexpr int kBoardLeft = 374, kBoardTop = 333;
constexpr double kSquare = 353.0 / 8;
constexpr int kPromptTop = 287, kPromptHeight = 20;
// "Puzzle.drill": two reserved words, then the board's 128 cells; cells
// 12 and 13 hold the answer's squares.
constexpr std::size_t kPuzzleFileSize = 136;
constexpr int kAnswerFromCell = 12, kAnswerToCell = 13;

std::optional<fs::path> FindPuzzleFile(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename() == "Puzzle.drill" && entry.file_size() == kPuzzleFileSize) return entry.path();
  return std::nullopt;
}

Board88Type ReadPuzzle(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Board88Type board{};
  if (bytes.size() == kPuzzleFileSize)
    for (int cell = 0; cell < 128; ++cell) board[cell] = static_cast<std::uint8_t>(bytes[8 + cell]);
  return board;
}

int SquareX(int square) { return kBoardLeft + static_cast<int>((board88::fileOf(square) + 0.5) * kSquare); }
int SquareY(int square) { return kBoardTop + static_cast<int>((board88::rowOf(square) + 0.5) * kSquare); }

class LoginPuzzleProgramTest : public programtest::ProgramSessionTest {
 protected:
  // A start that shows the login dialog.
  std::unique_ptr<programtest::RunningProgram> StartToTheLoginDialog() {
    auto program = Start();
    EXPECT_TRUE(programtest::WaitUntil([&] { return IsWhite(screen_.ShownPixel(kUserListX, kUserListY)); }, 120s))
        << "the login dialog";
    return program;
  }
  // A piece dragged from one square to another with the left button.
  void Drag(int from, int to) {
    xtest::XDisplay& display = screen_.Display();
    display.MoveTo(SquareX(from), SquareY(from));
    std::this_thread::sleep_for(200ms);
    display.Button(true);
    std::this_thread::sleep_for(200ms);
    display.MoveTo((SquareX(from) + SquareX(to)) / 2, (SquareY(from) + SquareY(to)) / 2);
    std::this_thread::sleep_for(150ms);
    display.MoveTo(SquareX(to), SquareY(to));
    std::this_thread::sleep_for(200ms);
    display.Button(false);
    std::this_thread::sleep_for(1500ms);
  }
  std::vector<std::uint32_t> SquareShown(int square) {
    const int size = static_cast<int>(kSquare) - 8;
    return screen_.Display().ShownPixels(SquareX(square) - size / 2, SquareY(square) - size / 2, size, size);
  }
  std::vector<std::uint32_t> BoardShown() {
    return screen_.Display().ShownPixels(kBoardLeft, kBoardTop, static_cast<int>(8 * kSquare),
                                         static_cast<int>(8 * kSquare));
  }
  std::vector<std::uint32_t> PromptShown() {
    return screen_.Display().ShownPixels(kBoardLeft, kPromptTop, static_cast<int>(8 * kSquare), kPromptHeight);
  }
};

TEST_F(LoginPuzzleProgramTest, AWrongMoveIsTakenBackAndTheRightOneFreezesTheBoard) {
  {
    auto program = StartToTheLoginDialog();
    ASSERT_TRUE(programtest::WaitUntil([&] { return FindPuzzleFile(home_.Root()).has_value(); }, 180s))
        << "the next puzzle saved";
    EndFromOutside(*program);
  }
  const Board88Type puzzle = ReadPuzzle(*FindPuzzleFile(home_.Root()));
  const int answerFrom = puzzle[kAnswerFromCell];
  const int answerTo = puzzle[kAnswerToCell];
  CHESSMOVE moves[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(puzzle, moves, count, board88::kWhite);
  // A wrong move that the board makes with one drag: not the answer, onto
  // an empty square, neither castling, nor en passant, nor a promotion;
  // a piece's move rather than a pawn's or the king's where there is one.
  const auto plain = [&](const CHESSMOVE& move) {
    const int kind = puzzle[move.from] & board88::kKindMask;
    const int step = move.to - move.from;
    if (move.from == answerFrom && move.to == answerTo) return false;
    if (puzzle[move.to] != 0) return false;
    if (kind == board88::kKing && (step == 2 || step == -2)) return false;
    if (kind == board88::kPawn && (board88::rowOf(move.to) == 0 || board88::fileOf(move.to) != board88::fileOf(move.from)))
      return false;
    return true;
  };
  const auto byAPiece = [&](const CHESSMOVE& move) {
    const int kind = puzzle[move.from] & board88::kKindMask;
    return kind != board88::kPawn && kind != board88::kKing;
  };
  const CHESSMOVE* wrong = nullptr;
  for (int k = 0; k < count; ++k) {
    if (plain(moves[k]) && (wrong == nullptr || (byAPiece(moves[k]) && !byAPiece(*wrong)))) wrong = &moves[k];
  }
  ASSERT_NE(wrong, nullptr) << "the puzzle has a plain move besides its answer";
  ASSERT_TRUE(board88::onBoard(answerFrom) && board88::onBoard(answerTo));

  auto program = StartToTheLoginDialog();
  std::this_thread::sleep_for(2s);
  Shot("puzzle_shown");
  const std::vector<std::uint32_t> prompt = PromptShown();
  const std::vector<std::uint32_t> wrongFrom = SquareShown(wrong->from);
  const std::vector<std::uint32_t> wrongTo = SquareShown(wrong->to);
  const std::vector<std::uint32_t> answerFromShown = SquareShown(answerFrom);
  const std::vector<std::uint32_t> answerToShown = SquareShown(answerTo);

  Drag(wrong->from, wrong->to);
  Shot("puzzle_wrong_move");
  EXPECT_EQ(SquareShown(wrong->from), wrongFrom) << "the wrong move's piece is back";
  EXPECT_EQ(SquareShown(wrong->to), wrongTo) << "the wrong move's square is empty again";
  const std::vector<std::uint32_t> wrongPrompt = PromptShown();
  EXPECT_NE(wrongPrompt, prompt) << "the prompt tells of the wrong move";

  Drag(answerFrom, answerTo);
  Shot("puzzle_solved");
  EXPECT_NE(SquareShown(answerFrom), answerFromShown) << "the answer's piece has left its square";
  EXPECT_NE(SquareShown(answerTo), answerToShown) << "the answer's piece stands on its square";
  EXPECT_NE(PromptShown(), wrongPrompt) << "the prompt tells of the solution";

  // Frozen: the piece moved is dragged on (or back) and nothing changes.
  const std::vector<std::uint32_t> solved = BoardShown();
  Drag(answerTo, answerFrom);
  Shot("puzzle_frozen");
  EXPECT_EQ(BoardShown(), solved) << "the board takes no more moves";
  EndFromOutside(*program);
}

}  // namespace
