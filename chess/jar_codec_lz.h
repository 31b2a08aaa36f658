// Inside the jar block codec: LZ streams over the range coder. A stream is a
// sequence of tokens (a byte not used before in the stream, a byte used
// before, or a copy of 3 to 146 earlier bytes), each coded with the stream's
// adaptive models.
#pragma once

#include <cstdint>

#include "jar_codec_models.h"

struct LzStream {
  const uint8_t* data;
  int length;  // at most kJarBlockSize
};

// Decodes one stream of exactly length bytes into out.
void RepDecode(RangeDecoder& decoder, uint8_t* out, int length);

// Codes streams one after another, each with fresh models. Throws JacOverflow
// as soon as more than outputLimit bytes of the coded block are written.
void RepSendAll(RangeEncoder& encoder, const LzStream* streams, int count, bool thorough, int outputLimit);
