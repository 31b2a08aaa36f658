// What personality selection, the personality editor and rated play ask of
// the program around them: the logged-in user with his profile, ini file
// and folders, the rooms that play rated games, the board and the move
// list of the visible room, printing, the statistics window and the
// program's random numbers. The application frame installs its own
// services; tools and tests install headless ones.
//
// Every member has a neutral answer, the one these parts get when no
// frame exists (no user, no room, nothing shown).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "user_profile.h"

struct tag_GAME;

// Rooms that matter to these parts (as GameServices::roomMode names them).
namespace roommode {
inline constexpr int kKids = 2;
}  // namespace roommode

class PlayerServices {
 public:
  virtual ~PlayerServices() = default;

  // The logged-in user's profile, kept by the program; null when nobody is
  // logged in.
  virtual _USER_PROFILE* currentUserProfile() { return nullptr; }
  // Another user's profile by name; false when there is no such user.
  virtual bool loadUserProfile(const std::string& /*name*/, _USER_PROFILE& /*profile*/) { return false; }
  // Writes a profile back to its user's file; false when that failed.
  virtual bool saveUserProfile(const _USER_PROFILE& /*profile*/) { return false; }

  // The logged-in user's folders and private ini file, as the game writes
  // paths (Windows style); empty when nobody is logged in.
  virtual std::string userFolder() { return {}; }
  virtual std::string adjournedGamesFolder() { return {}; }
  virtual std::string userIniFile() { return {}; }

  // The tournament room's test script (a ".CSC" ini file in the user's
  // folder), whether the room is running it, and the start of its next
  // game.
  virtual std::string tournamentScriptFile() { return {}; }
  virtual bool roomRunsScript() { return false; }
  virtual void startNextScriptedGame() {}

  // The room's game: its default parameters written into a zeroed template
  // (players, flags, side to move, start position; false when the room
  // cannot play), and a new game made from a template replacing the room's
  // game and becoming current (false, changing nothing, on failure). The
  // caller keeps the template.
  virtual bool fillRoomGameDefaults(int /*room*/, tag_GAME& /*parameters*/) { return false; }
  virtual bool replaceRoomGame(int /*room*/, const tag_GAME& /*parameters*/) { return false; }

  // The visible room's board: its hook becomes the tournament room's (on)
  // or none (off); it is shown with the colour at the bottom (0x10 white,
  // 0x20 black), turning when needed.
  virtual void setTournamentBoardHook(bool /*on*/) {}
  virtual void showColourAtBottom(std::uint8_t /*colour*/) {}
  // The move list's navigation buttons, and the kids room's cheats.
  virtual void enableMoveListNavigation(bool /*on*/) {}
  virtual void enableKidsCheats(bool /*on*/) {}

  // Printing: whether a printer can be used, and the user's certificate.
  virtual bool printingAvailable() { return false; }
  virtual void printCertificate(const _USER_PROFILE& /*profile*/) {}
  // The player-statistics window shows the profile again.
  virtual void refreshStatistics() {}
  // The machine's memory in bytes; 0 when unknown.
  virtual std::uint64_t physicalMemory();
  // A warning beep.
  virtual void beep() {}

  // Seeds the random numbers, and one uniform number from 0 to range - 1
  // (0 for a range below 1).
  virtual void randomize();
  virtual int randomNumber(int range);
};

// The installed services (neutral until a program installs its own).
PlayerServices& playerServices();
// Installs services (null: the neutral ones) and returns the previous
// ones; the caller keeps ownership.
PlayerServices* setPlayerServices(PlayerServices* services);

class ScopedPlayerServices {
 public:
  explicit ScopedPlayerServices(PlayerServices& services) : previous_(setPlayerServices(&services)) {}
  ~ScopedPlayerServices() { setPlayerServices(previous_); }
  ScopedPlayerServices(const ScopedPlayerServices&) = delete;
  ScopedPlayerServices& operator=(const ScopedPlayerServices&) = delete;

 private:
  PlayerServices* previous_;
};

// The text of a string resource of these parts: the program's own when
// its services know it, else the game's own wording.
std::string playerText(int id);
// The text with its "%s" and "%d" filled by the arguments, in order.
std::string playerTextFormatted(int id, const std::vector<std::string>& arguments);
std::string playerTextFormatted(int id, const std::string& first, const std::string& second = {},
                                const std::string& third = {});
