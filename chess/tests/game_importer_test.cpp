// The free-text game importer on hand-written texts: the reader states,
// comments, glyphs, results, move numbers, headings in each language, new
// games, titles and the errors with their places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_importer_test_support.h"

namespace {

using namespace std::string_literals;

using Moves = std::vector<std::string>;

// The parameterized fixtures below derive from this one, so their cases get the same
// initialization before each test.
class GameImporterTest : public ::testing::Test {
 protected:
  void SetUp() override { eInitializeNLAGlobals(); }
};

TEST_F(GameImporterTest, ReadsMovesAndResultOfPlainText) {
  const ImportedGame game = importText("1. e4 e5 2. Nf3 Nc6 1-0", kStrictText);
  EXPECT_EQ(game.error, kImportOk);
  EXPECT_EQ(game.moves, (Moves{"e2e4", "e7e5", "g1f3", "b8c6"}));
  EXPECT_EQ(game.header.result, kImportWhiteWon);
  // The source has no more text after this game; a game followed by another one reports 0.
  EXPECT_EQ(game.exhausted, 1);
}

TEST_F(GameImporterTest, WrongMoveNumberStopsAtTheNumberWithItsPlace) {
  const ImportedGame game = importText("[a comment]\n1. e4 e5 3. Nf3", kStrictText);
  EXPECT_EQ(game.error, kImportErrorMoveNumber);
  // Lines count from 1 and include those of the comment, while the error line is the failing line
  // alone.
  EXPECT_EQ(game.lineNumber, 2);
  EXPECT_EQ(game.column, 11);  // the "." that ends the number 3
  EXPECT_EQ(game.errorLine, "1. e4 e5 3. Nf3");
  EXPECT_EQ(game.moves, (Moves{"e2e4", "e7e5"}));  // what was read is handed out
}

TEST_F(GameImporterTest, WrongMoveNumberBecomesCommentWhenTolerant) {
  const ImportedGame game = importText("1. e4 e5 3. Nf3", kTolerantText);
  EXPECT_EQ(game.error, kImportOk);
  // The number is set aside but the move after it is still played, as White's second move.
  EXPECT_EQ(game.moves, (Moves{"e2e4", "e7e5", "g1f3"}));
  EXPECT_EQ(game.comments, (std::vector<std::string>{"3."}));  // the point is a separator kept in the comment
}

// The column counts from 1, and movesRead holds what was handed out before the error.
struct ErrorCase {
  const char* name;
  const char* text;
  std::int16_t error;
  int column;
  Moves movesRead;
};

class ImporterErrorTest : public GameImporterTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ImporterErrorTest, StopsWithTheCodeAndPlace) {
  const ImportedGame game = importText(GetParam().text, kStrictText);
  EXPECT_EQ(game.error, GetParam().error);
  EXPECT_EQ(game.column, GetParam().column);
  EXPECT_EQ(game.moves, GetParam().movesRead);
}

// For a stray character the column is that of the character: in "1. e4 + e5" the "+" is the 7th.
// For a word that is no legal move it is the place just after the word, since the word must be
// complete before it can be matched: "1. e4 e5 2. Ke3" has 15 characters and gives 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImporterErrorTest,
    ::testing::Values(ErrorCase{"SignBetweenWords", "1. e4 + e5", kImportErrorSignBetweenWords, 7, {"e2e4"}},
                      ErrorCase{"UnexpectedCharacter", "1. e4 e5 2. Nf3 > Nc6", kImportErrorUnexpectedCharacter, 17,
                                {"e2e4", "e7e5", "g1f3"}},
                      ErrorCase{"GlyphWrittenApart", "1. e4 ?? e5", kImportErrorUnexpectedCharacter, 7, {"e2e4"}},
                      ErrorCase{"CharacterAfterMove", "1. e4% e5", kImportErrorUnexpectedCharacter, 6, {"e2e4"}},
                      ErrorCase{"CharacterAfterNumber", "1% e4", kImportErrorUnexpectedCharacter, 2, {}},
                      ErrorCase{"IllegalMove", "1. e4 e5 2. Ke3", kImportErrorUnknownMove, 16, {"e2e4", "e7e5"}},
                      ErrorCase{"UnknownWord", "1. e4 hello", kImportErrorUnknownMove, 12, {"e2e4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Comments are wrapped in braces inside the same list as the moves, so one comparison checks both
// the content and the order.
struct ReadingCase {
  const char* name;
  const char* text;
  Moves events;  // moves and {comments} in the order they were handed out
};

class ImporterReadingTest : public GameImporterTest, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(ImporterReadingTest, HandsOutMovesAndCommentsInGameOrder) {
  const ImportedGame game = importText(GetParam().text, kStrictText);
  EXPECT_EQ(game.error, kImportOk) << game.errorLine << " at " << game.column;
  EXPECT_EQ(game.events, GetParam().events);
}

// The delimiters are dropped from a comment but inner parentheses stay, and a line break inside
// becomes a blank. Glyphs, check signs and "e.p." leave no event. "10." passes in strict reading
// although move 2 is due, whereas "3." in the same place is an error: the zero makes the digits
// result text. Zeros after a move number must still be read as castling, even without a blank, as
// in "8.0-0+".
INSTANTIATE_TEST_SUITE_P(
    Cases, ImporterReadingTest,
    ::testing::Values(
        ReadingCase{"BracesHoldParentheses", "1. e4 {a (b) c} e5", {"e2e4", "{a (b) c}", "e7e5"}},
        ReadingCase{"ParenthesesNest", "1. e4 (a (b) c) e5", {"e2e4", "{a (b) c}", "e7e5"}},
        ReadingCase{"CommentOverLines", "1. e4 {a good\nmove} e5", {"e2e4", "{a good move}", "e7e5"}},
        ReadingCase{"LineComment", "1. e4 ; the rest of the line\ne5", {"e2e4", "{the rest of the line}", "e7e5"}},
        ReadingCase{"QuotedComment", "1. e4 \"fine\" e5", {"e2e4", "{fine}", "e7e5"}},
        ReadingCase{"LeadingComment", "{The game} 1. e4", {"{The game}", "e2e4"}},
        ReadingCase{"CommentBeforeNumber", "1. e4 e5 {both} 2. Nf3", {"e2e4", "e7e5", "{both}", "g1f3"}},
        ReadingCase{"GlyphsAfterMoves", "1. e4?? e5!? 2. Qh5! Nc6 3. Qxf7#", {"e2e4", "e7e5", "d1h5", "b8c6", "h5f7"}},
        ReadingCase{"NumericGlyph", "1. e4 $1 e5 $14", {"e2e4", "e7e5"}},
        ReadingCase{"NumbersWithoutBlanks", "1.e4 e5 2.Nf3", {"e2e4", "e7e5", "g1f3"}},
        ReadingCase{"BlackMoveNumber", "1. e4 1... e5 2. Nf3", {"e2e4", "e7e5", "g1f3"}},
        ReadingCase{"PointAfterZeroIsResultText", "1. e4 e5 10. Nf3", {"e2e4", "e7e5", "g1f3"}},
        ReadingCase{"CastlingWithZeros", "1. e4 e5 2. Nf3 Nf6 3. Bc4 Bc5 4. 0-0 0-0",
                    {"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "e1g1", "e8g8"}},
        ReadingCase{"CastlingWithLetters", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O",
                    {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1"}},
        ReadingCase{"CastlingWithZerosAndCheck",
                    "1. f4 e5 2. fxe5 f6 3. exf6 Kf7 4. fxg7 Nc6 5. Nh3 Nb8 6. e3 Nc6 7. Be2 Nb8 8. 0-0+ Ke7 "
                    "9. Kh1",
                    {"f2f4", "e7e5", "f4e5", "f7f6", "e5f6", "e8f7", "f6g7", "b8c6", "g1h3", "c6b8", "e2e3", "b8c6",
                     "f1e2", "c6b8", "e1g1", "f7e7", "g1h1"}},
        ReadingCase{"CastlingWithZerosAndCheckAfterTheNumber",
                    "1. f4 e5 2. fxe5 f6 3. exf6 Kf7 4. fxg7 Nc6 5. Nh3 Nb8 6. e3 Nc6 7. Be2 Nb8 8.0-0+",
                    {"f2f4", "e7e5", "f4e5", "f7f6", "e5f6", "e8f7", "f6g7", "b8c6", "g1h3", "c6b8", "e2e3", "b8c6",
                     "f1e2", "c6b8", "e1g1"}},
        ReadingCase{"CastlingWithZerosAndGlyphs", "1. d4 d5 2. Nc3 Nc6 3. Bf4 Bf5 4. Qd2 Qd7 5. 0-0-0? 0-0-0!? 6. Kb1",
                    {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7", "e1c1", "e8c8", "c1b1"}},
        ReadingCase{"MateWrittenWithACheckSign", "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7+",
                    {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}},
        ReadingCase{"Promotion", "1. h4 g5 2. hxg5 h6 3. gxh6 Nf6 4. h7 Ng8 5. hxg8=Q",
                    {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "g8f6", "h6h7", "f6g8", "h7g8q"}},
        ReadingCase{"UnderPromotion", "1. h4 g5 2. hxg5 h6 3. gxh6 Nf6 4. h7 Ng8 5. hxg8=N",
                    {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "g8f6", "h6h7", "f6g8", "h7g8n"}},
        ReadingCase{"EnPassant", "1. e4 Nf6 2. e5 d5 3. exd6e.p.", {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6"}},
        ReadingCase{"CheckSigns", "1. e4 f6 2. d4 g5 3. Qh5#", {"e2e4", "f7f6", "d2d4", "g7g5", "d1h5"}},
        ReadingCase{"PercentLineIsEmpty", "1. e4\n% escaped line\ne5", {"e2e4", "e7e5"}},
        ReadingCase{"ResultsAreNotMoves", "1. e4 e5 1/2-1/2", {"e2e4", "e7e5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Files in the wild carry wrong marks: a mate sign on a move that does not
// mate is read past, and the move is what the position makes of it.
TEST_F(GameImporterTest, MateSignOnAMoveThatDoesNotMateIsReadPast) {
  // The importer is called directly here because the test needs the flags of each CHESSMOVE, which
  // the coordinate texts of importText do not show.
  TextLines lines("1. e4 e5 2. Qh5# Nc6 3. Bc4# Nf6 4. Qxf7#");
  std::vector<CHESSMOVE> moves;
  // The lambda stores into the local vector by reference, so the vector must outlive the import
  // call.
  const ImportAddMove addMove = [&moves](const CHESSMOVE& move) { moves.push_back(move); };
  const ImportPutComment putComment = [](const char*) {};
  ImportHeaderType header{};
  std::int16_t error = -1;
  int lineNumber = 0;
  int column = 0;
  eImportGame(kShortAlgebraic, header, kStrictText, 1, lines.source(), putComment, addMove, error, lineNumber,
              column, nullptr);
  EXPECT_EQ(error, kImportOk);
  ASSERT_EQ(moves.size(), 7u);
  EXPECT_EQ(coordinateText(moves[2]), "d1h5");
  // The index counts single moves from 0, so 2 is Qh5. The pawn on f7 blocks the queen's diagonal
  // to e8, so neither flag may be set, whatever the text claims.
  EXPECT_EQ(moves[2].flags & (moveflags::kCheck | moveflags::kMate), 0);
  EXPECT_EQ(coordinateText(moves[4]), "f1c4");
  EXPECT_EQ(moves[4].flags & (moveflags::kCheck | moveflags::kMate), 0);
  EXPECT_EQ(coordinateText(moves[6]), "h5f7");
  // A mating move carries both flags, not the mate flag alone.
  EXPECT_EQ(moves[6].flags & (moveflags::kCheck | moveflags::kMate), moveflags::kCheck | moveflags::kMate);
}

TEST_F(GameImporterTest, LinesOfAnyLength) {
  std::string line;
  // Odd moves bring the knights out and even moves take them back, so after 60 moves the board is
  // at its starting position with White to move. That makes Nc3 legal and Ke3 illegal as move 61.
  for (int move = 1; move <= 60; ++move)
    line += std::to_string(move) + ". " + (move % 2 ? "Nf3 { [%clk 0:03:00] } Nf6" : "Ng1 { [%clk 0:02:59] } Ng8") +
            " { [%clk 0:03:00] } ";
  ASSERT_GT(line.size(), 2000u);
  const ImportedGame game = importText(line + "\n61. Nc3", kStrictText);
  EXPECT_EQ(game.error, kImportOk) << game.column;
  // 60 moves by each side and the one on the next line: 2 * 60 + 1 = 121.
  EXPECT_EQ(game.moves.size(), 121u);
  // An error far along a long line gives its column and the whole line.
  const ImportedGame wrong = importText(line + "61. Ke3", kStrictText);
  EXPECT_EQ(wrong.error, kImportErrorUnknownMove);
  // "61. Ke3" adds 7 characters, and the error is placed one past the end of the word, hence 8.
  EXPECT_EQ(wrong.column, static_cast<int>(line.size()) + 8);
  EXPECT_EQ(wrong.errorLine, line + "61. Ke3");
  EXPECT_EQ(wrong.moves.size(), 120u);
}

TEST_F(GameImporterTest, NulByteInALineIsAnUnexpectedCharacter) {
  // The s suffix keeps the length of the literal; a string built from a plain const char* would
  // end at the NUL byte and the rest would never be read.
  const std::string text = "1. e4 e5 2. Nf3\0 Nc6 3. Bb5"s;
  const ImportedGame strict = importText(text, kStrictText);
  EXPECT_EQ(strict.error, kImportErrorUnexpectedCharacter);
  // "1. e4 e5 2. Nf3" fills columns 1 to 15, so the NUL byte is at 16. In the tag below it follows
  // the 9 characters of [Event "a and is at 10.
  EXPECT_EQ(strict.column, 16);
  EXPECT_EQ(strict.moves, (Moves{"e2e4", "e7e5", "g1f3"}));
  const ImportedGame tolerant = importText(text, kTolerantText);
  EXPECT_EQ(tolerant.error, kImportOk);
  EXPECT_EQ(tolerant.moves, (Moves{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}));
  const ImportedGame tags = importText("[Event \"a\0b\"]\n\n1. e4"s, kHeaderBlockText);
  EXPECT_EQ(tags.error, kImportErrorUnexpectedCharacter);
  EXPECT_EQ(tags.column, 10);
}

TEST_F(GameImporterTest, ReadsOtherNotationKinds) {
  // The dash between the squares and the move numbers are both optional, as the next check shows.
  EXPECT_EQ(importText("1. e2-e4 e7-e5 2. g1-f3", kStrictText, kCoordinate).moves, (Moves{"e2e4", "e7e5", "g1f3"}));
  EXPECT_EQ(importText("e2e4 e7e5 g1f3", kStrictText, kCoordinate).moves, (Moves{"e2e4", "e7e5", "g1f3"}));
  EXPECT_EQ(importText("1. e2-e4 e7-e5 2. Ng1-f3", kStrictText, kLongAlgebraic).moves,
            (Moves{"e2e4", "e7e5", "g1f3"}));
  // Each square is written as file digit and rank digit: 52 is e2, 54 is e4, and 7163 is g1 to f3.
  EXPECT_EQ(importText("1. 5254 5755 2. 7163", kStrictText, kInternational).moves, (Moves{"e2e4", "e7e5", "g1f3"}));
  // Descriptive ranks count from the mover's own side, so the same P-K4 is e2e4 for White and e7e5
  // for Black.
  EXPECT_EQ(importText("1. P-K4 P-K4 2. N-KB3", kStrictText, kDescriptive).moves, (Moves{"e2e4", "e7e5", "g1f3"}));
  // Entry 4 of the figurine labels is the knight, as the expected moves g1f3 and b8c6 show.
  const std::string figurine = std::string("1. e4 e5 2. ") + static_cast<char>(eFigurineLabel[4]) + "f3 " +
                               static_cast<char>(eFigurineLabel[4]) + "c6";
  EXPECT_EQ(importText(figurine, kStrictText, kFigurineAlgebraic).moves, (Moves{"e2e4", "e7e5", "g1f3", "b8c6"}));
}

TEST_F(GameImporterTest, PieceLettersAreThoseOfTheNotationLanguage) {
  {
    // The inner block ends the German scope before the French one begins, so the two languages do
    // not overlap. Checking the last move is enough, because an unreadable word earlier would have
    // stopped the strict reading.
    NotationLanguageScope german(kGerman);
    EXPECT_EQ(importText("1. e4 e5 2. Sf3 Sc6 3. Lb5 a6 4. La4 Sf6 5. O-O Le7 6. Te1 b5 7. Lb3 d6 8. c3 O-O 9. h3 "
                         "Dd7",
                         kStrictText)
                  .moves.back(),
              "d8d7");
    // With German letters in force the English N names no piece, so the third move fails.
    EXPECT_EQ(importText("1. e4 e5 2. Nf3", kStrictText).error, kImportErrorUnknownMove);
  }
  NotationLanguageScope french(kFrench);
  // In French R is the king, so "Rh8" after castling must give g8h8. An English reading would look
  // for a rook move, and the rook on f8 is blocked by its own king.
  EXPECT_EQ(importText("1. e4 e5 2. Cf3 Cc6 3. Fb5 a6 4. Fa4 Cf6 5. O-O Fe7 6. Te1 b5 7. Fb3 d6 8. c3 O-O 9. h3 "
                       "Dd7 10. d4 Rh8",
                       kStrictText)
                .moves.back(),
            "g8h8");
}

TEST_F(GameImporterTest, UniqueMatchRefusesAWordThatFitsTwoMoves) {
  // Both knights reach d2; the generator lists the f3 knight first.
  const std::string text = "1. Nf3 d5 2. d4 e6 3. Nd2";
  // Without the unique match, the first legal move that fits the word wins, so the order of the
  // move generator decides the result.
  EXPECT_EQ(importText(text, kStrictText).moves.back(), "f3d2");
  // The fourth field alone turns on the unique match. The same "Nd2" is then refused, and "Nbd2"
  // is accepted because the file letter leaves one candidate.
  const ImportProtocolType unique{0, 0, 0, 1, 0};
  const ImportedGame game = importText(text, unique);
  EXPECT_EQ(game.error, kImportErrorUnknownMove);
  EXPECT_EQ(importText("1. Nf3 d5 2. d4 e6 3. Nbd2", unique).moves.back(), "b1d2");
}

TEST_F(GameImporterTest, DashMovesAreCountedButNotPlayed) {
  // The fifth field allows dashes. Each dash takes up Black's turn, so the numbers 2 and 3 still
  // agree with the count although White's moves alone are handed out.
  const ImportProtocolType dashes{0, 0, 0, 0, 1};
  const ImportedGame game = importText("1. e4 - 2. d4 - 3. Nc3", dashes);
  EXPECT_EQ(game.error, kImportOk) << game.column;
  EXPECT_EQ(game.moves, (Moves{"e2e4", "d2d4", "b1c3"}));
}

TEST_F(GameImporterTest, WithoutMoveCallbackMovesAreCountedNotChecked) {
  TextLines lines("Event: Nowhere\n\n1. xx yy 2. zz");
  ImportHeaderType header{};
  std::int16_t error = -1;
  int lineNumber = 0;
  int column = 0;
  const ImportProtocolType block{0, 1, 0, 0, 0};
  // Both callbacks are null. With no one to receive moves, words such as "xx" are not matched
  // against a position, so the import succeeds where checking them would fail; the header is still
  // filled.
  eImportGame(kShortAlgebraic, header, block, 1, lines.source(), nullptr, nullptr, error, lineNumber, column,
              nullptr);
  EXPECT_EQ(error, kImportOk);
  EXPECT_STREQ(header.event, "Nowhere");
}

TEST_F(GameImporterTest, TolerantReadingKeepsUnreadableTextAsComment) {
  const ImportedGame game = importText("1. e4 hello + e5 2. Nf3 Black: Jones 2... Nc6", kTolerantText);
  EXPECT_EQ(game.error, kImportOk);
  EXPECT_EQ(game.moves, (Moves{"e2e4", "e7e5", "g1f3", "b8c6"}));
  // Neighbouring unreadable pieces are gathered into one comment, so "hello" and "+" arrive
  // together. The next readable move ends the comment.
  EXPECT_EQ(game.comments, (std::vector<std::string>{"hello +", "Black: Jones"}));
}

TEST_F(GameImporterTest, ResultWordsInComments) {
  const ImportedGame resigned = importText("1. e4 e5 2. Qh5 {resigns}", kStrictText);
  // A bare "resigns" is taken as said by the side to move: after 2. Qh5 that is Black, so White
  // won. The comment is used up by this and not handed out.
  EXPECT_EQ(resigned.header.result, kImportWhiteWon);
  EXPECT_TRUE(resigned.comments.empty());
  const ImportedGame afterBlack = importText("1. e4 e5 {Resigned}", kStrictText);
  EXPECT_EQ(afterBlack.header.result, kImportBlackWon);
  const ImportedGame sentence = importText("1. e4 e5 2. Qh5 {White resigns}", kStrictText);
  // The sentence names a side but is not the bare word, so it sets no result and stays an ordinary
  // comment.
  EXPECT_EQ(sentence.header.result, kImportNoResult);
  EXPECT_EQ(sentence.comments, (std::vector<std::string>{"White resigns"}));
}

// moveIndex is the index of the last move played, counted from 0, so an even index means White
// moved last; -1 means no move yet.
struct ResultCase {
  const char* text;
  int moveIndex;
  int result;
};

TEST_F(GameImporterTest, CalcGameResultReadsResultTexts) {
  // Scores are found anywhere in the text, but the words for resigning and drawing must be the
  // whole text: "drawn" counts and "drawn game" does not. Case does not matter. At index 4 White
  // has just moved, so the one resigning is Black; at 5 it is the reverse; at -1 there is no side
  // to give up.
  const ResultCase cases[] = {
      {"1-0", 0, kImportWhiteWon},          {"White won 1-0 on time", 3, kImportWhiteWon},
      {"0-1", 0, kImportBlackWon},          {"1/2-1/2", 0, kImportDrawn},
      {"0.5-0.5", 0, kImportDrawn},         {"resigns", 4, kImportWhiteWon},
      {"RESIGN", 5, kImportBlackWon},       {"resigned", 1, kImportBlackWon},
      {"resigns", -1, kImportNoResult},     {"draw", 2, kImportDrawn},
      {"Drawn", 2, kImportDrawn},           {"drawn game", 2, kImportNoResult},
      {"*", 2, kImportNoResult},            {"White resigns", 2, kImportNoResult},
  };
  for (const ResultCase& c : cases) EXPECT_EQ(CalcGameResult(c.text, c.moveIndex), c.result) << c.text;
}

// Here the results stand in the move text itself, not in a comment. "*" is accepted as an end mark
// and leaves the game without a result.
TEST_F(GameImporterTest, ResultTokensOfTheMoveText) {
  EXPECT_EQ(importText("1. e4 e5 0-1", kStrictText).header.result, kImportBlackWon);
  EXPECT_EQ(importText("1. e4 e5 1/2-1/2", kStrictText).header.result, kImportDrawn);
  EXPECT_EQ(importText("1. e4 e5 0.5-0.5", kStrictText).header.result, kImportDrawn);
  EXPECT_EQ(importText("1. e4 e5 *", kStrictText).header.result, kImportNoResult);
}

struct HeadingBlockCase {
  const char* name;
  int language;
  const char* text;
  const char* white;
  const char* black;
  const char* site;
  const char* date;
  const char* title;  // given or built
  std::string lastMove;
};

class ImporterHeadingBlockTest : public GameImporterTest, public ::testing::WithParamInterface<HeadingBlockCase> {};

TEST_P(ImporterHeadingBlockTest, FillsTheHeaderFromTheHeadingsOfItsLanguage) {
  const HeadingBlockCase& c = GetParam();
  // The scope must come before the import, since both the headings and the piece letters of the
  // case are read in this language.
  NotationLanguageScope language(c.language);
  const ImportedGame game = importText(c.text, kHeaderBlockText);
  EXPECT_EQ(game.error, kImportOk) << game.errorLine;
  EXPECT_STREQ(game.header.white, c.white);
  EXPECT_STREQ(game.header.black, c.black);
  EXPECT_STREQ(game.header.site, c.site);
  EXPECT_STREQ(game.header.date, c.date);
  EXPECT_STREQ(game.header.title, c.title);
  // Calling back() on an empty vector is undefined, so the emptiness check has to be an ASSERT
  // that leaves the test.
  ASSERT_FALSE(game.moves.empty());
  EXPECT_EQ(game.moves.back(), c.lastMove);
}

// The German case gives its own title ("Partie:"), which is used unchanged; the other two are
// built from the fields, with empty ones left out together with their separators. The \xDF and
// \xFC bytes are single-byte Latin-1 letters, not UTF-8. The French headings have a blank before
// the colon, which must not stop them from being recognized.
INSTANTIATE_TEST_SUITE_P(
    Languages, ImporterHeadingBlockTest,
    ::testing::Values(
        HeadingBlockCase{"English", kEnglish,
                         "White: Smith\nBlack: Jones\nEvent: Club championship\nWhere: London\nDate: 1999\n"
                         "Round: 3\nA sharp game.\n\n1. e4 e5 2. Nf3",
                         "Smith", "Jones", "London", "1999",
                         "1999 - Smith vs Jones, Club championship, Round 3, London", "g1f3"},
        HeadingBlockCase{"German", kGerman,
                         "Wei\xDF: M\xFCller\nSchwarz: Schmidt\nOrt: Berlin\nJahr: 2001\n"
                         "Partie: Berliner Meisterschaft\n\n1. e4 e5 2. Sf3 Sc6 3. Lb5",
                         "M\xFCller", "Schmidt", "Berlin", "2001", "Berliner Meisterschaft", "f1b5"},
        HeadingBlockCase{"French", kFrench,
                         "Blancs : Dupont\nNoirs : Durand\nLieu : Paris\n\n1. e4 e5 2. Cf3 Cc6 3. Fc4 Fc5 4. O-O",
                         "Dupont", "Durand", "Paris", "", "Dupont vs Durand, Paris", "e1g1"}),
    [](const auto& info) { return std::string(info.param.name); });

// "Result:" and "Score:" fill different fields: the first sets the result code and the second
// keeps its full text in scoring. Headings leave the block as they are read, and what remains
// becomes the comment before the first move.
TEST_F(GameImporterTest, HeadingBlockKeepsItsOtherTextAsTheLeadingComment) {
  const ImportedGame game =
      importText("White: Smith\nResult: 1-0\nScore: 1-0 pour les blancs\nA sharp game.\n\n1. e4", kHeaderBlockText);
  EXPECT_EQ(game.header.result, kImportWhiteWon);
  EXPECT_STREQ(game.header.scoring, "1-0 pour les blancs");
  EXPECT_EQ(game.events, (Moves{"{A sharp game.}", "e2e4"}));
}

TEST_F(GameImporterTest, PgnTagsFillTheHeaderAndTheNextEventStartsAGame) {
  const std::string text =
      "[Event \"Cup\"]\n[Site \"Oslo\"]\n[Date \"2020.01.02\"]\n[Round \"4\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n"
      "[Result \"0-1\"]\n[ECO \"C20\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 0-1\n\n"
      "[Event \"Cup\"]\n[White \"Cy\"]\n[Black \"Di\"]\n[Result \"*\"]\n\n1. d4 *\n";
  const std::vector<ImportedGame> games = importAll(text, kPgnText);
  ASSERT_EQ(games.size(), 2u);
  const ImportHeaderType& first = games[0].header;
  EXPECT_STREQ(first.event, "Cup");
  EXPECT_STREQ(first.site, "Oslo");
  EXPECT_STREQ(first.date, "2020.01.02");
  EXPECT_STREQ(first.round, "4");
  EXPECT_STREQ(first.white, "Ann");
  EXPECT_STREQ(first.black, "Bob");
  EXPECT_EQ(first.result, kImportBlackWon);
  // The second Event tag ends the first game while text is still left, so the source is not yet
  // exhausted.
  EXPECT_EQ(games[0].exhausted, 0);
  EXPECT_EQ(games[0].moves.size(), 7u);
  // The unknown tag stays as the game's comment; the known ones are taken out.
  ASSERT_FALSE(games[0].comments.empty());
  // A tag with no header field is kept with its brackets, so nothing from the file is lost.
  EXPECT_NE(games[0].comments.front().find("[ECO \"C20\"]"), std::string::npos);
  EXPECT_EQ(games[0].comments.front().find("Oslo"), std::string::npos);
  EXPECT_STREQ(games[1].header.white, "Cy");
  EXPECT_STREQ(games[1].header.round, "");  // nothing carried over from the game before
  EXPECT_EQ(games[1].moves, (Moves{"d2d4"}));
  EXPECT_EQ(games[1].exhausted, 1);
}

// The White heading opens a game even without an empty line before it. A Black heading in the
// middle of the moves is passed over, and 2. Nf3 continues the same game.
TEST_F(GameImporterTest, WhiteHeadingStartsANewGameButBlackDoesNot) {
  const std::vector<ImportedGame> games =
      importAll("White: Smith\n1. e4 e5\nWhite: Jones\n1. d4 d5\n", kTolerantText);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_STREQ(games[0].header.white, "Smith");
  EXPECT_EQ(games[0].moves, (Moves{"e2e4", "e7e5"}));
  EXPECT_STREQ(games[1].header.white, "Jones");
  EXPECT_EQ(games[1].moves, (Moves{"d2d4", "d7d5"}));
  const std::vector<ImportedGame> one = importAll("1. e4 e5\nBlack: Jones\n2. Nf3\n", kTolerantText);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].moves, (Moves{"e2e4", "e7e5", "g1f3"}));
}

// Points after the number 1, written "1..." or "1. ...", mark Black's reply, so such a line
// belongs to the game already being read.
TEST_F(GameImporterTest, MoveOneAtALineStartBeginsANewGameUnlessBlackMoves) {
  const std::vector<ImportedGame> games = importAll("1. e4 e5\n1. d4\n", kStrictText);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[1].moves, (Moves{"d2d4"}));
  EXPECT_EQ(importAll("1. e4\n1... e5\n", kStrictText).size(), 1u);
  EXPECT_EQ(importAll("1. e4\n1. ... e5\n", kStrictText).size(), 1u);
}

// state is the reader's state when the line begins, and pgn tells whether PGN mode is on.
struct NewGameCase {
  const char* line;
  int state;
  bool pgn;
  bool newGame;
};

TEST_F(GameImporterTest, NewGameFoundByLineStart) {
  // Headings count at the start of a line, after blanks, in any case and in several languages at
  // once. In PGN mode the bracketed tag counts but the plain "White:" does not. Inside a comment a
  // heading still starts a game, while "1. e4" does not, since comments may quote moves. "10." and
  // "1-0" begin with the digit 1 but are not move number 1.
  const NewGameCase cases[] = {
      {"White: Smith", kBetweenWords, false, true},  {"  TITLE: A game", kBetweenWords, false, true},
      {"Black: Jones", kBetweenWords, false, false}, {"[Event \"x\"]", kBetweenWords, false, true},
      {"[Event \"x\"]", kBetweenWords, true, true},  {"[Black \"x\"]", kBetweenWords, false, false},
      {"White: Smith", kBetweenWords, true, false},  {"blancs : Dupont", kBetweenWords, false, true},
      {"Wei\xDF: M", kBetweenWords, false, true},   {"The white: piece", kBetweenWords, false, false},
      {"1. e4", kBetweenWords, false, true},         {" 1 e4", kBetweenWords, false, true},
      {"1. e4", kInComment, false, false},           {"White: x", kInComment, false, true},
      {"1... e5", kBetweenWords, false, false},      {"1. ... e5", kBetweenWords, false, false},
      {"10. Nf3", kBetweenWords, false, false},      {"1-0", kBetweenWords, false, false},
  };
  for (const NewGameCase& c : cases) EXPECT_EQ(NewGameFound(c.line, c.state, c.pgn), c.newGame) << c.line;
}

// An empty line ends the moves, so the paragraph after it is read as prose and its two lines are
// joined by a blank. The next empty line lets the moves go on with number 2.
TEST_F(GameImporterTest, FreeTextBlocksBetweenEmptyLinesAreComments) {
  const ImportedGame game =
      importText("Event: Test\n\n1. e4 e5\n\nA quiet position.\nWhite is better.\n\n2. Nf3", kHeaderBlockText);
  EXPECT_EQ(game.error, kImportOk);
  EXPECT_STREQ(game.header.event, "Test");
  EXPECT_EQ(game.events, (Moves{"e2e4", "e7e5", "{A quiet position. White is better.}", "g1f3"}));
}

TEST_F(GameImporterTest, ColumnRuleMakesTheRestOfAPgnLineAComment) {
  std::string line = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6";
  // The moves take 29 characters and are padded to 34, so the blank that starts the added text is
  // at index 34 and "4." at 35.
  line.resize(34, ' ');
  line += " 4. Ba4 good";
  ASSERT_EQ(line[34], ' ');
  const ImportedGame pgn = importText("[Event \"x\"]\n\n" + line + "\n4. Ba4", kPgnText);
  EXPECT_EQ(pgn.error, kImportOk);
  // Both readings end with 7 moves, but for different reasons. In PGN mode the tail is a comment
  // and Ba4 comes from the next line; in the other mode Ba4 is read from the tail and the word
  // "good" then fails.
  EXPECT_EQ(pgn.moves.size(), 7u);
  EXPECT_EQ(pgn.comments.back(), "4. Ba4 good");
  const ImportedGame plain = importText("[Event \"x\"]\n\n" + line, kHeaderBlockText);
  EXPECT_EQ(plain.error, kImportErrorUnknownMove);  // "good" is read as a move
  EXPECT_EQ(plain.moves.size(), 7u);
}

TEST_F(GameImporterTest, ProcessHeadingTakesFieldsOutOfTheText) {
  // The text is edited in place, so it must be a writable array and not a pointer to a literal.
  char text[] = "Before. White: Smith Black: Jones\nplace: Here and there\nnot a heading: x";
  ImportHeaderType header{};
  header.result = kImportNoResult;
  ProcessHeading(text, header);
  EXPECT_STREQ(header.white, "Smith");
  EXPECT_STREQ(header.black, "Jones");
  EXPECT_STREQ(header.site, "Here and there");
  // A value ends at the next heading or at the end of its line, so "Smith" stops before "Black:".
  // Headings and values are cut out, but the line breaks stay, which leaves the empty line.
  EXPECT_STREQ(text, "Before. \n\nnot a heading: x");
}

TEST_F(GameImporterTest, ProcessHeadingCutsLongValuesAndLaterRowsWin) {
  char text[] = "white: An extremely long player name that does not fit\n[White \"Kept\"]";
  ImportHeaderType header{};
  ProcessHeading(text, header);
  // Both headings write the same field, and the second value replaces the first completely.
  EXPECT_STREQ(header.white, "Kept");
  const std::string name = "An extremely long player name that does not fit";
  std::string longText = "black: " + name;
  // The import header is reused without clearing it, and data() gives the writable buffer that the
  // function needs.
  ProcessHeading(longText.data(), header);
  // One byte of the field is kept for the terminating NUL, so the name is cut to sizeof - 1
  // characters.
  EXPECT_EQ(std::string(header.black), name.substr(0, sizeof header.black - 1));
}

TEST_F(GameImporterTest, TitleWithoutHeadingsAndBuiltTitles) {
  EXPECT_STREQ(importText("1. e4 e5", kStrictText).header.title, "Imported Game");
  ImportHeaderType header{};
  std::snprintf(header.date, sizeof header.date, "2001/05/06");
  std::snprintf(header.white, sizeof header.white, "A");
  std::snprintf(header.black, sizeof header.black, "?");
  std::snprintf(header.event, sizeof header.event, "Open [rapid]");
  std::snprintf(header.round, sizeof header.round, "-");
  std::snprintf(header.site, sizeof header.site, "C:\\chess");
  BuildCustomTitle(header);
  // "?" and "-" stand for unknown values and are left out with their separators. Slashes, the
  // colon and the backslash become "-", and square brackets become round ones: "C:\chess" turns
  // into "C--chess".
  EXPECT_STREQ(header.title, "2001-05-06 - A, Open (rapid), C--chess");
}

TEST_F(GameImporterTest, MaybeAddToTitleKeepsTitlesWithin78Characters) {
  // The array has 80 bytes, room for the 78 characters and the NUL.
  char title[80] = "";
  MaybeAddToTitle(title, std::string(70, 'a').c_str(), true);
  MaybeAddToTitle(title, "123456", true);  // 70 + 6 + 2 = 78: fits
  EXPECT_EQ(std::string(title), std::string(70, 'a') + ", 123456");
  MaybeAddToTitle(title, "x", true);  // 78 + 1 + 2 > 78
  MaybeAddToTitle(title, "?", true);
  MaybeAddToTitle(title, "", true);
  // A part that does not fit is dropped whole, not cut, so the title keeps its earlier length.
  EXPECT_EQ(std::string(title).size(), 78u);
}

TEST_F(GameImporterTest, GameLongerThanTheHistoryIsRefused) {
  std::string text;
  // Each line returns the knights to their starting squares, so it can be repeated legally: 130 *
  // 4 = 520 single moves. No move numbers are written, so none can cause an error before the limit
  // is reached.
  for (int i = 0; i < 130; ++i) text += "Nf3 Nf6 Ng1 Ng8\n";
  const ImportedGame game = importText(text, kStrictText);
  EXPECT_EQ(game.error, kImportErrorTooLong);
  // The moves up to the limit have already been handed out when the error is reported.
  EXPECT_EQ(game.moves.size(), static_cast<std::size_t>(kImportHistoryLimit));
}

TEST_F(GameImporterTest, LineCounterAndBufferCarryOverBetweenCalls) {
  // The first call has to read "White: B" to notice that its game is over, so this line must be
  // kept for the second call.
  TextLines lines("White: A\n\n1. e4\nWhite: B\n\n1. d4 Ke3\n");
  const ImportedGame first = importNext(lines, kHeaderBlockText, true);
  EXPECT_EQ(first.exhausted, 0);
  EXPECT_STREQ(first.header.white, "A");
  // The last argument is true for the first game of a source and false afterwards, which lets the
  // second call continue with the kept line and the line count.
  const ImportedGame second = importNext(lines, kHeaderBlockText, false);
  EXPECT_STREQ(second.header.white, "B");
  EXPECT_EQ(second.error, kImportErrorUnknownMove);
  EXPECT_EQ(second.lineNumber, 6);
  EXPECT_EQ(second.errorLine, "1. d4 Ke3");
}

TEST_F(GameImporterTest, LongCommentsStopGrowingAtTheBufferSize) {
  const std::string word(1000, 'w');
  std::string text = "1. e4 ";
  // No move stands between these comments, so they are gathered into one, about 40,000 characters
  // if nothing limited it.
  for (int i = 0; i < 40; ++i) text += "{" + word + "}\n";
  text += "e5";
  const ImportedGame game = importText(text, kStrictText);
  // Text beyond the buffer is dropped without an error, and e5 after it must still be read.
  EXPECT_EQ(game.error, kImportOk);
  ASSERT_EQ(game.comments.size(), 1u);
  EXPECT_LT(game.comments[0].size(), kImportCommentSize);
  // The margin of 1100 leaves room for a whole 1000-character piece being left out when it no
  // longer fits.
  EXPECT_GT(game.comments[0].size(), kImportCommentSize - 1100);
}

}  // namespace
