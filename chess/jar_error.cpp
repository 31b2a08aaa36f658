/*
 * Formats each message into one static buffer, which JarErrorText hands out without copying.
 */
#include "jar_error.h"

#include <cstdarg>
#include <cstdio>

namespace {
char ErrMsg[256];
}

void JasSetError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(ErrMsg, sizeof ErrMsg, format, args);
  va_end(args);
}

const char* JarErrorText() { return ErrMsg; }
