// A scratch application folder for the frame's tests: the application file
// "<root>/Quorvin.app" that the environment takes its folders from, the
// data folder "<root>/Data" (the path layer's current folder) and the
// application ini "<root>/fr_qv.ini". The application module is the built
// main module, linked into the data folder with the files a start reads.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CFile.h"
#include "CFileUtilities.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "WinModules.h"
#include "chess_sets.h"
#include "data_slots.h"
#include "startup_standins.h"
#include "win_main.h"

namespace frametest {

// The build's data folder, where the program's data are made.
inline std::filesystem::path BuiltData() { return QUORVIN_DATA_FOLDER; }

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline CString HfsPath(const std::filesystem::path& path) {
  return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
}

class AppFolder {
 public:
  AppFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "frame-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::create_directories(root_ / "Quorvin.app");
    std::filesystem::create_directories(Data());
    // The game's 8-bit texts are Windows Latin 1, as in the program.
    savedEncoding_ = CTextUtilities::GetDefaultTextEncoding();
    CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
    savedApplication_ = CFileUtilities::GetApplicationFile();
    CFileUtilities::GetApplicationFile() =
        CFile(CString((root_ / "Quorvin.app").c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    CMacFilePath::SetCurrentDir(HfsPath(Data()), false);
    LinkBuilt("QuorvinFR.dll");
    module_ = LoadLibraryA("QuorvinFR.dll");
    Wyndle::SetAppModule(module_);
    hInstApp = module_;
    standinsReset();
  }
  ~AppFolder() {
    hInstApp = nullptr;
    Wyndle::SetAppModule(nullptr);
    FreeLibrary(module_);
    CMacFilePath::ResetTables();
    CFileUtilities::GetApplicationFile() = savedApplication_;
    CTextUtilities::SetDefaultTextEncoding(savedEncoding_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  AppFolder(const AppFolder&) = delete;
  AppFolder& operator=(const AppFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Data() const { return root_ / "Data"; }
  HINSTANCE Module() const { return module_; }
  // The file of the build's data folder, linked at the same place here.
  void LinkBuilt(const std::filesystem::path& relative) const { Link(BuiltData() / relative, relative); }
  void Link(const std::filesystem::path& file, const std::filesystem::path& relative) const {
    std::filesystem::create_directories((Data() / relative).parent_path());
    std::filesystem::create_symlink(file, Data() / relative);
  }
  void Write(const std::filesystem::path& relative, const std::string& bytes) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  // Everything a start reads: the data ini, the archives required at
  // start-up, the 256-colour library, the English phrase unit and the
  // mentor's book.
  void LinkStartData() const {
    for (const char* file : {"fr_qv.ini", "faces.idx", "faces.dat", "fr_qvsets.idx", "fr_qvsets.dat", "QV256FR.dll",
                             "ENGMESS.CEL", "ENGMESS.STR", "Quorvin/Livres d'ouvertures/mentorfrench.obk"}) {
      LinkBuilt(file);
    }
  }

 private:
  std::filesystem::path root_;
  CFile savedApplication_;
  unsigned long savedEncoding_ = 0;
  HINSTANCE module_ = nullptr;
};

// The built chess sets loaded as a start loads them (the environment must
// exist), freed again with the scope.
class BuiltSets {
 public:
  explicit BuiltSets(const AppFolder& folder) {
    for (const char* file : {"fr_qvsets.idx", "fr_qvsets.dat"}) folder.LinkBuilt(file);
    EXPECT_EQ(dataFileInit("fr_qvsets", dataslot::kSets, 1), 1);
    EXPECT_EQ(initLoadSets(), 1);
  }
  ~BuiltSets() {
    freeSets();
    dataFileFreeAll();
  }
  BuiltSets(const BuiltSets&) = delete;
  BuiltSets& operator=(const BuiltSets&) = delete;
};

}  // namespace frametest
