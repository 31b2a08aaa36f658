/*
 * Writes each problem as one line to standard error and returns to the caller; CBRequire also
 * hands the condition's result back, so that a caller can stop on it.
 */
#include "CBReport.h"

#include <cstdio>

bool CBRequire(bool holds, const char* condition, const char* file, int line) {
  if (!holds) std::fprintf(stderr, "%s, line %d: %s\n", file, line, condition);
  return holds;
}

void CBReportError(long status, const char* file, int line) {
  std::fprintf(stderr, "%s, line %d: Error %ld\n", file, line, status);
}

void CBReportIfError(long status, const char* file, int line) {
  if (status != 0) CBReportError(status, file, line);
}

void CBReportUnknownType(int type, const char* file, int line) {
  std::fprintf(stderr, "%s, line %d: Unknown type: %d\n", file, line, type);
}
