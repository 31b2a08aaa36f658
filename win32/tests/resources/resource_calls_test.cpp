// Finding, loading and locking resources of a module built by windres: the
// locked bytes are wrestool's extraction of the same resource, converted
// once, and bytes malformed for their type lock as null.
#include <cstring>
#include <string>
#include <vector>

#include "CHResource.h"
#include "WinResources.h"
#include "resource_test_support.h"

namespace {

// Takes dialogs, menus, string tables and raw data of a fixture module through find, load, lock
// and free. Loading gives back the found handle, and the first lock converts the bytes in place of
// the stored ones. Find and load each take a reference that a FreeResource must return, while the
// module's cache holds one more. The module is built and loaded afresh for each case, so the
// counts start from a known state.
class ResourceCallsTest : public restest::ModuleTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    module_ = LoadFixture("resources_module");
    ASSERT_NE(module_, nullptr);
  }

  // Copies the bytes before returning the reference that LoadResource took; the caller still holds
  // the one from its find. A null lock gives an empty string.
  std::string Locked(HRSRC resource) {
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module_, resource)));
    const std::string locked = bytes != nullptr ? std::string(bytes, SizeofResource(module_, resource)) : "";
    FreeResource(resource);
    return locked;
  }

  HMODULE module_ = nullptr;
};

TEST_F(ResourceCallsTest, FindsByIdentifierOrNameOnceAndCachesTheObject) {
  const HRSRC byId = FindResourceA(module_, MAKEINTRESOURCE(100), RT_DIALOG);
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCE(100), RT_DIALOG), byId) << "the cache gives the same object";
  const char16_t wideName[] = u"NamedDialog";
  const HRSRC byName = FindResourceW(module_, reinterpret_cast<LPCWSTR>(wideName), RT_DIALOG);
  ASSERT_NE(byName, nullptr) << "names compare without regard to case";
  // The type is passed as the plain number 5, which is RT_DIALOG, and the name in another case,
  // yet the same object must come back.
  EXPECT_EQ(FindResourceA(module_, "nameddialog", reinterpret_cast<LPCSTR>(5)), byName);
  EXPECT_EQ(FindResourceA(module_, "#100", RT_DIALOG), nullptr) << "a name never equals a number";
  // The identifier exists, but only among the dialogs: each type has its own numbering.
  EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCE(100), RT_MENU), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(100), RT_DIALOG), nullptr);
  EXPECT_EQ(CHResource::FromHandle(byId)->GetRetainCount(), 3u) << "the cache's reference and the two finds'";
}

TEST_F(ResourceCallsTest, LockedBytesAreWrestoolsExtraction) {
  struct Case {
    const char* what;
    WORD type;
    const char* name;
  };
  // A string table is named by its block number, and each block holds 16 strings: block 1 has
  // identifiers 0 to 15, and block 292 starts at 0x1230.
  const Case cases[] = {
      {"dialog", 5, "100"},           {"extended dialog", 5, "101"}, {"named dialog", 5, "NAMEDDIALOG"},
      {"menu with popups", 4, "200"}, {"string table", 6, "292"},    {"string table", 6, "1"},
      {"data", 10, "300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.name);
    // Digits sort before letters, so 'N' is above '9' and marks a name, while "100" is turned into
    // a number.
    const bool named = c.name[0] > '9';
    const HRSRC resource =
        named ? FindResourceA(module_, c.name, MAKEINTRESOURCE(c.type))
              : FindResourceA(module_, MAKEINTRESOURCE(static_cast<WORD>(std::stoi(c.name))), MAKEINTRESOURCE(c.type));
    ASSERT_NE(resource, nullptr);
    const std::string extracted = Extract(std::to_string(c.type), c.name);
    ASSERT_FALSE(extracted.empty());
    EXPECT_EQ(SizeofResource(module_, resource), extracted.size());
    EXPECT_EQ(Locked(resource), extracted) << "on this host conversion keeps every 16- and 32-bit field";
  }
}

TEST_F(ResourceCallsTest, ADialogConvertsOnceAndReadsInNativeOrder) {
  const HRSRC resource = FindResourceA(module_, MAKEINTRESOURCE(100), RT_DIALOG);
  const HGLOBAL loaded = LoadResource(module_, resource);
  EXPECT_EQ(loaded, static_cast<HGLOBAL>(resource)) << "the handle of LoadResource is the resource";
  // Loading alone must not convert; the flag changes only with the first lock below.
  EXPECT_FALSE(CHResource::FromHandle(resource)->IsSwapped());
  const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
  ASSERT_NE(bytes, nullptr);
  EXPECT_TRUE(CHResource::FromHandle(resource)->IsSwapped());
  // The second lock must give the same address, without converting again.
  EXPECT_EQ(LockResource(loaded), bytes);
  uint16_t itemCount = 0;
  // The item count of a plain dialog template follows two 32-bit style fields, hence byte 8.
  std::memcpy(&itemCount, bytes + 8, sizeof itemCount);
  EXPECT_EQ(itemCount, 3);
  EXPECT_FALSE(FreeResource(loaded)) << "FreeResource always answers FALSE";
}

TEST_F(ResourceCallsTest, ReferencesOutliveTheModuleWithoutItsBytes) {
  const HRSRC resource = FindResourceA(module_, MAKEINTRESOURCE(300), RT_RCDATA);
  const HGLOBAL loaded = LoadResource(module_, resource);
  ASSERT_NE(LockResource(loaded), nullptr);
  // Unloads while the find and the load still hold their references, so the resource object
  // outlives the module's bytes.
  CHModule::FromModuleHandle(module_)->UnloadModule();
  EXPECT_EQ(LockResource(loaded), nullptr) << "the unloaded module's bytes are gone";
  EXPECT_EQ(SizeofResource(module_, resource), 4u);
  FreeResource(loaded);
  FreeResource(resource);
  // The two releases above match the find and the load, so the cache's own reference must have
  // gone with the unloading.
  EXPECT_EQ(CHResource::FromHandle(resource), nullptr) << "the last reference destroys the object";
}

TEST(AcceleratorTables, DoNotExist) { EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCE(1)), nullptr); }

}  // namespace
