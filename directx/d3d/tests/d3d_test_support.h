// What the Direct3D tests share: a registry of their own for the layer's
// settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Folders.h"
#include "MacWindows.h"
#include "VxnDirect3DConfig.h"
#include "WinRegistry.h"

namespace d3dtest {

// The registry of the test process, opened in a preferences folder of its
// own and removed with it.
class TestRegistry {
 public:
  TestRegistry() {
    std::string pattern = (std::filesystem::temp_directory_path() / "d3d-prefs-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    setenv("XDG_CONFIG_HOME", mFolder.c_str(), 1);
    EXPECT_EQ(Wyndle::InitialiseRegistry("Quorvin Tests:Registry", kOnSystemDisk, kPreferencesFolderType), noErr);
  }
  ~TestRegistry() {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  // Settings are read once per run, and every case runs on its own: a
  // case sets them before it first needs them.
  static void SetConfigFlag(const char* name, bool on) {
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Vexilon::kDirect3DConfigKey, name, on ? 1 : 0);
  }
  TestRegistry(const TestRegistry&) = delete;
  TestRegistry& operator=(const TestRegistry&) = delete;

 private:
  std::string mFolder;
};

// Windows of the window system, each of a content size, disposed together.
class TestWindows {
 public:
  TestWindows() = default;
  ~TestWindows() { DisposeAll(); }
  TestWindows(const TestWindows&) = delete;
  TestWindows& operator=(const TestWindows&) = delete;

  WindowRef New(short width, short height) {
    const Rect content{40, 40, short(40 + height), short(40 + width)};
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(kPlainWindowClass, 0, &content, &window), noErr);
    mWindows.push_back(window);
    return window;
  }
  WindowRef operator[](size_t index) const { return mWindows[index]; }
  void DisposeAll() {
    for (WindowRef window : mWindows) DisposeWindow(window);
    mWindows.clear();
  }

 private:
  std::vector<WindowRef> mWindows;
};

}  // namespace d3dtest
