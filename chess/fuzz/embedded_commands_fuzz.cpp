// The brace-group filters on any annotation text: each stays within its
// buffer, and the two parts of a text short enough to fit hold every
// character of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "embedded_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  std::vector<char> words(kFilteredTextSize);
  std::vector<char> commands(kFilteredTextSize);
  FilterAnnotation(text.c_str(), words.data());
  FilterEmbeddedCommands(text.c_str(), commands.data());
  const std::size_t shown = std::string(words.data()).size() + std::string(commands.data()).size();
  if (text.size() < kFilteredTextSize && shown != text.size()) std::abort();
  return 0;
}
