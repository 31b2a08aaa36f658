// Jar archives: one logical byte stream, cut into 32,768-byte blocks that are
// coded one by one (jar_codec.h) and stored in numbered volume files, with an
// index file ("base.JIX") that holds the header and where each block lives
// ("base.J00", "base.J01", ...). All integers of the files are big-endian.
//
// Failures answer with a code (or null, -1) and leave their reason in the
// last-error text (jar_error.h); none ends the process. An archive serves one
// caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "jar_codec.h"
#include "jar_error.h"

constexpr uint32_t kJarMagic = 0x3552414A;  // the bytes "5RAJ"
constexpr int32_t kJarVersion = 501;
constexpr int kJarHeaderSize = 76;
constexpr uint32_t kJarIndexOffset = kJarHeaderSize;
constexpr int kJarNameMax = 255;
constexpr int kJarCreatorTextSize = 32;

// Header fields: offsets in the header image.
enum JarHeaderField : int {
  kJarFieldMagic = 0,
  kJarFieldBlockCount = 4,
  kJarFieldLastBlockBytes = 8,
  kJarFieldBlocksPerVolume = 12,
  kJarFieldVersion = 16,
  kJarFieldCreatorText = 28,
  kJarFieldCreatorA = 60,
  kJarFieldCreatorB = 64,
  kJarFieldCreatorC = 68,
  kJarFieldIndexOffset = 72,
};

// An open archive (read or being written).
struct jarfile {
  uint8_t header[kJarHeaderSize];  // the header image, as in the index file
  char base[kJarNameMax + 1];
  int32_t writing;                 // non-zero while the archive is written
  int32_t codecFlags;              // what the writer hands to JacEncode
  std::FILE* index;
  char indexBuffer[4096];
  std::FILE* volume;               // null while no volume is open
  char volumeBuffer[kJarBlockSize];
  int32_t block;                   // the current block, -1 before the first
  int32_t position;                // read position in the block (writing: bytes filled)
  int32_t valid;                   // valid bytes of the current block
  uint8_t data[kJarBlockSize];
};

uint32_t JarLoad32(const uint8_t* bytes);
void JarStore32(uint8_t* bytes, uint32_t value);

// The checksum of a block's n data bytes.
uint32_t JarBlockChecksum(const uint8_t* data, int n);

// Reading.
jarfile* JarRopen(const char* base);
bool JarExist(const char* base);
// The creator record: 0 with text pointing into the record, 1 for an
// archive that is not a valid read archive.
int JarGetCreator(jarfile* jar, const char** text, int32_t* a, int32_t* b, int32_t* c);
// 0, or 1 not an archive, 2 being written, 3 position outside, 4 closing the
// old volume failed, 5 opening the volume failed, 6 its buffer failed,
// 7 seeking in the index failed, 8 reading the index failed, 9 seeking in the
// volume failed, 10 reading or decoding the block failed. After a failed
// load the archive stands at its end until the next successful seek.
int JarSeek(jarfile* jar, double position);
// The next byte, or -1 at the end or on an error.
int JarGetc(jarfile* jar);
// 0 closed and freed; 1 not an archive, 2 writing the last block failed,
// 3 seeking to the header failed, 4 rewriting it failed, 5 closing the
// volume failed, 6 closing the index failed, 7 freeing failed.
int JarClose(jarfile* jar);

// The guarded record block: 0 freed; 1 null; 2 low guard damaged; 3 high
// guard damaged (nothing is freed then).
int JarFree(void* record);

// Writing: the producer's side of the format.
struct JarCreator {
  const char* text;  // at most 31 characters
  int32_t a, b, c;
};
// Creates the index file with a provisional header; null on failure.
jarfile* JarWopen(const char* base, const JarCreator& creator, int32_t blocksPerVolume, int32_t codecFlags);
// Appends bytes, writing each block as it fills: 0, or -1 on failure.
int JarWrite(jarfile* jar, const uint8_t* bytes, size_t count);
// Writes the filled block (its bytes counted by position): 1 done, 0 failed.
int Flush(jarfile* jar);
