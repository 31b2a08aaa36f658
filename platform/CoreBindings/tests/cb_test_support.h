// Helpers of the key-value tests: what the classes wrote to standard error,
// and an observer that records what it hears.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CBKeyValueObserver.h"
#include "CBKeyValueStore.h"

namespace cbtest {

// Captures standard error from construction until Lines or Reports is
// called (once).
class StderrCapture {
 public:
  StderrCapture() { testing::internal::CaptureStderr(); }
  ~StderrCapture() {
    if (!mTaken) testing::internal::GetCapturedStderr();
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::vector<std::string> Lines() {
    mTaken = true;
    std::istringstream text(testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // The texts of the reports ("<file>, line <n>: <text>"), without their
  // file and line.
  std::vector<std::string> Reports() {
    std::vector<std::string> texts;
    for (const std::string& line : Lines()) {
      const std::size_t at = line.find(", line ");
      const std::size_t text = at == std::string::npos ? at : line.find(": ", at);
      texts.push_back(text == std::string::npos ? "not a report: " + line : line.substr(text + 2));
    }
    return texts;
  }

 private:
  bool mTaken = false;
};

// Records "<name> changing <key>" and "<name> changed <key>" into a shared
// log, and runs the action the test gave it at the next call (once).
class RecordingObserver : public CBKeyValueObserver {
 public:
  RecordingObserver(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}

  void ValueChanging(const CBKeyValueStore* store, const CBString& key) override {
    Record("changing", store, key);
  }
  void ValueChanged(const CBKeyValueStore* store, const CBString& key) override { Record("changed", store, key); }

  std::function<void()> mOnNextCall;
  // The value of the key in the store at each call, as the log's lines
  // are written.
  std::vector<CBValue> mValuesSeen;

 private:
  void Record(const char* what, const CBKeyValueStore* store, const CBString& key) {
    mLog.push_back(mName + " " + what + " " + key.GetUTF8());
    mValuesSeen.push_back(store->GetKeyValue(key));
    if (mOnNextCall) std::exchange(mOnNextCall, nullptr)();
  }

  std::string mName;
  std::vector<std::string>& mLog;
};

inline CBValue UInt32Value(UInt32 number) {
  CBValue value;
  value.SetUInt32(number);
  return value;
}

inline CBValue BooleanValue(bool flag) {
  CBValue value;
  value.SetBoolean(flag);
  return value;
}

// A string value holding a new string of the UTF-8 text.
inline CBValue StringValue(const char* text) {
  CBValue value;
  value.SetString(CFStringCreateWithCString(text, kCFStringEncodingUTF8), true);
  return value;
}

}  // namespace cbtest
