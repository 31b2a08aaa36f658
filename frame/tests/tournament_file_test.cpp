// The tournament file: its layout read back by Python's struct, the
// refusals of damaged files (the current tournament untouched), the
// adjourned game appended and resumed, the stored name, and a save that
// fails without losing the file that was there.
#include <cstdio>
#include <cstring>
#include <string>

#include "game_flow.h"
#include "game_moves.h"
#include "game_record.h"
#include "opening_lines.h"
#include "tournament_test_support.h"

namespace {

using tournamenttest::BytesOf;
using tournamenttest::TournamentTest;
using tournamenttest::WriteBytes;

// Each test makes a tournament with the support fixture, saves it to t.QVT in the scratch folder,
// then reads the raw bytes, damages or renames the file, or loads it back into the room. The
// offsets used throughout come from one layout: a 246-byte head whose 4-byte integers start at
// 130, then 3188 bytes a player, then 88 bytes a slot (8 of data and 80 of label), then an
// adjourned game if there is one. A change of the layout has to be followed in the Python script
// and in the byte edits alike.
class TournamentFileTest : public TournamentTest {
 protected:
  // Returns only what the script prints to standard output. If Python is absent or the script
  // stops early, the text comes back short and the caller's comparison fails, so there is no error
  // code to test.
  std::string runPython(const std::string& script) {
    const std::filesystem::path source = folder_ / "read.py";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // python3 opens the script.
    std::ofstream(source) << script;
    const std::string command = "python3 " + source.string() + " " + file().string();
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // Lines longer than the buffer arrive in pieces and are simply joined, so 512 is no limit on
    // the output.
    char line[512];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) output += line;
    if (pipe != nullptr) pclose(pipe);
    return output;
  }

  // A game of that many plies (knights out and back) as the room's game,
  // with the slot's game in progress.
  void playRoomGame(int plies) {
    // TournPlay takes its choice from room.listAnswers, so the caller must fill that before
    // calling this helper.
    TournPlay(nullptr);
    tag_GAME* game = room.roomGame();
    ASSERT_NE(game, nullptr);
    // Four plies bring both knights home, so the same moves are legal again on each round: 900
    // plies are 225 full rounds and end with White to move.
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < plies; ++i) {
      CHESSMOVE move;
      // A failing ASSERT leaves only this helper and the test goes on, which is why the caller
      // checks the move count itself.
      ASSERT_TRUE(findCoordinateMove(game->board, game->side, shuffle[i % 4], move));
      ASSERT_NE(gameMoveAdd(game, &move), nullptr);
    }
  }
};

TEST_F(TournamentFileTest, TheLayoutIsReadBackByPythonStruct) {
  make(true, 7, 3);
  // A win count other than zero shows that the wins are read from the right offset; in a fresh
  // tournament a neighbouring zero would pass as well.
  t().pPlayers[2].nWins = 4;
  ASSERT_EQ(SaveTournamentFile(), 1);
  // Seven players make three games a round with one bye, so three rounds give 9 slots: 246 + 22316
  // + 792 = 23354 bytes.
  EXPECT_EQ(std::filesystem::file_size(file()), 246u + 3188u * 7 + 88u * 9);
  // The "<" in the formats means little-endian without padding, so the script checks the bytes
  // independently of how the C++ compiler lays out its structures.
  const std::string read = runPython(R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
name = data[:128].split(b'\0')[0].decode()
head = struct.unpack_from('<15i11I', data, 130)
print(name, data[128], data[129], head[0], head[1], head[3], head[6], head[11], head[15], head[22], head[23])
for i in range(head[0]):
    at = 246 + 3188 * i
    pname = data[at + 3104:at + 3136].split(b'\0')[0].decode()
    pid, wins = struct.unpack_from('<ii', data, at + 3136)
    rating, computer, bye = struct.unpack_from('<iii', data, at + 3160)
    print('player', pid, pname, wins, rating, computer, bye)
slots = 246 + 3188 * head[0]
for s in range(head[1]):
    white, black, reserved, result = struct.unpack_from('<BBHi', data, slots + 8 * s)
    label = data[slots + 8 * head[1] + 80 * s:][:80].split(b'\0')[0].decode()
    print('slot', white, black, result, label.replace('\t', '|'))
)");
  // 26 and 9 are bytes 128 and 129, then come 7 players, 9 games and 3 rounds; 5000 and 100 are
  // the clock values set by make().
  std::string expected = "t.QVT 26 9 7 9 3 1 0 5 5000 100\n";
  for (int i = 0; i < 7; ++i) {
    const _TOURN_PLAYER& p = t().pPlayers[i];
    expected += "player " + std::to_string(p.nId) + " " + p.szName + " " + std::to_string(p.nWins) + " " +
                std::to_string(p.nRating) + " 0 " + std::to_string(p.nByeRound) + "\n";
  }
  for (int s = 0; s < 9; ++s) {
    const _TOURN_GAME& g = t().pGames[s];
    std::string label = t().pLabels[s];
    // The script turns each tab into a bar, this line only the first, so the two agree as long as
    // a label holds at most one tab.
    if (const std::size_t tab = label.find('\t'); tab != std::string::npos) label[tab] = '|';
    expected += "slot " + std::to_string(g.nWhite) + " " + std::to_string(g.nBlack) + " " + std::to_string(g.nResult) +
                " " + label + "\n";
  }
  EXPECT_EQ(read, expected);
}

// Each damaged file is refused with its message; the tournament and the
// current name stay as they were.
TEST_F(TournamentFileTest, DamagedFilesAreRefusedAndTheCurrentTournamentStays) {
  make(true, 6, 2);
  ASSERT_EQ(SaveTournamentFile(), 1);
  // The undamaged bytes are kept once and copied for each case, so damages never add up.
  const std::vector<std::uint8_t> good = BytesOf(file());
  const std::size_t players = 246;
  const std::size_t slots = players + 3188 * 6;
  struct Case {
    const char* name;
    // A plain function pointer accepts only lambdas without captures, so the offsets are handed
    // over as arguments.
    void (*damage)(std::vector<std::uint8_t>& bytes, std::size_t players, std::size_t slots);
    const char* message;
  };
  // The edits set the low byte of a little-endian integer, enough for values up to 255. Some cases
  // keep the other rules intact on purpose: 4 rounds of 3 games are 12 slots, which fits the
  // formula for 6 players, so the limit of 6 - 3 = 3 rounds has to refuse it.
  const Case cases[] = {
      {"115 bytes", [](auto& b, auto, auto) { b.resize(115); }, "Damaged file or unknown version: t.QVT."},
      {"version 8", [](auto& b, auto, auto) { b[129] = 8; }, "Unknown version or file too short: t.QVT"},
      {"cut in the header", [](auto& b, auto, auto) { b.resize(200); }, "Damaged file or unknown version: t.QVT."},
      {"cut in the labels", [](auto& b, auto, auto) { b.resize(b.size() - 1); }, "Damaged file or unknown version: t.QVT."},
      {"five Swiss players", [](auto& b, auto, auto) { b[130] = 5; }, "Damaged file or unknown version: t.QVT."},
      {"no players and no games", [](auto& b, auto, auto) { b[130] = 0, b[130 + 4] = 0; },
       "Damaged file or unknown version: t.QVT."},
      {"129 players", [](auto& b, auto, auto) { b[130] = 129; }, "Damaged file or unknown version: t.QVT."},
      {"rounds beyond n - 3", [](auto& b, auto, auto) { b[130 + 12] = 4, b[130 + 4] = 12; },
       "Damaged file or unknown version: t.QVT."},
      {"games not by the formula", [](auto& b, auto, auto) { b[130 + 4] = 7; }, "Damaged file or unknown version: t.QVT."},
      {"a slot names player 7", [](auto& b, auto, std::size_t s) { b[s] = 7; }, "Damaged file or unknown version: t.QVT."},
      {"a half-paired slot", [](auto& b, auto, std::size_t s) { b[s + 1] = 0; }, "Damaged file or unknown version: t.QVT."},
      {"a name without NUL", [](auto& b, std::size_t p, auto) { std::memset(&b[p + 3104], 'x', 32); },
       "Damaged file or unknown version: t.QVT."},
      {"two players numbered 1", [](auto& b, std::size_t p, auto) { b[p + 3188 + 3136] = 1; },
       "Damaged file or unknown version: t.QVT."},
      {"a stored name without NUL", [](auto& b, auto, auto) { std::memset(b.data(), 'y', 128); },
       "Damaged file or unknown version: t.QVT."},
  };
  // Copied into a string, because a pointer to szName would later be compared with itself.
  std::string before = t().pPlayers[0].szName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes, players, slots);
    WriteBytes(file(), bytes);
    // Most cases share one message, so an entry left by the case before would satisfy the check
    // below.
    room.calls.clear();
    // The same address afterwards shows that the player array was not replaced, which equal
    // contents alone would not prove.
    const _TOURN_PLAYER* playersBefore = t().pPlayers;
    EXPECT_EQ(LoadTournament(1), 0);
    EXPECT_TRUE(room.hasCall(std::string("box ") + c.message));
    EXPECT_EQ(t().pPlayers, playersBefore);
    EXPECT_EQ(t().nPlayers, 6);
    EXPECT_EQ(before, t().pPlayers[0].szName);
    EXPECT_STREQ(szCurrentTournFileName, "t.QVT");
  }
}

// A finished round robin stands at round nGamesPlayed div (nPlayers div 2),
// beyond its count of cycles.
TEST_F(TournamentFileTest, AFinishedRoundRobinIsReadAgain) {
  make(false, 4, 1);
  for (int slot = 0; slot < 6; ++slot) tournScoreSlot(t(), slot, 9);
  // Six games div (4 div 2) is round 3, although the tournament was made with one cycle. A range
  // check of the round against the cycles would refuse this file.
  t().nRound = 3;
  ASSERT_EQ(SaveTournamentFile(), 1);
  EXPECT_EQ(LoadTournament(1), 1);
  EXPECT_EQ(t().nRound, 3);
  EXPECT_EQ(tournPlayerById(t(), 1)->nDraws, 3);
}

TEST_F(TournamentFileTest, OnlyTheVersionByteIsTested) {
  make(false, 4, 1);
  ASSERT_EQ(SaveTournamentFile(), 1);
  std::vector<std::uint8_t> bytes = BytesOf(file());
  // The save writes 26 (0x1A) here; the version is the byte after it, at 129.
  bytes[128] = 0x1B;
  WriteBytes(file(), bytes);
  // A load without an adjourned game goes on to the game list, and this answer keeps it from
  // starting one.
  room.listAnswers = {"close"};
  EXPECT_EQ(LoadTournament(1), 1);
  EXPECT_EQ(t().nPlayers, 4);
  EXPECT_EQ(t().bResume, 0);
  EXPECT_EQ(t().bOpen, 1);
}

// A game of over 64 KB saved mid-game: the file shows no game in progress
// and the slot adjourned; the game comes back whole at its move, without a
// result, and the tournament stays in progress in memory until then.
TEST_F(TournamentFileTest, AMidGameSaveAppendsTheWholeGameAndItResumesAtItsMove) {
  make(false, 4, 1);
  room.listAnswers = {"0"};
  playRoomGame(900);
  ASSERT_EQ(t().bGameInProgress, 1);
  ASSERT_EQ(SaveTournamentFile(), 1);
  // The save marks the game as stopped only in the file; the checks on the bytes below show 0
  // where memory still holds 1.
  EXPECT_EQ(t().bGameInProgress, 1);
  const std::vector<std::uint8_t> bytes = BytesOf(file());
  // 246 + 12752 + 528 = 13526 bytes end the fixed part, and whatever follows is the appended game.
  const std::size_t records = 246 + 3188 * 4 + 88 * 6;
  ASSERT_GT(bytes.size(), records + 65536);
  EXPECT_EQ(bytes[130 + 44], 0);  // bGameInProgress
  EXPECT_EQ(bytes[246 + 3188 * 4 + 4], 0);  // slot 0's result
  // With the room's game gone, the 900 moves found after loading can only come from the file.
  room.dropRoomGame();
  room.calls.clear();
  ASSERT_EQ(LoadTournament(1), 1);
  EXPECT_TRUE(room.hasCall("announce p1 p4 1"));
  tag_GAME* resumed = room.roomGame();
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(gameMoveCount(resumed), 900);
  EXPECT_EQ(gameMoveCurrentIndex(resumed), 900);
  EXPECT_EQ(resumed->result, 0);
  EXPECT_EQ(GameOffset, 0);
  EXPECT_EQ(t().bResume, 0);
  EXPECT_EQ(t().bGameInProgress, 1);
}

// The stored name decides where later saves go, and only its leaf counts.
TEST_F(TournamentFileTest, ARenamedFileSavesUnderItsStoredLeafName) {
  make(false, 3, 1);
  // Where the backslash is no path separator, as on the POSIX systems that mkdtemp and popen
  // belong to, this is one odd file name inside the scratch folder and not a way up.
  setCurrent("..\\..\\escape.QVT");
  const std::filesystem::path stored = folder_ / "..\\..\\escape.QVT";
  ASSERT_EQ(SaveTournamentFile(), 1);
  // Now the name on disk and the name stored in the head differ, so the test can tell which one
  // the load adopts.
  std::filesystem::rename(stored, folder_ / "renamed.QVT");
  setCurrent("renamed.QVT");
  room.listAnswers = {"close"};
  ASSERT_EQ(LoadTournament(1), 1);
  EXPECT_STREQ(szCurrentTournFileName, "escape.QVT");
  ASSERT_EQ(SaveTournamentFile(), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "escape.QVT"));
}

TEST_F(TournamentFileTest, AFailedSaveKeepsTheFileThatWasThere) {
  make(false, 4, 1);
  ASSERT_EQ(SaveTournamentFile(), 1);
  const std::vector<std::uint8_t> before = BytesOf(file());
  // Without a change a completed save would write the same bytes, and the comparison at the end
  // could not tell it from a refused one.
  t().pPlayers[0].nWins = 3;
  // The temporary file cannot be made: a folder stands in its place.
  std::filesystem::create_directory(folder_ / "t.QVT.partial");
  EXPECT_EQ(SaveTournamentFile(), 0);
  EXPECT_TRUE(room.hasCall("box Cannot create the file t.QVT"));
  EXPECT_EQ(BytesOf(file()), before);
}

TEST_F(TournamentFileTest, TheChooserNamesTheFileAndCancellingReadsNothing) {
  make(false, 4, 1);
  ASSERT_EQ(SaveTournamentFile(), 1);
  std::filesystem::rename(file(), folder_ / "chosen.QVT");
  setCurrent("other.QVT");
  // The answers are used in order: the empty one cancels the first chooser, the path answers the
  // second.
  room.chosenFiles = {"", (folder_ / "chosen.QVT").string()};
  room.listAnswers = {"close"};
  EXPECT_EQ(LoadTournament(0), 0);
  EXPECT_STREQ(szCurrentTournFileName, "other.QVT");
  EXPECT_EQ(LoadTournament(0), 1);
  // The name comes from the file's head, not from the chooser, so the next load by current name
  // looks for t.QVT, which was renamed away.
  EXPECT_STREQ(szCurrentTournFileName, "t.QVT");
  EXPECT_EQ(LoadTournament(1), 0);  // t.QVT is not in the folder
  EXPECT_TRUE(room.hasCall("box Cannot open the file t.QVT"));
}

TEST_F(TournamentFileTest, ThePgnNameReplacesTheFirstUpperCaseExtension) {
  EXPECT_EQ(tournPgnName("Club.QVT"), "Club.PGN");
  // Everything from the first ".QVT" on is dropped, ".old" included; without an upper-case match
  // ".PGN" is appended to the whole name.
  EXPECT_EQ(tournPgnName("Club.QVT.old"), "Club.PGN");
  EXPECT_EQ(tournPgnName("Club.qvt"), "Club.qvt.PGN");
  EXPECT_EQ(tournPgnName("Club"), "Club.PGN");
  EXPECT_EQ(tournNameLeaf("..\\..\\x.QVT"), "x.QVT");
  // Backslash, slash and colon all end a folder part, whatever the platform's own separator is.
  EXPECT_EQ(tournNameLeaf("a/b:c.QVT"), "c.QVT");
}

}  // namespace
