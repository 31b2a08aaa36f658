/*
 * Turns declaration tokens into strides, register tables and FVF bits in one pass, and scans
 * program text for its markers. A stream token selects the stream that the data tokens after it
 * add to. The results gather in the caller's shader, whose FVF bits are added to rather than
 * reset.
 */
#include "VxnVertexShader.h"

#include <cstring>

#include "VxnDrawFormats.h"

namespace Vexilon {

namespace {

constexpr unsigned kTokenKindShift = 29;
constexpr DWORD kStreamToken = 1;
constexpr DWORD kDataToken = 2;

// The FVF bits a declared register stands for.
void AddRegisterToFVF(DWORD reg, DWORD& fvf) {
  if (reg == 0) fvf |= 0x002;
  if (reg == 3) fvf |= 0x010;
  if (reg == 5) fvf |= 0x040;
  if (reg == 6) fvf |= 0x080;
  // The texture count is a number, not a flag, so it is replaced: registers 7 then 8 give 0x200,
  // where OR alone would leave 0x300.
  if (reg >= 7 && reg <= 10) fvf = (fvf & ~0xF00u) | ((reg - 6) << 8);
}

}  // namespace

uint32_t DeclarationTypeSize(uint32_t type) {
  switch (type) {
    case D3DVSDT_FLOAT1:
    case D3DVSDT_D3DCOLOR:
    case D3DVSDT_UBYTE4:
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_FLOAT2:
    case D3DVSDT_SHORT4: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    default: return 0;
  }
}

bool ReadShaderDeclaration(const DWORD* tokens, size_t maxTokens, unsigned registerCount, D3DVertexShader& shader) {
  size_t count = 0;
  while (count < maxTokens && tokens[count] != kDeclarationEnd) ++count;
  // Fails before anything is written to the shader.
  if (count == maxTokens) return false;
  DWORD stream = 0;
  bool streamIgnored = false;
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) {
    const DWORD token = tokens[i];
    const DWORD kind = token >> kTokenKindShift;
    if (kind == kStreamToken) {
      // A stream's stride is known only when the next stream token or the end arrives. FLOAT3,
      // FLOAT3 and FLOAT2 in registers 0, 3 and 7 give 32 and FVF 0x112.
      if (!streamIgnored) shader.streamStrides[stream] = sum;
      sum = 0;
      stream = token & 0xF;
      // The mask admits 0 to 15 but the arrays hold 8, so data tokens of higher streams are
      // skipped, FVF bits included.
      streamIgnored = stream >= D3DVertexShader::kStreams;
      if (!streamIgnored) shader.streamRegisters[stream].assign(registerCount, VxnShaderRegister{});
    } else if (kind == kDataToken && !streamIgnored) {
      const DWORD reg = token & 0x1F, type = (token >> 16) & 0xF;
      AddRegisterToFVF(reg, shader.fvf);
      const uint32_t size = DeclarationTypeSize(type);
      sum += size;
      std::vector<VxnShaderRegister>& table = shader.streamRegisters[stream];
      // A register beyond the table still counts towards the stride and FVF.
      if (reg < table.size()) table[reg] = VxnShaderRegister{type, size};
    }
  }
  if (!streamIgnored) shader.streamStrides[stream] = sum;
  shader.declaration.assign(tokens, tokens + count + 1);
  return true;
}

uint32_t ParseVertexProgramForOutputs(std::string& text) {
  uint32_t outputs = 0;
  const size_t tag = text.find(kPelloryShaderOutputIDTag);
  if (tag != std::string::npos) {
    // Letters are read up to the first other character, so "2f" sets both outputs.
    for (size_t at = tag + std::strlen(kPelloryShaderOutputIDTag); at < text.size(); ++at) {
      if (text[at] == '2')
        outputs |= kVSSecondaryColour;
      else if (text[at] == 'f')
        outputs |= kVSFogCoordinate;
      else
        break;
    }
  }
  const size_t swizzle = text.find(kPelloryShaderSwizzleTag);
  if (swizzle != std::string::npos) text.replace(swizzle, std::strlen(kPelloryShaderSwizzleTag), kColourSwizzle);
  return outputs;
}

}  // namespace Vexilon
