/*
 * Makes positions for memory drills and judges the answers. The level sets how many men or
 * half-moves a drill has; the position is then either drawn at random or taken from a random game
 * of a PGN file. Both ways draw again until a result fits or the allowed draws run out, and then
 * leave a message in the error text. The caller supplies the source of random numbers, where
 * random(n) must give 0 to n - 1, and later passes the same position to judgeMemoryAnswer.
 */
#include "memory_drills.h"

#include <array>
#include <memory>

#include "chess_rules.h"
#include "game_moves.h"
#include "game_record.h"
#include "game_status.h"
#include "pgn_game_index.h"
#include "pgn_import.h"
#include "teaching_services.h"

using namespace board88;

namespace {

constexpr int kRightText = 430;
constexpr int kEmptySquareText = 435;
constexpr int kWrongManText = 436;
constexpr int kWrongSideText = 437;
constexpr int kWrongHeadingText = 438;
constexpr int kWhiteText = 10105;
constexpr int kBlackText = 10106;
constexpr int kKindNameText = 162;  // + kind, king 0 to pawn 5

// The most men of each kind a colour may have in a random position (a
// king and pawns are placed apart).
constexpr std::array<int, 6> kMostOfKind = {0, 1, 2, 1, 2, 99};

constexpr std::uint32_t kMemoryGameFlags = 0x30004000;

// The board has 128 cells of which only 64 are squares, so each index is checked with onBoard
// before it is counted.
int menOnBoard(const Board88Type& board) {
  int men = 0;
  for (int square = 0; square < 128; ++square)
    if (onBoard(square) && board[square] != 0) ++men;
  return men;
}

// Gathers the empty squares of the rows, both ends included, and draws once among them, so an
// occupied square is never hit and no retry is needed. With no empty square the board is
// unchanged.
int placeRandomly(Board88Type& board, std::uint8_t piece, int firstRow, int lastRow, const DrillRandom& random) {
  std::array<int, 64> empty{};
  int count = 0;
  for (int row = firstRow; row <= lastRow; ++row)
    for (int file = 0; file < 8; ++file)
      if (board[squareAt(row, file)] == 0) empty[count++] = squareAt(row, file);
  if (count == 0) return kNoSquare;
  const int square = empty[random(count)];
  board[square] = piece;
  // The board also keeps each king's square in a cell of its own, which has to agree with the man
  // just placed.
  if ((piece & kKindMask) == kKing) board[kingCell(piece & kColourMask)] = static_cast<std::uint8_t>(square);
  return square;
}

// One draw of a random position; false when it is not valid.
bool drawRandomPosition(int men, const DrillRandom& random, MemoryPosition& position) {
  Board88Type& board = position.board;
  eInitializeBoard(board);
  placeRandomly(board, kWhite | kKing, 0, 7, random);
  placeRandomly(board, kBlack | kKing, 0, 7, random);
  placeRandomly(board, kWhite | kPawn, 1, 6, random);
  placeRandomly(board, kBlack | kPawn, 1, 6, random);
  std::array<std::array<int, 6>, 2> placed{};
  for (int count = 4; count < men; ++count) {
    std::uint8_t colour = 0;
    int kind = 0;
    do {  // a colour has room for six pieces and any number of pawns
      colour = random(2) != 0 ? kWhite : kBlack;
      // Gives kinds 1 to 5, so a second king is never drawn. The loop comes to an end because the
      // limit for pawns is far above the number of men asked for.
      kind = random(5) + 1;
    } while (placed[colour == kWhite][kind] >= kMostOfKind[kind]);
    ++placed[colour == kWhite][kind];
    placeRandomly(board, static_cast<std::uint8_t>(colour | kind), 0, 7, random);
  }
  if (gameStatusBoardIllegal(&board) != 0) return false;
  position.side = random(2) != 0 ? kWhite : kBlack;
  // The colour mask turns the side into the other colour: the side that has just moved may not
  // have its king in danger.
  return !eKingInDanger(board, position.side ^ kColourMask);
}

// Lets OwnedGame destroy its game on each way out, including an import that fails halfway.
struct GameDeleter {
  void operator()(tag_GAME* game) const { gameDestroy(game); }
};
using OwnedGame = std::unique_ptr<tag_GAME, GameDeleter>;

// The prepared classic-games file, released again when done.
class PreparedGames {
 public:
  PreparedGames(const std::string& path, std::string& error) {
    const int result = PrepMultiplePGNFileForImportAllAtOnce(path.c_str(), &count_);
    if (result != 0) error = path + ": the games file cannot be read (error " + std::to_string(result) + ")";
    else if (count_ <= 0) error = path + ": the games file holds no game";
    // A failed read may have left a number behind; 0 makes positionFromGames stop before it draws
    // a game.
    if (result != 0) count_ = 0;
  }
  ~PreparedGames() { DoneWithPreppedPGNFile(); }
  PreparedGames(const PreparedGames&) = delete;
  PreparedGames& operator=(const PreparedGames&) = delete;

  int count() const { return count_; }
  // A random game of the file at its start; null when it does not read.
  OwnedGame randomGame(const DrillRandom& random) const {
    // A game that cannot be created or imported gives null, which uses up one draw but does not
    // end the search.
    OwnedGame game(gameCreate(kMemoryGameFlags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kWhite, 1, 0));
    if (!game || ImportPGNFromPreppedFile(game.get(), random(count_)) != 0) return nullptr;
    gameMoveNth(game.get(), 0);
    return game;
  }

 private:
  int count_ = 0;
};

// Draws games of the file until take finds its position in one.
template <typename Take>
bool positionFromGames(const std::string& pgnPath, const DrillRandom& random, const std::string& wanted,
                       std::string& error, Take take) {
  PreparedGames games(pgnPath, error);
  if (games.count() == 0) return false;
  for (int draw = 0; draw < memorydrill::kGameDraws; ++draw) {
    OwnedGame game = games.randomGame(random);
    if (game && take(game.get())) return true;
  }
  error = pgnPath + ": no game with " + wanted + " was found in " + std::to_string(memorydrill::kGameDraws) + " draws";
  return false;
}

std::string colourWord(std::uint8_t colour) {
  return teachingServices().text(colour == kWhite ? kWhiteText : kBlackText);
}

}  // namespace

namespace {

// The fewest and the number of choices of a drill size, by level 1 to 3.
struct LevelRange {
  int fewest;
  int choices;
};
// Level 1 gives 4 to 6 men, level 2 gives 7 to 12 and level 3 gives 13 to 24.
constexpr LevelRange kMenByLevel[memorydrill::kLevels] = {{4, 3}, {7, 6}, {13, 12}};
// The levels give 3 to 5, 6 to 10 and 11 to 32 half-moves.
constexpr LevelRange kHalfMovesByLevel[memorydrill::kLevels] = {{3, 3}, {6, 5}, {11, 22}};

int drawForLevel(const LevelRange (&ranges)[memorydrill::kLevels], int level, const DrillRandom& random) {
  // No valid level can give 0, since the smallest range starts at 3, so callers take 0 as the sign
  // of a bad level.
  if (level < 1 || level > memorydrill::kLevels) return 0;
  const LevelRange& range = ranges[level - 1];
  return range.fewest + random(range.choices);
}

}  // namespace

int memoryMenForLevel(int level, const DrillRandom& random) { return drawForLevel(kMenByLevel, level, random); }

int blindfoldHalfMovesForLevel(int level, const DrillRandom& random) {
  return drawForLevel(kHalfMovesByLevel, level, random);
}

bool randomMemoryPosition(int men, const DrillRandom& random, MemoryPosition& position, std::string& error) {
  // Four is the least because drawRandomPosition sets two kings and two pawns before it looks at
  // the number.
  if (men < 4 || men > memorydrill::kMostRandomMen) {
    error = "a random position holds 4 to 9 men, not " + std::to_string(men);
    return false;
  }
  for (int draw = 0; draw < memorydrill::kPositionDraws; ++draw)
    if (drawRandomPosition(men, random, position)) return true;
  error = "no valid random position of " + std::to_string(men) + " men was found";
  return false;
}

bool classicGameMemoryPosition(const std::string& pgnPath, int men, const DrillRandom& random,
                               MemoryPosition& position, std::string& error) {
  return positionFromGames(pgnPath, random, "a position of " + std::to_string(men) + " men", error,
                           [&](tag_GAME* game) {
                             // Moves through the game from its start and stops at the first
                             // position with the wanted number of men. A game that never has that
                             // number returns false and another is drawn.
                             while (gameMoveForward(game)) {
                               if (menOnBoard(game->board) != men) continue;
                               gameMoveForward(game);
                               position.board = game->board;
                               position.side = game->side;
                               return true;
                             }
                             return false;
                           });
}

bool positionMemoryDrill(int level, const std::string& pgnPath, const DrillRandom& random, MemoryPosition& position,
                         std::string& error) {
  const int men = memoryMenForLevel(level, random);
  if (men == 0) {
    error = "memory drill level " + std::to_string(level) + " is not one of 1 to 3";
    return false;
  }
  // Small numbers of men are drawn at random and never touch the games file; only larger ones need
  // pgnPath.
  if (men > memorydrill::kMostRandomMen) return classicGameMemoryPosition(pgnPath, men, random, position, error);
  return randomMemoryPosition(men, random, position, error);
}

bool blindfoldMemoryDrill(int level, const std::string& pgnPath, const DrillRandom& random, MemoryPosition& position,
                          std::string& error) {
  const int halfMoves = blindfoldHalfMovesForLevel(level, random);
  if (halfMoves == 0) {
    error = "memory drill level " + std::to_string(level) + " is not one of 1 to 3";
    return false;
  }
  return positionFromGames(pgnPath, random, std::to_string(halfMoves) + " half-moves", error, [&](tag_GAME* game) {
    // A game that is too short is passed over, so the loop below always has enough moves to play.
    if (gameMoveCount(game) < halfMoves) return false;
    for (int i = 0; i < halfMoves; ++i) gameMoveForward(game);
    position.board = game->board;
    position.side = game->side;
    return true;
  });
}

// Compares square by square and adds a line for each difference, then one for a wrong side to
// move. Only real squares are read, so the other cells of the two boards may differ.
MemoryJudgement judgeMemoryAnswer(const MemoryPosition& remembered, const Board88Type& answer, std::uint8_t side) {
  TeachingServices& services = teachingServices();
  MemoryJudgement judgement;
  std::string lines;
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const int square = squareAt(row, file);
      const std::uint8_t man = remembered.board[square];
      if (answer[square] == man) continue;
      const int fileLetter = 'a' + file;
      // Row 0 is the eighth rank: row 0 and file 0 give a8, row 7 and file 7 give h1.
      const int rankDigit = '8' - row;
      // The line names the man that was remembered, whether the answer left the square empty or
      // put another man there. The other text is for a man on a square that should be empty.
      if (man != 0)
        lines += "\n" + formatText(services.text(kWrongManText), {colourWord(man & kColourMask),
                                                                   services.text(kKindNameText + (man & kKindMask)),
                                                                   fileLetter, rankDigit});
      else
        lines += "\n" + formatText(services.text(kEmptySquareText), {fileLetter, rankDigit});
    }
  }
  if (side != remembered.side) lines += "\n" + formatText(services.text(kWrongSideText), {colourWord(remembered.side)});
  // No lines means no mistake. The report is then the praise alone, and only then is the
  // curriculum told.
  judgement.right = lines.empty();
  judgement.report = judgement.right ? services.text(kRightText) : services.text(kWrongHeadingText) + lines;
  if (judgement.right) services.reportToCurriculum(1);
  return judgement;
}
