// The base of every key-value store and observer: a description for the
// debug log, and the log itself, indented by the depth of the notification
// that writes it. The log is off unless someone turns it on.
#pragma once

#include <cstdint>

#include "CBString.h"

class CBDebugObject {
 public:
  CBDebugObject() = default;
  CBDebugObject(const CBDebugObject&) = default;
  CBDebugObject& operator=(const CBDebugObject&) = default;
  virtual ~CBDebugObject() = default;

  // By default the object's address, as "0x%.8lX".
  virtual CBString GetDebugInfo() const;

  static bool IsLogging() { return smLogging; }
  static void SetLogging(bool on) { smLogging = on; }

  // Raise and lower the indent level of the log. Lowering it at 0 is
  // reported and leaves it at 0.
  static void AddIndent() { ++smIndent; }
  static void RemoveIndent();
  static std::uint32_t GetIndent() { return smIndent; }

  // When logging is on, writes "CB: ", four spaces for each indent level
  // above 1, the formatted text and a line feed to standard error.
  static void LogString(const char* format, ...) __attribute__((format(printf, 1, 2)));

 private:
  static inline std::uint32_t smIndent = 0;
  static inline bool smLogging = false;
};
