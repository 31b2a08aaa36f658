// database_chessjs_compare GAMES COUNT
//
// Reads the COUNT random games of chess.js (lines "game N", "fen FEN", "legal
// ...", "move FROMTO[PROMOTION] SAN") and checks every move's coding: the
// played position equals the chess library's move (squares, castling, en
// passant, side), the quick replay gives the same squares, the check, mate,
// stalemate and capture bits are the library's, and the move text in
// English letters is chess.js's SAN but for the program's own forms ("0-0",
// "ep", no "=", "$", disambiguation by file or rank over pseudo-legal moves).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "chess_rules.h"
#include "move_text_reading.h"
#include "position_coding.h"
#include "../san_forms.h"

namespace {
int failures = 0;

void report(int game, const std::string& move, const std::string& what) {
  if (++failures <= 20) std::cerr << "game " << game << " " << move << ": " << what << "\n";
}

void checkMove(int game, sPosition& position, sPosition& quick, const std::string& coordinates,
               const std::string& san) {
  sMove code;
  CHESSMOVE move;
  if (!parseCoordinateMove(coordinates.c_str(), code) || !findLegalMove(position, code, move))
    return report(game, coordinates, "not a legal move");
  Board88Type board;
  ConvertPosToBoard(board, position);
  CHESSMOVE full[kMoveListCapacity];
  std::uint16_t count = 0, legal = 0;
  const std::uint8_t mover = position.whiteToMove ? board88::kWhite : board88::kBlack;
  eGenerateLegalMoves(board, full, count, legal, mover, 1);
  const std::uint16_t flags = full[eFindMoveInList(move, full, count)].flags;
  eMakeMove(move, board);
  CHESSMOVE replies[kMoveListCapacity];
  std::uint16_t replyCount = 0;
  eGenerateOnlyLegalMoves(board, replies, replyCount, mover ^ board88::kColourMask);
  const bool stalemate = replyCount == 0 && !eKingInDanger(board, mover ^ board88::kColourMask);

  const std::uint8_t info = GetMoveInfo(position, code);
  const std::uint8_t end = info & moveinfo::kEndMask;
  if ((end == moveinfo::kCheck || end == moveinfo::kMate) != ((flags & moveflags::kCheck) != 0) ||
      (end == moveinfo::kMate) != ((flags & moveflags::kMate) != 0) || (end == moveinfo::kStalemate) != stalemate ||
      ((info & moveinfo::kCapture) != 0) != ((flags & moveflags::kCapture) != 0))
    report(game, coordinates, "information bits differ from the library's flags");
  char text[32];
  MoveToText(code, info, text, 0, kEnglishMoveSymbols);
  const std::string ours = sanforms::asSan(text);
  if (ours != san && sanforms::withoutDisambiguation(ours) != sanforms::withoutDisambiguation(san))
    report(game, coordinates, "text " + std::string(text) + " against " + san);
  const bool whiteMoved = position.whiteToMove != 0;
  PlayMove(position, code, info);
  const sPosition expected = ConvertBoardToPos(board, !whiteMoved);
  if (std::memcmp(&position, &expected, sizeof position) != 0) report(game, coordinates, "played position differs");
  quickReplayMove(quick, code, whiteMoved);
  if (std::memcmp(quick.squares, position.squares, 64) != 0) report(game, coordinates, "quick replay differs");
  quick = position;  // the next ply starts from the full position (castling and en passant)
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::cerr << "usage: database_chessjs_compare GAMES COUNT\n", 2;
  std::ifstream in(argv[1]);
  std::string line;
  int game = 0, moves = 0;
  bool started = false;
  sPosition position{}, quick{};
  while (std::getline(in, line)) {
    if (line.rfind("game ", 0) == 0) {
      ++game, started = false;
    } else if (line.rfind("fen ", 0) == 0 && !started) {
      Board88Type board;
      std::uint8_t side = 0;
      int number = 0;
      if (eForsytheToBoard(line.c_str() + 4, board, side, number) != kForsytheOk) return report(game, "", "bad FEN"), 1;
      position = quick = ConvertBoardToPos(board, side == board88::kWhite);
      started = true;
    } else if (line.rfind("move ", 0) == 0) {
      const std::size_t space = line.find(' ', 5);
      checkMove(game, position, quick, line.substr(5, space - 5), line.substr(space + 1));
      ++moves;
    }
  }
  std::cout << game << " games, " << moves << " moves, " << failures << " differences\n";
  return game == std::atoi(argv[2]) && failures == 0 ? 0 : 1;
}
