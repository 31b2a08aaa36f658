/*
 * Checks the rules code on an 0x88 board: setup, move generation, making and unmaking moves,
 * repetition signatures, attack queries and list helpers. Most tests read a position from a FEN,
 * generate moves and compare them as coordinate texts, so the order of generation is checked along
 * with the content. The board carries its state in spare cells (king squares, castling rights,
 * last double advance), and tests look at those cells directly. The side to move is kept outside
 * the board, so it is passed along and toggled by hand with kColourMask.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "chess_rules.h"
#include "chess_rules_test_support.h"

using namespace board88;

namespace {

// Shared by several tests because it offers castling, captures and pins at once and soon leads to
// en passant and promotions.
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The min keeps the range inside a list shorter than n; such a list then fails the comparison
// instead of being read past its end.
std::vector<std::string> firstTexts(const std::vector<std::string>& texts, std::size_t n) {
  return {texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(std::min(n, texts.size()))};
}

TEST(ChessRulesBoard, InitialBoardAndEmptyBoard) {
  Board88Type board;
  // Filling the cells with 0x77 first exposes any cell that eInitializeBoard leaves alone,
  // including the off-board ones.
  std::memset(board.cell, 0x77, sizeof board.cell);
  eInitializeBoard(board);
  for (int i = 0; i < 128; ++i) {
    // 255 stands for "none" in these three cells, since 0 is a real square, a8. The castling cell
    // is a set of bits, so its empty value is 0 like that of the squares.
    const bool stateCell = i == kWhiteKingCell || i == kBlackKingCell || i == kEnPassantCell;
    EXPECT_EQ(board[i], stateCell ? 255 : 0) << i;
  }
  eSetupInitialBoard(board);
  EXPECT_EQ(board[squareFromName("e1")], kWhite | kKing);
  EXPECT_EQ(board[squareFromName("d8")], kBlack | kQueen);
  EXPECT_EQ(board[squareFromName("b7")], kBlack | kPawn);
  // Row 0 is rank 8 and a row is 16 cells apart from the next, so e1 is 7 * 16 + 4 = 116 and e8 is
  // 4. The value 15 below has all four castling rights set.
  EXPECT_EQ(board[kWhiteKingCell], 116);
  EXPECT_EQ(board[kBlackKingCell], 4);
  EXPECT_EQ(board[kCastlingCell], 15);
  EXPECT_EQ(board[kEnPassantCell], 255);
}

TEST(ChessRulesBoard, CharacterizeDerivesKingsAndRightsFromPlacement) {
  Board88Type board;
  eInitializeBoard(board);
  board[squareFromName("e1")] = kWhite | kKing;
  board[squareFromName("h1")] = kWhite | kRook;
  board[squareFromName("a1")] = kBlack | kRook;  // a black rook gives white no right
  board[squareFromName("e8")] = kBlack | kKing;
  board[squareFromName("a8")] = kBlack | kRook;
  // A leftover double advance on d5 (0x33). Placement alone cannot prove one, so
  // eCharacterizeBoard has to clear it.
  board[kEnPassantCell] = 0x33;
  eCharacterizeBoard(board);
  // White keeps the king side through the rook on h1, and black the queen side through the rook on
  // a8; h8 is empty, so black has no king-side right.
  EXPECT_EQ(board[kCastlingCell], kWhiteKingSide | kBlackQueenSide);
  EXPECT_EQ(board[kWhiteKingCell], squareFromName("e1"));
  EXPECT_EQ(board[kBlackKingCell], squareFromName("e8"));
  EXPECT_EQ(board[kEnPassantCell], 255);
}

TEST(ChessRulesGenerator, InitialPositionOrder) {
  Board88Type board;
  eSetupInitialBoard(board);
  // Squares are scanned from a8 towards h1. White's pawns on row 6 therefore come before the
  // knights on row 7, while black's knights on row 0 come before the pawns on row 1.
  // FindMoveInList relies on g1f3 being the last white move.
  const std::vector<std::string> white = legalMoveTexts(board, kWhite);
  const std::vector<std::string> expectedWhite = {
      "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
      "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1c3", "b1a3", "g1h3", "g1f3"};
  EXPECT_EQ(white, expectedWhite);
  const std::vector<std::string> black = legalMoveTexts(board, kBlack);
  // An ASSERT, because back() further down is undefined on an empty vector.
  ASSERT_EQ(black.size(), 20u);
  EXPECT_EQ(firstTexts(black, 8),
            (std::vector<std::string>{"b8a6", "b8c6", "g8f6", "g8h6", "a7a6", "a7a5", "b7b6", "b7b5"}));
  EXPECT_EQ(black.back(), "h7h5");
}

TEST(ChessRulesGenerator, GeneratedRecordsAreClean) {
  Board88Type board;
  eSetupInitialBoard(board);
  CHESSMOVE list[kMoveListCapacity];
  // The 0x5A pattern makes any field that the generator fails to set show up in the checks below.
  std::memset(list, 0x5A, sizeof list);
  std::uint16_t count = 0;
  std::uint16_t legal = 0;
  eGenerateLegalMoves(board, list, count, legal, kWhite, 0);
  ASSERT_EQ(count, 20);
  // With 0 as the last argument the legal moves are not counted and legal stays 0;
  // CastlingIntoCheckIsGeneratedThenMarked passes 1 and gets the count.
  EXPECT_EQ(legal, 0);
  for (int i = 0; i < count; ++i) {
    for (char* text : list[i].annotations) EXPECT_EQ(text, nullptr);
    EXPECT_EQ(list[i].notation[0], '\0');
    EXPECT_EQ(list[i].moveTime, 0u);
    EXPECT_EQ(list[i].repSignature, 0u);
    // An unset mentorEval is all ones, unlike the other fields, which are cleared to zero or null.
    EXPECT_EQ(list[i].mentorEval, 0xFFFFFFFFu);
  }
}

TEST(ChessRulesGenerator, PawnPushesBlocked) {
  // e2 blocked in front: no push; d2 blocked on d4 only: a single push.
  const TestPosition position = positionFromFen("4k3/8/8/8/3p4/4p3/3PP3/4K3 w - - 0 1");
  std::vector<std::string> pawnMoves;
  for (const std::string& text : legalMoveTexts(position.board, kWhite))
    if (text.rfind("d2", 0) == 0 || text.rfind("e2", 0) == 0) pawnMoves.push_back(text);
  // The pawn on e3 can also be taken from d2, and the push comes before the capture. The pawn on
  // e2 has nothing to take on d3 or f3, so it adds no move.
  EXPECT_EQ(pawnMoves, (std::vector<std::string>{"d2d3", "d2e3"}));
}

TEST(ChessRulesGenerator, PromotionsComeQueenFirst) {
  const TestPosition position = positionFromFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const std::vector<std::string> moves = legalMoveTexts(position.board, kWhite);
  // The pawn on row 1 is reached first in the scan, so its moves lead the list: four for the push
  // to a8, then four for the capture on b8.
  EXPECT_EQ(firstTexts(moves, 8),
            (std::vector<std::string>{"a7a8q", "a7a8r", "a7a8b", "a7a8n", "a7b8q", "a7b8r", "a7b8b", "a7b8n"}));
  const CHESSMOVE capture = legalMove(position.board, kWhite, "a7b8n");
  // The kind of the new piece sits in the flags beside kPromotion, so the four moves to one square
  // differ in their flags alone.
  EXPECT_EQ(capture.flags & ~moveflags::kCheck, moveflags::kCapture | moveflags::kPromotion | kKnight);
}

TEST(ChessRulesGenerator, EnPassantFromBothSidesInBoardOrder) {
  // Black played d7-d5; the pawns on c5 and e5 can both take it.
  const TestPosition position = positionFromFen("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
  // The cell holds the square where the advanced pawn stands, d5, whereas the FEN names the square
  // it passed over, d6.
  EXPECT_EQ(position.board[kEnPassantCell], squareFromName("d5"));
  std::vector<std::string> captures;
  for (const CHESSMOVE& move : legalMoves(position.board, kWhite))
    if (move.flags & moveflags::kEnPassant) {
      EXPECT_EQ(move.flags & ~moveflags::kCheck, moveflags::kCapture | moveflags::kEnPassant);
      captures.push_back(coordinateText(move));
    }
  EXPECT_EQ(captures, (std::vector<std::string>{"c5d6", "e5d6"}));
}

TEST(ChessRulesGenerator, NoEnPassantOntoAnOccupiedSquare) {
  // A caller's board may claim a double advance whose square passed over is
  // occupied; the capture would land on that piece and lose it on take-back.
  TestPosition position = positionFromFen("4k3/8/8/8/3pP3/4N3/8/4K3 b - - 0 1");
  // Set by hand, because the FEN names no en passant square. The pawn on d4 would capture on e3,
  // where the white knight stands.
  position.board[kEnPassantCell] = static_cast<std::uint8_t>(squareFromName("e4"));
  for (const CHESSMOVE& move : legalMoves(position.board, kBlack)) EXPECT_FALSE(move.flags & moveflags::kEnPassant);
}

TEST(ChessRulesGenerator, CastlingRules) {
  struct Case {
    const char* name;
    const char* fen;
    std::vector<std::string> castlings;
  };
  // In the f4 case the rook attacks f1, which the king would cross, and in the g4 case g1, where
  // it would arrive; both leave the queen side open. From b4 it attacks b1, which the castling
  // rook crosses but the king does not.
  const std::vector<Case> cases = {
      {"both sides, king side first", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},
      {"king in check", "r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1", {}},
      {"passing over an attacked square", "r3k2r/8/8/8/5r2/8/8/R3K2R w KQkq - 0 1", {"e1c1"}},
      {"arriving on an attacked square", "r3k2r/8/8/8/6r1/8/8/R3K2R w KQkq - 0 1", {"e1c1"}},
      {"b1 attacked does not matter", "r3k2r/8/8/8/1r6/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},
      {"piece between", "r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", {}},
      {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", {}},
      {"black", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"e8g8", "e8c8"}},
  };
  for (const Case& c : cases) {
    const TestPosition position = positionFromFen(c.fen);
    std::vector<std::string> castlings;
    for (const CHESSMOVE& move : legalMoves(position.board, position.side))
      if (move.flags & moveflags::kCastle) castlings.push_back(coordinateText(move));
    EXPECT_EQ(castlings, c.castlings) << c.name;
  }
}

TEST(ChessRulesGenerator, CastlingIntoCheckIsGeneratedThenMarked) {
  const TestPosition position = positionFromFen("4k3/8/8/8/8/8/6r1/4K2R w K - 0 1");
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t legal = 0;
  // The last argument 1 asks for the legality test: moves that leave the own king attacked stay in
  // the list, get kLeavesKingAttacked and are left out of legal.
  eGenerateLegalMoves(position.board, list, count, legal, kWhite, 1);
  ASSERT_GT(count, 0);
  // Castling comes after the moves of all pieces, so it is the last entry. The rook on g2 attacks
  // g1 but not f1, which is why the move is generated at all.
  const CHESSMOVE& last = list[count - 1];
  EXPECT_EQ(coordinateText(last), "e1g1");
  EXPECT_EQ(last.flags, moveflags::kCastleKingSide | moveflags::kLeavesKingAttacked);
  int marked = 0;
  for (int i = 0; i < count; ++i) marked += (list[i].flags & moveflags::kLeavesKingAttacked) != 0;
  // Five king steps, nine rook moves and the castling make 15 entries. The steps to d2, e2 and f2
  // and the castling are marked, which leaves 11 legal moves.
  EXPECT_EQ(legal, count - marked);
}

TEST(ChessRulesGenerator, CheckAndMateFlags) {
  // Back-rank mate: Rd1-d8 mates, Rd1-d7 gives no check.
  const TestPosition position = positionFromFen("6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1");
  // The comparison is exact: a mating move carries kCheck as well as kMate, and a quiet move no
  // flag. The king on g8 is shut in by its own pawns.
  EXPECT_EQ(legalMove(position.board, kWhite, "d1d8").flags, moveflags::kCheck | moveflags::kMate);
  EXPECT_EQ(legalMove(position.board, kWhite, "d1d7").flags, 0);
  // With an escape square the check is no mate.
  const TestPosition escape = positionFromFen("6k1/5pp1/8/8/8/8/8/3R2K1 w - - 0 1");
  // The pawn on h7 is gone, so the king can step there.
  EXPECT_EQ(legalMove(escape.board, kWhite, "d1d8").flags, moveflags::kCheck);
  // A check answered only by capturing the checker.
  const TestPosition capture = positionFromFen("r5k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1");
  // The rook on a8 reaches d8 along the empty squares b8 and c8.
  EXPECT_EQ(legalMove(capture.board, kWhite, "d1d8").flags, moveflags::kCheck);
}

TEST(ChessRulesGenerator, EndGameStatus) {
  const TestPosition mate = positionFromFen("3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  EXPECT_TRUE(legalMoves(mate.board, kBlack).empty());
  EXPECT_EQ(eEndGameStatus(mate.board, 0, kBlack), kCheckmate);
  const TestPosition stalemate = positionFromFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_TRUE(legalMoves(stalemate.board, kBlack).empty());
  EXPECT_EQ(eEndGameStatus(stalemate.board, 0, kBlack), kStalemate);
  // The status goes by the number of moves passed in and does not search for moves itself: with 3
  // the game goes on, although this position has none.
  EXPECT_EQ(eEndGameStatus(stalemate.board, 3, kBlack), kGameGoesOn);
  const TestPosition kingless = positionFromFen("8/8/8/8/8/8/P7/8 b - - 0 1");
  // Without a king there is no check, so having no moves counts as stalemate and not as mate.
  EXPECT_EQ(eEndGameStatus(kingless.board, 0, kBlack), kStalemate);
}

TEST(ChessRulesGenerator, ListIsCutAtItsCapacity) {
  // A position with 218 legal moves.
  const TestPosition position = positionFromFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t legal = 0;
  eGenerateLegalMoves(position.board, list, count, legal, kWhite, 1);
  // count stops at the capacity instead of running past it, so entries 0 to count - 1 remain valid
  // even when moves had to be dropped.
  EXPECT_EQ(count, kMoveListCapacity);
}

// Compares the moves to every square by every kind of piece, and whether a
// legal move exists, with the whole generated list, in every position up to
// two plies from positions rich in en passant, promotions and pins.
void compareMovesToWithTheWholeList(Board88Type& board, std::uint8_t colour, int depth) {
  CHESSMOVE all[kMoveListCapacity];
  std::uint16_t count = 0;
  std::uint16_t legal = 0;
  eGenerateLegalMoves(board, all, count, legal, colour, 0);
  for (int kind = kKing; kind <= kPawn; ++kind) {
    for (int to = 0; to < 120; ++to) {
      // Cell numbers up to 119 (h1) include the gaps between the rows, such as 8 to 15, which are
      // no squares.
      if (!onBoard(to)) continue;
      std::vector<std::string> expected;
      for (int i = 0; i < count; ++i)
        if (all[i].to == to && (board[all[i].from] & kKindMask) == kind && !(all[i].flags & moveflags::kCastle))
          expected.push_back(coordinateText(all[i]) + "/" + std::to_string(all[i].flags));
      CHESSMOVE list[kMovesToCapacity];
      std::uint16_t found = 0;
      eGenerateMovesTo(board, colour, kind, to, list, found);
      std::vector<std::string> actual;
      for (int i = 0; i < found; ++i) {
        actual.push_back(coordinateText(list[i]) + "/" + std::to_string(list[i].flags));
        ASSERT_EQ(list[i].mentorEval, 0xFFFFFFFFu);
      }
      // Comparing vectors also requires the same order as in the whole list.
      ASSERT_EQ(actual, expected) << "kind " << kind << " to " << squareName(to);
    }
  }
  ASSERT_EQ(eHasLegalMove(board, colour), !legalMoves(board, colour).empty());
  // Depth 0 still compares its own position, so a start with depth 2 covers the positions after 0,
  // 1 and 2 plies.
  if (depth == 0) return;
  for (CHESSMOVE& move : legalMoves(board, colour)) {
    eMakeMove(move, board);
    compareMovesToWithTheWholeList(board, colour ^ kColourMask, depth - 1);
    // Unmaking comes before the failure check, so the board is restored even when the walk is cut
    // short.
    eUnMakeMove(move, board);
    // A failed ASSERT in the recursive call returns from that call alone; this check stops the
    // moves that remain here.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(ChessRulesGenerator, MovesToASquareAreTheWholeListsMovesToIt) {
  // The four queens can all reach e4, which tests several pieces of one kind going to the same
  // square. In the last position black is already mated, which covers a false result of
  // eHasLegalMove.
  const char* const starts[] = {
      kKiwipete,
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "1n2k3/P1P5/8/8/8/8/1p1p4/R3K1N1 b Q - 0 1",
      "4k3/8/8/2pPp3/8/8/8/4K3 w - c6 0 1",
      "4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 1",
      "7k/8/8/3Q1Q2/8/3Q1Q2/8/K7 w - - 0 1",
      "3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1",
  };
  for (const char* fen : starts) {
    TestPosition position = positionFromFen(fen);
    compareMovesToWithTheWholeList(position.board, position.side, 2);
    ASSERT_FALSE(HasFatalFailure()) << fen;
  }
  const TestPosition position = positionFromFen(kKiwipete);
  CHESSMOVE list[kMovesToCapacity];
  // Starting at 5 shows that the count is reset when the square is refused; 0x78 is the first cell
  // after h1.
  std::uint16_t count = 5;
  eGenerateMovesTo(position.board, kWhite, kPawn, 0x78, list, count);
  EXPECT_EQ(count, 0) << "a square off the board";
  eGenerateMovesTo(position.board, kWhite, 6, squareFromName("e4"), list, count);
  EXPECT_EQ(count, 0) << "no such kind";
}

TEST(ChessRulesMakeMove, MakeAndUnmakeRestoreEveryByte) {
  // Random walks from positions rich in castling, en passant and promotion.
  const char* const starts[] = {kKiwipete, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                                "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                                "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"};
  // The fixed seed makes the walks repeat exactly, so a failure can be reproduced.
  std::mt19937 random(20);
  for (const char* fen : starts) {
    TestPosition position = positionFromFen(fen);
    for (int ply = 0; ply < 60; ++ply) {
      const std::vector<CHESSMOVE> moves = legalMoves(position.board, position.side);
      if (moves.empty()) break;
      // Copied by value because eMakeMove stores the captured piece and earlier state in the
      // record, and eUnMakeMove reads them back.
      for (CHESSMOVE move : moves) {
        Board88Type board = position.board;
        const std::uint8_t captured = eMakeMove(move, board);
        EXPECT_EQ(captured, move.capturedPiece);
        eUnMakeMove(move, board);
        // All 128 cells are compared, so castling rights, king squares and the double advance have
        // to come back along with the pieces.
        ASSERT_EQ(std::memcmp(board.cell, position.board.cell, 128), 0) << fen << " " << coordinateText(move);
      }
      CHESSMOVE chosen = moves[random() % moves.size()];
      // This move is not taken back: the walk goes on from the new position, for at most 60 plies
      // or until no legal move is left.
      eMakeMove(chosen, position.board);
      position.side ^= kColourMask;
    }
  }
}

TEST(ChessRulesMakeMove, StateCellsFollowTheMove) {
  TestPosition position = positionFromFen("r3k2r/8/8/8/8/8/6p1/R3K2R b KQkq - 0 1");
  CHESSMOVE capture = legalMove(position.board, kBlack, "g2h1q");
  EXPECT_EQ(eMakeMove(capture, position.board), kWhite | kRook);
  // Capturing the rook on h1 costs white the king-side right although neither white's king nor a
  // white rook has moved.
  EXPECT_EQ(position.board[kCastlingCell], kWhiteQueenSide | kBlackKingSide | kBlackQueenSide);
  EXPECT_EQ(position.board[squareFromName("h1")], kBlack | kQueen);
  // The old rights are kept in the move, because the board after the capture no longer tells what
  // they were.
  EXPECT_EQ(capture.prevCastling, 15);
  eUnMakeMove(capture, position.board);
  EXPECT_EQ(position.board[kCastlingCell], 15);
  EXPECT_EQ(position.board[squareFromName("g2")], kBlack | kPawn);

  TestPosition start = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  playMoves(start, {"e2e4"});
  // The double advance is recorded although no black pawn could take on e3, and any next move that
  // is not a double advance clears it.
  EXPECT_EQ(start.board[kEnPassantCell], squareFromName("e4"));
  playMoves(start, {"g8f6"});
  EXPECT_EQ(start.board[kEnPassantCell], 255);

  TestPosition castle = positionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  playMoves(castle, {"e1g1", "e8c8"});
  EXPECT_EQ(castle.board[squareFromName("f1")], kWhite | kRook);
  EXPECT_EQ(castle.board[squareFromName("d8")], kBlack | kRook);
  EXPECT_EQ(castle.board[kWhiteKingCell], squareFromName("g1"));
  EXPECT_EQ(castle.board[kBlackKingCell], squareFromName("c8"));
  // Each side loses both its rights when it castles, so none of the four bits is left.
  EXPECT_EQ(castle.board[kCastlingCell], 0);
}

TEST(ChessRulesMakeMove, EnPassantTakesThePawnBeside) {
  TestPosition position = positionFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  CHESSMOVE move = legalMove(position.board, kWhite, "e5d6");
  EXPECT_EQ(eMakeMove(move, position.board), kBlack | kPawn);
  // The captured pawn stands on d5, not on the target square d6, so unmaking needs this square to
  // put it back in the right place.
  EXPECT_EQ(move.capturedSquare, squareFromName("d5"));
  EXPECT_EQ(position.board[squareFromName("d5")], 0);
}

TEST(ChessRulesMakeMove, MovesThatCannotBePlayedChangeNothing) {
  Board88Type board;
  eSetupInitialBoard(board);
  const Board88Type before = board;
  struct Case {
    const char* name;
    std::uint8_t from;
    std::uint8_t to;
    std::uint16_t flags;
  };
  // The numbers are cells: 100 is e2, 84 e3, 112 a1, 96 a2, 4 e8 and 0 a8. The last two cases
  // would lead outside the 128 cells: a queen-side rook stands two squares beyond the king's
  // target, here cell -2, and the pawn taken by white en passant stands 16 cells after the target,
  // here 0x70 + 16 = 128.
  const Case cases[] = {
      {"same squares", 100, 100, 0},
      {"to square off the board", 100, 0x88, 0},
      {"from square beyond the board", 0xF4, 100, 0},
      {"illegal mark", 100, 84, moveflags::kIllegal},
      {"castling flags on a pawn move", 112, 96, moveflags::kCastleQueenSide},
      {"castling flags toward the board's corner", 4, 0, moveflags::kCastleQueenSide},
      {"en passant flags on the first rank", 0x71, 0x70, moveflags::kEnPassant | moveflags::kCapture},
  };
  for (const Case& c : cases) {
    CHESSMOVE move{};
    move.from = c.from;
    move.to = c.to;
    move.flags = c.flags;
    EXPECT_EQ(eMakeMove(move, board), 0) << c.name;
    // Unmaking a refused move must change nothing either, so a caller can pair the two calls
    // without looking at the result.
    eUnMakeMove(move, board);
    EXPECT_EQ(std::memcmp(board.cell, before.cell, 128), 0) << c.name;
  }
}

TEST(ChessRulesSignature, TableAndPlacementOnly) {
  std::set<std::uint32_t> distinct(aPArray.begin(), aPArray.end());
  // 768 is 12 blocks of 64 entries, one block for each kind and colour and one entry for each
  // square. Equal entries would let different placements cancel out more easily.
  EXPECT_EQ(distinct.size(), 768u);
  for (std::uint32_t value : aPArray) EXPECT_LT(value, 0x80000000u);

  TestPosition start = positionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const std::uint32_t initial = eRepeatSignature(start.board);
  EXPECT_EQ(initial, aPArray[64 * kRook + 56] ^ eRepeatSignature(start.board) ^ aPArray[64 * kRook + 56]);
  playMoves(start, {"g1f3", "g8f6", "f3g1", "f6g8"});
  // Both knights have gone out and back, so the placement is the initial one again, and so is the
  // signature.
  EXPECT_EQ(eRepeatSignature(start.board), initial);
  // Rights and the double advance do not enter the signature; code that needs them to tell
  // positions apart has to compare them separately.
  start.board[kCastlingCell] = 0;
  start.board[kEnPassantCell] = 0x34;
  EXPECT_EQ(eRepeatSignature(start.board), initial);
  playMoves(start, {"e2e4"});
  EXPECT_NE(eRepeatSignature(start.board), initial);

  Board88Type single;
  eInitializeBoard(single);
  single[squareFromName("a1")] = kBlack | kKnight;  // block 4 + 6, row 7, file 0
  // The index is 64 * 10 + 8 * 7 + 0 = 696.
  EXPECT_EQ(eRepeatSignature(single), aPArray[64 * 10 + 56]);

  const TestPosition busy = positionFromFen(kKiwipete);
  std::uint32_t expected = 0;
  for (int square = 0; square < 120; ++square) {
    const std::uint8_t piece = busy.board[square];
    // An empty cell has to be skipped, since its value 0 would otherwise bring in a table entry of
    // its own.
    if (!onBoard(square) || !piece) continue;
    const int block = (piece & kKindMask) + ((piece & kColourMask) == kBlack ? 6 : 0);
    expected ^= aPArray[static_cast<std::size_t>(64 * block + 8 * rowOf(square) + fileOf(square))];
  }
  EXPECT_EQ(eRepeatSignature(busy.board), expected);
}

TEST(ChessRulesAttacks, KingInDangerAndThreatCount) {
  const TestPosition position = positionFromFen("4k3/8/8/8/4q3/8/4R3/4K3 w - - 0 1");
  EXPECT_EQ(eKingInDanger(position.board, kWhite), 0);  // the rook shields
  EXPECT_EQ(eKingInDanger(position.board, kBlack), 0);
  const TestPosition checked = positionFromFen("4k3/8/8/8/7b/8/8/4K3 w - - 0 1");
  // The bishop reaches e1 over the empty squares g3 and f2.
  EXPECT_EQ(eKingInDanger(checked.board, kWhite), 1);
  const TestPosition pawn = positionFromFen("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
  // Black pawns capture towards rank 1, so d2 attacks e1. With the king on e3 the pawn has already
  // passed it and gives no check.
  EXPECT_EQ(eKingInDanger(pawn.board, kWhite), 1);
  const TestPosition pawnBehind = positionFromFen("4k3/8/8/8/8/4K3/3p4/8 w - - 0 1");
  EXPECT_EQ(eKingInDanger(pawnBehind.board, kWhite), 0);
  const TestPosition kingless = positionFromFen("8/8/8/8/8/8/8/3r4 w - - 0 1");
  // A missing king is stored as 255, which must not be used as a square to look up.
  EXPECT_EQ(eKingInDanger(kingless.board, kWhite), 0);

  // d4 is attacked along the d-file by a queen with a rook behind her, by a
  // bishop behind a pawn on the diagonal; d3 by the knight alone.
  const TestPosition battery = positionFromFen("3r4/3q4/8/8/8/4P3/5B2/2N1K3 w - - 0 1");
  const int d4 = squareFromName("d4");
  std::uint8_t last = 0;
  // The rook on d8 counts through the queen on d7, as both could take part in an exchange on d4.
  // last is the attacker found last, here the rook.
  EXPECT_EQ(eSquareThreatCount(battery.board, d4, kBlack, 100, &last), 2);
  EXPECT_EQ(last, squareFromName("d8"));
  EXPECT_EQ(eSquareThreatCount(battery.board, d4, kWhite, 100, &last), 2);
  EXPECT_EQ(eSquareThreatCount(battery.board, squareFromName("d3"), kWhite, 100, &last), 1);
  // The fourth argument limits the count: with 1 the search ends at the queen and does not reach
  // the rook behind her.
  EXPECT_EQ(eSquareThreatCount(battery.board, d4, kBlack, 1, &last), 1);
  EXPECT_EQ(last, squareFromName("d7"));
  EXPECT_EQ(eSquareThreatCount(battery.board, squareFromName("h5"), kBlack, 100, &last), 0);
  // Without an attacker last is set to 255, replacing the d7 left by the previous call.
  EXPECT_EQ(last, 255);
}

TEST(ChessRulesLists, FindMoveInList) {
  Board88Type board;
  eSetupInitialBoard(board);
  const std::vector<CHESSMOVE> moves = legalMoves(board, kWhite);
  const int count = static_cast<int>(moves.size());
  CHESSMOVE knight{};
  knight.from = static_cast<std::uint8_t>(squareFromName("g1"));
  knight.to = static_cast<std::uint8_t>(squareFromName("f3"));
  knight.flags = moveflags::kCapture;  // flags other than the promotion kind are ignored
  // g1f3 is the last of the 20 moves, so its index is 19.
  EXPECT_EQ(eFindMoveInList(knight, moves.data(), count), count - 1);
  CHESSMOVE castle{};
  castle.from = 116;
  castle.to = 118;
  castle.flags = moveflags::kCastleKingSide;
  // A castling move that is not in the list gives count, and another absent move gives 65535.
  // Neither is a valid index, so a caller has to test for both.
  EXPECT_EQ(eFindMoveInList(castle, moves.data(), count), count);
  knight.to = static_cast<std::uint8_t>(squareFromName("e2"));
  EXPECT_EQ(eFindMoveInList(knight, moves.data(), count), 65535);

  // Both copies keep the same squares, so only the promotion kind can tell them apart.
  CHESSMOVE queen = knight;
  queen.flags = moveflags::kPromotion | kQueen;
  CHESSMOVE rook = knight;
  rook.flags = moveflags::kPromotion | kRook;
  EXPECT_EQ(eMovesMatch(queen, rook), 0);
  EXPECT_EQ(eMovesMatch(queen, queen), 1);
}

TEST(ChessRulesLists, ValidateMoveFlagsCompletesAndStopsAtTheFirstIllegalMove) {
  Board88Type board;
  eSetupInitialBoard(board);
  const char* line[] = {"e2e4", "f7f6", "d2d4", "g7g5", "d1h5", "e8e7", "a2a3"};
  std::vector<CHESSMOVE> moves;
  for (const char* text : line) {
    CHESSMOVE move{};
    move.from = static_cast<std::uint8_t>(squareFromName(text));
    move.to = static_cast<std::uint8_t>(squareFromName(text + 2));
    // An entry value that validation has to replace; where it survives, the move was not reached.
    move.flags = 0x0100;  // wrong on purpose
    moves.push_back(move);
  }
  const Board88Type before = board;
  eValidateMoveFlags(board, kWhite, moves.data(), static_cast<int>(moves.size()));
  // The line is followed from this board, yet the caller's board must be the same afterwards.
  EXPECT_EQ(std::memcmp(board.cell, before.cell, 128), 0);
  EXPECT_EQ(moves[0].flags, 0);
  // After f7f6 and g7g5 the queen on h5 has an open diagonal to e8, and this is mate. The next
  // move, e8e7, therefore gets kIllegal, and a2a3 after it keeps its 0x0100.
  EXPECT_EQ(moves[4].flags, moveflags::kCheck | moveflags::kMate);
  EXPECT_EQ(moves[5].flags, moveflags::kIllegal);
  EXPECT_EQ(moves[6].flags, 0x0100);
}

TEST(ChessRulesLists, BoardsMatchComparesSquaresAndMoveCounts) {
  const TestPosition rights = positionFromFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  const TestPosition noRights = positionFromFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
  // The squares are equal, but the rights give white two castling moves more, so the move counts
  // differ.
  EXPECT_EQ(eBoardsMatch(rights.board, noRights.board, kWhite), 0);
  // Black's moves do not depend on white's rights.
  EXPECT_EQ(eBoardsMatch(rights.board, noRights.board, kBlack), 1);
  const TestPosition other = positionFromFen("4k3/8/8/8/8/8/8/R3K1R1 w - - 0 1");
  // Here the move counts of black agree, and the rook on g1 instead of h1 makes the difference.
  EXPECT_EQ(eBoardsMatch(noRights.board, other.board, kBlack), 0);
}

TEST(ChessRulesGeometry, DirectionDistanceHomeSquaresHistogram) {
  const int e4 = squareFromName("e4");
  // A square compared with itself gives 2, the same code as h4 on its rank, so the code alone does
  // not show that two squares differ.
  EXPECT_EQ(eSquareDirection(e4, e4), 2);
  EXPECT_EQ(eSquareDirection(e4, squareFromName("e8")), 1);
  EXPECT_EQ(eSquareDirection(e4, squareFromName("h4")), 2);
  // a8 and h1 lie on the same diagonal through e4 but in opposite directions, hence two codes, 8
  // and 6.
  EXPECT_EQ(eSquareDirection(e4, squareFromName("a8")), 8);
  EXPECT_EQ(eSquareDirection(e4, squareFromName("h1")), 6);
  EXPECT_EQ(eSquareDirection(e4, squareFromName("f6")), 0);  // a knight's relation
  // The third argument is a direction code like those above; 1 leads from e4 to e8 in four steps.
  EXPECT_EQ(eSquareDistance(e4, squareFromName("e8"), 1), 4);
  EXPECT_EQ(eSquareDistance(e4, squareFromName("b1"), 7), 3);

  EXPECT_EQ(eOnHomeSquare(kWhite | kKnight, squareFromName("g1")), 1);
  EXPECT_EQ(eOnHomeSquare(kWhite | kKnight, squareFromName("c1")), 0);
  EXPECT_EQ(eOnHomeSquare(kBlack | kPawn, squareFromName("c7")), 1);
  // d1 is the home of a queen, but of the white one, so the colour of the piece matters.
  EXPECT_EQ(eOnHomeSquare(kBlack | kQueen, squareFromName("d1")), 0);
  EXPECT_EQ(eOnHomeSquare(0, squareFromName("e1")), 0);

  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t counts[6];
  eGenBoardHistogram(board, kBlack, counts);
  // The six counts run from kKing to kPawn, the kinds in their numeric order.
  EXPECT_EQ(std::vector<int>(counts, counts + 6), (std::vector<int>{1, 1, 2, 2, 2, 8}));
  EXPECT_EQ(eCountNZHistogram(counts), 6);
  const TestPosition bare = positionFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  eGenBoardHistogram(bare.board, kWhite, counts);
  // The array still holds the full set from before, so 2, for king and rook, also shows that the
  // old counts were cleared.
  EXPECT_EQ(eCountNZHistogram(counts), 2);
}

}  // namespace
