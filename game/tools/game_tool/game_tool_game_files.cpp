/*
 * Maps file extensions to load and save functions and prints the game's failure messages on
 * standard error. Static registrations fill one list during start-up, and gameFileFormatOf
 * searches it. To have failures shown under the user's own path, a caller makes a ToolMessages
 * first, passes the path through its name method and gives the returned name to load or save.
 */
#include "game_tool_game_files.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "CString.h"
#include "game_files.h"
#include "game_services.h"
#include "pgn_export.h"
#include "pgn_import.h"
#include "position_text.h"
#include "game_file_kinds.h"
#include "saved_game.h"

namespace {

std::vector<GameFileFormat>& formats() {
  static std::vector<GameFileFormat> registered;
  return registered;
}

int saveVersion9(const char* name, tag_GAME* game) { return xSaveGame(name, nullptr, game); }

// The first game of a PGN file.
int loadPGN(const char* name, tag_GAME* game) {
  int count = 0;
  int error = PrepMultiplePGNFileForImportAllAtOnce(name, &count);
  // A file with no games counts as an error, since there is no game 0 to import.
  if (error == 0) error = count > 0 ? ImportPGNFromPreppedFile(game, 0) : kPGNErrorNotPrepared;
  // Runs after a failed preparation or import too, so the prepared file is given up on each path.
  DoneWithPreppedPGNFile();
  if (error == 0) return 1;
  gameServices().reportError(kPGNErrorMessageBase + error,
                             std::string(name) + (count > 0 ? "\n" + PGNLastErrorText() : std::string()));
  return 0;
}

int savePGN(const char* name, tag_GAME* game) {
  switch (ExportPGNToFile(name, game, 0, 0)) {
    case kPGNExportDone:
      return 0;
    case kPGNExportCannotOpen:
      return gamestring::kCannotCreateFile;
    default:
      return gamestring::kCannotWriteFile;
  }
}

const GameFileFormatRegistration savedGames({".QVG", LoadGameFile, saveVersion9});
const GameFileFormatRegistration savedGamesOfTheMac({".qvgame", LoadGameFile, saveVersion9});
const GameFileFormatRegistration pgnFiles({".PGN", loadPGN, savePGN});

// Position texts: FEN files, and text files holding an ASCII board or a FEN
// line (told apart by their content); written as FEN or as an ASCII board.
int loadPositionText(const char* name, tag_GAME* game) {
  // The content decides, not the extension: an ASCII board in a .FEN file loads as well.
  const int format = GetGameFileFormat(filekind::kText, name);
  if (format != filekind::kASCIIBoard && format != filekind::kFEN) {
    gameServices().reportError(gamestring::kFileDamaged, name);
    return 0;
  }
  std::uint8_t side = game->startSide;
  int moveNumber = 1;
  if (!ImportBoard(name, &game->startBoard, format, &side, &moveNumber)) return 0;
  game->board = game->startBoard;
  game->startSide = game->side = side;
  // A move number of 0 or below becomes 1 before the unsigned cast, which would turn -1 into
  // 4294967295.
  game->firstMoveNumber = static_cast<std::uint32_t>(moveNumber > 0 ? moveNumber : 1);
  return 1;
}

int saveFEN(const char* name, tag_GAME* game) { return ExportGame(name, game, &game->board, kFileKindFEN); }
int saveASCIIBoard(const char* name, tag_GAME* game) {
  return ExportGame(name, game, &game->board, kFileKindASCIIBoard);
}

const GameFileFormatRegistration fenFiles({".FEN", loadPositionText, saveFEN});
const GameFileFormatRegistration textFiles({".TXT", loadPositionText, saveASCIIBoard});

}  // namespace

class ToolMessages::Services : public ConfigurableGameServices {
 public:
  void reportError(int messageId, const std::string& detail) override {
    std::string shown = detail;
    for (const auto& [gameName, path] : paths) {
      // The search resumes behind the inserted path. With the name "A.PGN" and the path
      // "/x/A.PGN", starting again at the same place would find the name inside the path and never
      // end.
      for (std::size_t at = shown.find(gameName); at != std::string::npos; at = shown.find(gameName, at + path.size()))
        shown.replace(at, gameName.size(), path);
    }
    std::fprintf(stderr, "%s %s.\n", stringResource(messageId).c_str(), shown.c_str());
    reported = true;
  }

  std::map<std::string, std::string> paths;  // by the game's name
  bool reported = false;
};

GameFileFormatRegistration::GameFileFormatRegistration(const GameFileFormat& format) {
  formats().push_back(format);
}

const GameFileFormat* gameFileFormatOf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  // The pointer leads into the list itself, so it stays valid only while no further format is
  // registered.
  for (const GameFileFormat& format : formats())
    if (strcasecmp(format.extension, extension.c_str()) == 0) return &format;
  return nullptr;
}

// Relies on services_ being declared before previous_: members are initialized in that order, and
// setGameServices needs the new object.
ToolMessages::ToolMessages() : services_(new Services), previous_(setGameServices(services_)) {}

ToolMessages::~ToolMessages() {
  // The earlier services go back in first, so the deleted object is no longer the installed one.
  setGameServices(previous_);
  delete services_;
}

std::string ToolMessages::name(const std::string& path) {
  std::string gameName = gameNameOfHostPath(path);
  services_->paths[gameName] = path;
  return gameName;
}

void ToolMessages::report(int code, const std::string& gameName) { services_->reportError(code, gameName); }

bool ToolMessages::reported() const { return services_->reported; }

bool saveGameAtPath(const std::string& path, tag_GAME* game) {
  ToolMessages messages;
  const std::string name = messages.name(path);
  const int error = xSaveGame(name.c_str(), nullptr, game);
  if (error != 0) messages.report(error, name);
  return error == 0;
}
