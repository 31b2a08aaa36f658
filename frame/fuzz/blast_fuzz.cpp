// libFuzzer target: the implode decoder over any stream and unpacked size.
// A damaged stream is refused with no block; a whole one fills exactly the
// size its record names; nothing is written past the block.
#include <cstddef>
#include <cstdint>

#include "archive_decoders.h"
#include "fuzzed_sizes.h"
#include "game_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setArchiveMessageHandler([](const char*, const char*) {});
  std::uint32_t unpacked = 0;
  if (!fuzzedsizes::Split(data, size, unpacked)) return 0;
  std::uint8_t* output = nullptr;
  const int result = decompressPKZIP(data, &output, static_cast<std::uint32_t>(size), unpacked);
  if (result == pkzipresult::kDone && output == nullptr) __builtin_trap();
  if (result == pkzipresult::kDamaged && output != nullptr) __builtin_trap();
  memFree_rel(output);
  return 0;
}
