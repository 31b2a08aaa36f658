// Projected texture coordinates: each vertex's point (its own coordinates,
// or its position or normal in camera space) goes through the stage's
// texture matrix and is divided by one of its components, so that GL draws
// the divided coordinates with one component fewer.
#include <algorithm>
#include <cstring>

#include "CMathUtilities.h"
#include "VxnDirect3DDevice8.h"

namespace Vexilon {
namespace {

TQ3Matrix4x4 MatrixOf(const D3DMATRIX& matrix) {
  TQ3Matrix4x4 result;
  std::memcpy(result.value, matrix.m, sizeof result.value);
  return result;
}

TQ3Point3D ReadPoint(const uint8_t* from) {
  TQ3Point3D point{0, 0, 0};
  if (from != nullptr) std::memcpy(&point, from, sizeof point);
  return point;
}

// The divided coordinates of a transformed point: x / y for two
// coordinates, (x, y) / z for three, (x, y, z) / w for four. A zero
// divisor leaves the coordinates undivided rather than infinite.
void DivideProjected(const TQ3Point3D& point, float ownW, unsigned count, float* out) {
  const float components[3] = {point.x, point.y, point.z};
  const float divisor = count == 2 ? point.y : count == 3 ? point.z : ownW;
  for (unsigned i = 0; i + 1 < count; ++i) out[i] = divisor != 0 ? components[i] / divisor : components[i];
}

}  // namespace

bool VxnDirect3DDevice8::StageProjects(unsigned stage) const {
  return (StageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS) & D3DTTFF_PROJECTED) != 0;
}

void VxnDirect3DDevice8::ProjectStageTexCoords(unsigned stage, const D3DPrimitive& primitive,
                                               const VertexArrays& arrays, unsigned long stride) {
  const unsigned count = mStageTexCoordCount[stage] != 0 ? mStageTexCoordCount[stage] : 2;
  if (count < 2 || count > 4 || arrays.texCoords == nullptr || arrays.positions == nullptr) return;
  const DWORD index = StageState(stage, D3DTSS_TEXCOORDINDEX);
  const DWORD generation = index & 0xFFFF0000;
  // The coordinates the vertex holds from its set on, at most four; the
  // ones it lacks count as 0.
  const uintptr_t offset = uintptr_t(arrays.texCoords - arrays.positions) + 8 * uintptr_t{index & 0xFFFF};
  const size_t held = offset < stride ? std::min<size_t>(4, (stride - offset) / sizeof(float)) : 0;

  TQ3Matrix4x4 texture = MatrixOf(mTextureMatrix[stage]);
  texture.value[3][3] = 1;
  const TQ3Matrix4x4 world = MatrixOf(mWorld), view = MatrixOf(mView);
  TQ3Matrix4x4 toCamera;
  CMathUtilities::Q3Matrix4x4_Multiply(&world, &view, &toCamera);

  std::vector<float>& projected = mProjectedTexCoords[stage];
  const unsigned out = count - 1;
  projected.assign(size_t{primitive.vertexCount} * out, 0.0f);
  for (uint32_t vertex = 0; vertex < primitive.vertexCount; ++vertex) {
    if (primitive.used != nullptr && !primitive.used[vertex]) continue;
    const uint8_t* first = arrays.positions + size_t{vertex} * stride;
    float own[4] = {0, 0, 0, 0};
    std::memcpy(own, first + offset, held * sizeof(float));
    TQ3Point3D point{own[0], own[1], own[2]};
    if (generation == D3DTSS_TCI_CAMERASPACENORMAL || generation == D3DTSS_TCI_CAMERASPACEPOSITION) {
      point = generation == D3DTSS_TCI_CAMERASPACEPOSITION
                  ? ReadPoint(first)
                  : ReadPoint(arrays.normals != nullptr ? arrays.normals + size_t{vertex} * stride : nullptr);
      CMathUtilities::Q3Point3D_Transform(&point, &toCamera, &point);
    }
    CMathUtilities::Q3Point3D_Transform(&point, &texture, &point);
    DivideProjected(point, own[3], count, &projected[size_t{vertex} * out]);
  }
  glTexCoordPointer(static_cast<GLint>(out), GL_FLOAT, 0, projected.data());
}

}  // namespace Vexilon
