// Dialog templates for the dialog tests as Windows tools write them: the
// build compiles the fixture resource script into a module with windres and
// ld, and takes each template out of the module with wrestool.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CFile.h"
#include "CHModule.h"
#include "CarbonEvents.h"
#include "WinDialogs.h"

namespace dialogtest {

// A template's bytes, aligned as a resource's data is.
class TemplateData {
 public:
  TemplateData() = default;
  explicit TemplateData(const std::string& bytes) : size_(bytes.size()), words_((bytes.size() + 3) / 4) {
    if (!bytes.empty()) std::memcpy(words_.data(), bytes.data(), bytes.size());
  }
  const BYTE* data() const { return reinterpret_cast<const BYTE*>(words_.data()); }
  std::size_t size() const { return size_; }
  Wyndle::TemplateBytes Bytes() const { return {data(), data() + size_}; }

 private:
  std::size_t size_ = 0;
  std::vector<std::uint32_t> words_;
};

#ifndef QUORVIN_DIALOG_FIXTURES
#error "the dialog tests define QUORVIN_DIALOG_FIXTURES"
#endif

// The module the build made from dialogs.rc, and the templates wrestool
// took out of it, each read once per test program.
class FixtureModule {
 public:
  static FixtureModule& Get() {
    static FixtureModule module;
    return module;
  }
  std::string Path() const { return std::string(QUORVIN_DIALOG_FIXTURES) + "/dialogs.dll"; }
  // The RT_DIALOG resource of that number; empty when there is none.
  const TemplateData& Template(int name) {
    auto found = templates_.find(name);
    if (found == templates_.end()) {
      std::ifstream file(std::string(QUORVIN_DIALOG_FIXTURES) + "/dialog_" + std::to_string(name) + ".bin",
                         std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      found = templates_.emplace(name, TemplateData(bytes)).first;
    }
    return found->second;
  }

 private:
  std::map<int, TemplateData> templates_;
};

inline const TemplateData& Template(int name) { return FixtureModule::Get().Template(name); }

// The fixture module loaded as a module of the program; its one reference
// is the caller's.
inline CHModule* LoadFixtureModule() {
  const std::string path = FixtureModule::Get().Path();
  return new CHModule(CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle), true);
}

// Runs its actions in order from a timer of the event loop (inside a modal
// loop's waits), each once the previous one has settled: no event has
// waited in the main queue for several turns, so the messages it made have
// been handled.
class IdleScript {
 public:
  using Action = std::function<void()>;
  explicit IdleScript(std::vector<Action> actions) : actions_(std::move(actions)) {
    InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Fire, this, &timer_);
  }
  ~IdleScript() { RemoveEventLoopTimer(timer_); }
  IdleScript(const IdleScript&) = delete;
  IdleScript& operator=(const IdleScript&) = delete;
  std::size_t ActionsRun() const { return next_; }

 private:
  static constexpr int kSettlingTurns = 10;

  static void Fire(EventLoopTimerRef timer, void* self) {
    auto* script = static_cast<IdleScript*>(self);
    if (GetNumEventsInQueue(GetMainEventQueue()) != 0) {
      script->quietTurns_ = 0;
    } else if (++script->quietTurns_ >= kSettlingTurns && script->next_ < script->actions_.size()) {
      script->quietTurns_ = 0;
      script->actions_[script->next_++]();
    }
    if (script->next_ < script->actions_.size()) SetEventLoopTimerNextFireTime(timer, 0);
  }
  std::vector<Action> actions_;
  std::size_t next_ = 0;
  int quietTurns_ = 0;
  EventLoopTimerRef timer_ = nullptr;
};

// A UTF-16 string of the template (or a record) as ASCII; "#n" for an
// ordinal, "" for none.
inline std::string Text(LPCWSTR text) {
  const auto value = reinterpret_cast<std::uintptr_t>(text);
  if (value == 0) return "";
  if (value <= 0xFFFF) return "#" + std::to_string(value);
  std::string narrow;
  for (; *text != 0; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

}  // namespace dialogtest
