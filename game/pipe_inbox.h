// What has come from one engine and is not yet delivered: its lines, oldest
// first, and its fatal line when one came. Filled by the port callback,
// emptied by the delivery timer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CThreadSafeList.h"

inline constexpr std::size_t kPipeErrorTextSize = 10240;
// A message with this text at its first or second byte is fatal.
inline constexpr char kEngineErrorPrefix[] = "Engine Error: ";

class PipeInbox {
 public:
  PipeInbox() = default;
  ~PipeInbox();  // frees the lines not delivered
  PipeInbox(const PipeInbox&) = delete;
  PipeInbox& operator=(const PipeInbox&) = delete;

  // Takes one message as the engine sent it, with the game time at which it
  // arrived. An empty message is ignored; a fatal one is kept as the error
  // text (cut to 10,239 bytes) and not queued; any other is queued as a
  // NUL-terminated copy (dropped when no memory is left). Whether the
  // message was kept.
  bool Receive(const std::uint8_t* data, std::size_t length, std::uint32_t arrival = 0);
  // The oldest queued line (up to its first NUL) and the time it arrived;
  // false when none is left.
  bool PopLine(std::string& line, std::uint32_t& arrival);

  bool HasFatalLine() const { return fatal_; }
  // The fatal line, NUL-terminated; empty when none came.
  const char* ErrorText() const { return errorText_; }

 private:
  CThreadSafeList lines_;
  bool fatal_ = false;
  char errorText_[kPipeErrorTextSize] = {};
};

// Whether a message is the engine's fatal error: the prefix at byte 0 or 1.
bool IsEngineErrorMessage(const std::uint8_t* data, std::size_t length);
