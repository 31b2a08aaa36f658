// The prober's entry points for the game's 0x88 board and for the game
// itself: the position's value, and the move an engine player plays from the
// tables.
#include <strings.h>

#include <string>

#include "board88.h"
#include "chess_rules.h"
#include "egtb_probe.h"
#include "game_record.h"
#include "move_notation.h"

namespace {

// The board as FEN text with move number 1, English piece letters.
std::string BoardFen(const Board88Type& board, int side) {
  namespace b = board88;
  static const char kLetters[] = "KQRBNP";
  std::string fen;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const uint8_t cell = board[b::squareAt(row, file)];
      if (!(cell & b::kColourMask)) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = kLetters[(cell & b::kKindMask) % 6];
      fen += (cell & b::kColourMask) == b::kWhite ? letter : static_cast<char>(letter + 32);
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (row < 7) fen += '/';
  }
  fen += side == b::kWhite ? " w " : " b ";
  const uint8_t rights = board[b::kCastlingCell];
  std::string castling;
  if (rights & b::kWhiteKingSide) castling += 'K';
  if (rights & b::kWhiteQueenSide) castling += 'Q';
  if (rights & b::kBlackKingSide) castling += 'k';
  if (rights & b::kBlackQueenSide) castling += 'q';
  fen += castling.empty() ? "-" : castling;
  const int doubled = board[b::kEnPassantCell];
  if (doubled != b::kNoSquare && b::onBoard(doubled) && (board[doubled] & b::kKindMask) == b::kPawn) {
    // The square the pawn passed: behind it as seen from its own side.
    const int passed = doubled + ((board[doubled] & b::kColourMask) == b::kWhite ? 16 : -16);
    fen += ' ';
    fen += static_cast<char>('a' + b::fileOf(passed));
    fen += static_cast<char>('8' - b::rowOf(passed));
  } else {
    fen += " -";
  }
  return fen + " 0 1";
}

int CountMen(const Board88Type& board) {
  int men = 0;
  for (int square = 0; square < 128; ++square)
    if (board88::onBoard(square) && (board[square] & board88::kColourMask)) ++men;
  return men;
}

bool MayUseTables(const tag_GAME* game) {
  const tag_PLAYER* player = gamePlayerOnMove(game);
  return player && player->personality && player->personality->useEndgameTables;
}

// The first root move of the last depth-2 search with the greatest upper
// bound.
int ChosenRootMove() {
  int chosen = 0;
  for (int i = 1; i < EgioRootMoveCount(); ++i)
    if (EgioRootMoveBounds(i).upper > EgioRootMoveBounds(chosen).upper) chosen = i;
  return chosen;
}

// Finds the legal move of the board whose coordinate text (no marks, the
// promotion letter appended) equals text, ignoring case; the notation
// language is English meanwhile.
bool FindLegalMove(const Board88Type& board, std::uint8_t side, const char* text, CHESSMOVE* move) {
  static constexpr PunctuationType kPlainCoordinates{0, 0, 0, 1, 0, 0, 0, 0};
  const int language = eGetNotationLanguage();
  eSetNotationLanguage(kEnglish);
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    char written[kMoveTextSize];
    eNotateSingleMove(board, list, count, i, kCoordinate, kPlainCoordinates, written);
    if (strcasecmp(written, text) == 0) {
      *move = list[i];
      found = true;
    }
  }
  eSetNotationLanguage(language);
  return found;
}

}  // namespace

bool EgioGetPositionValueFromBoard(const Board88Type& board, int side, int32_t* value) {
  *value = 0x7FFFFFFF;
  const int men = CountMen(board);
  if (men > kEgioMaxMen) return false;
  if (men == 2) {
    *value = 0;
    return true;
  }
  return EgioPositionValueFromFen(BoardFen(board, side).c_str(), value);
}

bool EgioGetPositionValue(const tag_GAME* game, int32_t* value) {
  return game && EgioGetPositionValueFromBoard(game->board, game->side, value);
}

bool EgioGetEGDBMove(const tag_GAME* game, CHESSMOVE* move, int32_t* value) {
  if (!game || !MayUseTables(game)) return false;
  cccpos pos;
  if (!EgioImportTablePosition(BoardFen(game->board, game->side).c_str(), &pos)) return false;
  tag_fatvalue bounds;
  if (!DemoSearch(&pos, 1, &bounds)) return false;
  if (bounds.lower != bounds.upper) {
    *value = -1;
    return false;
  }
  *value = bounds.lower;
  if (!DemoSearch(&pos, 2, &bounds) || EgioRootMoveCount() == 0) return false;
  return FindLegalMove(game->board, game->side, EgioRootMoveText(ChosenRootMove()), move);
}
