#include "CBDebugObject.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "CBReport.h"

CBString CBDebugObject::GetDebugInfo() const {
  return CBStringWithFormat("0x%.8lX", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this)));
}

void CBDebugObject::RemoveIndent() {
  // Below 0 the level would wrap and the next line would be indented by
  // billions of spaces.
  if (CBRequire(smIndent >= 1, "mIndent >= 1")) --smIndent;
}

void CBDebugObject::LogString(const char* format, ...) {
  if (!smLogging) return;
  std::fputs("CB: ", stderr);
  for (std::uint32_t level = 1; level < smIndent; ++level) std::fputs("    ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
}
