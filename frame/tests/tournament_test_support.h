// What the tournament tests share: a scratch folder that holds the
// tournament file, headless game services and the tournament room's
// headless form, and tournaments made of named players.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_services.h"
#include "headless_game_services.h"
#include "room_standins.h"
#include "tournament_file.h"
#include "tournament_loop.h"

namespace tournamenttest {

inline std::vector<std::uint8_t> BytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Players "p1" ... "pN" rated 2000, 1990, ...; computers when asked (their
// personality records stay zero: these tournaments never start engines).
inline std::vector<TournEntrant> Entrants(int count, bool computers = false) {
  std::vector<TournEntrant> entrants;
  for (int i = 1; i <= count; ++i) {
    TournEntrant entrant;
    entrant.name = "p" + std::to_string(i);
    entrant.rating = 2010 - 10 * i;
    entrant.computer = computers;
    entrants.push_back(entrant);
  }
  return entrants;
}

class TournamentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tournament-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    installed_ = std::make_unique<ScopedGameServices>(games);
    installTournamentRoomService(&room);
    setCurrent("t.QVT");
    std::srand(7);
  }
  void TearDown() override {
    room.dropRoomGame();
    installTournamentRoomService(nullptr);
    installed_.reset();
    std::filesystem::remove_all(folder_);
  }

  void setCurrent(const std::string& name) {
    std::snprintf(szCurrentTournFileName, sizeof szCurrentTournFileName, "%s", name.c_str());
    std::snprintf(szCurrentTournDir, sizeof szCurrentTournDir, "%s", folder_.c_str());
  }

  // Makes the room's tournament (colour choice 1 for a round robin).
  void make(bool swiss, int players, int rounds, bool computers = false) {
    TournSettings settings;
    settings.swiss = swiss;
    settings.rounds = rounds;
    settings.clock[0] = tourn::kClockFischer;
    settings.clock[1] = 5000;
    settings.clock[2] = 100;
    ASSERT_TRUE(tournCreate(room.tournament(), settings, Entrants(players, computers), 1));
  }

  _TOURNAMENT& t() { return room.tournament(); }
  std::filesystem::path file() const { return folder_ / "t.QVT"; }

  HeadlessGameServices games;
  HeadlessTournamentRoom room;
  std::filesystem::path folder_;

 private:
  std::unique_ptr<ScopedGameServices> installed_;
};

}  // namespace tournamenttest
