// The registry at work before main, as the emulations' global objects use
// it: opened by path in the Preferences folder, changed, written and read
// back during static initialisation.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CRegistry.h"
#include "Folders.h"

namespace {

// Opens, fills, closes and rereads a registry in the constructor of a global object, and lets one
// test examine the results after main has started. The constructor asserts nothing and only
// records status codes, the value read and whether the file exists; a status of -1 marks a step
// that was not reached. XDG_CONFIG_HOME points to a fresh scratch folder meanwhile and is restored
// afterwards, and the destructor removes the folder.
struct EarlyUse {
  EarlyUse() {
    std::string pattern = (std::filesystem::temp_directory_path() / "registry-init-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    const char* previous = getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the pointer from getenv.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    {
      // Lives in a scope of its own, so that it is closed and destroyed before the second registry
      // opens the same file.
      CRegistry registry;
      opened = registry.Open(CString("Early:Registry.xml"), kOnSystemDisk, kPreferencesFolderType, 0, 0);
      if (registry.GetRoot() != nullptr) {
        registry.GetRoot()->CreateSubKey(CString("HKEY_CURRENT_USER"))->SetString(CString("When"), CString("early"));
      }
      closed = registry.Close();
    }
    CRegistry reread;
    reopened = reread.Open(CString("Early:Registry.xml"), kOnSystemDisk, kPreferencesFolderType, 0, 0);
    const CRegistryKey* user = reread.GetRoot() != nullptr ? reread.GetRoot()->GetSubKey(CString("hkey_current_user")) : nullptr;
    if (user != nullptr) value = user->GetString(CString("When"), CString("")).GetUTF8();
    reread.SetMutable(false);
    written = std::filesystem::exists(folder + "/Early/Registry.xml");
    if (previous != nullptr) {
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  ~EarlyUse() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  bool written = false;
  OSStatus opened = -1;
  OSStatus closed = -1;
  OSStatus reopened = -1;
  std::string value;
};

EarlyUse gEarlyUse;

TEST(RegistryBeforeMain, WorksDuringStaticInitialisation) {
  ASSERT_FALSE(gEarlyUse.folder.empty());
  EXPECT_EQ(gEarlyUse.opened, noErr);
  EXPECT_EQ(gEarlyUse.closed, noErr);
  EXPECT_EQ(gEarlyUse.reopened, noErr);
  EXPECT_EQ(gEarlyUse.value, "early");
  EXPECT_TRUE(gEarlyUse.written);
}

}  // namespace
