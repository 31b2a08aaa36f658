/*
 * Keeps one process-wide handler in an atomic pointer; OutError formats its text on the stack and
 * hands it to whichever handler is installed at that moment.
 */
#include "out_error.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<OutErrorHandler> gOutErrorHandler{nullptr};
}

OutErrorHandler SetOutErrorHandler(OutErrorHandler handler) { return gOutErrorHandler.exchange(handler); }

void OutError(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (OutErrorHandler handler = gOutErrorHandler.load()) handler(text);
  // _Exit runs no atexit handlers and no static destructors.
  std::_Exit(1);
}

CccFailure::CccFailure(const char* text) {
  std::strncpy(text_, text, sizeof text_ - 1);
  text_[sizeof text_ - 1] = '\0';
}

void OutErrorThrowHandler(const char* text) { throw CccFailure(text); }
