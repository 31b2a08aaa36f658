/*
 * Checks the way from typed text to a move: a FEN reader that fills the board, a pass that
 * corrects upper and lower case, a matcher that compares text with the legal moves, and the
 * handling of single keys. The legal move list is made first and stays fixed, so the answers are
 * marks and indexes into that list. A match can be complete or only a beginning, and both matter,
 * since a player types one key at a time. The language is process-wide, and the one test that
 * changes it sets it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chess_rules_test_support.h"
#include "move_notation.h"
#include "move_text_reading.h"

using namespace board88;

namespace {

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(ForsytheReader, ReadsEveryField) {
  Board88Type board;
  std::uint8_t side = 0;
  int moveNumber = 0;
  ASSERT_EQ(eForsytheToBoard("4k3/8/8/8/4P3/8/8/R3K2R b K e3 3 37", board, side, moveNumber), 0);
  EXPECT_EQ(side, kBlack);
  EXPECT_EQ(moveNumber, 37);
  EXPECT_EQ(board[kCastlingCell], kWhiteKingSide);
  // The FEN field names e3, the square passed over, but the board stores the cell of the pawn that
  // moved, e4.
  EXPECT_EQ(board[kEnPassantCell], squareFromName("e4"));
  EXPECT_EQ(board[squareFromName("h1")], kWhite | kRook);
  EXPECT_EQ(board[kWhiteKingCell], squareFromName("e1"));
  EXPECT_EQ(board[kBlackKingCell], squareFromName("e8"));
}

TEST(ForsytheReader, PlacementForms) {
  Board88Type board;
  std::uint8_t side = 0;
  int moveNumber = 5;
  ASSERT_EQ(eForsytheToBoard("8/8/8/8/8/8/8/8", board, side, moveNumber), 0);
  EXPECT_EQ(side, kWhite);
  EXPECT_EQ(moveNumber, 5);  // no move-number fields: unchanged
  // 255 marks a king that is not on the board; it cannot be mistaken for a cell, as h1 is the last
  // one at 119.
  EXPECT_EQ(board[kWhiteKingCell], 255);
  EXPECT_EQ(board[kBlackKingCell], 255);
  for (int square = 0; square < 120; ++square)
    if (onBoard(square)) {
      EXPECT_EQ(board[square], 0);
    }
  // "32" stands for four empty ranks.
  ASSERT_EQ(eForsytheToBoard("4k3/32/3K4/8/8 w", board, side, moveNumber), 0);
  // Rank 8 is the first field and 32 empty squares use up ranks 7 to 4, so the king lands on rank
  // 3.
  EXPECT_EQ(board[squareFromName("d3")], kWhite | kKing);
  // A null pointer counts as an empty board, not as an error.
  ASSERT_EQ(eForsytheToBoard(nullptr, board, side, moveNumber), 0);
  EXPECT_EQ(board[kWhiteKingCell], 255);
}

TEST(ForsytheReader, CastlingAndNumbers) {
  struct Case {
    const char* fen;
    std::uint8_t castling;
    std::uint8_t side;
    int moveNumber;
  };
  // Rights are bits, white in the low two: KQ is 3 and all four are 15. A dash ends the castling
  // field, so KQ-kq loses the black rights. Without number fields the 9 set below survives; with
  // only the half-move clock, or a move number below 1, the result is 1, and an overflowing number
  // is held at 2147483647.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", kWhiteKingSide | kBlackQueenSide, kWhite, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R W - - 0 0", 0, kWhite, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R B KQkq", 15, kBlack, 9},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQ-kq - 12", 3, kBlack, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R b - - 12 -4", 0, kBlack, 1},
      {"r3k2r/8/8/8/8/8/8/R3K2R b - - 12 99999999999999", 0, kBlack, 2147483647},
  };
  for (const Case& c : cases) {
    Board88Type board;
    std::uint8_t side = 0;
    int moveNumber = 9;
    ASSERT_EQ(eForsytheToBoard(c.fen, board, side, moveNumber), 0) << c.fen;
    EXPECT_EQ(board[kCastlingCell], c.castling) << c.fen;
    EXPECT_EQ(side, c.side) << c.fen;
    EXPECT_EQ(moveNumber, c.moveNumber) << c.fen;
  }
}

TEST(ForsytheReader, ErrorCodes) {
  struct Case {
    const char* name;
    std::string fen;
    int error;
  };
  // The code names what failed: 11 placement or length, 12 a piece letter, 13 the side, 14 a
  // castling right without its king or rook, 15 a castling letter, 16 en passant. The last needs
  // the square behind a pawn that has just moved two, so with Black to move it is on rank 3 with a
  // white pawn on rank 4.
  const Case cases[] = {
      {"nine files", "rnbqkbnrr/8/8/8/8/8/8/8 w - -", 11},
      {"nine ranks", "8/8/8/8/8/8/8/8/k7 w - -", 11},
      {"ranks skipped beyond the board", "99/k7 w", 11},
      {"white pawn on the last rank", "P3k3/8/8/8/8/8/8/4K3 w - -", 11},
      {"black pawn on the first rank", "4k3/8/8/8/8/8/8/p3K3 w - -", 11},
      {"two white kings", "4k3/8/8/8/8/8/8/K3K3 w - -", 11},
      {"text longer than the reader's copy", "8/8/8/8/8/8/8/8 w - - 0 " + std::string(1100, '1'), 11},
      {"unknown piece letter", "4k3/8/8/8/8/8/8/4K2Z w - -", 12},
      {"unknown side", "4k3/8/8/8/8/8/8/4K3 x - -", 13},
      {"side word", "4k3/8/8/8/8/8/8/4K3 white - -", 13},
      {"right without its rook", "4k3/8/8/8/8/8/8/4K3 w K -", 14},
      {"right without its king", "r6r/8/8/8/8/8/8/4K3 w q -", 14},
      {"unknown castling letter", "r3k2r/8/8/8/8/8/8/R3K2R w KX -", 15},
      {"en passant rank", "4k3/8/8/8/4P3/8/8/4K3 b - e4", 16},
      {"en passant without its pawn", "4k3/8/8/8/8/8/8/4K3 b - e3", 16},
      {"en passant with the wrong pawn", "4k3/8/8/8/4p3/8/8/4K3 b - e3", 16},
      {"en passant text too long", "4k3/8/8/8/4P3/8/8/4K3 b - e3x", 16},
      {"en passant upper case", "4k3/8/8/8/4P3/8/8/4K3 b - E3", 16},
  };
  for (const Case& c : cases) {
    Board88Type board;
    std::uint8_t side = 0;
    int moveNumber = 0;
    EXPECT_EQ(eForsytheToBoard(c.fen.c_str(), board, side, moveNumber), c.error) << c.name;
  }
  // The text limit itself is accepted.
  Board88Type board;
  std::uint8_t side = 0;
  int moveNumber = 0;
  std::string longest = "8/8/8/8/8/8/8/8 w - - 0 1";
  longest += std::string(kForsytheTextLimit - longest.size(), ' ');
  EXPECT_EQ(eForsytheToBoard(longest.c_str(), board, side, moveNumber), 0);
  // What was read before an error stays on the board.
  EXPECT_EQ(eForsytheToBoard("4k3/8/8/8/8/8/8/4K3 x", board, side, moveNumber), 13);
  // The board held no pieces after the call for the longest text, so this king came from the text
  // that ended in error 13.
  EXPECT_EQ(board[squareFromName("e1")], kWhite | kKing);
}

TEST(MoveTextCase, CaseRulesPerKind) {
  struct Case {
    int kind;
    const char* typed;
    const char* normalised;
  };
  // In short algebraic b is kept as typed, since it can be a file or a bishop; n becomes N, X
  // becomes x and P becomes p. Descriptive text is raised except for x and ch. Coordinates are
  // lowered, but castling gets a capital O. International text and figurine bytes are left alone.
  const Case cases[] = {
      {kShortAlgebraic, "bBnXPo-o=q+", "bBNxpO-O=Q+"},
      {kLongAlgebraic, "ng1-f3", "Ng1-f3"},
      {kDescriptive, "n-kb3 PXP ch", "N-KB3 PxP ch"},
      {kCoordinate, "E7-E8=Q o-o O-O", "e7-e8=q O-O O-O"},
      {kInternational, "5254xX", "5254xX"},
      {kShortAlgebraic, "\x87" "f3", "\x87" "f3"},
  };
  for (const Case& c : cases) {
    std::string text = c.typed;
    eCaseifyParseStr(text.data(), c.kind);
    EXPECT_EQ(text, c.normalised) << c.typed;
  }
}

struct MatchResult {
  int count = 0;
  int first = -1;
  int full = -1;
  std::vector<std::string> moves;
};

// Runs the matcher on the legal moves of a position and turns its marks into coordinate texts.
// These come in list order, so the expected moves in the table have to follow the generator's
// order too.
MatchResult match(const char* fen, const char* text, int kind, bool exact) {
  const TestPosition position = positionFromFen(fen);
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(position.board, list, count, position.side);
  // One mark for each entry of the list, at the same index.
  std::uint8_t matched[kMoveListCapacity];
  MatchResult result;
  const int matches = FindMatchingMoves(text, position.board, list, count, kind, matched, &result.count, false,
                                        &result.first, exact, &result.full);
  EXPECT_EQ(matches, result.count);
  for (int i = 0; i < count; ++i)
    if (matched[i]) result.moves.push_back(coordinateText(list[i]));
  return result;
}

TEST(MoveTextMatching, WholeWordsAndPrefixes) {
  const char* const kPawnCapture = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
  const char* const kEnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  const char* const kPromotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
  const char* const kCastling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  // Black's king on f8 faces the rook that castling puts on f1, so O-O gives check here; the next
  // position does the same on the d-file.
  const char* const kKingSideCheck = "5k2/8/8/8/8/8/8/4K2R w K - 0 1";
  const char* const kQueenSideCheck = "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1";
  // Qxf7 mates; Bxf7 gives check; Qxh7 neither.
  const char* const kScholarsMate = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
  struct Case {
    const char* name;
    const char* fen;
    const char* text;
    int kind;
    bool exact;
    std::vector<std::string> moves;
    int full;
  };
  // Several forms of a move are accepted: exd5, exd, ed5 and ed all find e4d5, and N-B3 finds both
  // knights. A mate may be signed #, ++, + or not at all, but # on a mere check and + on a quiet
  // move match nothing. O-O is also the beginning of O-O-O, so without exact it finds both and
  // full stays 0.
  const Case cases[] = {
      {"exd5", kPawnCapture, "exd5", kShortAlgebraic, true, {"e4d5"}, 1},
      {"exd", kPawnCapture, "exd", kShortAlgebraic, true, {"e4d5"}, 1},
      {"ed", kPawnCapture, "ed", kShortAlgebraic, true, {"e4d5"}, 1},
      {"ed5", kPawnCapture, "ed5", kShortAlgebraic, true, {"e4d5"}, 1},
      {"over-disambiguated", kInitial, "Ng1f3", kShortAlgebraic, true, {"g1f3"}, 1},
      {"a prefix is no exact match", kInitial, "Nf", kShortAlgebraic, true, {}, 0},
      {"prefix", kInitial, "N", kShortAlgebraic, false, {"b1c3", "b1a3", "g1h3", "g1f3"}, 0},
      {"en passant plain", kEnPassant, "exd6", kShortAlgebraic, true, {"e5d6"}, 1},
      {"en passant ep", kEnPassant, "exd6ep", kShortAlgebraic, true, {"e5d6"}, 1},
      {"en passant e.p.", kEnPassant, "exd6e.p.", kShortAlgebraic, true, {"e5d6"}, 1},
      {"promotion letter", kPromotion, "e8Q", kShortAlgebraic, true, {"e7e8q"}, 1},
      {"promotion sign and check", kPromotion, "e8=Q+", kShortAlgebraic, true, {"e7e8q"}, 1},
      {"promotion prefix", kPromotion, "e8", kShortAlgebraic, false, {"e7e8q", "e7e8r", "e7e8b", "e7e8n"}, 0},
      {"castling", kCastling, "O-O", kShortAlgebraic, false, {"e1g1", "e1c1"}, 0},
      {"castling with zeros", kCastling, "0-0-0", kShortAlgebraic, true, {"e1c1"}, 1},
      {"castling with letters and check", kKingSideCheck, "O-O+", kShortAlgebraic, true, {"e1g1"}, 1},
      {"castling with zeros and check", kKingSideCheck, "0-0+", kShortAlgebraic, true, {"e1g1"}, 1},
      {"long castling with zeros and check", kQueenSideCheck, "0-0-0+", kShortAlgebraic, true, {"e1c1"}, 1},
      {"castling with a check sign that gives no check", kCastling, "0-0+", kShortAlgebraic, true, {}, 0},
      {"mate with #", kScholarsMate, "Qxf7#", kShortAlgebraic, true, {"h5f7"}, 1},
      {"mate with ++", kScholarsMate, "Qxf7++", kShortAlgebraic, true, {"h5f7"}, 1},
      {"mate with +", kScholarsMate, "Qxf7+", kShortAlgebraic, true, {"h5f7"}, 1},
      {"mate without a sign", kScholarsMate, "Qxf7", kShortAlgebraic, true, {"h5f7"}, 1},
      {"mate in long algebraic", kScholarsMate, "Qh5xf7#", kLongAlgebraic, true, {"h5f7"}, 1},
      {"mate in coordinates", kScholarsMate, "h5xf7#", kCoordinate, true, {"h5f7"}, 1},
      {"# on a check", kScholarsMate, "Bxf7#", kShortAlgebraic, true, {}, 0},
      {"+ on a quiet move", kScholarsMate, "Qxh7+", kShortAlgebraic, true, {}, 0},
      {"mate sign prefix", kScholarsMate, "Qxf7#", kShortAlgebraic, false, {"h5f7"}, 1},
      {"coordinate castling as king squares", kCastling, "e1g1", kCoordinate, true, {"e1g1"}, 1},
      {"coordinate castling as O-O", kCastling, "O-O-O", kCoordinate, true, {"e1c1"}, 1},
      {"coordinate with separator", kInitial, "e2-e4", kCoordinate, true, {"e2e4"}, 1},
      {"long algebraic", kInitial, "Ng1-f3", kLongAlgebraic, true, {"g1f3"}, 1},
      {"descriptive", kInitial, "P-K4", kDescriptive, true, {"e2e4"}, 1},
      {"descriptive any level", kInitial, "N-KB3", kDescriptive, true, {"g1f3"}, 1},
      {"descriptive ambiguous", kInitial, "N-B3", kDescriptive, true, {"b1c3", "g1f3"}, 1},
      {"international", kInitial, "7163", kInternational, true, {"g1f3"}, 1},
      {"nothing", kInitial, "Qh5", kShortAlgebraic, false, {}, 0},
  };
  for (const Case& c : cases) {
    const MatchResult result = match(c.fen, c.text, c.kind, c.exact);
    EXPECT_EQ(result.moves, c.moves) << c.name;
    EXPECT_EQ(result.count, static_cast<int>(c.moves.size())) << c.name;
    if (!c.moves.empty()) {
      EXPECT_EQ(result.full, c.full) << c.name;
    }
  }
}

TEST(MoveTextMatching, FirstMatchAndLanguages) {
  const TestPosition position = positionFromFen(kInitial);
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(position.board, list, count, kWhite);
  int first = -1;
  EXPECT_EQ(eFindFirstMatchingMove("Nf3", position.board, list, count, kShortAlgebraic, &first), 1);
  EXPECT_EQ(coordinateText(list[first]), "g1f3");
  EXPECT_EQ(eFindFirstMatchingMove("Nf4", position.board, list, count, kShortAlgebraic, &first), 0);
  // Without a match the index is the list length, so the result has to be checked before the index
  // is used.
  EXPECT_EQ(first, count);
  // Piece letters follow the language in reading as in writing: S finds the knight and N no longer
  // does.
  eSetNotationLanguage(kGerman);
  EXPECT_EQ(eFindFirstMatchingMove("Sf3", position.board, list, count, kShortAlgebraic, &first), 1);
  EXPECT_EQ(eFindFirstMatchingMove("Nf3", position.board, list, count, kShortAlgebraic, &first), 0);
  // These tests have no fixture to put the language back, so it is done here for the tests that
  // follow.
  eSetNotationLanguage(kEnglish);
}

// Types keys one by one into a text buffer, as the board window does.
class TypedMove {
 public:
  // The capacity counts the terminator. Filling the text with zero bytes gives an empty C string
  // of fixed size, which the key handler then edits in place.
  TypedMove(const char* fen, int kind, std::size_t capacity = 32) : position_(positionFromFen(fen)), kind_(kind) {
    eGenerateOnlyLegalMoves(position_.board, list_, count_, position_.side);
    text_.assign(capacity, '\0');
  }
  void type(const char* keys) {
    // The cast keeps figurine bytes above 127 from turning into negative keys where char is
    // signed.
    for (const char* key = keys; *key; ++key) press(static_cast<unsigned char>(*key));
  }
  void press(int key) {
    eProcessMoveChar(text_.data(), text_.size(), key, position_.board, list_, count_, kind_, true, &matchCount,
                     squares, &firstIndex, &fullMatch, &rejected);
  }
  std::string text() const { return text_.c_str(); }
  std::string firstMove() const { return coordinateText(list_[firstIndex]); }

  int matchCount = 0;
  int firstIndex = 0;
  int fullMatch = 0;
  int rejected = 0;
  char squares[kMatchSquaresSize] = {};

 private:
  TestPosition position_;
  int kind_;
  CHESSMOVE list_[kMoveListCapacity];
  std::uint16_t count_ = 0;
  std::string text_;
};

TEST(MoveTextTyping, KeysNarrowTheMatches) {
  TypedMove typed(kInitial, kShortAlgebraic);
  typed.type("n");
  EXPECT_EQ(typed.text(), "N");
  EXPECT_EQ(typed.matchCount, 4);
  // Destinations first, then origins, each square once: four targets for two knights.
  EXPECT_STREQ(typed.squares, "a3c3f3h3b1g1");
  typed.type("f");
  EXPECT_EQ(typed.matchCount, 1);
  EXPECT_EQ(typed.fullMatch, 0);
  EXPECT_STREQ(typed.squares, "f3g1");
  typed.type("3");
  EXPECT_EQ(typed.fullMatch, 1);
  EXPECT_EQ(typed.firstMove(), "g1f3");
  typed.press(13);
  EXPECT_EQ(typed.rejected, 0);
  EXPECT_EQ(typed.matchCount, 1);
  EXPECT_EQ(typed.text(), "Nf3");
}

TEST(MoveTextTyping, CheckAndMateSignsAreTyped) {
  TypedMove mate("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", kShortAlgebraic);
  // Each key on the way has to leave the beginning of some legal move, or it would be taken off;
  // the text compared below therefore covers all five keys.
  mate.type("qxf7#");
  EXPECT_EQ(mate.rejected, 0);
  EXPECT_EQ(mate.text(), "Qxf7#");
  EXPECT_EQ(mate.fullMatch, 1);
  EXPECT_EQ(mate.firstMove(), "h5f7");
  TypedMove castling("5k2/8/8/8/8/8/8/4K2R w K - 0 1", kShortAlgebraic);
  castling.type("0-0+");
  EXPECT_EQ(castling.rejected, 0);
  EXPECT_EQ(castling.fullMatch, 1);
  // Castling gives check but no mate, so the sign is refused and the text goes back to its last
  // accepted state.
  castling.type("#");
  EXPECT_EQ(castling.rejected, 1);
  EXPECT_EQ(castling.text(), "0-0+");
}

TEST(MoveTextTyping, RefusedKeysAreTakenOff) {
  TypedMove typed(kInitial, kShortAlgebraic);
  typed.type("Nf");
  typed.type("z");
  EXPECT_EQ(typed.rejected, 1);
  EXPECT_EQ(typed.text(), "Nf");
  // Key 8 is Backspace. It shortens the text and matches again, so the count returns from 1 to the
  // 4 of a lone N.
  typed.press(8);
  EXPECT_EQ(typed.text(), "N");
  EXPECT_EQ(typed.rejected, 0);
  EXPECT_EQ(typed.matchCount, 4);
  typed.press(8);
  EXPECT_EQ(typed.text(), "");
  // An empty text matches nothing, not all 20 moves.
  EXPECT_EQ(typed.matchCount, 0);
  typed.press(8);
  EXPECT_EQ(typed.text(), "");
  typed.press(13);
  EXPECT_EQ(typed.matchCount, 0);
}

TEST(MoveTextTyping, ReturnChoosesKingSideCastlingOrRefusesAmbiguity) {
  TypedMove castling("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", kShortAlgebraic);
  castling.type("o-o");
  EXPECT_EQ(castling.matchCount, 2);
  // Key 13 is Return. O-O is complete for one move and only the beginning of the other, so it can
  // settle on king side castling. The N below is complete for none of its four moves and is
  // refused.
  castling.press(13);
  EXPECT_EQ(castling.rejected, 0);
  EXPECT_EQ(castling.matchCount, 1);
  EXPECT_EQ(castling.fullMatch, 1);
  EXPECT_EQ(castling.firstMove(), "e1g1");

  TypedMove knights(kInitial, kShortAlgebraic);
  knights.type("N");
  knights.press(13);
  EXPECT_EQ(knights.rejected, 1);
  EXPECT_EQ(knights.text(), "N");

  TypedMove pawn("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", kShortAlgebraic);
  pawn.type("exd");
  EXPECT_EQ(pawn.matchCount, 1);
  // Unlike Nf, exd counts as a finished text although the rank is missing.
  EXPECT_EQ(pawn.fullMatch, 1);
}

TEST(MoveTextTyping, FigurinesCoordinatesAndFullBuffers) {
  TypedMove figurine(kInitial, kFigurineAlgebraic);
  figurine.type("Nf3");
  EXPECT_EQ(figurine.text(), "\x87" "f3");
  EXPECT_EQ(figurine.fullMatch, 1);

  TypedMove coordinate("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", kCoordinate);
  coordinate.type("E1G1");
  EXPECT_EQ(coordinate.text(), "e1g1");
  EXPECT_EQ(coordinate.firstMove(), "e1g1");
  EXPECT_EQ(coordinate.fullMatch, 1);

  // Four bytes leave room for three characters. The f would be right for Ng1f3, so it is refused
  // for lack of space alone.
  TypedMove small(kInitial, kShortAlgebraic, 4);
  small.type("Ng1");
  EXPECT_EQ(small.rejected, 0);
  small.type("f");
  EXPECT_EQ(small.rejected, 1);
  EXPECT_EQ(small.text(), "Ng1");

  // Any bytes at all: nothing overruns, nothing matches.
  TypedMove noise(kInitial, kShortAlgebraic, 8);
  // Covers values outside the range of a byte on both sides. Backspace and Return are skipped,
  // being commands and not characters.
  for (int key = -300; key < 600; ++key) {
    if (key == 8 || key == 13) continue;
    noise.press(key);
    EXPECT_LT(noise.text().size(), 8u);
  }
}

}  // namespace
