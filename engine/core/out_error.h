// The chess core's one fatal-error operation.
//
// Every inconsistency the core (and the engine built on it) detects ends in
// OutError. What happens then is up to the program that links the core: the
// engine program installs a handler that reports the text to its host and
// ends the process; a program that embeds the core installs
// OutErrorThrowHandler, so the failing call unwinds back to its caller as a
// CccFailure. Without a handler the process ends with status 1.
#pragma once

#include <cstddef>
#include <exception>

using OutErrorHandler = void (*)(const char* text);

// Installs a handler and returns the one it replaces (null for none).
OutErrorHandler SetOutErrorHandler(OutErrorHandler handler);

// Formats the message (printf style, at most 255 characters), passes it to
// the installed handler and, should the handler return, ends the process
// with exit status 1.
[[noreturn]] void OutError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The failure a throwing handler raises; holds the formatted message.
class CccFailure : public std::exception {
 public:
  explicit CccFailure(const char* text);
  const char* what() const noexcept override { return text_; }

 private:
  char text_[256];
};

// A handler that throws CccFailure with the message: the core call that
// failed returns to its caller by the exception instead of ending the process.
[[noreturn]] void OutErrorThrowHandler(const char* text);

// Installs a handler for the life of a scope and puts the previous one back.
class StOutErrorHandler {
 public:
  explicit StOutErrorHandler(OutErrorHandler handler) : previous_(SetOutErrorHandler(handler)) {}
  ~StOutErrorHandler() { SetOutErrorHandler(previous_); }
  StOutErrorHandler(const StOutErrorHandler&) = delete;
  StOutErrorHandler& operator=(const StOutErrorHandler&) = delete;

 private:
  OutErrorHandler previous_;
};
