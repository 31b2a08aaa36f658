#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "annotation_test_support.h"
#include "auto_annotator.h"
#include "diagram_commands.h"
#include "position_evaluation.h"
#include "stockfish_analysis.h"
#include "text_fixture.h"

using namespace board88;

namespace {

// Legal's mate: black takes the queen and is mated.
const std::vector<std::string> kLegalsMate = {"e2e4", "e7e5", "g1f3", "d7d6", "f1c4", "c8g4", "b1c3",
                                              "g7g6", "f3e5", "g4d1", "c4f7", "e8e7", "c3d5"};
constexpr int kQueenTaken = 9;
constexpr int kDepth = 10;

// The moves whose score fell by more than a slight inaccuracy, from the
// engine's records alone.
std::set<int> movesWhereTheScoreFell(const std::vector<AnalysisType>& records, const std::vector<CHESSMOVE>& moves) {
  std::set<int> fell;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const AnalysisType& r = records[i];
    const AnalysisType& next = records[i + 1];
    if (r.lineLength <= 0 || next.lineLength <= 0 || eMovesMatch(moves[i], r.line[0])) continue;
    const int best = r.score;
    const int played = -next.score;
    const bool bothMates = (best > 9000 && played > 9000) || (best < -9000 && played < -9000);
    if (!bothMates && best - played > AnalysisSlightBetter) fell.insert(static_cast<int>(i));
  }
  return fell;
}

TEST(AutoAnnotatorStockfish, NamesTheMovesWhereTheScoreFell) {
  const std::string program = FindStockfish();
  if (program.empty()) GTEST_SKIP() << "stockfish is not installed";
  UciEngine engine;
  ASSERT_TRUE(engine.Start(program));
  std::vector<AnalysisType> records = stockfish_analysis::analyseGame(engine, kLegalsMate, kDepth);
  ASSERT_EQ(records.size(), kLegalsMate.size() + 1);
  // The position after the mate has no line; the one before it a mate in one.
  EXPECT_EQ(records.back().lineLength, 0);
  EXPECT_GT(records[12].score, 9000);

  FixtureTexts texts;
  AnalysedGame game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kLegalsMate);
  const std::set<int> fell = movesWhereTheScoreFell(records, game.moves());
  EXPECT_TRUE(fell.count(kQueenTaken)) << "the queen capture walks into mate";

  CollectedTexts collected;
  ASSERT_EQ(eAutoAnnotator(game.board(), kWhite, game.moves().data(), static_cast<std::uint16_t>(game.moves().size()),
                           0, records.data(), CollectedTexts::collect, 0, kDepth, kWhite, 1, 0, nullptr, &collected),
            kAnnotationFinished);
  eDiagramResetState();
  ASSERT_EQ(collected.byIndex.size(), kLegalsMate.size() + 1);
  std::set<int> named;
  for (const auto& [index, text] : collected.byIndex) {
    EXPECT_TRUE(WellFormedText(text)) << "move " << index;
    if (index >= 0 && text.find("[m 154 ") != std::string::npos) named.insert(index);
  }
  EXPECT_EQ(named, fell);
  // Black's worst move is the capture of the queen, which walked into mate;
  // white won with black mated on the board.
  EXPECT_NE(collected.text(kQueenTaken).find("[m 83 32 0]"), std::string::npos) << collected.text(kQueenTaken);
  EXPECT_NE(collected.text(12).find("[m 84 3 0]"), std::string::npos) << collected.text(12);
}

TEST(AutoAnnotatorStockfish, ThinkingLinesBecomeRecords) {
  const ENGINE_POST post = stockfish_analysis::thinkingLine(
      {"info depth 9 seldepth 12 multipv 1 score mate 2 nodes 4242 nps 1 time 120 pv d1h5 g8f6 h5f7", "bestmove d1h5"});
  EXPECT_STREQ(post.depthText, "9");
  EXPECT_EQ(post.score, 9997);
  EXPECT_EQ(post.nodes, 4242u);
  EXPECT_EQ(post.time, 12);
  EXPECT_STREQ(post.pv, "d1h5 g8f6 h5f7");
  const TestPosition position =
      positionFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/8/PPPP1PPP/RNBQK1NR w KQkq - 2 3");
  const AnalysisType record = stockfish_analysis::analysisRecord(post, position.board, position.side);
  EXPECT_EQ(record.lineLength, 3);
  EXPECT_TRUE(record.line[2].flags & moveflags::kMate);
  // A word that is no legal move ends the line.
  ENGINE_POST broken = post;
  std::snprintf(broken.pv, sizeof broken.pv, "d1h5 h5f7");
  EXPECT_EQ(stockfish_analysis::analysisRecord(broken, position.board, position.side).lineLength, 1);
}

}  // namespace
