// Engine players against a fake engine that only acknowledges: the lines
// each seat's engine is sent, and what the game makes of what engines send
// (moves, thinking lines, resignations, draw offers, hints).
#include "egtb_generator.h"
#include "egtb_probe.h"
#include "flow_test_support.h"
#include "game_engine.h"
#include "game_status.h"
#include "injected_clock.h"

namespace {

using flowtest::Clock;
using flowtest::makePlayer;
using flowtest::setPersonalityWord;

class EnginePlayerTest : public flowtest::FlowTest {
 protected:
  // The base is set up first. The fake "echo" engine only acknowledges what it gets, so moves and
  // offers in these tests come from the test or from the game's own books and tables. The monitors
  // must be on for the lines sent to each seat to be recorded.
  void SetUp() override {
    FlowTest::SetUp();
    pipeSetEngineProgram(FakeEngine("echo").c_str());
    services.monitors = true;
  }

  // A personality whose parameter lines can be worked out by hand: weight
  // scale 0 (divisor 75), opponent piece weights 100, own 50, the other
  // weights 1 to 10, draw contempt 5000.
  void writeHandPersonality(const std::string& name, std::int32_t type = kPersonalityUserMade, int ponder = 1,
                            int tableCode = 1) {
    tag_PERSONALITY record;
    initNewPersonality(record);
    record.type = type;
    record.ponder = ponder;
    record.hashExponent = tableCode;
    // Words 16 to 21 get 11 to 16, all different, so that a swapped parameter shows. In
    // kHandParameters they return as avd=11, sop=12, rnd=13, md=15 and sel=16; the 14 of word 19
    // is replaced next.
    for (int word = 16; word <= 21; ++word) setPersonalityWord(record, word, 10 + word - 16 + 1);
    // This has to follow the loop, which has just put 14 into the same word.
    setPersonalityWord(record, 19, 0);  // no book moves
    setPersonalityWord(record, 22, 5000);
    setPersonalityWord(record, 23, 0);
    // The values 1 to 10 alternate between own and opponent's weights: mycc=1, opcc=2, mymob=3,
    // opmob=4 and so on up to oppw=10.
    for (int word = 24; word <= 33; ++word) setPersonalityWord(record, word, word - 23);
    // Even words are the own piece weights, odd ones the opponent's.
    for (int word = 34; word <= 43; ++word) setPersonalityWord(record, word, word % 2 == 0 ? 50 : 100);
    // A fatal failure leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_EQ(savePersonality(name.c_str(), record), 1);
  }

  // A personality of the built-in engine that plays from the named opening
  // book for its first bookPlies plies, and from the endgame tables.
  void writePreparingPersonality(const std::string& name, const char* book, int bookPlies, bool tables) {
    tag_PERSONALITY record;
    initNewPersonality(record);
    record.type = kPersonalityUserMade;
    std::snprintf(record.bookName, sizeof record.bookName, "%s", book);
    record.useEndgameTables = tables ? 1 : 0;
    // Word 19 is the number of plies played from the book; 0 keeps the personality out of any
    // book.
    setPersonalityWord(record, 19, bookPlies);
    ASSERT_EQ(savePersonality(name.c_str(), record), 1);
  }


  // Activates the game and hands it what the engines sent: the lines white's
  // engine was sent meanwhile.
  std::vector<std::string> activatedWhiteEngineLines(tag_GAME* game) {
    // Earlier games of the same test may have sent lines to this seat, so the count is taken
    // before activation and only later lines are returned.
    const std::size_t before = sent(kEngineSeatWhite).size();
    gameActivate(game);
    // The engine's or the book's move waits in the queue after activation; without this step it
    // would not be played.
    handleQueue();
    return sentFrom(kEngineSeatWhite, before);
  }

  // The engine was told its own move in force mode and never asked to search.
  static void expectToldWithoutSearch(const std::vector<std::string>& lines, const std::string& move) {
    // The next check steps back two lines from the end, which needs at least two.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"force", move}));
    // "force" and the move alone would not prove it: a "go" anywhere earlier would have started a
    // search.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "go"), lines.end());
  }

  // The lines sent to a seat's engine from the index-th on.
  std::vector<std::string> sentFrom(int seat, std::size_t index) const {
    // One copy is kept so that both iterators below belong to the same vector.
    const std::vector<std::string> lines = sent(seat);
    // An index beyond the end, as after a clearing of the calls, is brought down to the size and
    // gives an empty list.
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(index, lines.size())),
                                    lines.end());
  }
};

// The players' opening-book slots are emptied after the test.
class BookMoveTest : public EnginePlayerTest {
 protected:
  void TearDown() override {
    EnginePlayerTest::TearDown();
    for (int slot : {1, 2}) {
      // Unloading works on the active book, so each slot is made active first, and slot 0 is made
      // active again afterwards.
      eSetActiveBookNumber(slot);
      eUnloadBookData();
    }
    eSetActiveBookNumber(0);
  }
  // Time moves only when a test moves it, which makes the sent clocks and the "00:00" stamps
  // exact.
  flowtest::InjectedClock clock_;
};

// The 3-man endgame tables of king and queen against king, made in the
// test's folder; the prober reads them during the test only.
class TableMoveTest : public EnginePlayerTest {
 protected:
  // The tables are generated anew for each test. The prober is then closed and its path cleared
  // before the new one is set, so that nothing it held from before is used in place of the fresh
  // files.
  void SetUp() override {
    EnginePlayerTest::SetUp();
    EgtbGeneratorOptions options;
    options.folder = folder.path().string() + "/";
    options.codecFlags = 0;
    options.blocksPerVolume = 2;
    EgtbGenerator generator(options);
    ASSERT_TRUE(generator.Generate("Q", "")) << generator.error();
    EgioCloseTables();
    EgioSetPath(nullptr);
    ASSERT_TRUE(EgioSetPath(options.folder.c_str()));
  }
  // The prober's path does not belong to the fixture and would otherwise go on pointing into this
  // test's folder.
  void TearDown() override {
    EnginePlayerTest::TearDown();
    EgioCloseTables();
    EgioSetPath(nullptr);
  }
  flowtest::InjectedClock clock_;
};

// A game time base set by hand.
class TimedMoveTest : public EnginePlayerTest {
 protected:
  flowtest::InjectedClock clock_;
};

// The values follow from writeHandPersonality. The opponent's weights of 100 give 1000 for a pawn
// and a third, a fifth and a ninth of it for the others, rounded down: 333, 200 and 111. The own
// weights of 50 give half: 500, 166, 100 and 55.
const std::vector<std::string> kHandParameters = {
    "qv_parm default",
    "qv_parm opp=1000 opn=333 opb=333 opr=200 opq=111",
    "qv_parm myp=500 myn=166 myb=166 myr=100 myq=55",
    "qv_parm mycc=1 mymob=3 myks=5 mypp=7 mypw=9",
    "qv_parm opcc=2 opmob=4 opks=6 oppp=8 oppw=10",
    "qv_parm cfd=4000 sop=12 avd=11 rnd=13 sel=16 md=15",
};

// The engine is not started by activation here; the test calls gameEngineInit and gameEngineSync
// itself and compares everything sent, in order. Only the line with opk is checked by its
// beginning alone.
TEST_F(EnginePlayerTest, BuiltInEngineIsStartedAndSetUpLineByLine) {
  ASSERT_NO_FATAL_FAILURE(writeHandPersonality("Hand"));
  const struct {
    const char* name;
    const char* fen;
    std::vector<std::string> position;
  } cases[] = {
      {"the initial position with white to move", nullptr, {}},
      {"black to move: a2a3 first, then the position", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 7",
       {"a2a3", "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 7"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The lines are counted from index 0, so those of the case before have to go.
    services.calls.clear();
    const Clock fiveMinutes{clockkind::kWholeGame, 300000, 0, 0};
    tag_GAME* game = newGame(makePlayer("Hand", kPlayerComputer, fiveMinutes),
                             makePlayer("Human", kPlayerHuman, fiveMinutes), gameflag::kNoEngineOnActivation,
                             test.fen);
    ASSERT_EQ(gameEngineInit(&game->white, game), 0);
    ASSERT_NE(game->white.engine, nullptr);
    // No moves are handed over, so all that is sent about the position comes from the start board
    // and its side to move.
    gameEngineSync(&game->white, &game->startBoard, nullptr, 0, game->startSide, game->firstMoveNumber, 0);
    std::vector<std::string> lines = sent(kEngineSeatWhite);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "xboard");
    EXPECT_EQ(lines[1].substr(0, 12), "qv_parm opk=") << lines[1];
    // The opk line is taken out so that the remaining lines can be compared whole with a fixed
    // list.
    lines.erase(lines.begin() + 1);
    // The clock of 300000 ms is five minutes, hence "level 0 5 0" with no number of moves and no
    // increment.
    std::vector<std::string> expected = {"xboard", "post", "new", "level 0 5 0"};
    expected.insert(expected.end(), kHandParameters.begin(), kHandParameters.end());
    // These come from the personality too: table code 1 gives 524288 bytes, and ponder 1 gives
    // "hard".
    expected.insert(expected.end(), {"qv_parm tts=524288", "hard", "force"});
    expected.insert(expected.end(), test.position.begin(), test.position.end());
    EXPECT_EQ(lines, expected);
    destroyGame(game);
  }
}

// An engine of the outside type gets no qv_parm lines, and its position goes through edit instead
// of setboard. In edit mode "#" clears the board, entry starts with White, each "c" changes the
// colour and "." leaves the mode. So the first "c" leads to Black's Ke8 and the second back to
// White's Pe2 and Ke1. Ponder 0 shows as "easy" after "hard".
TEST_F(EnginePlayerTest, OutsideEngineGetsTheEditForm) {
  ASSERT_NO_FATAL_FAILURE(writeHandPersonality("Outside", kPersonalityXboardEngine, 0));
  const Clock fiveMinutes{clockkind::kWholeGame, 300000, 0, 0};
  tag_GAME* game = newGame(makePlayer("Outside", kPlayerComputer, fiveMinutes),
                           makePlayer("Human", kPlayerHuman, fiveMinutes), gameflag::kNoEngineOnActivation,
                           "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  ASSERT_EQ(gameEngineInit(&game->white, game), 0);
  gameEngineSync(&game->white, &game->startBoard, nullptr, 0, game->startSide, 1, 0);
  const std::vector<std::string> expected = {"xboard", "post", "new", "level 0 5 0", "hard", "easy", "force",
                                             "edit", "#", "c", "Ke8", "c", "Pe2", "Ke1", "."};
  EXPECT_EQ(sent(kEngineSeatWhite), expected);
}

// The third seat's table size goes by the mentor's megabytes. 64 of them are 64 * 1024 * 1024 =
// 67108864 bytes, while 512 come out as only 256 megabytes, 268435456 bytes. With 1 megabyte Hand
// gets 524288, the same size as in White's seat, and Tiny with table code 0 gets 4096.
TEST_F(EnginePlayerTest, ThirdSeatTableSize) {
  ASSERT_NO_FATAL_FAILURE(writeHandPersonality("Hand"));
  ASSERT_NO_FATAL_FAILURE(writeHandPersonality("Tiny", kPersonalityUserMade, 1, 0));
  const struct {
    const char* personality;
    int megabytes;
    const char* line;
  } cases[] = {
      {"Hand", 512, "qv_parm tts=268435456"},
      {"Hand", 64, "qv_parm tts=67108864"},
      {"Hand", 1, "qv_parm tts=524288"},
      {"Tiny", 0, "qv_parm tts=4096"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line);
    // The setting has to be in place before the personality is sent, since the size is worked out
    // for that line.
    services.mentorMegabytes = test.megabytes;
    services.calls.clear();
    const tag_PLAYER third = makePlayer(test.personality, kPlayerComputer, {});
    tag_GAME* game = newGame(makePlayer("A", kPlayerHuman, {}), makePlayer("B", kPlayerHuman, {}));
    // Both players are human; only the third seat gets an engine, and it is put there by changing
    // the player of an existing game.
    gamePlayerChange(game, &third, kRoleThird);
    ASSERT_EQ(gameEngineInit(&game->third, game), 0);
    gameEnginePersonalitySet(&game->third);
    const std::vector<std::string> lines = sent(kEngineSeatThird);
    // The third seat's engine is told that it analyses. Only the presence of the lines is checked,
    // not their place among the others.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "qv_parm ana=1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), test.line), lines.end());
    destroyGame(game);
  }
}

// Clocks are kept in milliseconds and sent in hundredths of a second. The engine's own 15000 less
// 3000 gives "time 1200", and the opponent's 14000 gives "otim 1400" with nothing kept back. At
// 5000 per move both sides get 40 * 5000 = 200000 ms, sent as 20000, whatever the clocks passed in
// say.
TEST_F(EnginePlayerTest, MovesGoWithTheClocksLessAReserve) {
  ASSERT_NO_FATAL_FAILURE(writeHandPersonality("Hand"));
  const struct {
    const char* name;
    Clock clock;
    std::vector<std::string> lines;
  } cases[] = {
      {"three seconds kept back", {clockkind::kIncrement, 15000, 100, 0}, {"time 1200", "otim 1400", "e2e4"}},
      {"fixed time per move: the time of forty moves", {clockkind::kFixedPerMove, 5000, 0, 0},
       {"time 20000", "otim 20000", "e2e4"}},
      {"no clock: only the move", {clockkind::kNoLimit, 0, 0, 0}, {"e2e4"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, test.clock),
                             makePlayer("Hand", kPlayerComputer, test.clock), gameflag::kNoEngineOnActivation);
    gameEngineInit(&game->black, game);
    // This drops the set-up lines sent by gameEngineInit, so that only what gameEngineAddMove
    // sends is compared.
    services.calls.clear();
    CHESSMOVE move{};
    // Rows are counted from the top of the board: row 6, column 4 is e2, and row 4 is the fourth
    // rank.
    move.from = board88::squareAt(6, 4);
    move.to = board88::squareAt(4, 4);
    gameEngineAddMove(&game->black, &move, 15000, 14000);
    EXPECT_EQ(sent(kEngineSeatBlack), test.lines);
    destroyGame(game);
  }
}

// Without a clock an engine analyses until its player is told to move; an
// engine facing another engine, whom nobody tells, moves at a fixed time.
TEST_F(EnginePlayerTest, WithoutAClockAnEngineFacingAnEngineMovesAtAFixedTime) {
  ASSERT_NO_FATAL_FAILURE(writeHandPersonality("Hand"));
  const Clock none{clockkind::kNoLimit, 0, 0, 0};
  // Ten seconds a move are sent as forty moves' worth of time: 40 * 10 = 400 seconds, hence "level
  // 0 6:40 0". The unwanted lines matter as much as the wanted: an engine told both "analyze" and
  // "go" would pass a check of either alone.
  const struct {
    const char* name;
    int opponent;
    std::vector<std::string> wanted, unwanted;
  } cases[] = {
      {"facing a human: analyses", kPlayerHuman, {"analyze"}, {"go"}},
      {"facing an engine: ten seconds a move", kPlayerComputer, {"level 0 6:40 0", "go"}, {"analyze"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    tag_GAME* game = newGame(makePlayer("Hand", kPlayerComputer, none), makePlayer("Hand", test.opponent, none), 0);
    const std::vector<std::string> lines = activatedWhiteEngineLines(game);
    const auto sentLine = [&lines](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const std::string& line : test.wanted) EXPECT_TRUE(sentLine(line)) << line;
    for (const std::string& line : test.unwanted) EXPECT_FALSE(sentLine(line)) << line;
    destroyGame(game);
  }
}

// A playing engine's score counts from its own side, so Black's 50 is kept as -50. An analysing
// engine's score counts from the side to move, whichever seat it has: White's engine with Black to
// move also gives -50. The third seat goes by the side to move even when the game has a clock.
TEST_F(EnginePlayerTest, ScoresAreKeptFromWhitesSideExceptForAnalysis) {
  const struct {
    const char* name;
    int seat;
    bool blackToMove;
    bool analysing;
    std::int32_t kept;
  } cases[] = {
      {"white engine", kEngineSeatWhite, false, false, 50},
      {"white engine analysing, black to move", kEngineSeatWhite, true, true, -50},
      {"black engine", kEngineSeatBlack, true, false, -50},
      {"black engine analysing, white to move", kEngineSeatBlack, false, true, 50},
      {"black engine analysing, black to move", kEngineSeatBlack, true, true, -50},
      {"third seat, white to move", kEngineSeatThird, false, false, 50},
      {"third seat, black to move", kEngineSeatThird, true, false, -50},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A game without a time limit is what makes the seat's engine count as analysing.
    const Clock clock{test.analysing ? clockkind::kNoLimit : clockkind::kWholeGame, 60000, 0, 0};
    tag_GAME* game = newGame(makePlayer("A", kPlayerHuman, clock), makePlayer("B", kPlayerHuman, clock), 0,
                             test.blackToMove ? "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1" : nullptr);
    setCurrentGame(game);
    // No engine runs here: the message is handed in under an identity that names the game and the
    // seat, as a driver's would.
    WB_ENGINEID identity{};
    identity.gameId = game->id;
    identity.side = test.seat;
    WB_THINKING thinking{};
    thinking.ply = 7;
    thinking.score = 50;
    std::strcpy(thinking.variation, "e2e4 e7e5");
    gameEngineRcvMsg(&identity, nullptr, &thinking, nullptr, "7 50 10 1000 e2e4 e7e5", 0);
    // The message is only queued by gameEngineRcvMsg; the player's lastPost changes when the queue
    // is handled.
    handleQueue();
    const tag_PLAYER& player = test.seat == kEngineSeatWhite ? game->white
                               : test.seat == kEngineSeatBlack ? game->black
                                                               : game->third;
    EXPECT_EQ(player.lastPost.score, test.kept);
    EXPECT_EQ(player.lastPost.ply, 7);
    destroyGame(game);
  }
}

// The checks build on one another in a single game, so their order matters: the result is set back
// to 0 by hand wherever an earlier step has ended the game.
TEST_F(EnginePlayerTest, WhatEnginesSayIsActedOn) {
  const Clock clock{clockkind::kWholeGame, 60000, 0, 0};
  tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, clock), makePlayer("Engine", kPlayerComputer, clock),
                           gameflag::kNoEngineOnActivation);
  setCurrentGame(game);
  WB_ENGINEID black{};
  black.gameId = game->id;
  black.side = kEngineSeatBlack;
  // Each text is passed without any record and the queue handled at once, so its effect can be
  // checked right after the call.
  const auto say = [&](const char* text) {
    gameEngineRcvMsg(&black, nullptr, nullptr, nullptr, text, 0);
    handleQueue();
  };
  // A missing personality is played by the default one, under its name.
  ASSERT_STREQ(game->black.name, "Quorvin");
  // An illegal move and garbage change nothing.
  const WB_MOVE illegal{'e', '7', 'e', '4', 0};
  gameEngineRcvMsg(&black, &illegal, nullptr, nullptr, "move e7e4", 0);
  handleQueue();
  say("\x01\x02 nonsense 12 zz");
  EXPECT_EQ(gameMoveCount(game), 0);
  // The hint of the engine: the move it expects.
  say("Hint: e2e4");
  // White is to move, so Black's engine names the reply it expects from its opponent; it is kept
  // with its short notation.
  EXPECT_STREQ(game->black.hintMove.notation, "e4");
  say("Hint: e2e5");
  // An impossible hint wipes the one before it; equal from and to squares stand for no move.
  EXPECT_EQ(game->black.hintMove.from, game->black.hintMove.to);
  // A draw offer to a human: a box, the answer decides.
  say("offer draw");
  ASSERT_TRUE(services.modelessBoxShown());
  EXPECT_EQ(services.callsStartingWith("modeless 4 0 Quorvin offers a draw").size(), 1u);
  // The box does not hold up the game: the offer stays open until the answer comes, and No leaves
  // the result at 0.
  services.answerModelessBox(kAnswerNo);
  EXPECT_EQ(game->result, 0);
  say("offer draw");
  services.answerModelessBox(kAnswerYes);
  EXPECT_EQ(game->result, gamestatus::kDrawAgreed);
  // Over: a resignation is ignored.
  say("resign");
  EXPECT_EQ(game->result, gamestatus::kDrawAgreed);
  // The game is reopened to show that the same word does count while a game is running.
  game->result = 0;
  say("resign");
  EXPECT_EQ(game->result, gamestatus::kBlackLost);
  // A refused set-up ends the game without a result; other errors do not.
  for (const auto& [text, result] : {std::pair{"Error (unknown command): foo", 0},
                                     {"Error (illegal position: black in check): setboard", gamestatus::kNoResult},
                                     {"Error (bad FEN): setboard", gamestatus::kNoResult},
                                     {"Error (illegal position: too many pieces): edit", gamestatus::kNoResult}}) {
    // Each text must meet a running game, or the result of the case before would be read again.
    game->result = 0;
    say(text);
    EXPECT_EQ(game->result, result) << text;
  }
}

// An engine's move is charged to its clock up to the moment its line
// arrived at our port, not up to the link's and the room timer's delivery.
TEST_F(TimedMoveTest, AnEngineMoveIsChargedUpToItsArrival) {
  const Clock clock{clockkind::kWholeGame, 60000, 0, 0};
  // The move begins at 1000. An arrival at 1300 charges 300. Without a usable arrival the time of
  // queuing at 2000 counts and charges 1000, not the 1200 that playing it at 2200 would give. An
  // arrival of 900 lies before the move began and is treated as if it were not known.
  const struct {
    const char* name;
    std::uint32_t arrival;  // 0: not known
    std::uint32_t charged;
  } cases[] = {
      {"arrived 300 ms into the move", 1300, 300},
      {"arrival not known: charged when queued", 0, 1000},
      {"an arrival before the move began is not believed", 900, 1000},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The time is set before the game is made, so that the human's move takes no time and Black's
    // begins at exactly 1000.
    clock_.set(1000);
    tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, clock), makePlayer("Engine", kPlayerComputer, clock),
                             gameflag::kNoEngineOnActivation);
    setCurrentGame(game);
    CHESSMOVE human = flowtest::moveOf("e2e4");
    ASSERT_EQ(gameHandleNewMove(game, &human, 0, 0), 0);  // black's move begins at 1000
    WB_ENGINEID black{};
    black.gameId = game->id;
    black.side = kEngineSeatBlack;
    black.lineArrival = test.arrival;
    const WB_MOVE reply{'e', '7', 'e', '5', 0};
    clock_.set(2000);  // handed on by the link
    gameEngineRcvMsg(&black, &reply, nullptr, nullptr, "move e7e5", 0);
    clock_.set(2200);  // played by the room timer
    handleQueue();
    ASSERT_EQ(gameMoveCount(game), 2);
    EXPECT_EQ(gameMoveGetLast(game)->moveTime, test.charged);
    // The move's own record and the clock must agree; this is Black's only move, so the time used
    // is that move alone.
    EXPECT_EQ(game->clockBlack.used, test.charged);
    destroyGame(game);
  }
}

TEST_F(EnginePlayerTest, EngineMoveTextIsReadInItsUsualSpellings) {
  Board88Type board{};
  eSetupInitialBoard(board);
  // An empty uci means that no move may be found: "xyz" is no notation, and Ke2 is blocked by the
  // king's own pawn.
  const struct {
    const char* text;
    const char* uci;
  } cases[] = {
      {"Nf3", "g1f3"}, {"Ng1-f3", "g1f3"}, {"Ng1f3", "g1f3"}, {"e4", "e2e4"}, {"e2-e4", "e2e4"},
      {"Nf3+", "g1f3"}, {"xyz", ""},      {"Ke2", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    CHESSMOVE move{};
    const CHESSMOVE* found = gameMoveWBConvAlgebraicToMove(&move, test.text, &board, board88::kWhite);
    EXPECT_EQ(found != nullptr ? flowtest::uci(move) : "", test.uci);
  }
  CHESSMOVE line[8];
  int count = 8;
  // The count goes in as the room in the array and comes out as the number of moves read. With a
  // last argument of 0 reading stops at the first unreadable word and keeps what came before: five
  // moves up to Bb5, and a6 after "zz" is not reached.
  ASSERT_NE(gameEngineConvPostToArray(line, &count, "e2e4 e7e5 Nf3 Nc6 Bb5 zz a6", &board, board88::kWhite, 0),
            nullptr);
  EXPECT_EQ(count, 5);
  // The call before has overwritten the count, so the room must be stated again.
  count = 8;
  gameEngineConvPostToArray(line, &count, "e2e4 e7e5 Qh5 zz", &board, board88::kWhite, 1);
  // With a last argument of 1 a single unreadable word discards the whole line, though three good
  // moves stood before it.
  EXPECT_EQ(count, 0);
  count = 2;
  gameEngineConvPostToArray(line, &count, "e2e4 e7e5 Nf3", &board, board88::kWhite, 1);
  // Running out of room is no such failure: the two moves that fit are kept and the third is left
  // out.
  EXPECT_EQ(count, 2);
}

using flowtest::moveOf;

constexpr Clock kOneMinute{clockkind::kWholeGame, 60000, 0, 0};

TEST_F(BookMoveTest, BookMovesArePlayedWithoutTheEngineSearching) {
  // The book holds a single line of two plies, so both book moves are certain and the third ply is
  // already outside it.
  ASSERT_NO_FATAL_FAILURE(gametest::makeBook(folder.path(), "Opening.OBK", "1. e4 e5"));
  ASSERT_NO_FATAL_FAILURE(writePreparingPersonality("Booked", "Opening.OBK", 10, false));
  services.board = true;
  services.timeStamps = true;

  // On activation the engine to move plays its book move at once.
  tag_GAME* first = newGame(makePlayer("Booked", kPlayerComputer, kOneMinute),
                            makePlayer("Human", kPlayerHuman, kOneMinute));
  ASSERT_NO_FATAL_FAILURE(expectToldWithoutSearch(activatedWhiteEngineLines(first), "e2e4"));
  EXPECT_EQ(flowtest::legalMainLine(first), std::vector<std::string>{"e2e4"});
  // The ply field holds a special value in place of a search depth and so marks where the move
  // came from.
  EXPECT_EQ(first->white.lastPost.ply, kPostPlyBookMove);
  EXPECT_EQ(first->white.lastPost.score, 0);
  EXPECT_EQ(first->white.lastPost.time, 1);
  EXPECT_EQ(first->white.lastPost.nodes, 0u);
  EXPECT_STREQ(first->white.lastPost.pv, "e4");
  // The clock has not moved, so the stamp shows no time used, with the book mark in brackets.
  const std::string bookStamp = "00:00 (" + std::string(gameStringText(gamestring::kBookMoveMark)) + ")";
  ASSERT_NE(gameMoveGetLast(first)->annotations[0], nullptr);
  EXPECT_EQ(gameMoveGetLast(first)->annotations[0], bookStamp);
  destroyGame(first);

  // Told the human's move, the engine finds its answer in the book: it is
  // kept in force mode and told its own move.
  tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, kOneMinute),
                           makePlayer("Booked", kPlayerComputer, kOneMinute));
  gameActivate(game);
  // Counted after activation, so that the engine's set-up lines stay out of the comparison.
  const std::size_t beforeMove = sent(kEngineSeatBlack).size();
  CHESSMOVE move = moveOf("e2e4");
  ASSERT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
  handleQueue();
  // The engine's own 60000 ms less the reserve of 3000 give 5700, and the opponent's full 60000
  // give 6000. The first "force" lets it take the human's move without answering; the second comes
  // with the book move played in its name.
  EXPECT_EQ(sentFrom(kEngineSeatBlack, beforeMove),
            (std::vector<std::string>{"time 5700", "otim 6000", "force", "e2e4", "force", "e7e5"}));
  EXPECT_EQ(flowtest::legalMainLine(game), (std::vector<std::string>{"e2e4", "e7e5"}));
  EXPECT_EQ(game->black.lastPost.ply, kPostPlyBookMove);
  EXPECT_STREQ(game->black.lastPost.pv, "e5");
  EXPECT_EQ(gameMoveGetLast(game)->annotations[0], bookStamp);

  // Past the book the engine searches.
  clock_.advance(1000);
  const std::size_t pastBook = sent(kEngineSeatBlack).size();
  move = moveOf("g1f3");
  ASSERT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
  // The "go" is sent while the human's move is handled, so the queue need not be handled before
  // looking.
  const std::vector<std::string> searching = sentFrom(kEngineSeatBlack, pastBook);
  EXPECT_NE(std::find(searching.begin(), searching.end(), "go"), searching.end());
}

TEST_F(TableMoveTest, TableMovesArePlayedWithTheirScoreFromWhitesSide) {
  // With 0 book plies the tables are the only source of a move without a search.
  ASSERT_NO_FATAL_FAILURE(writePreparingPersonality("Tables", "", 0, true));
  services.board = true;
  services.timeStamps = true;
  const std::string tablesMark = gameStringText(gamestring::kEndgameTablesMark);

  // White on move at activation: the tables' mate, its score as it is.
  tag_GAME* white = newGame(makePlayer("Tables", kPlayerComputer, kOneMinute),
                            makePlayer("Human", kPlayerHuman, kOneMinute), 0, "k7/8/1K6/8/8/8/7Q/8 w - - 0 1");
  // The queen on h8 mates the king on a8 at once: b6 covers a7 and b7, and the queen holds the
  // eighth rank.
  ASSERT_NO_FATAL_FAILURE(expectToldWithoutSearch(activatedWhiteEngineLines(white), "h2h8"));
  EXPECT_EQ(white->white.lastPost.ply, kPostPlyEndgameTablesMove);
  EXPECT_EQ(white->white.lastPost.score, 9999);
  EXPECT_EQ(white->result, gamestatus::kBlackMated);
  ASSERT_NE(gameMoveGetLast(white)->annotations[0], nullptr);
  // Only part of the stamp is searched for, because it begins with other text before the mate
  // distance and the mark.
  EXPECT_NE(std::string(gameMoveGetLast(white)->annotations[0]).find("Mate01, " + tablesMark + ")"),
            std::string::npos)
      << gameMoveGetLast(white)->annotations[0];
  destroyGame(white);

  // Black's answer to the human's move: a winning score for black is kept
  // negated.
  tag_GAME* game = newGame(makePlayer("Human", kPlayerHuman, kOneMinute),
                           makePlayer("Tables", kPlayerComputer, kOneMinute), 0, "2K5/8/1k6/8/8/8/7q/8 w - - 0 1");
  gameActivate(game);
  const std::size_t beforeMove = sent(kEngineSeatBlack).size();
  CHESSMOVE move = moveOf("c8d8");
  ASSERT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
  std::int32_t blackValue = 0;
  // The value is asked for the position after c8d8 with Black to move, before the queue is handled
  // and Black replies. It counts from the side to move, so a win for Black is positive here.
  ASSERT_TRUE(EgioPositionValueFromFen("3K4/8/1k6/8/8/8/7q/8 b - -", &blackValue));
  ASSERT_GT(blackValue, 0);
  handleQueue();
  const std::vector<std::string> toBlack = sentFrom(kEngineSeatBlack, beforeMove);
  // Two clock lines, "force" with the human's move and "force" with the engine's own make six; the
  // slice below relies on it.
  ASSERT_EQ(toBlack.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(toBlack.begin() + 2, toBlack.begin() + 5),
            (std::vector<std::string>{"force", "c8d8", "force"}));
  EXPECT_EQ(game->black.lastPost.ply, kPostPlyEndgameTablesMove);
  EXPECT_EQ(game->black.lastPost.score, -blackValue);
  EXPECT_EQ(gameMoveCount(game), 2);
  // No particular reply is demanded, since the tables may hold several equally good ones. What
  // counts is that the engine was told the very move the game has played.
  EXPECT_EQ(flowtest::uci(*gameMoveGetLast(game)), toBlack.back());
  EXPECT_NE(flowtest::legalMainLine(game).back(), "");
}

}  // namespace
