/*
 * Unpacks archive items stored as PKWARE implode data or as 4-bit ADPCM sound. For implode,
 * decompressPKZIP allocates the block and calls explode, which wraps the read and write functions
 * for blast; decomp then pulls packed bytes through explodeRead and pushes out windows of text
 * through explodeWrite. For ADPCM, DecompressADPCM_RAM works through the source in chunks and
 * carries the predictor from one to the next. Both paths give the caller a block from
 * memAlloc_rel. Decoder state and buffers are static, so only one decode of a kind may run at a
 * time.
 */
#include "archive_decoders.h"

#include <algorithm>
#include <cstring>

#include "WinDialogs.h"
#include "game_memory.h"
#include "implode_codes.h"
#include "win_main.h"

// Codes 0 to 3 lower the step index and 4 to 7 raise it. The second half repeats the first because
// bit 8 is only the sign.
const int kAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// Valid indices are 0 to 88, which DecodeNibble's clamp guarantees.
const int kAdpcmStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

namespace {

ArchiveMessageHandler gMessageHandler = nullptr;

// ---------------------------------------------------------------------------
// Implode decoding

struct BlastState {
  BlastInput input;
  void* inputParameter;
  // Points into the buffer of the input function, with `left` bytes still unread there.
  unsigned char* in;
  unsigned left;
  // Holds bits read but not yet used, the next one lowest. With at most 8 asked for at a time, it
  // never holds more than 15.
  std::uint32_t bitBuffer;
  int bitCount;
  bool inputEnded;
  BlastOutput output;
  void* outputParameter;
  unsigned next;
  // True until the first flush. Until then nothing lies behind the window's start, so a distance
  // may not reach past `next`.
  bool firstWindow;
  unsigned char window[implode::kWindowBytes];
};

// The next `need` bits (at most 8), first bit lowest; 0 once the input has
// ended (inputEnded set).
int Bits(BlastState& s, int need) {
  while (s.bitCount < need) {
    if (s.left == 0) {
      s.left = s.input(s.inputParameter, &s.in);
      if (s.left == 0) {
        s.inputEnded = true;
        return 0;
      }
    }
    // New bytes go above the bits still held. With 1 bit left and 3 wanted, a byte is added at bit
    // 1, making 9; 3 are taken and 6 remain.
    s.bitBuffer |= static_cast<std::uint32_t>(*s.in++) << s.bitCount;
    --s.left;
    s.bitCount += 8;
  }
  const int value = static_cast<int>(s.bitBuffer & ((1u << need) - 1));
  s.bitBuffer >>= need;
  s.bitCount -= need;
  return value;
}

// The next symbol of the code; 0 once the input has ended.
template <int Symbols>
int Decode(BlastState& s, const implode::Code<Symbols>& code) {
  int value = 0;
  int first = 0;
  int index = 0;
  for (int len = 1; len <= implode::kMaxCodeBits; ++len) {
    // Codes are stored with their bits inverted. If no code has length 1 and one has length 2, the
    // bits 1, 1 become 0, 0 and give symbol[0] at length 2.
    value |= Bits(s, 1) ^ 1;
    if (s.inputEnded) return 0;
    const int count = code.count[len];
    if (value - first < count) return code.symbol[index + value - first];
    index += count;
    // `first` is the lowest code of the current length and `index` the place of its symbol; both
    // move past this length's codes before the next bit is added.
    first = (first + count) << 1;
    value <<= 1;
  }
  return 0;  // the codes are complete: never reached
}

bool Flush(BlastState& s) {
  if (s.next == 0) return true;
  if (s.output(s.outputParameter, s.window, s.next) != 0) return false;
  // Only the position is reset. The old bytes stay in the window, since later copies may still
  // reach back to them.
  s.next = 0;
  s.firstWindow = false;
  return true;
}

bool Put(BlastState& s, unsigned char byte) {
  s.window[s.next++] = byte;
  // A full window is flushed at once, so `next` is a valid index whenever Put succeeds.
  return s.next < implode::kWindowBytes || Flush(s);
}

int decomp(BlastState& s) {
  // The stream opens with two bytes: whether literals are coded, and how many low distance bits
  // follow a distance symbol.
  const int literalMode = Bits(s, 8);
  const int dictionary = Bits(s, 8);
  if (s.inputEnded) return blastresult::kInputEnded;
  if (literalMode > 1) return blastresult::kBadLiteralMode;
  if (dictionary < 4 || dictionary > 6) return blastresult::kBadDictionarySize;
  for (;;) {
    const bool pair = Bits(s, 1) != 0;
    if (s.inputEnded) return blastresult::kInputEnded;
    if (!pair) {
      const int literal = literalMode != 0 ? Decode(s, implode::kLiteralCode) : Bits(s, 8);
      if (s.inputEnded) return blastresult::kInputEnded;
      if (!Put(s, static_cast<unsigned char>(literal))) return blastresult::kOutputRefused;
      continue;
    }
    const int symbol = Decode(s, implode::kLengthCode);
    int length = implode::kLengthBase[symbol] + Bits(s, implode::kLengthExtraBits[symbol]);
    // One test covers both reads above, because inputEnded stays set once the input has run out.
    if (s.inputEnded) return blastresult::kInputEnded;
    if (length == implode::kEndLength) break;
    // Pairs of length 2 carry just 2 low distance bits. With dictionary 4, symbol 3 and low bits
    // 5, a longer pair has the distance 3 * 16 + 5 + 1 = 54.
    const int shift = length == 2 ? 2 : dictionary;
    unsigned distance = static_cast<unsigned>(Decode(s, implode::kDistanceCode)) << shift;
    distance += static_cast<unsigned>(Bits(s, shift)) + 1;
    if (s.inputEnded) return blastresult::kInputEnded;
    if (s.firstWindow && distance > s.next) return blastresult::kDistanceTooFar;
    for (; length > 0; --length) {
      // Adding the window size first keeps the unsigned subtraction from wrapping. With next 2 and
      // distance 5, the source is 3 bytes before the window's end.
      const unsigned from = (s.next + implode::kWindowBytes - distance) % implode::kWindowBytes;
      // Copying byte by byte lets a pair overlap its own output: distance 1 and length 5 repeat
      // the last byte five times.
      if (!Put(s, s.window[from])) return blastresult::kOutputRefused;
    }
  }
  return Flush(s) ? blastresult::kDone : blastresult::kOutputRefused;
}

// The DCL-style adapter: the caller's functions behind blast's.
struct ExplodeAdapter {
  ExplodeRead read;
  ExplodeWrite write;
  void* parameter;
};

constexpr unsigned kScratchBytes = 4096;
char gPKScratch[kScratchBytes];

unsigned pkware_read(void* record, unsigned char** buffer) {
  auto* adapter = static_cast<ExplodeAdapter*>(record);
  unsigned size = kScratchBytes;
  // A count of 0 tells Bits that the input has ended. The bytes stay valid only until the next
  // read, which reuses the scratch buffer.
  const unsigned count = adapter->read(gPKScratch, &size, adapter->parameter);
  *buffer = reinterpret_cast<unsigned char*>(gPKScratch);
  return count;
}

int pkware_write(void* record, unsigned char* bytes, unsigned length) {
  auto* adapter = static_cast<ExplodeAdapter*>(record);
  adapter->write(reinterpret_cast<char*>(bytes), &length, adapter->parameter);
  // The write function returns nothing, so decoding goes on even when it drops bytes;
  // ExplodeContext records that instead.
  return 0;
}

constexpr std::size_t kWorkAreaBytes = 12596;
constexpr std::uint32_t kOutputSlack = 32;
constexpr unsigned kOkBox = 0x0;

const char* ExplodeFailureText(unsigned result) {
  switch (result) {
    case exploderesult::kInvalidDictionarySize: return "Explode invalid Dictionary size";
    case exploderesult::kInvalidMode: return "Explode invalid Mode";
    case exploderesult::kBadData: return "Explode bad data";
    default: return "Explode abort";
  }
}

// ---------------------------------------------------------------------------
// ADPCM decoding

constexpr std::uint32_t kAdpcmChunkBytes = 500;
constexpr std::uint32_t kAdpcmOutputSlack = 4008;
// Both buffers hold twice what a 500-byte chunk needs: 500 bytes in and 2000 bytes out.
std::uint8_t abuf[1000];
std::uint8_t sbuf[4000];

struct AdpcmState {
  int predicted = 0;
  int index = 0;
};

int DecodeNibble(AdpcmState& state, int& step, int code) {
  // The index moves first, but the difference still uses the old step. From index 0, step 7 and
  // prediction 0, code 5 moves the index to 4, adds 0 + 7 + 1 = 8 and leaves step 11.
  state.index = std::clamp(state.index + kAdpcmIndexTable[code], 0, 88);
  int difference = step >> 3;
  if ((code & 4) != 0) difference += step;
  if ((code & 2) != 0) difference += step >> 1;
  if ((code & 1) != 0) difference += step >> 2;
  state.predicted += (code & 8) != 0 ? -difference : difference;
  state.predicted = std::clamp(state.predicted, -32768, 32767);
  step = kAdpcmStepTable[state.index];
  return state.predicted;
}

// Decodes count bytes of abuf into sbuf: four bytes of samples a byte.
void DecodeChunk(AdpcmState& state, std::uint32_t count) {
  // The step follows from the index, so carrying the index between chunks is enough.
  int step = kAdpcmStepTable[state.index];
  std::uint8_t* out = sbuf;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The high nibble comes first; each becomes one 16-bit sample, stored low byte first.
    for (int code : {abuf[i] >> 4, abuf[i] & 15}) {
      const auto sample = static_cast<std::uint16_t>(DecodeNibble(state, step, code));
      *out++ = static_cast<std::uint8_t>(sample & 0xFF);
      *out++ = static_cast<std::uint8_t>(sample >> 8);
    }
  }
}

}  // namespace

void setArchiveMessageHandler(ArchiveMessageHandler handler) { gMessageHandler = handler; }

void archiveMessage(const char* text, const char* title, unsigned flags) {
  if (gMessageHandler != nullptr) {
    gMessageHandler(text, title);
  } else {
    MessageBoxA(hWndApp, text, title, flags);
  }
}

int blast(BlastInput input, void* inputParameter, BlastOutput output, void* outputParameter) {
  static BlastState state;
  // Clears what an earlier decode left behind, including its unread bits and inputEnded.
  state = BlastState{};
  state.input = input;
  state.inputParameter = inputParameter;
  state.output = output;
  state.outputParameter = outputParameter;
  state.firstWindow = true;
  return decomp(state);
}

unsigned explode(ExplodeRead read, ExplodeWrite write, char* /*workArea*/, void* parameter) {
  ExplodeAdapter adapter{read, write, parameter};
  switch (blast(pkware_read, &adapter, pkware_write, &adapter)) {
    case blastresult::kDone: return exploderesult::kDone;
    case blastresult::kBadDictionarySize: return exploderesult::kInvalidDictionarySize;
    case blastresult::kBadLiteralMode: return exploderesult::kInvalidMode;
    case blastresult::kOutputRefused: return exploderesult::kAbort;
    // Input that ends early and a distance that reaches too far both come out as bad data.
    default: return exploderesult::kBadData;
  }
}

unsigned explodeRead(char* buffer, unsigned* size, void* context) {
  auto* explode = static_cast<ExplodeContext*>(context);
  const unsigned count = std::min(*size, explode->inputLeft);
  if (count == 0) return 0;
  std::memcpy(buffer, explode->input, count);
  explode->input += count;
  explode->inputLeft -= count;
  return count;
}

void explodeWrite(char* bytes, unsigned* count, void* context) {
  auto* explode = static_cast<ExplodeContext*>(context);
  // A damaged stream may decode to more than the block holds: what does
  // not fit is dropped and the item refused afterwards.
  const std::uint32_t room = explode->outputCapacity - std::min(explode->written, explode->outputCapacity);
  // With capacity 132 and 120 written, a piece of 20 keeps 12 bytes, sets overflowed and raises
  // written to 140. The min above then makes the room 0 rather than a wrapped number.
  const std::uint32_t kept = std::min<std::uint32_t>(*count, room);
  if (kept < *count) explode->overflowed = true;
  std::memcpy(explode->output, bytes, kept);
  explode->output += kept;
  // Counts the dropped bytes too, so the total shows the stream's true length.
  explode->written += *count;
}

int decompressPKZIP(const std::uint8_t* stored, std::uint8_t** output, std::uint32_t storedSize,
                    std::uint32_t unpackedSize) {
  char* workArea = static_cast<char*>(memAlloc_rel(kWorkAreaBytes, kGameMemoryFlags));
  if (workArea == nullptr) return pkzipresult::kNoWorkArea;
  const std::uint32_t capacity = unpackedSize + kOutputSlack;
  auto* block = static_cast<std::uint8_t*>(memAlloc_rel(capacity, kGameMemoryFlags));
  *output = block;
  if (block == nullptr) {
    memFree_rel(workArea);
    return pkzipresult::kNoWorkArea;
  }
  ExplodeContext context{block, storedSize, stored, 0, capacity, false};
  const unsigned result = explode(explodeRead, explodeWrite, workArea, &context);
  memFree_rel(workArea);
  // The slack lets a slightly overlong item fit without overflow, so the exact size is checked as
  // well.
  if (result == exploderesult::kDone && context.written == unpackedSize && !context.overflowed) {
    return pkzipresult::kDone;
  }
  if (result == exploderesult::kDone) {
    archiveMessage("Explode size mismatch", "Oops", kOkBox);
  } else {
    archiveMessage(ExplodeFailureText(result), "Uh-Oh!", kOkBox);
  }
  // A damaged item leaves the caller nothing to free: the block goes and the output pointer is
  // nulled.
  memFree_rel(block);
  *output = nullptr;
  return pkzipresult::kDamaged;
}

std::uint8_t* DecompressADPCM_RAM(const std::uint8_t* source, std::uint32_t sourceSize, std::uint32_t outputSize,
                                  std::uint32_t* decoded) {
  std::memset(abuf, 0, sizeof abuf);
  std::memset(sbuf, 0, 1000);
  AdpcmState state;
  *decoded = 0;
  auto* block = static_cast<std::uint8_t*>(memAlloc_rel(std::size_t{outputSize} + kAdpcmOutputSlack, kGameMemoryFlags));
  if (block == nullptr) return nullptr;
  // The trailing bytes are not decoded; a source no longer than them gives 0 instead of wrapping,
  // and so no samples.
  const std::uint32_t end = sourceSize > kAdpcmTrailingBytes ? sourceSize - kAdpcmTrailingBytes : 0;
  std::uint32_t at = 0;
  while (*decoded < outputSize && at < end) {
    const std::uint32_t chunk = std::min(kAdpcmChunkBytes, end - at);
    std::memcpy(abuf, source + at, chunk);
    at += chunk;
    DecodeChunk(state, chunk);
    // The last chunk is cut to the size asked for: with outputSize 2100, the first chunk gives
    // 2000 bytes and the second 100.
    const std::uint32_t bytes = std::min(chunk * 4, outputSize - *decoded);
    std::memcpy(block + *decoded, sbuf, bytes);
    *decoded += bytes;
  }
  // A source that runs out early still returns the block, so the caller must go by *decoded for
  // the bytes filled.
  return block;
}

std::uint8_t* decompressADPCM(std::uint32_t storedSize, const std::uint8_t* stored, std::uint8_t** output,
                              std::uint32_t unpackedSize, std::uint32_t* decoded) {
  *output = DecompressADPCM_RAM(stored, storedSize, unpackedSize, decoded);
  // Null means the allocation failed; *decoded is 0 then.
  return *output;
}

