// libFuzzer target for the default challenge line read from the user's
// profile: any text is either ten numbers or refused, and a line read back
// is written again as the same numbers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online_challenges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::optional<DefaultChallenge> read = qvlcdParseDefaultChallenge(line);
  if (!read) return 0;
  const std::optional<DefaultChallenge> again = qvlcdParseDefaultChallenge(qvlcdFormatDefaultChallenge(*read));
  if (!again || qvlcdFormatDefaultChallenge(*again) != qvlcdFormatDefaultChallenge(*read)) std::abort();
  return 0;
}
