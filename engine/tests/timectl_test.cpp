// Levels, the engine clock, the time allotment and the thinking output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/gamefile.h"
#include "output.h"
#include "timectl.h"
#include "xgam.h"

namespace {

std::vector<char*> Args(std::vector<std::string>& words) {
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  return args;
}

void Level(std::vector<std::string> words) {
  XtcDefault();
  ExeLevel(Args(words).data());
}

struct AllowanceCase {
  std::vector<std::string> level;
  int moves_done;
  double seconds;
};

const AllowanceCase kAllowances[] = {
    {{"40", "5", "0"}, 39, 300},            // 40 moves in 5 minutes
    {{"40", "5", "0"}, 40, 600},            // the period repeats
    {{"40", "5", "0"}, 80, 900},
    {{"0", "2", "12"}, 0, 120},             // the rest of the game, 12 s a move
    {{"0", "2", "12"}, 10, 240},
    {{"40", "0:30", "0"}, 0, 30},           // minutes:seconds
    {{"40", "2", "0", "20", "1", "5"}, 39, 120},
    {{"40", "2", "0", "20", "1", "5"}, 40, 120 + 60 + 0},
    {{"40", "2", "0", "20", "1", "5"}, 45, 120 + 60 + 5 * 5},
    {{"40", "2", "0", "20", "1", "5"}, 60, 120 + 60 + 20 * 5 + 60},
    {{"40", "2", "0", "0", "1", "5", "30", "9", "9"}, 100, 120 + 60 + 60 * 5},  // a rest-of-game period ends the table
};

TEST(TimeControl, AllowanceFollowsTheLevelTable) {
  for (const AllowanceCase& c : kAllowances) {
    Level(c.level);
    EXPECT_DOUBLE_EQ(XtcAllowance(c.moves_done), c.seconds) << c.level[0] << " " << c.level[1] << " after "
                                                            << c.moves_done;
  }
}

TEST(TimeControl, UnreadableLevelKeepsTheTable) {
  Level({"40", "5", "0"});
  std::vector<std::string> words = {"x", "5", "0"};
  ExeLevel(Args(words).data());
  EXPECT_EQ(Xtc[0].moves, 40);
  std::vector<std::string> partial = {"30", "1", "0", "20", "zz", "0"};
  ExeLevel(Args(partial).data());  // the second triple is unreadable: the table ends after the first
  EXPECT_EQ(Xtc[0].moves, 30);
  EXPECT_EQ(Xtc[1].moves, 0);
}

TEST(TimeControl, HugeLevelValuesDoNotOverflow) {
  Level({"2000000000", "2000000000:99", "2000000000"});
  const double allowance = XtcAllowance(400);
  EXPECT_TRUE(std::isfinite(allowance));
  EXPECT_GT(allowance, 0);
  int32_t target = 0, maximum = 0;
  XgamReset();
  XtcCalc(&target, &maximum);
  EXPECT_GT(target, 0);
  EXPECT_GE(maximum, target);
}

class Allotment : public ::testing::Test {
 protected:
  void SetUp() override {
    XgamReset();
    XtcDefault();
    EnginePlayWhite = 0;
  }
};

TEST_F(Allotment, DefaultLevelAtTheStart) {
  // L1 = 299, L2 = 224.25, L3 = 179.4; the curve gives 300 / w(99) = 7.7597 s;
  // the cap 4 x 7.7597 = 31.039 s; target 7.7597 s.
  int32_t target = 0, maximum = 0;
  XtcCalc(&target, &maximum);
  EXPECT_EQ(target, 775);
  EXPECT_EQ(maximum, 3103);
  EXPECT_NEAR(XtcTarget(0, 0), 300 / (40 * (1 - 0.96 * std::pow(0.966667, 99))), 1e-9);
}

TEST_F(Allotment, ShortTargetBecomesHalfASecond) {
  // 2 seconds for the whole game: the curve target is below 0.5 s.
  Level({"0", "0:2", "0"});
  int32_t target = 0, maximum = 0;
  XtcCalc(&target, &maximum);
  EXPECT_EQ(target, 50);   // 0.5 s
  EXPECT_EQ(maximum, 100); // the limit never goes below 1 s while the clock has it
}

struct TimeLeftCase {
  const char* left;  // "time": centiseconds left on the engine's clock
  int32_t target;
  int32_t maximum;
};

// 10 seconds for the game: however the curve comes out, the maximum stays
// 0.1 s below the time left (the link's latency), and at least 1 cs.
const TimeLeftCase kTimeLeft[] = {
    {"100", 45, 90}, {"20", 5, 10}, {"11", 1, 1}, {"10", 1, 1}, {"0", 1, 1}, {"-500", 1, 1},
};

TEST_F(Allotment, NeverPlansBeyondTheTimeLeft) {
  Level({"0", "0:10", "0"});
  EnginePlayWhite = 1;  // the engine plays White and is to move: no move done
  for (const TimeLeftCase& c : kTimeLeft) {
    std::vector<std::string> words = {c.left};
    ExeTime(Args(words).data());
    int32_t target = 0, maximum = 0;
    XtcCalc(&target, &maximum);
    EXPECT_EQ(target, c.target) << c.left;
    EXPECT_EQ(maximum, c.maximum) << c.left;
  }
}

TEST_F(Allotment, TargetNeverExceedsHalfTheMaximum) {
  // One move left in the period with plenty of time: L1 = 59 s limits
  // the move, the curve sees the next period's 60 s and asks for more.
  Level({"1", "1", "0"});
  int32_t target = 0, maximum = 0;
  XtcCalc(&target, &maximum);
  EXPECT_LE(2 * target, maximum);
  EXPECT_GE(maximum, 100);
}

TEST_F(Allotment, HostTimeSetsTheClockUsed) {
  // 40 moves in 5 minutes; the engine plays Black and has made 3 moves
  // (cur 6 from a White start): A(3) = 300 s. The host says 250 s are left:
  // the engine has used 50 s.
  Level({"40", "5", "0"});
  Xgam.game.cur = 6;
  std::vector<std::string> words = {"25000"};
  ExeTime(Args(words).data());
  EXPECT_EQ(XgamClkUsed(), 5000);
  // More time left than granted makes the used time negative.
  words = {"40000"};
  ExeTime(Args(words).data());
  EXPECT_EQ(XgamClkUsed(), -10000);
  words = {"soon"};
  ExeTime(Args(words).data());
  EXPECT_EQ(XgamClkUsed(), -10000);
}

TEST_F(Allotment, EngineMovingFirstCountsItsMoveInProgress) {
  // The engine plays White from a White start with cur 6: it has made 3
  // moves and is on its 4th, so n = (6 + 1) / 2 = 3 as well; with cur 7 n = 4.
  Level({"0", "0:100", "10"});  // A(n) = 100 + 10 n
  EnginePlayWhite = 1;
  Xgam.game.cur = 7;
  std::vector<std::string> words = {"10000"};
  ExeTime(Args(words).data());
  EXPECT_EQ(XgamClkUsed(), (100 + 40) * 100 - 10000);
}

TEST_F(Allotment, ClockRunsBetweenStartAndStop) {
  XgamClkStart();
  EXPECT_EQ(Xgam.clock_running, 1);
  CentiSecs(1);
  XgamClkStop();
  EXPECT_GT(Xgam.clock_used, 0);
  EXPECT_EQ(Xgam.clock_running, 0);
}

TEST(ClockErrors, StartingTwiceOrStoppingAStoppedClockIsFatal) {
  EXPECT_EXIT(
      {
        XgamReset();
        StOutErrorHandler thrower(OutErrorThrowHandler);
        try {
          XgamClkStop();
        } catch (const CccFailure& failure) {
          std::fprintf(stderr, "%s", failure.what());
          std::_Exit(1);
        }
      },
      ::testing::ExitedWithCode(1), "XgamClkStop: BUG");
  XgamReset();
  XgamClkStart();
  StOutErrorHandler thrower(OutErrorThrowHandler);
  EXPECT_THROW(XgamClkStart(), CccFailure);
  XgamReset();
}

TEST(AscSeconds, Formats) {
  EXPECT_STREQ(AscSeconds(0), "000.00");
  EXPECT_STREQ(AscSeconds(12345), "123.45");
  EXPECT_STREQ(AscSeconds(99999), "999.99");
  EXPECT_STREQ(AscSeconds(123456), "1234.5");
  EXPECT_STREQ(AscSeconds(1234567), "12345.");
  EXPECT_STREQ(AscSeconds(12345678), "123456");
  EXPECT_STREQ(AscSeconds(123456789), "999999");
}

// The thinking lines as the host receives them.
std::string gHost;
int Record(void*, uint8_t* bytes, int count) {
  gHost.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return 0;
}

class ThinkingOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = PipeWrite;
    PipeWrite = Record;
    Xboard = 1;
    Xpost = 1;
    gHost.clear();
    XgamReset();
  }
  void TearDown() override {
    PipeWrite = saved_;
    Xboard = 0;
    Xpost = 0;
  }
  static uint32_t Move(const cccpos& pos, const char* text) {
    CccMoveCode list[kCccMoveListSize];
    const int n = CccGenLegal(&pos, list);
    for (int i = 0; i < n; ++i)
      if (std::string(CccSMoveXboard(list[i])) == text) return list[i];
    return 0;
  }
  PipeHook saved_;
};

TEST_F(ThinkingOutput, BestLineInShortNotation) {
  sinfo info{};
  info.time = 123;
  info.nodes = 45678;
  info.fuld = 3;
  info.depth = 5;
  info.score = -17;
  cccpos pos = Xgam.game.pos;
  info.line[0] = Move(pos, "e2e4");
  CccMove(&pos, info.line[0], nullptr);
  info.line[1] = Move(pos, "e7e5");
  CccMove(&pos, info.line[1], nullptr);
  info.line[2] = Move(pos, "g1f3");
  ShowBest(&info, 0, 0);
  EXPECT_EQ(gHost, " 5003   -17    123     45678 e4 e5 Nf3\n");
  gHost.clear();
  Xpost = 0;
  ShowBest(&info, 0, 0);
  EXPECT_EQ(gHost, "");
}

TEST_F(ThinkingOutput, PonderingLineStartsAfterTheExpectedReply) {
  cccpos pos = Xgam.game.pos;
  Xgam.expected = Move(pos, "d2d4");
  CccMove(&pos, Xgam.expected, nullptr);
  sinfo info{};
  info.depth = 1;
  info.line[0] = Move(pos, "g8f6");
  ShowBest(&info, 1, 0);
  EXPECT_EQ(gHost, " 1000    +0      0         0 Nf6\n");
}

TEST_F(ThinkingOutput, StatusLineIsSentEvenWithoutPost) {
  Xpost = 0;
  sinfo info{};
  info.time = 50;
  info.nodes = 1024;
  info.fuld = 2;
  info.depth = 4;
  info.cur = 3;
  info.max = 20;
  cccpos pos = Xgam.game.pos;
  info.line[0] = Move(pos, "b1c3");
  info.line[1] = kMoveNull;
  ShowPeriod(&info, 0);
  EXPECT_EQ(gHost, "stat01:     50      1024  4002  16  20 Nc3 null\n");
}

TEST_F(ThinkingOutput, LongLineEndsAfterTheMoveThatCrossesTwoHundred) {
  // A 31-move line of 157 characters after a header made long by a huge
  // node count: the line passes 200 characters before its end.
  CccFenToPos("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", &Xgam.game.pos);
  const char* moves[31] = {"e1c1", "e8c8", "e2a6", "c8b8", "e5d7", "b6d7", "g2h3", "b4c3", "b2c3", "e6d5", "e4d5",
                           "f6d5", "d1e1", "e7e1", "h1e1", "d7b6", "f3d5", "b6d5", "e1e2", "d5c3", "d2c3", "g7c3",
                           "e2e3", "c3b2", "c1b2", "d8e8", "e3e8", "h8e8", "a6b7", "b8b7", "b2c3"};
  sinfo info{};
  info.nodes = 1e30;
  cccpos pos = Xgam.game.pos;
  for (int i = 0; i < 31; ++i) {
    info.line[i] = Move(pos, moves[i]);
    ASSERT_NE(info.line[i], 0u) << moves[i];
    CccMove(&pos, info.line[i], nullptr);
  }
  ShowBest(&info, 0, 0);
  ASSERT_EQ(gHost.back(), '\n');
  const std::string line = gHost.substr(0, gHost.size() - 1);
  const std::string before_last = line.substr(0, line.rfind(' '));
  EXPECT_GE(line.size(), 200u);
  EXPECT_LT(before_last.size(), 200u);
  // A 50-character header, then the moves: after " Bb7" the line holds 198
  // characters, " Kxb7" takes it to 203 and ends it before the 31st move.
  EXPECT_EQ(line.substr(line.size() - 5), " Kxb7");
}

}  // namespace
