// Makes a fatal error inside a test visible: the text goes to standard
// error before the process ends, as the engine's own report would.
#include <cstdio>
#include <cstdlib>

#include "out_error.h"

namespace {

[[noreturn]] void PrintAndExit(const char* text) {
  std::fprintf(stderr, "fatal: %s\n", text);
  std::fflush(stderr);
  std::_Exit(1);
}

const bool kInstalled = (SetOutErrorHandler(PrintAndExit), true);

}  // namespace
