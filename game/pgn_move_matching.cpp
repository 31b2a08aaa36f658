// Move tokens are read directly first: piece letter, squares and promotion
// select the candidates, and a single candidate is the move. Anything else
// (no candidate, several, or a form that does not read) is settled by
// writing every legal move in the notation's forms and comparing texts.
#include "pgn_move_matching.h"

#include <cstring>

#include "chess_rules.h"
#include "move_notation.h"

namespace {

constexpr std::size_t kTokenKept = 29;

// The token without capture, check and promotion marks and dots, cut before
// an en-passant mark.
std::string cleanToken(const std::string& text) {
  std::string clean;
  for (char c : text) {
    if (std::strchr("xX.=+#", c)) continue;
    if (clean.size() < kTokenKept) clean.push_back(c);
  }
  for (const char* mark : {"ep", "EP"}) {
    const std::size_t at = clean.find(mark);
    if (at != std::string::npos) clean.erase(at);
  }
  return clean;
}

int pieceKindOfLetter(char c, bool anyCase) {
  for (int kind = 0; kind < 6; ++kind) {
    if (ePieceLabel[kind] == c) return kind;
    if (anyCase && ePieceLabel[kind] == (c & ~0x20)) return kind;
  }
  return -1;
}

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

// What a token says of its move.
struct TokenReading {
  int kind = board88::kPawn;
  int to = -1;
  int fromFile = -1;
  int fromRank = -1;
  int promotion = 0;  // kind 1-4, 0 none
  std::uint16_t castle = 0;
};

bool readCastling(const std::string& token, TokenReading& reading) {
  if (token == "O-O" || token == "0-0") reading.castle = moveflags::kCastleKingSide;
  else if (token == "O-O-O" || token == "0-0-0") reading.castle = moveflags::kCastleQueenSide;
  return reading.castle != 0;
}

// A move in coordinates without its piece letter ("g8h6", "e1g1", "e7e8q"):
// the piece is the one on the from-square, and a king's two-square step is
// castling.
void readCoordinates(const Board88Type& board, std::uint8_t side, TokenReading& reading) {
  const int from = board88::squareAt(reading.fromRank, reading.fromFile);
  if ((board[from] & board88::kColourMask) != side) return;
  reading.kind = board[from] & board88::kKindMask;
  const int files = board88::fileOf(reading.to) - reading.fromFile;
  if (reading.kind == board88::kKing && board88::rowOf(reading.to) == reading.fromRank && (files == 2 || files == -2))
    reading.castle = files > 0 ? moveflags::kCastleKingSide : moveflags::kCastleQueenSide;
}

bool readToken(const std::string& token, const Board88Type& board, std::uint8_t side, TokenReading& reading) {
  if (readCastling(token, reading)) return true;
  std::string rest;
  for (char c : token)
    if (c != '-') rest.push_back(c);
  const bool lettered = !rest.empty() && pieceKindOfLetter(rest[0], false) >= 0;
  if (lettered) {
    reading.kind = pieceKindOfLetter(rest[0], false);
    rest.erase(0, 1);
  }
  if (rest.size() >= 3 && !isRank(rest.back())) {
    reading.promotion = pieceKindOfLetter(rest.back(), true);
    if (reading.promotion < board88::kQueen || reading.promotion > board88::kKnight) return false;
    rest.pop_back();
  }
  if (rest.size() < 2 || rest.size() > 4) return false;
  const std::size_t square = rest.size() - 2;
  if (!isFile(rest[square]) || !isRank(rest[square + 1])) return false;
  reading.to = board88::squareAt('8' - rest[square + 1], rest[square] - 'a');
  for (std::size_t i = 0; i < square; ++i) {
    if (isFile(rest[i])) reading.fromFile = rest[i] - 'a';
    else if (isRank(rest[i])) reading.fromRank = '8' - rest[i];
    else return false;
  }
  if (!lettered && reading.fromFile >= 0 && reading.fromRank >= 0) readCoordinates(board, side, reading);
  return true;
}

bool fits(const TokenReading& reading, const Board88Type& board, const CHESSMOVE& move) {
  if (reading.castle) return (move.flags & reading.castle) != 0;
  if (move.to != reading.to || (move.flags & moveflags::kCastle)) return false;
  if ((board[move.from] & board88::kKindMask) != reading.kind) return false;
  if (reading.fromFile >= 0 && board88::fileOf(move.from) != reading.fromFile) return false;
  if (reading.fromRank >= 0 && board88::rowOf(move.from) != reading.fromRank) return false;
  const int promotion = (move.flags & moveflags::kPromotion) ? move.flags & moveflags::kPromotionKindMask : 0;
  return promotion == reading.promotion;
}

// Completes a generated move's flags as the legal-move list has them
// (check, mate); false when the move leaves its own king attacked.
bool completeLegalMove(const Board88Type& board, std::uint8_t side, CHESSMOVE& move) {
  Board88Type work = board;
  CHESSMOVE made = move;
  eMakeMove(made, work);
  if (eKingInDanger(work, side)) return false;
  const std::uint8_t them = side ^ board88::kColourMask;
  if (eKingInDanger(work, them)) {
    move.flags |= moveflags::kCheck;
    if (!eHasLegalMove(work, them)) move.flags |= moveflags::kMate;
  }
  return true;
}

// The one legal move the reading selects among the moves the side can
// make (king safety aside); false when none or several. Only the moves of
// the named kind of piece to the named square are generated; castling, the
// whole list's last moves, is looked for in the whole list.
bool readMatch(const std::string& token, const Board88Type& board, std::uint8_t side, CHESSMOVE& found) {
  TokenReading reading;
  if (!readToken(token, board, side, reading)) return false;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0, legalCount = 0;
  if (reading.castle) eGenerateLegalMoves(board, list, count, legalCount, side, 0);
  else eGenerateMovesTo(board, side, reading.kind, reading.to, list, count);
  int matches = 0;
  for (int i = 0; i < count; ++i) {
    CHESSMOVE candidate = list[i];
    if (!fits(reading, board, candidate) || !completeLegalMove(board, side, candidate)) continue;
    if (++matches > 1) return false;
    found = candidate;
  }
  return matches == 1;
}

// Every legal move written in short algebraic notation, least level first,
// then its levels 2 to 4, compared with the token.
int writtenMatch(const std::string& token, const Board88Type& board, const CHESSMOVE* list, int count) {
  PunctuationType punctuation = DefaultPunctuation[kShortAlgebraic];
  punctuation.castling = token.find("0-0") != std::string::npos ? 2 : 1;
  char text[kMoveTextSize];
  for (int i = 0; i < count; ++i) {
    eNotateSingleMove(board, list, count, i, kShortAlgebraic, punctuation, text);
    if (cleanToken(text) == token) return i;
  }
  for (int level = 2; level <= 4; ++level) {
    for (int i = 0; i < count; ++i) {
      eNotateSpecMove(board, list, i, kShortAlgebraic, punctuation, level, text);
      if (text[0] && cleanToken(text) == token) return i;
    }
  }
  return -1;
}

}  // namespace

bool MatchPGNMoveToken(const std::string& text, const Board88Type& board, std::uint8_t side, CHESSMOVE& move) {
  const std::string token = cleanToken(text);
  if (token.empty()) return false;
  if (!readMatch(token, board, side, move)) {
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board, list, count, side);
    const int found = writtenMatch(token, board, list, count);
    if (found < 0) return false;
    move = list[found];
  }
  std::memset(move.annotations, 0, sizeof move.annotations);
  return true;
}
