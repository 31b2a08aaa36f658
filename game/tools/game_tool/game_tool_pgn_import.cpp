// game_tool pgn-import: reads every game of a PGN file through its game
// index, reports the count, the plies and the time taken, and can write each
// game's main line as coordinate moves, one game a line.
#include <chrono>
#include <cstdio>
#include <string>

#include "game_moves.h"
#include "game_record.h"
#include "game_tool.h"
#include "game_tool_game_files.h"
#include "game_services.h"
#include "pgn_import.h"

namespace {

constexpr char kUsage[] =
    "  game_tool pgn-import FILE [--uci OUT]\n"
    "      reads every game of the PGN file FILE and prints \"games N plies P seconds S\";\n"
    "      with --uci, writes each game's main line to OUT in coordinates, one game a line\n";

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// Squares keep the file in the low three bits and the row, counted down from the eighth rank, from
// bit 4 up: 0x64 gives file 4 and row 6, so "e2".
std::string coordinates(const CHESSMOVE& move) {
  std::string text = {static_cast<char>('a' + (move.from & 7)), static_cast<char>('8' - (move.from >> 4)),
                      static_cast<char>('a' + (move.to & 7)), static_cast<char>('8' - (move.to >> 4))};
  // The promotion kind indexes the string directly, so kind 1 appends q and kind 4 appends n;
  // index 0 holds only a filler.
  if (move.flags & moveflags::kPromotion) text += "?qrbn"[move.flags & moveflags::kPromotionKindMask];
  return text;
}

// The main line as one line of coordinate moves; the game ends at its end.
std::string mainLineText(tag_GAME* game, long long& plies) {
  std::string line;
  while (const CHESSMOVE* move = gameMoveForward(game)) {
    if (!line.empty()) line += ' ';
    line += coordinates(*move);
    ++plies;
  }
  return line;
}

int importAll(const std::string& path, std::FILE* uci) {
  ToolMessages messages;
  const std::string name = messages.name(path);
  // Started before the index is built, so the reported seconds cover indexing, importing and any
  // writing of moves.
  const auto started = std::chrono::steady_clock::now();
  int count = 0;
  if (const int error = PrepMultiplePGNFileForImportAllAtOnce(name.c_str(), &count)) {
    messages.report(kPGNErrorMessageBase + error, name);
    return kFailed;
  }
  long long plies = 0;
  int status = 0;
  for (int n = 0; n < count; ++n) {
    tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
    if (!game) return kFailed;
    // An error here does not end the run: the moves the game does hold are still counted and
    // written, which keeps line n of the output matched to game n, and the failure shows in the
    // exit status. The index counts from 0, the message from 1.
    if (const int error = ImportPGNFromPreppedFile(game, n)) {
      std::fprintf(stderr, "game_tool: game %d: %s\n%s\n", n + 1,
                   gameStringText(kPGNErrorMessageBase + error), PGNLastErrorText().c_str());
      status = kFailed;
    }
    const std::string line = mainLineText(game, plies);
    if (uci) std::fprintf(uci, "%s\n", line.c_str());
    gameDestroy(game);
  }
  DoneWithPreppedPGNFile();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("games %d plies %lld seconds %.3f\n", count, plies, seconds);
  return status;
}

int runPgnImport(int argc, char** argv) {
  // The arguments start after the command's name, so argv[0] is FILE, and --uci is accepted only
  // behind it.
  if (argc != 1 && !(argc == 3 && std::string(argv[1]) == "--uci")) {
    std::fprintf(stderr, "usage:\n%s", kUsage);
    return kUsageError;
  }
  std::FILE* uci = argc == 3 ? std::fopen(argv[2], "w") : nullptr;
  if (argc == 3 && !uci) {
    std::fprintf(stderr, "game_tool: cannot create %s\n", argv[2]);
    return kFailed;
  }
  int status = importAll(argv[0], uci);
  // Buffered text may reach the disk only on closing, so a failed write can first show here and
  // must turn a good status into a failure.
  if (uci && std::fclose(uci) != 0) {
    std::fprintf(stderr, "game_tool: cannot write %s\n", argv[2]);
    status = kFailed;
  }
  return status;
}

const GameToolRegistration registration({"pgn-import", kUsage, runPgnImport});

}  // namespace
