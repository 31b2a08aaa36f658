// The English phrase unit on real games: the first games of the self-play
// fixture analysed by Debian's stockfish at a fixed depth, with the book the
// book maker makes from the fixture, run through every text producer of
// the chess library that works from an engine's analysis (the annotator in
// full and in blunder mode, advice, summaries, moves in words and spoken
// moves). Every text must be complete (each message asked has a phrase),
// clean, and true to the moves it speaks of.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <thread>

#include "advice_texts.h"
#include "auto_annotator.h"
#include "board_attributes.h"
#include "engmess_test_support.h"
#include "move_notation.h"
#include "position_evaluation.h"
#include "position_summaries.h"

using namespace board88;
using namespace engmess;

namespace {

// The first 20 games, or a share of them (ENGMESS_FIXTURE_SHARE).
constexpr std::size_t kShare = ENGMESS_FIXTURE_SHARE;
constexpr std::size_t kGameCount = 20 / kShare;
constexpr int kDepth = 6;
// Every so many plies a position gets advice.
constexpr int kAdviceEvery = 5;
constexpr int kBlundersPerGame = 4;
constexpr int kMateScore = 9000;

bool has(const CHESSMOVE& move, std::uint16_t flag) { return (move.flags & flag) != 0; }
bool mentions(const std::string& text, const std::string& word) {
  return std::regex_search(text, std::regex("\\b" + word + "\\b", std::regex::icase));
}
bool askedWith(const std::vector<Cell>& cells, unsigned id, int selector2) {
  for (const Cell& cell : cells)
    if (std::get<0>(cell) == id && std::get<2>(cell) == selector2) return true;
  return false;
}
bool asked(const std::vector<Cell>& cells, unsigned id) {
  for (const Cell& cell : cells)
    if (std::get<0>(cell) == id) return true;
  return false;
}

class EnglishUnitOnGames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    book_ = new SelfPlayBook;
    const std::string program = FindStockfish();
    if (program.empty() || !book_->made()) return;
    games_ = new std::vector<AnalysedGame>;
    for (Game& game : selfPlayGames(kGameCount)) games_->push_back({std::move(game), {}});
    if (!analyseAll(program, kDepth, *games_)) {
      delete games_;
      games_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete games_;
    games_ = nullptr;
    delete book_;
    book_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(book_ && book_->made()) << "the book maker made no book of the fixture";
    if (!games_) GTEST_SKIP() << "stockfish is not installed or gave no analysis";
    ASSERT_EQ(games_->size(), kGameCount);
    ASSERT_TRUE(unit_.loaded()) << "no ENGMESS unit in " << ENGMESS_FOLDER;
  }

  void expectClean(const std::string& text, Prose prose = Prose::kSentences) {
    for (const std::string& problem : cleanProblems(text, prose)) ADD_FAILURE() << unit_.context << ": " << problem;
  }
  void expectComplete() { EXPECT_EQ(unit_.missingReport(), "") << "cells without a phrase"; }

  static SelfPlayBook* book_;
  static std::vector<AnalysedGame>* games_;
  RecordedUnit unit_;
};

SelfPlayBook* EnglishUnitOnGames::book_ = nullptr;
std::vector<AnalysedGame>* EnglishUnitOnGames::games_ = nullptr;

// The annotator hands each move's text over as soon as it is written: the
// cells asked since the previous text are that move's.
struct AnnotationRun {
  explicit AnnotationRun(RecordedUnit& recorded) : unit(&recorded), mark(recorded.mark()) {}

  RecordedUnit* unit;
  std::size_t mark;
  std::map<int, std::string> texts;
  std::map<int, std::vector<Cell>> cells;

  static void collect(int index, const char* text, void* context) {
    auto* run = static_cast<AnnotationRun*>(context);
    run->texts[index] = text;
    run->cells[index] = run->unit->since(run->mark);
    run->mark = run->unit->mark();
  }
};

// The pieces named hanging after a move are the ones the library's own
// vulnerability test finds en prise there.
void expectHangingPiecesEnPrise(const Board88Type& board, const CHESSMOVE& move) {
  const std::uint8_t mover = board[move.from] & kColourMask;
  BoardAttrType before;
  BoardAttrType after;
  eCalcPositionAttr(board, mover, before);
  eRefreshAttrForMoves(board, mover, before);
  MoveAttrType attr = ZeroMoveAttr;
  eCalcMoveAttr(board, move, before, after, attr);
  Board88Type played = board;
  CHESSMOVE made = move;
  eMakeMove(made, played);
  BoardAttrType vulnerability;
  eClearBoardAttr(vulnerability);
  eEstablishVulnerability(played, mover, vulnerability);
  EXPECT_GT(attr.hangingCount, 0);
  for (int i = 0; i < attr.hangingCount; ++i)
    EXPECT_TRUE(vulnerability[attr.hanging[i]].flags & boardattr::kVulnerable)
        << "the piece on " << squareName(attr.hanging[i]) << " is not en prise";
}

// What an annotated move says must hold on the board.
void expectTrueToTheMove(const AnalysedGame& analysed, int i, const std::vector<Cell>& cells, const std::string& text,
                         bool blunderMode) {
  const CHESSMOVE& move = analysed.game.moves[static_cast<std::size_t>(i)];
  const AnalysisType& record = analysed.records[static_cast<std::size_t>(i)];
  const std::string plain = withoutBraces(text);
  const bool checks = has(move, moveflags::kCheck);
  const bool mates = has(move, moveflags::kMate);
  const bool mateMissed = askedWith(cells, 41, 22);
  const bool checkPhrase = asked(cells, 38) || asked(cells, 39) || asked(cells, 40);
  EXPECT_TRUE(checks || !checkPhrase) << "a check phrase: " << plain;
  EXPECT_TRUE(checks || !mentions(plain, "check")) << plain;
  const bool matePhrase = askedWith(cells, 41, 11) || askedWith(cells, 41, 12) || asked(cells, 42);
  EXPECT_TRUE(mates || !matePhrase) << plain;
  EXPECT_TRUE(mates || mateMissed || !mentions(plain, "checkmates?")) << plain;
  if (mateMissed) {
    EXPECT_TRUE(record.lineLength > 0 && has(record.line[0], moveflags::kMate)) << "no mate missed: " << plain;
  }
  if (asked(cells, 81) || asked(cells, 82)) {
    EXPECT_GT(record.score, kMateScore) << plain;
  }
  if (asked(cells, 63)) expectHangingPiecesEnPrise(analysed.game.positions[static_cast<std::size_t>(i)].board, move);
  // The material of a line reads on from "after which": the side that gets
  // or loses it, or none changing hands.
  static const std::regex materialOfALine("after which (?!White |Black |no material)");
  EXPECT_FALSE(std::regex_search(plain, materialOfALine)) << plain;
  if (!blunderMode && asked(cells, 84)) {
    EXPECT_EQ(static_cast<std::size_t>(i) + 1, analysed.game.moves.size());
  }
}

// The annotated game written out for reading: each move with its text, the
// diagrams left out.
void writeForReading(std::ofstream& out, int number, const AnalysedGame& analysed, const AnnotationRun& run) {
  out << "Game " << number << "\n";
  for (std::size_t i = 0; i < analysed.game.moves.size(); ++i) {
    const TestPosition& position = analysed.game.positions[i];
    char notated[kMoveTextSize];
    eNotateMove(position.board, analysed.game.moves[i], position.side, kShortAlgebraic, notated);
    out << (i / 2 + 1) << (i % 2 ? "... " : ". ") << notated << "\n";
    const auto text = run.texts.find(static_cast<int>(i));
    if (text == run.texts.end()) continue;
    for (const std::string& line : linesOf(withoutBraces(text->second)))
      if (!line.empty() && !isDiagramLine(line)) out << "    " << line << "\n";
  }
  const auto summary = run.texts.find(-1);
  if (summary != run.texts.end())
    for (const std::string& line : linesOf(summary->second)) out << "  " << line << "\n";
  out << "\n";
}

TEST_F(EnglishUnitOnGames, AnnotatorWritesEveryGame) {
  std::ofstream reading("engmess_annotated_games.txt");
  int number = 0;
  std::set<unsigned> ids;
  for (AnalysedGame& analysed : *games_) {
    ++number;
    const Game& game = analysed.game;
    unit_.context = "annotation of game " + std::to_string(number);
    AnnotationRun run(unit_);
    ASSERT_EQ(eAutoAnnotator(game.start.board, kWhite, game.moves.data(), static_cast<std::uint16_t>(game.moves.size()),
                             0, analysed.records.data(), AnnotationRun::collect, kShortAlgebraic, kDepth, game.outcome,
                             1, 0, nullptr, &run),
              kAnnotationFinished);
    ASSERT_EQ(run.texts.size(), game.moves.size() + 1);
    for (const auto& [index, text] : run.texts) {
      unit_.context = "game " + std::to_string(number) + " move " + std::to_string(index);
      expectClean(text);
      if (index >= 0) expectTrueToTheMove(analysed, index, run.cells[index], text, false);
    }
    for (const auto& [index, cells] : run.cells)
      for (const Cell& cell : cells) ids.insert(std::get<0>(cell));
    writeForReading(reading, number, analysed, run);
  }
  // The games reach the book moves, the book exit, weak moves with better
  // ones, the result and the closing statistics.
  for (const unsigned id : {134u, 141u, 154u, 84u, 153u, 187u})
    EXPECT_TRUE(ids.count(id)) << "message " << id << " never asked";
  expectComplete();
}

TEST_F(EnglishUnitOnGames, BlunderCheckExplainsWeakMoves) {
  int number = 0;
  int checked = 0;
  for (AnalysedGame& analysed : *games_) {
    ++number;
    const Game& game = analysed.game;
    // The full run marks the weak moves with their loss.
    std::vector<AnalysisType> records = analysed.records;
    eAutoAnnotator(game.start.board, kWhite, game.moves.data(), static_cast<std::uint16_t>(game.moves.size()), 0,
                   records.data(), nullptr, kShortAlgebraic, kDepth, game.outcome, 1, 0, nullptr, nullptr);
    int blunders = 0;
    for (std::size_t i = 0; i + 1 < game.moves.size() && blunders < kBlundersPerGame; ++i) {
      if (records[i].scoreLoss < AnalysisBetter || analysed.records[i + 1].lineLength <= 0) continue;
      ++blunders;
      unit_.context = "blunder check of game " + std::to_string(number) + " move " + std::to_string(i);
      AnnotationRun run(unit_);
      const TestPosition& position = game.positions[i];
      ASSERT_EQ(eAutoAnnotator(position.board, position.side, &game.moves[i], 1, static_cast<std::uint16_t>(i),
                               &analysed.records[i], AnnotationRun::collect, kShortAlgebraic, kDepth, 0, 0, 1, nullptr,
                               &run),
                kAnnotationFinished);
      ASSERT_EQ(run.texts.size(), 1u);
      const std::string& text = run.texts.begin()->second;
      expectClean(text);
      expectTrueToTheMove(analysed, static_cast<int>(i), run.cells.begin()->second, text, true);
      EXPECT_TRUE(asked(run.cells.begin()->second, 154)) << "no better move offered: " << withoutBraces(text);
      ++checked;
    }
  }
  EXPECT_GT(checked, static_cast<int>(10 / kShare));
  expectComplete();
}

TEST_F(EnglishUnitOnGames, AdviceAndSummariesOfTheEngineLines) {
  std::ofstream reading("engmess_advice.txt");
  auto read = [&](const char* text) {
    for (const std::string& line : linesOf(withoutBraces(text)))
      if (!line.empty()) reading << "    " << line << "\n";
    return text;
  };
  char text[8192];
  int number = 0;
  for (const AnalysedGame& analysed : *games_) {
    ++number;
    const Game& game = analysed.game;
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
      const TestPosition& position = game.positions[i];
      const AnalysisType& record = analysed.records[i];
      unit_.context = "advice in game " + std::to_string(number) + " before move " + std::to_string(i);
      reading << unit_.context << "\n";
      if (record.lineLength == kAnalysisBookPosition || i % kAdviceEvery == 0) {
        if (eMaybeGenerateInstantEnglishAdvice(position.board, position.side, game.moves.data(), static_cast<int>(i),
                                               text, sizeof text) == kInstantAdviceWritten)
          expectClean(read(text));
      }
      if (record.lineLength <= 0 || i % kAdviceEvery != 0) continue;
      expectClean(read(eGenerateEnglishAdviceFromBestVariation(position.board, position.side, record.line,
                                                               record.lineLength, text, sizeof text)));
      const int notation = static_cast<int>(i / kAdviceEvery) % kNotationKindCount;
      expectClean(read(eGenerateBabyAdviceFromBestVariation(position.board, position.side, record.line,
                                                            record.lineLength, notation, text, sizeof text)));
      // The annotator's exchange summaries: the side that lost less, in
      // the annotation's words.
      unit_.context = "summary in game " + std::to_string(number) + " before move " + std::to_string(i);
      eBoardSummaryStr(position.board, record.line, record.lineLength, position.side, 3, 0, 2, 2, 3, 0, text,
                       sizeof text);
      if (text[0]) expectClean(read(text));
      eBoardSummaryStr(position.board, record.line, record.lineLength, position.side ^ kColourMask, 3, 0, 99, 0, 10,
                       0, text, sizeof text);
      if (text[0]) expectClean(read(text));
    }
  }
  for (const unsigned id : {0u, 1u, 9u, 57u, 59u, 100u, 101u})
    EXPECT_TRUE(unit_.idsAsked().count(id)) << "message " << id << " never asked";
  expectComplete();
}

}  // namespace
