// The xboard bridge (the test helper that makes the engine program an
// ordinary xboard engine) ends its engine as the application does, whether
// the GUI sends "quit", its input ends, or a signal ends the bridge.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "pipe_player.h"
#include "runtime_dir.h"

namespace {

constexpr double kWait = 30;  // seconds: a generous bound, only reached on a fault

class XboardBridge : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ports_.ok()); }

  // Starts the bridge and waits until its engine answers.
  void Start(PipePlayer& bridge) {
    ASSERT_TRUE(bridge.started());
    bridge.SendLine("xboard");
    bridge.SendLine("bk");
    ASSERT_TRUE(bridge.ReadLine(kWait));
  }

  // Whether a port of the bridge or of its engine is left behind.
  bool PortsLeft() const {
    const std::filesystem::path folder = ports_.path() + "/msgports";
    return std::filesystem::exists(folder) && !std::filesystem::is_empty(folder);
  }

  RuntimeDir ports_;
};

// The bridge's exit status is 0 only when its engine ended with status 0.
TEST_F(XboardBridge, QuitFromTheGuiEndsTheEngine) {
  PipePlayer bridge({QUORVIN_BRIDGE_PATH, QUORVIN_MT_PATH});
  Start(bridge);
  bridge.SendLine("quit");  // the input stays open
  EXPECT_EQ(bridge.WaitExit(kWait), 0);
  EXPECT_FALSE(PortsLeft());
}

TEST_F(XboardBridge, SignalsEndTheEngine) {
  for (const int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    PipePlayer bridge({QUORVIN_BRIDGE_PATH, QUORVIN_MT_PATH});
    Start(bridge);
    bridge.SendLine("analyze");  // the engine is busy and sends thinking lines
    kill(bridge.pid(), number);
    EXPECT_EQ(bridge.WaitExit(kWait), 0);
    EXPECT_FALSE(PortsLeft());
  }
}

}  // namespace
