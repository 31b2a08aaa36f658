// Tournaments: pairing a Swiss round of 128 players (aim: 10 ms), a
// simulated Swiss of 128 players in 12 rounds (aim: 1 s), and saving and
// loading a 128-player file (aim: 20 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "headless_game_services.h"
#include "room_standins.h"
#include "swiss_pairing.h"
#include "tournament_file.h"
#include "tournament_loop.h"

namespace {

constexpr int kPlayers = 128;
constexpr int kRounds = 12;

std::vector<TournEntrant> Entrants() {
  std::vector<TournEntrant> entrants(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    entrants[static_cast<std::size_t>(i)].name = "p" + std::to_string(i + 1);
    // Ratings fall in steps of 7, from 2400 for p1 to 1511 for p128, so no two players tie.
    entrants[static_cast<std::size_t>(i)].rating = 2400 - 7 * i;
  }
  return entrants;
}

void Make(_TOURNAMENT& t) {
  TournSettings settings;
  settings.rounds = kRounds;
  tournCreate(t, settings, Entrants(), 1);
}

// Plays the paired round with seeded results and pairs the next.
void PlayRound(_TOURNAMENT& t, std::mt19937& random) {
  constexpr std::int32_t kCodes[] = {1, 2, 9};
  const int h = t.nPlayers / 2;
  // A round's games fill h consecutive slots: with 64 games, round 0 takes slots 0 to 63 and round
  // 5 takes 320 to 383.
  for (int slot = t.nRound * h; slot < (t.nRound + 1) * h; ++slot)
    tournScoreSlot(t, slot, kCodes[std::uniform_int_distribution<int>(0, 2)(random)]);
  tournPairRoundIfDue(t);
}

class Room {
 public:
  Room() : installed_(games_) { installTournamentRoomService(&room); }
  // The pointer is withdrawn before the members are destroyed, so the service is not left with a
  // dead room.
  ~Room() { installTournamentRoomService(nullptr); }
  HeadlessTournamentRoom room;

 private:
  // Member order matters: games_ must exist before installed_ takes it, and is destroyed after it.
  HeadlessGameServices games_;
  ScopedGameServices installed_;
};

// Times the pairing of the seventh round alone: making the tournament, playing five rounds and
// scoring the sixth happen while the clock is paused.
void BM_PairSwissRound(benchmark::State& state) {
  Room scene;
  std::mt19937 random(5);
  std::srand(5);
  for (auto _ : state) {
    state.PauseTiming();
    _TOURNAMENT& t = scene.room.tournament();
    Make(t);
    for (int round = 0; round < 5; ++round) PlayRound(t, random);
    constexpr std::int32_t kCodes[] = {1, 2, 9};
    const int h = t.nPlayers / 2;
    // The sixth round is scored here and not through PlayRound, which would also pair the next
    // round outside the timed part.
    for (int slot = t.nRound * h; slot < (t.nRound + 1) * h; ++slot)
      tournScoreSlot(t, slot, kCodes[std::uniform_int_distribution<int>(0, 2)(random)]);
    // Advances to the round about to be paired: with 384 games played at 64 a round this gives 6,
    // counted from 0.
    t.nRound = t.nGamesPlayed / h;
    state.ResumeTiming();
    swissNextPairing(&t);
  }
}
BENCHMARK(BM_PairSwissRound)->Unit(benchmark::kMillisecond);

void BM_SimulatedSwiss(benchmark::State& state) {
  Room scene;
  std::mt19937 random(9);
  std::srand(9);
  for (auto _ : state) {
    _TOURNAMENT& t = scene.room.tournament();
    Make(t);
    while (t.nGamesPlayed < t.nGames) PlayRound(t, random);
  }
}
BENCHMARK(BM_SimulatedSwiss)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoad(benchmark::State& state) {
  Room scene;
  std::string pattern = (std::filesystem::temp_directory_path() / "tournament-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name from here on.
  if (mkdtemp(pattern.data()) == nullptr) return;
  std::snprintf(szCurrentTournDir, sizeof szCurrentTournDir, "%s", pattern.c_str());
  std::snprintf(szCurrentTournFileName, sizeof szCurrentTournFileName, "%s", "bench.QVT");
  Make(scene.room.tournament());
  for (auto _ : state) {
    // Set again before each pass, so every save and load starts with the same single answer.
    scene.room.listAnswers = {"close"};
    benchmark::DoNotOptimize(SaveTournamentFile());
    benchmark::DoNotOptimize(LoadTournament(1));
  }
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
