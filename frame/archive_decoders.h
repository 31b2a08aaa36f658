// The two decoders of packed data-archive items: "PKZP" items hold an
// implode stream (the byte-oriented LZ77 format with fixed Huffman codes of
// the DCL library), "ADPC" items hold mono 16-bit sound as IMA ADPCM, two
// samples a byte, the high four bits first. Both decode a whole item from
// memory into a new block of the game allocator.
//
// The decoders keep their buffers in statics: one item is decoded at a
// time, on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Implode streams

// The input function gives the decoder its next bytes: it points *buffer at
// them and returns their count, 0 at the end of the input. The output
// function takes count decoded bytes and returns 0, or non-zero to stop
// the decoder.
using BlastInput = unsigned (*)(void* parameter, unsigned char** buffer);
using BlastOutput = int (*)(void* parameter, unsigned char* bytes, unsigned count);

// Results of blast.
namespace blastresult {
inline constexpr int kDone = 0;
inline constexpr int kOutputRefused = 1;
inline constexpr int kInputEnded = 2;
inline constexpr int kBadLiteralMode = -1;
inline constexpr int kBadDictionarySize = -2;
inline constexpr int kDistanceTooFar = -3;
}  // namespace blastresult

// Decodes one implode stream: the literal-mode byte (0 literals stored as
// 8 bits, 1 literals coded), the dictionary byte (4, 5 or 6: 1, 2 or 4 KB),
// then literals and length/distance pairs up to the end code. Decoded bytes
// go to the output whenever the 4,096-byte window fills and at the end.
int blast(BlastInput input, void* inputParameter, BlastOutput output, void* outputParameter);

// The library-style entry point over read and write functions of the
// caller. The read function fills the buffer with at most *size bytes and
// returns their count (0 at the end); the write function takes *count
// bytes. The work area is accepted and not used.
using ExplodeRead = unsigned (*)(char* buffer, unsigned* size, void* parameter);
using ExplodeWrite = void (*)(char* bytes, unsigned* count, void* parameter);
namespace exploderesult {
inline constexpr int kDone = 0;
inline constexpr int kInvalidDictionarySize = 1;
inline constexpr int kInvalidMode = 2;
inline constexpr int kBadData = 3;
inline constexpr int kAbort = 4;
}  // namespace exploderesult
unsigned explode(ExplodeRead read, ExplodeWrite write, char* workArea, void* parameter);

// Where an item's imploded bytes are read from and its decoded bytes go.
struct ExplodeContext {
  std::uint8_t* output;        // where the next decoded byte goes
  std::uint32_t inputLeft;     // stored bytes not read yet
  const std::uint8_t* input;   // the next stored byte
  std::uint32_t written;       // decoded bytes so far
  std::uint32_t outputCapacity;  // bytes the output block holds
  bool overflowed;             // the stream decoded to more than the block holds
};
unsigned explodeRead(char* buffer, unsigned* size, void* context);
void explodeWrite(char* bytes, unsigned* count, void* context);

// Results of decompressPKZIP.
namespace pkzipresult {
inline constexpr int kDone = 0;
inline constexpr int kNoWorkArea = 1;
inline constexpr int kDamaged = 2;
}  // namespace pkzipresult

// Decodes an imploded item of storedSize bytes into *output, a new block of
// unpackedSize + 32 bytes. kNoWorkArea when the work area cannot be had
// (*output then not set); kDamaged, after telling the user, when the
// stream is damaged, decodes to a size other than unpackedSize or would
// overrun the block: *output is then null. kDone otherwise.
int decompressPKZIP(const std::uint8_t* stored, std::uint8_t** output, std::uint32_t storedSize,
                    std::uint32_t unpackedSize);

// ---------------------------------------------------------------------------
// IMA ADPCM

// The bytes after the last one decoded: every item ends with 16 bytes the
// decoder never reads.
inline constexpr std::uint32_t kAdpcmTrailingBytes = 16;

// A new block of outputSize + 4,008 zero-filled bytes holding the samples
// of the source (16-bit little-endian, at most outputSize bytes); *decoded
// gets the number of bytes produced. A source of 16 bytes or fewer decodes
// to nothing. Null when the block cannot be had.
std::uint8_t* DecompressADPCM_RAM(const std::uint8_t* source, std::uint32_t sourceSize, std::uint32_t outputSize,
                                  std::uint32_t* decoded);
// The same, the block also stored in *output.
std::uint8_t* decompressADPCM(std::uint32_t storedSize, const std::uint8_t* stored, std::uint8_t** output,
                              std::uint32_t unpackedSize, std::uint32_t* decoded);

// The standard IMA ADPCM tables.
extern const int kAdpcmIndexTable[16];
extern const int kAdpcmStepTable[89];

// Shows a decoder's or the archive reader's diagnostic to the user; tests
// and tools install their own handler (null restores the message box).
using ArchiveMessageHandler = void (*)(const char* text, const char* title);
void setArchiveMessageHandler(ArchiveMessageHandler handler);
void archiveMessage(const char* text, const char* title, unsigned flags);
