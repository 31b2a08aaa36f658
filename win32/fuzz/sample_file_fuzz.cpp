// Random bytes as the sound image of a Miles sample, under each file
// suffix the game names its sounds with (the first byte picks it): the
// sample takes the sound (0) or refuses it (5), and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CMilesMovie.h"
#include "WinSound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kSuffixes[] = {".wav", ".mp3"};
  if (size == 0) return 0;
  const char* suffix = kSuffixes[data[0] % (sizeof kSuffixes / sizeof kSuffixes[0])];
  Wyndle::HSAMPLE sample = AIL_allocate_sample_handle(nullptr);
  const Wyndle::S32 result =
      AIL_set_named_sample_file(sample, suffix, data + 1, static_cast<Wyndle::U32>(size - 1), 0);
  if (result != Wyndle::kNamedFileLoaded && result != Wyndle::kNamedFileUnreadable) std::abort();
  if (result == Wyndle::kNamedFileUnreadable && AIL_sample_status(sample) != Wyndle::SMP_FREE) std::abort();
  AIL_release_sample_handle(sample);
  // No event loop runs here: the clean-up is called directly.
  Wyndle::CMilesMovie::TimerCallback(0, 0, 0, 0, 0);
  return 0;
}
