// A created vertex shader: its declaration (which registers each vertex
// stream carries, of which data types), the FVF that declaration amounts to,
// and the ARB vertex-program text the game gives in place of shader byte
// code, with the extra outputs its tag names. Reading a declaration and
// scanning program text touch no GL.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "WinTypes.h"

namespace Vexilon {

// Declaration data types.
enum : uint32_t {
  D3DVSDT_FLOAT1 = 0,
  D3DVSDT_FLOAT2 = 1,
  D3DVSDT_FLOAT3 = 2,
  D3DVSDT_FLOAT4 = 3,
  D3DVSDT_D3DCOLOR = 4,
  D3DVSDT_UBYTE4 = 5,
  D3DVSDT_SHORT2 = 6,
  D3DVSDT_SHORT4 = 7,
};
inline constexpr DWORD kDeclarationEnd = 0xFFFFFFFF;
// Tokens of a declaration the fixed-function path reads.
constexpr DWORD DeclarationStream(DWORD stream) { return 0x20000000u | stream; }
constexpr DWORD DeclarationRegister(DWORD reg, DWORD type) { return 0x40000000u | (type << 16) | reg; }

// The marker of the program's extra outputs ("2" secondary colour, "f" fog
// coordinate) and the placeholder filled with the swizzle that reads a
// Direct3D colour's four bytes as red, green, blue, alpha.
inline constexpr const char* kPelloryShaderOutputIDTag = "#!pellory:";
inline constexpr const char* kPelloryShaderSwizzleTag = "%swz";
// A D3DCOLOR lies in memory as blue, green, red, alpha on this host.
inline constexpr const char* kColourSwizzle = "zyxw";

struct VxnShaderRegister {
  uint32_t type = 0;
  uint32_t size = 0;  // 0 for a register the stream does not carry
};

struct D3DVertexShader {
  static constexpr unsigned kStreams = 8;

  std::array<uint32_t, kStreams> streamStrides{};
  // One table per stream the declaration names, one entry per attribute
  // register; empty for other streams.
  std::array<std::vector<VxnShaderRegister>, kStreams> streamRegisters;
  std::vector<DWORD> declaration;  // end token included; empty without one
  std::optional<std::string> programText;
  DWORD usage = 0;
  DWORD fvf = 0;
  uint32_t outputs = 0;  // kVSFogCoordinate and kVSSecondaryColour
  uint32_t programName = 0;  // the GL program, made at the first draw
  bool loaded = false;
};

// Bytes of a declared register of the type; 0 for unknown types.
uint32_t DeclarationTypeSize(uint32_t type);
// Reads declaration tokens up to the end token, at most maxTokens of them
// (the end token included): strides, register tables for registers below
// registerCount, the FVF equivalent and the token copy. False when no end
// token lies within maxTokens.
bool ReadShaderDeclaration(const DWORD* tokens, size_t maxTokens, unsigned registerCount, D3DVertexShader& shader);
// The outputs the tag names; the first swizzle placeholder is overwritten.
uint32_t ParseVertexProgramForOutputs(std::string& text);

}  // namespace Vexilon
