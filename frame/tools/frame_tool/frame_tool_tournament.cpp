// frame_tool tournament: makes, shows, simulates and plays tournament files.
//
//   tournament new OUT --swiss|--robin --rounds N --clock "KIND BASE [THIRD [SD]]"
//                  [--rated] [--hide] [--seed S] PLAYER...
//       PLAYER: a personality file (".QVP") or user:NAME:RATING; the clock's
//       times in milliseconds (THIRD: moves of the period or the increment).
//   tournament show FILE
//       "player ID NAME score S wins W draws D losses L bye B" in standings
//       order by the score rule, then "slot N white W black B result R".
//   tournament simulate FILE --seed S
//       seeded results through the loop to its end; each Swiss round paired
//       prints "round R: W-B ... bye P"; the file is saved.
//   tournament play FILE --engine PATH --personalities DIR --pgn OUT
//                   [--books DIR] [--adjourn-at PLIES]
//       the engines play the games one after another automatically; each
//       finished game prints "game SLOT W-B result CODE plies N". With
//       --adjourn-at the running game is adjourned into the file once it
//       has that many plies, and the tool ends.
//   tournament berger N
//       the Berger table's rounds as "round R: W-B ...".
#include "frame_tool_tournament.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "game_files.h"
#include "game_flow.h"
#include "game_moves.h"
#include "game_time.h"
#include "headless_game_services.h"
#include "personality.h"
#include "pipe.h"
#include "room_standins.h"
#include "room_timer.h"
#include "swiss_pairing.h"
#include "tournament_file.h"
#include "tournament_loop.h"

namespace {

// Each subcommand parses its own arguments and returns the exit code: 0 for success, 1 for a
// failed run, 2 for bad usage. Apart from the Berger table, they work on a local room installed as
// the tournament room service, which must be taken out again before the room goes out of scope.
// The file's path travels through the global current name and folder, so these are set before a
// save or load. Simulation scores slots directly, while play lets run loop callbacks drive the
// games and only watches the tournament's progress.
int Usage() {
  std::fprintf(stderr,
               "usage: frame_tool tournament new OUT --swiss|--robin --rounds N --clock \"KIND BASE [THIRD [SD]]\"\n"
               "                  [--rated] [--hide] [--seed S] PLAYER...\n"
               "       frame_tool tournament show FILE\n"
               "       frame_tool tournament simulate FILE --seed S\n"
               "       frame_tool tournament play FILE --engine PATH --personalities DIR --pgn OUT [--books DIR]\n"
               "                  [--adjourn-at PLIES]\n"
               "       frame_tool tournament berger N\n");
  return 2;
}

// The whole text must be a number in the range: "12x" and "" are refused. strtoll clamps an
// overflowing number to its type's limit, which the range test then refuses. The value is
// overwritten even on refusal, so callers use it only after true.
bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// Names the current tournament file after a path as the shell gives it.
bool SetCurrentFile(const std::string& path) {
  // Made absolute so that a bare file name still yields a folder. A path ending in a slash has no
  // file name and is refused below.
  const std::filesystem::path absolute = std::filesystem::absolute(path);
  const std::string name = absolute.filename().string();
  const std::string folder = absolute.parent_path().string();
  // Both lengths are tested before either global is written, so a refused path leaves the former
  // name and folder in place. The >= keeps a byte for the ending zero.
  if (name.empty() || name.size() >= kTournFileNameField || folder.size() >= sizeof szCurrentTournDir) {
    std::fprintf(stderr, "frame_tool tournament: the name %s is too long or empty\n", path.c_str());
    return false;
  }
  std::snprintf(szCurrentTournFileName, sizeof szCurrentTournFileName, "%s", name.c_str());
  std::snprintf(szCurrentTournDir, sizeof szCurrentTournDir, "%s", folder.c_str());
  return true;
}

// Reads the file into the room's tournament without starting it.
bool ReadIntoRoom(const std::string& path, HeadlessTournamentRoom& room) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TournamentFileImage image;
  // A file that could not be opened also gives empty bytes, so the stream is asked first and the
  // open failure keeps its own code.
  const int refused = in.is_open() ? readTournamentImage(bytes.data(), bytes.size(), image) : tourn::kStringCannotOpen;
  if (refused != 0) {
    std::fprintf(stderr, "frame_tool tournament: %s refused (%d)\n", path.c_str(), refused);
    return false;
  }
  // The room's tournament is replaced only after the image was accepted. The current file is named
  // last, so a later save goes back to the file just read.
  tournReplace(room.tournament(), image.tournament);
  return SetCurrentFile(path);
}

// Fills the entrant from either form of PLAYER. False means refused, though some fields may
// already be set by then.
bool ParseEntrant(const std::string& text, TournEntrant& entrant) {
  if (text.rfind("user:", 0) == 0) {
    // The last colon splits name and rating, so a name may hold colons itself. In "user:Ann:1500"
    // it stands at 8, giving the three characters from 5, "Ann". At 4 there is no rating part and
    // at 5 the name is empty; both are refused.
    const std::size_t colon = text.rfind(':');
    long long rating = 0;
    if (colon <= 5 || !ParseNumber(text.substr(colon + 1), 0, 4000, rating)) return false;
    entrant.name = text.substr(5, colon - 5);
    entrant.rating = static_cast<int>(rating);
    return entrant.name.size() < 32;
  }
  std::ifstream in(text, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (decodePersonalityFile(bytes.data(), bytes.size(), entrant.personality) != PersonalityFileStatus::kRead)
    return false;
  // The player's name comes from the file name without its extension, the rating from the decoded
  // personality.
  entrant.name = std::filesystem::path(text).stem().string();
  entrant.computer = true;
  entrant.rating = entrant.personality.rating;
  return entrant.name.size() < 32;
}

// Takes two to four numbers; those left out keep the values the clock array already had.
bool ParseClock(const std::string& text, std::uint32_t (&clock)[4]) {
  std::istringstream words(text);
  std::vector<long long> values;
  for (long long value; words >> value;) values.push_back(value);
  // Reading stops at the first word that is no number. Only a stop at the end of the text sets
  // eof, so "1 300000 x" is refused instead of being cut to two values.
  if (!words.eof() || values.size() < 2 || values.size() > 4) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] < 0 || values[i] > 0x7FFFFFFF) return false;
    clock[i] = static_cast<std::uint32_t>(values[i]);
  }
  return clock[0] == tourn::kClockMovesInMinutes || clock[0] == tourn::kClockGameInMinutes ||
         clock[0] == tourn::kClockFischer || clock[0] == tourn::kClockHourglass;
}

int New(int argc, char** argv) {
  if (argc < 1) return Usage();
  const std::string out = argv[0];
  TournSettings settings;
  std::vector<TournEntrant> entrants;
  bool haveKind = false;
  bool haveClock = false;
  // Without --seed each run draws its own seed.
  long long seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    long long value = 0;
    const bool hasValue = i + 1 < argc;
    // The comma keeps both assignments in one statement, so the else chain goes on. The later
    // branches step i inside their conditions; when such a value is bad, word still holds the
    // option, no other branch takes it, and the error names the option.
    if (word == "--swiss" || word == "--robin") settings.swiss = word == "--swiss", haveKind = true;
    else if (word == "--rated") settings.rated = true;
    else if (word == "--hide") settings.hideComputers = true;
    else if (word == "--rounds" && hasValue && ParseNumber(argv[++i], 1, tourn::kMaxGames, value))
      settings.rounds = static_cast<int>(value);
    else if (word == "--seed" && hasValue && ParseNumber(argv[++i], 0, 0xFFFFFFFFll, value)) seed = value;
    else if (word == "--clock" && hasValue && ParseClock(argv[++i], settings.clock)) haveClock = true;
    else if (TournEntrant entrant; word.rfind("--", 0) != 0 && ParseEntrant(word, entrant)) entrants.push_back(entrant);
    else {
      std::fprintf(stderr, "frame_tool tournament new: bad argument %s\n", word.c_str());
      return 2;
    }
  }
  // The file is named only once kind and clock are known, since the test stops at the first
  // failure.
  if (!haveKind || !haveClock || !SetCurrentFile(out)) return Usage();
  std::srand(static_cast<unsigned>(seed));
  HeadlessTournamentRoom room;
  installTournamentRoomService(&room);
  // The seed's parity is handed over as the last argument: seed 7 gives 1, seed 8 gives 0.
  const bool made = tournCreate(room.tournament(), settings, entrants, static_cast<int>(seed % 2));
  const int saved = made ? SaveTournamentFile() : 0;
  installTournamentRoomService(nullptr);
  if (!made) {
    std::fprintf(stderr, "frame_tool tournament new: %zu players and %d rounds make no tournament\n", entrants.size(),
                 settings.rounds);
    // Settings that make no tournament count as bad usage (2), a failed save as a failed run (1).
    return 2;
  }
  return saved ? 0 : 1;
}

void PrintStandings(_TOURNAMENT& t) {
  // Scores are worked out afresh before sorting, which changes the tournament passed in.
  tournRecomputeScores(t);
  std::vector<_TOURN_PLAYER*> order;
  // Pointers are sorted, so the players keep their places in the tournament's own array.
  for (int i = 0; i < t.nPlayers; ++i) order.push_back(&t.pPlayers[i]);
  std::stable_sort(order.begin(), order.end(), [](const _TOURN_PLAYER* a, const _TOURN_PLAYER* b) {
    // Higher score first, then higher rating, then lower id. Scores are held in tenths: 25 prints
    // as 2.5.
    return a->nScore != b->nScore ? a->nScore > b->nScore : (a->nRating != b->nRating ? a->nRating > b->nRating : a->nId < b->nId);
  });
  for (const _TOURN_PLAYER* player : order)
    std::printf("player %d %s score %d.%d wins %d draws %d losses %d bye %d\n", player->nId, player->szName,
                player->nScore / 10, player->nScore % 10, player->nWins, player->nDraws, player->nLosses,
                player->nByeRound);
}

int Show(int argc, char** argv) {
  if (argc != 1) return Usage();
  HeadlessTournamentRoom room;
  installTournamentRoomService(&room);
  const bool read = ReadIntoRoom(argv[0], room);
  if (read) {
    _TOURNAMENT& t = room.tournament();
    PrintStandings(t);
    for (int slot = 0; slot < t.nGames; ++slot)
      std::printf("slot %d white %d black %d result %d\n", slot, t.pGames[slot].nWhite, t.pGames[slot].nBlack,
                  t.pGames[slot].nResult);
  }
  installTournamentRoomService(nullptr);
  return read ? 0 : 1;
}

void PrintRound(const _TOURNAMENT& t) {
  // A round takes h slots in a row. With 7 players h is 3, so nRound 1 covers slots 3 to 5 and
  // prints as "round 2". nByeRound counts from 1, hence the + 1 when it is compared.
  const int h = t.nPlayers / 2;
  std::string line = "round " + std::to_string(t.nRound + 1) + ":";
  for (int slot = t.nRound * h; slot < (t.nRound + 1) * h && slot < t.nGames; ++slot)
    line += " " + std::to_string(t.pGames[slot].nWhite) + "-" + std::to_string(t.pGames[slot].nBlack);
  for (int i = 0; i < t.nPlayers; ++i)
    if (t.pPlayers[i].nByeRound == t.nRound + 1) line += " bye " + std::to_string(t.pPlayers[i].nId);
  std::printf("%s\n", line.c_str());
}

int Simulate(int argc, char** argv) {
  long long seed = 0;
  if (argc != 3 || std::string(argv[1]) != "--seed" || !ParseNumber(argv[2], 0, 0xFFFFFFFFll, seed)) return Usage();
  HeadlessTournamentRoom room;
  installTournamentRoomService(&room);
  bool done = ReadIntoRoom(argv[0], room);
  if (done) {
    std::srand(static_cast<unsigned>(seed));
    // Results have a generator of their own, so calls to std::rand elsewhere do not shift them.
    // The distribution's mapping is left to the standard library, so a seed may give other results
    // with another one.
    std::mt19937 results(static_cast<std::uint32_t>(seed));
    _TOURNAMENT& t = room.tournament();
    // The first Swiss round is already paired in an unplayed file, so the loop would not print it.
    if (t.bSwiss && t.nGamesPlayed == 0) PrintRound(t);
    // The distribution's bounds 0 to 5 must follow the length of this array.
    constexpr std::int32_t kCodes[] = {1, 2, 9, 11, 12, 14};
    while (t.nGamesPlayed < t.nGames) {
      const std::vector<int> slots = tournListSlots(t);
      // With no slot to play the loop would never end; leaving early makes the final count differ,
      // so the command exits 1.
      if (slots.empty()) break;
      tournScoreSlot(t, slots.front(), kCodes[std::uniform_int_distribution<int>(0, 5)(results)]);
      if (tournPairRoundIfDue(t)) PrintRound(t);
    }
    // Games played divided by games a round: 28 games of 8 players give 28 / 4 = 7.
    t.nRound = t.nGamesPlayed / (t.nPlayers / 2);
    done = t.nGamesPlayed == t.nGames && SaveTournamentFile() == 1;
  }
  installTournamentRoomService(nullptr);
  return done ? 0 : 1;
}

void TickNow(CFRunLoopTimerRef /*timer*/, void* /*info*/) { roomTimerTick(getGameTime()); }

// Game services of a played tournament: engine lines handed on at once,
// and each finished game printed and handed to the tournament.
class TournamentPlayServices : public HeadlessGameServices {
 public:
  // Only a reference is kept, so the room must outlive the services; Play declares it first for
  // that reason.
  explicit TournamentPlayServices(HeadlessTournamentRoom& room) : room_(room) {}

  bool queueEngineMessage(const GUID& game, int seat, CHESSMOVE* move, ENGINE_POST* post, ENGINE_STAT* stat,
                          char* text) override {
    const bool queued = HeadlessGameServices::queueEngineMessage(game, seat, move, post, stat, text);
    if (queued) {
      // A timer with time and interval 0 is due at once and fires once, so the message is handled
      // in the next run loop turn. The run loop keeps its own reference, so ours is released.
      CFRunLoopTimerRef tick = CFRunLoopTimerCreate(0, 0, TickNow, nullptr);
      CFRunLoopAddTimer(CFRunLoopGetCurrent(), tick);
      CFRelease(tick);
    }
    return queued;
  }
  bool tournamentGameInProgress() override { return room_.tournament().bGameInProgress != 0; }
  void reportTournamentResult(tag_GAME* game) override {
    // The line is printed before TournGameResult, while GameOffset still names the finished game.
    // Adjourned games print nothing, but they are handed on like the rest.
    if (game != nullptr && room_.tournament().bGameInProgress && game->result > 0 && game->result != tourn::kAdjournedGame) {
      const _TOURN_GAME& slot = room_.tournament().pGames[GameOffset];
      std::printf("game %d %d-%d result %d plies %d\n", GameOffset, slot.nWhite, slot.nBlack, game->result,
                  gameMoveCount(game));
      std::fflush(stdout);
    }
    TournGameResult(game);
  }

 private:
  HeadlessTournamentRoom& room_;
};

int Play(int argc, char** argv) {
  if (argc < 1) return Usage();
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  long long adjournAt = 0;
  // The file plus whole pairs makes an odd count, so an even one means an option without its
  // value. Looking up a missing option yields an empty string, which is refused the same way.
  if (argc % 2 == 0 || options["--engine"].empty() || options["--personalities"].empty() || options["--pgn"].empty() ||
      (options.count("--adjourn-at") != 0 && !ParseNumber(options["--adjourn-at"], 1, 100000, adjournAt)))
    return Usage();
  HeadlessTournamentRoom room;
  room.pgnFile = std::filesystem::absolute(options["--pgn"]).string();
  TournamentPlayServices services(room);
  services.personalities = gameFolderForHostFolder(options["--personalities"]);
  services.openingBooks = gameFolderForHostFolder(options["--books"].empty() ? options["--personalities"] : options["--books"]);
  services.room = roommode::kTournament;
  ScopedGameServices installed(services);
  installTournamentRoomService(&room);
  pipeSetEngineProgram(options["--engine"].c_str());
  pipeSetDeliveryDelay(0);
  int status = SetCurrentFile(argv[0]) ? 0 : 2;
  roomTimerStart();
  // Automatic play from the first game on: the game list chooses it.
  room.listAnswers.push_back("auto");
  // Loading can start the first game, so services, engine program, timer and the list's answer
  // must all be in place before it.
  if (status == 0 && LoadTournament(1) == 0) status = 1;
  _TOURNAMENT& t = room.tournament();
  while (status == 0 && t.bGameInProgress) {
    CFRunLoopRunOneTurn(60);
    // Asked for again after each turn, because the callbacks may have ended one game and begun
    // another.
    tag_GAME* game = room.roomGame();
    // One turn may add several plies, so the count can pass the limit without equalling it.
    if (adjournAt > 0 && t.bGameInProgress && game != nullptr && gameMoveCount(game) >= adjournAt && game->result == 0) {
      tournAdjournIntoFile(game);
      std::printf("adjourned %d plies %d\n", GameOffset, gameMoveCount(game));
      break;
    }
  }
  roomTimerStop();
  // The game is dropped while the room service is still installed.
  room.dropRoomGame();
  installTournamentRoomService(nullptr);
  // Unplayed games mean failure only without --adjourn-at, which is meant to leave some.
  if (status == 0 && adjournAt == 0 && t.nGamesPlayed != t.nGames) status = 1;
  return status;
}

int Berger(int argc, char** argv) {
  long long players = 0;
  if (argc != 1 || !ParseNumber(argv[0], 2, tourn::kRobinMaxPlayers, players)) return Usage();
  // An odd field is filled up with a number nobody has: 5 players use the table for 6, and pairs
  // with 6 are left out as byes.
  const int n = static_cast<int>(players + players % 2);
  const auto table = tournBergerTable(n);
  for (std::size_t r = 0; r < table.size(); ++r) {
    std::string line = "round " + std::to_string(r + 1) + ":";
    for (const auto& [white, black] : table[r])
      if (white <= players && black <= players) line += " " + std::to_string(white) + "-" + std::to_string(black);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

}  // namespace

// Each subcommand gets the arguments after its name, so its own argv[0] is its first argument.
int RunTournament(int argc, char** argv) {
  if (argc < 1) return Usage();
  const std::string command = argv[0];
  if (command == "new") return New(argc - 1, argv + 1);
  if (command == "show") return Show(argc - 1, argv + 1);
  if (command == "simulate") return Simulate(argc - 1, argv + 1);
  if (command == "play") return Play(argc - 1, argv + 1);
  if (command == "berger") return Berger(argc - 1, argv + 1);
  return Usage();
}
