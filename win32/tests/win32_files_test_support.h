// Helpers of the tests that touch files. A test program that includes this
// runs with a Preferences folder of its own ($XDG_CONFIG_HOME, made empty
// before its first test and removed after its last), so that no test reads
// or writes the user's settings.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "file_test_support.h"

namespace win32test {

class PreferencesFolder : public ::testing::Environment {
 public:
  static const std::string& Path() { return Folder(); }

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "win32-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder() = std::filesystem::canonical(pattern).string();
    setenv("XDG_CONFIG_HOME", Folder().c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }

 private:
  static std::string& Folder() {
    static std::string folder;
    return folder;
  }
};

inline ::testing::Environment* const gPreferencesFolder = ::testing::AddGlobalTestEnvironment(new PreferencesFolder);

// The POSIX path of a file or folder as an HFS path, as the emulation's
// callers name files through the path translation.
inline CString HfsPathOf(const std::string& posixPath) {
  return CFile(filetest::U(posixPath.c_str()), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
}

}  // namespace win32test
