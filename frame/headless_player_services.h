// Player services without windows, for tools and tests: a logged-in user
// whose profile lives in memory (other users' profiles too), folders and
// files chosen by the caller, and rooms whose games are replaced in the
// live-game list. Every call that would reach a window, the board or the
// printer is recorded as one line of text; random numbers can be scripted.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "player_services.h"

class HeadlessPlayerServices : public PlayerServices {
 public:
  // The logged-in user (none while loggedIn is false) and other users.
  _USER_PROFILE user{};
  bool loggedIn = true;
  std::map<std::string, _USER_PROFILE> otherUsers;
  int profileSaves = 0;
  bool profileSavesFail = false;

  std::string folder;  // the user's folder
  std::string adjournFolder;
  std::string iniFile;
  std::string scriptFile;
  bool runsScript = false;
  // Whether a replaced room game is activated (its engines start), and
  // whether replacing fails.
  bool activateGames = true;
  bool replaceFails = false;
  bool printer = false;
  std::uint64_t memory = 0;  // 0: this machine's
  // The next random numbers (taken modulo the range); drawn when empty.
  std::deque<int> randomNumbers;

  std::vector<std::string> calls;
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;

  _USER_PROFILE* currentUserProfile() override { return loggedIn ? &user : nullptr; }
  bool loadUserProfile(const std::string& name, _USER_PROFILE& profile) override;
  bool saveUserProfile(const _USER_PROFILE& profile) override;
  std::string userFolder() override { return folder; }
  std::string adjournedGamesFolder() override { return adjournFolder; }
  std::string userIniFile() override { return iniFile; }
  std::string tournamentScriptFile() override { return scriptFile; }
  bool roomRunsScript() override { return runsScript; }
  void startNextScriptedGame() override { calls.push_back("next scripted game"); }
  bool fillRoomGameDefaults(int room, tag_GAME& parameters) override;
  bool replaceRoomGame(int room, const tag_GAME& parameters) override;
  void setTournamentBoardHook(bool on) override { calls.push_back(on ? "hook tournament" : "hook none"); }
  void showColourAtBottom(std::uint8_t colour) override { calls.push_back("bottom " + std::to_string(colour)); }
  void enableMoveListNavigation(bool on) override { calls.push_back(on ? "navigation on" : "navigation off"); }
  void enableKidsCheats(bool on) override { calls.push_back(on ? "cheats on" : "cheats off"); }
  bool printingAvailable() override { return printer; }
  void printCertificate(const _USER_PROFILE& profile) override;
  void refreshStatistics() override { calls.push_back("statistics"); }
  std::uint64_t physicalMemory() override { return memory != 0 ? memory : PlayerServices::physicalMemory(); }
  void beep() override { calls.push_back("beep"); }
  int randomNumber(int range) override;
};
