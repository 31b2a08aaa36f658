// Records the message lookups of a real auto-annotator run, for the lookup
// benchmark: two master games (Morphy's opera game, Paris 1858, and
// Kasparov-Topalov, Wijk aan Zee 1999) analysed by Debian's stockfish at
// depth 12, annotated, and every message the annotator asked for written
// out as "ID SEL1 SEL2", one a line, in the order asked.
//
//   record_annotator_lookups OUTPUT_FILE
#include <cstdio>
#include <fstream>
#include <iostream>

#include "annotation_test_support.h"
#include "diagram_commands.h"
#include "stockfish_analysis.h"
#include "text_fixture.h"

namespace {

constexpr int kDepth = 12;
const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

const std::vector<std::vector<std::string>> kGames = {
    {"e2e4", "e7e5", "g1f3", "d7d6", "d2d4", "c8g4", "d4e5", "g4f3", "d1f3", "d6e5", "f1c4", "g8f6",
     "f3b3", "d8e7", "b1c3", "c7c6", "c1g5", "b7b5", "c3b5", "c6b5", "c4b5", "b8d7", "e1c1", "a8d8",
     "d1d7", "d8d7", "h1d1", "e7e6", "b5d7", "f6d7", "b3b8", "d7b8", "d1d8"},
    {"e2e4", "d7d6", "d2d4", "g8f6", "b1c3", "g7g6", "c1e3", "f8g7", "d1d2", "c7c6", "f2f3", "b7b5",
     "g1e2", "b8d7", "e3h6", "g7h6", "d2h6", "c8b7", "a2a3", "e7e5", "e1c1", "d8e7", "c1b1", "a7a6",
     "e2c1", "e8c8", "c1b3", "e5d4", "d1d4", "c6c5", "d4d1", "d7b6", "g2g3", "c8b8", "b3a5", "b7a8",
     "f1h3", "d6d5", "h6f4", "b8a7", "h1e1", "d5d4", "c3d5", "b6d5", "e4d5", "e7d6", "d1d4", "c5d4",
     "e1e7", "a7b6", "f4d4", "b6a5", "b2b4", "a5a4", "d4c3", "d6d5", "e7a7", "a8b7", "a7b7", "d5c4",
     "c3f6", "a4a3", "f6a6", "a3b4", "c2c3", "b4c3", "a6a1", "c3d2", "a1b2", "d2d1", "h3f1", "d8d2",
     "b7d7", "d2d7", "f1c4", "b5c4", "b2h8", "d7d3", "h8a8", "c4c3", "a8a4", "d1e1", "f3f4", "f7f5",
     "b1c1", "d3d2", "a4a7"},
};

// The fixture texts, with every lookup written down.
class RecordedTexts : public FixtureTexts {
 public:
  explicit RecordedTexts(std::ostream& out) : out_(out) {}
  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override {
    out_ << id << " " << selector1 << " " << selector2 << "\n";
    FixtureTexts::getMessage(id, selector1, selector2, out, capacity);
  }

 private:
  std::ostream& out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: record_annotator_lookups OUTPUT_FILE\n";
    return 2;
  }
  UciEngine engine;
  if (!engine.Start(FindStockfish())) {
    std::cerr << "stockfish cannot be started\n";
    return 1;
  }
  std::ofstream out(argv[1]);
  out << "# Message lookups of the auto-annotator on two master games (see record_annotator_lookups.cpp)\n";
  RecordedTexts texts(out);
  for (const std::vector<std::string>& moves : kGames) {
    std::vector<AnalysisType> records = stockfish_analysis::analyseGame(engine, moves, kDepth);
    if (records.size() != moves.size() + 1) {
      std::cerr << "stockfish gave no analysis\n";
      return 1;
    }
    AnalysedGame game(kStart, moves);
    CollectedTexts collected;
    eAutoAnnotator(game.board(), board88::kWhite, game.moves().data(), static_cast<std::uint16_t>(moves.size()), 0,
                   records.data(), CollectedTexts::collect, 0, kDepth, board88::kWhite, 1, 0, nullptr, &collected);
    eDiagramResetState();
  }
  out.close();
  return out ? 0 : 1;
}
