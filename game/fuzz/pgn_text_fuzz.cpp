// PGN text from memory, as the clipboard gives it: any bytes read as one
// game, in English and in another language; the game read must stand at its
// start and export again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game_moves.h"
#include "game_record.h"
#include "move_notation.h"
#include "pgn_export.h"
#include "pgn_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  eSetNotationLanguage(data[0] % kNotationLanguageCount);
  tag_GAME* game = gameCreate(0x100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x10, 1, 0);
  if (ImportPGNFromBuffer(text.c_str(), game) == 0) {
    if (gameMoveCurrentIndex(game) > 0) __builtin_trap();
    std::string again;
    ExportPGNToString(again, game, 0, 1);
  }
  if (eGetNotationLanguage() != data[0] % kNotationLanguageCount) __builtin_trap();
  gameDestroy(game);
  eSetNotationLanguage(kEnglish);
  return 0;
}
