// Shared helpers of the message-port and run-loop tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CFMessagePort.h"
#include "CFRunLoop.h"

namespace cftest {

// Each test runs with a temporary XDG_RUNTIME_DIR of its own, removed after.
class RuntimeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "cf-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    runtimeDir_ = pattern;
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) previous_ = previous;
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
  }
  void TearDown() override {
    if (previous_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
  }

  std::string PortDir() const { return runtimeDir_ + "/msgports"; }
  std::string SocketPath(const std::string& name) const { return PortDir() + "/" + name; }
  void MakePortDir(mode_t mode = 0700) const {
    ASSERT_EQ(mkdir(PortDir().c_str(), 0700), 0);
    ASSERT_EQ(chmod(PortDir().c_str(), mode), 0);
  }

  std::string runtimeDir_;

 private:
  std::string previous_;
};

// Stops a run loop from another thread once a generous bound has passed, so
// that a fault fails the test instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(CFRunLoopRef loop) : loop_(CFRetain(loop)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard guard(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
    CFRelease(loop_);
  }
  bool Fired() {
    std::lock_guard guard(mutex_);
    return fired_;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
      fired_ = true;
      CFRunLoopStop(loop_);
    }
  }

  CFRunLoopRef loop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;
};

struct Message {
  int32_t msgid;
  std::string data;
  bool operator==(const Message&) const = default;
};

inline void PrintTo(const Message& message, std::ostream* out) {
  *out << "{" << message.msgid << ", " << ::testing::PrintToString(message.data) << "}";
}

// What a local port's callback received; stops the run loop once it holds
// `stopAfter` messages.
struct Inbox {
  size_t stopAfter = 1;
  std::vector<Message> messages;
  std::vector<CFMessagePortRef> ports;     // the port argument of each call
  std::vector<std::thread::id> threads;  // the thread of each call
};

inline void RecordMessage(CFMessagePortRef local, int32_t msgid, const uint8_t* data, size_t length, void* info) {
  auto* inbox = static_cast<Inbox*>(info);
  inbox->messages.push_back({msgid, std::string(reinterpret_cast<const char*>(data), length)});
  inbox->ports.push_back(local);
  inbox->threads.push_back(std::this_thread::get_id());
  if (inbox->messages.size() == inbox->stopAfter) CFRunLoopStop(CFRunLoopGetCurrent());
}

// A local port whose source is on the current thread's run loop; the port
// is invalidated (and so leaves the loop) when the object goes.
class LocalPort {
 public:
  LocalPort(const std::string& name, Inbox& inbox, CFMessagePortCallBack callout = RecordMessage) {
    const CFMessagePortContext context{&inbox};
    port_ = CFMessagePortCreateLocal(name, callout, &context);
    if (port_ == nullptr) return;
    CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(port_);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source);
    CFRelease(source);
  }
  ~LocalPort() {
    CFMessagePortInvalidate(port_);
    CFRelease(port_);
  }
  LocalPort(const LocalPort&) = delete;
  LocalPort& operator=(const LocalPort&) = delete;

  CFMessagePortRef get() const { return port_; }

 private:
  CFMessagePortRef port_ = nullptr;
};

// Owns a remote port.
class RemotePort {
 public:
  explicit RemotePort(const std::string& name) : port_(CFMessagePortCreateRemote(name)) {}
  ~RemotePort() { CFRelease(port_); }
  RemotePort(const RemotePort&) = delete;
  RemotePort& operator=(const RemotePort&) = delete;

  CFMessagePortRef get() const { return port_; }
  int32_t Send(int32_t msgid, const std::string& data, CFTimeInterval timeout = 1.0) const {
    return CFMessagePortSendRequest(port_, msgid, data.data(), data.size(), timeout, timeout, nullptr);
  }

 private:
  CFMessagePortRef port_;
};

}  // namespace cftest
