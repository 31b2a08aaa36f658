// Byte-swap templates: the walk over records (sizes, padding steps,
// variable parts, nesting), the alignment operations, and fread and fwrite
// with conversion. Values are checked as numbers, so each test holds on a
// host of either byte order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CByteSwap.h"
#include "WinPEHeaders.h"
#include "pe_test_support.h"

namespace {

// A record buffer aligned as record buffers are, cleared.
struct alignas(16) RecordBuffer {
  // The zeros matter: a record with a counted part then announces no entries and covers just its
  // fixed size.
  unsigned char bytes[512] = {};
};

// Copies little-endian bytes into the buffer.
void Fill(RecordBuffer& buffer, const std::string& bytes) { std::memcpy(buffer.bytes, bytes.data(), bytes.size()); }

// Copies instead of casting, because an offset need not suit the alignment of T. The 6-byte record
// below has a 4-byte field at offset 2.
template <class T>
T ValueAt(const RecordBuffer& buffer, size_t offset) {
  T value;
  std::memcpy(&value, buffer.bytes + offset, sizeof(T));
  return value;
}

struct TemplateSize {
  const char* name;
  ByteSwapTemplate byteSwapTemplate;
  long size;
};

// GoogleTest finds this by the type of the parameter and prints the name instead of raw bytes.
void PrintTo(const TemplateSize& record, std::ostream* out) { *out << record.name; }

class PETemplateTest : public ::testing::TestWithParam<TemplateSize> {};

// A template returns the address after its record, and ApplyTemplate turns that into the number of
// bytes covered. The same number can be asked for afterwards, until the next run replaces it.
TEST_P(PETemplateTest, CoversItsRecordAndGivesNullForNull) {
  RecordBuffer buffer;
  EXPECT_EQ(GetParam().byteSwapTemplate(nullptr, 0), nullptr);
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, GetParam().byteSwapTemplate, 1, 0), GetParam().size);
  EXPECT_EQ(CByteSwap::GetLastTemplateSize(), GetParam().size);
}

// The nested sizes add up: NTHeaders is 4 + 20 + 224 = 248. The Empty records have a count of
// zero, so EmptyName covers only its 2-byte count.
INSTANTIATE_TEST_SUITE_P(
    Records, PETemplateTest,
    ::testing::Values(TemplateSize{"DosHeader", IMAGE_DOS_HEADER_ByteSwapFunc, 64},
                      TemplateSize{"FileHeader", IMAGE_FILE_HEADER_ByteSwapFunc, 20},
                      TemplateSize{"DataDirectory", IMAGE_DATA_DIRECTORY_ByteSwapFunc, 8},
                      TemplateSize{"OptionalHeader", IMAGE_OPTIONAL_HEADER32_ByteSwapFunc, 224},
                      TemplateSize{"NTHeaders", IMAGE_NT_HEADERS32_ByteSwapFunc, 248},
                      TemplateSize{"SectionHeader", IMAGE_SECTION_HEADER_ByteSwapFunc, 40},
                      TemplateSize{"EmptyDirectory", IMAGE_RESOURCE_DIRECTORY_ByteSwapFunc, 16},
                      TemplateSize{"DirectoryEntry", IMAGE_RESOURCE_DIRECTORY_ENTRY_ByteSwapFunc, 8},
                      TemplateSize{"DataEntry", IMAGE_RESOURCE_DATA_ENTRY_ByteSwapFunc, 16},
                      TemplateSize{"EmptyName", IMAGE_RESOURCE_DIR_STRING_U_ByteSwapFunc, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteSwapTest, ApplyTemplateRunsRecordAfterRecord) {
  RecordBuffer buffer;
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, IMAGE_DOS_HEADER_ByteSwapFunc, 3, 0), 192);
  EXPECT_EQ(CByteSwap::GetLastTemplateSize(), 192);
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, IMAGE_DOS_HEADER_ByteSwapFunc, 0, 0), 0);
  EXPECT_EQ(CByteSwap::GetLastTemplateSize(), 0);
  // Sets the last size to 64 first, so that the 0 after the negative count is a real reset and not
  // a leftover of the run before.
  CByteSwap::ApplyTemplate(buffer.bytes, IMAGE_DOS_HEADER_ByteSwapFunc, 1, 0);
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, IMAGE_DOS_HEADER_ByteSwapFunc, -2, 0), 0);
  EXPECT_EQ(CByteSwap::GetLastTemplateSize(), 0);
}

TEST(ByteSwapTest, VariablePartsFollowTheirConvertedCounts) {
  RecordBuffer buffer;
  petest::LittleEndianBytes directory;
  // The last two fields are the entry counts at offsets 12 and 14. Together they announce 2 + 3 =
  // 5 entries of 8 bytes after the 16-byte header, 56 bytes in all. The walk has to use the
  // converted counts: unconverted on a big-endian host, 2 would read as 512.
  directory.U32(0).U32(0).U16(0).U16(0).U16(2).U16(3);
  for (uint32_t i = 0; i < 5; ++i) directory.U32(0x80000000 | i).U32(0x11223344);
  Fill(buffer, directory.Bytes());
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, IMAGE_RESOURCE_DIRECTORY_ByteSwapFunc, 1, 0), 16 + 5 * 8);
  EXPECT_EQ(ValueAt<uint16_t>(buffer, 14), 3);
  // The fifth entry starts at 16 + 4 × 8 = 48, so a correct value there shows that the walk
  // reached the last one.
  EXPECT_EQ(ValueAt<uint32_t>(buffer, 16 + 4 * 8), 0x80000004U);
  EXPECT_EQ(ValueAt<uint32_t>(buffer, 16 + 4 * 8 + 4), 0x11223344U);

  petest::LittleEndianBytes name;
  // A count of 3 and then three 2-byte units make 8 bytes, with the last unit at offset 6.
  name.U16(3).U16('a').U16('b').U16(0x263A);
  Fill(buffer, name.Bytes());
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, IMAGE_RESOURCE_DIR_STRING_U_ByteSwapFunc, 1, 0), 8);
  EXPECT_EQ(ValueAt<uint16_t>(buffer, 6), 0x263A);
}

TEST(ByteSwapTest, NestedHeadersAreConvertedInFileOrder) {
  RecordBuffer buffer;
  petest::LittleEndianBytes headers;
  // The file header starts at 4, after the signature, and its SizeOfOptionalHeader lies 16 bytes
  // further on. The explicit length keeps the two zero bytes of the signature.
  headers.Text(std::string("PE\0\0", 4)).U16(0x14C).U16(3).PadTo(4 + 16).U16(224);
  // The optional header starts at 24 and its directories 96 bytes into it. Directory 2 is
  // therefore at 24 + 96 + 16 = 136.
  headers.PadTo(24).U16(0x10B).PadTo(24 + 96 + 2 * 8).U32(0x1000).U32(0x2B8);
  Fill(buffer, headers.Bytes());
  ASSERT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, IMAGE_NT_HEADERS32_ByteSwapFunc, 1, 0), 248);
  IMAGE_NT_HEADERS32 converted;
  std::memcpy(&converted, buffer.bytes, sizeof(converted));
  // The signature is text and must keep its byte order, unlike the numbers around it.
  EXPECT_EQ(std::memcmp(converted.Signature, "PE\0\0", 4), 0);
  EXPECT_EQ(converted.FileHeader.NumberOfSections, 3);
  EXPECT_EQ(converted.FileHeader.SizeOfOptionalHeader, 224);
  EXPECT_EQ(converted.OptionalHeader.Magic, 0x10B);
  EXPECT_EQ(converted.OptionalHeader.DataDirectory[kImageDirectoryEntryResource].VirtualAddress, 0x1000U);
  EXPECT_EQ(converted.OptionalHeader.DataDirectory[kImageDirectoryEntryResource].Size, 0x2B8U);
}

// A record of 33 characters and then a 4-byte field that the Windows
// layout puts at offset 36.
void* PaddedRecord_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  // 33 bytes pass unchanged, the cursor moves from 33 to 36, and the field ends the record at 40.
  cursor.Raw(33).AlignTo(4).Fields32();
  return cursor.Address();
}

TEST(ByteSwapTest, APaddingStepPlacesTheNextFieldAsWindowsDoes) {
  RecordBuffer buffer;
  petest::LittleEndianBytes record;
  // The second record starts at 40, so its field lies at 40 + 36 = 76 and the two records cover 80
  // bytes.
  record.Text(std::string(33, 'n')).PadTo(36).U32(0xCAFEF00D).Text(std::string(33, 'm')).PadTo(76).U32(7);
  Fill(buffer, record.Bytes());
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, PaddedRecord_ByteSwapFunc, 2, 0), 80);
  EXPECT_EQ(ValueAt<uint32_t>(buffer, 36), 0xCAFEF00DU);
  EXPECT_EQ(ValueAt<uint32_t>(buffer, 76), 7U);
  EXPECT_EQ(buffer.bytes[32], 'n');
}

// One form of the name with the bytes it covers, the 2-byte field after it included.
struct Walk {
  const char* name;
  std::string bytes;
  size_t covered;
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.name; }

// A resource name or class of a dialog, then a 2-byte field.
void* NameThenField_ByteSwapFunc(void* record, long) {
  if (record == nullptr) return nullptr;
  CByteSwap::Cursor cursor(record);
  cursor.StringOrOrdinal().Fields16();
  return cursor.Address();
}

class StringOrOrdinalTest : public ::testing::TestWithParam<Walk> {};

TEST_P(StringOrOrdinalTest, TakesWhatItsFirstUnitAnnounces) {
  RecordBuffer buffer;
  Fill(buffer, GetParam().bytes);
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, NameThenField_ByteSwapFunc, 1, 0),
            static_cast<long>(GetParam().covered));
  // The marker is the last field, so it reads correctly only if the name was walked to its exact
  // end.
  EXPECT_EQ(ValueAt<uint16_t>(buffer, GetParam().covered - 2), 0xBEEF);
}

// A first unit of 0 means no name, 0xFFFF means that one unit with a number follows, and anything
// else starts a string that ends with a zero unit. The string's bytes are 4F 00 00 4B 00 00: a
// search for two zero bytes instead of a zero unit would stop too early.
INSTANTIATE_TEST_SUITE_P(
    Names, StringOrOrdinalTest,
    ::testing::Values(Walk{"None", petest::LittleEndianBytes().U16(0).U16(0xBEEF).Bytes(), 4},
                      Walk{"Ordinal", petest::LittleEndianBytes().U16(0xFFFF).U16(0x0080).U16(0xBEEF).Bytes(), 6},
                      Walk{"String", petest::LittleEndianBytes().U16('O').U16(0x4B00).U16(0).U16(0xBEEF).Bytes(), 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Records the depth that each record is converted at.
std::vector<long> gDepths;

// Covers 2 bytes without converting them; only the depth it is called with is of interest.
void* Leaf_ByteSwapFunc(void* record, long depth) {
  gDepths.push_back(depth);
  return static_cast<char*>(record) + 2;
}

void* Branch_ByteSwapFunc(void* record, long depth) {
  gDepths.push_back(depth);
  CByteSwap::Cursor cursor(record);
  // Two leaves follow the 2-byte field, so a branch covers 2 + 2 × 2 = 6 bytes. The depth is
  // handed on as it came, and Nested adds the level.
  cursor.Fields16().Nested(Leaf_ByteSwapFunc, depth, 2);
  return cursor.Address();
}

TEST(ByteSwapTest, NestedTemplatesRunOneLevelDeeper) {
  RecordBuffer buffer;
  gDepths.clear();
  EXPECT_EQ(CByteSwap::ApplyTemplate(buffer.bytes, Branch_ByteSwapFunc, 2, 5), 12);
  // Each branch is noted before its own leaves, and the second branch is back at depth 5.
  EXPECT_EQ(gDepths, (std::vector<long>{5, 6, 6, 5, 6, 6}));
}

// Offsets that are not multiples of the size are included, since those would move if any alignment
// were in force.
TEST(ByteSwapTest, TheDefaultAlignmentNeverMovesACursor) {
  RecordBuffer buffer;
  for (size_t offset : {0, 1, 2, 3, 5, 7}) {
    for (long size : {1, 2, 4, 8}) {
      EXPECT_EQ(CByteSwap::AlignPointerToSize(buffer.bytes + offset, size), buffer.bytes + offset);
    }
  }
}

TEST(ByteSwapTest, BytesToAlignCountFromTheAbsoluteAddress) {
  // Makes pointers from plain numbers. They are only calculated with and never read through.
  const auto address = [](uintptr_t value) { return reinterpret_cast<const void*>(value); };
  // The next multiple of 4 after 5 is 8, so 3 bytes are missing. A size of 0 asks for no alignment
  // and gives 0.
  EXPECT_EQ(CByteSwap::GetBytesToAlign(address(5), 4), 3UL);
  EXPECT_EQ(CByteSwap::GetBytesToAlign(address(8), 4), 0UL);
  EXPECT_EQ(CByteSwap::GetBytesToAlign(address(5), 0), 0UL);
  EXPECT_EQ(CByteSwap::GetBytesToAlign(address(7), 2), 1UL);
  EXPECT_EQ(CByteSwap::GetBytesToAlign(address(6), 8), 2UL);
}

// The template argument names the byte order of the host, so both cases can be tested on one
// machine.
TEST(ByteSwapTest, NumbersAreReversedOnlyForABigEndianHost) {
  unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CByteSwap::ConvertNumber<std::endian::little>(bytes, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), std::string("\1\2\3\4\5\6\7\10", 8));
  CByteSwap::ConvertNumber<std::endian::big>(bytes, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), std::string("\10\7\6\5\4\3\2\1", 8));
  // The calls work in place on the result of the one before. The first four bytes are 8, 7, 6, 5
  // by now and become 5, 6, 7, 8; the last call then swaps just the first two.
  CByteSwap::ConvertNumber<std::endian::big>(bytes, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), std::string("\5\6\7\10", 4));
  CByteSwap::ConvertNumber<std::endian::big>(bytes, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), std::string("\6\5", 2));
}

// A stream holding the bytes, read from the start.
FILE* StreamOf(const std::string& bytes) {
  FILE* stream = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  // Needed for its effect on the stream as well as the position: reading straight after writing,
  // without repositioning, is not allowed.
  std::rewind(stream);
  return stream;
}

std::string Contents(FILE* stream) {
  std::rewind(stream);
  std::string bytes;
  // The character is held as an int, so that a byte of 0xFF stays distinct from EOF.
  for (int c; (c = std::fgetc(stream)) != EOF;) bytes.push_back(static_cast<char>(c));
  return bytes;
}

TEST(ByteSwapFileTest, ReadsItemsOfTwoFourAndEightBytesAsLittleEndianNumbers) {
  // The explicit length belongs to the 16 bytes, which hold 1 to 8 twice. The expected values
  // follow from the lowest byte coming first: bytes 5, 6, 7, 8 make 0x08070605.
  const std::string bytes("\1\2\3\4\5\6\7\10\1\2\3\4\5\6\7\10", 16);
  uint64_t eight[2];
  FILE* stream = StreamOf(bytes);
  EXPECT_EQ(CByteSwap::fread(eight, 8, 2, stream, nullptr), 2U);
  EXPECT_EQ(eight[0], 0x0807060504030201ULL);
  EXPECT_EQ(eight[1], 0x0807060504030201ULL);
  uint32_t four[2];
  std::rewind(stream);
  EXPECT_EQ(CByteSwap::fread(four, 4, 2, stream, nullptr), 2U);
  EXPECT_EQ(four[1], 0x08070605U);
  uint16_t two[2];
  std::rewind(stream);
  EXPECT_EQ(CByteSwap::fread(two, 2, 2, stream, nullptr), 2U);
  EXPECT_EQ(two[1], 0x0403);
  std::fclose(stream);
}

// Without a template the item size alone decides on the conversion. Sizes 3 and 1 are not number
// sizes here, so the bytes keep their order.
TEST(ByteSwapFileTest, ItemsOfOtherSizesAreReadAsTheyAre) {
  FILE* stream = StreamOf("abcdef");
  char buffer[6];
  EXPECT_EQ(CByteSwap::fread(buffer, 3, 2, stream, nullptr), 2U);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  std::rewind(stream);
  EXPECT_EQ(CByteSwap::fread(buffer, 1, 6, stream, nullptr), 6U);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  std::fclose(stream);
}

// A 6-byte record of a 2-byte and a 4-byte field, counting its runs.
int gRecordRuns = 0;

// The global count tells how many records were converted, so a test has to reset it before use.
void* CountedRecord_ByteSwapFunc(void* record, long) {
  ++gRecordRuns;
  CByteSwap::Cursor cursor(record);
  cursor.Fields16().Fields32();
  return cursor.Address();
}

TEST(ByteSwapFileTest, ATemplateConvertsOnlyTheRecordsRead) {
  // Eight bytes hold one record of 6 and the first 2 bytes of another. Three records are asked
  // for, one is reported, and only that one may be converted.
  const std::string oneAndAHalf = petest::LittleEndianBytes().U16(0x0102).U32(0x03040506).U16(0x0708).Bytes();
  FILE* stream = StreamOf(oneAndAHalf);
  RecordBuffer buffer;
  // Fills the buffer with a value that the stream does not contain, so that bytes beyond the read
  // can be recognised.
  std::memset(buffer.bytes, 0xAB, sizeof(buffer.bytes));
  gRecordRuns = 0;
  EXPECT_EQ(CByteSwap::fread(buffer.bytes, 6, 3, stream, CountedRecord_ByteSwapFunc), 1U);
  EXPECT_EQ(gRecordRuns, 1);
  EXPECT_EQ(CByteSwap::GetLastTemplateSize(), 6);
  EXPECT_EQ(ValueAt<uint16_t>(buffer, 0), 0x0102);
  EXPECT_EQ(ValueAt<uint32_t>(buffer, 2), 0x03040506U);
  // The partial record is left as the read left it, the rest untouched.
  EXPECT_EQ(buffer.bytes[6], 0x08);
  EXPECT_EQ(buffer.bytes[7], 0x07);
  EXPECT_EQ(buffer.bytes[8], 0xAB);
  std::fclose(stream);
}

TEST(ByteSwapFileTest, WritesLittleEndianAndLeavesTheBufferAsItWas) {
  FILE* stream = std::tmpfile();
  const uint32_t numbers[2] = {0x11223344, 0x55667788};
  // Without a template the item size of 4 selects the conversion. The source is const, and its
  // first number must read the same after the write.
  EXPECT_EQ(CByteSwap::fwrite(numbers, 4, 2, stream, nullptr), 2U);
  EXPECT_EQ(Contents(stream), std::string("\x44\x33\x22\x11\x88\x77\x66\x55", 8));
  EXPECT_EQ(numbers[0], 0x11223344U);
  std::fclose(stream);

  stream = std::tmpfile();
  RecordBuffer records;
  const uint16_t small = 0x0102;
  const uint32_t large = 0x03040506;
  // The record is built from numbers in host order, as a program would hold it, with the 4-byte
  // field directly after the 2-byte one.
  std::memcpy(records.bytes, &small, 2);
  std::memcpy(records.bytes + 2, &large, 4);
  gRecordRuns = 0;
  EXPECT_EQ(CByteSwap::fwrite(records.bytes, 6, 1, stream, CountedRecord_ByteSwapFunc), 1U);
  // One record, but two runs: it is converted for the file and converted back afterwards, which
  // leaves the caller's buffer as it was. A template used for writing must therefore undo itself
  // when run twice.
  EXPECT_EQ(gRecordRuns, 2);
  EXPECT_EQ(CByteSwap::GetLastTemplateSize(), 6);
  EXPECT_EQ(Contents(stream), std::string("\2\1\6\5\4\3", 6));
  EXPECT_EQ(ValueAt<uint32_t>(records, 2), large);
  std::fclose(stream);
}

}  // namespace
