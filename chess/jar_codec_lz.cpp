// LZ streams of the jar block codec: the token decoder and the two match
// choosers of the coder (fast: greedy with one step of look-ahead; thorough:
// priced by the current models).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "jar_codec.h"
#include "jar_codec_lz.h"

namespace {

// ---------------------------------------------------------------------------
// Decoding.

int DecodeKind(RangeDecoder& decoder, StreamModels& models) {
  uint32_t cumulative = 0;
  // Find cannot fail here: Target is below the total, and the total is the sum of the frequencies.
  const int kind = models.kind.Find(decoder.Target(models.kind.total), &cumulative);
  decoder.Consume(cumulative, models.kind.frequency[kind]);
  models.kind.Update(kind);
  return kind;
}

uint8_t DecodeNewLiteral(RangeDecoder& decoder, StreamModels& models) {
  if (models.unseen.count == 0) JacFail("ChrGet: no new value left");
  // Unused values are equally likely, so each place has frequency 1 out of the number left.
  const uint32_t place = decoder.Target(static_cast<uint32_t>(models.unseen.count));
  decoder.Consume(place, 1);
  const uint8_t value = models.unseen.codeToValue[place];
  // Remove moves the last value into the freed place. The coder does the same at the same point,
  // which keeps the places in both lists equal.
  models.unseen.Remove(value);
  models.seen.Add(value);
  return value;
}

uint8_t DecodeKnownLiteral(RangeDecoder& decoder, StreamModels& models) {
  uint32_t cumulative = 0;
  // A known literal before any new one fails in Target, because the tree's total is still 0.
  const int value = models.seen.Find(decoder.Target(models.seen.Total()), &cumulative);
  decoder.Consume(cumulative, models.seen.CountOf(value));
  models.seen.Add(value);
  return static_cast<uint8_t>(value);
}

int DecodeLength(RangeDecoder& decoder, StreamModels& models) {
  uint32_t cumulative = 0;
  const int code = models.length.Find(decoder.Target(models.length.total), &cumulative);
  if (code < 0) JacFail("LenGet: BUG");
  decoder.Consume(cumulative, models.length.frequency[code]);
  models.length.Update(code);
  // Codes from 16 up cover eight lengths each: code 18 with extra 3 is 18 + 2 * 8 + 3 = 37.
  const int extra = code >= 16 ? static_cast<int>(decoder.DecodeBits(3)) : 0;
  return LengthOfCode(code, extra);
}

int DecodeDistance(RangeDecoder& decoder, StreamModels& models) {
  uint32_t cumulative = 0;
  const int bits = models.distance.Find(decoder.Target(models.distance.total), &cumulative);
  if (bits < 0) JacFail("PosGet: BUG");
  decoder.Consume(cumulative, models.distance.frequency[bits]);
  models.distance.Update(bits);
  if (bits < 2) return bits;
  // The class implies the top bit, so only the bits below it are read: class 5 with extra 9 is 16
  // + 9 = 25.
  return (1 << (bits - 1)) + static_cast<int>(decoder.DecodeBits(bits - 1));
}

// ---------------------------------------------------------------------------
// Coding.

constexpr uint16_t kNoPosition = 0xFFFF;
constexpr int kHashSize = 1 << 14;
constexpr int kFastTries = 12;
constexpr int kThoroughTries = 120;
constexpr int kFarLengthThree = 1024;

// log2(i) in millionths of a bit, for the totals and frequencies the models
// can reach (all below 1,024).
class CostTable {
 public:
  CostTable() {
    for (int i = 1; i < 1024; ++i) log_[i] = static_cast<int64_t>(std::llround(std::log2(i) * 1e6));
  }
  int64_t operator()(uint32_t value) const {
    // Zero has no logarithm, and larger values would lie outside the table.
    if (value == 0 || value >= 1024) JacFail("XArcodPut: oor");
    return log_[value];
  }

 private:
  int64_t log_[1024] = {};
};

const CostTable& XArcodLog() {
  static const CostTable table;
  return table;
}

// A match candidate of the thorough coder.
struct MatchCandidate {
  // The initial -1 equals no stream position, so Fill always computes such a slot.
  int position = -1;  // the position it was computed for
  int length = 0;     // 0: no match
  int reference = 0;
  int64_t cost = 0;   // millionths of a bit
};

// The range coder runs on from stream to stream, while Code starts the models and match chains
// afresh for each.
class StreamCoder {
 public:
  StreamCoder(RangeEncoder& encoder, int outputLimit) : encoder_(encoder), outputLimit_(outputLimit) {}

  void Code(const LzStream& stream, bool thorough) {
    data_ = stream.data;
    length_ = stream.length;
    models_.Reset();
    BuildChains();
    if (thorough) CodeThorough();
    else CodeFast();
  }

 private:
  void BuildChains() {
    // Filling with 0xFF bytes makes every 16-bit entry kNoPosition.
    std::memset(head_, 0xFF, sizeof head_);
    for (int p = 0; p < length_; ++p) {
      // The last two positions have no three bytes to hash, so they get no chain and cannot start
      // a match.
      if (p + 2 >= length_) {
        link_[p] = kNoPosition;
        continue;
      }
      const int hash = Hash(p);
      // Links lead only to earlier positions, so although the chains are built for the whole
      // stream in advance, a search from p never sees later data.
      link_[p] = head_[hash];
      head_[hash] = static_cast<uint16_t>(p);
    }
  }
  // The top byte is shifted by 6, so the result has at most 14 bits and stays below kHashSize.
  int Hash(int p) const { return data_[p] ^ (data_[p + 1] << 3) ^ (data_[p + 2] << 6); }

  // The longest earlier copy of the bytes at p, at most cap long; length 0
  // when none reaches 3 bytes.
  MatchCandidate Search(int p, int tries) const {
    MatchCandidate found;
    found.position = p;
    if (p >= length_) return found;
    const int cap = std::min(kMaxMatch, length_ - p);
    if (cap < kMinMatch) return found;
    int best = kMinMatch - 1;
    for (uint16_t q = link_[p]; q != kNoPosition && tries > 0; q = link_[q], --tries) {
      // A longer match must also agree at offset best, so this one comparison skips most useless
      // candidates. The offset stays inside the stream because best is below cap here.
      if (data_[q + best] != data_[p + best]) continue;
      int length = 0;
      while (length < cap && data_[q + length] == data_[p + length]) ++length;
      // The chain runs from near to far, so the strict comparison keeps the nearest of equally
      // long matches.
      if (length > best) {
        best = length;
        found.length = length;
        found.reference = q;
        if (length >= cap) break;
      }
    }
    return found;
  }

  void CodeFast() {
    MatchCandidate ahead;
    int p = 0;
    while (p < length_) {
      const MatchCandidate here = ahead.position == p ? ahead : Search(p, kFastTries);
      // A three-byte match more than 1,024 back is treated as no match.
      if (here.length < kMinMatch || (here.length == kMinMatch && p - here.reference > kFarLengthThree)) {
        PutLiteral(p++);
        continue;
      }
      ahead = Search(p + 1, kFastTries);
      // A longer match one byte on is worth a literal now; the next round reuses ahead instead of
      // searching again.
      if (ahead.length > here.length) {
        PutLiteral(p++);
      } else {
        PutMatch(p, here);
        p += here.length;
      }
    }
  }

  void CodeThorough() {
    MatchCandidate slot[3];
    int p = 0;
    while (p < length_) {
      for (int i = 0; i < 3; ++i) Fill(slot[i], p + i);
      if (PreferLiteral(p, slot)) {
        PutLiteral(p++);
        // The slots move along with p, so only one new search is needed after a literal. Their
        // costs are kept as computed, although the models have changed slightly since.
        slot[0] = slot[1];
        slot[1] = slot[2];
        slot[2] = MatchCandidate();
      } else {
        PutMatch(p, slot[0]);
        p += slot[0].length;
      }
    }
  }

  void Fill(MatchCandidate& slot, int p) {
    if (slot.position == p) return;
    slot = Search(p, kThoroughTries);
    if (slot.length > 0) slot.cost = MatchCost(p, slot);
  }

  bool PreferLiteral(int p, const MatchCandidate* slot) const {
    const MatchCandidate& here = slot[0];
    if (here.length == 0) return true;
    // Costs are compared per byte covered. A match of 3 bytes for 15 bits costs 5 a byte; a
    // literal of 6 bits and then 6 bytes for 15 bits cost 21 / 7 = 3, so the literal wins.
    const int64_t rate = here.cost / here.length;
    const int64_t first = LiteralCost(data_[p]);
    if (slot[1].length > 0 && (first + slot[1].cost) / (slot[1].length + 1) < rate) return true;
    if (slot[2].length > 0 &&
        (first + LiteralCost(data_[p + 1]) + slot[2].cost) / (slot[2].length + 2) < rate)
      return true;
    int64_t literals = 0;
    // Last, the match must beat coding its bytes one by one, all priced with the models as they
    // are now.
    for (int i = 0; i < here.length; ++i) {
      literals += LiteralCost(data_[p + i]);
      if (literals >= here.cost) return false;
    }
    return true;
  }

  // Estimated cost of coding a byte as a literal now (XChrPut).
  int64_t LiteralCost(uint8_t value) const {
    const CostTable& log = XArcodLog();
    const TokenKindModel& kind = models_.kind;
    // Halving rounds up, so a used value never falls back to 0, and a count of 0 means that the
    // value is still in the unseen list.
    if (models_.seen.CountOf(value) == 0)
      return log(kind.total) - log(kind.frequency[kNewLiteral]) + log(static_cast<uint32_t>(models_.unseen.count));
    return log(kind.total) - log(kind.frequency[kKnownLiteral]) + log(models_.seen.Total()) -
           log(models_.seen.CountOf(value));
  }

  int64_t MatchCost(int p, const MatchCandidate& match) const {
    const CostTable& log = XArcodLog();
    const LengthCode length = LengthCodeOf(match.length);
    const int bits = DistanceClassOf(static_cast<uint32_t>(p - match.reference - 1));
    int64_t cost = log(models_.kind.total) - log(models_.kind.frequency[kMatch]);
    cost += log(models_.length.total) - log(models_.length.frequency[length.code]);
    if (length.code >= 16) cost += 3000000;
    cost += log(models_.distance.total) - log(models_.distance.frequency[bits]);
    if (bits >= 2) cost += (bits - 1) * int64_t{1000000};
    return cost;
  }

  void PutKind(int kind) {
    encoder_.Encode(models_.kind.Cumulative(kind), models_.kind.frequency[kind], models_.kind.total);
    models_.kind.Update(kind);
  }

  void PutLiteral(int p) {
    const uint8_t value = data_[p];
    if (models_.seen.CountOf(value) == 0) {
      PutKind(kNewLiteral);
      // The place must be coded before Remove changes the list.
      encoder_.Encode(models_.unseen.valueToCode[value], 1, static_cast<uint32_t>(models_.unseen.count));
      models_.unseen.Remove(value);
    } else {
      PutKind(kKnownLiteral);
      encoder_.Encode(models_.seen.Cumulative(value), models_.seen.CountOf(value), models_.seen.Total());
    }
    // Both kinds of literal are counted, as in the decoder; bytes covered by matches are not.
    models_.seen.Add(value);
    CheckRoom();
  }

  void PutMatch(int p, const MatchCandidate& match) {
    PutKind(kMatch);
    LenPut(match.length);
    // The distance is stored less one, so 0 means the byte just before p.
    PosPut(p - match.reference - 1);
    CheckRoom();
  }

  void LenPut(int length) {
    if (length < kMinMatch || length > kMaxMatch) JacFail("LenPut: BUG");
    const LengthCode code = LengthCodeOf(length);
    encoder_.Encode(models_.length.Cumulative(code.code), models_.length.frequency[code.code], models_.length.total);
    models_.length.Update(code.code);
    if (code.code >= 16) encoder_.EncodeBits(static_cast<uint32_t>(code.extra), 3);
  }

  void PosPut(int distance) {
    if (distance < 0 || distance > 65535) JacFail("PosPut: back oor");
    const int bits = DistanceClassOf(static_cast<uint32_t>(distance));
    encoder_.Encode(models_.distance.Cumulative(bits), models_.distance.frequency[bits], models_.distance.total);
    models_.distance.Update(bits);
    if (bits >= 2) encoder_.EncodeBits(static_cast<uint32_t>(distance - (1 << (bits - 1))), bits - 1);
  }

  void CheckRoom() const {
    // The check follows each token, so a hopeless attempt stops early.
    if (encoder_.position() > outputLimit_) throw JacOverflow();
  }

  RangeEncoder& encoder_;
  int outputLimit_;
  const uint8_t* data_ = nullptr;
  int length_ = 0;
  StreamModels models_;
  uint16_t head_[kHashSize];
  uint16_t link_[kJarBlockSize];
};

}  // namespace

void RepDecode(RangeDecoder& decoder, uint8_t* out, int length) {
  StreamModels models;
  models.Reset();
  int p = 0;
  // Streams have no end token; the caller must know the length from the method header.
  while (p < length) {
    switch (DecodeKind(decoder, models)) {
      case kNewLiteral: out[p++] = DecodeNewLiteral(decoder, models); break;
      case kKnownLiteral: out[p++] = DecodeKnownLiteral(decoder, models); break;
      default: {
        const int copy = DecodeLength(decoder, models);
        const int reference = p - DecodeDistance(decoder, models) - 1;
        if (reference < 0) JacFail("RepDecode: copy before the stream");
        if (copy > length - p) JacFail("RepDecode: BUG");
        // The copy must go byte by byte, because it may overlap its own output: with reference p -
        // 1 it repeats the last byte copy times.
        for (int i = 0; i < copy; ++i, ++p) out[p] = out[reference + i];
      }
    }
  }
}

void RepSendAll(RangeEncoder& encoder, const LzStream* streams, int count, bool thorough, int outputLimit) {
  // The coder object holds about 96 KB of hash heads and links on the stack, shared by the streams
  // of one block.
  StreamCoder coder(encoder, outputLimit);
  for (int i = 0; i < count; ++i) coder.Code(streams[i], thorough);
}
