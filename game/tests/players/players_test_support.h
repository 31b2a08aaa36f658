// What the tests of personality selection, the editor and rated play
// share: headless game and player services, a personalities folder whose
// files game_tool writes, a user folder, and reading message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "game_files.h"
#include "game_test_support.h"
#include "headless_game_services.h"
#include "headless_player_services.h"
#include "personality.h"

namespace playerstest {

using testcommand::CommandResult;
using testcommand::quoted;
using testcommand::runCommand;

// A date in the profile's form, "MM/DD/YY hh:mm:ss", with each number in
// its range.
inline bool isProfileDate(const std::string& text) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, length = 0;
  if (std::sscanf(text.c_str(), "%2d/%2d/%2d %2d:%2d:%2d%n", &month, &day, &year, &hour, &minute, &second, &length) != 6)
    return false;
  return length == 17 && text.size() == 17 && text[0] != ' ' && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         hour < 24 && minute < 60 && second < 61;
}

// Fields of a personality file as game_tool sets them.
struct PersonalityFields {
  int type = kPersonalityUserMade;
  int rating = 0;
  int sex = 1;
  unsigned ages = 2;
  int md = 20;
  int benchmark = 0;
};

class PlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    games.personalities = personalities.gameFolder();
    games.openingBooks = games.personalities;
    players.folder = user.gameFolder();
    players.adjournFolder = user.gameFolder() + "\\Adjourned";
    std::filesystem::create_directories(user.path() / "Adjourned");
    players.iniFile = user.gameFolder() + "\\user.ini";
    players.scriptFile = user.gameFolder() + "\\tournamentroom.CSC";
    std::snprintf(players.user.name, sizeof players.user.name, "%s", "Ann");
    players.user.rating = 1500;
  }

  // A personality file written by game_tool personality new.
  void makePersonality(const std::string& name, const PersonalityFields& fields = {}) {
    const std::string command = std::string(GAME_TOOL_PATH) + " personality new " + quoted(name) + " " +
                                quoted(personalities.path().string()) + " --type " + std::to_string(fields.type) +
                                " --rating " + std::to_string(fields.rating) + " --sex " + std::to_string(fields.sex) +
                                " --ages " + std::to_string(fields.ages) + " --md " + std::to_string(fields.md) +
                                " --benchmark " + std::to_string(fields.benchmark);
    const CommandResult made = runCommand(command);
    ASSERT_EQ(made.status, 0) << made.output;
  }

  std::filesystem::path personalityFile(const std::string& name) const {
    return personalities.path() / (name + ".QVP");
  }

  std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  tag_PERSONALITY recordOf(const std::string& name) const {
    const std::vector<std::uint8_t> bytes = bytesOf(personalityFile(name));
    tag_PERSONALITY record{};
    EXPECT_EQ(bytes.size(), kPersonalityFileSize) << name;
    if (bytes.size() == kPersonalityFileSize) readPersonalityRecord(bytes.data(), record);
    return record;
  }

  // The texts of the message boxes shown so far.
  std::vector<std::string> boxes() const { return games.callsStartingWith("box "); }
  bool boxShown(const std::string& text) const {
    for (const std::string& box : boxes())
      if (box.find(text) != std::string::npos) return true;
    return false;
  }

  gametest::ScratchFolder personalities;
  gametest::ScratchFolder user{"user"};
  HeadlessGameServices games;
  HeadlessPlayerServices players;

 private:
  ScopedGameServices installedGames_{games};
  ScopedPlayerServices installedPlayers_{players};
};

}  // namespace playerstest
