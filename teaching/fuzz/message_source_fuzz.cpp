// Message sources: parsed, checked and compiled; a unit that compiles must
// dump to a source that compiles to the same bytes. The same text is also
// read as a formats table and a clip list, which the checks then use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "message_compiler.h"
#include "message_lint.h"
#include "message_source.h"
#include "message_units.h"

namespace {

std::optional<CompiledMessageUnit> compiled(std::string_view text, const MessageFormats* formats = nullptr,
                                            const VoiceClips* clips = nullptr) {
  MessageSource source;
  parseMessageSource(text, "fuzz.txt", source);
  lintMessageSource(source.entries, formats, clips);
  std::vector<SourceError> errors;
  return compileMessageUnit(source.entries, errors);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MessageFormats formats;
  std::vector<SourceError> errors;
  parseMessageFormats(text, "formats.txt", formats, errors);
  VoiceClips clips;
  parseVoiceClips(text, clips);

  const std::optional<CompiledMessageUnit> unit = compiled(text, &formats, &clips);
  if (!unit) return 0;
  const std::optional<MessageUnit> loaded = MessageUnit::fromFiles(unit->cellFile, unit->stringPool);
  if (!loaded) std::abort();
  const std::optional<CompiledMessageUnit> again = compiled(dumpMessageUnit(*loaded));
  if (!again || again->cellFile != unit->cellFile || again->stringPool != unit->stringPool) std::abort();
  return 0;
}
