// The engine's output channels, link hooks and its two fatal-error hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/gamefile.h"
#include "output.h"

namespace {

// The hooks are plain functions, so what they capture and what they feed lives in these two
// globals; SetUp empties both so that no test sees another's bytes.
std::string gWritten;
std::string gInput;

int RecordWrite(void*, uint8_t* bytes, int count) {
  gWritten.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  return 0;
}

// Hands out at most count bytes and removes them from the front of gInput, so successive reads
// continue where the last stopped. An empty gInput gives 0, which ReadKey turns into kNoKey.
int ReadFromString(void*, uint8_t* bytes, int count) {
  const int n = std::min<int>(count, static_cast<int>(gInput.size()));
  std::memcpy(bytes, gInput.data(), static_cast<size_t>(n));
  gInput.erase(0, static_cast<size_t>(n));
  return n;
}

// Death tests run their statement in a child process, where an append to gWritten would be lost to
// the parent; stderr is what EXPECT_EXIT matches. The precision bounds the text by count, so it
// needs no terminating NUL.
int DeadToStderr(void*, uint8_t* bytes, int count) {
  std::fprintf(stderr, "[Engine Error: %.*s]", count, reinterpret_cast<const char*>(bytes));
  std::fflush(stderr);
  return 0;
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_read_ = PipeRead;
    saved_write_ = PipeWrite;
    saved_dead_ = gPipeDead;
    PipeRead = ReadFromString;
    PipeWrite = RecordWrite;
    gWritten.clear();
    gInput.clear();
    Xboard = 0;
  }
  void TearDown() override {
    PipeRead = saved_read_;
    PipeWrite = saved_write_;
    gPipeDead = saved_dead_;
    Xboard = 0;
  }
  PipeHook saved_read_, saved_write_, saved_dead_;
};

TEST_F(Output, RepliesReachTheHostOnlyAfterXboard) {
  OutX("move %s", "e2e4");
  EXPECT_EQ(gWritten, "");
  Xboard = 1;
  OutX("move %s", "e2e4");
  OutX("Hint: %s", "g1f3");
  EXPECT_EQ(gWritten, "move e2e4\nHint: g1f3\n");
}

TEST_F(Output, OverlongReplyIsCutKeepingItsLineFeed) {
  Xboard = 1;
  const std::string token(400, 'y');
  OutX("Error (unknown command): %s", token.c_str());
  // Uncut, the reply would be 25 + 400 + 1 = 426 bytes; 254 characters of text and the line feed
  // remain.
  ASSERT_EQ(gWritten.size(), 255u);
  EXPECT_EQ(gWritten.back(), '\n');
  EXPECT_EQ(gWritten.rfind("Error (unknown command): yyy", 0), 0u);
}

TEST_F(Output, ReadKeyTurnsCarriageReturnIntoLineFeed) {
  // The NUL is appended as a character because a literal converted to std::string would stop at
  // it.
  gInput = std::string("a\r\n") + '\0';
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), '\n');
  EXPECT_EQ(ReadKey(), '\n');
  EXPECT_EQ(ReadKey(), 0);       // the NUL that ends a message
  EXPECT_EQ(ReadKey(), kNoKey);  // nothing more
}

TEST(FatalErrors, BeforeTheHooksTheProcessEndsSilently) {
  EXPECT_EXIT(
      {
        SetOutErrorHandler(nullptr);
        gPipeDead = nullptr;
        InstallEngineErrorReport();
        OutError("TimeInit: no level at all");
      },
      ::testing::ExitedWithCode(1), "^$");
}

TEST(FatalErrors, EngineHookReportsThroughTheLinkAndExits) {
  EXPECT_EXIT(
      {
        gPipeDead = DeadToStderr;
        InstallEngineErrorReport();
        cccpos pos;
        CccFenToPos("8/8/8/8/8/8/8/8 w - x9", &pos);
      },
      ::testing::ExitedWithCode(1), "^\\[Engine Error: EpdSpos: bad ep\\]$");
}

void SayEnded() {
  std::fputs("[ended]", stderr);
  std::fflush(stderr);
}

// Handlers from at_quick_exit run on std::quick_exit but not on std::exit, so the trailing [ended]
// also pins down how the process ends.
TEST(FatalErrors, TheProcessEndStepsRunAfterTheReport) {
  // The engine program removes its port in such a step.
  EXPECT_EXIT(
      {
        gPipeDead = DeadToStderr;
        InstallEngineErrorReport();
        std::at_quick_exit(SayEnded);
        OutError("Think: no legal moves");
      },
      ::testing::ExitedWithCode(1), "^\\[Engine Error: Think: no legal moves\\]\\[ended\\]$");
}

TEST(FatalErrors, ThrowingHookReturnsToTheCaller) {
  StOutErrorHandler thrower(OutErrorThrowHandler);
  cccpos pos;
  try {
    CccFenToPos("8/8/8/8/8/8/8/8", &pos);
    FAIL() << "no error reported";
  } catch (const CccFailure& failure) {
    EXPECT_STREQ(failure.what(), "EpdSpos: missing stm");
  }
  // The core works on after a reported error.
  CccFenToPos("4k3/8/8/8/8/8/8/4K3 w - -", &pos);
  // The king on e1: files count from 1, ranks from 0.
  EXPECT_EQ(pos.wpieces[0], CccSquare(5, 0));
}

}  // namespace
