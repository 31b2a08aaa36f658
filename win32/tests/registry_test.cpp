// The registry calls and the typed helpers on the process's registry, whose
// file the application's "Registry Path" resource places in the test's own
// Preferences folder.
#include <cstring>
#include <functional>
#include <string>

#include "CRegistry.h"
#include "CRegistryValue.h"
#include "WinRegistry.h"
#include "registry_test_support.h"
#include "win32_files_test_support.h"

namespace win32test {
namespace {

// Where the application's resource puts the registry file.
std::string RegistryFilePath() { return PreferencesFolder::Path() + "/Brevane/Quorvin/Preferences Data"; }

// The set calls take their data as bytes whatever the type; this spares each caller a cast of its
// own.
const BYTE* Bytes(const void* data) { return static_cast<const BYTE*>(data); }

// Every test starts without HKEY_CURRENT_USER\Software.
class RegistryTest : public ::testing::Test {
 protected:
  // The registry belongs to the process and is shared by the tests, so leftovers are removed
  // before each one. The result is ignored because a missing key gives ERROR_CANTOPEN, which is
  // the usual case here.
  void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, "Software"); }
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, "Software"); }

  // Creates the key under HKEY_CURRENT_USER, with any missing parents. If that fails the test is
  // marked as failed but goes on with a null handle.
  static HKEY Create(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS);
    return key;
  }
};

// One step of a scenario: a call, the result it must give, and a check of
// what it wrote.
struct Step {
  const char* name;
  // Run only when its step's turn comes, so it sees the handles and sizes that earlier steps
  // stored in the test's local variables.
  std::function<LONG()> call;
  LONG expected;
  // Does nothing unless given, for steps whose result says enough.
  std::function<void()> check = [] {};
};

// Runs the steps in the order listed, which matters because later ones use what earlier ones
// created. A wrong result does not stop the rest, so one failure can bring on others after it. The
// whole list is built before the first step runs, which is why calls and checks are lambdas and
// not ready values.
void RunSteps(std::initializer_list<Step> steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.call(), step.expected);
    step.check();
  }
}

TEST_F(RegistryTest, KeysAreOpenedCreatedAndDeletedWithTheirResults) {
  // Starts as a handle that is not null, so that the first step can show a failed open sets it to
  // null.
  HKEY opened = reinterpret_cast<HKEY>(1);
  HKEY created = nullptr;
  HKEY second = nullptr;
  // Zero is neither of the two answers, REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY, so the
  // call must have written it.
  DWORD disposition = 0;
  // Handles can be compared here because opening one key by different routes gives the same
  // handle. Case does not matter, and leading, doubled or trailing separators are skipped:
  // "\Wyndle\\Config\" below Software leads to the key created as Software\Wyndle\Config. An empty
  // or null path means the key itself. A null root stands for the root of the file, which holds
  // the predefined keys by name and cannot be deleted.
  RunSteps({
      {"open before creating", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wyndle\\Config", 0, KEY_READ, &opened); },
       ERROR_CANTOPEN, [&] { EXPECT_EQ(opened, nullptr); }},
      {"create", [&] { return RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Wyndle\\Config", &created); }, ERROR_SUCCESS},
      {"open after creating", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wyndle\\Config", 0, KEY_READ, &opened); },
       ERROR_SUCCESS, [&] { EXPECT_EQ(opened, created); }},
      {"open without case", [&] { return RegOpenKeyA(HKEY_CURRENT_USER, "software\\WYNDLE\\config", &opened); },
       ERROR_SUCCESS, [&] { EXPECT_EQ(opened, created); }},
      {"open below an opened key", [&] { return RegOpenKeyA(HKEY_CURRENT_USER, "Software", &opened); }, ERROR_SUCCESS},
      {"open the rest from it", [&] { return RegOpenKeyA(opened, "\\Wyndle\\\\Config\\", &second); }, ERROR_SUCCESS,
       [&] { EXPECT_EQ(second, created); }},
      {"open nothing below", [&] { return RegOpenKeyExA(created, "", 0, 0, &opened); }, ERROR_SUCCESS,
       [&] { EXPECT_EQ(opened, created); }},
      {"two new parts with a trailing separator",
       [&] { return RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brevane\\Quorvin\\", 0, nullptr, 0, KEY_WRITE, nullptr, &second, &disposition); },
       ERROR_SUCCESS, [&] { EXPECT_EQ(disposition, REG_CREATED_NEW_KEY); }},
      {"the same again",
       [&] { return RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brevane\\Quorvin", 0, nullptr, 0, KEY_WRITE, nullptr, &created, &disposition); },
       ERROR_SUCCESS, [&] { EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY); EXPECT_EQ(created, second); }},
      {"create the key itself",
       [&] { return RegCreateKeyExA(second, nullptr, 0, nullptr, 0, 0, nullptr, &created, &disposition); },
       ERROR_SUCCESS, [&] { EXPECT_EQ(created, second); EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY); }},
      {"close", [&] { return RegCloseKey(second); }, ERROR_SUCCESS},
      {"delete the file's root", [] { return RegDeleteKeyA(nullptr, ""); }, ERROR_ROOT_KEY_UNDELETABLE},
      {"delete a missing key", [] { return RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\None"); }, ERROR_CANTOPEN},
      {"delete a subtree", [] { return RegDeleteKeyA(HKEY_CURRENT_USER, "software"); }, ERROR_SUCCESS},
      {"gone with all below", [&] { return RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Brevane", &opened); }, ERROR_CANTOPEN},
      {"the other roots stay", [&] { return RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &opened); }, ERROR_SUCCESS},
      {"every predefined root", [&] { return RegOpenKeyA(nullptr, "HKEY_CLASSES_ROOT", &opened); }, ERROR_SUCCESS},
  });
  // Each probe key is deleted again at once, since SetUp and TearDown clear only Software under
  // HKEY_CURRENT_USER.
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
    EXPECT_EQ(RegCreateKeyA(root, "Probe", &created), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(root, "Probe"), ERROR_SUCCESS);
  }
}

TEST_F(RegistryTest, ValuesAreSetAndQueriedWithTheirResults) {
  const HKEY key = Create("Software\\Values");
  // The top bit is set, so a loss on the way through a signed number would show in the comparison.
  const DWORD number = 0xFFFFFFF9;
  // 0.75 is exact in binary, so the value read back can be compared with plain equality.
  const double ratio = 0.75;
  // The zero in the middle would end the data early if it were handled as a string.
  const unsigned char blob[3] = {1, 0, 255};
  DWORD type = 99;
  DWORD size = 0;
  char text[16];
  // The size goes in as the room available and comes out as the length of the data, so it must be
  // set afresh for every query. The type is set to 99, which is no type the tests expect, so that
  // a call that leaves it alone is noticed.
  auto query = [&](const char* name, void* data, DWORD room) {
    size = room;
    type = 99;
    return RegQueryValueExA(key, name, nullptr, &type, static_cast<LPBYTE>(data), &size);
  };
  // String sizes include the terminator: "Zo" and 8E make three characters and a size of 4, so
  // room for 3 gives ERROR_MORE_DATA and reports the 4 bytes needed. "abc" set with 3 bytes is
  // also queried as 4, because the missing terminator is added. Null data asks only for the size.
  // A multi-string is answered with success although nothing is stored, so the result alone does
  // not prove that a value was kept.
  RunSteps({
      {"missing value", [&] { return query("Name", nullptr, 0); }, ERROR_CANTOPEN,
       [&] { EXPECT_EQ(type, REG_NONE); EXPECT_EQ(size, 0u); }},
      {"string with its terminator", [&] { return RegSetValueExA(key, "Name", 0, REG_SZ, Bytes("Zo\x8E"), 4); }, ERROR_SUCCESS},
      {"size query", [&] { return query("name", nullptr, 0); }, ERROR_SUCCESS,
       [&] { EXPECT_EQ(type, REG_SZ); EXPECT_EQ(size, 4u); }},
      {"one byte short", [&] { return query("Name", text, 3); }, ERROR_MORE_DATA, [&] { EXPECT_EQ(size, 4u); }},
      {"exact buffer", [&] { return query("Name", text, 4); }, ERROR_SUCCESS,
       [&] { EXPECT_STREQ(text, "Zo\x8E"); EXPECT_EQ(size, 4u); }},
      {"without a size pointer", [&] { return RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<LPBYTE>(text), nullptr); },
       ERROR_SUCCESS, [&] { EXPECT_EQ(type, REG_SZ); }},
      {"string without terminator", [&] { return RegSetValueExA(key, "Bare", 0, REG_SZ, Bytes("abc"), 3); }, ERROR_SUCCESS,
       [&] { EXPECT_EQ(query("Bare", nullptr, 0), ERROR_SUCCESS); EXPECT_EQ(size, 4u); }},
      {"multi-string stores nothing", [&] { return RegSetValueExA(key, "Multi", 0, REG_MULTI_SZ, Bytes("a\0b\0"), 5); },
       ERROR_SUCCESS, [&] { EXPECT_EQ(query("Multi", nullptr, 0), ERROR_CANTOPEN); }},
      {"number", [&] { return RegSetValueExA(key, "Count", 0, REG_DWORD, Bytes(&number), 4); }, ERROR_SUCCESS,
       [&] {
         // Starts at a value other than the stored one, so that it must come from the query.
         DWORD read = 0;
         EXPECT_EQ(query("Count", &read, 4), ERROR_SUCCESS);
         EXPECT_EQ(type, REG_DWORD);
         EXPECT_EQ(read, number);
       }},
      {"number too short", [&] { return RegSetValueExA(key, "Short", 0, REG_DWORD, Bytes(&number), 2); },
       static_cast<LONG>(ERROR_INVALID_PARAMETER)},
      {"double", [&] { return RegSetValueExA(key, "Ratio", 0, REG_DOUBLE, Bytes(&ratio), 8); }, ERROR_SUCCESS,
       [&] {
         double read = 0;
         EXPECT_EQ(query("Ratio", &read, 8), ERROR_SUCCESS);
         EXPECT_EQ(type, REG_DOUBLE);
         EXPECT_EQ(read, ratio);
       }},
      {"binary", [&] { return RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 3); }, ERROR_SUCCESS,
       [&] {
         // One byte longer than the stored data. The last 9 must survive, since a query writes
         // only the three bytes it reports.
         unsigned char read[4] = {9, 9, 9, 9};
         EXPECT_EQ(query("Blob", read, 4), ERROR_SUCCESS);
         EXPECT_EQ(size, 3u);
         EXPECT_EQ(std::memcmp(read, "\x01\x00\xFF\x09", 4), 0);
       }},
      {"empty binary", [&] { return RegSetValueExA(key, "None", 0, REG_BINARY, nullptr, 0); }, ERROR_SUCCESS,
       [&] { EXPECT_EQ(query("None", text, 0), ERROR_SUCCESS); EXPECT_EQ(size, 0u); }},
      {"binary without data", [&] { return RegSetValueExA(key, "Bad", 0, REG_BINARY, nullptr, 4); },
       static_cast<LONG>(ERROR_INVALID_PARAMETER)},
      {"default value", [&] { return RegSetValueExA(key, nullptr, 0, REG_SZ, Bytes("deflt"), 5); }, ERROR_SUCCESS,
       [&] {
         // Also goes in as the room and comes out as the length: 16 becomes 6, the five letters of
         // "deflt" and the terminator the registry added.
         LONG room = sizeof text;
         EXPECT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Values", text, &room), ERROR_SUCCESS);
         EXPECT_STREQ(text, "deflt");
         EXPECT_EQ(room, 6);
         // An empty name reaches the same default value that was set with a null name.
         EXPECT_EQ(query("", nullptr, 0), ERROR_SUCCESS);
       }},
      {"delete a value", [&] { return RegDeleteValueA(key, "COUNT"); }, ERROR_SUCCESS,
       [&] { EXPECT_EQ(query("Count", nullptr, 0), ERROR_CANTOPEN); }},
      {"delete a missing value", [&] { return RegDeleteValueA(key, "Count"); }, ERROR_SUCCESS},
      {"query a missing key's default", [&] { LONG room = 4; return RegQueryValueA(HKEY_CURRENT_USER, "Software\\None", text, &room); },
       ERROR_CANTOPEN},
  });
  // The stored string needs 4 bytes. Room for 0 with a real buffer is too small and gives
  // ERROR_MORE_DATA, unlike the null buffer above, which asks for the size and succeeds.
  for (DWORD room : {0u, 1u, 2u}) {
    SCOPED_TRACE(room);
    char small[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(query("Name", small, room), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(small, 4), "####") << "nothing is written into a buffer too small";
  }
  // A flag the file holds cannot be read through the registry calls.
  reinterpret_cast<CRegistryKey*>(key)->SetBoolean(CString("Flag"), 1);
  EXPECT_EQ(query("Flag", nullptr, 0), ERROR_CANTOPEN);
  // The failed query replaces the 99 with REG_NONE, just as it does for a missing value.
  EXPECT_EQ(type, REG_NONE);
}

TEST_F(RegistryTest, TypedHelpersRoundTrip) {
  // The fields hold different values, so that parts swapped on the way to the stored form and back
  // would be seen.
  const GUID guid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  const char* path = "Software\\Helpers";
  EXPECT_EQ(Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, "Number", 42), ERROR_SUCCESS);
  // Read back further down as a flag, to show that a number other than zero counts as true.
  EXPECT_EQ(Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, "AllBits", 0xFFFFFFFF), ERROR_SUCCESS);
  EXPECT_EQ(Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, path, "Off", false), ERROR_SUCCESS);
  // One third has no exact binary form, so equality after reading needs the stored form to keep
  // every bit.
  EXPECT_EQ(Wyndle::SetRegistryDouble(HKEY_CURRENT_USER, path, "Ratio", 1.0 / 3.0), ERROR_SUCCESS);
  EXPECT_EQ(Wyndle::SetRegistryGUID(HKEY_CURRENT_USER, path, "Guid", guid), ERROR_SUCCESS);
  EXPECT_EQ(Wyndle::SetRegistryString(HKEY_CURRENT_USER, path, "Text", CString("Caf\x8E")), ERROR_SUCCESS);
  EXPECT_EQ(Wyndle::SetRegistryString(HKEY_CURRENT_USER, path, "Empty", CString("")), ERROR_SUCCESS);
  // Stores a double through the key object instead of the helper; GetRegistryDouble must read
  // both. The setters above have already created the path, so there is a key to call this on.
  Wyndle::GetRegistryKey(HKEY_CURRENT_USER, path)->SetDouble(CString("Stored"), 2.5);

  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, path, "Number"), 42u);
  // A missing number reads as 0, the same as a stored 0. Callers that must tell them apart can use
  // HaveRegistryValue.
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, path, "Missing"), 0u);
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, path, "AllBits"));
  EXPECT_FALSE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, path, "Off"));
  // In this form the result says whether the value was found and the flag itself goes into the
  // last argument. It starts as true so that a reset to false would show.
  bool flag = true;
  EXPECT_FALSE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, path, "Missing", flag));
  EXPECT_TRUE(flag) << "left as it was";
  double value = 0;
  EXPECT_TRUE(Wyndle::GetRegistryDouble(HKEY_CURRENT_USER, path, "Ratio", value));
  EXPECT_EQ(value, 1.0 / 3.0);
  EXPECT_TRUE(Wyndle::GetRegistryDouble(HKEY_CURRENT_USER, path, "Stored", value));
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(Wyndle::GetRegistryGUID(HKEY_CURRENT_USER, path, "Guid"), guid);
  // A missing GUID reads as GUID_NULL instead of reporting an error.
  EXPECT_EQ(Wyndle::GetRegistryGUID(HKEY_CURRENT_USER, path, "Missing"), GUID_NULL);
  EXPECT_EQ(Wyndle::GetRegistryString(HKEY_CURRENT_USER, path, "Text"), CString("Caf\x8E"));
  // Filled beforehand to show that a stored empty string counts as found and overwrites the old
  // text.
  CString text("stale");
  EXPECT_TRUE(Wyndle::GetRegistryString(HKEY_CURRENT_USER, path, "Empty", text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(Wyndle::GetRegistryString(HKEY_CURRENT_USER, path, "Missing", text));
  EXPECT_TRUE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, path, "Guid"));
  EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, path, "Missing"));
  EXPECT_FALSE(Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, "Software\\NoKey", "Guid"));
  DWORD size = 0;
  // A null buffer asks for the size only: four characters and the terminator make 5.
  EXPECT_TRUE(Wyndle::GetRegistryData(HKEY_CURRENT_USER, path, "Text", nullptr, size));
  EXPECT_EQ(size, 5u);
  // Different spellings must lead to the same key object, not to an equal copy.
  EXPECT_EQ(Wyndle::GetRegistryKey(HKEY_CURRENT_USER, "software\\HELPERS"), Wyndle::GetRegistryKey(HKEY_CURRENT_USER, path));
  // A null path gives the predefined key itself, which can also be found by name, in any case,
  // from the root of the file.
  EXPECT_EQ(Wyndle::GetRegistryKey(HKEY_CURRENT_USER, nullptr), Wyndle::LocateKey(nullptr, CString("hkey_current_user")));
}

TEST_F(RegistryTest, TheEmulationsSettingsHaveTheirDefaults) {
  // Nothing has been stored for these settings, so flags read as false and numbers as 0 unless the
  // caller passes a default.
  for (const char* flag : {Wyndle::kConfigSwapOKCancel, Wyndle::kConfigUseFileBuffering,
                           Wyndle::kConfigRemapVirtualKeys, Wyndle::kConfigNoWndProcEvents}) {
    EXPECT_FALSE(Wyndle::GetConfigFlag(flag)) << flag;
  }
  for (const char* number : {Wyndle::kConfigNumOpenFiles, Wyndle::kConfigMouseModifierMiddle,
                             Wyndle::kConfigMouseModifierRight, Wyndle::kConfigMouseModifierLeftAndRight}) {
    EXPECT_EQ(Wyndle::GetConfigNumber(number), 0u) << number;
  }
  // The second argument is what a missing setting gives. It is needed here because this default is
  // not 0.
  EXPECT_EQ(Wyndle::GetConfigNumber(Wyndle::kConfigInitialWindowBackgroundColor, Wyndle::kDefaultWindowBackgroundColor),
            0xFFFFFFFFu);
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigSwapOKCancel, true);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigMouseModifierRight, 0x9000);
  // Stores the very value that a missing number would give. The last line must then read 0 and not
  // the default, which shows that a stored zero counts as set.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigInitialWindowBackgroundColor, 0);
  EXPECT_TRUE(Wyndle::GetConfigFlag(Wyndle::kConfigSwapOKCancel));
  EXPECT_EQ(Wyndle::GetConfigNumber(Wyndle::kConfigMouseModifierRight), 0x9000u);
  EXPECT_EQ(Wyndle::GetConfigNumber(Wyndle::kConfigInitialWindowBackgroundColor, Wyndle::kDefaultWindowBackgroundColor), 0u);
}

TEST_F(RegistryTest, TheFileIsWrittenInPreferencesAsWellFormedXml) {
  const HKEY key = Create("Software\\Brevane\\Quorvin\\Setup");
  // The 15 bytes leave out the terminator. The text holds the characters that XML reserves, and a
  // carriage return, which an XML parser turns into a plain line feed unless it is written as a
  // character reference.
  EXPECT_EQ(RegSetValueExA(key, "Markup", 0, REG_SZ, Bytes("<a & \"b\"> 'c'\r\n"), 15), ERROR_SUCCESS);
  // A null path sets the value on the key passed in, without going any deeper.
  EXPECT_EQ(Wyndle::SetRegistryDouble(key, nullptr, "Ratio", 0.1), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  ASSERT_TRUE(std::filesystem::exists(RegistryFilePath()));
  EXPECT_EQ(registrytest::XmlLint(RegistryFilePath()), 0);
  // A second registry object is filled from the file, so the checks below see what was written and
  // not what the process holds in memory. It is made unchangeable before it is opened, as it is
  // only meant for reading.
  CRegistry reread;
  reread.SetMutable(false);
  ASSERT_EQ(reread.Open(CFile(filetest::U(RegistryFilePath().c_str()), kCFURLPOSIXPathStyle)), noErr);
  const CRegistryKey* setup = reread.GetRoot()->FindSubKey(CString("HKEY_CURRENT_USER\\Software\\Brevane\\Quorvin\\Setup"), '\\');
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->GetString(CString("Markup"), CString()), CString("<a & \"b\"> 'c'\r\n"));
  // These keys must be in the file although this test stores nothing below them.
  for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_LOCAL_MACHINE\\Software", "HKEY_USERS"}) {
    EXPECT_NE(reread.GetRoot()->FindSubKey(CString(root), '\\'), nullptr) << root;
  }
  // The location is that of the folder that holds the file, so the expected path ends with a
  // separator and without the file name.
  FSSpec location;
  Wyndle::GetRegistryLocation(&location);
  EXPECT_EQ(filetest::PosixPath(CFile(location)), PreferencesFolder::Path() + "/Brevane/Quorvin/");
}

// The registry is written once more when the process ends, without a
// flush: a child process changes it and exits.
TEST_F(RegistryTest, ChangesAreWrittenWhenTheProcessEnds) {
  // std::exit runs the handlers and static destructors of the child, which an abrupt end would
  // skip, so the registry gets its chance to be written.
  EXPECT_EXIT(
      {
        Wyndle::SetRegistryString(HKEY_CURRENT_USER, "Software\\AtExit", "Left", CString("unflushed"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The change was made in the child's memory, so this process's own registry does not have it.
  // Only a fresh reading of the file can show that it was saved.
  CRegistry reread;
  reread.SetMutable(false);
  ASSERT_EQ(reread.Open(CFile(filetest::U(RegistryFilePath().c_str()), kCFURLPOSIXPathStyle)), noErr);
  const CRegistryKey* key = reread.GetRoot()->FindSubKey(CString("HKEY_CURRENT_USER\\Software\\AtExit"), '\\');
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetString(CString("Left"), CString()), CString("unflushed"));
}

}  // namespace
}  // namespace win32test
