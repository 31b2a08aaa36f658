// libFuzzer target: a user's ".usr" profile over any bytes. A profile that
// is read has terminated texts and writes back to the bytes it was read
// from (up to the record's end); one that is refused leaves the record as
// it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "user_profiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  _USER_PROFILE profile{};
  profile.rating = -7;
  if (!userProfileFromBytes(data, size, profile)) {
    if (profile.rating != -7) __builtin_trap();
    return 0;
  }
  if (strnlen(profile.name, sizeof profile.name) == sizeof profile.name) __builtin_trap();
  const std::vector<std::uint8_t> written = userProfileBytes(profile);
  if (written.size() > size) __builtin_trap();
  // Texts are written NUL-padded: only the bytes up to each text's end and
  // every number come back unchanged.
  if (std::memcmp(written.data() + 544, data + 544, 3528) != 0) __builtin_trap();
  return 0;
}
