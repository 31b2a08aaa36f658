// Shared helpers of the file tests: a scratch folder per test and plain
// file-system helpers to set up and inspect what the classes do.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "CFile.h"
#include "CString.h"
#include "string_test_support.h"

namespace filetest {

// The POSIX path of a file object, for comparisons.
inline std::string PosixPath(CFile const& file) { return file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(); }

// Sets an environment variable for a scope and puts the old value back.
class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentScope() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Each test gets an empty folder of its own, removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern).string();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  std::string Path(const std::string& relative = "") const { return relative.empty() ? root_ : root_ + "/" + relative; }
  CFile Folder() const { return CFile(CString(root_.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle); }
  CFile At(const std::string& relative) const {
    return CFile(CString(Path(relative).c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  }

  void Write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  bool ExistsOnDisk(const std::string& relative) const {
    struct stat status {};
    return lstat(Path(relative).c_str(), &status) == 0;
  }
  // Whether this file system keeps user extended attributes.
  bool KeepsAttributes() const {
    const std::string probe = Path(".probe");
    Write(".probe", "");
    const bool kept = setxattr(probe.c_str(), "user.probe", "x", 1, 0) == 0;
    unlink(probe.c_str());
    return kept;
  }

  std::string root_;
};

// A CString of UTF-8 text.
inline CString U(const char* text) { return CString(text, -1, kCFStringEncodingUTF8); }

}  // namespace filetest
