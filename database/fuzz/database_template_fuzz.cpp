// The template of new bases from any bytes: the key readers and the
// classification read it while no base is open, and a base is laid down
// from it. An input whose first byte is odd is repeated to the template's
// full size, so that the readers get past the size check. The costliest
// steps are each taken by about half the inputs, as bits of the first byte
// choose: bit 1 set leaves the classification out, bit 2 the laying down.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "database_fuzz_support.h"
#include "db_engine.h"
#include "db_services.h"
#include "key_tree.h"

namespace {

// The template's bytes, kept from input to input: filled, never cleared.
std::vector<std::uint8_t>& templateBuffer() {
  static std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kTemplateSize));
  return buffer;
}

void writeTemplate(const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !(data[0] & 1) || size >= static_cast<std::size_t>(kTemplateSize)) {
    writeWhole(path, data, size);
    return;
  }
  // The input repeated, each copy doubling what is filled.
  std::vector<std::uint8_t>& bytes = templateBuffer();
  std::memcpy(bytes.data(), data, size);
  for (std::size_t filled = size; filled < bytes.size(); filled *= 2)
    std::memcpy(bytes.data() + filled, bytes.data(), std::min(filled, bytes.size() - filled));
  writeWhole(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string templatePath = fuzzFolder() + "/Template.dat";
  static const std::string base = fuzzFolder() + "/Laid.dbg";
  const std::uint8_t choices = size > 0 ? data[0] : 0;
  writeTemplate(templatePath, data, size);
  dbUseTemplateFile(templatePath.c_str());
  keyTreeForgetCache();
  for (long key : {0L, 1L, kKeyNodeCount - 1, size > 2 ? static_cast<long>(data[1] | data[2] << 8) : 5L}) {
    sDBInfo node;
    GetKeyInfo(key, &node);
    long children[16];
    for (long i = 0, count = GetChildKeys(key, children, 16); i < count && i < 16; ++i) GetKeyInfo(children[i], &node);
    COMPLETE_MOVE move;
    char text[32];
    if (GetKeyMove(key, &move)) DbKeyMoveToText(move, 0, text);
  }
  if (!(choices & 2)) {
    int depth = 0;
    ClassifyGame(0, &depth);
  }
  if (!(choices & 4) && ExtractFilesFromGroup(templatePath.c_str(), base.c_str(), nullptr, nullptr) == 0)
    DeleteDatabaseFiles(base.c_str(), 5);
  // Nothing kept for the next input: with as many frees as allocations, the
  // fuzzer has no reason to run the input again to look for a leak.
  keyTreeForgetCache();
  FreeGameBuffer();
  return 0;
}
