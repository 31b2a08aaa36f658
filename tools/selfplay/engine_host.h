// A host for the engine program, as the application is one: it makes its
// own message port "<name>_in", starts the engine with the port name as its
// one argument, and sends one text line per message, with its line feed and
// a NUL. The engine's replies arrive on the host's port and are taken on the
// run loop of the thread that made the host.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CFMessagePort.h"

// The exit status of a child process (128 + the signal when a signal ended
// it), waiting up to `timeout` seconds and reaping it; none while it still
// runs.
std::optional<int> WaitForChildExit(pid_t pid, double timeout);

class EngineHost {
 public:
  explicit EngineHost(std::string port_name);
  // Ends an engine still running ("MacQVXK_Quit", then SIGKILL when it does
  // not end within a few seconds) and reaps it.
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Makes the host's port "<name>_in"; false when it cannot be made.
  bool OpenPort();
  // Starts the program with these arguments (the program's name is added in
  // front), its standard input and output on /dev/null; false when it
  // cannot be started.
  bool Spawn(const std::string& program, const std::vector<std::string>& args);
  // Opens the host's port, starts the program with the port name and waits,
  // as the application does, up to `timeout` seconds for the engine's port.
  bool Start(const std::string& program, double timeout = 10);

  // Closes the host's port, as an application that goes away does; false
  // when it was not open.
  bool ClosePort();

  // One message as it is. Returns the port's send result.
  int32_t Send(std::string_view bytes);
  // One command line: the text, a line feed and a NUL.
  int32_t SendLine(std::string_view line);
  // A control message: the word and a NUL.
  int32_t SendControl(std::string_view word);

  // The next reply line (without its line feed), waiting on the run loop up
  // to `timeout` seconds; none when no line came.
  std::optional<std::string> ReadLine(double timeout);
  // Runs the run loop until `count` messages have come in all, or the time
  // is up; whether they came.
  bool WaitForMessages(size_t count, double timeout);
  // Every message received, as it came.
  const std::vector<std::string>& messages() const { return messages_; }

  // The engine's exit status (128 + the signal when a signal ended it),
  // waiting up to `timeout` seconds; none while it still runs.
  std::optional<int> WaitExit(double timeout);
  pid_t pid() const { return pid_; }
  const std::string& port_name() const { return port_name_; }

 private:
  static void Received(CFMessagePortRef port, int32_t msgid, const uint8_t* data, size_t length, void* info);
  void Take(const uint8_t* data, size_t length);
  bool Connect(double timeout);
  template <class Done>
  bool RunUntil(Done done, double timeout);

  std::string port_name_;
  CFMessagePortRef local_ = nullptr;
  CFMessagePortRef remote_ = nullptr;
  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  std::vector<std::string> messages_;
  std::deque<std::string> lines_;
};
