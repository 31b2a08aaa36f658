// The command reader: how a read pass takes the host's messages into
// CmdBuff, through a link that delivers them as the engine's link does
// (the characters of a message, then its NUL).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command.h"
#include "output.h"

namespace {

std::string gLinkInput;
int gNaps = 0;

int ReadOneByte(void*, uint8_t* bytes, int count) {
  if (gLinkInput.empty() || count < 1) return 0;
  bytes[0] = static_cast<uint8_t>(gLinkInput[0]);
  gLinkInput.erase(0, 1);
  return 1;
}

int CountNap(void*, uint8_t*, int) {
  ++gNaps;
  return 0;
}

class CommandReader : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_read_ = PipeRead;
    saved_sleep_ = gPipeSleep;
    PipeRead = ReadOneByte;
    gPipeSleep = CountNap;
    gLinkInput.clear();
    gNaps = 0;
    CmdBuff[0] = '\0';
    CmdGotten = 0;
  }
  void TearDown() override {
    PipeRead = saved_read_;
    gPipeSleep = saved_sleep_;
    CmdBuff[0] = '\0';
  }

  // One message as the host sends it.
  static void HostSends(const std::string& text) { gLinkInput += text + '\0'; }

  PipeHook saved_read_, saved_sleep_;
};

TEST_F(CommandReader, NulsInsideALineAreDroppedWithoutAPause) {
  HostSends(std::string(100, '\0') + "bk\n");
  char* args[kCmdArgs + 1];
  CmdWait(args);
  EXPECT_STREQ(args[0], "bk");
  EXPECT_EQ(gNaps, 0);
}

TEST_F(CommandReader, ALineSentInPiecesIsTakenInOnePass) {
  HostSends("b");
  HostSends("k\n");
  EXPECT_EQ(CmdSlice(), 1);
  EXPECT_STREQ(CmdBuff, "bk\n");
}

TEST_F(CommandReader, APassEndsWithTheMessageThatCompletesALine) {
  HostSends("bk\n");
  HostSends("quit\n");
  EXPECT_EQ(CmdSlice(), 1);
  EXPECT_STREQ(CmdBuff, "bk\n");
  EXPECT_EQ(CmdSlice(), 1);
  EXPECT_STREQ(CmdBuff, "bk\nquit\n");
}

TEST_F(CommandReader, AnIncompleteLineWaitsForMoreInput) {
  HostSends("b");
  EXPECT_EQ(CmdSlice(), 0);
  EXPECT_STREQ(CmdBuff, "b");
}

}  // namespace
