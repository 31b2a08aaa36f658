// The PE resource reader on a small module laid out by hand: what it
// lists, how lookups choose, and the corrupt and hostile modules it must
// refuse without reading outside the file.
#include <string>
#include <vector>

#include "CWinResourceFile.h"
#include "fifo_test_support.h"
#include "file_test_support.h"
#include "pe_test_support.h"

namespace {

using petest::Put16;
using petest::Put32;

// The module: the DOS header, the NT headers at 0x40, one section header
// at 0x138, and the resource section (virtual address 0x1000) at file
// offset 0x160. Offsets inside the resource section:
//   0x00 root directory: 1 named, 1 numbered entry
//   0x10   "Text" (name at 0xB8)  -> directory 0x20
//   0x18   5                      -> directory 0x38
//   0x20 directory: 1 entry          0x30  1     -> directory 0x50
//   0x38 directory: 1 entry          0x48  101   -> directory 0x68
//   0x50 directory: 1 entry          0x60  1033  -> data entry 0x88
//   0x68 directory: 2 entries        0x78  1031  -> data entry 0x98
//                                    0x80  1033  -> data entry 0xA8
//   0x88, 0x98, 0xA8 data entries of "abcd" (0xC4), "DE!!" (0xC8), "EN!!" (0xCC)
//   0xB8 name string "Text"
constexpr size_t kNTHeaders = 0x40;
// The optional header follows the 4-byte signature and the 20-byte file header, so its first field
// is at 0x40 + 24 = 0x58.
constexpr size_t kMagic = kNTHeaders + 24;
// In a 32-bit module the data directories start 96 bytes into the optional header and take 8 bytes
// each. The resource directory is the one at index 2, at 0x40 + 24 + 96 + 16 = 0xC8.
constexpr size_t kResourceDirectoryEntry = kNTHeaders + 24 + 96 + 2 * 8;
// 0x40 + 24 + 224, the last being the optional header size that Module writes. The one section
// header takes 40 bytes, which puts the section at 0x160.
constexpr size_t kSectionHeader = 0x138;
constexpr size_t kSection = 0x160;
constexpr uint32_t kSectionAddress = 0x1000;
// The top bit of an entry's second field says that it leads to another directory and not to a data
// entry. The same bit in the first field says that the entry has a name and not a number; the
// other bits are then an offset from the start of the section.
constexpr uint32_t kSubdirectory = 0x80000000;
constexpr uint32_t kNamed = 0x80000000;

std::string ResourceSection() {
  petest::LittleEndianBytes section;
  // A directory takes 16 bytes, an entry 8 and a data entry 16. The parts are appended without
  // padding, so the order of the calls below fixes their offsets: the root and its two entries end
  // at 0x10 + 2 * 8 = 0x20, where the next directory must start.
  auto directory = [&](uint16_t named, uint16_t numbered) { section.U32(0).U32(0).U16(0).U16(0).U16(named).U16(numbered); };
  auto entry = [&](uint32_t name, uint32_t target) { section.U32(name).U32(target); };
  // Data entries hold addresses in the loaded module, unlike directory entries, whose offsets
  // count from the section; hence the added section address.
  auto data = [&](uint32_t at, uint32_t size) { section.U32(kSectionAddress + at).U32(size).U32(0).U32(0); };
  directory(1, 1);
  entry(kNamed | 0xB8, kSubdirectory | 0x20);
  entry(5, kSubdirectory | 0x38);
  directory(0, 1);
  entry(1, kSubdirectory | 0x50);
  directory(0, 1);
  entry(101, kSubdirectory | 0x68);
  directory(0, 1);
  entry(1033, 0x88);
  directory(0, 2);
  entry(1031, 0x98);
  entry(1033, 0xA8);
  data(0xC4, 4);
  data(0xC8, 4);
  data(0xCC, 4);
  // The name is a 16-bit length and then UTF-16 units with no terminator. Its 10 bytes end at
  // 0xC2, and the padding moves the data to 0xC4, where the first data entry points.
  section.U16(4).U16('T').U16('e').U16('x').U16('t');
  section.PadTo(0xC4).Text("abcdDE!!EN!!");
  return section.Bytes();
}

std::string Module(const std::string& section = ResourceSection()) {
  petest::LittleEndianBytes module;
  // The field at 0x3C of the DOS header tells where the NT headers start.
  module.Text("MZ").PadTo(0x3C).U32(kNTHeaders);
  // The length is given because the signature ends in two NUL bytes, which a plain C string would
  // drop; the padded section name below needs the same.
  module.Text(std::string("PE\0\0", 4));
  module.U16(0x14C).U16(1).U32(0).U32(0).U32(0).U16(224).U16(0x2102);  // file header of a DLL
  module.U16(0x10B).PadTo(kNTHeaders + 24 + 92).U32(16);                // Magic .. NumberOfRvaAndSizes
  module.PadTo(kResourceDirectoryEntry).U32(kSectionAddress).U32(static_cast<uint32_t>(section.size()));
  module.PadTo(kSectionHeader).Text(std::string(".rsrc\0\0\0", 8));
  const auto size = static_cast<uint32_t>(section.size());
  // Virtual size, virtual address, size in the file and offset in the file come in this order.
  // Both sizes are equal, so a module address maps to a file offset by taking off 0x1000 and
  // adding 0x160.
  module.U32(size).U32(kSectionAddress).U32(size).U32(kSection).U32(0).U32(0).U16(0).U16(0).U32(0x40000040);
  return module.Text(section).Bytes();
}

CWinResourceID Number(unsigned long number) {
  CWinResourceID id;
  id.SetID(number);
  return id;
}

class WinResourceFileTest : public filetest::ScratchTest {
 protected:
  // Loads into the one shared object, so a second call in a test also shows what happens to the
  // module loaded before.
  OSStatus Load(const std::string& bytes) {
    Write("module.dll", bytes);
    return resources_.LoadFile(At("module.dll"));
  }
  std::string DataOf(const CWinResourceInfo& info) {
    const auto* data = static_cast<const char*>(resources_.GetResourceData(info));
    // The data has no terminator, so its length comes from the resource info.
    return data == nullptr ? "(none)" : std::string(data, info.GetSize());
  }

  CWinResourceFile resources_;
};

TEST_F(WinResourceFileTest, ListsEveryResourceInTreeOrder) {
  ASSERT_EQ(Load(Module()), noErr);
  const std::vector<CWinResourceInfo>& listed = resources_.GetResources();
  ASSERT_EQ(listed.size(), 3U);
  EXPECT_EQ(std::string(listed[0].GetType().GetNameID().GetUTF8()), "Text");
  EXPECT_EQ(listed[0].GetID(), Number(1));
  EXPECT_EQ(listed[0].GetLanguage(), Number(1033));
  // The offset counts from the start of the file: 0x160 + 0xC4 = 0x224.
  EXPECT_EQ(listed[0].GetOffset(), kSection + 0xC4);
  EXPECT_EQ(DataOf(listed[0]), "abcd");
  EXPECT_EQ(listed[1].GetType(), Number(5));
  EXPECT_EQ(listed[1].GetLanguage(), Number(1031));
  EXPECT_EQ(DataOf(listed[1]), "DE!!");
  EXPECT_EQ(DataOf(listed[2]), "EN!!");
}

TEST_F(WinResourceFileTest, LookupsTakeTheFirstLanguageAndIgnoreTheCaseOfNames) {
  ASSERT_EQ(Load(Module()), noErr);
  CWinResourceInfo found;
  // Resource 101 exists in languages 1031 and 1033; a lookup without a language takes the one
  // listed first.
  ASSERT_TRUE(resources_.GetResourceInfo(Number(101), Number(5), found));
  EXPECT_EQ(DataOf(found), "DE!!");
  ASSERT_TRUE(resources_.GetResourceInfo(Number(1), CWinResourceID("TEXT"), found));
  EXPECT_EQ(DataOf(found), "abcd");

  const CWinResourceInfo before = found;
  // Each of the two lookups misses on one part, first the ID and then the type. A miss must leave
  // the caller's result as it was, which the comparison with the copy checks.
  EXPECT_FALSE(resources_.GetResourceInfo(Number(102), Number(5), found));
  EXPECT_FALSE(resources_.GetResourceInfo(Number(101), Number(6), found));
  EXPECT_EQ(found.GetOffset(), before.GetOffset());
  EXPECT_EQ(found.GetType(), before.GetType());
}

TEST_F(WinResourceFileTest, AResourceOutsideEverySectionHasNoData) {
  std::string module = Module();
  // Moves the first resource to address 0x9000, while the section covers 0x1000 up to 0x10D0. The
  // module still loads and lists the resource; just its data is null.
  Put32(module, kSection + 0x88, 0x9000);
  ASSERT_EQ(Load(module), noErr);
  ASSERT_EQ(resources_.GetResources().size(), 3U);
  EXPECT_EQ(resources_.GetResourceData(resources_.GetResources()[0]), nullptr);
  EXPECT_EQ(DataOf(resources_.GetResources()[1]), "DE!!");
}

TEST_F(WinResourceFileTest, UnloadingAndFailingLeaveNothingLoaded) {
  ASSERT_EQ(Load(Module()), noErr);
  // A copy is needed, since the list it comes from is emptied by the unload.
  const CWinResourceInfo first = resources_.GetResources()[0];
  resources_.UnloadFile();
  EXPECT_TRUE(resources_.GetResources().empty());
  EXPECT_EQ(resources_.GetResourceData(first), nullptr);

  ASSERT_EQ(Load(Module()), noErr);
  // A failed load drops the module that was loaded before instead of keeping it.
  EXPECT_EQ(resources_.LoadFile(At("missing.dll")), fnfErr);
  EXPECT_TRUE(resources_.GetResources().empty());
  EXPECT_EQ(resources_.GetResourceData(first), nullptr);
}

// A named pipe given as the module is refused at once instead of waiting
// for a writer for ever.
TEST_F(WinResourceFileTest, APipeIsRefusedWithoutWaiting) {
  // A good module goes in first, so that the empty list below shows the refusal clearing it.
  ASSERT_EQ(Load(Module()), noErr);
  ASSERT_TRUE(fifotest::MakeFifo(Path("pipe.dll")));
  fifotest::StuckReaderGuard guard(Path("pipe.dll"));
  EXPECT_EQ(resources_.LoadFile(At("pipe.dll")), permErr);
  EXPECT_TRUE(resources_.GetResources().empty());
  EXPECT_FALSE(guard.WasStuck());
}

// Directories chained `levels` deep from the root, the last entry leading
// to one data entry: levels past the language take no ID.
std::string ChainedSection(unsigned levels) {
  petest::LittleEndianBytes section;
  for (unsigned level = 1; level <= levels; ++level) {
    // A directory with one entry takes 16 + 8 = 0x18 bytes, so each level starts at a multiple of
    // that, and the data entry follows the last level.
    const uint32_t next = level * 0x18;
    section.U32(0).U32(0).U16(0).U16(0).U16(0).U16(1);
    section.U32(level).U32(level < levels ? kSubdirectory | next : next);
  }
  // The bytes come straight after the 16-byte data entry. With eight levels the entry is at 0xC0
  // and "ok" at 0xD0.
  section.U32(kSectionAddress + levels * 0x18 + 16).U32(2).U32(0).U32(0).Text("ok");
  return section.Bytes();
}

TEST_F(WinResourceFileTest, LevelsBelowTheLanguageTakeNoID) {
  // Eight levels are the deepest tree accepted; a chain of nine is among the refused modules. Each
  // entry's number is its level, so 1, 2 and 3 become type, ID and language, and 4 to 8 appear
  // nowhere.
  ASSERT_EQ(Load(Module(ChainedSection(8))), noErr);
  ASSERT_EQ(resources_.GetResources().size(), 1U);
  const CWinResourceInfo& info = resources_.GetResources()[0];
  EXPECT_EQ(info.GetType(), Number(1));
  EXPECT_EQ(info.GetID(), Number(2));
  EXPECT_EQ(info.GetLanguage(), Number(3));
  EXPECT_EQ(DataOf(info), "ok");
}

struct CorruptModule {
  const char* name;
  std::string bytes;
  OSStatus expected;
};

// Prints just the case name when a test fails, not the module's bytes.
void PrintTo(const CorruptModule& module, std::ostream* out) { *out << module.name; }

std::string Patched32(size_t offset, uint32_t value) {
  std::string module = Module();
  Put32(module, offset, value);
  return module;
}

std::string Patched16(size_t offset, uint16_t value) {
  std::string module = Module();
  Put16(module, offset, value);
  return module;
}

// Each case damages one thing in an otherwise good module. Values such as 0xFFFFFFF0 would wrap
// round if the reader added a size to them in 32 bits. kSection + 0x1C is where the root's entry 5
// leads and kSection + 0x4C where the entry 101 leads; patching them makes loops, shared
// directories and, with 0x30, a directory that starts inside the one at 0x20. kSection + 0x8C is
// the size of "abcd": a resource whose bytes run past the end refuses the whole module, unlike one
// whose address lies in no section.
std::vector<CorruptModule> CorruptModules() {
  constexpr OSStatus kNotAModule = CWinResourceFile::kNotAModuleErr;
  return {
      {"NoDosSignature", "XZ" + Module().substr(2), kNotAModule},
      {"ShorterThanTheDosHeader", "MZ", kNotAModule},
      {"Empty", "", kNotAModule},
      {"NoPESignature", Patched32(kNTHeaders, 0x00004550 + 1), kNotAModule},
      {"PE32Plus", Patched16(kMagic, 0x20B), CWinResourceFile::kModule64Err},
      {"NoResourceDirectory", Patched32(kResourceDirectoryEntry, 0), kNotAModule},
      {"ResourceDirectoryInNoSection", Patched32(kResourceDirectoryEntry, 0x5000), kNotAModule},
      {"NTHeadersPastTheEnd", Patched32(0x3C, static_cast<uint32_t>(Module().size()) - 100), kNotAModule},
      {"NTHeadersFarPastTheEnd", Patched32(0x3C, 0xFFFFFFF0), kNotAModule},
      {"SectionTablePastTheEnd", Patched16(kNTHeaders + 6, 0xFFFF), kNotAModule},
      {"OptionalHeaderSizePastTheEnd", Patched16(kNTHeaders + 20, 0xFFFF), kNotAModule},
      {"SectionPastTheEnd", Patched32(kSectionHeader + 20, 0x7FFFFFF0), kNotAModule},
      {"RootEntriesPastTheEnd", Patched16(kSection + 14, 0xFFFF), kNotAModule},
      {"SubdirectoryPastTheEnd", Patched32(kSection + 0x1C, kSubdirectory | 0x7FFFFFF0), kNotAModule},
      {"DirectoryLoopsToTheRoot", Patched32(kSection + 0x4C, kSubdirectory | 0x00), kNotAModule},
      {"DirectoryLeadsToItself", Patched32(kSection + 0x4C, kSubdirectory | 0x38), kNotAModule},
      {"TwoEntriesShareASubdirectory", Patched32(kSection + 0x1C, kSubdirectory | 0x20), kNotAModule},
      {"DirectoryOverlapsAnother", Patched32(kSection + 0x1C, kSubdirectory | 0x30), kNotAModule},
      {"NamePastTheEnd", Patched32(kSection + 0x10, kNamed | 0x7FFFFFF0), kNotAModule},
      {"NameLengthPastTheEnd", Patched16(kSection + 0xB8, 0xFFFF), kNotAModule},
      {"DataEntryPastTheEnd", Patched32(kSection + 0x64, 0x7FFFFF00), kNotAModule},
      {"ResourceBytesPastTheEnd", Patched32(kSection + 0x8C, 0x10000), kNotAModule},
      {"TreeDeeperThanEightLevels", Module(ChainedSection(9)), kNotAModule},
  };
}

class WinResourceCorruptTest : public WinResourceFileTest, public ::testing::WithParamInterface<CorruptModule> {};

TEST_P(WinResourceCorruptTest, IsRefusedAndLeavesNothingLoaded) {
  // Without a module loaded beforehand, the empty list at the end would prove nothing about
  // clearing.
  ASSERT_EQ(Load(Module()), noErr);
  EXPECT_EQ(Load(GetParam().bytes), GetParam().expected);
  EXPECT_TRUE(resources_.GetResources().empty());
}

INSTANTIATE_TEST_SUITE_P(Modules, WinResourceCorruptTest, ::testing::ValuesIn(CorruptModules()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinResourceFileTest, EveryTruncationIsRefused) {
  const std::string module = Module();
  // Covers each length from 0 to 559 of the 560-byte module. The section runs to the last byte of
  // the file, so cutting off a single byte already leaves it past the end.
  for (size_t length = 0; length < module.size(); ++length) {
    EXPECT_EQ(Load(module.substr(0, length)), CWinResourceFile::kNotAModuleErr) << "truncated to " << length;
    EXPECT_TRUE(resources_.GetResources().empty());
  }
}

}  // namespace
