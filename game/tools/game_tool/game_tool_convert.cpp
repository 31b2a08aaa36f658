// game_tool convert: reads a game file and writes it in the form that the
// output file's extension names.
#include <cstdio>
#include <filesystem>
#include <string>

#include "game_record.h"
#include "game_tool.h"
#include "game_tool_game_files.h"

namespace {

constexpr char kUsage[] =
    "  game_tool convert IN OUT\n"
    "      reads the game of IN and writes it to OUT, each in the form its extension names\n"
    "      (.QVG saved games; .PGN the first game of a PGN file; .FEN a FEN line and .TXT an\n"
    "      ASCII board or a FEN line, written from the game's current position)\n";

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

int convert(const std::string& in, const std::string& out) {
  const GameFileFormat* reading = gameFileFormatOf(in);
  const GameFileFormat* writing = gameFileFormatOf(out);
  if (reading == nullptr || reading->load == nullptr) {
    std::fprintf(stderr, "game_tool: cannot read games from %s (no reader for its extension)\n", in.c_str());
    return kUsageError;
  }
  if (writing == nullptr || writing->save == nullptr) {
    std::fprintf(stderr, "game_tool: cannot write games to %s (no writer for its extension)\n", out.c_str());
    return kUsageError;
  }
  ToolMessages messages;
  const std::string inName = messages.name(in);
  const std::string outName = messages.name(out);
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  if (game == nullptr) {
    std::fprintf(stderr, "game_tool: no memory for a game\n");
    return kFailed;
  }
  int status = 0;
  if (reading->load(inName.c_str(), game) != 1) {
    // The reader has reported every failure but a file that does not open:
    // a missing one, one that may not be read, or what is no regular file
    // (a folder or a FIFO with the extension).
    if (!messages.reported()) {
      std::error_code error;
      const bool other = std::filesystem::exists(in, error) && !std::filesystem::is_regular_file(in, error);
      std::fprintf(stderr, "game_tool: cannot open %s%s\n", in.c_str(), other ? " (it is not a regular file)" : "");
    }
    status = kFailed;
  } else if (const int error = writing->save(outName.c_str(), game)) {
    messages.report(error, outName);
    status = kFailed;
  }
  gameDestroy(game);
  return status;
}

int runConvert(int argc, char** argv) {
  if (argc == 2) return convert(argv[0], argv[1]);
  std::fprintf(stderr, "usage:\n%s", kUsage);
  return kUsageError;
}

const GameToolRegistration registration({"convert", kUsage, runConvert});

}  // namespace
