// Inside the jar block codec: the range coder and the adaptive models of one
// LZ stream. Shared by the stream coder, the method coders and their tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// Raised after the reason has been written to the last-error text; the
// codec's entry point answers 0.
struct JacFailure {};

// The coded output passed the room of a stored block: the method falls back
// to storing the block.
struct JacOverflow {};

[[noreturn]] void JacFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

constexpr uint32_t kRangeTop = 1u << 24;

// Range coder, coding side. The output starts after the method byte; bytes
// past the buffer's capacity are counted but not stored, so a coder that
// overruns is noticed by its caller through position().
class RangeEncoder {
 public:
  RangeEncoder(uint8_t* buffer, int start, int capacity)
      : buffer_(buffer), start_(start), position_(start), capacity_(capacity) {}

  void Encode(uint32_t cumulative, uint32_t frequency, uint32_t total) {
    const uint32_t r = range_ / total;
    Add(r * cumulative);
    range_ = r * frequency;
    Normalise();
  }
  // A value of a fixed number of bits (1 to 16).
  void EncodeBits(uint32_t value, int bits) {
    if (value >> bits) JacFail("ArcodRaw: bits %2d  val 0x%08X", bits, value);
    const uint32_t r = range_ >> bits;
    Add(value * r);
    range_ = r;
    Normalise();
  }
  void Finish() { Put(static_cast<uint8_t>(low_ >> 24)); }
  int position() const { return position_; }

 private:
  void Add(uint32_t amount) {
    const uint32_t before = low_;
    low_ += amount;
    if (low_ < before) Carry();
  }
  void Carry() {
    for (int i = position_ - 1; i >= start_; --i) {
      if (i < capacity_ && ++buffer_[i] != 0) return;
    }
  }
  void Normalise() {
    while (range_ < kRangeTop) {
      Put(static_cast<uint8_t>(low_ >> 24));
      low_ <<= 8;
      range_ <<= 8;
    }
  }
  void Put(uint8_t byte) {
    if (position_ < capacity_) buffer_[position_] = byte;
    ++position_;
  }

  uint8_t* buffer_;
  int start_;
  int position_;
  int capacity_;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFF00u;
};

// Range coder, decoding side. Input bytes past the coded length read as
// 0xFF. Every decoded symbol is checked against its total, so damaged data
// is rejected rather than followed.
class RangeDecoder {
 public:
  RangeDecoder(const uint8_t* input, int length, int start) : input_(input), length_(length), position_(start) {
    for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | NextByte();
  }

  // The scaled target of a symbol coded with this total; Consume finishes
  // the symbol once its cumulative frequency and frequency are known.
  uint32_t Target(uint32_t total) {
    if (total == 0) JacFail("ArcodGet: empty model");
    step_ = range_ / total;
    const uint32_t target = code_ / step_;
    if (target >= total) JacFail("ArcodGet: bad code");
    return target;
  }
  void Consume(uint32_t cumulative, uint32_t frequency) {
    code_ -= step_ * cumulative;
    range_ = step_ * frequency;
    Normalise();
  }
  uint32_t DecodeBits(int bits) {
    const uint32_t r = range_ >> bits;
    const uint32_t value = code_ / r;
    if (value >> bits) JacFail("ArcodRaw: bad code");
    code_ -= value * r;
    range_ = r;
    Normalise();
    return value;
  }

 private:
  uint32_t NextByte() {
    const uint32_t byte = position_ < length_ ? input_[position_] : 0xFFu;
    ++position_;
    return byte;
  }
  void Normalise() {
    while (range_ < kRangeTop) {
      code_ = (code_ << 8) | NextByte();
      range_ <<= 8;
    }
  }

  const uint8_t* input_;
  int length_;
  int position_;
  uint32_t code_ = 0;
  uint32_t range_ = 0xFFFFFF00u;
  uint32_t step_ = 1;
};

// A small adaptive frequency table: every symbol starts at 1, a coded symbol
// gains 3, and the table is halved when its total passes the limit.
template <int kSymbols, int kLimit>
struct FrequencyModel {
  std::array<uint16_t, kSymbols> frequency;
  uint32_t total;

  void Reset() {
    frequency.fill(1);
    total = kSymbols;
  }
  uint32_t Cumulative(int symbol) const {
    uint32_t sum = 0;
    for (int i = 0; i < symbol; ++i) sum += frequency[i];
    return sum;
  }
  // The symbol whose interval holds the target, or -1 when none does.
  int Find(uint32_t target, uint32_t* cumulative) const {
    uint32_t sum = 0;
    for (int s = 0; s < kSymbols; ++s) {
      if (sum + frequency[s] > target) {
        *cumulative = sum;
        return s;
      }
      sum += frequency[s];
    }
    return -1;
  }
  void Update(int symbol) {
    frequency[symbol] += 3;
    total += 3;
    if (total > kLimit) {
      total = 0;
      for (auto& f : frequency) {
        f = static_cast<uint16_t>((f + 1) / 2);
        total += f;
      }
    }
  }
};

using TokenKindModel = FrequencyModel<3, 420>;      // new literal, known literal, match
using MatchLengthModel = FrequencyModel<32, 940>;   // length codes
using DistanceClassModel = FrequencyModel<17, 400>; // significant bits of the distance

enum TokenKind : int { kNewLiteral = 0, kKnownLiteral = 1, kMatch = 2 };

// The byte values a stream has not used yet, coded by their place in a list
// that loses each value once it has been used.
struct NewLiteralList {
  std::array<uint8_t, 256> codeToValue;  // CCodToNew
  std::array<uint8_t, 256> valueToCode;  // CNewToCod
  int count;                             // CNewTop

  void Reset() {
    for (int i = 0; i < 256; ++i) codeToValue[i] = valueToCode[i] = static_cast<uint8_t>(i);
    count = 256;
  }
  void Remove(uint8_t value) {
    const uint8_t place = valueToCode[value];
    const uint8_t last = codeToValue[count - 1];
    codeToValue[place] = last;
    valueToCode[last] = place;
    --count;
  }
};

// Counts of the byte values a stream has used, as a sum tree: node n holds
// nodes 2n and 2n + 1, leaves 256..511 are the values, node 1 the total.
struct LiteralTree {
  std::array<uint16_t, 512> count;

  void Reset() { count.fill(0); }
  uint32_t Total() const { return count[1]; }
  uint32_t CountOf(int value) const { return count[256 + value]; }
  uint32_t Cumulative(int value) const {
    uint32_t sum = 0;
    for (int node = 256 + value; node > 1; node >>= 1)
      if (node & 1) sum += count[node - 1];
    return sum;
  }
  // The value whose interval holds the target (target < total).
  int Find(uint32_t target, uint32_t* cumulative) const {
    int node = 1;
    uint32_t sum = 0;
    for (int level = 0; level < 8; ++level) {
      node *= 2;
      if (target >= count[node]) {
        target -= count[node];
        sum += count[node];
        ++node;
      }
    }
    *cumulative = sum;
    return node - 256;
  }
  void Add(int value) {
    for (int node = 256 + value; node >= 1; node >>= 1) ++count[node];
    if (count[1] > 1000) Halve();
  }

 private:
  void Halve() {
    for (int node = 256; node < 512; ++node) count[node] = static_cast<uint16_t>((count[node] + 1) / 2);
    for (int node = 255; node >= 1; --node) count[node] = static_cast<uint16_t>(count[2 * node] + count[2 * node + 1]);
  }
};

// All models of one LZ stream, reset at the stream's start.
struct StreamModels {
  TokenKindModel kind;
  NewLiteralList unseen;
  LiteralTree seen;
  MatchLengthModel length;
  DistanceClassModel distance;

  void Reset() {
    kind.Reset();
    unseen.Reset();
    seen.Reset();
    length.Reset();
    distance.Reset();
  }
};

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 146;

// The length code of a match length and its extra bits (3 bits for codes 16
// and up).
struct LengthCode {
  int code;
  int extra;
};
inline LengthCode LengthCodeOf(int length) {
  if (length <= 17) return {length - 3, 0};
  if (length == kMaxMatch) return {15, 0};
  return {16 + (length - 18) / 8, (length - 18) % 8};
}
inline int LengthOfCode(int code, int extra) {
  if (code < 15) return code + 3;
  if (code == 15) return kMaxMatch;
  return 18 + (code - 16) * 8 + extra;
}

// The distance class: the number of significant bits of the distance.
inline int DistanceClassOf(uint32_t distance) {
  int bits = 0;
  while (distance >> bits) ++bits;
  return bits;
}
