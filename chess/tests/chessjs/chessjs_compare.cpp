// Compares the chess library with the random games that chess.js played
// (random_games.mjs): at every ply the position and its FEN text, the short
// algebraic text of every legal move (en passant written without a mark, as
// chess.js does), each of those texts read back by the move-text matcher, and
// the move played. With the long games (long_games.mjs), the book maker makes
// a book of their single-line, CR-ended PGN file, which must hold every game
// up to its first under-promotion. Prints each difference and a summary;
// exits 1 on any difference or when a file holds no game.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "book_maker.h"
#include "book_reader.h"
#include "chess_rules.h"
#include "forsythe_writer.h"
#include "move_notation.h"
#include "move_text_reading.h"
#include "nla_globals.h"
#include "opening_book.h"

namespace {

using namespace board88;

// The tally that GameReplay writes and main prints. game and fen hold the place reached so far, so
// a difference can be reported without passing them along.
struct Comparison {
  int games = 0;
  int positions = 0;
  int moves = 0;
  int textsReadBack = 0;
  int matesReadBack = 0;
  int differences = 0;
  std::string game;
  std::string fen;

  void differ(const std::string& what) {
    // Every difference is counted, but only the first 30 are printed, so one early fault cannot
    // flood the output while the exit code still sees the full number.
    if (++differences <= 30) std::cout << "game " << game << ", " << fen << ": " << what << "\n";
  }
};

// Works on a copy of the default short algebraic marks, so the shared table keeps its en-passant
// mark. The same marks must be used for listing, playing and reading back, or the texts would not
// compare equal.
PunctuationType chessJsPunctuation() {
  PunctuationType punctuation = DefaultPunctuation[kShortAlgebraic];
  punctuation.enPassant = 0;
  return punctuation;
}

// Fills the caller's list and count as well as returning the texts. Text i belongs to list[i], and
// the notation call is given the whole list, not just the one move.
std::vector<std::string> ourLegalTexts(const Board88Type& board, std::uint8_t side, CHESSMOVE* list,
                                       std::uint16_t& count) {
  eGenerateOnlyLegalMoves(board, list, count, side);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    char text[kMoveTextSize];
    eNotateSingleMove(board, list, count, i, kShortAlgebraic, chessJsPunctuation(), text);
    texts.push_back(text);
  }
  return texts;
}

// Splits at any white space, so repeated blanks or a trailing carriage return leave no empty or
// altered words.
std::vector<std::string> words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> result;
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

// Writes a move from its square numbers: from 20 and to 4 become "e7e8", since 20 & 7 is 4 for
// file e and 20 >> 4 is 1 for rank 7. A promotion adds its letter, which keeps the four promotions
// on one square apart.
std::string coordinates(const CHESSMOVE& move) {
  std::string text = {static_cast<char>('a' + (move.from & 7)), static_cast<char>('8' - (move.from >> 4)),
                      static_cast<char>('a' + (move.to & 7)), static_cast<char>('8' - (move.to >> 4))};
  if (move.flags & moveflags::kPromotion) text += "?qrbn"[move.flags & moveflags::kPromotionKindMask];
  return text;
}

// Plays a game on its own board and checks it against the file. The calls must come as startGame,
// then position, legalMoves and move for each ply: legalMoves fills the list that move searches,
// and move brings the board to what the next position is compared with.
class GameReplay {
 public:
  explicit GameReplay(Comparison& comparison) : comparison_(comparison) {}

  void startGame(const std::string& number) {
    comparison_.game = number;
    ++comparison_.games;
    // Makes the next position the starting point instead of comparing it with the end of the
    // previous game.
    started_ = false;
  }

  // Our FEN of the position played against chess.js's, which writes the
  // en-passant square only when a capture there is legal and counts the
  // half-move clock, which our boards do not keep.
  void compareForsythe(const std::string& fen) {
    const std::vector<std::string> theirs = words(fen);
    const std::vector<std::string> ours = words(eBoardToForsythe(board_, side_, moveNumber_));
    // Both texts must have six fields before they are indexed below; otherwise the difference is
    // reported and the comparison ends here.
    if (theirs.size() != 6 || ours.size() != 6) {
      comparison_.differ("FEN fields: ours " + eBoardToForsythe(board_, side_, moveNumber_));
      return;
    }
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board_, list, count, side_);
    bool enPassantLegal = false;
    for (int i = 0; i < count; ++i) enPassantLegal = enPassantLegal || (list[i].flags & moveflags::kEnPassant);
    // If ours names e3 and theirs has "-", the two agree only when none of the generated moves is
    // an en-passant capture. Two different squares never agree.
    const bool enPassantAgrees = ours[3] == theirs[3] || (theirs[3] == "-" && !enPassantLegal);
    bool same = enPassantAgrees;
    // Placement, side, castling rights and move number must match exactly. Field 3 was settled
    // above, and field 4 is the half-move clock.
    for (const int field : {0, 1, 2, 5}) same = same && ours[field] == theirs[field];
    if (!same) comparison_.differ("our FEN reads " + eBoardToForsythe(board_, side_, moveNumber_));
  }

  void position(const std::string& fen) {
    comparison_.fen = fen;
    ++comparison_.positions;
    Board88Type board;
    std::uint8_t side = kWhite;
    int moveNumber = 1;
    // A refused FEN leaves the played board and started_ untouched, so the replay can go on from
    // its own position.
    if (const int error = eForsytheToBoard(fen.c_str(), board, side, moveNumber)) {
      comparison_.differ("the FEN reader refuses it with " + std::to_string(error));
      return;
    }
    // With nothing played yet there is no board to compare, so the position is taken over. The FEN
    // check then tests that the writer gives back what the reader has just read.
    if (!started_) {
      board_ = board;
      side_ = side;
      moveNumber_ = moveNumber;
      started_ = true;
      compareForsythe(fen);
      return;
    }
    compareForsythe(fen);
    bool same = side == side_ && board[kCastlingCell] == board_[kCastlingCell];
    // Square 119 is h1, so the limit of 120 reaches the whole board, and onBoard skips the unused
    // cells between the rows. Castling rights have a cell of their own and are compared above.
    for (int square = 0; square < 120; ++square)
      if (onBoard(square) && board[square] != board_[square]) same = false;
    // Only a square named by the FEN is compared. chess.js leaves it out when no capture is legal,
    // so our board may hold a square where theirs has none.
    if (board[kEnPassantCell] != kNoSquare && board[kEnPassantCell] != board_[kEnPassantCell]) same = false;
    if (!same) comparison_.differ("the position played differs");
  }

  void legalMoves(const std::string& line) {
    std::vector<std::string> theirs = words(line);
    // Must run before the read-back below, because readBack searches list_ and count_ as filled
    // here for the current position.
    std::vector<std::string> ours = ourLegalTexts(board_, side_, list_, count_);
    // Every text of every third position, and every mate (kept quick: the
    // matcher writes each candidate at every level).
    for (const std::string& text : theirs)
      if (comparison_.positions % 3 == 0 || text.find('#') != std::string::npos) readBack(text);
    // The two generators list moves in different orders, so both sides are sorted; binary_search
    // below needs that too. A text that one side has twice makes the lists unequal although
    // neither loop then names it.
    std::sort(theirs.begin(), theirs.end());
    std::sort(ours.begin(), ours.end());
    if (ours == theirs) return;
    std::string what = "legal moves differ:";
    for (const std::string& text : ours)
      if (!std::binary_search(theirs.begin(), theirs.end(), text)) what += " ours " + text;
    for (const std::string& text : theirs)
      if (!std::binary_search(ours.begin(), ours.end(), text)) what += " theirs " + text;
    comparison_.differ(what);
  }

  void move(const std::string& coordinateText, const std::string& san) {
    ++comparison_.moves;
    for (int i = 0; i < count_; ++i) {
      // The comparison includes the promotion letter, so "e7e8n" does not stop at the queen
      // promotion.
      if (coordinates(list_[i]) != coordinateText) continue;
      char text[kMoveTextSize];
      // The text has to be written before eMakeMove, while the board and the list still belong to
      // the position in which the move is played.
      eNotateSingleMove(board_, list_, count_, i, kShortAlgebraic, chessJsPunctuation(), text);
      if (san != text) comparison_.differ("move " + coordinateText + " reads " + text + ", chess.js " + san);
      eMakeMove(list_[i], board_);
      // The move number rises after Black's move, so the side is tested before it is flipped.
      if (side_ == kBlack) ++moveNumber_;
      side_ ^= kColourMask;
      return;
    }
    comparison_.differ("move " + coordinateText + " (" + san + ") is not among our legal moves");
    started_ = false;  // resynchronise from the next position
  }

 private:
  // The matcher must find exactly the move chess.js wrote, marks and all.
  void readBack(const std::string& text) {
    ++comparison_.textsReadBack;
    if (text.find('#') != std::string::npos) ++comparison_.matesReadBack;
    int matches = 0;
    // Starts one past the last index, so it names no move until the matcher sets it.
    int first = count_;
    int whole = 0;
    eFindMatchingMoves(text.c_str(), board_, list_, count_, kShortAlgebraic, nullptr, &matches, &first, &whole);
    char written[kMoveTextSize] = "";
    // The move found is written out again only when it is the single match. Comparing that text
    // with the one read catches a match that ignored a mark, such as a missing "+" or "#".
    if (matches == 1) eNotateSingleMove(board_, list_, count_, first, kShortAlgebraic, chessJsPunctuation(), written);
    if (matches != 1 || !whole || text != written)
      comparison_.differ("the matcher reads " + text + " as " + std::to_string(matches) + " moves (" + written + ")");
  }

  Comparison& comparison_;
  Board88Type board_{};
  std::uint8_t side_ = kWhite;
  int moveNumber_ = 1;
  bool started_ = false;
  // The legal moves from the latest legalMoves call, valid only until move changes the board.
  CHESSMOVE list_[kMoveListCapacity];
  std::uint16_t count_ = 0;
};

// Notes what the book maker reports.
class BookReport : public BookMakerHost {
 public:
  void gameNotRead(int game, const std::string& text) override {
    std::cout << "book maker, game " << game << ": " << text << "\n";
    // A single reported game is enough to make compareLongGamesBook fail, even if the book is
    // written.
    ++faults;
  }
  void finished(const BookMakerSummary& made) override { summary = made; }

  int faults = 0;
  BookMakerSummary summary;
};

// The moves of a line of coordinate words from the initial position, up to
// the first under-promotion (which a book cannot hold); false when a word is
// no legal move.
bool bookableLine(const std::string& line, std::vector<CHESSMOVE>& moves, bool& stopped) {
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = kWhite;
  moves.clear();
  stopped = false;
  for (const std::string& word : words(line)) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, list, count, side);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
      if (coordinates(list[i]) == word) found = i;
    if (found < 0) return false;
    // The kind bits count only when the promotion flag is set. A word such as "e7e8q" is kept and
    // the line goes on, while "e7e8n" ends it, with moves holding the plies before it.
    const std::uint16_t promotion = list[found].flags & moveflags::kPromotionKindMask;
    if ((list[found].flags & moveflags::kPromotion) && promotion != kQueen) {
      stopped = true;
      return true;
    }
    moves.push_back(list[found]);
    eMakeMove(list[found], board);
    side ^= kColourMask;
  }
  return true;
}

bool bookHoldsLine(const OpeningBook& book, const std::vector<CHESSMOVE>& line) {
  // Entry 0 is the first of the opening moves; an empty book starts at -1, so any line with a move
  // in it fails at once.
  int level = book.getMoveCount() > 0 ? 0 : -1;
  for (const CHESSMOVE& move : line) {
    // Walks the alternatives at this level until one matches the move. For e2e4 e7e5 it finds e2e4
    // among the first moves, then looks for e7e5 among that entry's offspring. A negative index
    // means the alternatives have run out.
    int index = level;
    while (index >= 0 && !eBookMoveMatches(book.getMove(index), move)) index = book.getAlternateIndex(index);
    if (index < 0) return false;
    level = OpeningBook::getOffspringIndex(book.getMove(index), index);
  }
  return true;
}

// Makes a book of every ply of the long games and checks that it holds them.
int compareLongGamesBook(const std::string& pgnPath, const std::string& movesPath) {
  const std::string bookPath = pgnPath + ".obk";
  const std::string pgn = "PGN=" + pgnPath;
  const std::string out = "OUTBOOK=" + bookPath;
  // The first entry stands for the program name, and the count of 6 passed below must match the
  // array. The entries point into pgn and out, which therefore have to live until the call
  // returns.
  const char* argv[] = {"book_maker", "COMMAND=IMPORT", pgn.c_str(), out.c_str(), "COLOR=Both", "DELZEROPREF=0"};
  std::string errorText;
  BookReport report;
  eInitializeNLAGlobals();
  if (makebookProcess(6, argv, errorText, &report, nullptr) != kBookMakerDone) {
    std::cout << "the book maker failed: " << errorText << "\n";
    return 1;
  }
  OpeningBook book;
  if (book.load(bookPath.c_str()) != kBookLoaded) {
    std::cout << "the book written cannot be read\n";
    return 1;
  }
  std::ifstream in(movesPath);
  int games = 0;
  int held = 0;
  int stoppedLines = 0;
  std::size_t plies = 0;
  for (std::string line; std::getline(in, line);) {
    ++games;
    std::vector<CHESSMOVE> moves;
    bool stopped = false;
    if (!bookableLine(line, moves, stopped)) {
      std::cout << "long game " << games << ": a move chess.js played is not legal here\n";
      // The game has been counted but will not be counted as held, so the final check fails.
      continue;
    }
    stoppedLines += stopped;
    plies += moves.size();
    if (bookHoldsLine(book, moves)) ++held;
    else std::cout << "long game " << games << " is not in the book\n";
  }
  std::cout << "book of chess.js's long games: " << games << " games (" << plies << " plies before any under-promotion), "
            << held << " held whole, " << stoppedLines << " stopped before an under-promotion (the book maker counted "
            << report.summary.linesStopped << ")\n";
  // The book maker's own counts must equal those taken from the moves file, so a game it skipped
  // or cut short elsewhere shows up even if the lines found are held. An empty moves file fails as
  // well.
  const bool agrees = games > 0 && held == games && report.faults == 0 && report.summary.games == games &&
                      report.summary.linesStopped == stoppedLines;
  return agrees ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::cerr << "usage: chess_chessjs_compare GAMES-FILE [LONG-GAMES-PGN LONG-GAMES-MOVES]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  Comparison comparison;
  GameReplay replay(comparison);
  for (std::string line; std::getline(in, line);) {
    // Without a blank, substr takes the whole line as the word and rest stays empty.
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    // The first word picks the step and lines with other words are passed over. For "move e7e8n
    // e8=N" the rest is split at its first blank into the coordinate text and the algebraic text.
    if (word == "game") replay.startGame(rest);
    else if (word == "fen") replay.position(rest);
    else if (word == "legal") replay.legalMoves(rest);
    else if (word == "move") replay.move(rest.substr(0, rest.find(' ')), rest.substr(rest.find(' ') + 1));
  }
  std::cout << "chess.js comparison: " << comparison.games << " games, " << comparison.positions << " positions, "
            << comparison.moves << " moves played, " << comparison.textsReadBack << " move texts read back ("
            << comparison.matesReadBack << " mates)\n";
  // One position can give several differences, so the subtraction is capped: 10 positions with 12
  // differences print 0 passed, not -2.
  const int compared = comparison.positions;
  std::cout << compared - std::min(compared, comparison.differences) << " passed, " << comparison.differences
            << " failed\n";
  const int result = comparison.games > 0 && comparison.differences == 0 ? 0 : 1;
  // The bitwise "|" evaluates both sides, so the long games are still compared after the first
  // part has failed; "||" would skip them.
  return argc == 4 ? result | compareLongGamesBook(argv[2], argv[3]) : result;
}
