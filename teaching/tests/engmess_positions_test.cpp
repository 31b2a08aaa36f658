// The English phrase unit in the texts that need no engine: the coach's
// line for every legal move of positions from the self-play games (with the
// book the book maker makes from them), moves in words and spoken, why-not
// explanations of illegal moves, and the list sentences of pinned pieces,
// passed pawns and own pieces. Every text must be complete, clean and true to its move.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "board_attributes.h"
#include "coach_texts.h"
#include "engmess_test_support.h"
#include "move_notation.h"
#include "move_sentences.h"
#include "teaching_overlays.h"
#include "why_not_move.h"

using namespace board88;
using namespace engmess;

namespace {

// The first 20 games and 200 of their positions, or a share of them
// (ENGMESS_FIXTURE_SHARE).
constexpr std::size_t kShare = ENGMESS_FIXTURE_SHARE;
// Integer division scales the samples together: a share of 4 gives 5 games, 50 coach positions, 5
// why-not positions and 20 move positions. A share above 20 leaves no games at all, and the
// minimum counts at the end of the larger tests then fail.
constexpr std::size_t kGameCount = 20 / kShare;
constexpr std::size_t kCoachPositions = 200 / kShare;
constexpr std::size_t kWhyNotPositions = 20 / kShare;
constexpr std::size_t kMovePositions = 80 / kShare;
// The longest line of moves, in plies, handed to the spoken history. It limits the length of one
// text, not the size of the sample, so the share does not divide it.
constexpr std::size_t kSpokenLine = 6;

// Indexed by a board entry masked with kKindMask and by the kind bits of a promotion, so the order
// here must stay that of the kind codes, with the king at 0 and the pawn at 5.
const char* const kPieceNames[] = {"king", "queen", "rook", "bishop", "knight", "pawn"};

bool has(const CHESSMOVE& move, std::uint16_t flag) { return (move.flags & flag) != 0; }
// The word goes into the pattern unescaped, so callers may pass regex syntax such as "castles?".
// The word boundaries keep "check" from being found inside "checkmate", which lets the two words
// be tested apart.
bool mentions(const std::string& text, const std::string& word) {
  return std::regex_search(text, std::regex("\\b" + word + "\\b", std::regex::icase));
}
// Compares the id alone, so a message counts as asked whatever its two selectors were.
bool asked(const std::vector<Cell>& cells, unsigned id) {
  for (const Cell& cell : cells)
    if (std::get<0>(cell) == id) return true;
  return false;
}

// Points into the vector of games instead of copying, so that vector must outlive the position and
// must not be resized meanwhile. The tests pass games_, which is left alone after SetUp.
struct GamePosition {
  const Game* game;
  // Half-moves already played: positions[ply] is the board on which moves[ply] is about to be
  // made.
  std::size_t ply;
  const TestPosition& position() const { return game->positions[ply]; }
};

// count positions spread evenly over the games' positions.
std::vector<GamePosition> spreadPositions(const std::vector<Game>& games, std::size_t count) {
  std::vector<GamePosition> all;
  // The position after a game's last move is left out, so each chosen position has a next move to
  // play. The spoken line further down relies on this when it takes the address of moves[ply].
  for (const Game& game : games)
    for (std::size_t ply = 0; ply < game.moves.size(); ++ply) all.push_back({&game, ply});
  std::vector<GamePosition> chosen;
  // Scaling the index spreads the picks from the first game to the last: 1000 positions and a
  // count of 200 give 0, 5, 10 and so on. With fewer positions than asked for, some repeat: 3
  // positions and a count of 6 give 0, 0, 1, 1, 2, 2.
  for (std::size_t i = 0; i < count && !all.empty(); ++i) chosen.push_back(all[i * all.size() / count]);
  return chosen;
}

// GoogleTest builds a new fixture object for each test, so the message log starts empty and the
// ids asked and cells missing are those of one test alone.
class EnglishUnitOnPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a unit that did not load gives
    // one clear message instead of a failure for each text.
    ASSERT_TRUE(unit_.loaded()) << "no ENGMESS unit in " << ENGMESS_FOLDER;
    games_ = selfPlayGames(kGameCount);
    ASSERT_EQ(games_.size(), kGameCount);
  }
  // Each problem is a separate non-fatal failure headed by the current context, so a run lists
  // every fault and the position it came from. The context must therefore be set before texts are
  // produced.
  void expectClean(const std::string& text, Prose prose = Prose::kSentences) {
    for (const std::string& problem : cleanProblems(text, prose)) ADD_FAILURE() << unit_.context << ": " << problem;
  }
  // Belongs at the end of a test, because missing cells pile up over all the texts written.
  // Numbers that the unit leaves to digits are not in the report.
  void expectComplete() { EXPECT_EQ(unit_.missingReport(), "") << "cells without a phrase"; }

  RecordedUnit unit_;
  std::vector<Game> games_;
};

// The coach's explanation says what the move does, and only that.
void expectTrueExplanation(const Board88Type& board, const CHESSMOVE& move, const std::vector<Cell>& cells,
                           const std::string& explanation) {
  const bool checks = has(move, moveflags::kCheck);
  const bool mates = has(move, moveflags::kMate);
  // These checks read as "if the message was asked, the move has the property". The reverse is not
  // required: a mating move may be explained without message 155.
  EXPECT_TRUE(mates || !asked(cells, 155)) << explanation;
  EXPECT_TRUE(checks || !(asked(cells, 158) || asked(cells, 159) || asked(cells, 160))) << explanation;
  EXPECT_TRUE(has(move, moveflags::kEnPassant) || !asked(cells, 179)) << explanation;
  EXPECT_TRUE((board[move.from] & kKindMask) == board88::kBishop || !asked(cells, 178)) << explanation;
  EXPECT_TRUE(checks || !mentions(explanation, "check")) << explanation;
  EXPECT_TRUE(mates || !mentions(explanation, "checkmate")) << explanation;
  // Stalemate has no flag to compare with here, so the move is played on a copy of the board and
  // the side to reply is tested. The exclusive-or with the colour mask turns the mover's colour
  // into the opponent's.
  if (asked(cells, 156)) {
    Board88Type after = board;
    CHESSMOVE made = move;
    eMakeMove(made, after);
    EXPECT_TRUE(eColorIsStaleMated(after, (board[move.from] & kColourMask) ^ kColourMask)) << explanation;
  }
}

TEST_F(EnglishUnitOnPositions, CoachExplainsEveryLegalMove) {
  // Must stay in scope for the whole loop: its destructor unloads the book from the slot and
  // deletes the file.
  const SelfPlayBook book;
  ASSERT_TRUE(book.made());
  char line[1024];
  int lines = 0;
  for (const GamePosition& at : spreadPositions(games_, kCoachPositions)) {
    const TestPosition& position = at.position();
    unit_.context = "coach before ply " + std::to_string(at.ply);
    // Prepares the coach for one position, so it comes before that position's candidates are asked
    // for and is repeated for each new position.
    eGetReadyForCoaching(position.board, position.side);
    std::vector<CHESSMOVE> history(at.game->moves.begin(), at.game->moves.begin() + static_cast<long>(at.ply));
    history.emplace_back();  // room for the candidate move
    const std::vector<CHESSMOVE> legal = legalMoves(position.board, position.side);
    // The same index picks the coach's candidate and legal[i], so the coach has to number its
    // candidates in the order legalMoves returns them. If the orders differed, explanations would
    // be checked against the wrong moves.
    for (std::size_t i = 0; i < legal.size(); ++i) {
      const std::size_t mark = unit_.mark();
      // Ply and move index together rotate the notation, which spreads the kinds over the sample
      // without repeating each candidate in all of them.
      const int notation = static_cast<int>((at.ply + i) % kNotationKindCount);
      eGetCoachingForMove(static_cast<int>(i), history.data(), static_cast<int>(at.ply), 1, notation, line,
                          sizeof line);
      const std::string text = line;
      // The line is the move, a tab, then the explanation. The tab must be there even when no
      // explanation follows; only the part after it is checked.
      const std::size_t tab = text.find('\t');
      ASSERT_NE(tab, std::string::npos) << text;
      const std::string explanation = text.substr(tab + 1);
      if (!explanation.empty()) expectClean(explanation);
      // The mark was taken just before the coach was called, so the cells passed here are those
      // asked for this one candidate.
      expectTrueExplanation(position.board, legal[i], unit_.since(mark), explanation);
      ++lines;
    }
  }
  // Guards against a loop that passes because it hardly ran. At full size 200 positions must give
  // more than 4000 lines, an average above 20 legal moves each.
  EXPECT_GT(lines, static_cast<int>(4000 / kShare));
  for (const unsigned id : {134u, 158u, 161u, 162u, 163u, 164u, 180u})
    EXPECT_TRUE(unit_.idsAsked().count(id)) << "message " << id << " never asked";
  expectComplete();
}

// A move in words says what kind of move it is, and names its pieces and
// squares; the words of no other kind of move appear.
void expectTrueWords(const Board88Type& board, const CHESSMOVE& move, const std::string& text, bool namesPiece) {
  // Brace groups hold voice items and commands whose names could contain the words searched for,
  // so they are removed first.
  const std::string plain = withoutBraces(text);
  const bool capture = has(move, moveflags::kCapture);
  // Equality tests both directions: the word must appear for such a move and must be absent for
  // any other.
  EXPECT_EQ(mentions(plain, "castles?"), has(move, moveflags::kCastle)) << plain;
  EXPECT_EQ(mentions(plain, "takes|captures"), capture) << plain;
  EXPECT_EQ(mentions(plain, "en passant"), has(move, moveflags::kEnPassant)) << plain;
  EXPECT_EQ(mentions(plain, "promotion"), has(move, moveflags::kPromotion)) << plain;
  EXPECT_FALSE(mentions(plain, "check|checkmates?")) << plain;
  // Castling is worded as a whole, so the piece and destination checks below do not apply to it.
  if (has(move, moveflags::kCastle)) return;
  if (namesPiece) {
    // A reverse search limited to position 0 tests that the text starts with the piece's name, in
    // lower case.
    EXPECT_EQ(plain.rfind(kPieceNames[board[move.from] & kKindMask], 0), 0u) << plain;
  }
  if (has(move, moveflags::kPromotion)) {
    EXPECT_TRUE(mentions(plain, kPieceNames[move.flags & moveflags::kPromotionKindMask])) << plain;
  }
  if (capture) {
    // In an en passant capture the destination square is empty, so the board cannot tell the
    // victim's kind and the pawn is named directly.
    const int victim = has(move, moveflags::kEnPassant) ? board88::kPawn : board[move.to] & kKindMask;
    EXPECT_TRUE(mentions(plain, std::string("(takes|captures) (the|your) ") + kPieceNames[victim])) << plain;
  } else {
    EXPECT_TRUE(mentions(plain, "to " + squareName(move.to))) << plain;
  }
}

// The voice items of a spoken move: a capture (said in the algebraic
// wordings), castling, en passant, check and mate are said for such moves
// only, and the destination always.
void expectTrueVoice(const CHESSMOVE& move, const std::vector<Cell>& cells, const std::string& voice,
                     bool algebraic) {
  EXPECT_EQ(asked(cells, 195), algebraic && has(move, moveflags::kCapture) && !has(move, moveflags::kCastle)) << voice;
  EXPECT_EQ(asked(cells, 196), has(move, moveflags::kCastle)) << voice;
  EXPECT_EQ(asked(cells, 197), has(move, moveflags::kEnPassant)) << voice;
  // Mate replaces check: a mating move must ask for 199 and not for 198, even if its check flag is
  // set.
  EXPECT_EQ(asked(cells, 198), has(move, moveflags::kCheck) && !has(move, moveflags::kMate)) << voice;
  EXPECT_EQ(asked(cells, 199), has(move, moveflags::kMate)) << voice;
  if (!has(move, moveflags::kCastle)) {
    // Searched in the raw text, braces included. The closing brace is left out of the pattern, so
    // the item's name may go on after the square.
    EXPECT_NE(voice.find("{W:square_" + squareName(move.to)), std::string::npos) << voice;
  }
}

TEST_F(EnglishUnitOnPositions, MovesInWordsAndSpoken) {
  char text[2048];
  int moves = 0;
  for (const GamePosition& at : spreadPositions(games_, kMovePositions)) {
    const TestPosition& position = at.position();
    const std::vector<CHESSMOVE> legal = legalMoves(position.board, position.side);
    const int count = static_cast<int>(legal.size());
    unit_.context = "moves before ply " + std::to_string(at.ply);
    for (int index = 0; index < count; ++index) {
      const CHESSMOVE& move = legal[static_cast<std::size_t>(index)];
      eFullMoveStr(position.board, legal.data(), count, index, 1, 1, 1, text, sizeof text);
      expectTrueWords(position.board, move, text, true);
      expectClean(text, Prose::kPhrase);
      eFullMoveStr(position.board, legal.data(), count, index, index % 2, 0, 0, text, sizeof text);
      expectTrueWords(position.board, move, text, false);
      const std::size_t mark = unit_.mark();
      eMoveToVoice(position.board, position.side, move, 1, index % 2, text, sizeof text);
      expectTrueVoice(move, unit_.since(mark), text, true);
      for (const int notation : {kCoordinate, kLongAlgebraic}) {
        const std::size_t voiceMark = unit_.mark();
        eMoveToVoiceGivenNotation(position.board, position.side, move, notation, 1, 1, text, sizeof text);
        expectTrueVoice(move, unit_.since(voiceMark), text, false);
      }
      ++moves;
    }
    // The game's next moves as a line spoken on the teaching board.
    const std::size_t length = std::min<std::size_t>(kSpokenLine, at.game->moves.size() - at.ply);
    // The text itself is not inspected; the call counts through its messages, whose missing
    // phrases show up in expectComplete.
    eDiagrammedMoveHistoryStr(position.board, &at.game->moves[at.ply], static_cast<int>(length), 0,
                              static_cast<int>(at.ply), position.side, kShortAlgebraic, 1, 1, text, sizeof text);
  }
  EXPECT_GT(moves, static_cast<int>(1000 / kShare));
  expectComplete();
}

// Illegal moves of each kind, and the explanation each gets.
struct WhyNotCase {
  const char* name;
  const char* fen;
  const char* from;
  const char* to;
  // The id that must be among the messages asked for this move; others may be asked as well.
  unsigned message;
};

// Small changes of position separate neighbouring messages. With the king on e1 castling to g1, a
// rook on g4 attacks the destination (115), one on f4 attacks the square crossed (118), and one on
// e4 gives check (117). Each id from 113 to 133 needs at least one row, or the closing loop of the
// test fails.
const WhyNotCase kWhyNotCases[] = {
    {"legal", kInitialFen, "e2", "e4", 113},
    {"pinned knight", "4k3/8/8/8/4r3/8/4N3/4K3 w - - 0 1", "e2", "c3", 114},
    {"king onto an attacked square", "4k3/3r4/8/8/8/8/8/4K3 w - - 0 1", "e1", "d1", 115},
    {"castling onto an attacked square", "4k3/8/8/8/6r1/8/8/4K2R w K - 0 1", "e1", "g1", 115},
    {"move that ignores a check", "4k3/8/8/8/4r3/8/8/R3K3 w - - 0 1", "a1", "a2", 116},
    {"castling out of check", "4k3/8/8/8/4r3/8/8/4K2R w K - 0 1", "e1", "g1", 117},
    {"castling across an attacked square", "4k3/8/8/8/5r2/8/8/4K2R w K - 0 1", "e1", "g1", 118},
    {"pawn behind a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", "e4", 119},
    {"pawn onto its own piece", "4k3/8/8/8/8/4N3/4P3/4K3 w - - 0 1", "e2", "e3", 119},
    {"rook behind its pawn", kInitialFen, "a1", "a3", 120},
    {"bishop between king and rook", kInitialFen, "e1", "g1", 121},
    {"queen between king and rook", "4k3/8/8/8/8/8/8/R2QK2R w KQ - 0 1", "e1", "c1", 121},
    {"rook diagonally", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", "c3", 122},
    {"bishop along a file", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "c1", "c4", 122},
    {"knight like a bishop", kInitialFen, "g1", "e3", 122},
    {"king two squares forward", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1", "e3", 122},
    {"queen like a knight", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1", "e3", 122},
    {"no piece there", kInitialFen, "e4", "e5", 123},
    {"the other side's piece", kInitialFen, "e7", "e5", 124},
    {"king too far towards the rook", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "b1", 125},
    {"castling right gone", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1", "g1", 126},
    {"pawn sideways", kInitialFen, "e2", "f2", 127},
    {"pawn backwards", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4", "e3", 128},
    {"pawn two squares away from home", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e4", "e6", 129},
    {"pawn capturing straight ahead", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", "e3", 130},
    {"onto an own piece", "4k3/8/8/8/8/3N4/4P3/4K3 w - - 0 1", "e2", "d3", 131},
    {"en passant too late", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5", "d6", 132},
    {"pawn diagonally to an empty square", kInitialFen, "e2", "d3", 133},
    {"black king into check", "4k3/8/8/8/8/8/8/3RK3 b - - 0 1", "e8", "d8", 115},
};

TEST_F(EnglishUnitOnPositions, WhyNotReachesEveryExplanation) {
  char text[2048];
  for (const WhyNotCase& test : kWhyNotCases) {
    SCOPED_TRACE(test.name);
    unit_.context = std::string("why not, ") + test.name;
    const TestPosition position = positionFromFen(test.fen);
    const std::size_t mark = unit_.mark();
    eWhyNotMove(position.board, position.side, squareFromName(test.from), squareFromName(test.to), text, sizeof text);
    EXPECT_TRUE(asked(unit_.since(mark), test.message)) << withoutBraces(text);
    expectClean(text);
  }
  // Every explanation is reached.
  for (unsigned id = 113; id <= 133; ++id) EXPECT_TRUE(unit_.idsAsked().count(id)) << "message " << id;
  expectComplete();
}

// The destinations tried from a square: each direction up to three squares
// and the knight's jumps.
std::vector<int> tryDestinations(int from) {
  // Steps are not stopped by pieces in the way, so blocked moves are tried too. Three steps reach
  // past a pawn's double step and past castling. A square in the middle of the board gives at most
  // 24 slides and 8 jumps.
  std::vector<int> to;
  for (int d = 1; d <= 8; ++d)
    for (int step = 1; step <= 3; ++step)
      if (onBoard(from + step * Travel[d])) to.push_back(from + step * Travel[d]);
  for (int d = 1; d <= 8; ++d)
    if (onBoard(from + KnightTravel[d])) to.push_back(from + KnightTravel[d]);
  return to;
}

TEST_F(EnglishUnitOnPositions, WhyNotOnGamePositions) {
  char text[2048];
  for (const GamePosition& at : spreadPositions(games_, kWhyNotPositions)) {
    const TestPosition& position = at.position();
    unit_.context = "why not before ply " + std::to_string(at.ply);
    const std::vector<CHESSMOVE> legal = legalMoves(position.board, position.side);
    // The square numbers below 120 have gaps, which onBoard filters out before the board is read.
    for (int from = 0; from < 120; ++from) {
      if (!onBoard(from) || (position.board[from] & kColourMask) != position.side) continue;
      for (const int to : tryDestinations(from)) {
        const std::size_t mark = unit_.mark();
        eWhyNotMove(position.board, position.side, from, to, text, sizeof text);
        expectClean(text);
        bool isLegal = false;
        // Promotions to different pieces share their from and to squares, so the matches are
        // combined into one answer for the pair.
        for (const CHESSMOVE& move : legal) isLegal |= move.from == from && move.to == to;
        EXPECT_EQ(asked(unit_.since(mark), 113), isLegal) << squareName(from) << squareName(to) << ": " << text;
      }
    }
  }
  expectComplete();
}

// The squares of a square-list text ("e4d5").
std::vector<std::uint8_t> squaresOf(const std::string& list) {
  // Two characters make one square, so "e4d5" gives two entries. Testing i + 1 ignores an odd last
  // character and copes with an empty list; the size cap keeps the result within the library's
  // list length.
  std::vector<std::uint8_t> squares;
  for (std::size_t i = 0; i + 1 < list.size() && squares.size() < kMoveAttrListSize; i += 2)
    squares.push_back(static_cast<std::uint8_t>(squareFromName(list.c_str() + i)));
  return squares;
}

// The list sentences as their callers ask for them: about the enemy's
// pieces in the annotation's style (variant 1) or advice's (2), about the
// player's own pieces (neutral, in advice only), passed pawns of either
// side, and the own pieces a bad move exposes.
TEST_F(EnglishUnitOnPositions, ListSentences) {
  char text[4096];
  char list[kSquareListSize];
  int sentences = 0;
  for (const GamePosition& at : spreadPositions(games_, kCoachPositions)) {
    const TestPosition& position = at.position();
    unit_.context = "list sentences before ply " + std::to_string(at.ply);
    BoardAttrType attr;
    eCalcPositionAttr(position.board, position.side, attr);
    // The squares are copied out at once, because the same buffer is filled again for the passed
    // pawns below.
    const std::vector<std::uint8_t> pinned = squaresOf(eLearnCalcPins(position.board, list, sizeof list));
    for (const std::uint8_t square : pinned) {
      const std::uint8_t colour = position.board[square] & kColourMask;
      std::uint8_t histogram[6];
      eGenBoardHistogram(position.board, colour, histogram);
      // The attributes are looked up by the pinned piece's square and give the pinning piece and
      // the piece shielded behind it, which the sentences take as lists parallel to the pinned
      // squares.
      const std::uint8_t pinner = attr[square].pinner;
      const std::uint8_t shield = attr[square].shielded;
      for (const unsigned message : {44u, 45u, 46u, 47u, 48u, 49u})
        for (const int emphasis : {0, 1}) {
          for (const int variant : {1, 2})
            expectClean(PinnedStr(position.board, histogram, message, 1, &square, &pinner, &shield, 0, emphasis,
                                  variant, text, sizeof text),
                        Prose::kPhrase);
          // The neutral form is asked for without pinners or shielded pieces, so it has to work
          // from the pinned square alone.
          expectClean(PinnedStr(position.board, histogram, message, 1, &square, nullptr, nullptr, 1, emphasis, 2, text,
                                sizeof text),
                      Prose::kPhrase);
        }
      for (const unsigned message : {44u, 49u})
        for (const int emphasis : {0, 1})
          expectClean(GenericOwnStr(position.board, 1, &square, &pinner, &shield, histogram, message, emphasis, text,
                                    sizeof text),
                      Prose::kPhrase);
      sentences += 30;
    }
    const std::vector<std::uint8_t> passed = squaresOf(eLearnCalcPassedPawns(position.board, list, sizeof list));
    for (const std::uint8_t colour : {kWhite, kBlack}) {
      // The list carries its own length: entry 0 is a placeholder for the count and the squares
      // follow, so two pawns make {2, first, second}. The count is filled in once the colour's
      // pawns are collected.
      std::vector<std::uint8_t> pawns{0};
      for (const std::uint8_t square : passed)
        if ((position.board[square] & kColourMask) == colour) pawns.push_back(square);
      pawns[0] = static_cast<std::uint8_t>(pawns.size() - 1);
      // A side without passed pawns is skipped, so no sentence is requested for an empty list.
      if (!pawns[0]) continue;
      for (const int emphasis : {0, 1}) {
        for (const int variant : {1, 2})
          expectClean(PassedPawnStr(66, position.board, pawns.data(), colour, emphasis, variant, text, sizeof text),
                      Prose::kPhrase);
        expectClean(PassedPawnStr(67, position.board, pawns.data(), colour, emphasis, 1, text, sizeof text),
                    Prose::kPhrase);
      }
      sentences += 6;
    }
  }
  // Pins and passed pawns depend on the games, so this minimum keeps the test from passing on
  // positions that have almost none.
  EXPECT_GT(sentences, static_cast<int>(100 / kShare));
  expectComplete();
}

}  // namespace
