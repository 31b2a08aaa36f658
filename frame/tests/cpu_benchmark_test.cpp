// The start-up CPU benchmark: Ackermann's function, the number-to-text
// writer of its report, the score from a counter that sees no time, and
// work that grows with the iterations (nothing optimised away).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cpu_benchmark.h"

namespace {

std::uint32_t StillFrequency() { return 1000000; }
std::uint32_t StillNow() { return 4242; }
std::uint32_t gTicks = 0;
// A counter that moves one second between its readings after the first two.
std::uint32_t SteppingNow() {
  const std::uint32_t now = gTicks;
  gTicks += 1000000;
  return now;
}
// The counter wraps through 2^32 while the benchmark runs.
std::uint32_t WrappingNow() {
  const std::uint32_t now = gTicks;
  gTicks += 2000000;
  return now;
}

// Every case restores the performance counter the benchmark reads.
class CpuBenchmarkTest : public testing::Test {
 protected:
  void TearDown() override { benchmarkSetCounter(saved_); }
  BenchmarkCounter saved_ = benchmarkSetCounter(BenchmarkCounter{&StillFrequency, &StillNow});
  void RealCounter() { benchmarkSetCounter(saved_); }
};

TEST_F(CpuBenchmarkTest, AckermannsFunction) {
  struct Case {
    int m, n, value;
  };
  const std::vector<Case> cases = {{0, 0, 1}, {0, 41, 42}, {1, 0, 2}, {1, 5, 7}, {2, 3, 9}, {3, 3, 61}, {3, 0, 5}};
  for (const Case& c : cases) EXPECT_EQ(WinAckerman(c.m, c.n), c.value) << "A(" << c.m << ", " << c.n << ")";
}

TEST_F(CpuBenchmarkTest, NumbersAreWrittenTruncatedToTheirDigits) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const std::vector<Case> cases = {{3.25, 1, "3.2"}, {3.0, 1, "3.0"},   {3.25, 2, "3.25"}, {0.0, 1, "0.0"},
                                   {12.5, 3, "12.5"}, {7.99, 1, "7.9"}, {1234.0, 4, "1234.0"}, {4294967295.0, 1, "4294967295.0"}};
  for (const Case& c : cases) {
    char buffer[64] = "";
    EXPECT_EQ(doubleToString(c.value, buffer, c.digits), 1);
    EXPECT_STREQ(buffer, c.text) << c.value << " with " << c.digits;
  }
  char untouched[8] = "keep";
  EXPECT_EQ(doubleToString(3.25, untouched, 0), 0);
  EXPECT_STREQ(untouched, "keep");
}

TEST_F(CpuBenchmarkTest, ACounterThatSeesNoTimeGivesTheIterationCount) {
  for (int iterations : {1, 5, 50}) EXPECT_EQ(CPUBenchmark(iterations, nullptr), static_cast<std::uint32_t>(iterations));
}

TEST_F(CpuBenchmarkTest, TheScoreIsTenTimesTheIterationsPerSecondAcrossACounterWrap) {
  struct Case {
    std::uint32_t (*now)();
    std::uint32_t firstTick;
    std::uint32_t score;
  };
  // Readings: start, start again (the overhead), end: the work took one
  // second (stepping) or two (wrapping) beyond the overhead.
  const std::vector<Case> cases = {{&SteppingNow, 0, 40}, {&WrappingNow, 0xFFFFFFFFu - 2500000u, 20}};
  for (const Case& c : cases) {
    benchmarkSetCounter(BenchmarkCounter{&StillFrequency, c.now});
    gTicks = c.firstTick;
    char report[64] = "";
    EXPECT_EQ(CPUBenchmark(4, report), c.score);
    EXPECT_NE(std::string(report).find("score " + std::to_string(c.score) + ".0"), std::string::npos) << report;
  }
}

TEST_F(CpuBenchmarkTest, TheWorkGrowsWithTheIterations) {
  // Timed on the steady clock, not the benchmark's own: ten times the
  // iterations take several times as long, so nothing was optimised away.
  auto seconds = [](int iterations) {
    const auto begin = std::chrono::steady_clock::now();
    CPUBenchmark(iterations, nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  };
  RealCounter();
  seconds(5);
  const double few = seconds(50);
  const double many = seconds(500);
  EXPECT_GT(many, 3.0 * few) << "50: " << few << " s, 500: " << many << " s";
  EXPECT_GT(CPUBenchmark(50, nullptr), 0u);
}

}  // namespace
