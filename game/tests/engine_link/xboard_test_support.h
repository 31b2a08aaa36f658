// A recorder of what the xboard driver hands its engine callback.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xboard.h"

struct DriverRecorder {
  struct Record {
    const WB_ENGINEID* engine;
    std::optional<WB_MOVE> move;
    std::optional<WB_THINKING> thinking;
    std::optional<WB_STAT> stat;
    std::string text;
  };

  // The callback of every driver a test makes; records go to the recorder
  // current at the time.
  static void Callback(const WB_ENGINEID* engine, const WB_MOVE* move, const WB_THINKING* thinking,
                       const WB_STAT* stat, const char* text, int logFlag) {
    DriverRecorder* recorder = current;
    if (recorder == nullptr) return;
    if (logFlag != 0) {
      recorder->logs.push_back(text);
      return;
    }
    Record record{engine, {}, {}, {}, text};
    if (move != nullptr) record.move = *move;
    if (thinking != nullptr) record.thinking = *thinking;
    if (stat != nullptr) record.stat = *stat;
    recorder->records.push_back(record);
  }

  DriverRecorder() { current = this; }
  ~DriverRecorder() { current = nullptr; }
  DriverRecorder(const DriverRecorder&) = delete;
  DriverRecorder& operator=(const DriverRecorder&) = delete;

  // The commands logged as sent ("<- " lines), without prefix and line feed.
  std::vector<std::string> SentCommands() const {
    std::vector<std::string> commands;
    for (const std::string& log : logs) {
      if (log.rfind("<- ", 0) == 0) commands.push_back(log.substr(3, log.size() - 4));
    }
    return commands;
  }

  static inline DriverRecorder* current = nullptr;
  std::vector<Record> records;
  std::vector<std::string> logs;
};

// The coordinate text of a move record.
inline std::string MoveText(const WB_MOVE& move) {
  char text[kWbMoveTextSize];
  return wbMoveToString(text, &move);
}
