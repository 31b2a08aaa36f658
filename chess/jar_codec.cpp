// The jar block codec's methods: choosing, coding and decoding a block.
#include "jar_codec.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "jar_codec_lz.h"
#include "jar_codec_models.h"
#include "jar_codec_runs.h"
#include "jar_error.h"

// The message is cut to 255 characters and passed on under "%s", so that a percent sign in it is
// not read as a format again. It is set before the throw because the handlers in Decode and Encode
// only return 0.
void JacFail(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  JasSetError("%s", text);
  throw JacFailure();
}

namespace {

constexpr int kRowLength = 64;
constexpr int kRows = kJarBlockSize / kRowLength;  // 512
constexpr int kSlab = kRowLength * kRowLength;     // 4,096
constexpr int kStoredMethod = 1;
constexpr int kLzMethod = 2;
constexpr int kRunsMethod = 3;
constexpr int kSpecialsMethod = 4;
constexpr int kFirstRowsMethod = 5;
constexpr int kLastMethod = 8;
// A coded block longer than this is stored instead.
constexpr int kCodedLimit = kJarBlockSize - 1;
// One flag bit per block byte gives 4,096 bytes; the two-bit fields that tell three specials and a
// literal apart take 8,192.
constexpr int kFlagBytesOneSpecial = kJarBlockSize / 8;
constexpr int kFlagBytesThreeSpecials = kJarBlockSize / 4;

// Transposes each 64 x 64 slab: byte (row r, column c) of slab s goes to
// s * 4096 + c * 64 + r. Its own inverse.
void Flip6464(const uint8_t* from, uint8_t* to) {
  // The two buffers must not overlap, since cells are written before their old contents have been
  // read. Byte 4,229 (slab 1, row 2, column 5) goes to 4,096 + 5 * 64 + 2 = 4,418.
  for (int slab = 0; slab < kJarBlockSize; slab += kSlab)
    for (int r = 0; r < kRowLength; ++r)
      for (int c = 0; c < kRowLength; ++c) to[slab + c * kRowLength + r] = from[slab + r * kRowLength + c];
}

bool RowIsBlank(const uint8_t* row) {
  for (int i = 0; i < kRowLength; ++i)
    if (row[i] != 0xFF) return false;
  return true;
}

// The number of bytes in which two rows differ.
int RowDifference(const uint8_t* a, const uint8_t* b) {
  int differing = 0;
  for (int i = 0; i < kRowLength; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    const uint64_t diff = x ^ y;
    // The high bit of every byte of diff that is not zero.
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // Adding 0x7F to the low seven bits of a byte sets its high bit when any of them is set, and
    // the sum is at most 0xFE, so nothing carries into the next byte. Or-ing diff back in covers
    // bytes that differ only in the high bit: 0x01 and 0x80 both give 0x80, 0x00 gives 0.
    const uint64_t nonzero = (((diff & low7) + low7) | diff) & ~low7;
    differing += __builtin_popcountll(nonzero);
  }
  return differing;
}

// The row-order model of methods 5 to 8: eight frequencies of 3-bit groups.
struct RowOrderModel {
  std::array<uint32_t, 8> frequency;
  uint32_t total;
  void Reset() {
    frequency.fill(1);
    total = 8;
  }
  uint32_t Cumulative(int group) const {
    uint32_t sum = 0;
    for (int i = 0; i < group; ++i) sum += frequency[i];
    return sum;
  }
  void Update(int group) {
    // The counts are not halved: three groups for each of at most 1,023 rows keep the total below
    // 3,100. Coder and decoder must both update after each group, or their intervals no longer
    // agree.
    ++frequency[group];
    ++total;
  }
};

struct RowOrder {
  bool computed = false;
  int count = 0;
  std::array<uint16_t, kRows> rows;
};

// JacFailure ends a public call with 0, while JacOverflow is caught in SubEncode and becomes a
// stored block. The methods reuse the same buffers, so nothing but the coded block and, within one
// Encode, the row orders may be expected to outlast a method.
class JarCodec {
 public:
  uint8_t* coded() { return coded_; }

  // On failure out may already be partly overwritten, as the LZ and row decoders write into it
  // while they still read coded data.
  int Decode(int length, uint8_t* out) {
    try {
      if (length < 1 || length > kJarCodedMax) JacFail("SubDecode: bad coded length %d", length);
      const int method = coded_[0];
      if (method == kStoredMethod) return DecodeStored(length, out);
      if (method < kStoredMethod || method > kLastMethod) JacFail("SubDecode: BUG");
      // The range decoder reads the bytes past the coded data as 0xFF.
      RangeDecoder decoder(coded_, length, 1);
      switch (method) {
        case kLzMethod: RepDecode(decoder, out, kJarBlockSize); break;
        case kRunsMethod: DecodeRuns(decoder, out); break;
        case kSpecialsMethod: DecodeSpecials(decoder, out); break;
        default: ExpandOrd(decoder, out, method >= 7, method == 6 || method == 8);
      }
      return 1;
    } catch (const JacFailure&) {
      return 0;
    }
  }

  int Encode(const uint8_t* block, int flags) {
    // The cached row orders belong to the previous block. Within one call, methods 5 and 6 share
    // the first and methods 7 and 8 the second, so trying all methods computes each order once.
    rowOrder_[0].computed = rowOrder_[1].computed = false;
    try {
      if (flags & kJacTryAll) {
        int bestMethod = kSpecialsMethod;
        int bestLength = INT_MAX;
        for (int method = kSpecialsMethod; method <= kLastMethod; ++method) {
          const int length = SubEncode(block, method, false);
          // The strict comparison keeps the lowest method number when two lengths are equal.
          if (length < bestLength) bestMethod = method, bestLength = length;
        }
        // Coding again is needed even apart from the thorough search, because the trials share one
        // output buffer and it now holds the result of the last one.
        return SubEncode(block, bestMethod, true);
      }
      return SubEncode(block, MethodOfFlags(flags), (flags & kJacThorough) != 0);
    } catch (const JacFailure&) {
      return 0;
    }
  }

 private:
  static int MethodOfFlags(int flags) {
    // When several method bits are set, the highest method from 5 to 8 wins, then LZ, then runs:
    // flags 0x21 select method 8.
    if (flags & kJacFlippedByRow) return 8;
    if (flags & kJacFlippedByColumn) return 7;
    if (flags & kJacRowsByRow) return 6;
    if (flags & kJacRowsByColumn) return kFirstRowsMethod;
    if (flags & kJacLz) return kLzMethod;
    if (flags & kJacRuns) return kRunsMethod;
    return kSpecialsMethod;
  }

  // ---- Decoding -----------------------------------------------------------

  int DecodeStored(int length, uint8_t* out) {
    if (length != kJarCodedMax) JacFail("SubDecode: stored block of %d bytes", length);
    std::memcpy(out, coded_ + 1, kJarBlockSize);
    return 1;
  }

  void DecodeRuns(RangeDecoder& decoder, uint8_t* out) {
    const int coded = static_cast<int>(decoder.DecodeBits(16));
    // The count is bounded by the size of stream_, which receives the run-length bytes before they
    // are expanded.
    if (coded == 0 || coded > kJarBlockSize) JacFail("ExpandRle: size BUG");
    RepDecode(decoder, stream_, coded);
    if (RunLengthExpand(stream_, coded, out, kJarBlockSize) != kJarBlockSize) JacFail("ExpandRle: size BUG");
  }

  void DecodeSpecials(RangeDecoder& decoder, uint8_t* out) {
    const int specials = static_cast<int>(decoder.DecodeBits(2));
    for (int i = 1; i <= specials; ++i) specChar_[i] = static_cast<uint8_t>(decoder.DecodeBits(8));
    const int literalCount = static_cast<int>(decoder.DecodeBits(16));
    const int flagCount = static_cast<int>(decoder.DecodeBits(16));
    // Literals and expanded flags each get one half of work_, so neither may be longer than a
    // block.
    if (literalCount > kJarBlockSize || flagCount > kJarBlockSize) JacFail("ExpandSpecial: size BUG");
    uint8_t* literals = work_;
    uint8_t* flags = work_ + kJarBlockSize;
    RepDecode(decoder, literals, literalCount);
    RepDecode(decoder, stream_, flagCount);
    const int expanded = RunLengthExpand(stream_, flagCount, flags, kJarBlockSize);
    // Counts other than 1 use two-bit fields, including 0, where a nonzero field is then rejected.
    // Expanded flag bytes beyond the needed ones are ignored.
    const int needed = specials == 1 ? kFlagBytesOneSpecial : kFlagBytesThreeSpecials;
    if (expanded < needed) JacFail("ExpandRle: size BUG");

    int next = 0;
    auto literal = [&]() {
      if (next >= literalCount) JacFail("ExpandSpecial: literals BUG");
      return literals[next++];
    };
    if (specials == 1) {
      for (int i = 0; i < kJarBlockSize; ++i) out[i] = (flags[i / 8] >> (i % 8)) & 1 ? specChar_[1] : literal();
      return;
    }
    for (int i = 0; i < kJarBlockSize; ++i) {
      // Block byte 5 has its field in bits 2 and 3 of flag byte 1. Field 0 takes the next literal,
      // others index specChar_.
      const int field = (flags[i / 4] >> (2 * (i % 4))) & 3;
      if (field > specials) JacFail("ExpandSpecial: special BUG");
      out[i] = field ? specChar_[field] : literal();
    }
  }

  void ExpandOrd(RangeDecoder& decoder, uint8_t* out, bool transposed, bool rowMajor) {
    // Ten bits can name up to 1,023 rows, which is why order has 1,024 entries although a block
    // has only 512 rows.
    const int rowCount = static_cast<int>(decoder.DecodeBits(10));
    std::array<uint16_t, 1024> order;
    RowOrderModel model;
    model.Reset();
    int previous = 0;
    for (int i = 0; i < rowCount; ++i) {
      int delta = 0;
      for (int g = 0; g < 3; ++g) {
        uint32_t cumulative = 0;
        const uint32_t target = decoder.Target(model.total);
        int group = 0;
        while (cumulative + model.frequency[group] <= target) cumulative += model.frequency[group++];
        decoder.Consume(cumulative, model.frequency[group]);
        model.Update(group);
        // The low three bits come first: groups 4, 5, 4 give 4 + 5 * 8 + 4 * 64 = 300.
        delta |= group << (3 * g);
      }
      // Row numbers wrap round, so a step back is coded as a large step forward: from row 500 a
      // delta of 20 leads to row 8. The remainder also keeps each entry below 512, within the
      // block.
      previous = (previous + delta) % kRows;
      order[i] = static_cast<uint16_t>(previous);
    }
    const int literalCount = static_cast<int>(decoder.DecodeBits(16));
    const int bitmapBytes = 8 * rowCount;
    // Literals and bitmap lie back to back in stream_, so their sum must fit before either is
    // decoded.
    if (literalCount + bitmapBytes > kJarBlockSize) JacFail("ExpandOrd: size BUG");
    const uint8_t* literals = stream_;
    const uint8_t* bitmap = stream_ + literalCount;
    RepDecode(decoder, stream_, literalCount);
    RepDecode(decoder, stream_ + literalCount, bitmapBytes);

    uint8_t* target = transposed ? work_ : out;
    // Rows missing from the order were blank to the coder, and this fill is all that restores
    // them.
    std::memset(target, 0xFF, kJarBlockSize);
    int next = 0;
    for (int column = 0; column < kRowLength; ++column) {
      // Each column starts from 0xFF as in CodeRows, so a set bit in the first listed row means
      // 0xFF.
      uint8_t previousByte = 0xFF;
      for (int i = 0; i < rowCount; ++i) {
        // Both layouts hold the same bits in another order; with 3 rows, column 2 of the second
        // row is bit 7 by column and bit 66 by row.
        const int bit = rowMajor ? i * kRowLength + column : column * rowCount + i;
        uint8_t& cell = target[order[i] * kRowLength + column];
        if ((bitmap[bit / 8] >> (bit % 8)) & 1) {
          cell = previousByte;
        } else {
          if (next >= literalCount) JacFail("ExpandOrd: literals BUG");
          cell = previousByte = literals[next++];
        }
      }
    }
    if (transposed) Flip6464(work_, out);
  }

  // ---- Coding -------------------------------------------------------------

  int SubEncode(const uint8_t* block, int method, bool thorough) {
    if (method < kStoredMethod || method > kLastMethod) JacFail("SubEncode: bad code %d", method);
    try {
      switch (method) {
        case kStoredMethod: return Store(block);
        case kLzMethod: return ComprsRaw(block, thorough);
        case kRunsMethod: return CodeRuns(block, thorough);
        case kSpecialsMethod: return CodeSpecials(block, thorough);
        default: return CodeRows(block, method, thorough);
      }
    } catch (const JacOverflow&) {
      // The abandoned attempt has already written into coded_; Store replaces the method byte and
      // the whole content.
      return Store(block);
    }
  }

  int Store(const uint8_t* block) {
    coded_[0] = kStoredMethod;
    std::memcpy(coded_ + 1, block, kJarBlockSize);
    return kJarCodedMax;
  }

  RangeEncoder StartCoding(int method) {
    coded_[0] = static_cast<uint8_t>(method);
    return RangeEncoder(coded_, 1, kJarCodedBufferSize);
  }

  int FinishCoding(RangeEncoder& encoder, const LzStream* streams, int count, bool thorough) {
    RepSendAll(encoder, streams, count, thorough, kCodedLimit);
    // Finish writes only the top byte of the low end. That is enough because the decoder reads
    // 0xFF after it, which lies less than 2^24 above the low end, while the range is at least
    // 2^24.
    encoder.Finish();
    // Finish adds a byte after the last check made by the stream coder, so the limit is tested
    // once more.
    if (encoder.position() > kCodedLimit) throw JacOverflow();
    return encoder.position();
  }

  int ComprsRaw(const uint8_t* block, bool thorough) {
    RangeEncoder encoder = StartCoding(kLzMethod);
    const LzStream stream{block, kJarBlockSize};
    return FinishCoding(encoder, &stream, 1, thorough);
  }

  int CodeRuns(const uint8_t* block, bool thorough) {
    const int coded = RunLengthEncode(block, kJarBlockSize, stream_, kJarBlockSize - 1);
    // The fallback writes method byte 2, so the coded block may carry another method than the one
    // asked for; Decode follows the byte.
    if (coded < 0) return ComprsRaw(block, thorough);
    RangeEncoder encoder = StartCoding(kRunsMethod);
    encoder.EncodeBits(static_cast<uint32_t>(coded), 16);
    const LzStream stream{stream_, coded};
    return FinishCoding(encoder, &stream, 1, thorough);
  }

  int CodeSpecials(const uint8_t* block, bool thorough) {
    std::array<int, 256> counts{};
    for (int i = 0; i < kJarBlockSize; ++i) ++counts[block[i]];
    std::array<int, 3> top{};  // the three most frequent values, smaller value first among equals
    std::array<int, 256> values;
    for (int v = 0; v < 256; ++v) values[v] = v;
    std::stable_sort(values.begin(), values.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    for (int i = 0; i < 3; ++i) top[i] = values[i];
    const int c1 = counts[top[0]], c2 = counts[top[1]], c3 = counts[top[2]];
    int specials = 0;
    // Counts of 8,000, 3,000 and 2,500 pass both tests (5,500 and 13,500) and give three specials.
    // A single value above 10,240 is enough for one; otherwise the block goes to plain LZ.
    if (c2 + c3 > 5120 && c1 + c2 + c3 > 12288) specials = 3;
    else if (c1 > 10240) specials = 1;
    else return ComprsRaw(block, thorough);

    std::array<int, 256> fieldOf{};  // SpecCode: the special index of a value, 0 for none
    for (int k = 0; k < specials; ++k) {
      // The most frequent value gets the highest index, so with three specials it is field 3. The
      // header sends the entries from 1 up, which puts them into the same places in the decoder.
      specChar_[specials - k] = static_cast<uint8_t>(top[k]);
      fieldOf[top[k]] = specials - k;
    }
    uint8_t* literals = work_;
    uint8_t* flags = work_ + kJarBlockSize;
    int literalCount = 0;
    const int flagBytes = specials == 1 ? kFlagBytesOneSpecial : kFlagBytesThreeSpecials;
    // The fields are only or-ed in below, so leftovers from an earlier use of work_ would corrupt
    // them.
    std::memset(flags, 0, static_cast<size_t>(flagBytes));
    for (int i = 0; i < kJarBlockSize; ++i) {
      const int field = fieldOf[block[i]];
      if (field == 0) literals[literalCount++] = block[i];
      else if (specials == 1) flags[i / 8] |= static_cast<uint8_t>(1 << (i % 8));
      else flags[i / 4] |= static_cast<uint8_t>(field << (2 * (i % 4)));
    }
    const int codedFlags = RunLengthEncode(flags, flagBytes, stream_, kJarBlockSize);

    RangeEncoder encoder = StartCoding(kSpecialsMethod);
    encoder.EncodeBits(static_cast<uint32_t>(specials), 2);
    for (int k = 1; k <= specials; ++k) encoder.EncodeBits(specChar_[k], 8);
    encoder.EncodeBits(static_cast<uint32_t>(literalCount), 16);
    encoder.EncodeBits(static_cast<uint32_t>(codedFlags), 16);
    const LzStream streams[2] = {{literals, literalCount}, {stream_, codedFlags}};
    return FinishCoding(encoder, streams, 2, thorough);
  }

  int CodeRows(const uint8_t* block, int method, bool thorough) {
    const bool transposed = method >= 7;
    const bool rowMajor = method == 6 || method == 8;
    const uint8_t* rows = block;
    if (transposed) {
      Flip6464(block, flipped_);
      rows = flipped_;
    }
    const RowOrder& order = OrdMakeOrder(rows, rowOrder_[transposed ? 1 : 0]);
    const int rowCount = order.count;

    // Literals: per column, the bytes that differ from the row before.
    uint8_t* literals = stream_;
    int literalCount = 0;
    for (int column = 0; column < kRowLength; ++column) {
      uint8_t previous = 0xFF;
      for (int i = 0; i < rowCount; ++i) {
        const uint8_t byte = rows[order.rows[i] * kRowLength + column];
        // Going down a column, FF FF 10 10 20 yields the literals 10 and 20 and the repeat bits 1
        // 1 0 1 0.
        if (byte != previous) literals[literalCount++] = previous = byte;
      }
    }
    const int bitmapBytes = 8 * rowCount;
    // The fallback codes the original block, not the flipped rows, since method 2 does not flip on
    // decoding.
    if (literalCount + bitmapBytes > kJarBlockSize) return ComprsRaw(block, thorough);
    uint8_t* bitmap = work_;
    std::memset(bitmap, 0, static_cast<size_t>(bitmapBytes));
    for (int column = 0; column < kRowLength; ++column) {
      for (int i = 0; i < rowCount; ++i) {
        // This must be the same comparison as in the literal pass: each clear bit makes the
        // decoder take one literal.
        const uint8_t above = i == 0 ? 0xFF : rows[order.rows[i - 1] * kRowLength + column];
        if (rows[order.rows[i] * kRowLength + column] != above) continue;
        const int bit = rowMajor ? i * kRowLength + column : column * rowCount + i;
        bitmap[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
      }
    }

    RangeEncoder encoder = StartCoding(method);
    // A block without blank rows has 512 of them, one more than nine bits can hold. With none
    // left, both streams are empty and the decoder's 0xFF fill is the block.
    encoder.EncodeBits(static_cast<uint32_t>(rowCount), 10);
    RowOrderModel model;
    model.Reset();
    int previous = 0;
    for (int i = 0; i < rowCount; ++i) {
      // Adding kRows keeps the value positive before the remainder: from row 500 to row 8 gives
      // 20.
      const int delta = (order.rows[i] - previous + kRows) % kRows;
      previous = order.rows[i];
      for (int g = 0; g < 3; ++g) {
        const int group = (delta >> (3 * g)) & 7;
        encoder.Encode(model.Cumulative(group), model.frequency[group], model.total);
        model.Update(group);
      }
    }
    encoder.EncodeBits(static_cast<uint32_t>(literalCount), 16);
    const LzStream streams[2] = {{literals, literalCount}, {bitmap, bitmapBytes}};
    return FinishCoding(encoder, streams, 2, thorough);
  }

  // The order of the rows that are not all 0xFF: each next row is the one
  // closest to the row before (the first blank row, or row 0, to start).
  const RowOrder& OrdMakeOrder(const uint8_t* rows, RowOrder& order) {
    // The search below compares each chosen row with all remaining ones, so the result is kept for
    // the second method that uses the same rows.
    if (order.computed) return order;
    std::array<uint16_t, kRows> remaining;
    int remainingCount = 0;
    int reference = -1;
    for (int r = 0; r < kRows; ++r) {
      if (!RowIsBlank(rows + r * kRowLength)) remaining[remainingCount++] = static_cast<uint16_t>(r);
      else if (reference < 0) reference = r;
    }
    // Without a blank row, row 0 is compared with itself, differs in 0 bytes and so comes first.
    if (reference < 0) reference = 0;
    const uint8_t* referenceRow = rows + reference * kRowLength;
    order.count = 0;
    while (remainingCount > 0) {
      int best = 0;
      int bestDifference = INT_MAX;
      // An identical row ends the search, as no difference can be smaller.
      for (int i = 0; i < remainingCount && bestDifference > 0; ++i) {
        const int difference = RowDifference(referenceRow, rows + remaining[i] * kRowLength);
        if (difference < bestDifference) best = i, bestDifference = difference;
      }
      const int row = remaining[best];
      // Keep the remaining rows in row order, so that ties go to the first.
      std::memmove(&remaining[best], &remaining[best + 1], sizeof(uint16_t) * (remainingCount - best - 1));
      --remainingCount;
      order.rows[order.count++] = static_cast<uint16_t>(row);
      referenceRow = rows + row * kRowLength;
    }
    order.computed = true;
    return order;
  }

  uint8_t coded_[kJarCodedBufferSize];  // U2
  uint8_t stream_[kJarBlockSize];       // InBuff
  // Method 4 uses one half for literals and one for flags; the row methods keep the bitmap here
  // when coding and the unflipped-back rows when decoding.
  uint8_t work_[2 * kJarBlockSize];     // U1
  uint8_t flipped_[kJarBlockSize];
  RowOrder rowOrder_[2];                // OrdOrd, OrdNum: the block and its transposed form
  uint8_t specChar_[4] = {};            // SpecChar, entries 1..3
};

JarCodec& Codec() {
  // The codec is built on first use and lives until the process ends, so the pointer from
  // JacCodedBuffer stays valid while its contents change with each coding.
  static JarCodec codec;
  return codec;
}

}  // namespace

uint8_t* JacCodedBuffer() { return Codec().coded(); }

int JacDecode(int length, uint8_t* out) { return Codec().Decode(length, out); }

int JacEncode(const uint8_t* block, int flags) { return Codec().Encode(block, flags); }
