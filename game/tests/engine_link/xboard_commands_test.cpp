// The xboard driver's operations as the command lines they send, the force
// and analysis flags, and the driver's life over a real link.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_link_events.h"
#include "game_services.h"
#include "engine_link_test_support.h"
#include "xboard.h"
#include "xboard_test_support.h"

namespace {

using Lines = std::vector<std::string>;

// A driver without a link: its commands are logged, and the sends fail.
WB_ENGINE Driver(std::int32_t side = kWbSideWhite) {
  WB_ENGINE engine{};
  engine.identity.side = side;
  // The callback is how a test sees what the driver does, since without a link no command reaches
  // an engine.
  engine.callback = DriverRecorder::Callback;
  return engine;
}

// Each case runs one operation on a fresh driver and compares the logged "<- " lines, which
// SentCommands strips of prefix and line feed, with the expected ones. Their order counts too:
// wbTimeSet must send time before otim.
TEST(XboardCommandsTest, OperationsSendTheirLines) {
  struct Case {
    const char* name;
    std::function<void(WB_ENGINE*)> operation;
    Lines lines;
  };
  const WB_MOVE promotion{'e', '7', 'e', '8', 1};
  // Level times are given in seconds and sent as minutes, with the seconds after a colon only when
  // some are left over: 300 gives 5, 90 gives 1:30, and 65 gives 1:5 without a leading zero. A
  // last argument of 120 appends a second period of two minutes. An analysis depth of 1 is left
  // out, a depth of 3 is sent, and leaving analysis ignores the depth.
  const Case cases[] = {
      {"init", wbInit, {"xboard"}},
      {"new game", wbNewGame, {"new"}},
      {"accept moves", wbAcceptMoves, {"force"}},
      {"move now", wbMoveNow, {"?"}},
      {"add move", [&](WB_ENGINE* e) { wbAddMove(e, &promotion); }, {"e7e8q"}},
      {"add no move", [](WB_ENGINE* e) { wbAddMove(e, nullptr); }, {}},
      {"undo", wbUndoMove, {"undo"}},
      {"offer draw", wbOfferDraw, {"draw"}},
      {"set board", [](WB_ENGINE* e) { wbSetBoard(e, "8/8/8/4k3/8/8/8/4K2Q w - - 0 1"); },
       {"setboard 8/8/8/4k3/8/8/8/4K2Q w - - 0 1"}},
      {"clocks", [](WB_ENGINE* e) { wbTimeSet(e, 1000, 2000); }, {"time 1000", "otim 2000"}},
      {"level in minutes", [](WB_ENGINE* e) { wbChangeLevel(e, 40, 300, 0, 0); }, {"level 40 5 0"}},
      {"level in minutes and seconds", [](WB_ENGINE* e) { wbChangeLevel(e, 40, 90, 0, 0); }, {"level 40 1:30 0"}},
      {"seconds below ten", [](WB_ENGINE* e) { wbChangeLevel(e, 0, 65, 2, 0); }, {"level 0 1:5 2"}},
      {"second period", [](WB_ENGINE* e) { wbChangeLevel(e, 40, 300, 0, 120); }, {"level 40 5 0 0 2 0"}},
      {"post", [](WB_ENGINE* e) { wbPosting(e, 1); }, {"post"}},
      {"no post", [](WB_ENGINE* e) { wbPosting(e, 0); }, {"nopost"}},
      {"ponder", [](WB_ENGINE* e) { wbPondering(e, 1); }, {"hard"}},
      {"no ponder", [](WB_ENGINE* e) { wbPondering(e, 0); }, {"easy"}},
      {"analyse", [](WB_ENGINE* e) { wbAnalMode(e, 1, 1); }, {"analyze"}},
      {"analyse to a depth", [](WB_ENGINE* e) { wbAnalMode(e, 1, 3); }, {"analyze 3"}},
      {"stop analysing", [](WB_ENGINE* e) { wbAnalMode(e, 0, 3); }, {"exit"}},
      {"statistics", wbPeriodicUpdate, {"."}},
      {"any text", [](WB_ENGINE* e) { wbSendString(e, "qv_parm opk=12345"); }, {"qv_parm opk=12345"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder must exist before the operation runs, because Callback drops whatever arrives
    // while no recorder is current.
    DriverRecorder recorder;
    WB_ENGINE engine = Driver();
    c.operation(&engine);
    EXPECT_EQ(recorder.SentCommands(), c.lines);
    // SentCommands cuts off the last character without looking at it, so a log without its line
    // feed would lose part of the command.
    for (const std::string& log : recorder.logs) EXPECT_EQ(log.back(), '\n');
  }
}

// The flags change although this driver has no link: they follow the operation called, not the
// delivery of its command.
TEST(XboardCommandsTest, ForceAndAnalysisFlagsFollowTheCommands) {
  DriverRecorder recorder;
  WB_ENGINE engine = Driver();
  wbAcceptMoves(&engine);
  EXPECT_EQ(wbGetForced(&engine), 1);
  wbNewGame(&engine);
  EXPECT_EQ(wbGetForced(&engine), 0);
  // Force mode is entered again so that the 0 read next can come only from wbMoveNow, not from the
  // new game before it.
  wbAcceptMoves(&engine);
  wbMoveNow(&engine);
  EXPECT_EQ(wbGetForced(&engine), 0);
  wbAnalMode(&engine, 1, 0);
  EXPECT_EQ(wbGetAnalMode(&engine), 1);
  wbAnalMode(&engine, 0, 0);
  EXPECT_EQ(wbGetAnalMode(&engine), 0);
}

// The colour line names the side to move, while time and otim go by the engine's own side: a black
// engine gets time 200 and otim 100 even with White to move. An engine of neither side takes the
// clock of the side to move as its own. Colour 7 gives no colour line, and sendTimes 0 no clocks.
TEST(XboardCommandsTest, WakeUpSendsColourClocksAndGoOnlyInForceMode) {
  struct Case {
    const char* name;
    std::int32_t side, colour, sendTimes;
    Lines lines;
  };
  // White's clock 100, Black's 200.
  const Case cases[] = {
      {"white engine, white to move", kWbSideWhite, 0, 1, {"white", "time 100", "otim 200", "go"}},
      {"black engine, black to move", kWbSideBlack, 1, 1, {"black", "time 200", "otim 100", "go"}},
      {"black engine, white to move", kWbSideBlack, 0, 1, {"white", "time 200", "otim 100", "go"}},
      {"analysis engine, black to move", kWbSideNeither, 1, 1, {"black", "time 200", "otim 100", "go"}},
      {"analysis engine, white to move", kWbSideNeither, 0, 1, {"white", "time 100", "otim 200", "go"}},
      {"no colour, no clocks", kWbSideWhite, 7, 0, {"go"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriverRecorder recorder;
    WB_ENGINE engine = Driver(c.side);
    wbWakeUp(&engine, 100, 200, c.colour, c.sendTimes);
    EXPECT_TRUE(recorder.SentCommands().empty()) << "not in force mode";
    wbAcceptMoves(&engine);
    // The "force" line just logged would otherwise stand before the lines of the wake-up.
    recorder.logs.clear();
    wbWakeUp(&engine, 100, 200, c.colour, c.sendTimes);
    EXPECT_EQ(recorder.SentCommands(), c.lines);
    // The "go" ends force mode, so another wake-up would send nothing until moves are accepted
    // again.
    EXPECT_EQ(wbGetForced(&engine), 0);
  }
}

// With a null driver the sending calls return the invalid port code, the flag getters return 0 and
// wbDestroy does nothing.
TEST(XboardCommandsTest, MissingDriverSendsAndStoresNothing) {
  DriverRecorder recorder;
  const WB_MOVE move{'e', '2', 'e', '4', 0};
  EXPECT_EQ(wbInit(nullptr), kCFMessagePortIsInvalid);
  EXPECT_EQ(wbAnalMode(nullptr, 1, 3), kCFMessagePortIsInvalid);
  EXPECT_EQ(wbWakeUp(nullptr, 1, 2, 0, 1), kCFMessagePortIsInvalid);
  EXPECT_EQ(wbAddMove(nullptr, &move), kCFMessagePortIsInvalid);
  EXPECT_EQ(wbSendString(nullptr, "xboard"), kCFMessagePortIsInvalid);
  EXPECT_EQ(wbGetForced(nullptr), 0);
  EXPECT_EQ(wbGetAnalMode(nullptr), 0);
  wbDestroy(nullptr);
  EXPECT_TRUE(recorder.logs.empty());
}

// The command and folder are plain marker texts; the test of the failed start finds them again in
// the logged message.
WB_ENGINEID Identity(std::int32_t side) {
  WB_ENGINEID identity{};
  std::snprintf(identity.engineCommand, sizeof identity.engineCommand, "engine-command");
  std::snprintf(identity.engineFolder, sizeof identity.engineFolder, "engine-folder");
  identity.side = side;
  return identity;
}

using XboardLinkTest = EngineLinkTest;

TEST_F(XboardLinkTest, CommandsReachTheEngineAsLinesWithTheirNul) {
  DriverRecorder recorder;
  const WB_ENGINEID identity = Identity(kWbSideBlack);
  WB_ENGINE* engine = wbCreate(&identity, DriverRecorder::Callback, nullptr, 0);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(wbChangeLevel(engine, 40, 300, 0, 0), 0);
  // The engine answers in its own time, so the link has to be run until the callback has the
  // record.
  ASSERT_TRUE(RunUntil([&] { return !recorder.records.empty(); }));
  // The fake engine reports the bytes it got with their escapes spelled out: 12 characters of
  // command, a line feed and a NUL make 14.
  EXPECT_EQ(recorder.records[0].text, "got 14 level 40 5 0\\n\\0\n");
  // The record keeps only the identity pointer it was handed, so it is read before wbDestroy.
  EXPECT_EQ(recorder.records[0].engine->side, kWbSideBlack);
  EXPECT_EQ(recorder.logs, (Lines{"<- level 40 5 0\n", "-> got 14 level 40 5 0\\n\\0\n"}));
  wbDestroy(engine);
  EXPECT_EQ(recorder.logs.back(), "<- quit\n");
}

TEST_F(XboardLinkTest, EngineThatCannotStartIsLoggedAndGivesNoDriver) {
  pipeSetEngineProgram("/nonexistent/Quorvin_MT");
  DriverRecorder recorder;
  const WB_ENGINEID identity = Identity(kWbSideWhite);
  EXPECT_EQ(wbCreate(&identity, DriverRecorder::Callback, nullptr, 0), nullptr);
  // Both messages arrive in a single log call, hence one entry holding two line feeds.
  ASSERT_EQ(recorder.logs.size(), 1u);
  EXPECT_EQ(recorder.logs[0],
            "The chess engine program could not be started.\n"
            "The chess engine could not be started. (engine-command engine-folder)\n");
  // A missing identity or callback gives no driver either.
  EXPECT_EQ(wbCreate(nullptr, DriverRecorder::Callback, nullptr, 0), nullptr);
  EXPECT_EQ(wbCreate(&identity, nullptr, nullptr, 0), nullptr);
}

// The game model's sink, which gives the engine up at once.
struct EndSink : ConfigurableGameServices {
  // The end and its text are stored before wbDestroy, which runs here inside the report itself.
  // The driver must therefore bear being destroyed by the receiver of its own end.
  void engineLinkEnded(const EngineLinkEnd& end) override {
    ends.push_back(end);
    texts.push_back(end.text);
    wbDestroy(engine);
    engine = nullptr;
  }
  WB_ENGINE* engine = nullptr;
  // The engine pointers in these ends outlive the driver and are fit only for comparing, not for
  // reading through.
  std::vector<EngineLinkEnd> ends;
  std::vector<std::string> texts;
};

TEST_F(XboardLinkTest, FatalLineIsLoggedAndReportedOnceToTheGameModel) {
  pipeSetEngineProgram(FakeEngine("fatal").c_str());
  DriverRecorder recorder;
  EndSink sink;
  GameServices* previous = setGameServices(&sink);
  const WB_ENGINEID identity = Identity(kWbSideWhite);
  sink.engine = wbCreate(&identity, DriverRecorder::Callback, nullptr, 0);
  ASSERT_NE(sink.engine, nullptr);
  // The address is taken while the driver lives, because the sink sets its pointer to null when
  // the end is reported.
  const WB_ENGINEID* reported = &sink.engine->identity;
  wbInit(sink.engine);
  ASSERT_TRUE(RunUntil([&] { return !sink.ends.empty(); }));
  // The link runs on for a while so that a second report, if there were one, would be counted
  // below.
  RunFor(0.7);
  setGameServices(previous);
  ASSERT_EQ(sink.ends.size(), 1u);
  EXPECT_EQ(sink.ends[0].engine, reported);
  EXPECT_EQ(sink.ends[0].kind, PipeEndKind::kFatalLine);
  EXPECT_EQ(sink.ends[0].exitStatus, 1);
  EXPECT_EQ(sink.texts[0], "Engine Error: Test failure\n");
  // The "quit" comes from the sink's wbDestroy, so it follows the fatal line in the log.
  EXPECT_EQ(recorder.logs, (Lines{"<- xboard\n", "-> Engine Error: Test failure\n", "<- quit\n"}));
  EXPECT_TRUE(recorder.records.empty()) << "the fatal line is no engine line";
}

TEST_F(XboardLinkTest, GarbageIsReadInBoundsCutAndLogged) {
  pipeSetEngineProgram(FakeEngine("garbage").c_str());
  DriverRecorder recorder;
  const WB_ENGINEID identity = Identity(kWbSideWhite);
  WB_ENGINE* engine = wbCreate(&identity, DriverRecorder::Callback, nullptr, 0);
  ASSERT_NE(engine, nullptr);
  wbInit(engine);
  // Six garbage lines and the echo of "xboard"; two of them unreadable moves.
  ASSERT_TRUE(RunUntil([&] { return recorder.records.size() + 2 >= 7; }));
  RunFor(0.7);
  // Seven lines arrive, and the two unreadable moves are logged without a record, which leaves
  // five.
  ASSERT_EQ(recorder.records.size(), 5u);
  EXPECT_EQ(recorder.records[1].text.size(), 10 * 1024 + 1) << "the callback gets the whole line";
  ASSERT_TRUE(recorder.records[2].thinking);
  EXPECT_EQ(recorder.records[2].thinking->ply, 2147483647);
  // The lowest 32-bit value is written as a difference because 2147483648 does not fit an int
  // literal.
  EXPECT_EQ(recorder.records[2].thinking->score, -2147483647 - 1);
  int unreadable = 0;
  for (const std::string& log : recorder.logs) {
    // The limit holds for the log only; the callback got the 10241 characters of the long line
    // above uncut.
    EXPECT_LE(log.size(), kWbLogLineSize - 1);
    if (log.find("<- unreadable move") != std::string::npos) ++unreadable;
  }
  EXPECT_EQ(unreadable, 2);
  wbDestroy(engine);
}

}  // namespace
