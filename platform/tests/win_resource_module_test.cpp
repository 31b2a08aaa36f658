// Resource modules built by Debian's MinGW tools from the resource scripts
// in pe_modules/, read by our reader and by wrestool: both must list the
// same resources and find the same bytes.
#include <regex>
#include <sstream>

#include "CWinResourceFile.h"
#include "file_test_support.h"
#include "pe_test_support.h"

namespace {

// One resource as the listing shows it: types and names as decimal numbers
// or quoted names, the language as a number.
struct Listed {
  std::string type, name, language;
  uint32_t size;
  // Compares the size as well as the three texts, so a wrong length fails the listing test even
  // where the IDs agree.
  bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& listed) {
  return out << listed.type << "/" << listed.name << "/" << listed.language << " (" << listed.size << " bytes)";
}

// The quotes keep a name apart from a number with the same digits and match the form in which
// wrestool lists names.
std::string Shown(const CWinResourceID& id) {
  if (id.IsNameID()) return "'" + std::string(id.GetNameID().GetUTF8()) + "'";
  return std::to_string(id.GetNumericID());
}

// An ID as wrestool's options take it: the number, or the name unquoted.
std::string Argument(const CWinResourceID& id) {
  return id.IsNameID() ? std::string(id.GetNameID().GetUTF8()) : std::to_string(id.GetNumericID());
}

CWinResourceID Number(unsigned long number) {
  CWinResourceID id;
  id.SetID(number);
  return id;
}

// Keeps wrestool's order, which the listing test compares position by position. The exit status is
// checked with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<Listed> ListedByWrestool(const std::string& module) {
  std::string output;
  EXPECT_EQ(petest::Run({"wrestool", "-l", module}, &output), 0);
  // The captured type and name include wrestool's quotes, if there are any; the part from the
  // bracket up to the size is skipped.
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
  // Builds the module of the resource script and loads it.
  void Load(const std::string& name) {
    module_ = petest::BuildModule(name, Path());
    ASSERT_FALSE(module_.empty()) << "the MinGW tools (binutils-mingw-w64-i686) could not build " << name;
    ASSERT_EQ(resources_.LoadFile(At(name + ".dll")), noErr);
  }
  // The length comes from the resource entry, so zero bytes inside the data are kept. The data
  // pointer must not be null when the size is not 0.
  std::string DataOf(const CWinResourceInfo& info) const {
    return std::string(static_cast<const char*>(resources_.GetResourceData(info)), info.GetSize());
  }

  std::string module_;
  CWinResourceFile resources_;
};

// The script's name without extension and the number of resources its module must list.
struct ModuleSource {
  const char* name;
  size_t resources;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would show the
// parameter as raw bytes.
void PrintTo(const ModuleSource& source, std::ostream* out) { *out << source.name; }

class WinResourceToolTest : public WinResourceModuleTest, public ::testing::WithParamInterface<ModuleSource> {};

TEST_P(WinResourceToolTest, ListsWhatWrestoolLists) {
  Load(GetParam().name);
  const std::vector<Listed> expected = ListedByWrestool(module_);
  // The fixed count catches lines that the pattern failed to match; two listings that are both
  // empty would otherwise agree.
  ASSERT_EQ(expected.size(), GetParam().resources);
  std::vector<Listed> ours;
  for (const CWinResourceInfo& info : resources_.GetResources()) {
    // The language is an ID too, so German (0x407) is shown as "1031", the decimal form that
    // wrestool prints.
    ours.push_back({Shown(info.GetType()), Shown(info.GetID()), Shown(info.GetLanguage()), info.GetSize()});
  }
  // Must stop the test on a mismatch, since the loop below indexes both lists with one counter.
  ASSERT_EQ(ours.size(), expected.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    Listed wrestool = expected[i];
    // wrestool's listing shows the type's text in the name column when both
    // are names; the extraction test finds those names.
    if (wrestool.type.front() == '\'' && wrestool.name.front() == '\'') wrestool.name = ours[i].name;
    EXPECT_EQ(ours[i], wrestool) << "resource " << i;
  }
}

TEST_P(WinResourceToolTest, FindsTheBytesThatWrestoolExtracts) {
  Load(GetParam().name);
  for (const CWinResourceInfo& info : resources_.GetResources()) {
    std::string extracted;
    // With --raw wrestool writes the stored bytes; without it, a bitmap would gain a file header
    // that the module does not contain.
    ASSERT_EQ(petest::Run({"wrestool", "-x", "--raw", "--type=" + Argument(info.GetType()),
                           "--name=" + Argument(info.GetID()), "--language=" + Argument(info.GetLanguage()), module_},
                          &extracted),
              0);
    // DataOf builds a string from this pointer, so null has to end the test first.
    ASSERT_NE(resources_.GetResourceData(info), nullptr);
    EXPECT_EQ(DataOf(info), extracted)
        << Shown(info.GetType()) << "/" << Shown(info.GetID()) << "/" << Shown(info.GetLanguage());
  }
}

// The script names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modules, WinResourceToolTest,
                         ::testing::Values(ModuleSource{"strings_dialogs_menus", 6}, ModuleSource{"named_types", 4},
                                           ModuleSource{"bitmap", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinResourceModuleTest, LookupsTakeTheFirstLanguageInTheDirectory) {
  Load("strings_dialogs_menus");
  CWinResourceInfo found;
  ASSERT_TRUE(resources_.GetResourceInfo(Number(101), Number(5), found));
  // Languages are sorted: German (0x407) before English (0x409).
  EXPECT_EQ(found.GetLanguage(), Number(0x407));
  // Four letters as little-endian 16-bit text, without the last zero byte: 4 + 3 = 7 bytes. The
  // explicit length is needed because the constructor would otherwise stop at the first zero.
  EXPECT_NE(DataOf(found).find(std::string("D\0e\0u\0t", 7)), std::string::npos);
}

TEST_F(WinResourceModuleTest, LookupsIgnoreTheCaseOfNames) {
  Load("named_types");
  CWinResourceInfo found;
  // The resource's own ID comes first and its type second, the reverse of the order in the
  // listing.
  ASSERT_TRUE(resources_.GetResourceInfo(CWinResourceID("mydata"), CWinResourceID("MyType"), found));
  // The closing zero belongs to the stored data, hence 4 bytes for three letters.
  EXPECT_EQ(DataOf(found), std::string("abc\0", 4));
  ASSERT_TRUE(resources_.GetResourceInfo(Number(7), CWinResourceID("mytype"), found));
  EXPECT_EQ(DataOf(found), std::string("xy\0", 3));
}

TEST_F(WinResourceModuleTest, LoadingLeavesTheFileAsItWas) {
  Load("named_types");
  const std::string before = Read("named_types.dll");
  // Load has already loaded this module, so this call loads it again over the first; the bytes are
  // compared once it is unloaded.
  ASSERT_EQ(resources_.LoadFile(At("named_types.dll")), noErr);
  resources_.UnloadFile();
  EXPECT_EQ(Read("named_types.dll"), before);
}

TEST_F(WinResourceModuleTest, A64BitModuleIsRefused) {
  const std::string module = petest::BuildModule("named_types", Path(), petest::Machine::k64Bit);
  ASSERT_FALSE(module.empty()) << "the MinGW tools (binutils-mingw-w64-x86-64) could not build the module";
  // wrestool finds all four resources, so the refusal below is due to the 64-bit format and not to
  // missing resources.
  ASSERT_EQ(ListedByWrestool(module).size(), 4U);
  EXPECT_EQ(resources_.LoadFile(At("named_types.dll")), CWinResourceFile::kModule64Err);
  EXPECT_TRUE(resources_.GetResources().empty());
}

TEST_F(WinResourceModuleTest, AModuleWithoutResourcesIsRefused) {
  Write("empty.s", "");
  ASSERT_EQ(petest::Run({"i686-w64-mingw32-as", "-o", Path("empty.o"), Path("empty.s")}), 0);
  // Entry address 0 spares the linker an entry symbol, which the empty source does not define.
  ASSERT_EQ(petest::Run({"i686-w64-mingw32-ld", "--dll", "-e", "0", "-o", Path("empty.dll"), Path("empty.o")}), 0);
  EXPECT_EQ(resources_.LoadFile(At("empty.dll")), CWinResourceFile::kNotAModuleErr);
  EXPECT_TRUE(resources_.GetResources().empty());
}

}  // namespace
