// The book maker: builds an opening book from the games of a PGN file,
// optionally on top of an existing book. Driven like a command-line tool by
// KEY=value argument texts:
//
//   COMMAND=IMPORT      required; anything else does nothing
//   PGN=path            the games
//   OUTBOOK=path        the book to write (may name the input book)
//   INBOOK=path         a book to start from (its names, codes and comments
//                       are kept for the moves that stay)
//   COLOR=text          whose moves count: the white, black or both text
//   CRITERIA=text       the scoring criterion's text (default: most played)
//   DEPTH=n             plies of each game that enter the book (0: all)
//   MINMOVES=n          least count of games for a move to be scored (1)
//   DELZEROPREF=n       non-zero: drop branches without weight (1)
//
// Keys are found anywhere in an argument and in any letter case; paths keep
// their letter case. PGN lines may be of any length up to a limit and end in
// LF, CR or both; a game with a fault is reported with its line in the file.
#pragma once

#include <functional>
#include <string>

// Results of makebookProcess.
inline constexpr int kBookMakerDone = 0;
// Bad arguments, cancelled, a book that cannot be read or written, or a run
// that would add no move of the games: no book is written, an old one stays.
inline constexpr int kBookMakerFailed = 1;
inline constexpr int kBookMakerCannotOpenPGN = 7;  // also for a path that names no regular file

// What a run that made its book did.
struct BookMakerSummary {
  int games = 0;            // games the PGN file holds
  int gamesWithFaults = 0;  // games reported through gameNotRead
  // Games whose line stopped before an under-promotion: a book keeps no
  // promotion piece, and every pawn move to the last rank in it reads as the
  // queen's promotion, so neither that move nor what follows is added.
  int linesStopped = 0;
  int movesWritten = 0;  // moves of the written book
  std::string outBook;   // where it was written
};

// What the book maker asks of and shows to the program around it; the
// defaults never stop it and show nothing.
class BookMakerHost {
 public:
  virtual ~BookMakerHost() = default;
  // False once the user has asked the run to stop.
  virtual bool checkContinue() { return true; }
  // The status-bar text.
  virtual void showStatus(const std::string& /*text*/) {}
  // The progress bar in percent; -1 resets it.
  virtual void showProgress(int /*percent*/) {}
  // A game that could not be read whole, even with English piece letters:
  // the fault with its line of the file; the moves read before it are used
  // all the same.
  virtual void gameNotRead(int /*game*/, const std::string& /*text*/) {}
  // The run made its book (after the last status text).
  virtual void finished(const BookMakerSummary& /*summary*/) {}
};

// Called after every tenth game with (game number, number of games).
using BookMakerProgress = std::function<void(int game, int games)>;

// Runs the book maker over argv[1 .. argc-1] (argv[0] is the program's
// name); stops at the first null argument. errorText receives the text of a
// failure (and of the last game that could not be read whole). host may be
// null.
int makebookProcess(int argc, const char* const* argv, std::string& errorText, BookMakerHost* host,
                    const BookMakerProgress& progress);

// The texts of the string resources the book maker uses (the colour words
// 346, 10105 and 10106, the criteria 5041 to 5053, the messages and the
// status formats); "" for any other number.
const char* bookMakerString(int id);
// The string resource of each scoring criterion 1 to 12; 0 outside.
int bookCriterionStringId(int criterion);
