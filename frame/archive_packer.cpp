/*
 * Packs files into the item formats the decoders read and lays them out as an index and one data
 * block. PackFile picks a coding by its flags and the file name, calls Implode or EncodeAdpcm, and
 * leaves the item raw when neither applies; WriteArchive then sorts the finished items and records
 * where the bytes of each one start. Implode finds earlier matches through chains of positions and
 * sends flags, codes and extra bits through one BitWriter. EncodeAdpcm carries a predicted sample
 * and a step index from one sample to the next, so its codes make sense just in sequence.
 */
#include "archive_packer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "archive_decoders.h"
#include "implode_codes.h"

namespace archivepack {

namespace {

constexpr int kHashBits = 16;
constexpr int kLongestChain = 96;
constexpr int kShortMatchReach = 256;  // a 2-byte match reaches back this far at most
constexpr std::size_t kIndexHeaderBytes = 32;
constexpr std::size_t kIndexItemBytes = 80;
constexpr std::size_t kNameBytes = 64;

// Bits gathered first bit lowest, as the decoder takes them.
class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}
  // The value must have no bits at or above count, since they would mix with whatever is put next.
  // At most 7 bits wait between calls.
  void Put(std::uint32_t value, int count) {
    buffer_ |= value << bits_;
    bits_ += count;
    while (bits_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  template <int Symbols>
  void PutCode(const implode::Code<Symbols>& code, int symbol) {
    // Codes go out from their highest bit down and inverted, while the plain numbers given to Put
    // go lowest bit first: a 3-bit code 101 is sent as 0, 1, 0.
    for (int bit = code.length[symbol] - 1; bit >= 0; --bit) Put(((code.code[symbol] >> bit) & 1) ^ 1, 1);
  }
  void Finish() {
    if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
    buffer_ = 0;
    bits_ = 0;
  }

 private:
  Bytes& out_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

int LengthSymbol(int length) {
  for (int symbol = implode::kLengthSymbols - 1; symbol >= 0; --symbol) {
    const int base = implode::kLengthBase[symbol];
    if (length >= base && length < base + (1 << implode::kLengthExtraBits[symbol])) return symbol;
  }
  return 0;
}

// Writes the flag 1 of a pair, the symbol's code, then the distance from the symbol's base in its
// extra bits. The end code is written here too, as a length with no distance after it.
void PutLength(BitWriter& bits, int length) {
  const int symbol = LengthSymbol(length);
  bits.Put(1, 1);
  bits.PutCode(implode::kLengthCode, symbol);
  bits.Put(static_cast<std::uint32_t>(length - implode::kLengthBase[symbol]), implode::kLengthExtraBits[symbol]);
}

// The result is both the stream's dictionary byte and the number of low distance bits. Sizes in
// between round up: 1,500 gives 5, a window of 64 << 5 = 2,048 bytes.
int DictionaryBits(int dictionaryBytes) { return dictionaryBytes <= 1024 ? 4 : dictionaryBytes <= 2048 ? 5 : 6; }

// The two bytes themselves are the 16-bit key, so the positions on one chain share exactly these
// bytes. The caller keeps at + 1 inside the data.
std::uint32_t Hash(const Bytes& bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(bytes[at]) << 8) | bytes[at + 1];
}

// The longest earlier match at `at` within the window: its length (0 when
// none worth coding) and distance.
struct Match {
  int length = 0;
  std::size_t distance = 0;
};

Match FindMatch(const Bytes& bytes, std::size_t at, const std::vector<std::int64_t>& previous, std::int64_t head,
                std::size_t window) {
  Match best;
  const std::size_t most = std::min<std::size_t>(implode::kLongestMatch, bytes.size() - at);
  int chain = kLongestChain;
  // The chain runs from the newest position to the oldest, so the first candidate beyond the
  // window ends the search, and the strict comparison below keeps the nearest of equally long
  // matches.
  for (std::int64_t candidate = head; candidate >= 0 && chain-- > 0;
       candidate = previous[static_cast<std::size_t>(candidate)]) {
    const std::size_t distance = at - static_cast<std::size_t>(candidate);
    if (distance > window) break;
    // A match may run on past `at` into the bytes being coded: distance 1 with a long length
    // repeats one byte.
    std::size_t length = 0;
    while (length < most && bytes[static_cast<std::size_t>(candidate) + length] == bytes[at + length]) ++length;
    if (length == 2 && distance > kShortMatchReach) continue;
    if (static_cast<int>(length) > best.length) {
      best.length = static_cast<int>(length);
      best.distance = distance;
      if (length == most) break;
    }
  }
  if (best.length < 2) best.length = 0;
  return best;
}

void PutAdpcmByte(Bytes& out, int high, int low) { out.push_back(static_cast<std::uint8_t>((high << 4) | low)); }

// The code of one sample, the state moved exactly as the decoder moves it.
int EncodeSample(int sample, int& predicted, int& index) {
  const int step = kAdpcmStepTable[index];
  int difference = sample - predicted;
  int code = 0;
  if (difference < 0) {
    code = 8;
    difference = -difference;
  }
  // The bits 4, 2 and 1 stand for the step, its half and its quarter, taken while they fit. From
  // prediction 0 and index 0 (step 7), sample 10 takes 7 and then 3: code 6.
  int part = step;
  for (int bit = 4; bit > 0; bit >>= 1) {
    if (difference >= part) {
      code |= bit;
      difference -= part;
    }
    part >>= 1;
  }
  // The prediction moves by what the code says, not to the true sample, so coding errors do not
  // build up. In the example 0 + 7 + 3 makes it 10, and the index rises to 6.
  int decoded = step >> 3;
  if ((code & 4) != 0) decoded += step;
  if ((code & 2) != 0) decoded += step >> 1;
  if ((code & 1) != 0) decoded += step >> 2;
  predicted = std::clamp(predicted + ((code & 8) != 0 ? -decoded : decoded), -32768, 32767);
  index = std::clamp(index + kAdpcmIndexTable[code], 0, 88);
  return code;
}

std::uint32_t Little32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint16_t Little16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutLittle32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Just the name is lowered, so the suffix has to be given in lower case.
bool EndsWith(const std::string& name, const char* suffix) {
  const std::string lowered = Lowered(name);
  const std::size_t length = std::strlen(suffix);
  return lowered.size() >= length && lowered.compare(lowered.size() - length, length, suffix) == 0;
}

void SetTag(PackedItem& item, const char* tag) { std::memcpy(item.tag, tag, 4); }

}  // namespace

Bytes Implode(const Bytes& bytes, bool codedLiterals, int dictionaryBytes) {
  const int dictionaryBits = DictionaryBits(dictionaryBytes);
  const std::size_t window = std::size_t{64} << dictionaryBits;
  Bytes out{static_cast<std::uint8_t>(codedLiterals ? 1 : 0), static_cast<std::uint8_t>(dictionaryBits)};
  BitWriter bits(out);
  std::vector<std::int64_t> heads(std::size_t{1} << kHashBits, -1);
  std::vector<std::int64_t> previous(bytes.size(), -1);
  // Puts a position at the head of its chain; the last byte starts no pair and is left out. A
  // position is remembered after its own search, or it would match itself at distance 0.
  auto remember = [&](std::size_t at) {
    if (at + 1 >= bytes.size()) return;
    const std::uint32_t hash = Hash(bytes, at);
    previous[at] = heads[hash];
    heads[hash] = static_cast<std::int64_t>(at);
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Match match = at + 1 < bytes.size() ? FindMatch(bytes, at, previous, heads[Hash(bytes, at)], window) : Match{};
    if (match.length == 0) {
      bits.Put(0, 1);
      if (codedLiterals) {
        bits.PutCode(implode::kLiteralCode, bytes[at]);
      } else {
        bits.Put(bytes[at], 8);
      }
      remember(at++);
      continue;
    }
    PutLength(bits, match.length);
    // With 6 dictionary bits, a longer match at distance 300 sends symbol 299 >> 6 = 4 and the low
    // bits 43. A 2-byte match at its farthest, 256, gives 255 >> 2 = 63, the same top symbol as
    // 4,095 >> 6.
    const int shift = match.length == 2 ? 2 : dictionaryBits;
    const std::size_t distance = match.distance - 1;
    bits.PutCode(implode::kDistanceCode, static_cast<int>(distance >> shift));
    bits.Put(static_cast<std::uint32_t>(distance & ((std::size_t{1} << shift) - 1)), shift);
    // Positions inside the match are chained as well, so later matches can start in the middle of
    // it.
    for (int i = 0; i < match.length; ++i) remember(at++);
  }
  PutLength(bits, implode::kEndLength);
  bits.Finish();
  return out;
}

Bytes EncodeAdpcm(const Bytes& samples) {
  Bytes out;
  out.reserve(samples.size() / 4 + kAdpcmTrailingBytes + 1);
  int predicted = 0;
  int index = 0;
  const std::size_t count = samples.size() / 2;
  for (std::size_t i = 0; i < count; i += 2) {
    const int high = EncodeSample(static_cast<std::int16_t>(Little16(samples, 2 * i)), predicted, index);
    const int low =
        i + 1 < count ? EncodeSample(static_cast<std::int16_t>(Little16(samples, 2 * i + 2)), predicted, index) : 0;
    PutAdpcmByte(out, high, low);
  }
  out.insert(out.end(), kAdpcmTrailingBytes, 0);
  return out;
}

bool WaveSamples(const Bytes& wave, Bytes& samples) {
  if (wave.size() < 12 || std::memcmp(wave.data(), "RIFF", 4) != 0 || std::memcmp(&wave[8], "WAVE", 4) != 0) {
    return false;
  }
  bool pcm16Mono = false;
  std::size_t at = 12;
  while (at + 8 <= wave.size()) {
    const std::uint32_t size = Little32(wave, at + 4);
    const std::size_t body = at + 8;
    if (size > wave.size() - body) return false;
    if (std::memcmp(&wave[at], "fmt ", 4) == 0 && size >= 16) {
      pcm16Mono = Little16(wave, body) == 1 && Little16(wave, body + 2) == 1 && Little16(wave, body + 14) == 16;
    } else if (std::memcmp(&wave[at], "data", 4) == 0) {
      // The format chunk has to come before the samples; data met first rejects the file.
      if (!pcm16Mono) return false;
      samples.assign(wave.begin() + static_cast<std::ptrdiff_t>(body),
                     wave.begin() + static_cast<std::ptrdiff_t>(body + size));
      return true;
    }
    // RIFF chunks of odd size are followed by a padding byte, so a size of 5 moves on by 6.
    at = body + size + (size & 1);
  }
  return false;
}

PackedItem PackFile(const std::string& name, const Bytes& contents, bool implode, bool adpcm) {
  PackedItem item{name, {0, 0, 0, 0}, static_cast<std::uint32_t>(contents.size()), contents};
  Bytes samples;
  const bool rawSamples = EndsWith(name, ".raw") && contents.size() % 2 == 0;
  if (adpcm && rawSamples) samples = contents;
  // A wave that WaveSamples rejects falls through, and can still be imploded or stay raw.
  if (adpcm && (rawSamples || (EndsWith(name, ".wav") && WaveSamples(contents, samples)))) {
    SetTag(item, "ADPC");
    item.stored = EncodeAdpcm(samples);
    // Each code byte yields two samples, 4 bytes. Three samples (6 bytes) make 2 code bytes and so
    // 8, which the next line cuts to 6 to leave out the padding sample.
    item.unpackedSize = static_cast<std::uint32_t>(4 * (item.stored.size() - kAdpcmTrailingBytes));
    item.unpackedSize = std::min<std::uint32_t>(item.unpackedSize, static_cast<std::uint32_t>(samples.size()));
  } else if (EndsWith(name, ".mp3")) {
    SetTag(item, "MP3 ");
  } else if (implode) {
    SetTag(item, "PKZP");
    item.stored = Implode(contents);
  }
  return item;
}

ArchiveBytes WriteArchive(std::vector<PackedItem> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const PackedItem& a, const PackedItem& b) { return Lowered(a.name) < Lowered(b.name); });
  ArchiveBytes archive;
  archive.index.assign(kIndexHeaderBytes + kIndexItemBytes * items.size(), 0);
  PutLittle32(archive.index, 0, kIndexHeaderBytes);
  PutLittle32(archive.index, 20, static_cast<std::uint32_t>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t at = kIndexHeaderBytes + kIndexItemBytes * i;
    // At most 63 bytes go into the zero-filled record, so the name field keeps a closing zero.
    std::memcpy(&archive.index[at], items[i].name.data(), std::min(items[i].name.size(), kNameBytes - 1));
    std::memcpy(&archive.index[at + 64], items[i].tag, 4);
    // The offset is the data size before this item is appended, so it has to be taken before the
    // insert: stored sizes 100 and 50 give offsets 0 and 100.
    PutLittle32(archive.index, at + 68, static_cast<std::uint32_t>(archive.data.size()));
    PutLittle32(archive.index, at + 72, items[i].unpackedSize);
    PutLittle32(archive.index, at + 76, static_cast<std::uint32_t>(items[i].stored.size()));
    archive.data.insert(archive.data.end(), items[i].stored.begin(), items[i].stored.end());
  }
  return archive;
}

}  // namespace archivepack
