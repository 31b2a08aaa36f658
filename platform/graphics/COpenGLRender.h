// The one draw call of the OpenGL buffers: the first vertex buffer drawn
// with the first index buffer, through the vertex program of the vertex
// buffer's layout while vertex programs are on. The buffers are not owned.
#pragma once

#include <vector>

#include "COpenGLBufferObject.h"

class COpenGLRender {
 public:
  COpenGLRender() = default;

  // Null is ignored.
  void AddVertexBuffer(COpenGLBufferObject* buffer);
  void AddIndexBuffer(COpenGLBufferObject* buffer);
  void SetVertexBufferPrimitiveType(VextexBufferPrimitiveType type) { mPrimitiveType = type; }
  // Draws the number of indices of the index buffer from its base index;
  // nothing when either list is empty. The arrays and program it enables
  // are disabled again afterwards.
  void Render();

 private:
  // Points the texture-coordinate arrays of the units at the sets; returns
  // how many units it enabled.
  static GLint EnableTextureCoordArrays(COpenGLBufferObject& vertices, const std::uint8_t* base, GLsizei stride);
  static void DisableTextureCoordArrays(GLint enabledUnits);

  std::vector<COpenGLBufferObject*> mVertexBuffers;
  std::vector<COpenGLBufferObject*> mIndexBuffers;
  VextexBufferPrimitiveType mPrimitiveType = GL_TRIANGLES;
};
