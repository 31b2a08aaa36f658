// The open and save commands.
#include "game_open_save.h"

#include <algorithm>
#include <cstdio>

#include "CDateTime.h"
#include "game_file_kinds.h"
#include "game_files.h"
#include "game_services.h"
#include "pgn_export.h"
#include "position_text.h"
#include "saved_game.h"
#include "text_move_list.h"

namespace {

// The file to open with its kind and format; false when the user cancelled.
bool fileToOpen(const char* name, std::string& file, int& kind, int& format) {
  // A waiting document that exists wins over the caller's name, and the user is asked only when
  // there is neither. The chooser supplies kind and format itself; otherwise both are worked out
  // from the file.
  GameServices& services = gameServices();
  const std::string document = services.documentToOpen();
  if (!document.empty() && gameFileFacts(document).exists) file = document;
  else if (name) file = name;
  else {
    kind = filekind::kSavedGame;
    return services.chooseGameFile(false, file, kind, format);
  }
  kind = GetGameFileType(filekind::kUnknown, file);
  format = GetGameFileFormat(filekind::kUnknown, file);
  return true;
}

// An unknown kind counts as text, which leaves the decision to the file's format in loadByKind.
bool isTextKind(int kind) {
  return kind == filekind::kUnknown || kind == filekind::kText || kind == filekind::kASCIIBoard ||
         kind == filekind::kFEN;
}

// A saved game, or a PGN file handed to the game-list window (false then).
bool loadGameFile(const std::string& file, tag_GAME* game) {
  // The false answer makes gameLoad destroy the game it had created, since the list window takes
  // over from here.
  if (GetDirFileType(file) == listingkind::kPGN) {
    gameServices().openPGNGameList(file);
    return false;
  }
  if (!LoadGameFile(file.c_str(), game)) return false;
  if (game->result == -1) ConvertAnnotationToResult(game, game->moveList);
  return true;
}

bool loadPositionText(const std::string& file, int format, tag_GAME* game) {
  Board88Type board{};
  // Side and move number go in with the game's present values and are handed to ImportBoard by
  // address. The game itself is changed only after the import succeeded.
  std::uint8_t side = game->startSide;
  int moveNumber = static_cast<int>(game->firstMoveNumber);
  if (!ImportBoard(file.c_str(), &board, format, &side, &moveNumber)) return false;
  game->startBoard = board;
  // No moves have been made yet, so the start position and the current one are the same.
  game->board = board;
  game->firstMoveNumber = static_cast<std::uint32_t>(moveNumber > 0 ? moveNumber : 1);
  game->startSide = game->side = side;
  // An answer of 0 keeps the side the import left.
  if (const std::uint8_t chosen = gameServices().askSideToMove(board.cell, side)) game->startSide = game->side = chosen;
  return true;
}

bool loadByKind(const std::string& file, int kind, int format, tag_GAME* game) {
  // The format can overrule a text kind: a file of kind kText whose format is kPGN is loaded as a
  // game, not as a position.
  const bool savedOrPGN = kind == filekind::kSavedGame || kind == filekind::kPGN ||
                          (isTextKind(kind) && (format == filekind::kSavedGame || format == filekind::kPGN));
  if (savedOrPGN) return loadGameFile(file, game);
  if (isTextKind(kind) && (format == filekind::kASCIIBoard || format == filekind::kFEN))
    return loadPositionText(file, format, game);
  return false;
}

// How an existing file is written over.
enum class Overwrite { kReplace, kAppend, kCancel, kAskAgain };

// For a PGN file, yes appends, no replaces and cancel gives up the save. For other kinds there is
// no appending, and no leads back to the file chooser.
Overwrite askOverwrite(const std::string& file, int kind) {
  GameServices& services = gameServices();
  if (kind == filekind::kPGN) {
    char question[600];
    // The string resource is itself the format and takes the file name as its one argument; a
    // question too long for the buffer is cut.
    std::snprintf(question, sizeof question, services.stringResource(gamestring::kAppendToPGNQuestion).c_str(),
                  file.c_str());
    const int answer = services.askYesNoCancel(question);
    if (answer == kAnswerCancel) return Overwrite::kCancel;
    return answer == kAnswerYes ? Overwrite::kAppend : Overwrite::kReplace;
  }
  const std::string question = services.stringResource(gamestring::kReplaceFileQuestion) + " \"" + file + "\"?";
  return services.askYesNo(question) ? Overwrite::kReplace : Overwrite::kAskAgain;
}

// The name and kind to save under; false when the user cancelled.
bool fileToSave(tag_GAME* game, std::string& file, int& kind, bool& append) {
  file = gameDefaultSaveName(game);
  for (;;) {
    int format = 0;
    // The kind is reset on each round, while file keeps the name chosen last.
    kind = filekind::kSavedGame;
    if (!gameServices().chooseGameFile(true, file, kind, format)) return false;
    // A new file leaves append as the caller set it, which is false in gameSave.
    if (!gameFileFacts(file).exists) return true;
    const Overwrite overwrite = askOverwrite(file, kind);
    if (overwrite == Overwrite::kCancel) return false;
    if (overwrite == Overwrite::kAskAgain) continue;
    append = overwrite == Overwrite::kAppend;
    return true;
  }
}

// Writes the game in the kind's form: 0, or the number of the failure's
// message; -1 when the user cancelled the annotation question.
int writeByKind(const std::string& file, int kind, bool append, tag_GAME* game) {
  if (kind == filekind::kPGN) {
    // Asked before the export starts, so cancelling leaves an existing file untouched.
    const int annotation = gameServices().askAnnotationType();
    if (annotation == kAnnotationCancelled) return -1;
    const int error = ExportPGNToFile(file.c_str(), game, append ? 1 : 0, annotation);
    if (error == kPGNExportCannotOpen) return gamestring::kCannotCreateFile;
    return error == kPGNExportDone ? 0 : gamestring::kFileNotWrittenCompletely;
  }
  if (kind == filekind::kSavedGame) return xSaveGame(file.c_str(), nullptr, game);
  // Writes the position now on the board, not the one the game started from.
  if (kind == filekind::kASCIIBoard || kind == filekind::kFEN) return ExportGame(file.c_str(), game, &game->board, kind);
  // Nothing is written in any other kind: the save failed.
  return gamestring::kCannotWriteFile;
}

std::string cut(const char* text, std::size_t length) { return std::string(text).substr(0, length); }

}  // namespace

// Null does not always mean failure: it is also the answer when the user cancelled, when the
// game-list window is open and when a PGN file was handed to that window. A game returned belongs
// to the caller.
tag_GAME* gameLoad(const char* name) {
  GameServices& services = gameServices();
  if (services.pgnGameListOpen()) return nullptr;
  std::string file;
  int kind = 0, format = 0;
  if (!fileToOpen(name, file, kind, format)) return nullptr;
  services.setStatusPaneText(0, services.stringResource(gamestring::kOpening) + " " + file + "...");
  services.showWaitCursor(true);
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  const bool loaded = game && loadByKind(file, kind, format, game);
  // The status text and the wait cursor are put back before the result is looked at, so a failed
  // load leaves neither behind.
  services.clearStatusPane(0);
  services.showWaitCursor(false);
  if (loaded) return game;
  gameDestroy(game);
  return nullptr;
}

int gameSave(const char* name, tag_GAME* game) {
  if (!game) return 0;
  GameServices& services = gameServices();
  std::string file = name ? name : "";
  int kind = filekind::kSavedGame;
  bool append = false;
  // A given name skips all questions: the file is written as a saved game, without asking about
  // one that exists.
  if (!name && !fileToSave(game, file, kind, append)) return 0;
  services.setStatusPaneText(0, services.stringResource(gamestring::kSaving) + " " + file + "...");
  services.showWaitCursor(true);
  const int error = writeByKind(file, kind, append, game);
  // Only positive numbers are messages. The -1 of a cancelled annotation question stays silent,
  // but gameSave still returns 0 for it.
  if (error > 0) services.reportError(error, file);
  services.showWaitCursor(false);
  services.clearStatusPane(0);
  return error == 0 ? 1 : 0;
}

// Joins the two players, the site if there is one and the date, and adds no file extension.
std::string gameDefaultSaveName(tag_GAME* game) {
  if (!game) return {};
  std::string name = cut(game->white.name, 31) + " " + gameServices().stringResource(gamestring::kVersus) + " " +
                     cut(game->black.name, 31) + " ";
  if (game->info.site[0]) name += ", " + std::string(game->info.site);
  int month = 0, day = 0, year = 0;
  // The date is read as month, day, year: "12-17-26" gives month 12, day 17, year 26. Unless all
  // three numbers are found, the name goes without a date.
  if (std::sscanf(game->info.date, "%d-%d-%d", &month, &day, &year) == 3) {
    CDateTime date;
    date.SetTime(year, month, day, 0, 0, 0);
    name += date.GetTimeAsString(true, false, 0, false).GetNarrow();
  }
  // The name is a file's: a date written "12/17/26" or a player named
  // with a separator must not make it a path into other folders.
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '-');
  // Cut last, so the limit of 259 characters holds for the whole name.
  return name.substr(0, 259);
}
