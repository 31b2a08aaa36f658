// Book lookups over a generated book of about 100,000 positions: the lookup
// a game makes after every move (the book's own line), a position reached
// by transposition, a sequence that leaves the book (the transposition
// search runs to its end), the weighted choice of a reply, and loading.
//
// The book is made from seeded random games whose moves favour the front of
// the generator's list, so that lines share their openings as real books do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "book_reader.h"
#include "chess_rules.h"
#include "nla_globals.h"

namespace {

constexpr int kTargetPositions = 100000;
constexpr int kGamePlies = 40;

struct Node {
  std::map<BOOKMOVE, int> replies;  // node of each reply, by its squares
  std::vector<int> order;           // the replies in the order they were first played
  int weightClass = 0;
};

struct GeneratedBook {
  std::vector<std::uint8_t> image;
  std::vector<std::vector<CHESSMOVE>> games;
  int positions = 0;
};

BOOKMOVE squaresOf(const CHESSMOVE& move) { return makeBookMove(move.from, move.to, 0, 0); }

void writePreorder(const std::vector<Node>& nodes, int node, std::vector<BOOKMOVE>& words,
                   std::vector<std::uint8_t>& comments, const std::vector<BOOKMOVE>& squares) {
  const std::vector<int>& order = nodes[static_cast<std::size_t>(node)].order;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int child = order[i];
    const Node& reply = nodes[static_cast<std::size_t>(child)];
    BOOKMOVE word = withBookWeightClass(squares[static_cast<std::size_t>(child)], reply.weightClass);
    if (reply.order.empty()) word |= OBK_NO_CONTINUATION;
    if (i + 1 == order.size()) word |= OBK_LAST_ALTERNATIVE;
    const auto index = static_cast<std::uint32_t>(words.size());
    words.push_back(word);
    if (reply.order.size() > 1 && index % 7 == 0)
      appendBookComment(comments, index, OBK_COMMENT_NAME, "Variation " + std::to_string(index));
    writePreorder(nodes, child, words, comments, squares);
  }
}

const GeneratedBook& generatedBook() {
  static const std::unique_ptr<GeneratedBook> book = [] {
    auto made = std::make_unique<GeneratedBook>();
    std::mt19937 random(1234567);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Node> nodes(1);
    std::vector<BOOKMOVE> squares(1, 0);
    while (static_cast<int>(nodes.size()) <= kTargetPositions) {
      Board88Type board;
      eSetupInitialBoard(board);
      std::uint8_t side = board88::kWhite;
      std::vector<CHESSMOVE> game;
      int node = 0;
      for (int ply = 0; ply < kGamePlies; ++ply) {
        CHESSMOVE list[kMoveListCapacity];
        std::uint16_t generated = 0;
        eGenerateOnlyLegalMoves(board, list, generated, side);
        // A book holds no under-promotions.
        const auto count = static_cast<int>(std::remove_if(list, list + generated, [](const CHESSMOVE& m) {
                                              return !eBookMoveMatches(squaresOf(m), m);
                                            }) - list);
        if (count == 0) break;
        const double u = unit(random);
        CHESSMOVE move = list[static_cast<int>(count * u * u * u)];
        auto [at, added] = nodes[static_cast<std::size_t>(node)].replies.try_emplace(squaresOf(move), 0);
        if (added) {
          at->second = static_cast<int>(nodes.size());
          nodes[static_cast<std::size_t>(node)].order.push_back(at->second);
          nodes.push_back(Node{{}, {}, static_cast<int>(random() % 4)});
          squares.push_back(squaresOf(move));
        }
        node = at->second;
        game.push_back(move);
        eMakeMove(move, board);
        side ^= board88::kColourMask;
      }
      made->games.push_back(game);
    }
    std::vector<BOOKMOVE> words;
    std::vector<std::uint8_t> comments;
    writePreorder(nodes, 0, words, comments, squares);
    made->positions = static_cast<int>(words.size());
    made->image = encodeOpeningBook(words, comments);
    return made;
  }();
  return *book;
}

void loadGeneratedBook() {
  eInitializeNLAGlobals();
  eSetActiveBookNumber(0);
  if (eGetMovesInBook() == 0) eLoadBookImage(generatedBook().image);
}

// The lookup after every move of book games: one lookup per iteration.
void BM_LookupAtEveryMoveOfAGame(benchmark::State& state) {
  loadGeneratedBook();
  const auto& games = generatedBook().games;
  std::string comment, name, code;
  std::size_t game = 0;
  int ply = 1;
  int found = 0;
  for (auto _ : state) {
    const std::vector<CHESSMOVE>& moves = games[game];
    found += eIsSequenceInBook(moves.data(), ply, &comment, &name, &code);
    if (++ply > static_cast<int>(moves.size())) {
      ply = 1;
      game = (game + 1) % games.size();
    }
  }
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  state.counters["positions"] = generatedBook().positions;
}
BENCHMARK(BM_LookupAtEveryMoveOfAGame);

// True when the book holds the sequence along its own line.
bool inBookDirectly(const std::vector<CHESSMOVE>& moves) {
  int index = 0;
  for (std::size_t ply = 0; ply < moves.size(); ++ply) {
    while (index >= 0 && index < eGetMovesInBook() && !eBookMoveMatches(eGetBookMove(index), moves[ply]))
      index = eGetAlternativeIndex(index);
    if (index < 0 || index >= eGetMovesInBook()) return false;
    if (ply + 1 < moves.size()) index = eGetOffspringIndex(eGetBookMove(index), index);
  }
  return true;
}

// Book games with two of white's moves played in the other order, where
// that reaches a book position by another road: the direct walk fails and
// the transposition search finds the book line.
std::vector<std::vector<CHESSMOVE>> transposedGames(int length) {
  std::vector<std::vector<CHESSMOVE>> transposed;
  for (const std::vector<CHESSMOVE>& game : generatedBook().games) {
    if (static_cast<int>(game.size()) < length) continue;
    std::vector<CHESSMOVE> swapped(game.begin(), game.begin() + length);
    std::swap(swapped[0], swapped[2]);
    Board88Type board;
    eSetupInitialBoard(board);
    eValidateMoveFlags(board, board88::kWhite, swapped.data(), length);
    if (std::any_of(swapped.begin(), swapped.end(), [](const CHESSMOVE& m) { return m.flags == moveflags::kIllegal; }))
      continue;
    if (!inBookDirectly(swapped) && eIsSequenceInBook(swapped.data(), length, nullptr, nullptr, nullptr))
      transposed.push_back(swapped);
    if (transposed.size() == 50) break;
  }
  return transposed;
}

void BM_TranspositionLookup(benchmark::State& state) {
  loadGeneratedBook();
  const auto games = transposedGames(static_cast<int>(state.range(0)));
  if (games.empty()) {
    state.SkipWithError("no transposed game found");
    return;
  }
  std::size_t game = 0;
  int found = 0;
  for (auto _ : state) {
    found += eIsSequenceInBook(games[game].data(), static_cast<int>(state.range(0)), nullptr, nullptr, nullptr);
    game = (game + 1) % games.size();
  }
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TranspositionLookup)->Arg(6)->Arg(12)->Arg(20);

// Book games whose last move leaves the book: the search tries every way
// the sequence's moves could be ordered in the book before it gives up.
void BM_LookupOutOfBook(benchmark::State& state) {
  loadGeneratedBook();
  const int length = static_cast<int>(state.range(0));
  std::vector<std::vector<CHESSMOVE>> games;
  for (const std::vector<CHESSMOVE>& game : generatedBook().games) {
    if (static_cast<int>(game.size()) < length) continue;
    std::vector<CHESSMOVE> line(game.begin(), game.begin() + length - 1);
    Board88Type board;
    eSetupInitialBoard(board);
    std::uint8_t side = board88::kWhite;
    for (CHESSMOVE move : line) {
      eMakeMove(move, board);
      side ^= board88::kColourMask;
    }
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, list, count, side);
    line.push_back(list[count - 1]);
    if (!eIsSequenceInBook(line.data(), length, nullptr, nullptr, nullptr)) games.push_back(line);
    if (games.size() == 50) break;
  }
  std::size_t game = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(eIsSequenceInBook(games[game].data(), length, nullptr, nullptr, nullptr));
    game = (game + 1) % games.size();
  }
}
BENCHMARK(BM_LookupOutOfBook)->Arg(6)->Arg(12)->Arg(20)->Arg(40);

void BM_ChooseBookReply(benchmark::State& state) {
  loadGeneratedBook();
  const auto& games = generatedBook().games;
  const int length = static_cast<int>(state.range(0));
  std::size_t game = 0;
  int chosen = 0;
  for (auto _ : state) {
    CHESSMOVE move;
    chosen += eCalcNextBookMove(games[game].data(), std::min(length, static_cast<int>(games[game].size())), false, move);
    game = (game + 1) % games.size();
  }
  state.counters["chosen"] = benchmark::Counter(chosen, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChooseBookReply)->Arg(0)->Arg(10)->Arg(30);

void BM_LoadBook(benchmark::State& state) {
  const std::vector<std::uint8_t>& image = generatedBook().image;
  eSetActiveBookNumber(1);
  for (auto _ : state) benchmark::DoNotOptimize(eLoadBookImage(image));
  eUnloadBookData();
  eSetActiveBookNumber(0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_LoadBook);

void BM_BuildVariationNames(benchmark::State& state) {
  const std::vector<std::uint8_t>& image = generatedBook().image;
  eSetActiveBookNumber(1);
  for (auto _ : state) {
    state.PauseTiming();
    eLoadBookImage(image);
    state.ResumeTiming();
    benchmark::DoNotOptimize(eGetVariationCount());
  }
  state.counters["names"] = eGetVariationCount();
  eUnloadBookData();
  eSetActiveBookNumber(0);
}
BENCHMARK(BM_BuildVariationNames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
