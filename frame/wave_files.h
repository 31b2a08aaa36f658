// Wave files the sound module writes: 16-bit mono PCM at 22,050 samples a
// second behind the canonical 44-byte header ("RIFF", "WAVE", "fmt ",
// "data"). Raw samples get a header of that format; a wave image (bytes
// beginning "RIFF") brings its own.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kWaveHeaderSize = 44;

// Writes (create set: a new file) or extends a wave file with the input,
// less skipFront bytes at the start and skipEnd at the end of its samples;
// the file's size afterwards, 0 on failure. Raw samples are written whole.
// Refused, the file left as it was: a wave image without the canonical
// header, a portion the skips leave empty, and a file to extend that is not
// a canonical PCM wave of the input's format whose sizes are the file's.
std::uint32_t soundAppendWavePortionToWaveFile(const void* data, std::uint32_t size, const char* path,
                                               std::uint32_t skipFront, std::uint32_t skipEnd, int create);
std::uint32_t soundAppendRawToWaveFile(const void* data, std::uint32_t size, const char* path, int create);
std::uint32_t soundAppendWaveToWaveFile(const void* data, std::uint32_t size, const char* path);
