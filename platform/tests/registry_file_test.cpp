// The registry file: its exact layout, reading it back, its odd inputs, and
// keeping the user's file safe.
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "CFileUtilities.h"
#include "Folders.h"
#include "fifo_test_support.h"
#include "registry_test_support.h"

using filetest::U;
using registrytest::Dump;
using registrytest::XmlLint;

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class RegistryFileTest : public registrytest::RegistryFileTest {};

TEST_F(RegistryFileTest, WritesTheExampleTreeByteForByte) {
  CRegistry registry;
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  registry.GetRoot()->CreateSubKey(U("HKEY_CURRENT_USER"))->CreateSubKey(U("Software"))->SetInteger(U("Count"), 3);
  ASSERT_EQ(registry.Flush(), noErr);
  EXPECT_EQ(Written(), std::string(kDeclaration) +
                           "<registry>\n"
                           "    <key name=\"HKEY_CURRENT_USER\">\n"
                           "        <key name=\"Software\">\n"
                           "            <value name=\"Count\" type=\"integer\">3</value>\n"
                           "        </key>\n"
                           "    </key>\n"
                           "</registry>\n");
  EXPECT_EQ(XmlLint(Path("Registry.xml")), 0);
}

TEST_F(RegistryFileTest, WritesValuesBeforeSubKeysWithEachTypesText) {
  CRegistry registry;
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  CRegistryKey* root = registry.GetRoot();
  root->CreateSubKey(U("Sub"));
  root->SetBoolean(U("beta"), 0);
  root->SetDouble(U("Gamma"), 1.5);
  root->SetInteger(U("Alpha"), -7);
  root->SetBinary(U("Bytes"), 2, "\x01\xAB");
  root->SetString(U("Text"), U("a<b"));
  root->SetBinary(U("Empty"), 0, nullptr);
  root->SetValue(U("None"), CRegistryValue(1UL, nullptr));
  root->SetBoolean(U("yes"), 2);
  ASSERT_EQ(registry.Close(), noErr);
  EXPECT_EQ(Written(), std::string(kDeclaration) +
                           "<registry>\n"
                           "    <value name=\"Alpha\" type=\"integer\">-7</value>\n"
                           "    <value name=\"Bytes\" type=\"binary\">01ab</value>\n"
                           "    <value name=\"Empty\" type=\"binary\"></value>\n"
                           "    <value name=\"Gamma\" type=\"double\">1.500000</value>\n"
                           "    <value name=\"None\" type=\"unknown\"></value>\n"
                           "    <value name=\"Text\" type=\"string\">a&lt;b</value>\n"
                           "    <value name=\"beta\" type=\"boolean\">false</value>\n"
                           "    <value name=\"yes\" type=\"boolean\">true</value>\n"
                           "    <key name=\"Sub\">\n"
                           "    </key>\n"
                           "</registry>\n");
  CRegistry again;
  ASSERT_EQ(again.Open(RegistryFile()), noErr);
  EXPECT_FALSE(again.GetRoot()->HasValue(U("Empty")));
  EXPECT_FALSE(again.GetRoot()->HasValue(U("None")));
  EXPECT_EQ(again.GetRoot()->GetBoolean(U("yes"), 0), 1);
  again.SetMutable(false);
}

// Texts that markup, XML's own rules and the escape itself could spoil.
const char16_t* const kAwkwardTexts[] = {
    u"plain", u"", u"a&b<c>d\"e'f", u"&amp;lt; &#60; &bogus; & &#;", u"line\nbreak\r\nand\rreturn", u" ",
    u"\t\n ", u"  padded  ", u"tab\there", u"\x01\x02\x1F control", u"nul\0inside", u"\xFFFE\xFFFF",
    u"\xFDD0" u"0041 escape look-alike", u"\xD800 lone \xDC00 surrogates", u"pair \xD83D\xDE00 kept", u"]]> end",
    u"caf\xE9 \x65E5\x672C"};

CString Text(const char16_t* text) {
  return CString(reinterpret_cast<const unsigned short*>(text), static_cast<long>(std::char_traits<char16_t>::length(text)));
}

void FillAwkwardTree(CRegistryKey& root) {
  CRegistryKey* texts = root.CreateSubKey(U("Texts"));
  for (const char16_t* text : kAwkwardTexts) {
    texts->SetString(Text(text), Text(text));
    texts->CreateSubKey(Text(text))->SetString(U("v"), Text(text));
  }
  // "nul\0inside" is cut by the length count above: add it whole.
  const CString withNul(reinterpret_cast<const unsigned short*>(u"nul\0inside"), 10);
  texts->SetString(withNul, withNul);
  CRegistryKey* numbers = root.CreateSubKey(U("Numbers"));
  const double doubles[] = {0.1, 1.0 / 3.0, 1e-300, 1e300, -0.0, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 123456.789};
  for (size_t i = 0; i < std::size(doubles); ++i) numbers->SetDouble(U(("d" + std::to_string(i)).c_str()), doubles[i]);
  numbers->SetInteger(U("min"), std::numeric_limits<SInt32>::min());
  numbers->SetInteger(U("max"), std::numeric_limits<SInt32>::max());
  numbers->SetBinary(U("all bytes"), 256, [] {
    static unsigned char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
  }());
}

TEST_F(RegistryFileTest, AwkwardTextsAndNumbersSurviveRepeatedWritesAndReads) {
  std::string expected;
  {
    CRegistry registry;
    ASSERT_EQ(registry.Open(RegistryFile()), noErr);
    FillAwkwardTree(*registry.GetRoot());
    expected = Dump(*registry.GetRoot());
  }
  EXPECT_EQ(XmlLint(Path("Registry.xml")), 0) << Written();
  const std::string firstFile = Written();
  for (int cycle = 0; cycle < 2; ++cycle) {
    CRegistry registry;
    ASSERT_EQ(registry.Open(RegistryFile()), noErr);
    EXPECT_EQ(Dump(*registry.GetRoot()), expected) << "cycle " << cycle;
  }
  EXPECT_EQ(Written(), firstFile);
}

TEST_F(RegistryFileTest, NotANumberSurvivesAsNotANumber) {
  {
    CRegistry registry;
    registry.Open(RegistryFile());
    registry.GetRoot()->SetDouble(U("nan"), std::nan(""));
    registry.GetRoot()->SetDouble(U("third"), 1.0 / 3.0);
  }
  CRegistry registry;
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  EXPECT_TRUE(std::isnan(registry.GetRoot()->GetDouble(U("nan"), 0.0)));
  EXPECT_NE(Written().find(">0.3333333333333333<"), std::string::npos) << Written();
  registry.SetMutable(false);
}

TEST_F(RegistryFileTest, AHugeBinaryValueSurvives) {
  std::vector<unsigned char> bytes(4 << 20);
  std::mt19937 random(7);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  {
    CRegistry registry;
    registry.Open(RegistryFile());
    registry.GetRoot()->SetBinary(U("blob"), bytes.size(), bytes.data());
  }
  CRegistry registry;
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  unsigned long size = 0;
  const void* read = registry.GetRoot()->GetBinary(U("blob"), size);
  ASSERT_EQ(size, bytes.size());
  EXPECT_EQ(std::memcmp(read, bytes.data(), size), 0);
  registry.SetMutable(false);
}

struct ReadCase {
  const char* name;
  const char* file;
  const char* dump;  // of the root: "name=type:payload" values and "[key ...]" sub-keys
  OSStatus result;
};

// A compact form of a tree for the reading cases.
std::string Compact(const CRegistryKey& key) {
  std::string out;
  for (unsigned long i = 0; i < key.GetValueCount(); ++i) {
    const CString name = key.GetValueNameByIndex(i);
    out += std::string(name.GetUTF8()) + "=";
    switch (key.GetValueTypeByIndex(i)) {
      case CRegistryValue::kTypeBoolean: out += "b:" + std::to_string(key.GetBoolean(name, 9)); break;
      case CRegistryValue::kTypeInteger: out += "i:" + std::to_string(key.GetInteger(name, 0)); break;
      case CRegistryValue::kTypeDouble: out += "d:" + std::to_string(key.GetDouble(name, 0)); break;
      case CRegistryValue::kTypeString: out += std::string("s:") + key.GetString(name, U("")).GetUTF8(); break;
      case CRegistryValue::kTypeBinary: {
        unsigned long size = 0;
        const auto* bytes = static_cast<const unsigned char*>(key.GetBinary(name, size));
        out += "x:";
        for (unsigned long b = 0; b < size; ++b) out += std::to_string(bytes[b]) + ",";
        break;
      }
      default: break;
    }
    out += " ";
  }
  for (unsigned long i = 0; i < key.GetSubKeyCount(); ++i) {
    const CRegistryKey* sub = key.GetSubKeyByIndex(i);
    out += std::string("[") + sub->GetName().GetUTF8() + " " + Compact(*sub) + "] ";
  }
  return out;
}

class RegistryReading : public registrytest::RegistryFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryReading, ReadsTheTree) {
  Write("Registry.xml", GetParam().file);
  CRegistry registry;
  registry.SetMutable(false);
  EXPECT_EQ(registry.Open(RegistryFile()), GetParam().result);
  ASSERT_NE(registry.GetRoot(), nullptr);
  EXPECT_EQ(registry.GetRoot()->GetName(), U("registry"));
  EXPECT_EQ(Compact(*registry.GetRoot()), GetParam().dump);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryReading,
    ::testing::Values(
        ReadCase{"RootElementIgnoresCase", "<Registry><value name=\"a\" type=\"integer\">5</value></Registry>", "a=i:5 ",
                 noErr},
        ReadCase{"OtherRootElement", "<reg><value name=\"a\" type=\"integer\">5</value></reg>", "", noErr},
        ReadCase{"RegistryElementAfterOthers", "<!-- c --><?pi x?><registry><key name=\"K\"/></registry>", "[K ] ",
                 noErr},
        ReadCase{"TypeAndBooleanTextAreCaseSensitive",
                 "<registry><value name=\"i\" type=\"Integer\">5</value>"
                 "<value name=\"t\" type=\"boolean\">TRUE</value><value name=\"u\" type=\"boolean\">true</value>"
                 "<Value name=\"v\" type=\"integer\">1</Value></registry>",
                 "t=b:0 u=b:1 ", noErr},
        ReadCase{"BinaryTexts",
                 "<registry><value name=\"odd\" type=\"binary\">abc</value><value name=\"one\" type=\"binary\">a</value>"
                 "<value name=\"upper\" type=\"binary\">FF0a</value><value name=\"bad\" type=\"binary\">zz01</value>"
                 "</registry>",
                 "bad=x:0,1, odd=x:171, upper=x:255,10, ", noErr},
        ReadCase{"ReferencesInNamesAndTexts",
                 "<registry><key name=\"a&amp;b\"><value name=\"&amp;lt;\" type=\"string\">x&lt;y&#65;&#x42;</value>"
                 "</key></registry>",
                 "[a&b &lt;=s:x<yAB ] ", noErr},
        ReadCase{"DuplicateKeysMergeIntoTheFirst",
                 "<registry><key name=\"K\"><value name=\"a\" type=\"integer\">1</value></key>"
                 "<key name=\"K\"><value name=\"a\" type=\"integer\">2</value><value name=\"b\" type=\"integer\">3</value>"
                 "</key><key name=\"k\"/></registry>",
                 "[K a=i:2 b=i:3 ] [k ] ", noErr},
        ReadCase{"LaterValueOfSameNameIgnoringCaseWins",
                 "<registry><value name=\"Vol\" type=\"integer\">1</value><value name=\"VOL\" type=\"double\">2.5</value>"
                 "</registry>",
                 "VOL=d:2.500000 ", noErr},
        ReadCase{"MissingAttributesAndUnknownElements",
                 "<registry><value type=\"integer\">4</value><key><x><value name=\"deep\" type=\"integer\">1</value></x>"
                 "<value name=\"in\" type=\"integer\">9</value></key>"
                 "<value name=\"w\" type=\"string\"><key name=\"nested\"/>t<!--c-->u</value></registry>",
                 "=i:4 w=s:tu [ in=i:9 ] ", noErr},
        ReadCase{"SpaceOnlyStringReadsEmpty", "<registry><value name=\"s\" type=\"string\">   </value></registry>",
                 "s=s: ", noErr},
        ReadCase{"NestedKeys",
                 "<registry>\n  <key name=\"A\">\n    <key name=\"B\">\n      <value name=\"c\" type=\"integer\">"
                 "3</value>\n    </key>\n  </key>\n</registry>\n",
                 "[A [B c=i:3 ] ] ", noErr},
        ReadCase{"BrokenMarkup", "<registry><key name=\"A\"></registry>", "", paramErr},
        ReadCase{"EmptyFile", "", "", paramErr},
        ReadCase{"NotUtf8", "<registry><value name=\"\xFF\" type=\"integer\">1</value></registry>", "", paramErr}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST_F(RegistryFileTest, AMissingFileOpensEmptyAndTheFirstWriteMakesIt) {
  CRegistry registry;
  EXPECT_EQ(registry.GetRoot(), nullptr);
  EXPECT_EQ(registry.Open(RegistryFile()), noErr);
  ASSERT_NE(registry.GetRoot(), nullptr);
  EXPECT_EQ(registry.GetRoot()->GetSubKeyCount(), 0u);
  EXPECT_FALSE(ExistsOnDisk("Registry.xml"));
  registry.GetRoot()->SetInteger(U("a"), 1);
  EXPECT_EQ(registry.Flush(), noErr);
  EXPECT_TRUE(ExistsOnDisk("Registry.xml"));
  EXPECT_EQ(filetest::PosixPath(registry.GetParentFolder()), Path() + "/");
}

TEST_F(RegistryFileTest, AnUnparseableFileIsKeptAsideBeforeTheRegistryStartsEmpty) {
  const std::string damaged = "<registry><key name=\"A\"><value name=\"x\" type=\"integer\">1</value>";
  for (const char* aside : {"Registry.xml.unreadable", "Registry.xml.unreadable 1"}) {
    Write("Registry.xml", damaged);
    CRegistry registry;
    EXPECT_EQ(registry.Open(RegistryFile()), paramErr);
    EXPECT_EQ(registry.GetRoot()->GetSubKeyCount(), 0u);
    EXPECT_EQ(Read(aside), damaged);
    EXPECT_FALSE(ExistsOnDisk("Registry.xml"));
    registry.GetRoot()->SetInteger(U("fresh"), 1);
    EXPECT_EQ(registry.Flush(), noErr);
    EXPECT_NE(Written().find("fresh"), std::string::npos);
  }
}

// A document that is well-formed but holds no "registry" element (here one
// wrapped in another element) is not a registry the program can read: it
// is kept aside instead of being deleted or replaced by the next write.
TEST_F(RegistryFileTest, ADocumentWithoutARegistryElementIsKeptAside) {
  const std::string wrapped = "<settings><registry><value name=\"a\" type=\"integer\">1</value></registry></settings>";
  Write("Registry.xml", wrapped);
  {
    CRegistry registry;
    EXPECT_EQ(registry.Open(RegistryFile()), noErr);
    EXPECT_EQ(registry.GetRoot()->GetValueCount(), 0u);
    EXPECT_EQ(Read("Registry.xml.unreadable"), wrapped);
    EXPECT_FALSE(ExistsOnDisk("Registry.xml"));
  }
  EXPECT_EQ(Read("Registry.xml.unreadable"), wrapped);
  CRegistry registry;
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  registry.GetRoot()->SetInteger(U("fresh"), 1);
  EXPECT_EQ(registry.Close(), noErr);
  EXPECT_NE(Written().find("fresh"), std::string::npos);
  EXPECT_EQ(Read("Registry.xml.unreadable"), wrapped);
}

// Whatever tree the program can make, the file it writes reads back whole:
// keys as deep as a tree may hold, with a value at the deepest.
TEST_F(RegistryFileTest, TheDeepestTreeReadsBackAsWritten) {
  CRegistry registry;
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  CRegistryKey* key = registry.GetRoot();
  for (int depth = 0; depth < 1000; ++depth) {  // bounded: a tree without a limit would grow for ever
    CRegistryKey* next = key->CreateSubKey(U("k"));
    if (next == nullptr) break;
    key = next;
  }
  key->SetString(U("deepest"), U("here"));
  ASSERT_EQ(registry.Flush(), noErr);
  EXPECT_EQ(XmlLint(Path("Registry.xml")), 0);
  const std::string written = Dump(*registry.GetRoot());
  registry.SetMutable(false);
  CRegistry again;
  again.SetMutable(false);
  EXPECT_EQ(again.Open(RegistryFile()), noErr);
  EXPECT_EQ(Dump(*again.GetRoot()), written);
}

// A key nested deeper than a tree may hold, in a file made elsewhere, is
// left out with its content; the rest is read.
TEST_F(RegistryFileTest, AKeyDeeperThanATreeMayHoldIsLeftOut) {
  std::string file = "<registry>";
  for (unsigned long depth = 0; depth <= CRegistryKey::kMostDepth; ++depth) file += "<key name=\"k\">";
  for (unsigned long depth = 0; depth <= CRegistryKey::kMostDepth; ++depth) file += "</key>";
  file += "<value name=\"top\" type=\"integer\">7</value></registry>";
  Write("Registry.xml", file);
  CRegistry registry;
  registry.SetMutable(false);
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  EXPECT_EQ(registry.GetRoot()->GetInteger(U("top"), 0), 7);
  const CRegistryKey* key = registry.GetRoot();
  unsigned long depth = 0;
  for (; key->GetSubKeyCount() > 0; ++depth) key = key->GetSubKeyByIndex(0);
  EXPECT_EQ(depth, CRegistryKey::kMostDepth);
}

// A named pipe given as the registry file is refused at once, like any file
// that cannot be read, instead of waiting for a writer for ever.
TEST_F(RegistryFileTest, APipeIsRefusedWithoutWaiting) {
  ASSERT_TRUE(fifotest::MakeFifo(Path("Registry.xml")));
  fifotest::StuckReaderGuard guard(Path("Registry.xml"));
  CRegistry registry;
  EXPECT_EQ(registry.Open(RegistryFile()), paramErr);
  EXPECT_EQ(registry.GetRoot()->GetSubKeyCount(), 0u);
  EXPECT_FALSE(guard.WasStuck());
  registry.SetMutable(false);
}

// A registry file larger than any registry (2 GB here, taking no disk) is
// refused from its length before any of it is read, and kept aside whole
// like any file that cannot be read.
TEST_F(RegistryFileTest, AFileLargerThanAnyRegistryIsRefusedUnreadAndKept) {
  Write("Registry.xml", "<registry><value name=\"a\" type=\"integer\">1</value></registry>");
  std::filesystem::resize_file(Path("Registry.xml"), std::uintmax_t{2} << 30);
  {
    CRegistry registry;
    EXPECT_EQ(registry.Open(RegistryFile()), paramErr);
    EXPECT_EQ(registry.GetRoot()->GetValueCount(), 0u);
    registry.GetRoot()->SetInteger(U("b"), 2);
  }
  EXPECT_EQ(std::filesystem::file_size(Path("Registry.xml.unreadable")), std::uintmax_t{2} << 30);
}

TEST_F(RegistryFileTest, AReadOnlyRegistryLeavesItsFileAlone) {
  Write("Registry.xml", "<registry><value name=\"a\" type=\"integer\">1</value></registry>");
  struct stat before {};
  stat(Path("Registry.xml").c_str(), &before);
  {
    CRegistry registry;
    registry.SetMutable(false);
    ASSERT_EQ(registry.Open(RegistryFile()), noErr);
    registry.GetRoot()->SetInteger(U("a"), 2);
    EXPECT_EQ(registry.Flush(), noErr);
  }
  struct stat after {};
  stat(Path("Registry.xml").c_str(), &after);
  EXPECT_EQ(Read("Registry.xml"), "<registry><value name=\"a\" type=\"integer\">1</value></registry>");
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

  Write("Registry.xml", "broken");
  CRegistry registry;
  registry.SetMutable(false);
  EXPECT_EQ(registry.Open(RegistryFile()), paramErr);
  EXPECT_FALSE(ExistsOnDisk("Registry.xml.unreadable")) << "a read-only view renames nothing";
}

TEST_F(RegistryFileTest, AnEmptiedTreeDeletesTheFile) {
  Write("Registry.xml", "<registry><key name=\"A\"/></registry>");
  CRegistry registry;
  ASSERT_EQ(registry.Open(RegistryFile()), noErr);
  registry.GetRoot()->DeleteSubKey(U("A"));
  EXPECT_EQ(registry.Flush(), noErr);
  EXPECT_FALSE(ExistsOnDisk("Registry.xml"));
}

TEST_F(RegistryFileTest, AfterCloseFlushWritesNothing) {
  CRegistry registry;
  registry.Open(RegistryFile());
  registry.GetRoot()->SetInteger(U("a"), 1);
  EXPECT_EQ(registry.Close(), noErr);
  EXPECT_EQ(registry.GetRoot(), nullptr);
  unlink(Path("Registry.xml").c_str());
  EXPECT_EQ(registry.Flush(), noErr);
  EXPECT_EQ(registry.Close(), noErr);
  EXPECT_FALSE(ExistsOnDisk("Registry.xml"));
}

TEST_F(RegistryFileTest, AWriteThatFailsIsReportedAndKeepsTheTree) {
  MakeFolder("gone");
  CRegistry registry;
  ASSERT_EQ(registry.Open(At("gone/Registry.xml")), noErr);
  registry.GetRoot()->SetInteger(U("a"), 1);
  std::filesystem::remove_all(Path("gone"));
  EXPECT_NE(registry.Flush(), noErr);
  EXPECT_EQ(registry.GetRoot()->GetInteger(U("a"), 0), 1);
  registry.SetMutable(false);
}

TEST_F(RegistryFileTest, OpensByPathInThePreferencesFolderAndRecordsItsCodes) {
  filetest::EnvironmentScope preferences("XDG_CONFIG_HOME", Path("config"));
  constexpr unsigned long kCreator = 0x3F3F3F3F;  // '????'
  constexpr unsigned long kPreferencesType = 0x70726566;  // 'pref'
  {
    CRegistry registry;
    ASSERT_EQ(registry.Open(U("Quorvin:Settings:Registry.xml"), kOnSystemDisk, kPreferencesFolderType, kCreator,
                            kPreferencesType),
              noErr);
    EXPECT_EQ(filetest::PosixPath(registry.GetParentFolder()), Path("config/Quorvin/Settings/"));
    registry.GetRoot()->CreateSubKey(U("HKEY_LOCAL_MACHINE"))->CreateSubKey(U("Software"));
  }
  EXPECT_NE(Read("config/Quorvin/Settings/Registry.xml").find("<key name=\"Software\">"), std::string::npos);
  if (KeepsAttributes()) {
    EXPECT_EQ(At("config/Quorvin/Settings/Registry.xml").GetFileType(), kPreferencesType);
    EXPECT_EQ(At("config/Quorvin/Settings/Registry.xml").GetFileCreator(), kCreator);
  }
  CRegistry leafOnly;
  ASSERT_EQ(leafOnly.Open(U("Top.xml"), kOnSystemDisk, kPreferencesFolderType, kCreator, kPreferencesType), noErr);
  EXPECT_EQ(filetest::PosixPath(leafOnly.GetParentFolder()), Path("config/"));
}

TEST_F(RegistryFileTest, APreferencesFolderThatCannotBeMadeGivesNoTree) {
  Write("file", "");
  filetest::EnvironmentScope preferences("XDG_CONFIG_HOME", Path("file/config"));
  CRegistry registry;
  EXPECT_EQ(registry.Open(U("Quorvin:Registry.xml"), kOnSystemDisk, kPreferencesFolderType, 0, 0), dirNFErr);
  EXPECT_EQ(registry.GetRoot(), nullptr);
  EXPECT_EQ(registry.Flush(), noErr);
}

}  // namespace
