#include "board_tool_options.h"

#include <algorithm>

bool ReadBoardToolOptions(int argc, char** argv, const std::vector<std::string>& valueOptions,
                          BoardToolOptions& options, std::string& error) {
  options.data = QUORVIN_DATA_FOLDER;
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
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
    const std::string value = argv[++at];
    if (word == "--data")
      options.data = std::filesystem::absolute(value);
    else
      options.values[word] = value;
  }
  return true;
}
