// The prober's entry points for the game's 0x88 board and for the game
// itself: the position's value, and the move an engine player plays from the
// tables.
#include <strings.h>

#include <string>

#include "board88.h"
#include "chess_rules.h"
#include "egtb_probe.h"
#include "forsythe_writer.h"
#include "game_and_player_records.h"
#include "move_notation.h"

namespace {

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
  return EgioPositionValueFromFen(eBoardToForsythe(board, static_cast<std::uint8_t>(side), 1).c_str(), value);
}

bool EgioGetPositionValue(const tag_GAME* game, int32_t* value) {
  return game && EgioGetPositionValueFromBoard(game->board, game->side, value);
}

bool EgioGetEGDBMove(const tag_GAME* game, CHESSMOVE* move, int32_t* value) {
  if (!game || !MayUseTables(game)) return false;
  cccpos pos;
  if (!EgioImportTablePosition(eBoardToForsythe(game->board, static_cast<std::uint8_t>(game->side), 1).c_str(), &pos)) return false;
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
