#include "board_tool_options.h"

#include <cstring>

std::filesystem::path boardToolDataFolder(int argc, char** argv) {
  const char* data = boardToolOption(argc, argv, "--data");
  return data != nullptr ? std::filesystem::path(data) : std::filesystem::path(QUORVIN_DATA_FOLDER);
}

const char* boardToolOption(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return nullptr;
}
