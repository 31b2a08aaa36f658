/*
 * Issues an indexed draw from client arrays described by the vertex buffer's layout. Render uses
 * the front entry of each list; buffers added later are held but not drawn. It points GL's arrays
 * at offsets from the buffer's base pointer, draws, then uses the flags it gathered on the way to
 * disable what it enabled. The lists hold plain pointers, so a buffer must outlive its use here.
 */
#include "COpenGLRender.h"

void COpenGLRender::AddVertexBuffer(COpenGLBufferObject* buffer) {
  if (buffer != nullptr) mVertexBuffers.push_back(buffer);
}

void COpenGLRender::AddIndexBuffer(COpenGLBufferObject* buffer) {
  if (buffer != nullptr) mIndexBuffers.push_back(buffer);
}

namespace {

// Enables the client array when the vertex has it, else disables it.
bool SetClientArray(GLenum array, bool enable) {
  if (enable) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
  // Handing the flag back lets the caller decide on setting the pointer and remember what to
  // disable after the draw.
  return enable;
}

void SelectTextureUnit(GLint unit) {
  // GL keeps two separate selectors: this one for texture state, the next for texture-coordinate
  // arrays. Moving both together keeps them on the same unit.
  glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
  glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
}

}  // namespace

GLint COpenGLRender::EnableTextureCoordArrays(COpenGLBufferObject& vertices, const std::uint8_t* base,
                                              GLsizei stride) {
  const auto sets = static_cast<GLint>(vertices.HasTextureCoords() ? vertices.GetNumberOfTextureCoordSets() : 0);
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  // Visits every unit, not just those with a set, so an array left enabled earlier cannot feed
  // this draw. With 2 sets and 4 units, units 0 and 1 are enabled, 2 and 3 are disabled, and 2 is
  // returned.
  for (GLint unit = 0; unit < units; ++unit) {
    SelectTextureUnit(unit);
    if (SetClientArray(GL_TEXTURE_COORD_ARRAY, unit < sets)) {
      glTexCoordPointer(2, GL_FLOAT, stride, base + vertices.GetTextureCoordOffset(static_cast<unsigned long>(unit), true));
    }
  }
  SelectTextureUnit(0);
  return sets < units ? sets : units;
}

// Expects the count returned by EnableTextureCoordArrays; the units above it were already disabled
// there.
void COpenGLRender::DisableTextureCoordArrays(GLint enabledUnits) {
  for (GLint unit = 0; unit < enabledUnits; ++unit) {
    SelectTextureUnit(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  SelectTextureUnit(0);
}

void COpenGLRender::Render() {
  if (mVertexBuffers.empty() || mIndexBuffers.empty()) return;
  COpenGLBufferObject& vertices = *mVertexBuffers.front();
  COpenGLBufferObject& indices = *mIndexBuffers.front();
  const std::uint8_t* base = vertices.GetBasePointer();
  const std::uint8_t* indexBase = indices.GetBasePointer();
  const auto stride = static_cast<GLsizei>(vertices.GetStride());
  COpenGLVertexProgram* program = vertices.VertexProgramForBuffer();
  // Must precede the pointer calls, since GL ties each array pointer to the vertex buffer bound at
  // the moment of the call.
  vertices.Bind();

  const bool positions = SetClientArray(GL_VERTEX_ARRAY, vertices.HasVertexCoords());
  if (positions) {
    glVertexPointer(static_cast<GLint>(vertices.GetNumberOfVertexCoords()), GL_FLOAT, stride,
                    base + vertices.GetVertexCoordOffset());
  }
  const bool normals = SetClientArray(GL_NORMAL_ARRAY, vertices.HasNormals());
  if (normals) glNormalPointer(GL_FLOAT, stride, base + vertices.GetNormalsOffset());
  const bool colors = SetClientArray(GL_COLOR_ARRAY, vertices.HasPrimaryColor());
  if (colors) glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + vertices.GetPrimaryColorOffset());
  const bool secondary = vertices.HasSecondaryColor();
  if (secondary) {
    glEnable(GL_COLOR_SUM_EXT);
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    glSecondaryColorPointerEXT(3, GL_UNSIGNED_BYTE, stride, base + vertices.GetSecondaryColorOffset());
  } else {
    // Disabled explicitly when absent, so that a secondary colour array from other drawing is not
    // read with this buffer's indices.
    glDisable(GL_COLOR_SUM_EXT);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
  }
  const GLint textureUnits = EnableTextureCoordArrays(vertices, base, stride);

  if (program != nullptr) {
    program->Bind();
    glEnable(GL_VERTEX_PROGRAM_ARB);
  }
  indices.Bind();
  // Indices are 16 bits wide, so they reach vertices 0 to 65535. The offset is added to a byte
  // pointer and therefore counts bytes, not indices.
  glDrawElements(mPrimitiveType, static_cast<GLsizei>(indices.GetNumIndices()), GL_UNSIGNED_SHORT,
                 indexBase + indices.GetBaseVertexIndexOffset());

  // Turns off program mode but leaves the program bound; the next draw with a program binds its
  // own before enabling the mode.
  if (program != nullptr) glDisable(GL_VERTEX_PROGRAM_ARB);
  if (positions) glDisableClientState(GL_VERTEX_ARRAY);
  if (normals) glDisableClientState(GL_NORMAL_ARRAY);
  if (colors) glDisableClientState(GL_COLOR_ARRAY);
  DisableTextureCoordArrays(textureUnits);
  if (secondary) {
    glDisable(GL_COLOR_SUM_EXT);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
  }
}
