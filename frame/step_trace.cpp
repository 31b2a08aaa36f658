/*
 * Writes tab-separated step lines with elapsed milliseconds to a file; while gTrace is null,
 * stepTrace returns at once.
 */
#include "step_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

std::FILE* gTrace = nullptr;
std::chrono::steady_clock::time_point gStart;

}  // namespace

void stepTraceBegin() {
  // Closes a trace still open, so that beginning twice does not leak its file.
  stepTraceEnd();
  gStart = std::chrono::steady_clock::now();
  const char* path = std::getenv("QUORVIN_STEP_TRACE");
  if (path != nullptr && *path != '\0') gTrace = std::fopen(path, "w");
}

void stepTrace(const char* step) {
  if (gTrace == nullptr) return;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gStart).count();
  std::fprintf(gTrace, "%s\t%lld\n", step, static_cast<long long>(elapsed));
  // Flushed per line, so the steps reached are on disk even if the program then crashes.
  std::fflush(gTrace);
}

void stepTraceEnd() {
  if (gTrace != nullptr) std::fclose(gTrace);
  gTrace = nullptr;
}
