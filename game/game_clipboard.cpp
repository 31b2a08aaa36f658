// Clipboard texts through the platform's clipboard (the desktop's while the
// display runs, the process's own without one).
#include "game_clipboard.h"

#include <string>

#include "CClipboard.h"
#include "chess_font_diagrams.h"
#include "game_notation.h"
#include "game_services.h"
#include "game_status.h"
#include "move_text_reading.h"
#include "pgn_export.h"
#include "pgn_import.h"
#include "text_move_list.h"

namespace {

// Clearing first drops what the clipboard held in other formats, so a paste cannot pick up older
// data beside the new text. The length is passed without the terminating zero.
int copyText(const std::string& text) {
  CClipboard clipboard;
  clipboard.Clear();
  return clipboard.SetData(kScrapFlavorTypeText, text.size(), text.data()) == noErr ? 1 : 0;
}

// The clipboard's text; false when it holds none.
bool pastedText(std::string& text) {
  CClipboard clipboard;
  Size size = 0;
  if (GetScrapFlavorSize(clipboard.GetScrap(), kScrapFlavorTypeText, &size) != noErr || size <= 0) return false;
  text.assign(static_cast<std::size_t>(size), '\0');
  if (GetScrapFlavorData(clipboard.GetScrap(), kScrapFlavorTypeText, &size, text.data()) != noErr) return false;
  // The second call may report a different size from the first, so its answer decides. The cut at
  // the first zero then drops a terminator and what follows: "abc", a zero and "xyz" read as
  // "abc".
  text.resize(static_cast<std::size_t>(size));
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return !text.empty();
}

tag_GAME* newGame() { return gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0); }

}  // namespace

int ClipBCopyMoveList(tag_GAME* game, int tabs, int pgn) {
  if (!game) return 0;
  GameServices& services = gameServices();
  const int annotation = services.askAnnotationType();
  if (annotation == kAnnotationCancelled) return kAnnotationCancelled;
  // Checked before the text is built and before the clipboard is cleared, so a refused list leaves
  // the old contents in place.
  if (SizeofMoveList(game, annotation) >= kClipboardMoveListLimit) {
    services.showMessage(services.stringResource(gamestring::kMoveListTooLong));
    return 0;
  }
  std::string text;
  return GenerateASCIIMoveList(game, text, tabs, pgn, annotation) ? copyText(text) : 0;
}

int ClipBCopyASCIIBoard(const Board88Type* board) {
  char text[kASCIIBoardSize];
  return board ? copyText(ASCIIFromBoard(board, text)) : 0;
}

int ClipBCopyDiagram(const Board88Type* board) {
  char text[82];
  return board ? copyText(eChessFontBoardStr(*board, text, sizeof text)) : 0;
}

int ClipBCopyPGN(tag_GAME* game) {
  if (!game) return 0;
  const int annotation = gameServices().askAnnotationType();
  if (annotation == kAnnotationCancelled) return kAnnotationCancelled;
  // One byte more than the computed size makes room for the terminating zero, which the resize
  // below takes off again before copying.
  std::string text(CalculateSizeOfPGNExportBuffer(game, annotation) + 1, '\0');
  if (ExportPGNToBuffer(text.data(), text.size(), game, annotation) != kPGNExportDone) return 0;
  text.resize(text.size() - 1);
  return copyText(text);
}

int ClipBCopyForsythe(tag_GAME* game) {
  if (!game) return 0;
  char text[kForsytheTextSize];
  return copyText(BoardToForsythe(&game->board, game->side, gameForsytheMoveNumber(game), text, sizeof text, 1));
}

tag_GAME* ClipBPastePGN() {
  std::string text;
  if (!pastedText(text)) return nullptr;
  tag_GAME* game = newGame();
  // The importer answers 0 for success. After another result the partly filled game is destroyed,
  // so the caller gets a finished game to own, or null.
  if (game && ImportPGNFromBuffer(text.c_str(), game) == 0) return game;
  gameDestroy(game);
  return nullptr;
}

tag_GAME* ClipBPasteForsythe() {
  std::string text;
  if (!pastedText(text)) return nullptr;
  tag_GAME* game = newGame();
  if (!game) return nullptr;
  std::uint8_t side = game->startSide;
  int moveNumber = 1;
  // A position whose side not to move stands in check is refused too, since it cannot arise in
  // play.
  if (eForsytheToBoard(text.c_str(), game->startBoard, side, moveNumber) != kForsytheOk ||
      gameStatusOpponentInCheck(&game->startBoard, side)) {
    gameDestroy(game);
    return nullptr;
  }
  game->startSide = game->side = side;
  game->firstMoveNumber = static_cast<std::uint32_t>(moveNumber > 0 ? moveNumber : 1);
  // The new game has no moves yet, so its current board must equal the start board just read.
  game->board = game->startBoard;
  return game;
}
