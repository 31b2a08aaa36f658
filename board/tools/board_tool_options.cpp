/*
 * Splits a subcommand's arguments into option values and plain words, or looks up a single option
 * without checking the rest.
 */
#include "board_tool_options.h"

#include <algorithm>
#include <cstring>

bool ReadBoardToolOptions(int argc, char** argv, const std::vector<std::string>& valueOptions,
                          BoardToolOptions& options, std::string& error) {
  options.data = QUORVIN_DATA_FOLDER;
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    // A word under three characters counts as plain, so a bare "--" lands in words.
    if (word.size() < 3 || word.compare(0, 2, "--") != 0) {
      options.words.push_back(word);
      continue;
    }
    const bool known = word == "--data" || std::find(valueOptions.begin(), valueOptions.end(), word) != valueOptions.end();
    if (!known) {
      error = "unknown option " + word;
      return false;
    }
    if (at + 1 >= argc) {
      error = word + " needs a value";
      return false;
    }
    // The value is taken whatever it looks like, even "--x"; a repeated option keeps its last
    // value.
    const std::string value = argv[++at];
    if (word == "--data")
      options.data = std::filesystem::absolute(value);
    else
      options.values[word] = value;
  }
  return true;
}

std::filesystem::path boardToolDataFolder(int argc, char** argv) {
  const char* data = boardToolOption(argc, argv, "--data");
  return data != nullptr ? std::filesystem::path(data) : std::filesystem::path(QUORVIN_DATA_FOLDER);
}

const char* boardToolOption(int argc, char** argv, const char* name) {
  // Here the first match wins, and the loop ends one short so that a name in last place gives
  // null.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return nullptr;
}
