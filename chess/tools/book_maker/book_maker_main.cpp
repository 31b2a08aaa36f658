// Development tool: builds an opening book from the games of a PGN file with
// the program's book maker, taking its KEY=value argument words as they are:
//
//   book_maker COMMAND=IMPORT PGN=games.pgn OUTBOOK=book.obk [INBOOK=old.obk]
//              [COLOR=White|Black|Both] [CRITERIA=text] [DEPTH=n] [MINMOVES=n]
//              [DELZEROPREF=0|1]
//
// Status texts and games that cannot be read go to the standard error; the
// exit status is the book maker's result (0 done, 1 failed, 7 no PGN file).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "book_maker.h"
#include "book_maker_tree.h"
#include "nla_globals.h"
#include "opening_book.h"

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
  void finish() {
    if (interactive_ && !last_.empty()) std::fputc('\n', stderr);
  }

 private:
  std::string last_;
  bool interactive_ = ::isatty(2) != 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: book_maker COMMAND=IMPORT PGN=games.pgn OUTBOOK=book.obk [INBOOK=old.obk]\n"
               "                  [COLOR=%s|%s|%s] [CRITERIA=text] [DEPTH=n] [MINMOVES=n] [DELZEROPREF=0|1]\n"
               "criteria:\n",
               bookMakerString(10105), bookMakerString(10106), bookMakerString(346));
  for (int criterion = 1; criterion <= kBookCriterionCount; ++criterion)
    std::fprintf(stderr, "  %2d  %s\n", criterion, bookMakerString(bookCriterionStringId(criterion)));
  return 2;
}

// The value of the OUTBOOK= word, as the book maker reads it.
std::string outputPath(int argc, char** argv) {
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string upper = argv[i];
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const std::size_t at = upper.find("OUTBOOK=");
    if (at != std::string::npos && upper.find("INBOOK=") == std::string::npos) path = argv[i] + at + 8;
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return usage();
  eInitializeNLAGlobals();
  ConsoleHost host;
  std::string errorText;
  const int result = makebookProcess(argc, argv, errorText, &host, nullptr);
  host.finish();
  if (result == kBookMakerCannotOpenPGN) {
    std::fprintf(stderr, "the PGN file cannot be opened\n");
  } else if (result != kBookMakerDone) {
    std::fprintf(stderr, "%s\n", errorText.empty() ? "no book made: check the argument words (--help)" : errorText.c_str());
  } else {
    OpeningBook book;
    const std::string path = outputPath(argc, argv);
    if (book.load(path.c_str()) == kBookLoaded) std::printf("%d moves written to %s\n", book.getMoveCount(), path.c_str());
  }
  return result;
}
