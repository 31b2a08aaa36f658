#include "CBReport.h"

#include <cstdio>

namespace {

int LineOf(const std::source_location& where) { return static_cast<int>(where.line()); }

}  // namespace

bool CBRequire(bool holds, const char* condition, std::source_location where) {
  if (!holds) std::fprintf(stderr, "%s, line %d: %s\n", where.file_name(), LineOf(where), condition);
  return holds;
}

void CBReportError(long status, std::source_location where) {
  std::fprintf(stderr, "%s, line %d: Error %ld\n", where.file_name(), LineOf(where), status);
}

void CBReportIfError(long status, std::source_location where) {
  if (status != 0) CBReportError(status, where);
}

void CBReportUnknownType(int type, std::source_location where) {
  std::fprintf(stderr, "%s, line %d: Unknown type: %d\n", where.file_name(), LineOf(where), type);
}
