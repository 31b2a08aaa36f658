// The command loop, driven through test link hooks: each scenario is a
// script of host lines and the reply lines the engine must send.
#include "command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_script.h"
#include "core/gamefile.h"
#include "personality.h"
#include "xgam.h"

namespace {

// Mate in one for White (a1a8), and the same for Black (a8a1).
constexpr char kWhiteMatesInOne[] = "6k1/5ppp/8/8/8/8/8/R5K1 w - -";
constexpr char kBlackMatesInOne[] = "r5k1/8/8/8/8/8/5PPP/6K1 b - -";
// Black to move is mated; Black to move is stalemated.
constexpr char kBlackMated[] = "7k/6Q1/6K1/8/8/8/8/8 b - -";
constexpr char kBlackStalemated[] = "7k/8/6QK/8/8/8/8/8 b - -";
// A fast level: the engine thinks about half a second a move.
constexpr char kFastLevel[] = "level 0 0:1 0";

// One script run and what it must produce. Replies are compared one for one and in order, so an
// extra or a lacking reply fails the case.
struct Scenario {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> replies;  // "*" at the end: prefix match
  const char* position = nullptr;    // FEN of the game's position afterwards, when checked
};

// The board and side of the game's current position against a FEN.
void ExpectPosition(const char* fen) {
  // Only the board and the side to move are compared, so an expected FEN can end in "- -" although
  // both sides may still castle. Xgam keeps the game after the loop has returned, which is what
  // lets the test look at it here.
  cccpos expected;
  CccFenToPos(fen, &expected);
  EXPECT_EQ(std::memcmp(expected.board, Xgam.game.pos.board, sizeof expected.board), 0) << fen;
  EXPECT_EQ(expected.side, Xgam.game.pos.side) << fen;
}

// The assertion on the count leaves this function before the loop could index past the shorter
// list. It returns from Check alone, so a test that walks a table still goes on to its next
// scenario.
void Check(const Scenario& scenario) {
  SCOPED_TRACE(scenario.name);
  const ScriptRun run = RunScript(scenario.lines);
  EXPECT_FALSE(run.hung);
  ASSERT_EQ(run.replies.size(), scenario.replies.size()) << ::testing::PrintToString(run.replies);
  for (size_t i = 0; i < run.replies.size(); ++i)
    EXPECT_TRUE(ReplyMatches(run.replies[i], scenario.replies[i]))
        << "reply " << i << ": " << run.replies[i] << " expected " << scenario.replies[i];
  if (scenario.position) ExpectPosition(scenario.position);
}

std::string Setboard(const char* fen) { return std::string("setboard ") + fen; }

// Scenarios without "new" count on each run starting from the initial position. Undo takes back
// one half-move and remove two: after e2e4, e7e5 and g1f3 that is 3 - 1 - 2 = 0. Text such as E2E4
// or e2-e4 is answered as an illegal move, while a9a8, which names a rank off the board, is an
// unknown command. In force mode a legal move that does not end the game gets no reply, so it
// shows only in the position.
const Scenario kProtocol[] = {
    {"replies only after xboard",
     {"e2e4", "foo", "bk", "qv_parm", "xboard", "foo"},
     {"Error (unknown command): foo"},
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - -"},
    {"unknown command names its first token", {"xboard", "foo bar baz"}, {"Error (unknown command): foo"}},
    {"ignored commands",
     {"xboard", "random", "white", "black",  "st 5", "sd 3", "otim 100", "draw",     "result 1-0",       "?",
      ".",      "easy",   "hard",  "nopost", "post", "exit", "",         "lt 10 30", "lt 2147483647 -5", "time 1000"},
     {}},
    {"bk is one message", {"xboard", "bk"}, {" This engine does not have a book.\n \n Okay?"}},
    {"force records moves only",
     {"xboard", "new", "force", "e2e4", "e7e5", "g1f3"},
     {"force"},
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b - -"},
    {"illegal and misspelt moves",
     {"xboard", "force", "E2E4", "e2-e4", "e2e5", "e7e5", "a9a8", "e2e4"},
     {"force", "Illegal move: E2E4", "Illegal move: e2-e4", "Illegal move: e2e5", "Illegal move: e7e5",
      "Error (unknown command): a9a8"},
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - -"},
    {"promotion needs a lower-case letter",
     {"xboard", "force", Setboard("7k/4P3/8/8/8/8/8/K7 w - -"), "e7e8Q", "e7e8", "e7e8q"},
     {"force", "Illegal move: e7e8Q", "Illegal move: e7e8"},
     "4Q2k/8/8/8/8/8/8/K7 b - -"},
    {"undo and remove",
     {"xboard", "force", "e2e4", "e7e5", "g1f3", "undo", "remove"},
     {"force"},
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -"},
    {"undo at the start does nothing",
     {"xboard", "force", "undo", "remove"},
     {"force"},
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -"},
    {"a move after undo drops the undone move",
     {"xboard", "force", "e2e4", "e7e5", "undo", "d7d5", "undo", "undo", "d2d4"},
     {"force"},
     "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b - -"},
};

// The result line follows the move that ends the game, whoever made it; for an engine move it
// comes after the "move" line. In the repetition case the starting position counts as the first
// occurrence, the fourth half-move brings the second and the eighth, f6g8, the third. In the lack
// of wood case a1b2 takes the rook and leaves two bare kings.
const Scenario kResults[] = {
    {"white mates", {"xboard", "force", Setboard(kWhiteMatesInOne), "a1a8"}, {"force", "1-0 {Checkmate}"}},
    {"black mates", {"xboard", "force", Setboard(kBlackMatesInOne), "a8a1"}, {"force", "0-1 {Checkmate}"}},
    {"stalemate", {"xboard", "force", Setboard("7k/8/7K/8/4Q3/8/8/8 w - -"), "e4g6"}, {"force", "1/2-1/2 {Stalemate}"}},
    {"lack of wood",
     {"xboard", "force", Setboard("7k/8/8/8/8/8/1r6/K7 w - -"), "a1b2"},
     {"force", "1/2-1/2 {Draw lack of wood}"}},
    {"threefold repetition",
     {"xboard", "force", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
     {"force", "1/2-1/2 {Draw 3 x position}"}},
    {"the engine's mate", {"xboard", Setboard(kWhiteMatesInOne), kFastLevel, "go"}, {"move a1a8", "1-0 {Checkmate}"}},
    {"the engine's mate as Black",
     {"xboard", Setboard(kBlackMatesInOne), kFastLevel, "go"},
     {"move a8a1", "0-1 {Checkmate}"}},
};

// Input the engine refuses: the game stays as it was and the loop goes on.
const Scenario kBadInput[] = {
    {"setboard with six fields uses four",
     {"xboard", Setboard("4k3/8/8/8/8/8/4P3/4K3 b - - 12 40")},
     {},
     "4k3/8/8/8/8/8/4P3/4K3 b - -"},
    {"setboard with three fields is ignored",
     {"xboard", "force", "e2e4", "setboard 4k3/8/4K3 w"},
     {"force"},
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - -"},
    {"setboard text errors",
     {"xboard", "force", "e2e4", "setboard 4k3/8/8/8/8/8/8/4K3 w X -", "setboard 4k3/8/8/8/8/8/8/4K4 w - -",
      "setboard 4k3/8/8/9/8/8/8/4K3 w - -", "setboard 4k3/8/8/8/8/8/8/4K3 w - e5"},
     {"force", "Error (bad FEN): setboard", "Error (bad FEN): setboard", "Error (bad FEN): setboard",
      "Error (bad FEN): setboard"},
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - -"},
    {"setboard of positions that cannot arise",
     {"xboard", "force", "e2e4", Setboard("8/8/8/8/8/8/8/4K3 w - -"), Setboard("4k3/8/8/8/8/8/8/8 w - -"),
      Setboard("4k3/8/8/8/8/8/8/2K1K3 w - -"), Setboard("4k3/8/8/8/8/8/8/P3K3 w - -"),
      Setboard("4k2p/8/8/8/8/8/8/4K3 w - -"), Setboard("4k3/4R3/8/8/8/8/8/4K3 w - -"),
      Setboard("QQQQQQQQ/QQQQQQQk/8/8/8/8/8/K7 w - -"), Setboard("7k/8/8/8/QQQ5/8/PPPPPPP1/K7 w - -")},
     {"force", "Error (illegal position: black has no king): setboard",
      "Error (illegal position: white has no king): setboard",
      "Error (illegal position: white has two kings): setboard",
      "Error (illegal position: pawn on the first or last rank): setboard",
      "Error (illegal position: pawn on the first or last rank): setboard",
      "Error (illegal position: side not to move is in check): setboard",
      "Error (illegal position: too many white pieces): setboard",
      "Error (illegal position: too many white pieces): setboard"},
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - -"},
    // "hint" does nothing once the game is over.
    {"go, hint and qv_solve in a mated position",
     {"xboard", Setboard(kBlackMated), "go", "hint", "qv_solve"},
     {"1-0 {Checkmate}", "1-0 {Checkmate}"},
     kBlackMated},
    {"go, hint and qv_solve in a stalemate",
     {"xboard", Setboard(kBlackStalemated), "go", "hint", "qv_solve"},
     {"1/2-1/2 {Stalemate}", "1/2-1/2 {Stalemate}"},
     kBlackStalemated},
    {"hint after a threefold repetition",
     {"xboard", "force", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "hint"},
     {"force", "1/2-1/2 {Draw 3 x position}"}},
    {"new jgn with a missing file",
     {"xboard", "force", "e2e4", "new jgn /nonexistent/no-such-game.jgn"},
     {"force", "Error (cannot read game file): /nonexistent/no-such-game.jgn"},
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - -"},
};

// In the first case "#" empties the board, pieces are white until "c" switches to black, and "xd1"
// clears d1 again, so the a1 rook and the e1 king are all White has left. The last case sends no
// "#": its eight queens are added to the sixteen white men already there, and the refusal at "."
// must bring back the board from before the edit.
const Scenario kEdit[] = {
    {"edit sets up a position",
     {"xboard", "force", "edit", "#", "Ke1", "Qd1", "Ra1", "c", "Ke8", "Pe2", "zz", "Pe9", "x", "Qd1 d2", "xd1", "."},
     {"force", "Error (command not legal now): zz", "Error (command not legal now): Pe9",
      "Error (command not legal now): x"},
     "4k3/8/8/8/8/8/4p3/R3K3 w - -"},
    {"edit keeps the side to move",
     {"xboard", "force", "e2e4", "edit", "#", "Ke1", "c", "Ke8", "."},
     {"force"},
     "4k3/8/8/8/8/8/8/4K3 b - -"},
    {"edit refuses a position without a black king",
     {"xboard", "force", "edit", "#", "Ke1", "."},
     {"force", "Error (illegal position: black has no king): edit"},
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -"},
    {"edit refuses more pieces than a side can have",
     {"xboard", "force", "edit", "Qa3", "Qb3", "Qc3", "Qd3", "Qe3", "Qf3", "Qg3", "Qh3", "."},
     {"force", "Error (illegal position: too many pieces): edit"},
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -"},
};

// A name without a value is echoed with the value it holds: "mob" gives 150 because the line
// before set it. Unknown names come back as "=?", and case matters, so MOB is unknown. Values out
// of range are moved to the nearest bound, as mob=5000 to 1000 and tts=1 to 4096, while ana=7
// passes unchanged.
const Scenario kParm[] = {
    {"qv_parm echo",
     {"xboard", "qv_parm", "qv_parm default", "qv_parm mob=150 foo", "qv_parm mob myp=50", "qv_parm MOB=3",
      "qv_parm default mob=120 xyz"},
     {"qv_parm", "qv_parm default", "qv_parm mob=150 foo=?", "qv_parm mob=150 myp=50", "qv_parm MOB=?",
      "qv_parm default mob=120 xyz=?"}},
    // The echo holds the values set, as " name=value" pairs and nothing else.
    {"qv_parm holds values to their ranges",
     {"xboard", "qv_parm mob=5000 sel=-3 md=0 sop=101 cfd=-2000 tts=1 rnd=99999999999 ana=7"},
     {"qv_parm mob=1000 sel=0 md=1 sop=100 cfd=-1000 tts=4096 rnd=1000 ana=7"}},
};

TEST(CommandLoop, Protocol) {
  for (const Scenario& scenario : kProtocol) Check(scenario);
}

TEST(CommandLoop, ResultLines) {
  for (const Scenario& scenario : kResults) Check(scenario);
}

// Several scenarios play e2e4 before the bad line, so a game wrongly reset to the start would fail
// the position check too. A setboard with three fields is dropped without a reply; the other
// refused ones are answered.
TEST(CommandLoop, BadInputIsAnsweredAndLeavesTheGame) {
  for (const Scenario& scenario : kBadInput) Check(scenario);
}

TEST(CommandLoop, BoardEdit) {
  for (const Scenario& scenario : kEdit) Check(scenario);
}

TEST(CommandLoop, PersonalityParameters) {
  for (const Scenario& scenario : kParm) Check(scenario);
}

// mob writes the slots of both sides, myq only its own. Nothing here sets kOpQ, so the test counts
// on it holding 100 already.
TEST(CommandLoop, QvParmSetsBothSlotsOfAPair) {
  Check({"pair", {"xboard", "qv_parm mob=150 myq=80"}, {"qv_parm mob=150 myq=80"}});
  EXPECT_EQ(Person.slot[kMyMob], 150);
  EXPECT_EQ(Person.slot[kOpMob], 150);
  EXPECT_EQ(Person.slot[kMyQ], 80);
  EXPECT_EQ(Person.slot[kOpQ], 100);
  EXPECT_EQ(Person.slot[kTableValid], 1);
}

// A count that is missing or not a number reads as 0. The line "@:exit" needs no idle loop, so it
// can reach the engine while the analysis is still running.
TEST(CommandLoop, AnalyzeCount) {
  const std::pair<const char*, int> cases[] = {{"analyze 3", 3}, {"analyze 0", 0}, {"analyze x", 0}, {"analyze", 0}};
  for (const auto& [line, count] : cases) {
    // The analysis starts at once and stops at the next line.
    Check({line, {"xboard", Setboard(kWhiteMatesInOne), line, "@:exit"}, {}});
    // Both globals are read after Play has returned, so they must survive the exit line and the
    // closing quit.
    EXPECT_EQ(UiModeAnalMulti, count) << line;
    EXPECT_EQ(UiMode, kUiForce) << line;
  }
}

// The process id in the directory name keeps test programs that run side by side out of each
// other's files.
class GameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("command-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const char* name, const char* text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the engine opens it.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

// The script never sends "force"; loading the file must switch to force mode by itself, or the
// engine could start to answer.
TEST_F(GameFile, NewJgnReadsTheGameInForceMode) {
  const std::string path = Write("good.jgn", "[game first] e2-e4 e7-e5 Ng1-f3\n");
  Check({"good file", {"xboard", "new jgn " + path}, {}, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b - -"});
  EXPECT_EQ(UiMode, kUiForce);
  EXPECT_EQ(Xgam.game.cur, 3);
}

// Each file fails in its own way: in the first it is White's turn when e5-e4 tries to move Black's
// pawn, the second has no [game] header, and the third sets up 4 + 1 + 59 = 64 squares with a lone
// black king. The position after d2d4 must outlast all three.
TEST_F(GameFile, MalformedJgnLeavesTheGame) {
  const std::string bad_move = Write("bad.jgn", "[game first] e2-e4 e7-e5 e5-e4\n");
  const std::string no_game = Write("none.jgn", "e2-e4\n");
  const std::string posj = std::string(4, '-') + "k" + std::string(59, '-') + " W ....";
  const std::string no_king = Write("noking.jgn", ("[game k] [posj] " + posj + "\n").c_str());
  Check({"bad files",
         {"xboard", "force", "d2d4", "new jgn " + bad_move, "new jgn " + no_game, "new jgn " + no_king},
         {"force", "Error (cannot read game file): " + bad_move, "Error (cannot read game file): " + no_game,
          "Error (illegal position: white has no king): " + no_king},
         "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b - -"});
}

// Each round of four knight moves returns to the starting position, so the list fills exactly only
// if kCccGameMoves is a multiple of four. The position has by then occurred far more than three
// times, yet the expected result names the 400 moves. Four commands give three replies because
// hint stays silent in a finished game.
TEST_F(GameFile, FullMoveListTakesNoMoreMoves) {
  std::string moves = "[game long]";
  for (int i = 0; i < kCccGameMoves / 4; ++i) moves += " Ng1-f3 Ng8-f6 Nf3-g1 Nf6-g8";
  const std::string path = Write("long.jgn", moves.c_str());
  // 800 half-moves without a capture or pawn move: the game is drawn, and
  // its list has no room for another move, the host's or the engine's.
  Check({"full list",
         {"xboard", "new jgn " + path, "g1f3", "go", "hint", "qv_solve"},
         {"Error (movelist full): g1f3", "1/2-1/2 {Draw 400 moves}", "1/2-1/2 {Draw 400 moves}"}});
  EXPECT_EQ(Xgam.game.cur, kCccGameMoves);
}

// ---------------------------------------------------------------------------
// Searches. Each thinks at a fast level, on a mate in one, or is cut short.

const Scenario kSearches[] = {
    {"the engine answers as Black after new", {"xboard", "new", kFastLevel, "e2e4"}, {"move *"}},
    {"go makes the engine play the side to move", {"xboard", "new", kFastLevel, "go", "e7e5"}, {"move *", "move *"}},
    {"hint", {"xboard", Setboard(kWhiteMatesInOne), "hint"}, {"Hint: a1a8"}, kWhiteMatesInOne},
    {"qv_solve", {"xboard", Setboard(kWhiteMatesInOne), "qv_solve"}, {"qv_solve"}, kWhiteMatesInOne},
    {"? moves now", {"xboard", "new", "level 0 60 0", "go", "@:?"}, {"move *"}},
    {"a status line while thinking", {"xboard", "new", kFastLevel, "go", "@:."}, {"stat01: *", "move *"}},
    {"a status line while analysing",
     {"xboard", Setboard(kWhiteMatesInOne), "analyze", "@:.", "@1:exit"},
     {"stat01: *"}},
    {"force stops the search without a move", {"xboard", "new", "level 0 60 0", "go", "@:force"}, {"force"}},
    {"a host move while thinking is recorded in force mode",
     {"xboard", "new", "level 0 60 0", "go", "@:e2e4", "e7e5"},
     {},
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - -"},
    {"post, time and otim leave the search running",
     {"xboard", "new", kFastLevel, "go", "@:nopost", "@:time 6000", "@:otim 6000", "@:easy"},
     {"move *"}},
};

// The move chosen can vary, so most replies are matched by prefix. Lines marked "@:" arrive during
// the search and cut the hour-long levels short, whereas "@1:exit" holds back until the status
// line is recorded. When the host plays e2e4 in the engine's place, the search ends without a
// "move" reply and e7e5 is then simply recorded.
TEST(CommandLoop, Searches) {
  for (const Scenario& scenario : kSearches) Check(scenario);
}

// The counts tie each line to a reply: "@2:hint" follows the engine's move and the hint that
// pondering announces, and "@3:$hint" plays the move named in the latest hint.
TEST(CommandLoop, PonderingOnTheExpectedReply) {
  // The engine answers e2e4, ponders on its expected reply, is asked for a
  // hint, and plays on at once when that reply comes.
  const ScriptRun run = RunScript({"xboard", "new", "hard", kFastLevel, "e2e4", "@2:hint", "@3:$hint", "@5:quit"});
  ASSERT_EQ(run.replies.size(), 5u) << ::testing::PrintToString(run.replies);
  EXPECT_TRUE(ReplyMatches(run.replies[0], "move *"));
  EXPECT_TRUE(ReplyMatches(run.replies[1], "Hint: *"));
  // The hint command must name the same move that is being pondered on.
  EXPECT_EQ(run.replies[2], run.replies[1]);
  EXPECT_TRUE(ReplyMatches(run.replies[3], "move *"));
  EXPECT_TRUE(ReplyMatches(run.replies[4], "Hint: *"));
  // Two host moves and two answers; the reply pondered on at the end is not part of the game.
  EXPECT_EQ(Xgam.game.cur, 4);
}

// Whether the engine expected h2h3 (the ponder turns into the real search)
// or not (the ponder stops and the move is answered), it plays on.
TEST(CommandLoop, AMoveWhilePonderingIsAnswered) {
  // The quit waits for a fourth reply, but only the first three are checked.
  const ScriptRun run = RunScript({"xboard", "new", "hard", kFastLevel, "a2a3", "@2:h2h3", "@4:quit"});
  ASSERT_GE(run.replies.size(), 3u) << ::testing::PrintToString(run.replies);
  EXPECT_TRUE(ReplyMatches(run.replies[0], "move *"));
  EXPECT_TRUE(ReplyMatches(run.replies[1], "Hint: *"));
  EXPECT_TRUE(ReplyMatches(run.replies[2], "move *"));
  // Index 2 is the third half-move, after a2a3 and the engine's answer. CccSquare counts files
  // from 1 and ranks from 0, so (8, 1) is h2 and (8, 2) is h3.
  EXPECT_EQ(Xgam.game.moves[2], CccMakeMove(CccSquare(8, 1), CccSquare(8, 2)));
}

}  // namespace
