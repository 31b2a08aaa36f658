// The jar block codec: codes one 32,768-byte block of a jar archive into a
// compact form and back.
//
// A coded block starts with its method byte (1 to 8). Method 1 stores the
// block as it is; the others run one adaptive range coder over a small
// method header and one or more LZ streams: the whole block (2), its
// run-length form (3), its bytes without up to three dominant values plus a
// flag stream (4), or the block seen as 512 rows of 64 bytes, rows reordered
// by similarity and each column coded as repeat bits plus changed bytes
// (5 and 6, and 7 and 8 on the block with each 64 x 64 slab transposed).
//
// The codec keeps one set of work buffers per process: one block is coded or
// decoded at a time. Failures return 0 and leave their reason in the
// archive library's last-error text (JarErrorText).
#pragma once

#include <cstdint>

constexpr int kJarBlockSize = 32768;
// The longest coded block: the method byte and the stored block.
constexpr int kJarCodedMax = kJarBlockSize + 1;
// The coded-block buffer: a coded block and the bytes the decoder may read
// beyond it.
constexpr int kJarCodedBufferSize = 32800;

// Method choice of JacEncode. Without a method bit the coder uses method 4;
// kJacTryAll codes methods 4 to 8 fast and the smallest once more thoroughly.
enum JacFlags : int {
  kJacRuns = 0x01,            // method 3
  kJacLz = 0x02,              // method 2
  kJacRowsByColumn = 0x04,    // method 5
  kJacRowsByRow = 0x08,       // method 6
  kJacFlippedByColumn = 0x10, // method 7
  kJacFlippedByRow = 0x20,    // method 8
  kJacThorough = 0x40,
  kJacTryAll = 0x80,
};

// The coded-block buffer (kJarCodedBufferSize bytes): JacDecode reads its
// input here and JacEncode leaves its output here.
uint8_t* JacCodedBuffer();

// Decodes the coded block of the given length held in the coded-block buffer
// into out (kJarBlockSize bytes): 1 on success, 0 on bad coded data.
int JacDecode(int length, uint8_t* out);

// Codes a block of kJarBlockSize bytes into the coded-block buffer: the coded
// length (1 to kJarCodedMax), or 0 on an internal error.
int JacEncode(const uint8_t* block, int flags);
