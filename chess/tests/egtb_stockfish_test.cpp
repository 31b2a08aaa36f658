#include <gtest/gtest.h>

#include <random>

#include "egtb_probe.h"
#include "egtb_test_tables.h"
#include "egtb_verify.h"

namespace {

// Mate distances of the generated tables against Debian's stockfish on a
// few sampled positions (the closing note reports the full comparison over
// every table of up to four men, made with egtb_verify_tables).
TEST(EgtbStockfish, MateDistancesAgreeWithAnIndependentEngine) {
  const std::string stockfish = FindStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
  EgioCloseTables();
  EgioSetPath(nullptr);
  ASSERT_TRUE(EgioSetPath(ScratchTables::Folder().c_str()));
  UciEngine engine;
  ASSERT_TRUE(engine.Start(stockfish));
  std::mt19937 random(5);
  VerifyTally tally;
  for (const char* men : {"KQk", "KRk", "kpK"}) {
    const std::vector<VerifyCase> cases = SampleCases(men, 8, random, true, 9);
    ASSERT_EQ(cases.size(), 8u);
    VerifyWithEngine(engine, cases, "depth 22", &tally);
  }
  EgioCloseTables();
  EgioSetPath(nullptr);
  EXPECT_TRUE(tally.disagreements.empty()) << tally.disagreements.front();
  EXPECT_GE(tally.agreed, 12);
}

}  // namespace
