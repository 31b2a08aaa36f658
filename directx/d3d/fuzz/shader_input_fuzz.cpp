// Input: one selector byte, then either declaration tokens (little-endian
// 32-bit words, read up to the end token or the input's end) or vertex
// program text (scanned for the output tag and the swizzle placeholder).
// Both are handed over by the game without a length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VxnVertexShader.h"

using namespace Vexilon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if ((data[0] & 1) == 0) {
    // An exact-size copy, so a read past the last token is caught.
    std::vector<DWORD> tokens((size - 1) / sizeof(DWORD));
    if (!tokens.empty()) std::memcpy(tokens.data(), data + 1, tokens.size() * sizeof(DWORD));
    D3DVertexShader shader;
    ReadShaderDeclaration(tokens.data(), tokens.size(), 1 + data[0] % 32, shader);
    return 0;
  }
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ParseVertexProgramForOutputs(text);
  return 0;
}
