// The writing side of the data archives, for the archive tool and the
// build: the implode and IMA ADPCM coders whose output the archive
// decoders read, and the writer of an index ".idx" with its data ".dat".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archivepack {

using Bytes = std::vector<std::uint8_t>;

// An implode stream of the bytes: literal mode 0 (8-bit literals) or 1
// (coded literals), dictionary of 1,024, 2,048 or 4,096 bytes.
Bytes Implode(const Bytes& bytes, bool codedLiterals = true, int dictionaryBytes = 4096);

// The mono 16-bit little-endian samples as IMA ADPCM, two samples a byte
// (the first in the high four bits), followed by the 16 bytes the decoder
// never reads; an odd last sample is paired with a zero code.
Bytes EncodeAdpcm(const Bytes& samples);

// The samples of a 16-bit mono PCM wave file; false when the file is not
// one.
bool WaveSamples(const Bytes& wave, Bytes& samples);

// One item as it goes into the archive.
struct PackedItem {
  std::string name;  // at most 63 characters
  char tag[4];       // "PKZP", "ADPC", "MP3 " or raw ("\0\0\0\0")
  std::uint32_t unpackedSize;
  Bytes stored;
};

// The item of a file: imploded or ADPCM-coded when asked for and the file
// suits (a ".wav" of 16-bit mono samples, or a ".raw" file of such samples
// without a header, for ADPCM), "MP3 " for an ".mp3", raw otherwise.
PackedItem PackFile(const std::string& name, const Bytes& contents, bool implode, bool adpcm);

// The index and data bytes of the items, sorted as the reader searches
// them (names lower-cased, compared byte by byte).
struct ArchiveBytes {
  Bytes index;
  Bytes data;
};
ArchiveBytes WriteArchive(std::vector<PackedItem> items);

}  // namespace archivepack
