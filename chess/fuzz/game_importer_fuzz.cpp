// Feeds arbitrary text to the game importer: the first byte chooses the
// protocol flags, the second the notation kind and language, the rest is
// read as lines, game after game, until the input ends or a game fails.
// Every move handed out must be legal in the game's position.
#include <cstring>
#include <string>
#include <vector>

#include "chess_rules.h"
#include "game_importer.h"
#include "move_notation.h"
#include "nla_globals.h"

namespace {

constexpr int kGameLimit = 64;

std::vector<std::string> linesOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back().push_back(static_cast<char>(data[i]));
  }
  return lines;
}

// Replays the handed-out moves on a board of its own.
class MoveChecker {
 public:
  MoveChecker() { restart(); }
  void restart() {
    eSetupInitialBoard(board_);
    side_ = board88::kWhite;
    count_ = 0;
  }
  void add(const CHESSMOVE& move, bool dashMoves) {
    if (++count_ > kImportHistoryLimit) __builtin_trap();
    if (dashMoves) return;  // passes are not handed out, so the sides do not alternate
    CHESSMOVE list[kMoveListCapacity];
    std::uint16_t count = 0;
    eGenerateOnlyLegalMoves(board_, list, count, side_);
    if (eFindMoveInList(move, list, count) >= count) __builtin_trap();
    CHESSMOVE played = move;
    eMakeMove(played, board_);
    side_ ^= board88::kColourMask;
  }

 private:
  Board88Type board_{};
  std::uint8_t side_ = board88::kWhite;
  int count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const bool initialised = (eInitializeNLAGlobals(), true);
  (void)initialised;
  const ImportProtocolType protocol{static_cast<std::uint8_t>(data[0] & 1), static_cast<std::uint8_t>(data[0] >> 1 & 1),
                                    static_cast<std::uint8_t>(data[0] >> 2 & 1),
                                    static_cast<std::uint8_t>(data[0] >> 3 & 1),
                                    static_cast<std::uint8_t>(data[0] >> 4 & 1)};
  const int kind = data[1] % kNotationKindCount;
  const int language = eGetNotationLanguage();
  eSetNotationLanguage((data[1] / kNotationKindCount) % kNotationLanguageCount);

  const std::vector<std::string> lines = linesOf(data + 2, size - 2);
  std::size_t next = 0;
  const ImportGetLine getLine = [&](std::string& line) {
    if (next == lines.size()) return 0;
    line = lines[next++];
    return 1;
  };
  MoveChecker checker;
  const ImportAddMove addMove = [&](const CHESSMOVE& move) { checker.add(move, protocol.dashMoves); };
  const ImportPutComment putComment = [](const char* text) {
    if (std::strlen(text) >= kImportCommentSize) __builtin_trap();
  };
  std::string errorLine;
  for (int game = 0; game < kGameLimit; ++game) {
    ImportHeaderType header;
    std::int16_t error = 0;
    int lineNumber = 0;
    int column = 0;
    checker.restart();
    const int exhausted = eImportGame(kind, header, protocol, game == 0, getLine, putComment, addMove, error,
                                      lineNumber, column, &errorLine);
    if (std::strlen(header.title) >= sizeof header.title) __builtin_trap();
    if (exhausted || error) break;
  }
  eSetNotationLanguage(language);
  return 0;
}
