// The sets of a folder loaded as the program loads them, outside the
// program: while a SetFolderScope lives, the folder stands in as the data
// folder and the user base (the chess-set archive opened in data slot 0),
// with paths translated and 8-bit texts read (Windows Latin 1) as the
// program translates and reads them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct _APP_ENVIRONMENT;

class SetFolderScope {
 public:
  explicit SetFolderScope(const std::filesystem::path& folder);
  ~SetFolderScope();
  SetFolderScope(const SetFolderScope&) = delete;
  SetFolderScope& operator=(const SetFolderScope&) = delete;

 private:
  _APP_ENVIRONMENT* saved_;
  unsigned long savedEncoding_;
};

// The lines of setListLine for every set initLoadSets loads: boards,
// pieces, sounds in table order; empty when it fails.
std::vector<std::string> listLoadedSets();
