// The template of new bases from any bytes: the key readers and the
// classification read it while no base is open, and a base is laid down
// from it. An input whose first byte is odd is repeated to the template's
// full size, so that the readers get past the size check.
#include <cstdint>
#include <string>
#include <vector>

#include "database_fuzz_support.h"
#include "db_engine.h"
#include "db_services.h"
#include "key_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string templatePath = fuzzFolder() + "/Template.dat";
  std::vector<std::uint8_t> bytes(data, data + size);
  if (size > 0 && (data[0] & 1)) {
    bytes.resize(static_cast<std::size_t>(kTemplateSize));
    for (std::size_t i = size; i < bytes.size(); ++i) bytes[i] = data[i % size];
  }
  writeWhole(templatePath, bytes.data(), bytes.size());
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
  int depth = 0;
  ClassifyGame(0, &depth);
  const std::string base = fuzzFolder() + "/Laid.dbg";
  if (ExtractFilesFromGroup(templatePath.c_str(), base.c_str(), nullptr, nullptr) == 0)
    DeleteDatabaseFiles(base.c_str(), 5);
  FreeGameBuffer();
  return 0;
}
