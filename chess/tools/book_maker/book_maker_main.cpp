// Development tool: builds an opening book from the games of a PGN file with
// the program's book maker, taking its KEY=value argument words as they are:
//
//   book_maker COMMAND=IMPORT PGN=games.pgn OUTBOOK=book.obk COLOR=White|Black|Both
//              [INBOOK=old.obk] [CRITERIA=text] [DEPTH=n] [MINMOVES=n] [DELZEROPREF=0|1]
//
// Without COLOR= no side's moves are counted, so no move gets a weight: the
// run then adds nothing (and says so) unless DELZEROPREF=0 keeps the moves
// without weight.
//
// Status texts and games that cannot be read go to the standard error, what
// was written to the standard output; the exit status is the book maker's
// result (0 done, 1 failed or nothing to add, 7 no PGN file).
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "book_maker.h"
#include "book_maker_tree.h"
#include "nla_globals.h"

namespace {

class ConsoleHost : public BookMakerHost {
 public:
  void showStatus(const std::string& text) override {
    if (text.empty() || text == last_) return;
    last_ = text;
    std::fprintf(stderr, interactive_ ? "\r%s\033[K" : "%s\n", text.c_str());
  }
  void gameNotRead(int game, const std::string& text) override {
    std::fprintf(stderr, "%sgame %d: %s\n", interactive_ ? "\r\033[K" : "", game, text.c_str());
  }
  void finished(const BookMakerSummary& summary) override {
    endStatusLine();
    std::printf("%d games read", summary.games);
    if (summary.gamesWithFaults) std::printf(", %d of them not whole (see above)", summary.gamesWithFaults);
    std::printf("\n");
    if (summary.linesStopped)
      std::printf("%d lines stopped before an under-promotion, which a book cannot hold\n", summary.linesStopped);
    std::printf("%d moves written to %s\n", summary.movesWritten, summary.outBook.c_str());
  }
  void endStatusLine() {
    if (interactive_ && !last_.empty()) std::fputc('\n', stderr);
    last_.clear();
  }

 private:
  std::string last_;
  bool interactive_ = ::isatty(2) != 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: book_maker COMMAND=IMPORT PGN=games.pgn OUTBOOK=book.obk COLOR=%s|%s|%s\n"
               "                  [INBOOK=old.obk] [CRITERIA=text] [DEPTH=n] [MINMOVES=n] [DELZEROPREF=0|1]\n"
               "criteria:\n",
               bookMakerString(10105), bookMakerString(10106), bookMakerString(346));
  for (int criterion = 1; criterion <= kBookCriterionCount; ++criterion)
    std::fprintf(stderr, "  %2d  %s\n", criterion, bookMakerString(bookCriterionStringId(criterion)));
  return 2;
}

// The argument words with the files they name made absolute from the
// working folder: the book maker's paths are taken as the program names
// files, where a relative path would start from the program's folder.
std::vector<std::string> withAbsolutePaths(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string& word = words[i];
    for (const char* key : {"PGN=", "INBOOK=", "OUTBOOK="}) {
      const std::size_t length = std::strlen(key);
      if (strncasecmp(word.c_str(), key, length) != 0 || word.size() == length) continue;
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(word.substr(length), error);
      if (!error) word = word.substr(0, length) + absolute.string();
    }
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return usage();
  eInitializeNLAGlobals();
  ConsoleHost host;
  std::string errorText;
  std::vector<std::string> words = withAbsolutePaths(argc, argv);
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  const int result = makebookProcess(argc, arguments.data(), errorText, &host, nullptr);
  host.endStatusLine();
  if (result != kBookMakerDone)
    std::fprintf(stderr, "%s\n", !errorText.empty() ? errorText.c_str()
                                 : result == kBookMakerCannotOpenPGN
                                     ? "the PGN file cannot be opened"
                                     : "no book made: check the argument words (--help)");
  return result;
}
