// The four draw calls: vertices from the game's memory or from vertex
// buffers, in the formats each path takes, brought into GL state and drawn
// as one 16-bit indexed element list.
#include <cstring>

#include "CKeyboardUtilities.h"
#include "COpenGLUtilities.h"
#include "DirectXResults.h"
#include "VxnDirect3DDevice8.h"
#include "VxnFixedFunction.h"

namespace Vexilon {

namespace {

// Non-indexed draws make their own 16-bit indices.
constexpr uint64_t kMaxMadeIndices = 0x10000;
// A bound on one draw's indices, so a huge primitive count cannot ask for
// scratch memory without end.
constexpr uint64_t kMaxDrawIndices = 1u << 24;

// A reference taken for one call.
template <typename Object>
struct HeldReference {
  // Owned: the destructor gives back one reference on each way out of the call. Do not copy a
  // holder, since both copies would release the same reference. Null is allowed and releases
  // nothing.
  Object* object;
  ~HeldReference() {
    if (object != nullptr) object->Release();
  }
};

// Every index, counted from `first`, lies in [low, low + count).
bool IndicesInRange(const uint16_t* indices, unsigned long indexCount, unsigned long low, unsigned long count) {
  // The lower bound is tested first, so the subtraction cannot wrap. With low 10 and count 4,
  // indices 10 to 13 pass and 14 fails; an empty list passes.
  for (unsigned long i = 0; i < indexCount; ++i)
    if (indices[i] < low || indices[i] - low >= count) return false;
  return true;
}

// A vertex attribute's address; from a null base (vertices in a bound GL
// buffer) the offset itself, as GL takes it.
uint8_t* Offset(const void* base, int offset) {
  // A negative offset marks an attribute the vertex layout lacks, and the null result is what
  // later code tests before enabling an array.
  if (offset < 0) return nullptr;
  if (base == nullptr) return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset));
  return static_cast<uint8_t*>(const_cast<void*>(base)) + offset;
}

// The record of a draw whose vertices and indices are prepared.
D3DPrimitive PrimitiveOfDraw(D3DPRIMITIVETYPE type, DWORD fvf, const VxnDrawVertices& draw) {
  D3DPrimitive primitive;
  primitive.primitiveType = type;
  primitive.vertexCount = static_cast<uint32_t>(draw.vertexCount);
  primitive.vertexData = draw.vertices;
  primitive.fvf = fvf;
  primitive.stride = static_cast<uint32_t>(draw.stride);
  primitive.used = draw.used;
  primitive.indexCount = static_cast<uint32_t>(draw.indexCount);
  primitive.indices = draw.indices;
  return primitive;
}

}  // namespace

// The low bit of mVertexShader tells the two kinds apart: clear, the value is itself a vertex
// format; set, it is a shader handle whose record holds the format. A handle that finds no record
// gives 0.
DWORD VxnDirect3DDevice8::CurrentDrawFVF() const {
  if ((mVertexShader & 1) == 0) return mVertexShader;
  const D3DVertexShader* shader = FindVertexShader(mVertexShader);
  return shader != nullptr ? shader->fvf : 0;
}

bool VxnDirect3DDevice8::DrawPathTakes(VxnDrawPath path, D3DPRIMITIVETYPE type, DWORD fvf) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return false;
  // The message has two uses: null means this path knows the primitive type, and otherwise its
  // text is the alert. Without a message, a refusal is blamed on the vertex type.
  const char* unimplemented = UnimplementedDrawMessage(path, type);
  if (unimplemented == nullptr && DrawPathAccepts(path, type, fvf)) return true;
  if (GetWarnOnUnimplemented()) SetAlertMessage(unimplemented != nullptr ? unimplemented : kUnsupportedVertexTypeMessage);
  return false;
}

bool VxnDirect3DDevice8::CopyVertexDataIfRequired(unsigned stream, DWORD fvf, VxnDrawVertices& draw,
                                                   unsigned long base) {
  // Works on draw by reference, so it has to run before PrimitiveOfDraw copies the pointers and
  // counts out. The scratch memory belongs to the device, one per stream, so it is reused from
  // draw to draw.
  VxnVertexUsage usage;
  if (!PrepareDrawVertices(draw, fvf, base, GetPreserveVertexState(), GetDrawVertexUsageMonitor(),
                           mDrawScratch[stream], &usage))
    return false;
  if (usage.total != 0) AddDrawVertexUsage(usage.used, usage.total);
  return true;
}

HRESULT VxnDirect3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                            UINT stride) {
  if (vertices == nullptr) return D3DERR_INVALIDCALL;
  const uint64_t count = VertexCountForPrimitives(type, primitiveCount);
  // 65,536 vertices are the most that indices 0 to 65,535 can name. A larger draw, like an empty
  // one, does nothing and still reports success.
  if (primitiveCount == 0 || count == 0 || count > kMaxMadeIndices) return D3D_OK;
  return DrawAPrimitive(type, mVertexShader, static_cast<unsigned long>(count), const_cast<void*>(vertices), stride);
}

HRESULT VxnDirect3DDevice8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                                   UINT primitiveCount, const void* indices, D3DFORMAT,
                                                   const void* vertices, UINT stride) {
  if (vertices == nullptr || indices == nullptr) return D3DERR_INVALIDCALL;
  const uint64_t indexCount = VertexCountForPrimitives(type, primitiveCount);
  if (primitiveCount == 0 || indexCount == 0 || indexCount > kMaxDrawIndices || numVertices == 0) return D3D_OK;
  // Stepping over vertices needs a real size in bytes, so a stride of 0 falls back on the size
  // computed from the vertex format.
  const unsigned long vertexSize = stride != 0 ? stride : CalcVertexSize(mVertexShader);
  // The indices count from vertex minIndex.
  auto* first = static_cast<uint8_t*>(const_cast<void*>(vertices)) + static_cast<uint64_t>(minIndex) * vertexSize;
  return DrawAnIndexedPrimitive(type, mVertexShader, numVertices, first, stride,
                                static_cast<unsigned long>(indexCount), static_cast<const uint16_t*>(indices));
}

HRESULT VxnDirect3DDevice8::DrawAPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, unsigned long count, void* vertices,
                                           unsigned long stride) {
  // Without indices the vertex count doubles as the index count, and the null index pointer marks
  // the list as still to be made. The draw's outcome is not reported: a skipped draw also ends in
  // D3D_OK.
  DrawFromMemory(VxnDrawPath::kNonIndexed, type, fvf, {stride, nullptr, count, 0, vertices, count, nullptr}, 0);
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::DrawAnIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, unsigned long vertexCount,
                                                   void* vertices, unsigned long stride, unsigned long indexCount,
                                                   const uint16_t* indices) {
  DrawFromMemory(VxnDrawPath::kIndexedFromMemory, type, fvf,
                 {stride, nullptr, vertexCount, 0, vertices, indexCount, indices}, 0);
  return D3D_OK;
}

void VxnDirect3DDevice8::DrawFromMemory(VxnDrawPath path, D3DPRIMITIVETYPE type, DWORD fvf, VxnDrawVertices draw,
                                        unsigned long base) {
  // draw is this function's own copy, so what the preparation changes in it does not reach the
  // caller. A refused path or failed preparation ends here before GL state is touched by
  // PrepareToDraw.
  if (!DrawPathTakes(path, type, fvf) || !CopyVertexDataIfRequired(0, fvf, draw, base)) return;
  D3DPrimitive primitive = PrimitiveOfDraw(type, fvf, draw);
  // Has to precede the draw: it fills in glMode, which glDrawElements takes from this record.
  PrepareToDraw(&primitive);
  DrawPreparedFVF(primitive, true);
  FinishDrawing();
}

HRESULT VxnDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  // The holder keeps the buffer alive until the function returns, including through the early
  // error returns below.
  HeldReference<VxnDirect3DVertexBuffer> vertices{GetVertexBufferFromStream(0)};
  if (vertices.object == nullptr || vertices.object->GetBufferObject() == nullptr) return D3DERR_INVALIDCALL;
  const uint64_t count = VertexCountForPrimitives(type, primitiveCount);
  if (primitiveCount == 0 || count == 0 || count > kMaxMadeIndices) return D3D_OK;
  const DWORD fvf = CurrentDrawFVF();
  const unsigned long stride = vertices.object->GetStride() != 0 ? vertices.object->GetStride() : CalcVertexSize(fvf);
  // count is 64 bits wide, so the sum cannot wrap at 32 bits. With stride 32, start 10 and 3
  // vertices, the buffer must hold 13 x 32 = 416 bytes.
  if (stride == 0 || (startVertex + count) * stride > vertices.object->GetLength()) return D3DERR_INVALIDCALL;
  // A buffer that lives in GL is drawn by offset without being locked; one in plain memory is
  // locked and takes the same path as the game's own vertices.
  if (vertices.object->GetBufferObject()->IsVBO())
    return DrawFromBufferObjects(type, *vertices.object, static_cast<unsigned long>(count), startVertex, nullptr, 0,
                                 static_cast<unsigned long>(count));
  auto* data = static_cast<uint8_t*>(vertices.object->LockBuffer(0, 0, kVxnLockReadOnly));
  if (data == nullptr) return D3DERR_INVALIDCALL;
  const HRESULT result =
      DrawAPrimitive(type, fvf, static_cast<unsigned long>(count), data + uint64_t{startVertex} * stride, stride);
  // Unlocked only after the draw, because the draw reads through the locked pointer.
  vertices.object->UnlockBuffer();
  return result;
}

HRESULT VxnDirect3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                                 UINT startIndex, UINT primitiveCount) {
  HeldReference<VxnDirect3DVertexBuffer> vertices{GetVertexBufferFromStream(0)};
  HeldReference<VxnDirect3DIndexBuffer> indexBuffer{GetDeviceIndexBuffer()};
  if (vertices.object == nullptr || vertices.object->GetBufferObject() == nullptr || indexBuffer.object == nullptr ||
      indexBuffer.object->GetBufferObject() == nullptr)
    return D3DERR_INVALIDCALL;
  // No upper cap is needed on this path: the check against the index buffer's length below bounds
  // the count.
  const uint64_t indexCount = VertexCountForPrimitives(type, primitiveCount);
  if (primitiveCount == 0 || indexCount == 0 || numVertices == 0) return D3D_OK;
  // Computed in 64 bits and in bytes, two for each index: start 6 with 3 indices needs 18 bytes.
  if ((uint64_t{startIndex} + indexCount) * sizeof(uint16_t) > indexBuffer.object->GetLength())
    return D3DERR_INVALIDCALL;
  // The base is added to each index to find its vertex. With base 100, minIndex 4 and 8 vertices,
  // indices 4 to 11 name vertices 104 to 111.
  const unsigned long base = indexBuffer.object->GetBaseVertexIndex();
  const bool shader = (mVertexShader & 1) != 0;
  const unsigned long stride = vertices.object->GetStride() != 0 ? vertices.object->GetStride()
                                                                 : CalcVertexSize(CurrentDrawFVF());
  // Shader draws read each declared stream at its own stride.
  if (!shader && (stride == 0 || (uint64_t{base} + minIndex + numVertices) * stride > vertices.object->GetLength()))
    return D3DERR_INVALIDCALL;
  // The pointer starts at the draw's own first index, so later code on the memory and shader paths
  // counts from 0 and needs no startIndex.
  const uint16_t* indices = indexBuffer.object->GetReadableIndices() + startIndex;
  // An index outside the vertices the caller named would read elsewhere:
  // the draw is skipped.
  if (!IndicesInRange(indices, static_cast<unsigned long>(indexCount), minIndex, numVertices)) return D3D_OK;
  if (shader)
    return DrawFromShaderStreams(type, numVertices, minIndex + base, base, static_cast<unsigned long>(indexCount),
                                 indices);
  // The base moves the array pointers, while the indices keep their values and can reach minIndex
  // + numVertices - 1. The vertex count is therefore measured from the base, not from minIndex.
  if (vertices.object->GetBufferObject()->IsVBO())
    return DrawFromBufferObjects(type, *vertices.object, minIndex + numVertices, base, indexBuffer.object, startIndex,
                                 static_cast<unsigned long>(indexCount));
  auto* data = static_cast<uint8_t*>(vertices.object->LockBuffer(0, 0, kVxnLockReadOnly));
  if (data == nullptr) return D3DERR_INVALIDCALL;
  // Here data is the start of the whole buffer, so the first vertex used goes along as minIndex +
  // base, and base goes separately to relate the raw indices to it. Shader draws have left by now,
  // so mVertexShader is a plain vertex format.
  DrawFromMemory(VxnDrawPath::kIndexedFromBuffer, type, mVertexShader,
                 {stride, nullptr, numVertices, minIndex + base, data, static_cast<unsigned long>(indexCount), indices},
                 base);
  vertices.object->UnlockBuffer();
  return D3D_OK;
}

HRESULT VxnDirect3DDevice8::DrawFromBufferObjects(D3DPRIMITIVETYPE type, VxnDirect3DVertexBuffer& vertices,
                                                  unsigned long vertexCount, unsigned long firstVertex,
                                                  VxnDirect3DIndexBuffer* indexBuffer, unsigned long startIndex,
                                                  unsigned long indexCount) {
  const DWORD fvf = CurrentDrawFVF();
  // This path does not go through DrawPathTakes, so the type range and the vertex layout are
  // checked here. Either refusal skips the draw but returns D3D_OK.
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3D_OK;
  if (FindVertexLayout(fvf) == nullptr) {
    if (GetWarnOnUnimplemented()) SetAlertMessage(kUnsupportedVertexTypeMessage);
    return D3D_OK;
  }
  COpenGLBufferObject* indexObject = nullptr;
  if (indexBuffer != nullptr) {
    indexObject = indexBuffer->GetBufferObject();
  } else {
    // The sequential indices are made again for a bigger draw, and for a
    // new context, whose GL buffer names are not the old one's.
    if (mSequentialIndices == nullptr || mSequentialIndicesContext != GetContext() ||
        mSequentialIndices->GetBufferSize() < indexCount * sizeof(uint16_t)) {
      // Holds 0, 1, 2 and so on for a draw without indices. It always starts at 0 because the
      // first vertex is applied to the array pointers instead, which lets one buffer serve draws
      // with different starts.
      mSequentialIndices.reset(COpenGLBufferManager::GetSequentialIndexBuffer(0, indexCount));
      mSequentialIndicesContext = GetContext();
      if (mSequentialIndices == nullptr) return D3DERR_INVALIDCALL;
    }
    indexObject = mSequentialIndices.get();
  }
  D3DPrimitive primitive;
  primitive.primitiveType = type;
  primitive.vertexCount = static_cast<uint32_t>(vertexCount);
  // Offsets into the bound GL buffer: the first vertex moves the pointers.
  primitive.vertexData = reinterpret_cast<const void*>(uintptr_t{firstVertex} * vertices.GetStride());
  primitive.fvf = fvf;
  primitive.stride = static_cast<uint32_t>(vertices.GetStride());
  primitive.indexCount = static_cast<uint32_t>(indexCount);
  const uintptr_t indexOffset = uintptr_t{startIndex} * sizeof(uint16_t);
  // GL reads this pointer as a byte offset while an element buffer is bound and as an address
  // otherwise. A start index of 6 gives offset 12 in the first case and base pointer + 12 in the
  // second.
  primitive.indices = indexObject->IsVBO()
                          ? reinterpret_cast<const uint16_t*>(indexOffset)
                          : reinterpret_cast<const uint16_t*>(indexObject->GetBasePointer() + indexOffset);
  PrepareToDraw(&primitive);
  vertices.GetBufferObject()->Bind();
  // Indices in plain memory must be drawn with no element buffer bound, or GL would take their
  // address for an offset; the unbinding after each draw keeps that true.
  if (indexObject->IsVBO()) indexObject->Bind();
  DrawPreparedFVF(primitive, false);
  // Both bindings are GL state that outlives the draw. Left in place, they would change the
  // meaning of the next pointer given to GL from client memory.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  FinishDrawing();
  return D3D_OK;
}

void VxnDirect3DDevice8::DrawPreparedFVF(D3DPrimitive& primitive, bool clientMemory) {
  // The layout supplies each attribute's byte offset within a vertex. A format without one draws
  // nothing.
  const VxnVertexLayout* layout = FindVertexLayout(primitive.fvf);
  if (layout == nullptr) return;
  // For a GL buffer vertexData is an offset dressed as a pointer, so this sum and the Offset calls
  // below work alike for both kinds of memory.
  const uint8_t* first = static_cast<const uint8_t*>(primitive.vertexData) +
                         uintptr_t{primitive.startVertex} * primitive.stride;
  VertexArrays arrays;
  arrays.positions = Offset(first, 0);
  arrays.normals = Offset(first, layout->normal);
  arrays.diffuse = Offset(first, layout->diffuse);
  arrays.specular = Offset(first, layout->specular);
  arrays.texCoords = Offset(first, layout->texture);
  DrawElementListFVF(primitive, primitive.stride, IsPreTransformed(primitive.fvf), arrays, clientMemory,
                     primitive.indices);
}

void VxnDirect3DDevice8::DrawElementListFVF(const D3DPrimitive& primitive, unsigned long stride, bool rhw,
                                            const VertexArrays& arrays, bool clientMemory, const void* indices) {
  // Records each array and mode as it is switched on, so that UndoEnabledArrays can switch off
  // just those. Anything newly enabled below needs its mark here too, or it leaks into the next
  // draw.
  EnabledArrays enabled;
  const auto glStride = static_cast<GLsizei>(stride);
  // Client arrays are read from memory only with no GL buffer bound.
  if (clientMemory) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  }
  // A GL buffer's 1/w cannot be turned round here: its positions are drawn
  // as they are, without perspective correction.
  const bool inverseW = rhw && clientMemory;
  // Rewrites w in the vertices themselves, since GL reads the same positions just below; they must
  // be memory the draw may write to. It has to finish before glDrawElements reads the array.
  if (inverseW) ConvertWToInverseW(primitive.vertexCount, primitive.used, reinterpret_cast<float*>(arrays.positions), stride);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Four components carry the converted w. With three, GL takes w as 1.
  glVertexPointer(inverseW ? 4 : 3, GL_FLOAT, glStride, arrays.positions);
  enabled.attributes |= kVSPosition;
  if (arrays.normals != nullptr) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, glStride, arrays.normals);
    enabled.attributes |= kVSNormal;
  }
  // Stages are used in order and the loop ends at the first inactive one. An active stage without
  // a texture is skipped but does not end it.
  for (unsigned stage = 0; stage < mTextureUnits && mStageActive[stage]; ++stage) {
    if (mStageTexture[stage] == nullptr) continue;
    // Also selects the stage's texture unit, so it must come before the per-stage work. False
    // means the stage has no coordinates and is drawn untextured.
    if (!GenerateUVCoords(stage, primitive.fvf, arrays.texCoords, stride, false)) continue;
    enabled.texturedStages |= 1u << stage;
    // Coordinates in a GL buffer cannot be divided here: they pass through.
    if (clientMemory && StageProjects(stage)) ProjectStageTexCoords(stage, primitive, arrays, stride);
  }
  EnablePrimaryAndSecondaryColours(primitive, stride, arrays.diffuse, arrays.specular, clientMemory, enabled);
  // The pointer is an address or a buffer offset, depending on what is bound at this moment, so
  // bindings must not change between setting up the arrays and this call.
  glDrawElements(primitive.glMode, static_cast<GLsizei>(primitive.indexCount), GL_UNSIGNED_SHORT, indices);
  UndoEnabledArrays(enabled);
}

void VxnDirect3DDevice8::EnablePrimaryAndSecondaryColours(const D3DPrimitive& primitive, unsigned long stride,
                                                          uint8_t* primary, uint8_t* secondary, bool clientMemory,
                                                          EnabledArrays& enabled) {
  const bool lighting = mRenderState[D3DRS_LIGHTING] != 0;
  const bool colourVertex = mRenderState[D3DRS_COLORVERTEX] != 0;
  // When no stage takes the primary colour, the secondary one is dropped as well.
  if (mPrimaryColourStages == 0) primary = secondary = nullptr;
  // A source of 0 selects the material in Direct3D, so a lit draw then ignores the vertex colour.
  // Without lighting the source setting has no effect here.
  if (lighting && mRenderState[D3DRS_DIFFUSEMATERIALSOURCE] == 0) primary = nullptr;
  if (lighting && mRenderState[D3DRS_SPECULARMATERIALSOURCE] == 0) secondary = nullptr;
  // Swapped only after the material tests, which apply to the arrays in their original roles: a
  // diffuse array dropped above leaves the secondary slot empty after the swap.
  if (mSpecularAsDiffuse) std::swap(primary, secondary);
  const GLint size = ColourArraySize(static_cast<VxnColourFormat>(GetDrawPrimitiveColourFormat()));
  const auto glStride = static_cast<GLsizei>(stride);
  if (primary != nullptr && colourVertex) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(size, GL_UNSIGNED_BYTE, glStride, primary);
    enabled.attributes |= kVSColour;
  }
  const bool specularFromMaterial = lighting && mRenderState[D3DRS_SPECULARMATERIALSOURCE] == 0;
  if (secondary == nullptr) {
    // With no secondary array, the material's specular colour is added as one constant for the
    // whole draw. The colour sum stage must be on for GL to add it to unlit output.
    if (!specularFromMaterial && mSpecularAddOnLastStage && GetExtensions().secondaryColor) {
      glEnable(GL_COLOR_SUM_EXT);
      UseSeparateSpecular(true);
      glSecondaryColor3fEXT(mMaterial.Specular.r, mMaterial.Specular.g, mMaterial.Specular.b);
      enabled.colourSum = true;
    } else if (specularFromMaterial) {
      // Only a note: UndoEnabledArrays acts on it once this draw is done, so the separate sum is
      // in force for the next draw.
      enabled.separateSpecular = true;
    }
    return;
  }
  // Colours in a GL buffer cannot be looked at: they count as translucent.
  if (clientMemory && !AnyTranslucentColour(primitive.vertexCount, primitive.used, secondary, stride)) return;
  EnableSecondaryColourArray(primitive.vertexCount, primitive.used, secondary, stride, clientMemory, enabled);
}

void VxnDirect3DDevice8::EnableSecondaryColourArray(unsigned long count, const bool* used, uint8_t* secondary,
                                                    unsigned long stride, bool clientMemory, EnabledArrays& enabled) {
  const bool colourVertex = mRenderState[D3DRS_COLORVERTEX] != 0;
  const GLint size = ColourArraySize(static_cast<VxnColourFormat>(GetDrawPrimitiveColourFormat()));
  const auto glStride = static_cast<GLsizei>(stride);
  const bool fogOn = mRenderState[D3DRS_FOGENABLE] != 0;
  const bool tableFog = mRenderState[D3DRS_FOGTABLEMODE] != 0;
  // The secondary array can serve as an added colour or as the source of vertex fog, not both. It
  // is added when fog is off or comes from a table; with vertex fog from client memory it goes to
  // the fog array. In the remaining cases it is left out.
  if ((!fogOn || tableFog) && colourVertex && GetExtensions().secondaryColor) {
    glEnable(GL_COLOR_SUM_EXT);
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    // GL's secondary colour has three components, so a size of 4 is cut to 3; the stride still
    // steps over the fourth byte. Other size values pass unchanged.
    glSecondaryColorPointerEXT(size == 4 ? 3 : size, GL_UNSIGNED_BYTE, glStride, secondary);
    enabled.attributes |= kVSSecondaryColour;
    enabled.colourSum = true;
  } else if (fogOn && !tableFog && clientMemory) {
    EnableFogVA(count, used, secondary, stride);
    enabled.fogArray = true;
  }
}

void VxnDirect3DDevice8::UndoEnabledArrays(const EnabledArrays& enabled) {
  if ((enabled.attributes & kVSPosition) != 0) glDisableClientState(GL_VERTEX_ARRAY);
  if ((enabled.attributes & kVSNormal) != 0) glDisableClientState(GL_NORMAL_ARRAY);
  if ((enabled.attributes & kVSColour) != 0) glDisableClientState(GL_COLOR_ARRAY);
  // Walks the recorded bits rather than the active stages, so stages skipped during setup are not
  // touched.
  for (unsigned stage = 0; stage < kStages; ++stage) {
    if ((enabled.texturedStages & (1u << stage)) == 0) continue;
    // Coordinate generation and the coordinate array are state of a texture unit, so the unit has
    // to be selected before they are switched off.
    SetActiveTextureUnit(stage);
    // Repeats the test of the generation bits in GenerateUVCoords. The stage state must not change
    // between setup and this point, or generation could stay on.
    if ((StageState(stage, D3DTSS_TEXCOORDINDEX) & 0xFFFF0000) != 0) {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (enabled.fogArray) DisableFogVA();
  if (enabled.colourSum) {
    glDisable(GL_COLOR_SUM_EXT);
    if ((enabled.attributes & kVSSecondaryColour) != 0) glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    // The secondary colour is current GL state, so the constant set for a specular add would
    // otherwise tint later draws that sum colours.
    if (mSpecularAddOnLastStage) glSecondaryColor3fEXT(0, 0, 0);
  }
  // Marks the separate mode as sent so that the next call cannot take its early return. A draw
  // with the colour sum never asks for separate specular, so that call then sends the
  // single-colour mode to GL.
  if (enabled.colourSum) mSeparateSpecularSent = true;
  UseSeparateSpecular(enabled.separateSpecular);
}

void VxnDirect3DDevice8::UseSeparateSpecular(bool separate) {
  // Kept between draws: a draw lit with the material's specular colour
  // keeps the separate specular sum for the next one.
  if (separate == mSeparateSpecularSent && mSeparateSpecularContext == GetContext()) return;
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, separate ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  // Remembered together with the context, because the light model belongs to a GL context and a
  // new one starts from its defaults.
  mSeparateSpecularSent = separate;
  mSeparateSpecularContext = GetContext();
}

bool VxnDirect3DDevice8::GenerateUVCoords(unsigned stage, DWORD fvf, uint8_t* texCoords, unsigned long stride,
                                          bool force) {
  if (!GetExtensions().multitexture || stage >= mTextureUnits) return false;
  SetActiveTextureUnit(stage);
  const DWORD index = StageState(stage, D3DTSS_TEXCOORDINDEX);
  // The low 16 bits name the coordinate set and the high 16 bits the generation mode: 0x20001 is
  // set 1 with mode 0x20000.
  const DWORD set = index & 0xFFFF, generation = index & 0xFFFF0000;
  // All texture targets are switched off for the stage, since a texture left enabled would be
  // sampled at one stale coordinate. With force set, the caller's pointer is used as given and
  // this test is passed over.
  if (!force && (set >= TextureSetCount(fvf) || texCoords == nullptr)) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_EXT);
    if (GetExtensions().cubeMap) glDisable(GL_TEXTURE_CUBE_MAP_ARB);
    return false;
  }
  // A stage an earlier draw left untextured draws its texture again.
  glEnable(mStageTexture[stage] != nullptr ? mStageTexture[stage]->GetGLType() : GL_TEXTURE_2D);
  // Projected coordinates start from the vertices' own, whatever the
  // generation mode; the draw divides them. Without coordinates to start
  // from, generated ones are drawn undivided.
  if (generation == 0 || (StageProjects(stage) && texCoords != nullptr)) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Each set is taken as two floats, 8 bytes, so set 2 starts 16 bytes after the first. A forced
    // call points at its own coordinates and is not moved.
    if (!force) texCoords += 8 * set;
    // A recorded count of 0 means none was set and falls back on two coordinates, s and t.
    const GLint count = mStageTexCoordCount[stage] != 0 ? static_cast<GLint>(mStageTexCoordCount[stage]) : 2;
    glTexCoordPointer(count, GL_FLOAT, static_cast<GLsizei>(stride), texCoords);
    return true;
  }
  GLint mode = 0;
  if (generation == 0x20000) mode = GL_OBJECT_LINEAR;
  if (generation == 0x30000) mode = GL_REFLECTION_MAP_ARB;
  if (generation == 0x10000) mode = GL_NORMAL_MAP_ARB;
  // A generation mode with no match above leaves the stage textured but sets up neither an array
  // nor generation.
  if (mode == 0) return true;
  // Unit planes hand the untransformed position through: s takes x, t takes y and r takes z. GL
  // uses them in object-linear mode; the other two modes ignore them.
  static constexpr GLfloat objPlaneS[] = {1, 0, 0, 0}, objPlaneT[] = {0, 1, 0, 0}, objPlaneR[] = {0, 0, 1, 0};
  glTexGenfv(GL_S, GL_OBJECT_PLANE, objPlaneS);
  glTexGenfv(GL_T, GL_OBJECT_PLANE, objPlaneT);
  glTexGenfv(GL_R, GL_OBJECT_PLANE, objPlaneR);
  for (const GLenum coordinate : {GL_S, GL_T, GL_R}) glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
  glEnable(GL_TEXTURE_GEN_R);
  return true;
}

void VxnDirect3DDevice8::PrepareToDraw(D3DPrimitive* primitive) {
  const DWORD fvf = primitive->fvf;
  if (IsPreTransformed(fvf))
    EnterScreenMode();
  else
    EnterPipelineMode(fvf);
  // Comes after the mode switch because it compares mScreenMode with the mode of the last viewport
  // sent.
  SendViewPortIfChanged();
  primitive->glMode = GLModeOfPrimitive(primitive->primitiveType);
  // Stored only now because EnterPipelineMode compares the new format with the previous draw's;
  // setting it earlier would hide a format change from the light state.
  mLastDrawFVF = fvf;
  GetStats().LogDrawPrimitive(primitive->glMode, primitive->vertexCount);
  SetCurrentColourForDraw(fvf);
  const DWORD mask = mRenderState[D3DRS_COLORWRITEENABLE];
  // Applied at each draw, not only when the game changes it, with the current value given in both
  // places.
  ApplyRenderState(D3DRS_COLORWRITEENABLE, mask, mask);
  if (GetForceWireframe())
    glPolygonMode(GL_FRONT_AND_BACK, CKeyboardUtilities::IsCapsLockDown() ? GL_LINE : GL_FILL);
  GLFinaliseFogState();
  GLFinaliseTextureState(primitive);
}

void VxnDirect3DDevice8::SendViewPortIfChanged() {
  // Making the context current again costs a driver round trip at every
  // draw: the viewport is sent only when it, the mode or the context
  // changed, or another context became current.
  VxnViewPort viewPort;
  GetDeviceViewPort(viewPort);
  COpenGLContext* context = GetContext();
  // A null context never counts as the same, so the viewport is sent until there is one. The
  // device's context must also be the one GL has current, since other code can switch it between
  // draws.
  const bool same = mSentViewPortContext == context && context != nullptr &&
                    aglGetCurrentContext() == context->GetAGLContext() && mSentScreenMode == mScreenMode &&
                    std::memcmp(&viewPort, &mSentViewPort, sizeof viewPort) == 0;
  if (same) return;
  UpdateGLViewPort();
  // The three records are updated together, after sending, so they describe one and the same state
  // for the next comparison.
  mSentViewPort = viewPort;
  mSentScreenMode = mScreenMode;
  mSentViewPortContext = context;
}

// Direct3D's clip space runs z from 0 to w, OpenGL's from -w to w: GL's
// projection first maps z to 2z - w (this matrix, column by column), so
// that depths land in the depth range where Direct3D puts them and what
// lies before the near plane is clipped.
constexpr GLfloat kDepthToGLClipSpace[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};

void VxnDirect3DDevice8::LoadProjectionMatrix(const D3DMATRIX& projection) {
  glMatrixMode(GL_PROJECTION);
  // Loaded first and then multiplied, so a vertex meets the projection before the depth mapping.
  // With w = 1, a depth of 0 becomes -1 and a depth of 1 stays 1.
  glLoadMatrixf(kDepthToGLClipSpace);
  // The matrix goes to GL as stored: Direct3D's row-vector rows lie in memory as GL's columns. GL
  // is left in projection mode, so callers have to select the model-view matrix again.
  glMultMatrixf(&projection.m[0][0]);
}

void VxnDirect3DDevice8::EnterScreenMode() {
  if (mScreenMode) return;
  const auto width = static_cast<float>(GetDeviceWidth()), height = static_cast<float>(GetDeviceHeight());
  // Pre-transformed depths are depth-buffer values already.
  LoadProjectionMatrix(kIdentityMatrix);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // With the translations below, pixel coordinates map to clip space with y turned over. On a 640
  // x 480 device, and leaving out the 0.375 shift, (0, 0) lands at (-1, 1) and (640, 480) at (1,
  // -1).
  glScalef(2 / width, -2 / height, 1);
  glTranslatef(-width / 2, -height / 2, 0);
  glTranslatef(0.375f, 0.375f, 0);
  SetViewPortMode(kViewPortModeScreenSpace);
  glDisable(GL_LIGHTING);
  mScreenMode = true;
  // Makes the next untransformed draw reload the matrices, viewport and lighting that this mode
  // has replaced.
  mPipelineMode = false;
}

void VxnDirect3DDevice8::EnterPipelineMode(DWORD fvf) {
  if (!mPipelineMode) {
    // Screen mode has overwritten both GL matrices, so they are stale even if the game did not
    // touch its transforms.
    mModelViewDirty = mProjectionDirty = true;
    SetViewPortMode(0);
    SetViewport(nullptr);
    // Screen mode switched lighting off.
    mLightStateDirty = true;
    mPipelineMode = true;
    mScreenMode = false;
  }
  const bool modelView = mModelViewDirty;
  // GL keeps light positions in eye space, so lights are sent again only
  // when the view moved, not at every world matrix.
  const bool viewChanged = std::memcmp(&mSentView, &mView, sizeof mView) != 0;
  if (viewChanged) mSentView = mView;
  if (!GetUseCorrectTransformations()) {
    // In this mode the model-view matrix is the world alone, and the view is multiplied into the
    // projection below, so GL's eye space is the world space.
    if (modelView) {
      glMatrixMode(GL_MODELVIEW);
      glLoadMatrixf(&mWorld.m[0][0]);
    }
    // The view lives in the projection here: a view change rebuilds it.
    if (mProjectionDirty || viewChanged) {
      LoadProjectionMatrix(mProjection);
      glMultMatrixf(&mView.m[0][0]);
      glMatrixMode(GL_MODELVIEW);
    }
  } else {
    if (modelView) {
      // View first, then world, so a vertex meets the world matrix first. A new view reaches GL
      // here only through mModelViewDirty, so whoever changes mView has to set that flag.
      glMatrixMode(GL_MODELVIEW);
      glLoadMatrixf(&mView.m[0][0]);
      glMultMatrixf(&mWorld.m[0][0]);
    }
    if (mProjectionDirty) {
      LoadProjectionMatrix(mProjection);
      // LoadProjectionMatrix leaves the projection selected; without this, later matrix calls
      // would change the wrong one.
      glMatrixMode(GL_MODELVIEW);
    }
  }
  if (viewChanged) mLightStateDirty = true;
  mModelViewDirty = mProjectionDirty = false;
  // Must follow the matrix loads, because GL transforms a light's position by the model-view
  // matrix current when the position is set. It runs for a dirty state, for the first such draw
  // and for a changed vertex format.
  if (mLightStateDirty || !mDrawHasFVF || fvf != mLastDrawFVF) GLFinaliseLightState(fvf);
  mDrawHasFVF = true;
}

void VxnDirect3DDevice8::SetCurrentColourForDraw(DWORD fvf) {
  const bool materialDiffuse = mRenderState[D3DRS_DIFFUSEMATERIALSOURCE] == 0;
  // Without usable vertex colours, one current colour covers the whole draw: the material's
  // diffuse colour if that is the chosen source, otherwise white, which leaves textures unchanged
  // when multiplied.
  if (mRenderState[D3DRS_COLORVERTEX] == 0 || (fvf & D3DFVF_DIFFUSE) == 0) {
    if (materialDiffuse)
      glColor4fv(&mMaterial.Diffuse.r);
    else
      glColor4f(1, 1, 1, 1);
  } else if (mRenderState[D3DRS_LIGHTING] != 0 && materialDiffuse) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &mMaterial.Diffuse.r);
  }
}

void VxnDirect3DDevice8::FinishDrawing() {
  // Runs before the buffer swap and on both the memory and the buffer path, so a texture bound
  // just for this draw does not remain for the next.
  UndoWhiteTextureBinding();
  if (GetDrawEachPrimitive() && GetContext() != nullptr) {
    // Shows each draw on the screen as it happens. Swapping and then waiting for GL to finish
    // makes every draw a full stop, so this mode is far slower than normal drawing.
    aglSwapBuffers(GetContext()->GetAGLContext());
    glDrawBuffer(GL_BACK);
    glFinish();
  }
}

}  // namespace Vexilon
