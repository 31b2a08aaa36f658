// Position and move coding: the information byte, playing codes, move
// texts, the quick replay, and their agreement with the chess library and
// with pgn-extract's short algebraic notation over the self-play games.
#include <cctype>
#include <cstring>

#include "chess_rules.h"
#include "database_test_support.h"
#include "move_text_reading.h"
#include "san_forms.h"

namespace {
// Serves as the tests' reader of Forsyth positions. It returns a value, so a bad string can be
// reported with EXPECT but not with ASSERT, which needs a void function.
sPosition positionOf(const char* forsythe) {
  Board88Type board;
  std::uint8_t side = 0;
  int moveNumber = 0;
  EXPECT_EQ(eForsytheToBoard(forsythe, board, side, moveNumber), kForsytheOk) << forsythe;
  return ConvertBoardToPos(board, side == board88::kWhite);
}

// Turns a name into the position numbering, a1 = 0 and h8 = 63; e4 gives 4 + 8 * 3 = 28. The name
// is not checked.
int square(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Each case gives a position and a move with the information byte and the text that have to come
// out of it.
struct CodingCase {
  const char* name;
  const char* forsythe;
  const char* from;
  const char* to;
  int promotion;
  int info;
  const char* text;  // French letters
};

// The cases cover the parts of the byte one by one. The mating queen's 0x3B is 0x30 for mate, 0x08
// for the capture and 3 for the queen; in the same place as mate, 0x10 is check and 0x20
// stalemate. The top bits tell what names the piece, 0x40 its file and 0x80 its rank, and with the
// king they tell king-side from queen-side castling.
const CodingCase kCodingCases[] = {
    {"pawn double step", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2", "e4", 0, 0x05, "e4"},
    {"knight named by file", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", "d2", 0, 0x40, "Cbd2"},
    {"rook named by rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", 0, 0x82, "T1a3"},
    {"king-side castling", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", 0, 0x44, "0-0"},
    {"queen-side castling", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8", "c8", 0, 0x84, "0-0-0"},
    {"queen mates with a capture", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5",
     "f7", 0, 0x3B, "Dxf7#"},
    {"under-promotion to a knight", "k7/4P3/8/8/8/8/8/K7 w - - 0 1", "e7", "e8", 3, 0x07, "e8C"},
    {"pawn capture", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 0, 0x4D, "exd5"},
    {"checking en passant", "8/2k5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0, 0x1E, "exd6+ep"},
    {"stalemating move", "k7/8/1Q6/8/8/8/8/4K3 w - - 0 1", "b6", "c7", 0, 0x23, "Dc7$"},
};
}  // namespace

TEST(PositionCoding, InformationBytesAndTexts) {
  for (const CodingCase& c : kCodingCases) {
    const sPosition before = positionOf(c.forsythe);
    const sMove code = makeMove(square(c.from), square(c.to), c.promotion);
    // The byte is worked out from the position before the move, and the text below from the move
    // and this byte, without the board.
    const std::uint8_t info = GetMoveInfo(before, code);
    EXPECT_EQ(info, c.info) << c.name;
    char text[32];
    // The return value is the length of the text without its closing zero.
    EXPECT_EQ(MoveToText(code, info, text, 0, kFrenchMoveSymbols), static_cast<int>(std::strlen(c.text))) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
  }
}

TEST(PositionCoding, PlayMoveUpdatesSquaresAndState) {
  sPosition start = standardStartPosition();
  PlayMove(start, makeMove(12, 28), 0x05);
  // Square 20 is e3, the one the pawn passed over on its way from e2 to e4.
  EXPECT_EQ(start.enPassant, 20);
  EXPECT_EQ(start.whiteToMove, 0);

  sPosition castling = positionOf("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  PlayMove(castling, makeMove(4, 6), 0x44);
  // The move names the king's squares alone, and PlayMove brings the rook (12) from h1 to f1 as
  // well. Both of White's rights go, including the one for the rook still on a1.
  EXPECT_EQ(castling.squares[5], 12);
  EXPECT_EQ(castling.squares[6], 14);
  EXPECT_EQ(castling.squares[7], 0);
  EXPECT_EQ(castling.whiteKingSide + castling.whiteQueenSide, 0);

  sPosition promotion = positionOf("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
  PlayMove(promotion, makeMove(52, 60, 3), 0x07);
  // Piece 10 is a white knight, so the promotion in the move code decides what lands on e8.
  EXPECT_EQ(promotion.squares[60], 10);
}

TEST(PositionCoding, LegalPositions) {
  EXPECT_EQ(IsLegalPos(standardStartPosition()), 1);
  EXPECT_EQ(IsLegalPos(positionOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1")), 1);
  sPosition twoKings = standardStartPosition();
  // Puts a second white king on d4; the position is otherwise the standard one, as it is for the
  // white pawn on b1 below.
  twoKings.squares[27] = 14;
  EXPECT_EQ(IsLegalPos(twoKings), 0);
  sPosition pawnOnFirstRank = standardStartPosition();
  pawnOnFirstRank.squares[1] = 9;
  EXPECT_EQ(IsLegalPos(pawnOnFirstRank), 0);
}

namespace {
// The moves of a game in pgn-extract's short algebraic notation.
std::vector<std::vector<std::string>> sanGames() {
  std::vector<std::vector<std::string>> games = dbtest::gameTokens(QUORVIN_IMPORT_FIXTURES "/selfplay.pgn");
  for (std::vector<std::string>& game : games)
    std::erase_if(game, [](const std::string& token) {
      // Move numbers and results such as 1-0 start with a digit and go. Castling stays, because
      // this notation writes it with the letter O.
      return std::isdigit(static_cast<unsigned char>(token[0])) || token == "*";
    });
  return games;
}

// Holds what the chess library says of a move, as the reference for the information byte and for
// PlayMove.
struct LibraryMove {
  sPosition after;
  bool check, mate, stalemate, capture;
};

LibraryMove libraryMove(const sPosition& before, sMove code) {
  CHESSMOVE move;
  EXPECT_TRUE(findLegalMove(before, code, move));
  Board88Type board;
  ConvertPosToBoard(board, before);
  CHESSMOVE full[kMoveListCapacity];
  std::uint16_t count = 0, legal = 0;
  eGenerateLegalMoves(board, full, count, legal, before.whiteToMove ? board88::kWhite : board88::kBlack, 1);
  // A move missing from the list gives no flags, which keeps the access within the moves
  // generated.
  const int index = eFindMoveInList(move, full, count);
  const std::uint16_t flags = index < count ? full[index].flags : 0;
  // From here on the board shows the position after the move, so the flags had to be read before,
  // and the replies are generated for the other side.
  eMakeMove(move, board);
  const std::uint8_t next = before.whiteToMove ? board88::kBlack : board88::kWhite;
  CHESSMOVE replies[kMoveListCapacity];
  std::uint16_t replyCount = 0;
  eGenerateOnlyLegalMoves(board, replies, replyCount, next);
  // Stalemate is not among the flags used here; it follows from the opponent having no legal reply
  // while the king is not attacked.
  return {ConvertBoardToPos(board, before.whiteToMove == 0), (flags & moveflags::kCheck) != 0,
          (flags & moveflags::kMate) != 0, replyCount == 0 && !eKingInDanger(board, next),
          (flags & moveflags::kCapture) != 0};
}
}  // namespace

TEST(PositionCoding, SelfPlayGamesAgreeWithTheLibraryAndPgnExtract) {
  const auto games = dbtest::selfPlayGames();
  const auto san = sanGames();
  ASSERT_EQ(games.size(), san.size());
  ASSERT_GE(games.size(), 200u);
  int disambiguationDifferences = 0, moves = 0;
  for (std::size_t g = 0; g < games.size(); ++g) {
    ASSERT_EQ(games[g].size(), san[g].size()) << "game " << g + 1;
    // The two copies are advanced in different ways: position by PlayMove with the information
    // byte, quick by the replay that gets no such byte.
    sPosition position = standardStartPosition(), quick = position;
    for (std::size_t ply = 0; ply < games[g].size(); ++ply, ++moves) {
      const sMove code = games[g][ply];
      // Both the reference and the information byte need the position before the move, so they
      // come ahead of PlayMove.
      const LibraryMove expected = libraryMove(position, code);
      const std::uint8_t info = GetMoveInfo(position, code);
      const std::string where = "game " + std::to_string(g + 1) + " ply " + std::to_string(ply + 1);
      EXPECT_EQ((info & moveinfo::kEndMask) == moveinfo::kCheck || (info & moveinfo::kEndMask) == moveinfo::kMate,
                expected.check) << where;
      EXPECT_EQ((info & moveinfo::kEndMask) == moveinfo::kMate, expected.mate) << where;
      EXPECT_EQ((info & moveinfo::kEndMask) == moveinfo::kStalemate, expected.stalemate) << where;
      EXPECT_EQ((info & moveinfo::kCapture) != 0, expected.capture) << where;
      char text[32];
      MoveToText(code, info, text, 0, kEnglishMoveSymbols);
      const std::string ours = sanforms::asSan(text);
      // The two notations may disagree on whether a file or rank has to be named. Such texts must
      // match once that is taken out, and they are counted for the limit at the end.
      if (ours != san[g][ply]) {
        EXPECT_EQ(sanforms::withoutDisambiguation(ours), sanforms::withoutDisambiguation(san[g][ply])) << where;
        ++disambiguationDifferences;
      }
      PlayMove(position, code, info);
      // The games start from the standard position, so even plies are White's. Of this replay only
      // the squares are compared.
      quickReplayMove(quick, code, ply % 2 == 0);
      EXPECT_EQ(std::memcmp(&position, &expected.after, sizeof position), 0) << where;
      EXPECT_EQ(std::memcmp(quick.squares, position.squares, 64), 0) << where;
      // A wrong position would make every later ply fail too, so the first failure ends the test.
      if (HasFailure()) return;
    }
  }
  // Fewer than one move in a hundred may differ in this way; with 20000 moves that means at most
  // 199.
  EXPECT_LT(disambiguationDifferences, moves / 100);
}

TEST(PositionCoding, GeneratorListsOneKindPseudoLegally) {
  // The pinned knight on d4 still counts: the list ignores checks.
  const sPosition pos = positionOf("4k3/8/8/8/1r1N1K2/8/8/6N1 w - - 0 1");
  Board88Type board;
  ConvertPosToBoard(board, pos);
  CHESSMOVE moves[kMoveListCapacity];
  // The counts start at 99 to show that the generator sets them itself and does not add to what it
  // finds.
  std::uint16_t count = 99, ignored = 99;
  eGenerateLegalMovesPieceTypeDB(board, moves, count, ignored, board88::kWhite, board88::kKnight);
  EXPECT_EQ(ignored, 0);
  // The knight on d4 has all eight squares and the one on g1 has e2, f3 and h3. Leaving out the
  // pinned knight would give 3.
  EXPECT_EQ(count, 8 + 3);
  char text[32];
  const sMove toF3 = makeMove(square("g1"), square("f3"));
  MoveToText(toF3, GetMoveInfo(pos, toF3), text, 0, kEnglishMoveSymbols);
  // The knight on d4 could reach f3 if it were not pinned, and the text names the file all the
  // same, since it rests on this list.
  EXPECT_STREQ(text, "Ngf3");
  eGenerateLegalMovesPieceTypeDB(board, moves, count, ignored, board88::kWhite, board88::kPawn);
  // White has no pawns, and the eleven moves of the call before are not counted again.
  EXPECT_EQ(count, 0);
}
