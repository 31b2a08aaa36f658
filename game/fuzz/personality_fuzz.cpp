// Personality file bytes: the reader, and everything the game derives from
// a record it accepts (the corrected rating on machines of every speed, the
// table size, the style text), then the record written back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game_services.h"
#include "personality.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tag_PERSONALITY record;
  if (decodePersonalityFile(data, size, record) != PersonalityFileStatus::kRead) return 0;
  ConfigurableGameServices services;
  ScopedGameServices installed(services);
  for (std::uint32_t machine : {0u, 1u, 250u, 0xFFFFFFFFu}) {
    services.benchmark = machine;
    (void)getPersonalityRatingAdjustedForCPU(&record);
  }
  (void)getPersonalityTranspositionTableSize(&record);
  (void)personalityStyleText(record, record.rating);
  std::uint8_t written[kPersonalityFileSize];
  writePersonalityRecord(record, written);
  if (std::memcmp(written + 32, data + 32, 160) != 0) __builtin_trap();  // the words come back unchanged
  return 0;
}
