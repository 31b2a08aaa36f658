// Test scripts of rated games (".CSC" ini files): the script's clock and
// players are read and checked, and a game that passes is handed to a room
// that keeps nothing. Every script either starts or is refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "game_files.h"
#include "game_services.h"
#include "game_record.h"
#include "player_services.h"
#include "rated_play.h"

namespace {

class ScriptServices : public ConfigurableGameServices {
 public:
  int roomMode() override { return roommode::kTournament; }
  int messageBox(const std::string& /*text*/, int /*style*/) override { return kAnswerYes; }
};

class ScriptPlayers : public PlayerServices {
 public:
  _USER_PROFILE* currentUserProfile() override { return &user; }
  std::string tournamentScriptFile() override { return script; }
  bool fillRoomGameDefaults(int /*room*/, tag_GAME& /*parameters*/) override { return true; }
  bool replaceRoomGame(int /*room*/, const tag_GAME& parameters) override {
    // A started game's clock is one the game can run.
    if (parameters.white.clockType >= 7 || parameters.white.clockTime == 0) __builtin_trap();
    return false;
  }

  _USER_PROFILE user{};
  std::string script;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/quorvin-rated-script-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made != nullptr ? std::string(made) : std::string("/tmp");
  }();
  const std::string path = folder + "/script.CSC";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  ScriptServices services;
  ScopedGameServices installedGame(services);
  ScriptPlayers players;
  players.script = gameFolderForHostFolder(folder) + "\\script.CSC";
  ScopedPlayerServices installedPlayers(players);
  (void)doScriptedRatedGame(size > 0 ? data[0] % 4 : 1);
  std::remove(path.c_str());
  return 0;
}
