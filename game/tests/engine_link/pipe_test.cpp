// The pipe with small fake engines: framing, fatal lines, delivery in
// ticks, failures to start, ending and cleaning up.
#include <signal.h>

#include <chrono>
#include <string>

#include "ChildProcess.h"
#include "engine_link_test_support.h"
#include "game_time.h"
#include "pipe.h"

namespace {

using PipeTest = EngineLinkTest;

TEST_F(PipeTest, CommandsAndControlWordsCarryTheirNul) {
  PipeRecorder recorder;
  PIPE* pipe = Start(recorder);
  ASSERT_NE(pipe, nullptr);
  EXPECT_EQ(pipeWrite(pipe, "xboard\n"), 0);
  PauseAllPipes();
  ResumeAllPipes();
  ASSERT_TRUE(recorder.WaitForLines(3));
  // The echo engine reports the bytes it received. "xboard\n" has 7 and the NUL makes 8;
  // MacQVXK_Suspend has 15 and becomes 16. The escaped \n and \0 are text in the answer, and only
  // the last newline is real.
  EXPECT_EQ(recorder.lines[0].text, "got 8 xboard\\n\\0\n");
  EXPECT_EQ(recorder.lines[1].text, "got 16 MacQVXK_Suspend\\0\n");
  EXPECT_EQ(recorder.lines[2].text, "got 15 MacQVXK_Resume\\0\n");
  // The result is the number of engines the word went to, here the single one started above.
  EXPECT_EQ(SendToAllPipes("MacQVXK_Quit"), 1);
  ASSERT_TRUE(recorder.WaitForEnd());
  EXPECT_EQ(recorder.lines.back().text, "got 13 MacQVXK_Quit\\0\n");
  EXPECT_EQ(recorder.ends[0].kind, PipeEndKind::kEngineEnded);
  EXPECT_EQ(recorder.ends[0].exitStatus, 0);
}

TEST_F(PipeTest, EngineErrorAtTheFirstOrSecondByteIsFatal) {
  struct Case {
    const char* name;
    const char* message;  // as the echo engine's "say" writes it
    bool fatal;
  };
  // The echo engine turns each \x07 into one byte, so the prefix starts at byte 0, 1 or 2; at byte
  // 2 the message is an ordinary line. The last case lacks the space after the colon and is
  // ordinary too.
  const Case cases[] = {
      {"at byte 0", "Engine Error: boom\\n\\0", true},
      {"at byte 1", "\\x07Engine Error: boom\\n", true},
      {"at byte 2", "\\x07\\x07Engine Error: boom\\n", false},
      {"prefix cut short", "Engine Error:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipeRecorder recorder;
    PIPE* pipe = Start(recorder);
    ASSERT_NE(pipe, nullptr);
    // An ordinary line goes first in each case, so the checks below can tell that it is still
    // delivered, and ahead of the end report.
    pipeWrite(pipe, "say before\\n");
    pipeWrite(pipe, (std::string("say ") + c.message).c_str());
    pipeWrite(pipe, "exit 1");  // as the engine ends after its fatal report
    ASSERT_TRUE(recorder.WaitForEnd());
    ASSERT_EQ(recorder.ends.size(), 1u);
    if (c.fatal) {
      EXPECT_EQ(recorder.ends[0].kind, PipeEndKind::kFatalLine);
      EXPECT_NE(recorder.ends[0].text.find("Engine Error: boom\n"), std::string::npos) << recorder.ends[0].text;
      // A fatal line shows up only in the end report and not among the lines, so "before" is the
      // single line here; in the other cases the message counts as a second line.
      ASSERT_EQ(recorder.lines.size(), 1u);
    } else {
      EXPECT_EQ(recorder.ends[0].kind, PipeEndKind::kEngineEnded);
      ASSERT_EQ(recorder.lines.size(), 2u);
      EXPECT_NE(recorder.lines[1].text.find("Engine Error:"), std::string::npos);
    }
    EXPECT_EQ(recorder.lines[0].text, "before\n");
    EXPECT_EQ(recorder.ends[0].linesBefore, recorder.lines.size()) << "lines come before the report";
    EXPECT_EQ(recorder.ends[0].exitStatus, 1);
    EXPECT_FALSE(pipeIsOpen(pipe));
    // After the end report the pipe object still exists and can be asked, but its link is closed
    // and a write is refused.
    EXPECT_EQ(pipeWrite(pipe, "xboard\n"), kCFMessagePortIsInvalid);
    // The pipe holds the address of this pass's recorder, so it is destroyed before the recorder
    // goes out of scope.
    pipeDestroy(pipe);
  }
}

TEST_F(PipeTest, FatalLineClosesOnlyItsOwnLinkAndIsReportedOnce) {
  PipeRecorder failing, healthy;
  PIPE* failingPipe = Start(failing);
  PIPE* healthyPipe = Start(healthy);
  ASSERT_NE(failingPipe, nullptr);
  ASSERT_NE(healthyPipe, nullptr);
  // The engine keeps running after its report: the link ends it.
  pipeWrite(failingPipe, "say Engine Error: first\\n\\0");
  pipeWrite(failingPipe, "say Engine Error: second\\n\\0");
  ASSERT_TRUE(failing.WaitForEnd());
  // Longer than the half second or so that a received message waits for delivery, so a report for
  // the second fatal line would show up by now.
  RunFor(0.7);
  ASSERT_EQ(failing.ends.size(), 1u);
  EXPECT_EQ(failing.ends[0].kind, PipeEndKind::kFatalLine);
  // A death by signal is reported as 128 plus the signal number, 137 for SIGKILL. The echo engine
  // does not exit after "say", so this status shows that it was killed.
  EXPECT_EQ(failing.ends[0].exitStatus, 128 + SIGKILL);
  EXPECT_EQ(pipeWrite(healthyPipe, "still here\n"), 0);
  ASSERT_TRUE(healthy.WaitForLines(1));
  // "still here\n" is 11 bytes, and its NUL makes 12. The answer shows that the other pipe's
  // failure left this link working.
  EXPECT_EQ(healthy.lines[0].text, "got 12 still here\\n\\0\n");
  EXPECT_TRUE(healthy.ends.empty());
}

TEST_F(PipeTest, EmptyMessagesAreIgnored) {
  PipeRecorder recorder;
  PIPE* pipe = Start(recorder);
  ASSERT_NE(pipe, nullptr);
  // With nothing after "say " the echo engine sends a message of zero bytes. The line sent after
  // it marks the point by which an empty line would have been delivered.
  pipeWrite(pipe, "say ");
  pipeWrite(pipe, "say last\\n");
  ASSERT_TRUE(recorder.WaitForLines(1));
  RunFor(0.7);
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0].text, "last\n");
}

TEST_F(PipeTest, LinesBetweenTwoTicksComeInOneTickInOrder) {
  PipeRecorder recorder;
  PIPE* pipe = Start(recorder);
  ASSERT_NE(pipe, nullptr);
  pipeWrite(pipe, "burst 3 line");
  // RunUntil tests its condition only between turns. Waiting for one line and finding three
  // therefore means that a single turn delivered them all.
  ASSERT_TRUE(recorder.WaitForLines(1));
  ASSERT_EQ(recorder.lines.size(), 3u) << "all three in the first tick";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder.lines[i].text, "line " + std::to_string(i + 1) + "\n");
    EXPECT_EQ(recorder.lines[i].turn, recorder.lines[0].turn);
  }
}

// A line is handed on at least half a second after it arrived; while it is
// handed on, the pipe tells when it arrived.
TEST_F(PipeTest, DeliveredLinesTellWhenTheyArrived) {
  struct Owner {
    PIPE* pipe = nullptr;
    std::vector<std::uint32_t> sinceArrival;
  } owner;
  const PipeCallback onLine = [](const char*, void* context) {
    auto* owner = static_cast<Owner*>(context);
    const std::uint32_t arrival = pipeLineArrival(owner->pipe);
    // A missing arrival time is stored as 0, which then fails the check for at least 450 instead
    // of passing as a huge difference.
    owner->sinceArrival.push_back(arrival == 0 ? 0 : getGameTime() - arrival);
  };
  ASSERT_EQ(pipeCreate("", "", onLine, &owner, &owner.pipe, 0), kPipeOk);
  pipeWrite(owner.pipe, "burst 2 line");
  ASSERT_TRUE(RunUntil([&] { return owner.sinceArrival.size() >= 2; }));
  // 450 leaves a little slack below the half second. A time taken at delivery would give a
  // difference near 0.
  for (std::uint32_t since : owner.sinceArrival) EXPECT_GE(since, 450u) << "timed at its delivery";
  EXPECT_EQ(pipeLineArrival(owner.pipe), 0u) << "outside a delivery";
  // The owner is a local variable whose address the pipe holds, so the pipe has to go before the
  // function returns.
  pipeDestroy(owner.pipe);
}

TEST_F(PipeTest, NothingIsDeliveredAfterDestroy) {
  PipeRecorder recorder;
  PIPE* pipe = Start(recorder);
  ASSERT_NE(pipe, nullptr);
  pipeWrite(pipe, "burst 3 late");
  RunFor(0.2);  // received, not yet delivered
  pipeDestroy(pipe);
  // Runs past the time at which the three waiting lines would have been delivered, so a timer that
  // outlived the pipe would be noticed.
  RunFor(0.7);
  EXPECT_TRUE(recorder.lines.empty());
  EXPECT_TRUE(recorder.ends.empty());
}

// The owner may destroy its pipe while a line is being delivered.
TEST_F(PipeTest, DestroyDuringDeliveryStopsTheDelivery) {
  struct Owner {
    PIPE* pipe = nullptr;
    int lines = 0;
  } owner;
  const PipeCallback destroyOnFirstLine = [](const char*, void* context) {
    auto* owner = static_cast<Owner*>(context);
    ++owner->lines;
    // Called from inside the pipe's own delivery, with the rest of the burst still to come. The
    // count must stay at 1, so the delivery loop may not go on with the destroyed pipe.
    pipeDestroy(owner->pipe);
  };
  ASSERT_EQ(pipeCreate("", "", destroyOnFirstLine, &owner, &owner.pipe, 0), kPipeOk);
  pipeWrite(owner.pipe, "burst 3 line");
  ASSERT_TRUE(RunUntil([&] { return owner.lines > 0; }));
  RunFor(0.7);
  EXPECT_EQ(owner.lines, 1);
  EXPECT_TRUE(GetPipeList().empty());
}

TEST_F(PipeTest, EngineThatEndsIsReapedAndReportedOnceAfterItsLines) {
  PipeRecorder recorder;
  PIPE* pipe = Start(recorder);
  ASSERT_NE(pipe, nullptr);
  // Kept for the probe below. kill with signal 0 sends nothing and still succeeds on a process
  // that has ended but is unreaped, so its failure means the engine was reaped.
  const int pid = pipeEngineProcessId(pipe);
  pipeWrite(pipe, "say bye\\n");
  pipeWrite(pipe, "exit 5");
  // Reaped as it ends; until the next tick the link is open, and a send to
  // the engine that has gone fails.
  ASSERT_TRUE(RunUntil([&] { return kill(pid, 0) != 0; }));
  EXPECT_NE(pipeWrite(pipe, "anyone\n"), 0);
  ASSERT_TRUE(recorder.WaitForEnd());
  RunFor(0.7);
  ASSERT_EQ(recorder.ends.size(), 1u);
  EXPECT_EQ(recorder.ends[0].kind, PipeEndKind::kEngineEnded);
  EXPECT_EQ(recorder.ends[0].exitStatus, 5);
  EXPECT_EQ(recorder.ends[0].linesBefore, 1u);
  EXPECT_EQ(recorder.lines[0].text, "bye\n");
}

TEST_F(PipeTest, KilledEngineLeavesNoPortFile) {
  PipeRecorder recorder;
  PIPE* pipe = Start(recorder);
  ASSERT_NE(pipe, nullptr);
  pipeWrite(pipe, "die");
  ASSERT_TRUE(recorder.WaitForEnd());
  EXPECT_EQ(recorder.ends[0].exitStatus, 128 + SIGKILL);
  // SIGKILL gives the engine no chance to remove its port file, as its normal exit does. The pipe
  // is not destroyed yet, so both its files are already gone when the end is reported.
  EXPECT_EQ(PortFileCount(ports_), 0);
}

TEST_F(PipeTest, DestroyKillsAnEngineThatIgnoresTheQuitWord) {
  pipeSetEngineProgram(FakeEngine("silent").c_str());
  PipeRecorder recorder;
  PIPE* pipe = Start(recorder);
  ASSERT_NE(pipe, nullptr);
  const int pid = pipeEngineProcessId(pipe);
  // One file is the link's own port, the other the engine's.
  EXPECT_EQ(PortFileCount(ports_), 2);
  pipeDestroy(pipe);
  // The engine is gone as soon as pipeDestroy returns, with no further turn of the run loop.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_TRUE(GetPipeList().empty());
  EXPECT_TRUE(recorder.ends.empty()) << "a destroyed pipe reports nothing";
}

TEST_F(PipeTest, EnginesThatCannotStartFailWithNothingLeft) {
  struct Case {
    const char* name;
    std::string program;
    int startWaitMs;
    int result;
  };
  // The second case allows 60 seconds, twice the limit checked below, so it passes only if the
  // early end cuts the wait short. The third has to sit out its whole wait, hence just 200
  // milliseconds.
  const Case cases[] = {
      {"no such program", "/nonexistent/Quorvin_MT", 10000, kPipeCannotStart},
      {"ends before its port", FakeEngine("exit"), 60000, kPipeEngineEndedEarly},
      {"never makes its port", FakeEngine("noport"), 200, kPipeNoEnginePort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pipeSetEngineProgram(c.program.c_str());
    pipeSetStartWait(c.startWaitMs);
    PipeRecorder recorder;
    PIPE* pipe = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pipeCreate("", "", PipeRecorder::OnLine, &recorder, &pipe, 0), c.result);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30) << "a program that cannot start fails without the full wait";
    EXPECT_EQ(pipe, nullptr);
    EXPECT_TRUE(GetPipeList().empty());
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(PortFileCount(ports_), 0);
    RunFor(0.1);  // no timer or source of it is left to fire
  }
}

TEST_F(PipeTest, WithoutEnginesNothingIsSent) {
  EXPECT_EQ(SendToAllPipes("MacQVXK_Suspend"), 0);
  PauseAllPipes();
  ResumeAllPipes();
  EXPECT_EQ(SendToAllPipes(nullptr), 0);
  // A null pipe is answered like a closed link, with the same error code.
  EXPECT_EQ(pipeWrite(nullptr, "xboard\n"), kCFMessagePortIsInvalid);
  EXPECT_EQ(pipeDestroy(nullptr), 0);
}

TEST_F(PipeTest, KillAllPipeEnginesEndsOurEnginesOnly) {
  PipeRecorder first, second;
  PIPE* firstPipe = Start(first);
  PIPE* secondPipe = Start(second);
  ASSERT_NE(firstPipe, nullptr);
  ASSERT_NE(secondPipe, nullptr);
  std::unique_ptr<processhost::ChildProcess> bystander = processhost::ChildProcess::Start({"/bin/sleep", "60"});
  ASSERT_NE(bystander, nullptr);
  KillAllPipeEngines();
  EXPECT_FALSE(pipeIsOpen(firstPipe));
  EXPECT_FALSE(pipeIsOpen(secondPipe));
  // The killed pipes are closed but not destroyed, so their process numbers can still be asked
  // for.
  EXPECT_EQ(kill(pipeEngineProcessId(firstPipe), 0), -1);
  EXPECT_EQ(kill(pipeEngineProcessId(secondPipe), 0), -1);
  EXPECT_FALSE(bystander->HasEnded()) << "another child of the program is left alone";
  // The bystander is a child of this process too, and TearDown accepts no child at all, so it must
  // be gone by then.
  bystander.reset();
  // Both pipes still exist, but closed links are not counted as reached.
  EXPECT_EQ(SendToAllPipes("MacQVXK_Resume"), 0);
}

}  // namespace
