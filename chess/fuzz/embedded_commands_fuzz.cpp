// The brace-group filters on any annotation text: the two parts together
// hold every character of the text, and each filter fits the text's room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "embedded_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  std::vector<char> words(text.size() + 1);
  std::vector<char> commands(text.size() + 1);
  FilterAnnotation(text.c_str(), words.data());
  FilterEmbeddedCommands(text.c_str(), commands.data());
  if (std::string(words.data()).size() + std::string(commands.data()).size() != text.size()) std::abort();
  return 0;
}
