// Opening the registry file, in a program whose bundle names the file's
// path in its information list ("PLRegistryPath") and has no resources.
// Each scenario runs in a child process of its own, so that it starts
// with the registry not yet opened.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "CRegistry.h"
#include "WinRegistry.h"
#include "registry_test_support.h"
#include "win32_files_test_support.h"

namespace win32test {
namespace {

std::string RegistryFilePath() { return PreferencesFolder::Path() + "/Bundle Named/Registry.xml"; }

// Runs the scenario in a child process and expects it to end without a
// failed expectation.
void InChildProcess(const std::function<void()>& scenario) {
  EXPECT_EXIT(
      {
        scenario();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RegistryFromTheBundle, ThePathComesFromTheInformationList) {
  std::filesystem::remove_all(PreferencesFolder::Path() + "/Bundle Named");
  InChildProcess([] {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Brevane", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  });
  EXPECT_TRUE(std::filesystem::exists(RegistryFilePath()));
  EXPECT_EQ(registrytest::XmlLint(RegistryFilePath()), 0);
}

// While the Preferences folder cannot be made every call fails, and every
// call tries to open the file again.
TEST(RegistryFromTheBundle, OpeningIsTriedAgainUntilItSucceeds) {
  const std::string blocker = PreferencesFolder::Path() + "/not a folder";
  std::ofstream(blocker) << "a file where the Preferences folder should be";
  InChildProcess([&] {
    setenv("XDG_CONFIG_HOME", (blocker + "/config").c_str(), 1);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_CANTOPEN);
    EXPECT_EQ(Wyndle::gRootKey, nullptr);
    EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, "Software", "Any"), 0u);
    setenv("XDG_CONFIG_HOME", PreferencesFolder::Path().c_str(), 1);
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_SUCCESS);
    EXPECT_NE(Wyndle::gRootKey, nullptr);
  });
}

// A registry file that cannot be read is kept aside; the registry starts
// empty, works, and writes a new file.
TEST(RegistryFromTheBundle, AnUnreadableFileIsKeptAsideAndANewOneWritten) {
  std::filesystem::remove_all(PreferencesFolder::Path() + "/Bundle Named");
  std::filesystem::create_directories(PreferencesFolder::Path() + "/Bundle Named");
  const std::string damaged = "<registry><key name=\"HKEY_CURRENT_USER\">";
  std::ofstream(RegistryFilePath()) << damaged;
  InChildProcess([] {
    EXPECT_EQ(Wyndle::DoAutoInitialise(), -50);
    EXPECT_EQ(Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, "Software\\Fresh", "Value", 7), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(nullptr), ERROR_SUCCESS);
  });
  EXPECT_EQ(registrytest::XmlLint(RegistryFilePath()), 0);
  std::ifstream aside(RegistryFilePath() + CRegistry::kUnreadableSuffix);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()), damaged);
}

// A registry file that cannot be written (here a folder with something in
// it stands where the file should be) is reported by RegFlushKey.
TEST(RegistryFromTheBundle, AFileThatCannotBeWrittenIsReported) {
  std::filesystem::remove_all(PreferencesFolder::Path() + "/Bundle Named");
  std::filesystem::create_directories(RegistryFilePath() + "/inside");
  InChildProcess([] {
    EXPECT_EQ(Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, "Software\\Unwritten", "Value", 7), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(nullptr), ERROR_REGISTRY_IO_FAILED);
  });
  EXPECT_TRUE(std::filesystem::exists(RegistryFilePath() + "/inside"));
  std::filesystem::remove_all(PreferencesFolder::Path() + "/Bundle Named");
}

}  // namespace
}  // namespace win32test
