// Feeds arbitrary bytes to the book maker as a PGN file (and, when the first
// byte asks for it, a leading part of them as the input book); the first
// bytes also choose the counted colour, the criterion and the depth. The
// book written must load again.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "book_maker.h"
#include "nla_globals.h"
#include "opening_book.h"

namespace {

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const bool initialised = (eInitializeNLAGlobals(), true);
  (void)initialised;
  const std::string stem = "/tmp/quorvin-book-maker-fuzz-" + std::to_string(::getpid());
  const std::string pgn = stem + ".pgn";
  const std::string inBook = stem + "-in.obk";
  const std::string outBook = stem + "-out.obk";
  const bool withBook = data[0] & 0x80;
  const std::size_t bookSize = withBook ? std::min<std::size_t>(size - 4, 4u * data[3]) : 0;
  writeFile(pgn, data + 4 + bookSize, size - 4 - bookSize);
  if (withBook) writeFile(inBook, data + 4, bookSize);

  const char* colours[] = {"White", "Black", "Both"};
  const std::string colour = std::string("COLOR=") + colours[data[0] % 3];
  const std::string criterion =
      std::string("CRITERIA=") + bookMakerString(bookCriterionStringId(1 + data[1] % 12));
  const std::string depth = "DEPTH=" + std::to_string(data[2] % 40);
  const std::string pgnArgument = "PGN=" + pgn;
  const std::string outArgument = "OUTBOOK=" + outBook;
  const std::string inArgument = "INBOOK=" + inBook;
  const std::string prune = (data[0] & 0x40) ? "DELZEROPREF=0" : "DELZEROPREF=1";
  const char* argv[] = {"book_maker",     "COMMAND=IMPORT", pgnArgument.c_str(), outArgument.c_str(),
                        colour.c_str(),   criterion.c_str(), depth.c_str(),      prune.c_str(),
                        inArgument.c_str()};
  std::string errorText;
  const int result = makebookProcess(withBook ? 9 : 8, argv, errorText, nullptr, nullptr);
  if (result == kBookMakerDone) {
    OpeningBook book;
    if (book.load(outBook.c_str()) != kBookLoaded) __builtin_trap();
  }
  std::remove(pgn.c_str());
  std::remove(inBook.c_str());
  std::remove(outBook.c_str());
  return 0;
}
