// Position text files of any bytes read by ImportBoard as an ASCII board or
// as FEN (the first byte chooses the format and the notation language);
// a board read must hold only pieces and empty squares.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_files.h"
#include "game_services.h"
#include "move_notation.h"
#include "position_text.h"

namespace {

class QuietServices : public GameServices {
 public:
  void reportError(int, const std::string&) override {}
  int messageBox(const std::string&, int style) override { return messageBoxNeutralAnswer(style); }
};

const std::string& fileName() {
  static const std::string name = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("quorvin-board-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return gameFolderForHostFolder(folder.string()) + "\\position.txt";
  }();
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static QuietServices services;
  ScopedGameServices installed(services);
  eSetNotationLanguage(data[0] % kNotationLanguageCount);
  std::ofstream(gameHostPath(fileName()), std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  Board88Type board{};
  std::uint8_t side = 0x10;
  int moveNumber = 1;
  const int format = data[0] & 0x80 ? kFileKindFEN : kFileKindASCIIBoard;
  if (ImportBoard(fileName().c_str(), &board, format, &side, &moveNumber)) {
    for (int square = 0; square < 128; ++square) {
      const std::uint8_t piece = board[square];
      if ((square & 0x88) == 0 && piece != 0 && ((piece & 0x30) == 0 || (piece & 7) > 5)) __builtin_trap();
    }
  }
  eSetNotationLanguage(kEnglish);
  return 0;
}
