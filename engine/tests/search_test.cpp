// The search: best moves at a fixed depth, mate solving, determinism,
// stopping on time and on the host's word, and the positions it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "core/gamefile.h"
#include "node.h"
#include "output.h"
#include "personality.h"
#include "search.h"
#include "xgam.h"

namespace {

// What the host sends during a search and what the engine answers.
std::string gHostInput;
std::string gHostOutput;

int ReadHostInput(void*, uint8_t* bytes, int count) {
  if (gHostInput.empty()) return 0;
  // One message at a time: a line and then its NUL, as the link delivers them.
  const size_t end = gHostInput.find('\0');
  const size_t take = std::min<size_t>(static_cast<size_t>(count), end == std::string::npos ? gHostInput.size() : end + 1);
  std::memcpy(bytes, gHostInput.data(), take);
  gHostInput.erase(0, take);
  return static_cast<int>(take);
}

int RecordHostOutput(void*, uint8_t* bytes, int count) {
  gHostOutput.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return 0;
}

int NoSleep(void*, uint8_t*, int) { return 0; }

class Search : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineInit();
    EngineAlloc(1 << 22);
  }
  void SetUp() override {
    PipeRead = ReadHostInput;
    PipeWrite = RecordHostOutput;
    gPipeSleep = NoSleep;
    gHostInput.clear();
    gHostOutput.clear();
    CmdBuff[0] = '\0';
    CmdGotten = 0;
    Xboard = 0;
    PersonDefault();
    EngineSetPerson(&Person);
  }
  void TearDown() override {
    PipeRead = nullptr;
    PipeWrite = nullptr;
    gPipeSleep = nullptr;
    Xboard = 0;
  }

  // Sets the game to the position; the search's root.
  void Position(const char* fen) {
    CccNewGame(&game_);
    CccFenToPos(fen, &game_.start);
    game_.pos = game_.start;
    Xgam.game = game_;  // the thinking lines are written from the engine's game
    ASSERT_EQ(EngineSetGame(&game_), nullptr) << fen;
  }

  std::string ThinkToDepth(int depth, uint32_t* reply = nullptr) {
    const uint32_t move = EngineThink(0, 0, depth, 0, reply, 0, 0);
    return move ? CccSMoveXboard(move) : "(none)";
  }

  cccgame game_;
};

struct BestMoveCase {
  const char* name;
  const char* fen;
  int depth;
  const char* best;
};

// Best moves confirmed by an independent engine (mate distance and a wide
// margin over the second-best move).
const BestMoveCase kBestMoves[] = {
    {"mate in 1 on the back rank", "6k1/5ppp/8/8/8/8/8/R3K3 w - -", 2, "a1a8"},
    {"mate in 1 on f7", "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -", 2, "f3f7"},
    {"mate in 2", "6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - -", 4, "g2g1"},
    {"mate in 3 with a rook", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -", 6, "f6a6"},
    {"mate in 3 against the king hunt", "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq -", 6, "f8c5"},
    {"hanging rook", "4k3/8/8/3r4/8/8/3Q4/4K3 w - -", 3, "d2d5"},
    {"knight fork", "6k1/8/8/3q4/4N3/8/8/4K3 w - -", 4, "e4f6"},
};

class SearchBestMove : public Search, public ::testing::WithParamInterface<BestMoveCase> {};

TEST_P(SearchBestMove, FindsTheOneClearlyBestMove) {
  const BestMoveCase& c = GetParam();
  Position(c.fen);
  EXPECT_EQ(ThinkToDepth(c.depth), c.best) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Positions, SearchBestMove, ::testing::ValuesIn(kBestMoves));

TEST_F(Search, MateSearchSolves) {
  struct MateCase {
    const char* fen;
    const char* best;
  };
  const MateCase cases[] = {
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - -", "g2g1"},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -", "f6a6"},
  };
  for (const MateCase& c : cases) {
    Position(c.fen);
    const uint32_t move = EngineThink(0, 0, 99, 1, nullptr, 0, 0);
    EXPECT_STREQ(move ? CccSMoveXboard(move) : "(none)", c.best) << c.fen;
  }
}

// The thinking lines without their time column, which is the one figure
// that may differ between two runs.
std::vector<std::string> LinesWithoutTime(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = output.substr(start, end - start);
    if (line.size() > 18) line.erase(12, 7);
    lines.push_back(line);
  }
  return lines;
}

TEST_F(Search, MateSearchReportsEveryMateItFinds) {
  Position("6k1/5ppp/8/8/8/8/1R6/R5K1 w - -");  // a1a8 and b2b8 both mate
  Xboard = 1;
  Xpost = 1;
  const uint32_t move = EngineThink(0, 0, 99, 1, nullptr, 0, 0);
  Xpost = 0;
  std::vector<std::string> mates;
  for (const std::string& line : LinesWithoutTime(gHostOutput))
    if (line.find(" +9999 ") != std::string::npos) mates.push_back(line.substr(line.rfind(' ') + 1));
  std::sort(mates.begin(), mates.end());
  EXPECT_EQ(mates, (std::vector<std::string>{"Ra8+", "Rb8+"})) << gHostOutput;
  const std::string played = move ? CccSMoveXboard(move) : "(none)";
  EXPECT_TRUE(played == "a1a8" || played == "b2b8") << played;
}

TEST_F(Search, SameSearchTwiceGivesTheSameMoveScoreAndLine) {
  const char* fen = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -";
  std::vector<std::string> runs[2];
  std::string moves[2];
  for (int run = 0; run < 2; ++run) {
    Position(fen);
    Xboard = 1;
    Xpost = 1;
    gHostOutput.clear();
    moves[run] = ThinkToDepth(6);
    runs[run] = LinesWithoutTime(gHostOutput);
    Xpost = 0;
  }
  EXPECT_EQ(moves[0], moves[1]);
  EXPECT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(Search, MateScoresReachTheHostAsTenThousandLessPlies) {
  struct Case {
    const char* fen;
    int depth;
    const char* score;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - -", 3, "+9999"},                   // mate with the first ply
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - -", 4, "+9997"},  // mate in three plies
      {"7k/8/8/8/8/r7/1r6/4K3 w - -", 3, "-9998"},                      // mated in two plies
  };
  for (const Case& c : cases) {
    Position(c.fen);
    Xboard = 1;
    Xpost = 1;
    gHostOutput.clear();
    ThinkToDepth(c.depth);
    Xpost = 0;
    const std::vector<std::string> lines = LinesWithoutTime(gHostOutput);
    ASSERT_FALSE(lines.empty()) << c.fen;
    EXPECT_EQ(lines.back().substr(6, 5), c.score) << lines.back();
  }
}

TEST_F(Search, ExpectedReplyIsTheSecondMoveOfTheLine) {
  Position("6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - -");
  uint32_t reply = 0;
  EXPECT_EQ(ThinkToDepth(4, &reply), "g2g1");
  EXPECT_STREQ(CccSMoveXboard(reply), "h1g1");
}

TEST_F(Search, SingleLegalMoveIsStillSearched) {
  Position("7k/8/8/8/8/8/6q1/7K w - -");
  EXPECT_EQ(ThinkToDepth(3), "h1g2");
}

constexpr const char* kBusyPosition = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq -";

TEST_F(Search, ShortAllotmentStopsWithinItsMaximum) {
  Position(kBusyPosition);
  const uint32_t start = CentiSecs(0);
  const uint32_t move = EngineThink(10, 20, 0, 0, nullptr, 0, 0);
  const uint32_t spent = CentiSecs(0) - start;
  ASSERT_NE(move, 0u);
  cccpos pos = game_.start;
  CccMoveCode legal[kCccMoveListSize];
  const int n = CccGenLegal(&pos, legal);
  EXPECT_NE(std::find(legal, legal + n, move), legal + n);
  // The hard limit is checked every 1,024 nodes: allow for one such stretch.
  EXPECT_LE(spent, 20u + 10u);
}

// The host poll of a machine that gives the engine no processor time for a
// while: each poll takes 50 ms of real time but none of the engine's.
int gPolls = 0;
int SlowEmptyPoll(void*, uint8_t*, int) {
  ++gPolls;
  usleep(50000);
  return 0;
}

TEST_F(Search, LimitsHoldInRealTimeOnABusyMachine) {
  Position("8/8/8/4k3/8/8/8/4K2R w - -");
  PipeRead = SlowEmptyPoll;
  gPolls = 0;
  EXPECT_NE(EngineThink(10, 20, 0, 0, nullptr, 0, 0), 0u);
  // A hard limit of 0.2 s: the search stops at the fourth poll at the latest.
  EXPECT_LE(gPolls, 4);
}

TEST_F(Search, EngineClockIsProcessorTime) {
  const uint32_t before = CentiSecs(0);
  usleep(300000);  // sleeping costs no processor time
  EXPECT_LE(CentiSecs(0) - before, 5u);
  const uint32_t next = CentiSecs(1);  // waiting for the next tick spends it
  EXPECT_GT(next, before);
}

// A line from the host, as one message with its line feed and NUL.
void HostSends(const char* line) {
  gHostInput += line;
  gHostInput += '\n';
  gHostInput += '\0';
}

TEST_F(Search, MoveNowStopsWithTheBestMoveSoFar) {
  Position(kBusyPosition);
  HostSends("?");
  const uint32_t move = EngineThink(0, 0, 40, 0, nullptr, 0, 0);
  EXPECT_NE(move, 0u);
  EXPECT_LT(Nodes, 100000u);  // it stopped at one of the first polls, far from depth 40
  EXPECT_STREQ(CmdBuff, "");  // the poll took the line
}

TEST_F(Search, AnotherLineAbortsWithoutAMoveAndStaysForTheLoop) {
  Position(kBusyPosition);
  HostSends("force");
  EXPECT_EQ(EngineThink(0, 0, 40, 0, nullptr, 0, 0), 0u);
  EXPECT_STREQ(CmdBuff, "force\n");
}

TEST_F(Search, PeriodSendsOneStatusLineAndTheSearchGoesOn) {
  Position(kBusyPosition);
  Xboard = 1;
  HostSends(".");
  HostSends("?");
  EXPECT_NE(EngineThink(0, 0, 40, 0, nullptr, 0, 0), 0u);
  EXPECT_EQ(gHostOutput.rfind("stat01:", 0), 0u) << gHostOutput;
  EXPECT_EQ(gHostOutput.find("stat01:", 1), std::string::npos) << gHostOutput;
}

TEST_F(Search, AnalysisReturnsOnlyOnAbort) {
  Position(kBusyPosition);
  Xboard = 1;
  Xpost = 1;
  HostSends("?");  // a stop ends the iterations, but analysis polls on
  HostSends("exit");
  EXPECT_EQ(EngineThink(0, 0, 99, 0, nullptr, 0, -3), 0u);
  Xpost = 0;
  EXPECT_STREQ(CmdBuff, "exit\n");
}

struct RefusalCase {
  const char* fen;
  const char* reason;
};

const RefusalCase kRefusals[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - -", nullptr},
    {"7k/5Q2/6K1/8/8/8/8/8 b - -", "no legal move"},
    {"4k3/8/8/8/8/8/8/8 w - -", "white has no king"},
    {"4k3/8/8/8/8/8/8/3KK3 w - -", "white has two kings"},
    {"8/8/8/8/8/8/8/4K3 w - -", "black has no king"},
    {"P3k3/8/8/8/8/8/8/4K3 w - -", "pawn on the first or last rank"},
    {"4k3/8/8/8/8/8/8/p3K3 w - -", "pawn on the first or last rank"},
    {"4k3/4R3/8/8/8/8/8/4K3 w - -", "side not to move is in check"},
    {"4k3/8/8/8/8/8/QQQQQQQQ/QQ2K3 w - -", "too many white pieces"},
};

TEST_F(Search, RefusesPositionsItCannotSearch) {
  for (const RefusalCase& c : kRefusals) {
    CccNewGame(&game_);
    CccFenToPos(c.fen, &game_.start);
    const char* reason = EngineRefusal(&game_);
    if (c.reason == nullptr)
      EXPECT_EQ(reason, nullptr) << c.fen << ": " << reason;
    else
      EXPECT_STREQ(reason, c.reason) << c.fen;
  }
}

}  // namespace
