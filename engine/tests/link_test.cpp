// The link operations of the engine process, on real message ports inside
// the test process: the port callback, reading, writing with the output
// queue, suspension and the fatal report.
#include "link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "CFMessagePort.h"
#include "CFRunLoop.h"
#include "runtime_dir.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string>* gReceived = nullptr;

void Receive(CFMessagePortRef, int32_t, const uint8_t* data, size_t length, void*) {
  gReceived->emplace_back(reinterpret_cast<const char*>(data), length);
  CFRunLoopStop(CFRunLoopGetCurrent());
}

void StopLoop(CFRunLoopTimerRef, void*) { CFRunLoopStop(CFRunLoopGetCurrent()); }

// A host port on this thread's run loop, and a link record whose host port
// is connected to it; each test has a port folder of its own.
class Link : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ports_.ok());
    gReceived = &received_;
    host_ = CFMessagePortCreateLocal("app_in", Receive, nullptr);
    ASSERT_NE(host_, nullptr);
    CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(host_);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
    CFRelease(source);
    link_ = std::make_unique<EngineLink>();
    link_->host_port = CFMessagePortCreateRemote("app_in");
    ASSERT_NE(link_->host_port, nullptr);
  }
  void TearDown() override {
    if (link_ && link_->host_port) CFRelease(link_->host_port);
    CFMessagePortInvalidate(host_);
    CFRelease(host_);
    gReceived = nullptr;
  }

  // Runs the run loop until `count` messages have come (or a generous bound passes).
  void Collect(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (received_.size() < count && std::chrono::steady_clock::now() < deadline) {
      CFRunLoopTimerRef timer = CFRunLoopTimerCreate(1.0, 0, StopLoop, nullptr);
      CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer);
      CFRunLoopRun();
      CFRunLoopTimerInvalidate(timer);
      CFRelease(timer);
    }
  }

  void Deliver(const std::string& message) {
    chessCallback(nullptr, 0, reinterpret_cast<const uint8_t*>(message.data()), message.size(), link_.get());
  }

  // Reads the input one byte at a time, as ReadKey does, until it is empty.
  std::string ReadAll() {
    std::string bytes;
    uint8_t byte = 0;
    while (link_->input_count > 0 && EngineRead(link_.get(), &byte, 1) == 1) bytes += static_cast<char>(byte);
    return bytes;
  }

  int Write(const std::string& text) {
    return EngineWrite(link_.get(), reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())),
                       static_cast<int>(text.size()));
  }

  RuntimeDir ports_;
  CFMessagePortRef host_ = nullptr;
  std::unique_ptr<EngineLink> link_;
  std::vector<std::string> received_;
};

std::string WithNul(const std::string& text) { return text + '\0'; }

TEST_F(Link, MessagesAreReadWholeInOrderWithTheirNuls) {
  Deliver(WithNul("xboard\n"));
  Deliver(WithNul("new\n"));
  Deliver("");  // an empty message is no input
  EXPECT_EQ(link_->input_count, 13u);
  EXPECT_EQ(ReadAll(), WithNul("xboard\n") + WithNul("new\n"));
  uint8_t byte = 0;
  EXPECT_EQ(EngineRead(link_.get(), &byte, 1), 0);
}

TEST_F(Link, ReadDeliversOneStringAtMost) {
  Deliver(WithNul("abc"));
  Deliver(WithNul("de"));
  uint8_t bytes[16] = {};
  EXPECT_EQ(EngineRead(link_.get(), bytes, 16), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "abc");
  EXPECT_EQ(EngineRead(link_.get(), bytes, 16), 1);  // the NUL alone
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(EngineRead(link_.get(), bytes, 1), 1);
  EXPECT_EQ(bytes[0], 'd');
}

TEST_F(Link, ControlWordsCountOnlyAsWholeMessages) {
  Deliver(WithNul("MacQVXK_Suspend"));
  EXPECT_TRUE(link_->suspended);
  Deliver(WithNul("MacQVXK_Resume"));
  EXPECT_FALSE(link_->suspended);
  Deliver(WithNul("MacQVXK_Suspendx"));
  Deliver("MacQVXK_Resume");  // without its NUL
  EXPECT_FALSE(link_->suspended);
  EXPECT_EQ(ReadAll(), WithNul("MacQVXK_Suspendx") + "MacQVXK_Resume");
}

TEST_F(Link, ReadBlocksWhileSuspendedAndReturnsNothingAfterTheResume) {
  Deliver(WithNul("bk\n"));
  Deliver(WithNul("MacQVXK_Suspend"));
  std::future<int> read = std::async(std::launch::async, [this] {
    uint8_t byte = 0;
    return EngineRead(link_.get(), &byte, 1);
  });
  EXPECT_EQ(read.wait_for(200ms), std::future_status::timeout);
  Deliver(WithNul("MacQVXK_Resume"));
  EXPECT_EQ(read.get(), 0);
  EXPECT_EQ(ReadAll(), WithNul("bk\n"));
}

TEST_F(Link, AResumeBeforeTheReadLeavesTheWorkerRunning) {
  Deliver(WithNul("MacQVXK_Suspend"));
  Deliver(WithNul("MacQVXK_Resume"));
  Deliver(WithNul("bk\n"));
  EXPECT_EQ(ReadAll(), WithNul("bk\n"));
}

TEST_F(Link, RepliesReachTheHostWithoutNul) {
  Write("move e2e4\n");
  Write("Hint: e7e5\n");
  Collect(2);
  EXPECT_EQ(received_, (std::vector<std::string>{"move e2e4\n", "Hint: e7e5\n"}));
  EXPECT_EQ(link_->output_pending, 0);
}

TEST_F(Link, UndeliveredRepliesAreQueuedAndSentFirstInOrder) {
  // The host's port goes away: the reply is kept with its NUL.
  CFMessagePortRef gone = CFMessagePortCreateLocal("gone_in", Receive, nullptr);
  CFMessagePortRef to_gone = CFMessagePortCreateRemote("gone_in");
  CFMessagePortInvalidate(gone);
  CFRelease(gone);
  CFMessagePortRef live = link_->host_port;
  link_->host_port = to_gone;
  Write("move e2e4\n");
  EXPECT_EQ(link_->output_pending, 1);
  EXPECT_EQ(link_->output_count, 11u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(link_->output), 11), WithNul("move e2e4\n"));
  // A live host again: the queued reply leaves first, with its NUL.
  link_->host_port = live;
  CFRelease(to_gone);
  Write("Hint: e7e5\n");
  Collect(2);
  EXPECT_EQ(received_, (std::vector<std::string>{WithNul("move e2e4\n"), "Hint: e7e5\n"}));
  EXPECT_EQ(link_->output_pending, 0);
  EXPECT_EQ(link_->output_count, 0u);
}

TEST_F(Link, SleepSendsAQueuedReplyInsteadOfSleeping) {
  const char reply[] = "move d2d4\n";
  std::memcpy(link_->output, reply, sizeof reply);
  link_->output_count = sizeof reply;
  link_->output_pending = 1;
  EXPECT_EQ(EngineSleep(link_.get(), nullptr, 60 * 1000 * 1000), 0);  // a minute, were it slept
  EXPECT_EQ(link_->output_pending, 0);
  Collect(1);
  EXPECT_EQ(received_, (std::vector<std::string>{std::string(reply, sizeof reply)}));
}

TEST_F(Link, AMessageEndsTheIdlePause) {
  std::future<int> nap = std::async(std::launch::async, [this] {
    return EngineSleep(link_.get(), nullptr, 120 * 1000 * 1000);  // two minutes, were they slept
  });
  Deliver(WithNul("go\n"));
  // A generous wait that still ends well before the pause would.
  EXPECT_EQ(nap.wait_for(60s), std::future_status::ready);
}

TEST_F(Link, FatalReportIsPrefixTextAndNul) {
  std::string text = "Think: no legal moves";
  EngineDead(link_.get(), reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()));
  Collect(1);
  EXPECT_EQ(received_, (std::vector<std::string>{WithNul("Engine Error: Think: no legal moves")}));
}

}  // namespace
