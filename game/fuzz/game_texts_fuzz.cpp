// A game made from the input: a set-up position of any placement (no king,
// two kings, pawns on the back ranks), moves and alternatives chosen among
// the legal ones, tag texts and annotation texts of any bytes, and typed
// keys. The status judgements run on it, and its PGN and text move lists
// must keep their shape: PGN lines of at most 72 characters unless one word
// is longer, comments that open and close in turn, tag values that end at
// their closing quote, and move-list lines of bounded length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "chess_rules.h"
#include "game_info.h"
#include "game_moves.h"
#include "game_notation.h"
#include "game_services.h"
#include "game_status.h"
#include "move_notation.h"
#include "pgn_export.h"
#include "text_move_list.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A text of up to `limit` bytes, ended early by a 0 byte.
  std::string text(std::size_t limit) {
    std::string out;
    while (at_ < size_ && out.size() < limit) {
      const char c = static_cast<char>(data_[at_++]);
      if (c == '\0') break;
      out += c;
    }
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr std::uint8_t kPieces[] = {0,    0,    0,    0x10, 0x11, 0x12, 0x13, 0x14,
                                    0x15, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25};

Board88Type setUpBoard(Input& input) {
  Board88Type board;
  if (input.byte() % 2 == 0) {
    eSetupInitialBoard(board);
    return board;
  }
  eInitializeBoard(board);
  for (int square = 0; square < 64; ++square)
    board[board88::squareAt(square / 8, square % 8)] = kPieces[input.byte() % sizeof kPieces];
  eCharacterizeBoard(board);
  return board;
}

bool addLegalMove(tag_GAME* game, std::uint8_t choice, bool alternative) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(game->board, list, count, game->side);
  if (count == 0) return false;
  CHESSMOVE move = list[choice % count];
  return alternative ? gameMoveAddAppended(game, &move) != 0 : gameMoveAdd(game, &move) != nullptr;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// PGN: line width, comments that open and close in turn, tag values that
// end at their closing quote.
void checkPGN(const std::string& pgn) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = pgn.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line(pgn.data() + start, end - start);
    if (!line.empty() && line.front() == '[') {
      const std::size_t open = line.find('"');
      std::size_t close = open + 1;
      while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
      check(open != std::string_view::npos && close + 2 == line.size() && line.substr(close) == "\"]");
      continue;
    }
    check(line.size() <= 72 || line.find(' ', 1) == std::string_view::npos);
    check(line.empty() || line.front() != '%');
    for (char c : line) {
      if (c == '{') check(++depth == 1);
      if (c == '}') check(--depth == 0);
    }
  }
  check(depth == 0 && start == pgn.size());
}

void checkMoveList(const std::string& text) {
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string_view line(text.data() + start, end - start);
    check(line.find_first_of("\r\n") == std::string_view::npos);
    if (line.empty() || line.front() != '[') check(line.size() <= 160);
  }
  check(start == text.size());
}

// Keys are typed while a room is shown.
class RoomServices : public ConfigurableGameServices {
 public:
  int roomMode() override { return roommode::kGame; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  RoomServices services;
  ScopedGameServices installed(services);
  const Board88Type board = setUpBoard(input);
  const std::uint8_t side = input.byte() % 2 ? board88::kBlack : board88::kWhite;
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, &board, nullptr, side, input.byte(), 0);
  if (game == nullptr) return 0;
  gameStatusBoardIllegal(&board);
  setGameInfoEvent(game, input.text(80).c_str());
  setGameInfoDate(game, input.text(24).c_str());
  std::strncpy(game->white.name, input.text(300).c_str(), sizeof game->white.name - 1);
  setGameInfoAnnotation(game, input.text(400).c_str());
  const int moves = input.byte() % 24;
  for (int i = 0; i < moves; ++i) {
    const std::uint8_t choice = input.byte();
    if (choice % 7 == 0) gameMoveBack(game);
    if (!addLegalMove(game, input.byte(), choice % 5 == 0)) break;
    if (choice % 3 == 0) MVaddAnno(gameMoveGetLast(game), input.text(choice % 2 ? 300 : 3000).c_str(), 0);
  }
  game->result = gameStatus(game);
  gameStatusDrawCheck(game, 1);
  char typed[16] = "";
  int status = 0;
  CHESSMOVE move;
  services.notationKind = input.byte() % kNotationKindCount;
  for (int i = 0; i < 4; ++i) gameStatusCharCompletesMove(game, input.byte(), typed, sizeof typed, &status, &move);
  gameStatusQuickEntryMove(&move, game, input.byte() & 0x77);

  std::string pgn;
  ExportPGNToString(pgn, game, 0, 1);
  checkPGN(pgn);
  std::string list;
  for (int layout = 0; layout < 3; ++layout) {
    GenerateASCIIMoveList(game, list, layout == 1, layout == 2, 0);
    checkMoveList(list);
  }
  char ascii[kASCIIBoardSize];
  ASCIIFromBoard(&game->board, ascii);
  char fen[kForsytheTextSize];
  BoardToForsythe(&game->board, game->side, gameForsytheMoveNumber(game), fen, sizeof fen, 1);
  SizeofMoveList(game, 0);
  ConvertAnnotationToResult(game, game->moveList);
  gameDestroy(game);
  return 0;
}
