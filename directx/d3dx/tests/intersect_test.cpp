// The ray test against the cube fixture, beside a plain ray-plane and
// inside-triangle computation in double precision.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>

#include "x_mesh_test_support.h"

namespace {

using namespace Vexilon;
using xmeshtest::Fixture;
using xmeshtest::MeshOf;

using Point = std::array<double, 3>;

Point Minus(Point a, Point b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point CrossOf(Point a, Point b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double DotOf(Point a, Point b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The distance along the direction at which the ray crosses the triangle's
// plane inside the triangle, in front of the origin.
std::optional<double> PlainHit(Point origin, Point direction, Point a, Point b, Point c) {
  // The normal is left at its full length. That length scales both products in the division below
  // and cancels out, so t does not depend on the triangle's size.
  const Point normal = CrossOf(Minus(b, a), Minus(c, a));
  const double facing = DotOf(normal, direction);
  // A value near zero means the ray runs parallel to the plane, or that the triangle has no area.
  // Either way there is no single crossing point, and the division would blow up.
  if (std::fabs(facing) < 1e-12) return std::nullopt;
  // t counts multiples of the direction vector, not units of length: with a direction of length 2
  // and a plane 4 units straight ahead, t is 2.
  const double t = DotOf(normal, Minus(a, origin)) / facing;
  if (t < 0) return std::nullopt;
  const Point p{origin[0] + t * direction[0], origin[1] + t * direction[1], origin[2] + t * direction[2]};
  const Point corners[] = {a, b, c};
  // The point is inside when it lies on the inner side of all three edges. The normal comes from
  // the same corner order as the edges, so the sign works for both windings and from both sides of
  // the face. A point exactly on an edge gives 0 and counts as a hit.
  for (int i = 0; i < 3; ++i) {
    const Point edge = Minus(corners[(i + 1) % 3], corners[i]);
    if (DotOf(CrossOf(edge, Minus(p, corners[i])), normal) < 0) return std::nullopt;
  }
  return t;
}

Point PositionOf(const XMeshVertex& vertex) { return {vertex.x, vertex.y, vertex.z}; }

TEST(D3DXIntersectTest, FirstFaceHitAndItsDistanceAgreeWithAPlainComputation) {
  MeshOf mesh(Fixture("cube.x"));
  BYTE* vertexBytes = nullptr;
  BYTE* indexBytes = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, &vertexBytes), D3D_OK);
  ASSERT_EQ(mesh->LockIndexBuffer(0, &indexBytes), D3D_OK);
  const auto* vertices = reinterpret_cast<const XMeshVertex*>(vertexBytes);
  const auto* indices = reinterpret_cast<const uint16_t*>(indexBytes);
  // The seed is fixed, so a failing round number can be run again with the same rays.
  std::mt19937 random(60);
  std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
  int hits = 0, misses = 0;
  for (int round = 0; round < 300; ++round) {
    const D3DXVECTOR3 origin{coordinate(random), coordinate(random), coordinate(random)};
    // Aimed near the cube, so that about half the rays meet it.
    const D3DXVECTOR3 target{coordinate(random) / 2, coordinate(random) / 2, coordinate(random) / 2};
    // The direction is not normalized. It reaches the target at a distance of exactly 1, and both
    // computations measure distance in this same unit.
    const D3DXVECTOR3 direction{target.x - origin.x, target.y - origin.y, target.z - origin.z};
    std::optional<DWORD> expectedFace;
    double expectedDistance = 0;
    // The search stops at the first face in index order that the ray meets, even when a later face
    // is nearer. A ray through the cube usually crosses two faces, so this order decides which
    // face and distance are expected.
    for (DWORD face = 0; face < mesh->GetNumFaces() && !expectedFace; ++face) {
      const uint16_t* corner = indices + face * 3;
      const auto t = PlainHit({origin.x, origin.y, origin.z}, {direction.x, direction.y, direction.z},
                              PositionOf(vertices[corner[0]]), PositionOf(vertices[corner[1]]),
                              PositionOf(vertices[corner[2]]));
      if (t) {
        expectedFace = face;
        expectedDistance = *t;
      }
    }
    BOOL hit = TRUE;
    // The outputs start with values no hit would give. After a miss, face must still be 999, which
    // shows that the call leaves it alone.
    DWORD face = 999;
    float u = -1, v = -1, distance = -1;
    ASSERT_EQ(D3DXIntersect(mesh.get(), &origin, &direction, &hit, &face, &u, &v, &distance), D3D_OK);
    ASSERT_EQ(hit != FALSE, expectedFace.has_value()) << "round " << round;
    if (!expectedFace) {
      EXPECT_EQ(face, 999u);
      ++misses;
      continue;
    }
    ++hits;
    EXPECT_EQ(face, *expectedFace) << "round " << round;
    // The tolerance is absolute up to a distance of 1 and relative beyond it: a distance of 3 may
    // differ by 3e-4. The function's result is a float, while the expected value is a double.
    EXPECT_NEAR(distance, expectedDistance, 1e-4 * std::max(1.0, expectedDistance)) << "round " << round;
    EXPECT_GE(u, 0.0f);
    EXPECT_GE(v, 0.0f);
    // u and v weigh two of the triangle's corners, so inside it neither is negative and their sum
    // is at most 1. The small slack allows for float rounding near the edge opposite the first
    // corner.
    EXPECT_LE(u + v, 1.0f + 1e-6f);
  }
  // The 300 rounds must hold a fair number of both outcomes, or the comparison above could pass
  // while testing only one of them.
  EXPECT_GT(hits, 30);
  EXPECT_GT(misses, 30);
}

TEST(D3DXIntersectTest, AHitThroughTheFrontFaceAndAMiss) {
  MeshOf mesh(Fixture("cube.x"));
  const D3DXVECTOR3 origin{0.25f, 0.5f, -5.0f}, towards{0, 0, 1}, away{0, 0, -1};
  BOOL hit = FALSE;
  DWORD face = 0;
  float distance = 0;
  ASSERT_EQ(D3DXIntersect(mesh.get(), &origin, &towards, &hit, &face, nullptr, nullptr, &distance), D3D_OK);
  EXPECT_TRUE(hit);
  EXPECT_EQ(face, 1u);  // (0, 3, 2) on z = -1 holds (0.25, 0.5)
  // The direction has length 1, so the distance is plain length: from z = -5 to the face at z = -1
  // is 4.
  EXPECT_FLOAT_EQ(distance, 4.0f);
  // The face and distance pointers may be null as well as u and v; only hit is asked for here.
  ASSERT_EQ(D3DXIntersect(mesh.get(), &origin, &away, &hit, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_FALSE(hit);

  MeshOf empty("");
  // hit is preset to TRUE so that the check proves the call writes FALSE for a mesh without faces,
  // and does not just leave the old value.
  hit = TRUE;
  EXPECT_EQ(D3DXIntersect(empty.get(), &origin, &towards, &hit, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_FALSE(hit);
}

// A mesh of some other maker: every service refused.
class ForeignMesh final : public ID3DXBaseMesh {
 public:
  HRESULT DrawSubset(DWORD) override { return E_NOINTERFACE; }
  // The counts and the vertex format describe a believable one-triangle mesh, so the refusal
  // tested below cannot be put down to an empty mesh.
  DWORD GetNumFaces() override { return 1; }
  DWORD GetNumVertices() override { return 3; }
  DWORD GetFVF() override { return 0x112; }
  HRESULT GetDeclaration(DWORD*) override { return E_NOINTERFACE; }
  DWORD GetOptions() override { return 0; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOINTERFACE; }
  HRESULT CloneMeshFVF(DWORD, DWORD, IDirect3DDevice8*, ID3DXMesh**) override { return E_NOINTERFACE; }
  HRESULT CloneMesh(DWORD, const DWORD*, IDirect3DDevice8*, ID3DXMesh**) override { return E_NOINTERFACE; }
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer8**) override { return E_NOINTERFACE; }
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer8**) override { return E_NOINTERFACE; }
  HRESULT LockVertexBuffer(DWORD, BYTE**) override { return E_NOINTERFACE; }
  HRESULT UnlockVertexBuffer() override { return E_NOINTERFACE; }
  HRESULT LockIndexBuffer(DWORD, BYTE**) override { return E_NOINTERFACE; }
  HRESULT UnlockIndexBuffer() override { return E_NOINTERFACE; }
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE*, DWORD*) override { return E_NOINTERFACE; }
  HRESULT ConvertPointRepsToAdjacency(const DWORD*, DWORD*) override { return E_NOINTERFACE; }
  HRESULT ConvertAdjacencyToPointReps(const DWORD*, DWORD*) override { return E_NOINTERFACE; }
  HRESULT GenerateAdjacency(float, DWORD*) override { return E_NOINTERFACE; }
};

TEST(D3DXIntersectTest, OtherMeshesAndMissingArgumentsAreInvalidCalls) {
  const D3DXVECTOR3 origin{0, 0, -5}, direction{0, 0, 1};
  BOOL hit = TRUE;
  ForeignMesh foreign;
  EXPECT_EQ(D3DXIntersect(&foreign, &origin, &direction, &hit, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXIntersect(nullptr, &origin, &direction, &hit, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  MeshOf mesh(Fixture("cube.x"));
  EXPECT_EQ(D3DXIntersect(mesh.get(), nullptr, &direction, &hit, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXIntersect(mesh.get(), &origin, &direction, nullptr, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

}  // namespace
