// Inside the jar block codec: the run-length form of methods 3 and 4. Bytes
// 0xE0..0xEE are runs of 1 to 15, 0xEF a run of 31 to 286 (count in the
// next byte); the value follows the count. Every other byte is itself.
#pragma once

#include <cstdint>

// Run-length codes input into out (capacity bytes): the coded length, or -1
// when it does not fit.
int RunLengthEncode(const uint8_t* input, int length, uint8_t* out, int capacity);

// Expands a run-length stream into out (capacity bytes): the expanded
// length, or -1 when the stream is cut short or does not fit.
int RunLengthExpand(const uint8_t* input, int length, uint8_t* out, int capacity);
