// Shared pieces of the database tests: a scratch folder with a base laid
// down from the template, and the engine self-play games of the importer's
// fixtures as move codes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "db_engine.h"
#include "db_services.h"
#include "key_tree.h"
#include "position_coding.h"

namespace dbtest {

// Opened at the end, so that tellg gives the size. A file that cannot be opened gives no bytes,
// just as an empty one does, so a caller who must tell them apart has to check that it exists.
inline std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A scratch folder; with a base "Test.dbg" laid down from the template when asked.
class ScratchBase : public ::testing::Test {
 protected:
  // Only prepares the folder and the path. A test that wants a base calls layDown and then
  // openBase.
  void SetUp() override {
    dbUseTemplateFile(QUORVIN_NEW_BASE_TEMPLATE);
    // The process id and test name keep tests apart. The name of a parameterised test contains a
    // slash, so the folder may be nested, and create_directories makes the levels between.
    folder = std::filesystem::temp_directory_path() /
             ("quorvin_db_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    base = (folder / "Test.dbg").string();
  }
  // The base is closed before its files go. The owner's rights are given back first, because a
  // folder without write permission cannot be emptied.
  void TearDown() override {
    closeBase();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder);
  }
  void layDown() { ASSERT_EQ(ExtractFilesFromGroup(QUORVIN_NEW_BASE_TEMPLATE, base.c_str(), nullptr, nullptr), 0); }
  // The game file comes first, and the database is opened only if that succeeded.
  bool openBase() { return OpenGamefile(base.c_str()) && OpenDatabaseDB(base.c_str()); }
  // May be called with no base open, as freshBase and TearDown do, hence the test of HFile. It is
  // static so that SetUpTestSuite can use it without a test object.
  static void closeBase() {
    FreeGameBuffer();
    CloseDatabaseDB();
    if (dbEngine().HFile) CloseGamefile(dbEngine().HFile);
    dbEngine().basePath[0] = '\0';
  }
  std::filesystem::path file(const char* extension) const {
    return std::filesystem::path(base).replace_extension(extension);
  }

  std::filesystem::path folder;
  std::string base;
};

// The move-text tokens of every game of a PGN file, comments left out.
inline std::vector<std::vector<std::string>> gameTokens(const char* path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> games;
  std::string line;
  bool inMoves = false, inComment = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      inMoves = false;
      continue;
    }
    // The first line after the tags starts a game, even a blank one. Later blank lines add
    // nothing, and the next tag line ends the game.
    if (!inMoves) games.emplace_back(), inMoves = true;
    std::istringstream tokens(line);
    for (std::string token; tokens >> token;) {
      // The opening brace is tested before the token is kept and the closing one after, so both
      // ends of a comment are dropped: "e4 {+0.3 12} e5" leaves e4 and e5.
      if (token[0] == '{') inComment = true;
      if (!inComment) games.back().push_back(token);
      if (token.back() == '}') inComment = false;
    }
  }
  // A blank line ahead of the first tag also starts a game, which stays empty and is removed here.
  std::erase_if(games, [](const std::vector<std::string>& game) { return game.empty(); });
  return games;
}

// The self-play games in move codes.
inline std::vector<std::vector<sMove>> selfPlayGames() {
  std::vector<std::vector<sMove>> games;
  for (const std::vector<std::string>& tokens : gameTokens(QUORVIN_IMPORT_FIXTURES "/selfplay_uci.pgn")) {
    games.emplace_back();
    sMove code;
    // Tokens that do not parse as a coordinate move, such as a result, are passed over.
    for (const std::string& token : tokens)
      if (parseCoordinateMove(token.c_str(), code)) games.back().push_back(code);
  }
  return games;
}

}  // namespace dbtest
