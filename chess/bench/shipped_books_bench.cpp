// The shipped opening books: loading the broad book "QVXK.OBK" (the goal is
// under 50 ms), and making the books from the table of opening lines as the
// build does (all of them together under 60 s): the reference book, the
// broad book with the engine's games, and every book of books.tsv.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book_compiler.h"
#include "book_reader.h"
#include "nla_globals.h"
#include "opening_lines.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSources(BOOK_SOURCES);
const fs::path kBooks(OPENING_BOOKS_FOLDER);

std::string textOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  return read.str();
}

const std::vector<OpeningLine>& shippedLines() {
  static const std::vector<OpeningLine> lines = [] {
    std::vector<OpeningLine> read;
    std::string error;
    readOpeningLines(textOf(kSources / "lines.tsv"), read, error);
    return read;
  }();
  return lines;
}

// The options of each row of books.tsv, writing into the scratch folder.
std::vector<BookCompileOptions> shippedBookOptions(const fs::path& scratch) {
  std::vector<BookCompileOptions> books;
  std::istringstream rows(textOf(kSources / "books.tsv"));
  for (std::string row; std::getline(rows, row);) {
    if (row.empty() || row[0] == '#' || row.rfind("book\t", 0) == 0) continue;
    std::istringstream cells(row);
    std::string book, select, depth, texts, games, error;
    std::getline(cells, book, '\t');
    std::getline(cells, select, '\t');
    std::getline(cells, depth, '\t');
    std::getline(cells, texts, '\t');
    std::getline(cells, games, '\t');
    BookCompileOptions options;
    options.selection.parse(select, error);
    options.depth = std::stoi(depth);
    options.texts = texts == "all" ? BookTexts::kAll : texts == "names" ? BookTexts::kNames : BookTexts::kNone;
    if (games != "-") options.games = (kSources / games).string();
    options.out = (scratch / book).string();
    books.push_back(options);
  }
  return books;
}

void BM_LoadBroadBook(benchmark::State& state) {
  const std::string path = (kBooks / "QVXK.OBK").string();
  for (auto _ : state) benchmark::DoNotOptimize(eLoadBookData(path.c_str()));
  eUnloadBookData();
}
BENCHMARK(BM_LoadBroadBook)->Unit(benchmark::kMillisecond);

void BM_MakeBooks(benchmark::State& state) {
  const fs::path scratch = fs::temp_directory_path() / "quorvin-books-bench";
  fs::create_directories(scratch);
  std::vector<BookCompileOptions> books = shippedBookOptions(scratch);
  // 0: the reference book, 1: the broad book, 2: every book.
  if (state.range(0) < 2) books = {books.at(state.range(0) == 0 ? 0 : 2)};
  for (auto _ : state) {
    for (const BookCompileOptions& options : books) {
      std::string error;
      if (!compileOpeningBook(shippedLines(), options, error)) state.SkipWithError(error.c_str());
    }
  }
  fs::remove_all(scratch);
}
BENCHMARK(BM_MakeBooks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  eInitializeNLAGlobals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
