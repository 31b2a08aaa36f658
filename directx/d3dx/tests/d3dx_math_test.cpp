// The D3DX matrix and vector helpers against GLM. A Direct3D matrix (row
// vectors, row-major) holds the same 16 floats as GLM's column-vector
// matrix in its column-major storage, so the two compare float for float;
// a product of Direct3D matrices is GLM's product in the reverse order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>
#include <random>
#include <string>

#include "D3DXMath.h"

namespace {

using namespace Vexilon;

// Compares the matrix, vector, plane and bounding-box helpers with GLM, with a plain elimination
// written out here, or with values worked by hand. AsGlm and FromGlm carry the sixteen floats
// across without a transpose, and SameMatrix compares them under a tolerance scaled to the
// expected matrix. Where a result has to be exact to the bit, memcmp takes its place. The random
// inputs come from generators with fixed seeds, so a round number in a failure message leads back
// to the same matrix on the next run.
constexpr float kPi = std::numbers::pi_v<float>;

glm::mat4 AsGlm(const D3DXMATRIX& m) { return glm::make_mat4(&m.m[0][0]); }

// The copy takes its length from D3DXMATRIX, so that type has to be exactly sixteen floats; one
// more member would make it read past the end of the GLM matrix.
D3DXMATRIX FromGlm(const glm::mat4& g) {
  D3DXMATRIX m;
  std::memcpy(&m.m[0][0], glm::value_ptr(g), sizeof m);
  return m;
}

// Each float within the relative tolerance of the larger of 1 and the
// largest magnitude of the expected matrix.
::testing::AssertionResult SameMatrix(const D3DXMATRIX& actual, const glm::mat4& expected, float tolerance) {
  const float* e = glm::value_ptr(expected);
  const float* a = &actual.m[0][0];
  // Starting at 1 keeps the tolerance from shrinking with small matrices. In the translation by
  // (1.5, -2, 40) the scale becomes 40, so 1e-6 allows 4e-5 on each element.
  float scale = 1.0f;
  for (int i = 0; i < 16; ++i) scale = std::max(scale, std::fabs(e[i]));
  for (int i = 0; i < 16; ++i) {
    // Written as a negated <= so that a NaN in the actual matrix fails; with a plain > it would
    // pass, as every ordered comparison with NaN is false.
    if (!(std::fabs(a[i] - e[i]) <= tolerance * scale)) {
      // The index is reported in Direct3D terms, row first: i = 14 is element [3][2].
      return ::testing::AssertionFailure() << "element [" << i / 4 << "][" << i % 4 << "] is " << a[i]
                                           << ", GLM has " << e[i];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(D3DXMatrixTest, BuildersMatchGlm) {
  const glm::mat4 identity(1.0f);
  struct Case {
    std::string name;
    D3DXMATRIX ours;
    glm::mat4 glm;
  };
  D3DXMATRIX m;
  // The builders share the one m. Dereferencing the returned pointer copies the matrix into its
  // case, and braced initialisers are evaluated from left to right, so a later builder cannot
  // change an earlier case.
  const Case cases[] = {
      {"rotation X 0.7", *D3DXMatrixRotationX(&m, 0.7f), glm::rotate(identity, 0.7f, {1, 0, 0})},
      {"rotation Y -2.1", *D3DXMatrixRotationY(&m, -2.1f), glm::rotate(identity, -2.1f, {0, 1, 0})},
      {"rotation Z 3.0", *D3DXMatrixRotationZ(&m, 3.0f), glm::rotate(identity, 3.0f, {0, 0, 1})},
      {"translation", *D3DXMatrixTranslation(&m, 1.5f, -2, 40), glm::translate(identity, {1.5f, -2, 40})},
      {"scaling", *D3DXMatrixScaling(&m, 2, 0.5f, -3), glm::scale(identity, {2, 0.5f, -3})},
      {"perspective", *D3DXMatrixPerspectiveFovLH(&m, kPi / 4, 4.0f / 3, 0.5f, 250),
       glm::perspectiveLH_ZO(kPi / 4, 4.0f / 3, 0.5f, 250.0f)},
      {"orthographic", *D3DXMatrixOrthoLH(&m, 640, 480, 1, 100),
       glm::orthoLH_ZO(-320.0f, 320.0f, -240.0f, 240.0f, 1.0f, 100.0f)},
  };
  for (const Case& c : cases) EXPECT_TRUE(SameMatrix(c.ours, c.glm, 1e-6f)) << c.name;
}

TEST(D3DXMatrixTest, PerspectiveOfAQuarterTurn) {
  D3DXMATRIX m;
  // With a field of view of 90 degrees the scale is cot(45°) = 1 on both axes. Depth is z * 100/99
  // - 100/99 over w = z, so z = 1 lands on 0 and z = 100 on 9900/99/100 = 1.
  D3DXMatrixPerspectiveFovLH(&m, kPi / 2, 1, 1, 100);
  EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f);
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
  EXPECT_NEAR(m.m[2][2], 100.0f / 99.0f, 1e-6f);
  EXPECT_NEAR(m.m[3][2], -100.0f / 99.0f, 1e-6f);
  EXPECT_EQ(m.m[2][3], 1.0f);
  EXPECT_EQ(m.m[3][3], 0.0f);
}

TEST(D3DXMatrixTest, RotationAboutYTakesXToMinusZ) {
  D3DXMATRIX m;
  D3DXMatrixRotationY(&m, kPi / 2);
  const D3DXVECTOR3 x{1, 0, 0};
  D3DXVECTOR3 out;
  // A row vector (1, 0, 0) picks out row 0 of the matrix, (cos, 0, -sin), which is (0, 0, -1)
  // here. The tolerance is needed because the float nearest to pi / 2 has a cosine that is not
  // quite 0.
  D3DXVec3TransformCoord(&out, &x, &m);
  EXPECT_NEAR(out.x, 0.0f, 1e-6f);
  EXPECT_NEAR(out.y, 0.0f, 1e-6f);
  EXPECT_NEAR(out.z, -1.0f, 1e-6f);
}

// Well-conditioned: entries in [-1, 1] on a diagonal of 4.
D3DXMATRIX RandomMatrix(std::mt19937& random) {
  std::uniform_real_distribution<float> entry(-1.0f, 1.0f);
  D3DXMATRIX m;
  for (int i = 0; i < 4; ++i) {
    // The diagonal ends up between 3 and 5, while the other three entries of a row add up to at
    // most 3 in magnitude. This dominance keeps the inverses well-behaved enough for a tight
    // tolerance.
    for (int j = 0; j < 4; ++j) m.m[i][j] = entry(random) + (i == j ? 4.0f : 0.0f);
  }
  return m;
}

TEST(D3DXMatrixTest, ProductIsGlmsInTheOtherOrderAndMayOverwriteAnInput) {
  std::mt19937 random(60);
  for (int round = 0; round < 200; ++round) {
    const D3DXMATRIX a = RandomMatrix(random), b = RandomMatrix(random);
    // Applying a and then b is v * a * b with row vectors and B * A * v with column vectors.
    const glm::mat4 expected = AsGlm(b) * AsGlm(a);
    D3DXMATRIX separate, intoFirst = a, intoSecond = b;
    ASSERT_EQ(D3DXMatrixMultiply(&separate, &a, &b), &separate);
    ASSERT_TRUE(SameMatrix(separate, expected, 1e-6f)) << "round " << round;
    // The output is the first input here and the second one below. Storing an element before its
    // old value has been used for the last time would spoil later elements, so both results must
    // have the very bits of the separate product.
    D3DXMatrixMultiply(&intoFirst, &intoFirst, &b);
    D3DXMatrixMultiply(&intoSecond, &a, &intoSecond);
    ASSERT_EQ(std::memcmp(&intoFirst, &separate, sizeof separate), 0) << "round " << round;
    ASSERT_EQ(std::memcmp(&intoSecond, &separate, sizeof separate), 0) << "round " << round;
  }
}

TEST(D3DXMatrixTest, InverseMatchesGlmOnAThousandMatrices) {
  std::mt19937 random(1060);
  for (int round = 0; round < 1000; ++round) {
    const D3DXMATRIX m = RandomMatrix(random);
    D3DXMATRIX inverse;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, nullptr, &m), &inverse);
    // No order needs swapping here: the inverse of a transpose is the transpose of the inverse, so
    // the shared float layout still holds. The tolerance is ten times that of the product, since
    // two different ways of inverting round differently.
    ASSERT_TRUE(SameMatrix(inverse, glm::inverse(AsGlm(m)), 1e-5f)) << "round " << round;
  }
}

// Gauss-Jordan elimination with full pivoting, written out plainly one
// element at a time: the first largest magnitude of the unused rows and
// columns, the rows swapped, the pivot row scaled, the others reduced with
// one fused multiply-add per element, the columns swapped back at the end.
D3DXMATRIX* PlainGaussJordanInverse(D3DXMATRIX* out, const D3DXMATRIX* m) {
  float a[4][4];
  std::memcpy(a, m->m, sizeof a);
  // One array marks both rows and columns, because the row swap brings each pivot onto the
  // diagonal and so uses up the row and the column of the same index together.
  int used[4] = {0, 0, 0, 0}, pivotRows[4], pivotColumns[4];
  for (int pass = 0; pass < 4; ++pass) {
    float best = 0.0f;
    int row = -1, column = -1;
    for (int j = 0; j < 4; ++j) {
      if (used[j] != 0) continue;
      for (int k = 0; k < 4; ++k) {
        // The strict comparison makes the first of equal magnitudes win and never accepts a zero,
        // so a pass with nothing but zeros left keeps row at -1.
        if (used[k] == 0 && std::fabs(a[j][k]) > best) {
          best = std::fabs(a[j][k]);
          row = j;
          column = k;
        }
      }
    }
    // The half-reduced matrix is still written out on failure, with the row swaps done and no
    // column swapped back. Comparisons of failed inversions depend on these contents.
    if (row < 0) {
      std::memcpy(out->m, a, sizeof a);
      return nullptr;
    }
    ++used[column];
    pivotRows[pass] = row;
    pivotColumns[pass] = column;
    if (row != column) std::swap(a[row], a[column]);
    const float reciprocal = 1.0f / a[column][column];
    // The inverse grows in the same sixteen floats. The pivot's slot stands for the identity's 1
    // before scaling, so a pivot of 4 leaves 1/4 there; the reciprocal has to be taken first, as
    // this line destroys the pivot.
    a[column][column] = 1.0f;
    for (float& value : a[column]) value *= reciprocal;
    for (int other = 0; other < 4; ++other) {
      if (other == column) continue;
      const float factor = a[other][column];
      // The slot now stands for the identity's 0, and the loop turns it into -factor times the
      // reciprocal. The old value must be saved in factor beforehand.
      a[other][column] = 0.0f;
      // A fused multiply-add rounds once. A separate product and subtraction would round twice and
      // could differ in the last bit, which the bitwise comparison would report.
      for (int k = 0; k < 4; ++k) a[other][k] = std::fma(-factor, a[column][k], a[other][k]);
    }
  }
  // Swapping rows of a matrix swaps columns of its inverse, so each row swap is answered by a
  // column swap. They are undone from last to first because swaps that share an index do not
  // commute.
  for (int pass = 3; pass >= 0; --pass) {
    if (pivotRows[pass] == pivotColumns[pass]) continue;
    for (auto& row : a) std::swap(row[pivotRows[pass]], row[pivotColumns[pass]]);
  }
  std::memcpy(out->m, a, sizeof a);
  return out;
}

// The same bits as the plain elimination, inverse or failure, on random
// matrices, matrices with zeros, and matrices of halves full of equal
// magnitudes.
TEST(D3DXMatrixTest, InverseHasTheBitsOfPlainGaussJordanElimination) {
  std::mt19937 random(2718);
  std::uniform_real_distribution<float> entry(-1.0f, 1.0f);
  for (int round = 0; round < 3000; ++round) {
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i) {
      float value = entry(random);
      // Seven and five have no common factor, so these rounds clear three or four of the sixteen
      // elements, at places that move with the round.
      if (round % 3 == 1 && (i * 7 + round) % 5 == 0) value = 0.0f;
      // These rounds hold only the whole numbers from -2 to 2, which makes ties between pivots
      // frequent and lets some matrices be singular.
      if (round % 3 == 2) value = std::round(value * 2.0f);
      (&m.m[0][0])[i] = value;
    }
    D3DXMATRIX fast, plain;
    // Both outputs start from the same pattern, so an element that one function writes and the
    // other leaves alone shows up as a difference, unless it happens to get the pattern's own
    // value.
    std::memset(&fast, 0x5A, sizeof fast);
    std::memset(&plain, 0x5A, sizeof plain);
    const bool inverted = D3DXMatrixInverse(&fast, nullptr, &m) != nullptr;
    ASSERT_EQ(inverted, PlainGaussJordanInverse(&plain, &m) != nullptr) << "round " << round;
    // Runs for failures too, so the reduced matrix left behind has to agree as well as the
    // inverse. Unlike ==, memcmp also tells -0 from 0.
    ASSERT_EQ(std::memcmp(&fast, &plain, sizeof plain), 0) << "round " << round;
  }
}

TEST(D3DXMatrixTest, InverseInPlaceAndThroughPivoting) {
  // Full rank with a zero at [0][0]: the first pivot is found elsewhere.
  const D3DXMATRIX m = FromGlm(glm::mat4(0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 3, 0, 0, 5, 1));
  // GLM's constructor takes columns, which are the rows here: (0, 2, 0, 0), (1, 0, 0, 0), (0, 0,
  // 0, 3) and (0, 0, 5, 1). The largest magnitude is thus the 5 at [3][2].
  D3DXMATRIX inPlace = m;
  float determinant = 123.0f;
  ASSERT_EQ(D3DXMatrixInverse(&inPlace, &determinant, &inPlace), &inPlace);
  EXPECT_TRUE(SameMatrix(inPlace, glm::inverse(AsGlm(m)), 1e-6f));
  EXPECT_EQ(determinant, 123.0f);  // never written
  D3DXMATRIX product;
  // Multiplying back to the identity checks the inverse without relying on GLM's own.
  D3DXMatrixMultiply(&product, &m, &inPlace);
  EXPECT_TRUE(SameMatrix(product, glm::mat4(1.0f), 1e-6f));
}

TEST(D3DXMatrixTest, SingularMatricesHaveNoInverse) {
  const D3DXMATRIX zero{};
  D3DXMATRIX out;
  EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &zero), nullptr);
  D3DXMATRIX twoEqualRows;
  D3DXMatrixTranslation(&twoEqualRows, 1, 2, 3);
  // Row 1 becomes (1, 0, 0, 0) like row 0. Equal rows of such values cancel to exact zeros, with
  // no rounding residue that could pass for a pivot.
  std::memcpy(twoEqualRows.m[1], twoEqualRows.m[0], sizeof twoEqualRows.m[0]);
  EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &twoEqualRows), nullptr);
}

TEST(D3DXMatrixTest, PivotsOffTheDiagonalAreUndoneExactly) {
  // A scaled cycle of the four axes: every pivot lies off the diagonal, and
  // the inverse (the transpose with reciprocals) is exact in floats.
  D3DXMATRIX m{};
  // The elimination takes 8 at [2][0] and then -4 at [1][3], and the two row swaps put 2 and 0.5
  // on the diagonal. That leaves the reciprocals 1/8, 2, 1/2 and -1/4 there, and swapping columns
  // 1 and 3, then 0 and 2, moves them to the expected places.
  m.m[0][2] = 2.0f;
  m.m[1][3] = -4.0f;
  m.m[2][0] = 8.0f;
  m.m[3][1] = 0.5f;
  D3DXMATRIX expected{};
  expected.m[2][0] = 0.5f;
  expected.m[3][1] = -0.25f;
  expected.m[0][2] = 0.125f;
  expected.m[1][3] = 2.0f;
  D3DXMATRIX inverse;
  ASSERT_EQ(D3DXMatrixInverse(&inverse, nullptr, &m), &inverse);
  EXPECT_EQ(std::memcmp(&inverse, &expected, sizeof expected), 0);
}

TEST(D3DXMatrixTest, TheFirstOfEqualPivotsIsTakenAndAFailureLeavesTheReducedMatrix) {
  // Rows 0 and 1 are equal: the first pivot is [0][0] (the first of four
  // equal ones), row 1 then keeps only -1 in the pivot column, and the
  // last pass finds nothing at [1][1]. Taking [0][1] first would leave
  // another matrix.
  D3DXMATRIX m{};
  m.m[0][0] = m.m[0][1] = m.m[1][0] = m.m[1][1] = 1.0f;
  m.m[2][2] = m.m[3][3] = 1.0f;
  D3DXMATRIX out;
  ASSERT_EQ(D3DXMatrixInverse(&out, nullptr, &m), nullptr);
  D3DXMATRIX reduced{};
  reduced.m[0][0] = reduced.m[0][1] = 1.0f;
  reduced.m[1][0] = -1.0f;
  reduced.m[2][2] = reduced.m[3][3] = 1.0f;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // Compares values, not bits, so a zero of either sign is accepted.
      EXPECT_EQ(out.m[row][column], reduced.m[row][column]) << row << ", " << column;
    }
  }
}

TEST(D3DXVectorTest, NormaliseTransformAndPlaneMatchGlm) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  for (int round = 0; round < 100; ++round) {
    const D3DXVECTOR3 v{coordinate(random), coordinate(random), coordinate(random)};
    const glm::vec3 g(v.x, v.y, v.z);
    D3DXVECTOR3 unit;
    ASSERT_EQ(D3DXVec3Normalize(&unit, &v), &unit);
    const glm::vec3 expectedUnit = glm::normalize(g);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((&unit.x)[i], expectedUnit[i], 1e-6f);

    D3DXMATRIX rotation, translation, world;
    D3DXMatrixRotationZ(&rotation, coordinate(random));
    D3DXMatrixTranslation(&translation, coordinate(random), coordinate(random), coordinate(random));
    D3DXMatrixMultiply(&world, &rotation, &translation);
    D3DXMATRIX projection, all;
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 3, 1.5f, 1, 1000);
    // With row vectors the world matrix comes first and the projection second, matching the order
    // in which they act on the point.
    D3DXMatrixMultiply(&all, &world, &projection);
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &v, &all);
    const glm::vec4 clip = AsGlm(all) * glm::vec4(g, 1.0f);
    const glm::vec3 expected = glm::vec3(clip) / clip.w;
    // The w of the clip position is the moved z, which can come close to 0 and make the quotients
    // large, so the tolerance grows with the expected value.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((&moved.x)[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i])));

    D3DXPLANE plane;
    D3DXPlaneFromPointNormal(&plane, &v, &unit);
    EXPECT_EQ(plane.a, unit.x);
    // The plane passes through v with v's own direction as its normal, so d is minus the length of
    // v.
    EXPECT_NEAR(plane.d, -glm::dot(expectedUnit, g), 1e-5f);
  }
}

TEST(D3DXVectorTest, AZeroVectorNormalisesToNotANumber) {
  const D3DXVECTOR3 zero{0, 0, 0};
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &zero);
  // A zero length gets no special treatment: the division yields NaN instead of an error or a
  // default vector, so callers have to rule out zero vectors themselves.
  EXPECT_TRUE(std::isnan(out.x));
}

TEST(D3DXBoundingBoxTest, SpansTheVerticesOfTheFormat) {
  struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
  };
  // The 9s and -9s lie outside the range of the positions, so a wrong stride that read normals or
  // texture coordinates would widen the box. All positions are negative, so a maximum that started
  // at 0 would show too.
  const Vertex vertices[] = {{-2, -3, -4, 9, 9, 9, 9, 9}, {-1, -1, -1, -9, -9, -9, -9, -9}};
  D3DXVECTOR3 min, max;
  // The pointer type only names the position at the start of a vertex. The step comes from the
  // format: 0x112 is 12 + 12 + 8 = 32 bytes, the size of Vertex.
  EXPECT_EQ(D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(vertices), 2, 0x112, &min, &max), D3D_OK);
  EXPECT_EQ(min.x, -2.0f);
  EXPECT_EQ(min.y, -3.0f);
  EXPECT_EQ(min.z, -4.0f);
  EXPECT_EQ(max.x, -1.0f);
  EXPECT_EQ(max.y, -1.0f);
  EXPECT_EQ(max.z, -1.0f);

  // No vertices is still a success and leaves the minimum at its starting value, FLT_MAX, so
  // callers must not take the result for a real box. Either corner that is not wanted may be null,
  // as the maximum is here.
  EXPECT_EQ(D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(vertices), 0, 0x112, &min, nullptr), D3D_OK);
  EXPECT_EQ(min.x, FLT_MAX);
}

TEST(D3DXBoundingBoxTest, VertexSizesOfFormats) {
  struct Case {
    const char* name;
    uint32_t fvf;
    unsigned long bytes;
  };
  // The sizes are sums of the parts: 16 + 4 + 4 + 2 * 8 = 40 for 0x2C4, and 12 + 5 * 4 + 4 = 36
  // for 0x02E, where the five blend values follow the position. A format without a position counts
  // just its other parts.
  const Case cases[] = {
      {"XYZ", 0x002, 12},
      {"XYZ | NORMAL | TEX1", 0x112, 32},
      {"XYZRHW | DIFFUSE | SPECULAR | TEX2", 0x2C4, 40},
      {"XYZB5 | PSIZE", 0x02E, 36},
      {"no position", 0x040, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(FVFVertexSize(c.fvf), c.bytes) << c.name;
}

}  // namespace
