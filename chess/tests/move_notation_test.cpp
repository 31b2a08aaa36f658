/*
 * Checks the exact text and the level of detail that the move writers produce, together with the
 * small text helpers around them. Most tests build a position from a FEN string, look a legal move
 * up by its coordinate text and compare the result with a literal string. The language is
 * process-wide, so it is set just before writing and put back to English after each test. The
 * history tests near the end start from bare squares instead, and the writer has to find out the
 * rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chess_rules_test_support.h"
#include "move_notation.h"

using namespace board88;

namespace {

constexpr const char* kInitial = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Restores English after each test, as the writer's language is process-wide.
class MoveNotation : public ::testing::Test {
 protected:
  // Runs even when an assertion has failed, so a German or French case that breaks cannot change
  // the piece letters expected by later tests.
  void TearDown() override { eSetNotationLanguage(kEnglish); }
};

// One row of the main table. The level says how much of the origin the text needed: for pieces in
// short algebraic 1 is nothing, 2 the file, 3 the rank and 4 the whole square.
struct NotationCase {
  const char* name;
  const char* fen;
  const char* move;
  int kind;
  int language;
  const char* text;
  int level;  // -1: not checked
};

std::string notate(const TestPosition& position, const CHESSMOVE& move, int kind, int* level = nullptr) {
  char text[kMoveTextSize];
  // Starts at -1, a value that would show up in the comparison if the writer left the level alone.
  int specificity = -1;
  eNotateMoveReturnSpecificity(position.board, move, position.side, kind, &specificity, text);
  if (level) *level = specificity;
  return text;
}

TEST_F(MoveNotation, KindsLanguagesAndLevels) {
  const char* const kTwoKnights = "4k3/8/8/8/8/8/8/2K1N1N1 w - - 0 1";
  // The extra knight on g5 shares the file of g1, while e1 shares its rank, so g1 needs its full
  // square. The knight on g5 is alone on its rank and the one on e1 alone on its file, which gives
  // three different levels for the same destination.
  const char* const kThreeKnights = "4k3/8/8/6N1/8/8/8/2K1N1N1 w - - 0 1";
  const char* const kTwoRooks = "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1";
  const char* const kPawnCapture = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
  const char* const kEnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  const char* const kPromotion = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
  const char* const kBackRankMate = "6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1";
  const char* const kCastling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* const kItalian = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  // International text is file and rank as digits: g1f3 is 7163. The queen promotion ends in 1
  // where the rank 8 would otherwise stand. N-KB3 has level 2 because N-B3 would also fit b1c3.
  // The figurine literal is split before f3 because f is a hexadecimal digit and would be read as
  // part of the escape; the + in the promotion row is not, so that literal stays whole.
  const NotationCase cases[] = {
      {"knight", kInitial, "g1f3", kShortAlgebraic, kEnglish, "Nf3", 1},
      {"pawn push", kInitial, "e2e4", kShortAlgebraic, kEnglish, "e4", 1},
      {"knights differ by file", kTwoKnights, "g1f3", kShortAlgebraic, kEnglish, "Ngf3", 2},
      {"the other knight", kTwoKnights, "e1f3", kShortAlgebraic, kEnglish, "Nef3", 2},
      {"rooks differ by rank", kTwoRooks, "a1a3", kShortAlgebraic, kEnglish, "R1a3", 3},
      {"the other rook", kTwoRooks, "a5a3", kShortAlgebraic, kEnglish, "R5a3", 3},
      {"knight needs its square", kThreeKnights, "g1f3", kShortAlgebraic, kEnglish, "Ng1f3", 4},
      {"knight needs its rank", kThreeKnights, "g5f3", kShortAlgebraic, kEnglish, "N5f3", 3},
      {"knight needs its file", kThreeKnights, "e1f3", kShortAlgebraic, kEnglish, "Nef3", 2},
      {"pawn capture", kPawnCapture, "e4d5", kShortAlgebraic, kEnglish, "exd5", 1},
      {"en passant", kEnPassant, "e5d6", kShortAlgebraic, kEnglish, "exd6ep", 1},
      {"promotion with check", kPromotion, "e7e8q", kShortAlgebraic, kEnglish, "e8=Q+", 1},
      {"under-promotion", kPromotion, "e7e8n", kShortAlgebraic, kEnglish, "e8=N", 1},
      {"mate", kBackRankMate, "d1d8", kShortAlgebraic, kEnglish, "Rd8#", 1},
      {"king side castling", kCastling, "e1g1", kShortAlgebraic, kEnglish, "O-O", 1},
      {"queen side castling", kCastling, "e1c1", kShortAlgebraic, kEnglish, "O-O-O", 1},
      {"king", kCastling, "e1d1", kShortAlgebraic, kEnglish, "Kd1", 1},
      {"german knight", kInitial, "g1f3", kShortAlgebraic, kGerman, "Sf3", 1},
      {"spanish knight", kInitial, "g1f3", kShortAlgebraic, kSpanish, "Cf3", 1},
      {"french knight", kInitial, "g1f3", kShortAlgebraic, kFrench, "Cf3", 1},
      {"dutch knight", kInitial, "g1f3", kShortAlgebraic, kDutch, "Pf3", 1},
      {"icelandic knight", kInitial, "g1f3", kShortAlgebraic, kIcelandic, "Rf3", 1},
      {"german bishop", kItalian, "f1c4", kShortAlgebraic, kGerman, "Lc4", 1},
      {"spanish bishop", kItalian, "f1c4", kShortAlgebraic, kSpanish, "Ac4", 1},
      {"french bishop", kItalian, "f1c4", kShortAlgebraic, kFrench, "Fc4", 1},
      {"icelandic rook", kTwoRooks, "a1a3", kShortAlgebraic, kIcelandic, "H1a3", 3},
      {"german promotion", kPromotion, "e7e8q", kShortAlgebraic, kGerman, "e8=D+", 1},
      {"descriptive pawn", kInitial, "e2e4", kDescriptive, kEnglish, "P-K4", 1},
      {"descriptive knight", kInitial, "g1f3", kDescriptive, kEnglish, "N-KB3", 2},
      {"descriptive capture", kPawnCapture, "e4d5", kDescriptive, kEnglish, "PxP", 1},
      {"descriptive mate", kBackRankMate, "d1d8", kDescriptive, kEnglish, "R-Q8 mate", 1},
      {"descriptive en passant", kEnPassant, "e5d6", kDescriptive, kEnglish, "PxPEP", 1},
      {"descriptive promotion", kPromotion, "e7e8q", kDescriptive, kEnglish, "P-K8=Qch", 1},
      {"descriptive castling", kCastling, "e1c1", kDescriptive, kEnglish, "O-O-O", 1},
      {"descriptive german knight", kInitial, "g1f3", kDescriptive, kGerman, "S-KL3", 2},
      {"figurine knight", kInitial, "g1f3", kFigurineAlgebraic, kEnglish, "\x87" "f3", 1},
      {"figurine promotion", kPromotion, "e7e8q", kFigurineAlgebraic, kEnglish, "e8=\x89+", 1},
      {"coordinate", kInitial, "e2e4", kCoordinate, kEnglish, "e2-e4", -1},
      {"coordinate capture", kPawnCapture, "e4d5", kCoordinate, kEnglish, "e4xd5", -1},
      {"coordinate promotion", kPromotion, "e7e8q", kCoordinate, kEnglish, "e7-e8=q+", -1},
      {"coordinate castling", kCastling, "e1g1", kCoordinate, kEnglish, "O-O", -1},
      {"coordinate en passant", kEnPassant, "e5d6", kCoordinate, kEnglish, "e5xd6ep", -1},
      {"long algebraic", kInitial, "g1f3", kLongAlgebraic, kEnglish, "Ng1-f3", -1},
      {"long algebraic promotion", kPromotion, "e7e8q", kLongAlgebraic, kEnglish, "e7-e8=Q+", -1},
      {"long algebraic german", kInitial, "g1f3", kLongAlgebraic, kGerman, "Sg1-f3", -1},
      {"international", kInitial, "e2e4", kInternational, kEnglish, "5254", -1},
      {"international knight", kInitial, "g1f3", kInternational, kEnglish, "7163", -1},
      {"international castling", kCastling, "e1g1", kInternational, kEnglish, "5171", -1},
      {"international promotion", kPromotion, "e7e8q", kInternational, kEnglish, "5751", -1},
  };
  for (const NotationCase& c : cases) {
    eSetNotationLanguage(c.language);
    const TestPosition position = positionFromFen(c.fen);
    const CHESSMOVE move = legalMove(position.board, position.side, c.move);
    int level = -1;
    EXPECT_EQ(notate(position, move, c.kind, &level), c.text) << c.name;
    if (c.level >= 0) {
      EXPECT_EQ(level, c.level) << c.name;
    }
  }
}

// Descriptive ranks count from the mover's own side, so e5 is Black's fourth rank (9 - 5 = 4) and
// f6 the third. Algebraic text counts from White's side for both colours.
TEST_F(MoveNotation, BlackMovesNameRanksFromBlacksSide) {
  TestPosition position = positionFromFen(kInitial);
  playMoves(position, {"e2e4"});
  EXPECT_EQ(notate(position, legalMove(position.board, kBlack, "e7e5"), kDescriptive), "P-K4");
  EXPECT_EQ(notate(position, legalMove(position.board, kBlack, "g8f6"), kDescriptive), "N-KB3");
  EXPECT_EQ(notate(position, legalMove(position.board, kBlack, "g8f6"), kShortAlgebraic), "Nf6");
}

TEST_F(MoveNotation, ExplicitLevelsAndPunctuation) {
  const TestPosition position = positionFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(position.board, list, count, kWhite);
  // The writers below take an index into the legal move list, not a move. The -1 stays if e4d5 is
  // not found, and the assertion then ends the test before it can be used as an index.
  int capture = -1;
  for (int i = 0; i < count; ++i)
    if (coordinateText(list[i]) == "e4d5") capture = i;
  ASSERT_GE(capture, 0);
  char text[kMoveTextSize];
  // For a pawn capture a higher level leaves more out: 1 is exd5, 2 drops the destination rank to
  // exd, and 3 has no form left and gives an empty text.
  eNotateSpecMove(position.board, list, capture, kShortAlgebraic, DefaultPunctuation[0], 2, text);
  EXPECT_STREQ(text, "exd");
  eNotateSpecMove(position.board, list, capture, kShortAlgebraic, DefaultPunctuation[0], 3, text);
  EXPECT_STREQ(text, "");
  eNotateSpecMove(position.board, list, capture, kShortAlgebraic, NoPunctuation, 1, text);
  EXPECT_STREQ(text, "ed5");
  eNotateSpecMove(position.board, list, capture, kShortAlgebraic, NoPunctuation, 2, text);
  EXPECT_STREQ(text, "ed");
  // The coordinate form has nothing to shorten, so level 2 is empty; the next call expects the
  // same for the kind number 6.
  eNotateSpecMove(position.board, list, capture, kCoordinate, DefaultPunctuation[3], 2, text);
  EXPECT_STREQ(text, "");
  eNotateSpecMove(position.board, list, capture, 6, DefaultPunctuation[0], 1, text);
  EXPECT_STREQ(text, "");
  // An index equal to the length is one past the last move and has to read XX.
  eNotateSingleMove(position.board, list, count, count, kShortAlgebraic, DefaultPunctuation[0], text);
  EXPECT_STREQ(text, "XX");

  // Castling style 0: the algebraic writers write nothing, the coordinate one the king's squares.
  const TestPosition castling = positionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const CHESSMOVE castle = legalMove(castling.board, kWhite, "e1g1");
  NotateAlgebraicMove(castling.board, castle, 1, NoPunctuation, false, text);
  EXPECT_STREQ(text, "");
  PunctuationType separated = NoPunctuation;
  separated.separator = 1;
  NotateCoordinateMove(castle, separated, text);
  EXPECT_STREQ(text, "e1-g1");
  // A copy, as DefaultPunctuation is shared with the other tests; castling style 2 writes zeros
  // instead of letters.
  PunctuationType zeros = DefaultPunctuation[0];
  zeros.castling = 2;
  NotateAlgebraicMove(castling.board, castle, 1, zeros, false, text);
  EXPECT_STREQ(text, "0-0");
}

TEST_F(MoveNotation, MarksAndEnPassantStyles) {
  struct Case {
    std::uint16_t flags;
    PunctuationType punctuation;
    const char* marks;
  };
  // Check style 2 writes ch. No mate style is set here, which is why the mate row using it expects
  // no mark at all.
  PunctuationType ch = NoPunctuation;
  ch.check = 2;
  PunctuationType plusPlus = NoPunctuation;
  plusPlus.check = 1;
  plusPlus.mate = 1;
  const Case cases[] = {
      {moveflags::kCheck, DefaultPunctuation[0], "+"},
      {moveflags::kCheck, ch, "ch"},
      {moveflags::kCheck | moveflags::kMate, plusPlus, "++"},
      {moveflags::kCheck | moveflags::kMate, ch, ""},  // a mate never gets a check mark
      {moveflags::kCheck | moveflags::kMate, DefaultPunctuation[1], " mate"},
      {0, DefaultPunctuation[0], ""},
  };
  for (const Case& c : cases) {
    char text[kMoveTextSize] = "Qh5";
    MaybeAppendCheck(c.flags, c.punctuation, text);
    EXPECT_EQ(std::string(text), std::string("Qh5") + c.marks);
  }
  const TestPosition position = positionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const CHESSMOVE move = legalMove(position.board, kWhite, "e5d6");
  const char* const styles[] = {"exd6", "exd6ep", "exd6e.p.", "exd6EP", "exd6E.P."};
  for (std::uint8_t style = 0; style < 5; ++style) {
    PunctuationType punctuation = DefaultPunctuation[0];
    punctuation.enPassant = style;
    char text[kMoveTextSize];
    NotateAlgebraicMove(position.board, move, 1, punctuation, false, text);
    EXPECT_STREQ(text, styles[style]);
  }
}

TEST_F(MoveNotation, DescriptivePieceNames) {
  struct Case {
    int kind;
    std::uint8_t colour;
    const char* square;
    int level;
    const char* name;
  };
  // Levels build the name from side, file piece and rank. For the pawn on b3, 7 gives file and
  // rank (NP/3), 8 adds the side (QNP/3) and 9 has no form. The king's file has no side to add, so
  // e4 stays KP at 5 where a3 becomes QRP. The black knight on g4 reads KN/5, as its rank counts
  // from Black's side: 9 - 4 = 5.
  const Case cases[] = {
      {kKnight, kWhite, "g3", 1, "N"},      {kKnight, kWhite, "g3", 2, "KN"},   {kKnight, kWhite, "g3", 3, "N/3"},
      {kPawn, kWhite, "e4", 4, "KP"},       {kPawn, kWhite, "a3", 4, "RP"},     {kPawn, kWhite, "e4", 5, "KP"},
      {kPawn, kWhite, "a3", 5, "QRP"},      {kKnight, kBlack, "g4", 6, "KN/5"}, {kPawn, kWhite, "e4", 7, "KP/4"},
      {kPawn, kWhite, "b3", 7, "NP/3"},     {kPawn, kWhite, "b3", 8, "QNP/3"},  {kPawn, kWhite, "b3", 9, ""},
  };
  for (const Case& c : cases) {
    char text[kMoveTextSize];
    DescPieceName(c.kind, c.colour, squareFromName(c.square), c.level, text);
    EXPECT_STREQ(text, c.name) << c.square << " level " << c.level;
  }
}

TEST_F(MoveNotation, IllegalMoveReadsXX) {
  const TestPosition position = positionFromFen(kInitial);
  CHESSMOVE move{};
  move.from = static_cast<std::uint8_t>(squareFromName("e2"));
  move.to = static_cast<std::uint8_t>(squareFromName("e5"));
  int level = -1;
  EXPECT_EQ(notate(position, move, kShortAlgebraic, &level), "XX");
  // Level 0 stands for no legal move, and differs from the -1 that notate starts with.
  EXPECT_EQ(level, 0);
}

TEST_F(MoveNotation, Languages) {
  EXPECT_EQ(eLanguageStrToNotationLanguage("deutsch"), kGerman);
  EXPECT_EQ(eLanguageStrToNotationLanguage("Francias"), kFrench);
  EXPECT_EQ(eLanguageStrToNotationLanguage("ICELANDIC"), kIcelandic);
  EXPECT_EQ(eLanguageStrToNotationLanguage("klingon"), kEnglish);
  EXPECT_EQ(eLanguageStrToNotationLanguage(""), kEnglish);
  eSetNotationLanguage(kFrench);
  EXPECT_EQ(eGetNotationLanguage(), kFrench);
  // One letter for each piece in the order king, queen, rook, bishop, knight, pawn (Roi, Dame,
  // Tour, Fou, Cavalier, Pion); the colour letters below put black before white.
  EXPECT_STREQ(ePieceLabel, "RDTFCP");
  EXPECT_STREQ(ePieceColor, "NB");
  // A number outside the known languages is ignored, so French stays selected.
  eSetNotationLanguage(9);
  EXPECT_EQ(eGetNotationLanguage(), kFrench);
}

TEST_F(MoveNotation, TextHelpers) {
  char name[3];
  eSquareName(squareFromName("a1"), name);
  EXPECT_STREQ(name, "a1");
  // Cells count from a8 = 0 with 16 to a rank, so h8 is 7 and a1 is 7 * 16 = 112.
  eSquareName(7, name);
  EXPECT_STREQ(name, "h8");
  // Five bytes hold four characters and the terminator, so d fits and e is dropped.
  char text[5] = "abc";
  eStrCatC(text, sizeof text, 'd');
  eStrCatC(text, sizeof text, 'e');  // no room left
  EXPECT_STREQ(text, "abcd");
  const char* source = "Nf3 Nc6";
  char out[8];
  // The end pointer is inclusive: source + 6 is the 6 of Nc6. The last argument limits the
  // characters without the terminator, so 2 gives Nc, and an end before the start gives an empty
  // text.
  eStrExtract(out, source + 4, source + 6, 7);
  EXPECT_STREQ(out, "Nc6");
  eStrExtract(out, source + 4, source + 6, 2);
  EXPECT_STREQ(out, "Nc");
  eStrExtract(out, source + 5, source + 4, 7);
  EXPECT_STREQ(out, "");
  // Commands in braces are passed over: the a of arrow stays small and the first letter after the
  // last brace is raised.
  char capital[] = "{arrow e2e4}{square e4}white takes the centre";
  EXPECT_STREQ(eCapFirstChar(capital), "{arrow e2e4}{square e4}White takes the centre");
}

// A line of moves as a caller may hold it: squares only, no flags.
std::vector<CHESSMOVE> lineOf(const std::vector<std::string>& texts) {
  std::vector<CHESSMOVE> line;
  for (const std::string& text : texts) {
    CHESSMOVE move{};
    move.from = static_cast<std::uint8_t>(squareFromName(text.c_str()));
    move.to = static_cast<std::uint8_t>(squareFromName(text.c_str() + 2));
    line.push_back(move);
  }
  return line;
}

TEST_F(MoveNotation, MoveHistories) {
  struct Case {
    const char* name;
    const char* fen;
    std::vector<std::string> moves;
    // Index of the first move to be written; the ones before it still have to be played, or the
    // later moves would not fit the position.
    int first;
    // Half-moves played before the line, which set the number: 23 gives 23 / 2 + 1 = 12, and as 23
    // is odd Black is on move, hence 12...Nf6.
    int pliesBefore;
    std::uint8_t startColour;
    int kind;
    bool numbered;
    const char* text;
  };
  const char* const kAfterTwentyThreePlies = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 12";
  // The castling row gives bare king moves without a castling flag, and O-O still has to come out.
  // In the last row e2 is empty when the second e2e4 comes, so XX is written and g1f3 is not
  // reached.
  const Case cases[] = {
      {"from the start", kInitial, {"e2e4", "e7e5", "g1f3"}, 0, 0, kWhite, kShortAlgebraic, true, "1.e4 e5 2.Nf3"},
      {"black first", kAfterTwentyThreePlies, {"g8f6", "d2d4"}, 0, 23, kWhite, kShortAlgebraic, true,
       "12...Nf6 13.d4"},
      {"first moves skipped", kInitial, {"e2e4", "e7e5", "g1f3"}, 1, 0, kWhite, kShortAlgebraic, true, "1...e5 2.Nf3"},
      {"unnumbered", kInitial, {"e2e4", "e7e5", "g1f3"}, 0, 0, kWhite, kDescriptive, false, "P-K4 P-K4 N-KB3"},
      {"castling from incomplete flags", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e8c8", "f1f8"}, 0, 0,
       kWhite, kShortAlgebraic, true, "1.O-O O-O-O 2.Rf8"},
      {"stops at an illegal move", kInitial, {"e2e4", "e2e4", "g1f3"}, 0, 0, kWhite, kShortAlgebraic, true,
       "1.e4 XX"},
  };
  for (const Case& c : cases) {
    std::vector<CHESSMOVE> line = lineOf(c.moves);
    const TestPosition position = positionFromFen(c.fen);
    char text[200];
    eMoveHistoryStr(position.board, line.data(), static_cast<int>(line.size()), c.first, c.pliesBefore,
                    position.side, c.startColour, c.kind, c.numbered, false, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.name;
  }
}

TEST_F(MoveNotation, MoveHistoryValidatesAndFitsItsBuffer) {
  std::vector<CHESSMOVE> line = lineOf({"f2f3", "e7e5", "g2g4", "d8h4"});
  const TestPosition position = positionFromFen(kInitial);
  char text[64];
  // The second true turns on validation, which also writes the flags it finds back into the
  // caller's line.
  eMoveHistoryStr(position.board, line.data(), 4, 0, 0, kWhite, kWhite, kShortAlgebraic, true, true, text,
                  sizeof text);
  EXPECT_STREQ(text, "1.f3 e5 2.g4 Qh4#");
  // lineOf left the flags at zero, so these were filled in by the call above.
  EXPECT_EQ(line[3].flags, moveflags::kCheck | moveflags::kMate);
  // Room for seven characters and the terminator: 1.f3 e5 fits exactly, and the text stops at a
  // whole move instead of cutting the next one.
  char small[8];
  eMoveHistoryStr(position.board, line.data(), 4, 0, 0, kWhite, kWhite, kShortAlgebraic, true, false, small,
                  sizeof small);
  EXPECT_STREQ(small, "1.f3 e5");
}

}  // namespace
