/*
 * Codes blocks of 32768 bytes with each method of the codec, decodes them again, and checks the
 * parts below it with worked cases. JacEncode leaves its result in one shared buffer,
 * JacCodedBuffer, and returns the length; JacDecode reads that same buffer, so a test has to look
 * at or damage a result before the next encode. Byte 0 of the buffer names the method, and
 * JacDecode answers 1 for success and 0 for refusal. The later tests go down to run marks, length
 * and distance codes and the range encoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "jar_codec.h"
#include "jar_codec_models.h"
#include "jar_codec_runs.h"
#include "jar_error.h"
#include "jar_test_blocks.h"

namespace {

// Codes a block, decodes it back and returns the decoded bytes; the method
// used and the coded length go to the out-arguments.
Block RoundTrip(const Block& block, int flags, int* method = nullptr, int* length = nullptr) {
  const int coded = JacEncode(block.data(), flags);
  EXPECT_GT(coded, 0) << JarErrorText();
  if (method) *method = JacCodedBuffer()[0];
  if (length) *length = coded;
  // The filler makes a byte that the decoder leaves unwritten show up as a difference, except
  // where the block itself holds 0x5A.
  Block out(kJarBlockSize, 0x5A);
  EXPECT_EQ(JacDecode(coded, out.data()), 1) << JarErrorText();
  return out;
}

struct NamedBlock {
  const char* name;
  Block block;
};

std::vector<NamedBlock> SampleBlocks() {
  // A blank block with a single other byte, the smallest step away from the all_ff case.
  Block oneByte = FilledBlock(0xFF);
  oneByte[12345] = 3;
  return {
      {"random", RandomBlock(1)},
      {"random_few_values", RandomBlock(2, 5)},
      {"all_equal", FilledBlock(42)},
      {"all_ff", FilledBlock(0xFF)},
      {"one_byte_set", oneByte},
      {"table_like", TableLikeBlock(3)},
      {"three_values", ThreeValuesBlock(4)},
      {"run_marks", RunMarksBlock()},
      {"text", TextBlock()},
  };
}

struct NamedFlags {
  const char* name;
  int flags;
};

// Flag 0 is a method choice of its own and not a request to store the block. kJacThorough is added
// to a method flag or stands alone.
const NamedFlags kFlagCases[] = {
    {"specials", 0},           {"runs", kJacRuns},
    {"lz", kJacLz},            {"rows_by_column", kJacRowsByColumn},
    {"rows_by_row", kJacRowsByRow}, {"flipped_by_column", kJacFlippedByColumn},
    {"flipped_by_row", kJacFlippedByRow}, {"lz_thorough", kJacLz | kJacThorough},
    {"specials_thorough", kJacThorough}, {"rows_thorough", kJacRowsByColumn | kJacThorough},
    {"flipped_thorough", kJacFlippedByRow | kJacThorough}, {"try_all", kJacTryAll},
};

TEST(JarCodec, EveryMethodRoundTripsEveryKindOfBlock) {
  // Nine blocks under twelve flag sets give 108 round trips. The upper limit holds because a block
  // that does not shrink can be stored behind one method byte.
  for (const NamedBlock& sample : SampleBlocks()) {
    for (const NamedFlags& flags : kFlagCases) {
      SCOPED_TRACE(std::string(sample.name) + " / " + flags.name);
      int length = 0;
      EXPECT_EQ(RoundTrip(sample.block, flags.flags, nullptr, &length), sample.block);
      EXPECT_GE(length, 1);
      EXPECT_LE(length, kJarCodedMax);
    }
  }
}

TEST(JarCodec, RandomBytesAreStored) {
  int method = 0, length = 0;
  RoundTrip(RandomBlock(9), kJacTryAll, &method, &length);
  // Method 1 is the stored form: one method byte and 32768 bytes make 32769.
  EXPECT_EQ(method, 1);
  EXPECT_EQ(length, kJarCodedMax);
}

TEST(JarCodec, EqualBytesCodeAsRunsAndTryAllPicksTheSmallestRowOrSpecialMethod) {
  int method = 0, runsLength = 0;
  RoundTrip(FilledBlock(42), kJacRuns, &method, &runsLength);
  EXPECT_EQ(method, 3);
  EXPECT_LT(runsLength, 40);
  RoundTrip(FilledBlock(42), kJacTryAll, &method);
  EXPECT_GE(method, 2);  // method 4 falls back to 2 for a block of one value
  EXPECT_LE(method, 8);
  EXPECT_NE(method, 3);
}

TEST(JarCodec, BlankBlockUnderRowsMethodHasNoRows) {
  int method = 0, length = 0;
  RoundTrip(FilledBlock(0xFF), kJacRowsByColumn, &method, &length);
  // Method, R and M take 8 + 10 + 16 = 34 bits, so five of the eight bytes are already used before
  // the two streams.
  EXPECT_EQ(method, 5);
  EXPECT_LE(length, 8);  // method, 10 bits of R, 16 bits of M, two empty streams
}

TEST(JarCodec, TryAllIsNoLargerThanAnySingleFastMethod) {
  const Block block = TableLikeBlock(5);
  int best = 0;
  RoundTrip(block, kJacTryAll, nullptr, &best);
  // The unary plus turns the constants into int like the 0 beside them, since a braced list in a
  // range for needs one element type. kJacRuns and kJacLz are not part of this comparison.
  for (int flags : {0, +kJacRowsByColumn, +kJacRowsByRow, +kJacFlippedByColumn, +kJacFlippedByRow}) {
    int length = 0;
    RoundTrip(block, flags, nullptr, &length);
    EXPECT_LE(best, length) << "flags " << flags;
  }
}

TEST(JarCodec, TableShapedBlocksCompressWell) {
  int length = 0;
  RoundTrip(TableLikeBlock(6), kJacTryAll, nullptr, &length);
  EXPECT_LT(length, kJarBlockSize / 4);
}

TEST(JarCodec, DecoderReadsBytesPastTheDataAsFF) {
  const Block block = TextBlock();
  const int coded = JacEncode(block.data(), kJacLz);
  ASSERT_GT(coded, 0);
  // Zeros behind the coded data would spoil the result if the decoder read on in the buffer; it
  // must supply 0xFF itself once the length is used up.
  std::memset(JacCodedBuffer() + coded, 0x00, kJarCodedBufferSize - coded);
  Block out(kJarBlockSize);
  ASSERT_EQ(JacDecode(coded, out.data()), 1) << JarErrorText();
  EXPECT_EQ(out, block);
}

TEST(JarCodec, UnknownMethodsAreRejected) {
  Block out(kJarBlockSize);
  // Valid methods run from 1 to 8, so 0 and 9 are the nearest values outside.
  for (uint8_t method : {0, 9, 255}) {
    JacCodedBuffer()[0] = method;
    EXPECT_EQ(JacDecode(10, out.data()), 0);
    EXPECT_STREQ(JarErrorText(), "SubDecode: BUG");
  }
}

TEST(JarCodec, BadLengthsAreRejected) {
  Block out(kJarBlockSize);
  // Method 1 needs the full 32769 bytes, so 100 is refused. Length 0 has no method byte, and
  // kJarCodedMax + 1 exceeds the largest coded block.
  JacCodedBuffer()[0] = 1;
  EXPECT_EQ(JacDecode(100, out.data()), 0);  // a stored block is always whole
  EXPECT_EQ(JacDecode(0, out.data()), 0);
  EXPECT_EQ(JacDecode(kJarCodedMax + 1, out.data()), 0);
}

// Damaged coded data must be rejected or decode to something, never reach
// outside the buffers (the sanitizer build checks the latter).
TEST(JarCodec, DamagedBlocksNeverEscapeTheBuffers) {
  // A fixed seed makes a failing trial repeatable.
  std::mt19937 random(77);
  int rejected = 0;
  for (const NamedBlock& sample : SampleBlocks()) {
    for (int flags : {0, +kJacRuns, +kJacLz, +kJacRowsByColumn, +kJacFlippedByRow}) {
      const int coded = JacEncode(sample.block.data(), flags);
      ASSERT_GT(coded, 0);
      // A copy is kept because each trial overwrites the shared buffer and must start from
      // undamaged data.
      const std::vector<uint8_t> good(JacCodedBuffer(), JacCodedBuffer() + coded);
      for (int trial = 0; trial < 20; ++trial) {
        std::vector<uint8_t> bad = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        // One to four bit flips start at byte 1, so the method stays and its own decoder meets the
        // damage. Every fifth trial also passes a random length that may cut the data short.
        for (int f = 0; f < flips; ++f) bad[1 + random() % (bad.size() - 1 + (bad.size() == 1))] ^= 1 << (random() % 8);
        const int length = trial % 5 == 0 ? 1 + static_cast<int>(random() % bad.size()) : static_cast<int>(bad.size());
        std::memcpy(JacCodedBuffer(), bad.data(), bad.size());
        Block out(kJarBlockSize);
        // Accepted data is not compared, since damage may still decode to some block; the count
        // merely shows that refusals do happen.
        if (JacDecode(length, out.data()) == 0) ++rejected;
      }
    }
  }
  EXPECT_GT(rejected, 0);
}

// ---- The worked cases of the format -------------------------------------------

std::vector<uint8_t> Runs(const std::vector<uint8_t>& input) {
  // A byte can grow to two at worst, as 0xE5 does when it has to be written as a run of one.
  std::vector<uint8_t> out(2 * input.size() + 4);
  const int length = RunLengthEncode(input.data(), static_cast<int>(input.size()), out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(length));
  // The spare 16 bytes let an expansion that is too long show in the returned length.
  std::vector<uint8_t> back(input.size() + 16);
  EXPECT_EQ(RunLengthExpand(out.data(), length, back.data(), static_cast<int>(back.size())), static_cast<int>(input.size()));
  back.resize(input.size());
  EXPECT_EQ(back, input);
  return out;
}

TEST(JarRuns, WorkedCases) {
  // The mark 0xDF + n stands for n copies, up to 15, and 0xEF with a count byte for 31 plus that
  // count. So 300 is 31 + 255 = 286 and then 14, and 20 is 15 + 5. Values 0xE0 to 0xEF are marks
  // themselves, so even a single one is written as a run. Two equal ordinary bytes stay as they
  // are, because a mark would save nothing.
  EXPECT_EQ(Runs(std::vector<uint8_t>(300, 7)), (std::vector<uint8_t>{0xEF, 255, 7, 0xDF + 14, 7}));
  EXPECT_EQ(Runs({0xE5}), (std::vector<uint8_t>{0xE0, 0xE5}));
  EXPECT_EQ(Runs({0xEF, 0xEF, 1}), (std::vector<uint8_t>{0xE1, 0xEF, 1}));
  EXPECT_EQ(Runs({1, 1, 2}), (std::vector<uint8_t>{1, 1, 2}));
  EXPECT_EQ(Runs(std::vector<uint8_t>(20, 3)), (std::vector<uint8_t>{0xEE, 3, 0xE4, 3}));
  EXPECT_EQ(Runs(std::vector<uint8_t>(31, 3)), (std::vector<uint8_t>{0xEF, 0, 3}));
  EXPECT_EQ(Runs({}), std::vector<uint8_t>{});
}

TEST(JarRuns, ExpansionRefusesCutAndOversizedStreams) {
  uint8_t out[16];
  // 0xEF needs a count and a value, and here the value is missing. 0xE3 below lacks its value too,
  // and the last stream asks for 31 bytes where 16 fit.
  const uint8_t cut[] = {0xEF, 3};
  EXPECT_EQ(RunLengthExpand(cut, 2, out, 16), -1);
  const uint8_t cutValue[] = {0xE3};
  EXPECT_EQ(RunLengthExpand(cutValue, 1, out, 16), -1);
  const uint8_t tooLong[] = {0xEF, 0, 9};
  EXPECT_EQ(RunLengthExpand(tooLong, 3, out, 16), -1);
}

TEST(JarCodes, LengthAndDistanceCodes) {
  struct LengthCase {
    int length, code, extra;
  };
  // Lengths 3 to 17 take codes 0 to 14 directly. From 18 on, eight lengths share a code: 25 - 18 =
  // 7 gives code 16 with extra 7, and 26 moves on to code 17. Length 146 has code 15 to itself.
  for (const LengthCase& c : {LengthCase{3, 0, 0}, {17, 14, 0}, {18, 16, 0}, {145, 31, 7}, {146, 15, 0}, {25, 16, 7}, {26, 17, 0}}) {
    const LengthCode code = LengthCodeOf(c.length);
    EXPECT_EQ(code.code, c.code) << c.length;
    EXPECT_EQ(code.extra, c.extra) << c.length;
    EXPECT_EQ(LengthOfCode(code.code, code.extra), c.length);
  }
  struct DistanceCase {
    uint32_t distance;
    int bits;
  };
  // The class is the number of bits the distance needs, so it steps up at powers of two: 1023 has
  // 10 and 1024 has 11.
  for (const DistanceCase& c : {DistanceCase{0, 0}, {1, 1}, {2, 2}, {3, 2}, {1023, 10}, {1024, 11}, {32768, 16}, {65535, 16}}) {
    EXPECT_EQ(DistanceClassOf(c.distance), c.bits) << c.distance;
  }
}

TEST(JarCodes, FixedWidthValueMustFitItsWidth) {
  uint8_t buffer[64];
  RangeEncoder encoder(buffer, 1, sizeof buffer);
  // Four bits hold 0 to 15, so 16 must throw and not lose its top bit.
  EXPECT_THROW(encoder.EncodeBits(16, 4), JacFailure);
  EXPECT_STREQ(JarErrorText(), "ArcodRaw: bits  4  val 0x00000010");
}

// A stream that uses all 256 values and then repeats them must go on with
// known literals and matches only.
TEST(JarCodes, StreamOfAllValuesEmptiesTheNewValueList) {
  Block block(kJarBlockSize);
  std::mt19937 random(5);
  // The first 256 bytes bring each value once, so the other 32512 bytes can hold no new one.
  for (int i = 0; i < kJarBlockSize; ++i) block[i] = static_cast<uint8_t>(i < 256 ? i : random() % 256);
  EXPECT_EQ(RoundTrip(block, kJacLz | kJacThorough), block);
  EXPECT_EQ(RoundTrip(block, kJacLz), block);
}

}  // namespace
