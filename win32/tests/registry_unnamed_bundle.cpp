// The registry in a program whose bundle names no registry file: every call
// fails as when the file cannot be opened, and nothing is written.
#include <filesystem>

#include "WinRegistry.h"
#include "win32_files_test_support.h"

namespace win32test {
namespace {

// Makes the raw registry calls first, then the Wyndle helpers. The raw calls must answer
// ERROR_CANTOPEN, except the flush, which has to succeed. The reading helpers must turn the
// failure into a zero, false, an empty string, GUID_NULL or the caller's own default. The folder
// check comes last so that it covers the create, set and delete calls before it.
TEST(RegistryWithoutAPath, EveryCallFailsAndTheHelpersGiveTheirEmptyValues) {
  EXPECT_EQ(Wyndle::DoAutoInitialise(), -43);
  // Starts non-null, so the null check below shows that the failed open itself cleared the handle.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, 0, &key), ERROR_CANTOPEN);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_CANTOPEN);
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 1), ERROR_CANTOPEN);
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, &size), ERROR_CANTOPEN);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software"), ERROR_CANTOPEN);
  EXPECT_EQ(RegDeleteValueA(HKEY_CURRENT_USER, "v"), ERROR_CANTOPEN);
  EXPECT_EQ(RegFlushKey(nullptr), ERROR_SUCCESS);
  EXPECT_EQ(Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, "Software", "v", 1), ERROR_CANTOPEN);
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, "Software", "v"), 0u);
  EXPECT_FALSE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, "Software", "v"));
  EXPECT_TRUE(Wyndle::GetRegistryString(HKEY_CURRENT_USER, "Software", "v").IsEmpty());
  EXPECT_EQ(Wyndle::GetRegistryGUID(HKEY_CURRENT_USER, "Software", "v"), GUID_NULL);
  // The default differs from zero, so an answer of plain zero would fail here.
  EXPECT_EQ(Wyndle::GetConfigNumber(Wyndle::kConfigInitialWindowBackgroundColor, 0xFFFFFFFF), 0xFFFFFFFFu);
  FSSpec location;
  // Non-zero values go in beforehand, so the zeros expected below can only come from
  // GetRegistryLocation.
  location.vRefNum = 5;
  location.parID = 6;
  location.name[0] = 7;
  Wyndle::GetRegistryLocation(&location);
  // Copied out first: the record is packed.
  const int volume = location.vRefNum;
  const int parent = location.parID;
  const int nameLength = location.name[0];
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(parent, 0);
  EXPECT_EQ(nameLength, 0);
  EXPECT_TRUE(std::filesystem::is_empty(PreferencesFolder::Path()));
}

}  // namespace
}  // namespace win32test
