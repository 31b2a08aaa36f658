// The shell tests' fixture: a scratch folder holding the user's
// Preferences folder (with a registry of its own) and a data folder that
// the path translation takes as its current folder, a fresh command line
// and fresh matchmaking answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CCommandLine.h"
#include "CGameRanger.h"
#include "CMacFilePath.h"
#include "Folders.h"
#include "VxnSystem.h"
#include "WinRegistry.h"

namespace shelltest {

// Registry path that SetCommandLine writes to and that other tests use for the game's own
// settings, so both sides name the same key.
inline constexpr const char* kGameKey = "Software\\Brevane\\Quorvin\\Setup";

class ShellFixture {
 public:
  ShellFixture() {
    // mkdtemp writes the folder's final name over the six X's, so it needs a writable buffer that
    // belongs to this string.
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "Data");
    // Set before InitialiseRegistry, so that the preferences land under the scratch folder, where
    // Preferences() looks for them, and not in the settings of whoever runs the tests.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    Wyndle::InitialiseRegistry("Brevane:Quorvin:Preferences Data", kOnSystemDisk, kPreferencesFolderType);
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    // Comes after ResetTables, which would otherwise drop the folder just set.
    CMacFilePath::SetCurrentDir(HfsPath(root_ / "Data"), false);
    CCommandLine::GetDefaultCommandLine().ClearArguments();
    CGameRanger::ForgetStartQueries();
    Vexilon::VxnSystem::SetLobbyInfo(Vexilon::VxnLobbyInfo{});
  }
  ~ShellFixture() {
    CMacFilePath::ResetTables();
    // The error_code overload reports a failed removal through its argument; the throwing one
    // could end the test program from inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ShellFixture(const ShellFixture&) = delete;
  ShellFixture& operator=(const ShellFixture&) = delete;

  // Reads the path as a POSIX one and gives the same place back in HFS form, the form
  // SetCurrentDir is given here.
  static CString HfsPath(const std::filesystem::path& path) {
    return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
  }
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Data() const { return root_ / "Data"; }
  std::filesystem::path Preferences() const { return root_ / "config" / "Brevane" / "Quorvin"; }
  void WriteData(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = Data() / relative;
    // An ofstream does not create folders, so a relative name such as "Images/a.png" needs its
    // parent made first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Stores the flag as well as the text. Nothing is parsed here: a game picks the text up when its
  // InitialiseCommandLine step runs, so call this before Run().
  static void SetCommandLine(const std::string& text) {
    Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, kGameKey, "GameUseCommandLine", true);
    Wyndle::SetRegistryString(HKEY_CURRENT_USER, kGameKey, "GameCommandLine", CString(text.c_str()));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace shelltest
