// Set descriptions as tConfigData reads them: the input is the file; the
// keys of every description kind are looked up in their sections, twice,
// so that the NULs the first answers leave are read over again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chess_set_files.h"
#include "chess_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tConfigData config(new tRawData(std::vector<unsigned char>(data, data + size)));
  static const char* const kSections[] = {"Board", "Pieces", "Sounds", "Light0", "board"};
  static const char* const kKeys[] = {"name", "preview", "class", "size", "category", "rooms", "width", "White_Move", ""};
  volatile std::size_t length = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* section : kSections) {
      for (const char* key : kKeys) {
        const char* value = config.GetString(section, key, nullptr);
        if (value != nullptr) length = length + std::strlen(value) + parse_Rooms(value);
      }
    }
  }
  for (std::size_t at = 0; at <= size && at < 64; ++at) {
    if (const char* value = config.FindKey(at, "name")) length = length + std::strlen(value);
  }
  return 0;
}
