// Resource modules built by Debian's MinGW tools from resource scripts,
// read by our reader and by wrestool: both must list the same resources
// and find the same bytes.
#include <cstring>
#include <regex>
#include <sstream>

#include "CWinResourceFile.h"
#include "file_test_support.h"
#include "pe_test_support.h"

namespace {

// String tables, a dialog in two languages, a menu, a bitmap, custom types
// named and numbered, and named resources.
constexpr const char* kScript = R"(
LANGUAGE 9, 1
STRINGTABLE
BEGIN
  1 "Hello"
  17 "World"
END
101 DIALOG 0, 0, 100, 50
STYLE 0x80000000
CAPTION "English"
FONT 8, "MS Sans Serif"
BEGIN
  DEFPUSHBUTTON "OK", 1, 10, 10, 50, 14
END
200 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "E&xit", 100
  END
END
1 BITMAP "BITMAP_PATH"
MyData MYTYPE
BEGIN
  "abc\0"
END
7 MYTYPE
BEGIN
  "xy\0"
END
Named 5
BEGIN
  "zz\0"
END
300 RCDATA
BEGIN
  0x1234, 0x5678, "xyz"
END

LANGUAGE 7, 1
STRINGTABLE
BEGIN
  1 "Hallo"
END
101 DIALOG 0, 0, 120, 60
STYLE 0x80000000
CAPTION "Deutsch"
BEGIN
END
)";

// A 2 x 2 pixel, 24-bit BMP file.
std::string TinyBitmapFile() {
  const std::string pixels("\x00\x00\xFF\x00\xFF\x00\x00\x00\x00\x00\xFF\x00\xFF\x00\x00\x00", 16);
  petest::LittleEndianBytes file;
  file.Text("BM").U32(14 + 40 + 16).U32(0).U32(14 + 40);
  file.U32(40).U32(2).U32(2).U16(1).U16(24).U32(0).U32(16).U32(2835).U32(2835).U32(0).U32(0);
  return file.Text(pixels).Bytes();
}

// One resource as the listing shows it: types and names as decimal numbers
// or quoted names, the language as a number.
struct Listed {
  std::string type, name, language;
  uint32_t size;
  bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& listed) {
  return out << listed.type << "/" << listed.name << "/" << listed.language << " (" << listed.size << " bytes)";
}

std::string Shown(const CWinResourceID& id) {
  if (id.IsNameID()) return "'" + std::string(id.GetNameID().GetUTF8()) + "'";
  return std::to_string(id.GetNumericID());
}

CWinResourceID Number(unsigned long number) {
  CWinResourceID id;
  id.SetID(number);
  return id;
}

// An ID as wrestool's option takes it: the number, or the name unquoted.
std::string Argument(const CWinResourceID& id) {
  return id.IsNameID() ? std::string(id.GetNameID().GetUTF8()) : std::to_string(id.GetNumericID());
}

std::vector<Listed> ListedByWrestool(const std::string& module) {
  std::string output;
  EXPECT_EQ(petest::Run({"wrestool", "-l", module}, &output), 0);
  const std::regex line(R"(--type=(\S+) --name=(\S+) --language=(\d+) \[.*size=(\d+)\])");
  std::vector<Listed> listed;
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (!std::regex_search(text, match, line)) continue;
    listed.push_back({match[1], match[2], match[3], static_cast<uint32_t>(std::stoul(match[4]))});
  }
  return listed;
}

class WinResourceModuleTest : public filetest::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    Write("tiny.bmp", TinyBitmapFile());
    std::string script = kScript;
    script.replace(script.find("BITMAP_PATH"), std::strlen("BITMAP_PATH"), Path("tiny.bmp"));
    module_ = petest::BuildModule(Path(), "module", script);
    ASSERT_FALSE(module_.empty()) << "the MinGW tools (binutils-mingw-w64-i686) could not build the module";
    ASSERT_EQ(resources_.LoadFile(At("module.dll")), noErr);
  }

  std::string module_;
  CWinResourceFile resources_;
};

TEST_F(WinResourceModuleTest, ListsWhatWrestoolLists) {
  const std::vector<Listed> expected = ListedByWrestool(module_);
  ASSERT_EQ(expected.size(), 11U);
  std::vector<Listed> ours;
  for (const CWinResourceInfo& info : resources_.GetResources()) {
    ours.push_back({Shown(info.GetType()), Shown(info.GetID()), Shown(info.GetLanguage()), info.GetSize()});
  }
  ASSERT_EQ(ours.size(), expected.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    Listed wrestool = expected[i];
    // wrestool's listing shows the type's text in the name column when both
    // are names; the extraction test finds those names.
    if (wrestool.type.front() == '\'' && wrestool.name.front() == '\'') wrestool.name = ours[i].name;
    EXPECT_EQ(ours[i], wrestool) << "resource " << i;
  }
}

TEST_F(WinResourceModuleTest, FindsTheBytesThatWrestoolExtracts) {
  for (const CWinResourceInfo& info : resources_.GetResources()) {
    std::string extracted;
    ASSERT_EQ(petest::Run({"wrestool", "-x", "--raw", "--type=" + Argument(info.GetType()),
                           "--name=" + Argument(info.GetID()), "--language=" + Argument(info.GetLanguage()), module_},
                          &extracted),
              0);
    const auto* data = static_cast<const char*>(resources_.GetResourceData(info));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, info.GetSize()), extracted)
        << Shown(info.GetType()) << "/" << Shown(info.GetID()) << "/" << Shown(info.GetLanguage());
  }
}

TEST_F(WinResourceModuleTest, LookupsIgnoreTheLanguageAndTheCaseOfNames) {
  CWinResourceInfo found;
  ASSERT_TRUE(resources_.GetResourceInfo(Number(101), Number(5), found));
  // The German dialog comes first in the directory (languages are sorted).
  EXPECT_EQ(found.GetLanguage().GetNumericID(), 0x407UL);
  EXPECT_NE(std::string(static_cast<const char*>(resources_.GetResourceData(found)), found.GetSize()).find('D'),
            std::string::npos);

  CWinResourceInfo named;
  ASSERT_TRUE(resources_.GetResourceInfo(CWinResourceID("mydata"), CWinResourceID("MyType"), named));
  EXPECT_EQ(std::string(static_cast<const char*>(resources_.GetResourceData(named)), named.GetSize()),
            std::string("abc\0", 4));
}

TEST_F(WinResourceModuleTest, LoadingLeavesTheFileAsItWas) {
  const std::string before = Read("module.dll");
  ASSERT_EQ(resources_.LoadFile(At("module.dll")), noErr);
  resources_.UnloadFile();
  EXPECT_EQ(Read("module.dll"), before);
}

TEST_F(WinResourceModuleTest, A64BitModuleIsRefused) {
  const std::string module = petest::BuildModule(Path(), "module64", "1 RCDATA\nBEGIN\n  \"x\"\nEND\n",
                                                 petest::Machine::k64Bit);
  ASSERT_FALSE(module.empty()) << "the MinGW tools (binutils-mingw-w64-x86-64) could not build the module";
  ASSERT_EQ(ListedByWrestool(module).size(), 1U);
  EXPECT_EQ(resources_.LoadFile(At("module64.dll")), CWinResourceFile::kModule64Err);
  EXPECT_TRUE(resources_.GetResources().empty());
}

TEST_F(WinResourceModuleTest, AModuleWithoutResourcesIsRefused) {
  Write("empty.s", "");
  ASSERT_EQ(petest::Run({"i686-w64-mingw32-as", "-o", Path("empty.o"), Path("empty.s")}), 0);
  ASSERT_EQ(petest::Run({"i686-w64-mingw32-ld", "--dll", "-e", "0", "-o", Path("empty.dll"), Path("empty.o")}), 0);
  EXPECT_EQ(resources_.LoadFile(At("empty.dll")), CWinResourceFile::kNotAModuleErr);
  EXPECT_TRUE(resources_.GetResources().empty());
}

}  // namespace
