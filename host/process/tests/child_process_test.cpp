/*
 * Exercises the life of a child process with real shells and sleeps: starting, waiting, killing,
 * dropping the object and being told of its end through the run loop. Several tests finish by
 * checking that no child is left to collect, so each test has to reap what it starts. Waits have a
 * generous limit, so a fault shows up as a failure and not as a hang.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "CFRunLoop.h"
#include "ChildProcess.h"

namespace {

using processhost::ChildProcess;

constexpr double kGenerousWait = 30;  // seconds; only reached on a fault

// No child of this process is left, running or unreaped.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(ChildProcessTest, ExitStatusOrEndingSignalIsKept) {
  struct Case {
    const char* name;
    const char* script;
    int status;
  };
  const Case cases[] = {
      {"exits 0", "exit 0", 0},
      {"exits 3", "exit 3", 3},
      {"killed by SIGTERM", "kill -TERM $$", 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ChildProcess> child = ChildProcess::Start({"/bin/sh", "-c", c.script});
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->WaitForEnd(kGenerousWait));
    EXPECT_EQ(child->ExitStatus(), c.status);
  }
  EXPECT_TRUE(NoChildLeft());
}

TEST(ChildProcessTest, ArgumentsAreNotReadByAShell) {
  // With -c, the word after the script becomes $0, so "sh" fills that place and the text under
  // test arrives as $1.
  std::unique_ptr<ChildProcess> child = ChildProcess::Start({"/bin/sh", "-c", "test \"$1\" = 'a b; exit 7'", "sh", "a b; exit 7"});
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->WaitForEnd(kGenerousWait));
  EXPECT_EQ(child->ExitStatus(), 0);
}

TEST(ChildProcessTest, ProgramThatCannotRunIsRefusedAtOnce) {
  EXPECT_EQ(ChildProcess::Start({"/nonexistent/program"}), nullptr);
  EXPECT_EQ(ChildProcess::Start({"sh"}), nullptr) << "PATH is not searched";
  EXPECT_EQ(ChildProcess::Start({}), nullptr);
  EXPECT_TRUE(NoChildLeft());
}

TEST(ChildProcessTest, KillEndsAndReapsARunningChild) {
  std::unique_ptr<ChildProcess> child = ChildProcess::Start({"/bin/sleep", "60"});
  ASSERT_NE(child, nullptr);
  // Sleeping for 60 seconds keeps the child alive here, so this takes the path where nothing can
  // be reaped yet.
  EXPECT_FALSE(child->HasEnded());
  child->Kill();
  EXPECT_EQ(child->ExitStatus(), 128 + SIGKILL);
  EXPECT_TRUE(NoChildLeft());
}

TEST(ChildProcessTest, DroppingTheObjectEndsTheChild) {
  std::unique_ptr<ChildProcess> child = ChildProcess::Start({"/bin/sleep", "60"});
  ASSERT_NE(child, nullptr);
  const int pid = child->ProcessId();
  child.reset();
  // Signal 0 only probes for the process; an ended but unreaped child would still be found, so -1
  // shows that it was collected too.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_TRUE(NoChildLeft());
}

TEST(ChildProcessTest, EndSourceCallsOnceOnTheRunLoopWhenTheChildEnds) {
  std::unique_ptr<ChildProcess> child = ChildProcess::Start({"/bin/sh", "-c", "exit 5"});
  ASSERT_NE(child, nullptr);
  int calls = 0;
  CFRunLoopSourceRef source = child->CreateEndSource(
      [](void* info) {
        ++*static_cast<int*>(info);
        CFRunLoopStop(CFRunLoopGetCurrent());
      },
      &calls);
  ASSERT_NE(source, nullptr);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
  // Stops the loop if the source never fires; the call count below then fails the test.
  CFRunLoopTimerRef guard = CFRunLoopTimerCreate(kGenerousWait, 0, [](CFRunLoopTimerRef, void*) {
    CFRunLoopStop(CFRunLoopGetCurrent());
  }, nullptr);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), guard);
  CFRunLoopRun();
  EXPECT_EQ(calls, 1);
  // The source waits without collecting, so this call is what reaps the child and stores the
  // status read next.
  EXPECT_TRUE(child->HasEnded());
  EXPECT_EQ(child->ExitStatus(), 5);
  // One more turn gives the source a chance to fire again, although the ended child's descriptor
  // stays readable.
  CFRunLoopRunOneTurn(0);
  EXPECT_EQ(calls, 1) << "fires once";
  CFRunLoopTimerInvalidate(guard);
  CFRelease(guard);
  CFRelease(source);
}

}  // namespace
