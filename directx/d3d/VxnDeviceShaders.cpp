// Vertex shaders: declarations read into per-stream register tables, ARB
// vertex-program text in place of shader byte code, and the two draw paths
// of a shader handle: the program with the declared registers as generic
// attributes, or the fixed-function pipeline fed from the declaration.
#include <cstring>

#include "COpenGLUtilities.h"
#include "DirectXResults.h"
#include "VxnDirect3DConfig.h"
#include "VxnDirect3DDevice8.h"
#include "VxnFixedFunction.h"
#include "WinRegistry.h"

namespace Vexilon {

namespace {

// Bounds on what a caller hands over without a length.
constexpr size_t kMaxDeclarationTokens = 4096;
// Program text arrives without a length, so the search for its terminating zero stops after this
// many bytes, 1048576. A text with no zero among them is refused.
constexpr size_t kMaxProgramText = 1 << 20;
constexpr GLint kMinAttributeRegisters = 16;

struct RegisterArray {
  GLint components;
  GLenum type;
};

RegisterArray ArrayOfDeclaredType(uint32_t type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return {1, GL_FLOAT};
    case D3DVSDT_FLOAT2: return {2, GL_FLOAT};
    case D3DVSDT_FLOAT3: return {3, GL_FLOAT};
    case D3DVSDT_FLOAT4: return {4, GL_FLOAT};
    case D3DVSDT_D3DCOLOR:
    case D3DVSDT_UBYTE4: return {4, GL_UNSIGNED_BYTE};
    case D3DVSDT_SHORT2: return {2, GL_SHORT};
    default: return {4, GL_SHORT};
  }
}

unsigned AttributeRegisterCount() {
  GLint count = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS_ARB, &count);
  // A renderer without vertex programs raises an error for this query and leaves count at 0.
  // Taking the error off here keeps it from being blamed on a later call.
  glGetError();
  return static_cast<unsigned>(std::max(count, kMinAttributeRegisters));
}

// The debugging filters "VertexShaderLimitTo" and "VertexShaderSkip",
// read once per run.
bool ShaderFilteredOut(DWORD key) {
  static const DWORD limitTo = Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "VertexShaderLimitTo");
  static const DWORD skip = Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, kDirect3DConfigKey, "VertexShaderSkip");
  // Zero switches a filter off. The number compared is the key, which lacks the handle's bit 0, so
  // the shader with handle 13 is picked out by 12.
  return (limitTo != 0 && key != limitTo) || (skip != 0 && key == skip);
}

}  // namespace

const D3DVertexShader* VxnDirect3DDevice8::FindVertexShader(DWORD handle) const {
  const auto found = mShaders.find(handle & ~1u);
  return found != mShaders.end() ? &found->second : nullptr;
}

bool VxnDirect3DDevice8::ProgrammableShaderCurrent() const {
  // With bit 0 clear the handle is a vertex format, whose number could match a key by chance, so
  // it is not looked up. A shader without program text does not count either, as the
  // fixed-function pipeline draws it.
  if ((mVertexShader & 1) == 0) return false;
  const D3DVertexShader* shader = FindVertexShader(mVertexShader);
  return shader != nullptr && shader->programText.has_value();
}

HRESULT VxnDirect3DDevice8::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                               DWORD usage) {
  if (handle == nullptr) return D3DERR_INVALIDCALL;
  D3DVertexShader shader;
  const unsigned registers = GetContext() != nullptr ? AttributeRegisterCount() : kMinAttributeRegisters;
  if (declaration != nullptr && !ReadShaderDeclaration(declaration, kMaxDeclarationTokens, registers, shader))
    return D3DERR_INVALIDCALL;
  if (function != nullptr) {
    const char* text = reinterpret_cast<const char*>(function);
    const size_t length = strnlen(text, kMaxProgramText);
    if (length == kMaxProgramText) return D3DERR_INVALIDCALL;
    shader.programText.emplace(text, length);
    shader.outputs = ParseVertexProgramForOutputs(*shader.programText);
  }
  shader.usage = usage;
  // Steps of two leave bit 0 free to mark handles: after key 10 come key 12 and handle 13. Lookups
  // clear the bit again to find the entry.
  mShaderKeyCounter += 2;
  mShaders.emplace(mShaderKeyCounter, std::move(shader));
  *handle = mShaderKeyCounter | 1;
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::DeleteVertexShader(DWORD handle) {
  const auto found = mShaders.find(handle & ~1u);
  if (found == mShaders.end()) return D3DERR_INVALIDCALL;
  const GLuint program = found->second.programName;
  // The name is 0 until the first draw creates it in ActivateVertexShader, and until then GL has
  // nothing to delete. Deleting the shader that is set leaves mVertexShader as it is; later draws
  // find no entry and do nothing.
  if (program != 0 && GetContext() != nullptr) {
    COpenGLUtilities::SetCurrentContext(GetContext());
    glDeleteProgramsARB(1, &program);
  }
  mShaders.erase(found);
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  // Written as a subtraction because firstRegister + count could wrap: 1 + 0xFFFFFFFF is 0 and
  // would pass. A count of 0 is accepted even with null data, but the first register must still be
  // in range.
  if (firstRegister >= kShaderConstants || count > kShaderConstants - firstRegister) return D3DERR_INVALIDCALL;
  if (count == 0) return D3D_OK;
  if (data == nullptr) return D3DERR_INVALIDCALL;
  std::memcpy(mShaderConstants[firstRegister].data(), data, count * sizeof(mShaderConstants[0]));
  // A high-water mark: ActivateVertexShader sends the registers from 0 up to it. Setting 4
  // registers from number 4 on raises it to 8, so 0 to 3 are sent along even if they were not set.
  mShaderConstantsInUse = std::max<unsigned>(mShaderConstantsInUse, firstRegister + count);
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::DrawFromShaderStreams(D3DPRIMITIVETYPE type, unsigned long numVertices,
                                                  unsigned long minIndex, unsigned long base,
                                                  unsigned long indexCount, const uint16_t* indices) {
  const auto found = mShaders.find(mVertexShader & ~1u);
  if (found == mShaders.end() || type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3D_OK;
  D3DVertexShader& shader = found->second;
  D3DPrimitive primitive;
  primitive.primitiveType = type;
  primitive.vertexCount = static_cast<uint32_t>(numVertices);
  PrepareToDraw(&primitive);
  if (LockShaderStreams(shader, numVertices, minIndex, base, indexCount, indices)) {
    // Filled in after the lock, since LockShaderStreams can replace both the count and the list
    // through its reference parameters.
    primitive.indexCount = static_cast<uint32_t>(indexCount);
    primitive.indices = indices;
    if (shader.programText.has_value())
      DrawElementListVS(shader, found->first, primitive.glMode, indexCount, indices);
    else
      DrawElementListFFVS(shader, primitive, primitive.glMode);
  }
  // Also runs when locking failed part of the way, because the streams reached before that are
  // still recorded in mLockedStreams.
  UnlockShaderStreams();
  FinishDrawing();
  return D3D_OK;
}

bool VxnDirect3DDevice8::LockShaderStreams(const D3DVertexShader& shader, unsigned long numVertices,
                                           unsigned long minIndex, unsigned long base, unsigned long& indexCount,
                                           const uint16_t*& indices) {
  for (unsigned stream = 0; stream < kMaxStreams; ++stream) {
    const unsigned long stride = shader.streamStrides[stream];
    if (shader.streamRegisters[stream].empty() || stride == 0) continue;
    VxnDirect3DVertexBuffer* buffer = GetVertexBufferFromStream(stream);
    if (buffer == nullptr) continue;
    LockedStream& locked = mLockedStreams[stream];
    // Recorded before the checks that can fail, so that UnlockShaderStreams releases the buffer on
    // those paths too.
    locked.buffer = buffer;
    // A stream shorter than the draw would be read past its end.
    COpenGLBufferObject* object = buffer->GetBufferObject();
    // For example, 50 vertices from number 100 on with a stride of 32 need 150 * 32 = 4800 bytes.
    // The arithmetic is done in 64 bits, as a 32-bit product could wrap and slip under the length.
    if (object == nullptr || (uint64_t{minIndex} + numVertices) * stride > buffer->GetLength()) return false;
    if (object->IsVBO()) {
      if (!UseGLBufferStream(locked, object, stride, numVertices, minIndex, base, stream == 0, indexCount, indices))
        return false;
      continue;
    }
    void* data = buffer->LockBuffer(0, 0, kVxnLockReadOnly);
    if (data == nullptr) return false;
    locked.locked = true;
    // One index list serves all the streams, so only stream 0 hands it over and takes the result
    // back.
    VxnDrawVertices draw{stride, nullptr, numVertices, minIndex, data, stream == 0 ? indexCount : 0,
                         stream == 0 ? indices : nullptr};
    if (!CopyVertexDataIfRequired(stream, 0, draw, stream == 0 ? base : minIndex)) return false;
    if (stream == 0) {
      indexCount = draw.indexCount;
      indices = draw.indices;
    }
    locked.firstVertex = static_cast<uint8_t*>(draw.vertices);
    locked.stride = draw.stride;
    locked.vertexCount = draw.vertexCount;
    locked.used = draw.used;
  }
  return true;
}

bool VxnDirect3DDevice8::UseGLBufferStream(LockedStream& locked, COpenGLBufferObject* object, unsigned long stride,
                                           unsigned long numVertices, unsigned long minIndex, unsigned long base,
                                           bool rebaseIndices, unsigned long indexCount, const uint16_t*& indices) {
  // The stream is read where it lies: the attribute pointers are offsets
  // into its GL buffer from the draw's first vertex, and the indices count
  // from that vertex.
  locked.glBuffer = object;
  // A byte offset and not an address: minIndex 100 with a stride of 32 gives 3200.
  locked.firstVertex = reinterpret_cast<uint8_t*>(uintptr_t{minIndex} * stride);
  locked.stride = stride;
  locked.vertexCount = numVertices;
  if (!rebaseIndices || base == minIndex) return true;
  CMemBuffer& scratch = mDrawScratch[0];
  if (!scratch.GrowBufferToSize(indexCount * sizeof(uint16_t), false)) return false;
  auto* rebased = static_cast<uint16_t*>(scratch.GetBufferData());
  for (unsigned long i = 0; i < indexCount; ++i) {
    // An index means vertex index + base; taking off minIndex counts it from the draw's first
    // vertex. With base 100 and minIndex 110, index 12 becomes 2, while index 5 becomes -5 and
    // stops the draw. The caller's list is not changed; the new one lies in mDrawScratch[0] and
    // must last until the draw.
    const long long vertex = static_cast<long long>(indices[i]) + base - minIndex;
    if (vertex < 0 || static_cast<unsigned long long>(vertex) >= numVertices) return false;
    rebased[i] = static_cast<uint16_t>(vertex);
  }
  indices = rebased;
  return true;
}

void VxnDirect3DDevice8::UnlockShaderStreams() {
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  for (LockedStream& stream : mLockedStreams) {
    // Unlocking goes before the release, which may end the buffer's life. Emptying the slot
    // afterwards keeps the next draw from finding this one's streams.
    if (stream.locked) stream.buffer->UnlockBuffer();
    if (stream.buffer != nullptr) stream.buffer->Release();
    stream = LockedStream{};
  }
}

// Calls visit for the declared registers of the streams that were locked. GL's pointer calls
// remember the array buffer bound at that moment, so the stream's buffer, or none, is bound before
// its registers are visited.
template <typename Visit>
void VxnDirect3DDevice8::ForEachDeclaredRegister(const D3DVertexShader& shader, Visit visit) {
  for (unsigned stream = 0; stream < kMaxStreams; ++stream) {
    const LockedStream& locked = mLockedStreams[stream];
    // Both are tested because a stream in a GL buffer that starts at vertex 0 has an offset of 0,
    // which is a null firstVertex.
    if (locked.firstVertex == nullptr && locked.glBuffer == nullptr) continue;
    if (locked.glBuffer != nullptr)
      locked.glBuffer->Bind();
    else
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    unsigned long offset = 0;
    const std::vector<VxnShaderRegister>& table = shader.streamRegisters[stream];
    for (unsigned reg = 0; reg < table.size(); ++reg) {
      if (table[reg].size == 0) continue;
      // Offsets are running sums in rising register order, without padding: registers 0, 3 and 5
      // with sizes 12, 12 and 4 are read at 0, 12 and 24.
      visit(reg, table[reg].type, locked.firstVertex + offset, locked);
      offset += table[reg].size;
    }
  }
}

void VxnDirect3DDevice8::DrawElementListVS(D3DVertexShader& shader, DWORD key, GLenum mode,
                                           unsigned long indexCount, const uint16_t* indices) {
  if ((shader.outputs & kVSFogCoordinate) != 0) {
    // The program's fog coordinate is the fog factor: 1 clear, 0 fogged.
    const std::array<float, 4> colour = ColourOfARGB(mRenderState[D3DRS_FOGCOLOR]);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, colour.data());
    // Linear fog is (end - c) / (end - start), so a start of 1 and an end of 0 hand c through
    // unchanged: 0.25 stays 0.25.
    glFogf(GL_FOG_START, 1.0f);
    glFogf(GL_FOG_END, 0.0f);
  } else {
    glDisable(GL_FOG);
  }
  // The calls above overwrite what GLFinaliseFogState set, so the next fixed-function draw has to
  // build its fog anew.
  mFogStateDirty = true;
  const bool colourSum = GetExtensions().secondaryColor && (shader.outputs & kVSSecondaryColour) != 0;
  if (colourSum) glEnable(GL_COLOR_SUM_EXT);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  if (ActivateVertexShader(shader, key))
    glDrawElements(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
  // Needed after a failed activation as well, which may have enabled attribute arrays before a
  // constant was refused.
  DeactivateVertexShader();
  if (colourSum) glDisable(GL_COLOR_SUM_EXT);
}

bool VxnDirect3DDevice8::ActivateVertexShader(D3DVertexShader& shader, DWORD key) {
  if (ShaderFilteredOut(key)) return false;
  if (!GetExtensions().vertexProgram || !shader.programText.has_value()) return false;
  if (shader.programName == 0) glGenProgramsARB(1, &shader.programName);
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, shader.programName);
  if (!shader.loaded) {
    // Clears an older error, which would otherwise be taken for a rejection of this text.
    glGetError();
    glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(shader.programText->size()), shader.programText->data());
    // A rejected text is tried again at the next draw.
    if (glGetError() != GL_NO_ERROR) return false;
    shader.loaded = true;
  }
  ForEachDeclaredRegister(shader, [this](unsigned reg, uint32_t type, uint8_t* address, const LockedStream& stream) {
    const RegisterArray array = ArrayOfDeclaredType(type);
    // Both byte types share one array layout and differ only here: a byte of 255 reaches the
    // program as 1.0 from a D3DCOLOR and as 255.0 from a UBYTE4.
    const GLboolean normalised = type == D3DVSDT_D3DCOLOR ? GL_TRUE : GL_FALSE;
    glVertexAttribPointerARB(reg, array.components, array.type, normalised, static_cast<GLsizei>(stream.stride),
                             address);
    glEnableVertexAttribArrayARB(reg);
    mEnabledAttribArrays = std::max(mEnabledAttribArrays, reg + 1);
  });
  // Local parameters belong to one program object, while mShaderConstants serves the whole device,
  // so they are sent again at each activation.
  for (unsigned index = 0; index < mShaderConstantsInUse; ++index) {
    glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, index, mShaderConstants[index].data());
    if (glGetError() != GL_NO_ERROR) return false;
  }
  for (unsigned unit = 0; unit < mTextureUnits; ++unit) {
    const VxnDirect3DTexture* texture = mStageTexture[unit];
    const bool pixels = texture != nullptr && texture->CoordsArePixelSpace();
    // A 256 by 128 texture with pixel-space coordinates gives the program (256, 128) for its unit;
    // other textures and empty stages give (1, 1).
    const GLfloat scale[4] = {pixels ? static_cast<float>(texture->Width()) : 1.0f,
                              pixels ? static_cast<float>(texture->Height()) : 1.0f, 0, 0};
    glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, unit, scale);
  }
  glEnable(GL_VERTEX_PROGRAM_ARB);
  return true;
}

void VxnDirect3DDevice8::DeactivateVertexShader() {
  for (unsigned reg = 0; reg < mEnabledAttribArrays; ++reg) glDisableVertexAttribArrayARB(reg);
  mEnabledAttribArrays = 0;
  if (GetExtensions().vertexProgram) glDisable(GL_VERTEX_PROGRAM_ARB);
}

void VxnDirect3DDevice8::DrawElementListFFVS(const D3DVertexShader& shader, const D3DPrimitive& primitive,
                                             GLenum mode) {
  if (shader.declaration.empty()) return;
  std::array<std::pair<uint8_t*, unsigned long>, kStages> texCoordSets{};
  EnabledArrays enabled;
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  const bool colours = mRenderState[D3DRS_COLORVERTEX] != 0 && mPrimaryColourStages != 0;
  const GLint colourSize = ColourArraySize(static_cast<VxnColourFormat>(GetDrawPrimitiveColourFormat()));
  ForEachDeclaredRegister(shader, [&](unsigned reg, uint32_t type, uint8_t* address, const LockedStream& stream) {
    const RegisterArray array = ArrayOfDeclaredType(type);
    const auto stride = static_cast<GLsizei>(stream.stride);
    // Fixed-function declarations give the registers set meanings: 0 is the position, 3 the
    // normal, 5 and 6 the two colours and 7 to 14 the texture coordinates. Other registers are
    // passed over.
    if (reg == 0) {
      // With a GL buffer the address is only an offset and cannot be read through, so the W
      // conversion is limited to streams in client memory.
      if (array.components == 4 && array.type == GL_FLOAT && stream.glBuffer == nullptr)
        ConvertWToInverseW(stream.vertexCount, stream.used, reinterpret_cast<float*>(address), stream.stride);
      glEnableClientState(GL_VERTEX_ARRAY);
      glVertexPointer(array.components, array.type, stride, address);
      enabled.attributes |= kVSPosition;
    } else if (reg == 3) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(array.type, stride, address);
      enabled.attributes |= kVSNormal;
    } else if (reg == 5 && colours) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(type == D3DVSDT_D3DCOLOR ? colourSize : array.components, array.type, stride, address);
      enabled.attributes |= kVSColour;
    } else if (reg == 6 && colours &&
               (stream.glBuffer != nullptr ||
                AnyTranslucentColour(stream.vertexCount, stream.used, address, stream.stride))) {
      // Colours in a GL buffer cannot be scanned for translucency through an offset, so such a
      // stream gets its array without that test.
      EnableSecondaryColourArray(stream.vertexCount, stream.used, address, stream.stride, stream.glBuffer == nullptr,
                                 enabled);
    } else if (reg >= 7 && reg <= 14) {
      texCoordSets[reg - 7] = {address, stream.stride};
    }
  });
  for (unsigned stage = 0; stage < mTextureUnits && mStageActive[stage]; ++stage) {
    if (mStageTexture[stage] == nullptr) continue;
    const DWORD index = StageState(stage, D3DTSS_TEXCOORDINDEX);
    const DWORD set = index & 0xFFFF;
    // The low half of D3DTSS_TEXCOORDINDEX names the set, and a nonzero high half asks for
    // generated coordinates: 0x00020001 names set 1 but takes nothing from the vertices, so a
    // missing set does not matter then.
    const bool fromVertices = (index & 0xFFFF0000) == 0;
    const std::pair<uint8_t*, unsigned long> source =
        fromVertices && set < kStages ? texCoordSets[set] : std::pair<uint8_t*, unsigned long>{};
    if (fromVertices && source.first == nullptr) continue;
    if (GenerateUVCoords(stage, 0, source.first, source.second, true)) enabled.texturedStages |= 1u << stage;
  }
  if (enabled.attributes != 0)
    glDrawElements(mode, static_cast<GLsizei>(primitive.indexCount), GL_UNSIGNED_SHORT, primitive.indices);
  UndoEnabledArrays(enabled);
}

}  // namespace Vexilon
