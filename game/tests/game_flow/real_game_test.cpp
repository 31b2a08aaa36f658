// Whole games between engine processes: the program's engine against
// itself under a Fischer clock to the end, and a scripted human against the
// engine. Every move must be legal for the chess library, the clocks must
// account for every move, and nothing of the engines may be left.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "flow_test_support.h"
#include "game_engine.h"
#include "game_status.h"
#include "pgn_export.h"

namespace {

constexpr char kPgnExtract[] = "/usr/games/pgn-extract";
constexpr double kWholeGameWait = 300;  // seconds; reached only on a fault
constexpr std::uint32_t kFischerBase = 2000;  // milliseconds

int openDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// The monitor lines of one seat that the game sent to its engine.
std::vector<std::string> sentTo(const HeadlessGameServices& services, int seat) {
  std::vector<std::string> lines;
  const std::string prefix = "monitor " + std::to_string(seat) + " <- ";
  for (const std::string& call : services.callsStartingWith(prefix)) {
    std::string line = call.substr(prefix.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string firstStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  }
  return "";
}

std::uint32_t moveTimeSum(tag_GAME* game, std::uint8_t colour) {
  std::uint32_t sum = 0;
  for (int i = 1; i <= gameMoveCount(game); ++i) {
    const bool byStartSide = i % 2 == 1;
    if ((colour == game->startSide) == byStartSide) sum += gameMoveGetByIndex(game, i)->moveTime;
  }
  return sum;
}

// pgn-extract's main line of the one game in the file, in coordinates.
std::vector<std::string> pgnExtractLine(const std::filesystem::path& pgn, const std::filesystem::path& log) {
  const std::string command =
      std::string(kPgnExtract) + " -s -Wuci -V -C -N -l '" + log.string() + "' '" + pgn.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (std::size_t got; pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  if (pipe != nullptr) ::pclose(pipe);
  std::vector<std::string> moves;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '[') continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2") continue;
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      moves.push_back(word);
    }
  }
  return moves;
}

// Headless services that time each engine move from the link's delivery
// of its line ("-> move ...") to the board (the new-move notification).
class TimedServices : public HeadlessGameServices {
 public:
  void engineMonitorText(int seat, const std::string& text) override {
    if (text.compare(0, 8, "-> move ") == 0) delivered_ = Clock::now();
    HeadlessGameServices::engineMonitorText(seat, text);
  }
  void notifyGameChanged(int code, tag_GAME* game, int windowId) override {
    if (code == gamechange::kNewMove && delivered_ != Clock::time_point{}) {
      seconds_.push_back(std::chrono::duration<double>(Clock::now() - delivered_).count());
      delivered_ = {};
    }
    HeadlessGameServices::notifyGameChanged(code, game, windowId);
  }
  void logMedian() const {
    if (seconds_.empty()) return;
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    std::printf("engine move from delivery to board: median %.3f s over %zu moves\n", sorted[sorted.size() / 2],
                sorted.size());
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point delivered_{};
  std::vector<double> seconds_;
};

class RealGameTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    services.monitors = true;  // the monitor lines are the transcripts
    timed_.monitors = true;
    timed_.personalities = services.personalities;
    timed_.openingBooks = services.openingBooks;
    previous_ = setGameServices(&timed_);
  }
  void TearDown() override {
    FlowTest::TearDown();
    setGameServices(previous_);
  }

  TimedServices timed_;
  GameServices* previous_ = nullptr;
};

TEST_F(RealGameTest, EngineAgainstEngineUnderAFischerClockToTheEnd) {
  ASSERT_TRUE(std::filesystem::exists(kPgnExtract)) << "pgn-extract is missing (Debian package pgn-extract)";
  ASSERT_NO_FATAL_FAILURE(writePersonality("Quick", 2));
  CFRunLoopGetCurrent();
  RunFor(0);  // the run loop's own descriptors exist from here on
  const int descriptorsBefore = openDescriptors();
  // Two seconds and 0.1 s a move: each move costs about half a second of
  // link and room-timer delivery, so a flag falls within a few moves of a
  // real game; the clocks, the engines' time lines, the result and the
  // clean-up are checked as for a long game.
  const flowtest::Clock fischer{clockkind::kIncrement, kFischerBase, 100, 0};
  tag_GAME* game = newGame(flowtest::makePlayer("Quick", kPlayerComputer, fischer),
                           flowtest::makePlayer("Quick", kPlayerComputer, fischer), gameflag::kFlagFallLoses);
  ASSERT_NE(game, nullptr);
  roomTimerStart();
  gameActivate(game);
  ASSERT_NE(game->white.engine, nullptr);
  ASSERT_NE(game->black.engine, nullptr);

  ASSERT_TRUE(RunUntil([&] { return game->result != 0; }, kWholeGameWait))
      << "the game did not end; moves " << gameMoveCount(game);
  roomTimerStop();

  Board88Type finalBoard{};
  const std::vector<std::string> line = flowtest::legalMainLine(game, &finalBoard);
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.back(), "") << "an illegal move after " << line.size() - 1 << " moves";

  const std::int32_t result = game->result;
  if (result == gamestatus::kWhiteTimeOut || result == gamestatus::kBlackTimeOut) {
    EXPECT_LT(gamePlayerTimeRemaining(game, result == gamestatus::kWhiteTimeOut ? 1 : 0), 0);
  } else if (result == gamestatus::kInsufficientMaterial && gameStatus(game) == 0) {
    // A flag fell against a lone king.
    EXPECT_TRUE(gameStatusTimeExpired(game, game->side) || game->clockWhite.used > kFischerBase ||
                game->clockBlack.used > kFischerBase);
  } else {
    EXPECT_EQ(result, gameStatus(game));
  }
  EXPECT_EQ(game->clockWhite.used, moveTimeSum(game, board88::kWhite));
  EXPECT_EQ(game->clockBlack.used, moveTimeSum(game, board88::kBlack));

  // White's engine gets its whole time to move first; black's hears of
  // white's move with 3 s kept back.
  EXPECT_EQ(firstStartingWith(sentTo(timed_, kEngineSeatWhite), "time "), "time 200");
  EXPECT_EQ(firstStartingWith(sentTo(timed_, kEngineSeatBlack), "time "), "time -100");

  const std::filesystem::path pgn = folder.path() / "game.pgn";
  const std::string gamePath = folder.gameFolder() + "\\game.pgn";
  ASSERT_EQ(ExportPGNToFile(gamePath.c_str(), game, 0, 0), kPGNExportDone);
  EXPECT_EQ(pgnExtractLine(pgn, folder.path() / "log.txt"), line);
  timed_.logMedian();
  std::printf("result %d after %zu plies\n", result, line.size());

  destroyGame(game);
  EXPECT_TRUE(GetPipeList().empty());
  EXPECT_TRUE(NoChildLeft()) << "an engine process is left";
  EXPECT_EQ(PortFileCount(ports_), 0) << "a port file is left";
  EXPECT_EQ(openDescriptors(), descriptorsBefore) << "a descriptor is left";
}

// A legal move of the side to move, picked by the generator.
CHESSMOVE pickMove(tag_GAME* game, std::mt19937& random) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game->board, list, count, game->side);
  return list[std::uniform_int_distribution<int>(0, count - 1)(random)];
}

TEST_F(RealGameTest, ScriptedHumanAgainstTheEngineEndsByResigning) {
  ASSERT_NO_FATAL_FAILURE(writePersonality("Quick", 2));
  const flowtest::Clock clock{clockkind::kWholeGame, 300000, 0, 0};
  tag_GAME* game = newGame(flowtest::makePlayer("Human", kPlayerHuman, clock),
                           flowtest::makePlayer("Quick", kPlayerComputer, clock), gameflag::kFlagFallLoses);
  roomTimerStart();
  gameActivate(game);
  std::mt19937 random(1234);
  const auto humanToMove = [&] { return game->result != 0 || (game->side == board88::kWhite); };
  const auto humanPlays = [&](double think) {
    ASSERT_TRUE(RunUntil(humanToMove)) << "the engine did not answer";
    ASSERT_EQ(game->result, 0);
    if (gameMoveCurrentIndex(game) > 0) GTCtimeOutEnd(game);  // the human's clock runs from the engine's move
    RunFor(think);  // the human thinks
    CHESSMOVE move = pickMove(game, random);
    ASSERT_EQ(gameHandleNewMove(game, &move, 1, 1), 0);
    EXPECT_GE(gameMoveGetLast(game)->moveTime, gameMoveCurrentIndex(game) > 1 ? think * 1000 - 1 : 0);
  };
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(humanPlays(0.2));
  ASSERT_TRUE(RunUntil(humanToMove));
  // Two plies back: the engine's reply and the human's move.
  const int before = gameMoveCurrentIndex(game);
  ASSERT_EQ(gameHandleTakeback(game, 0), 0);
  ASSERT_EQ(gameHandleTakeback(game, 0), 0);
  EXPECT_EQ(gameMoveCurrentIndex(game), before - 2);
  for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(humanPlays(0.2));
  ASSERT_TRUE(RunUntil(humanToMove));
  // The engine declines a draw this early.
  gameHandleOfferDraw(game);
  EXPECT_EQ(game->result, 0);
  EXPECT_EQ(timed_.callsStartingWith("box 0 Quick declines the draw.").size(), 1u);
  timed_.boxAnswers = {kAnswerYes};
  gameHandleResign(game);
  EXPECT_EQ(game->result, gamestatus::kWhiteLost);
  roomTimerStop();
  const std::vector<std::string> line = flowtest::legalMainLine(game);
  EXPECT_EQ(static_cast<int>(line.size()), gameMoveCount(game));
  EXPECT_NE(line.back(), "");
  EXPECT_EQ(game->clockWhite.used, moveTimeSum(game, board88::kWhite));
  EXPECT_EQ(game->clockBlack.used, moveTimeSum(game, board88::kBlack));
}

TEST_F(RealGameTest, GameToolPlaysAGameToTheEnd) {
  ASSERT_NO_FATAL_FAILURE(writePersonality("Quick", 2));
  const std::string command = std::string(GAME_TOOL_PATH) + " play --engine '" + QUORVIN_MT_PATH +
                              "' --personalities '" + folder.path().string() +
                              "' --white Quick --black human:3 --clock '3 60000 0' --fen '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  EXPECT_EQ(::pclose(pipe), 0) << output;
  EXPECT_NE(output.find("moves a1a8\n"), std::string::npos) << output;
  EXPECT_NE(output.find("result 2 1-0\n"), std::string::npos) << output;
  EXPECT_NE(output.find("clock white used "), std::string::npos) << output;
}

}  // namespace
