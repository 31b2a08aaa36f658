// The value types and the row converters: matrices beside GLM, boxes,
// colours and the converters' tables.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "Display3D.h"
#include "pixel_converters.h"

namespace {

using Display3D::Matrix;
using Display3D::Vector3;

// A Direct3D row-major matrix is GLM's column-major one of the same
// transform, element for element.
glm::mat4 AsGlm(const Matrix& m) { return glm::make_mat4(&m.m[0][0]); }

::testing::AssertionResult SameMatrix(const Matrix& actual, const glm::mat4& expected, float tolerance) {
  // Both sides are walked in storage order: element 12 is m[3][0] here and the fourth column's
  // first entry in GLM, the x translation in either.
  const float* e = glm::value_ptr(expected);
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(actual.m[i / 4][i % 4] - e[i]) > tolerance)
      return ::testing::AssertionFailure() << "element " << i << ": " << actual.m[i / 4][i % 4] << " vs " << e[i];
  }
  return ::testing::AssertionSuccess();
}

TEST(Display3DMathTest, MatricesAreThoseOfGlm) {
  const glm::mat4 identity(1.0f);
  const float pi = std::numbers::pi_v<float>;
  // One matrix serves all the cases, since each result is copied into `ours` before the next call.
  // A builder must therefore set all sixteen elements, or the case before would show through.
  Matrix m;
  const struct {
    const char* name;
    Matrix ours;
    glm::mat4 referee;
  } cases[] = {
      {"identity", m.Identity(), identity},
      {"rotation X", m.RotationX(0.7f), glm::rotate(identity, 0.7f, {1, 0, 0})},
      {"rotation Y", m.RotationY(-2.1f), glm::rotate(identity, -2.1f, {0, 1, 0})},
      {"rotation Z", m.RotationZ(3.0f), glm::rotate(identity, 3.0f, {0, 0, 1})},
      {"translation", m.Translation(1.5f, -2, 40), glm::translate(identity, {1.5f, -2, 40})},
      {"scaling", m.Scaling(2, 0.5f, -3), glm::scale(identity, {2, 0.5f, -3})},
      {"perspective", m.PerspectiveFovLH(pi / 4, 4.0f / 3, 0.5f, 250.0f),
       glm::perspectiveLH_ZO(pi / 4, 4.0f / 3, 0.5f, 250.0f)},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameMatrix(c.ours, c.referee, 1e-6f)) << c.name;
}

TEST(Display3DMathTest, MultiplyInPlaceAndInverseWithItsDeterminant) {
  Matrix a, b, product;
  a.RotationY(0.4f);
  b.Translation(3, -1, 2);
  const glm::mat4 expected = AsGlm(b) * AsGlm(a);  // a applied first
  EXPECT_TRUE(SameMatrix(*Display3D::MatrixMultiply(&product, &a, &b), expected, 1e-6f));
  // The output may be the left or the right operand; writing into it before all products are
  // formed would spoil elements still to be read.
  Matrix inPlace = a;
  EXPECT_TRUE(SameMatrix(*Display3D::MatrixMultiply(&inPlace, &inPlace, &b), expected, 1e-6f));
  inPlace = b;
  EXPECT_TRUE(SameMatrix(*Display3D::MatrixMultiply(&inPlace, &a, &inPlace), expected, 1e-6f));

  Matrix scaled, inverse;
  scaled.Scaling(2, 4, 0.5f);
  // The scaling has determinant 2 * 4 * 0.5 = 4 and the rotation and translation 1 each, so the
  // expected determinant is about 4.
  Display3D::MatrixMultiply(&inverse, &scaled, &product);
  // Taken before Inverse(), which works in place.
  const glm::mat4 original = AsGlm(inverse);
  float determinant = 0;
  inverse.Inverse(&determinant);
  EXPECT_TRUE(SameMatrix(inverse, glm::inverse(original), 1e-5f));
  EXPECT_NEAR(determinant, glm::determinant(original), 1e-5f);

  // A singular matrix stays as it was.
  Matrix flat;
  flat.Scaling(1, 0, 1);
  const Matrix before = flat;
  flat.Inverse(&determinant);
  EXPECT_EQ(std::memcmp(&flat, &before, sizeof flat), 0);
  EXPECT_EQ(determinant, 0.0f);
  // The determinant is optional, on the singular path too.
  flat.Inverse(nullptr);
}

TEST(Display3DMathTest, VectorsAndBoxesTransform) {
  Matrix move, turn;
  move.Translation(1, 2, 3);
  turn.RotationZ(std::numbers::pi_v<float> / 2);
  Vector3 point{3, 4, 0};
  EXPECT_FLOAT_EQ(point.Length(), 5.0f);
  point.TransformCoord(move);
  EXPECT_FLOAT_EQ(point.x, 4);
  EXPECT_FLOAT_EQ(point.y, 6);
  EXPECT_FLOAT_EQ(point.z, 3);

  // Wholly below zero, so a maximum search started at 0 would return 0 instead of -0.5. The
  // comparison is bit for bit.
  Display3D::AABoundingBox negative{{-1, -1, -1}, {-0.5f, -0.5f, -0.5f}};
  Matrix identity;
  identity.Identity();
  const Display3D::AABoundingBox same = negative.Transform(identity);
  EXPECT_EQ(std::memcmp(&same, &negative, sizeof same), 0);

  const Display3D::AABoundingBox box{{0, 0, 0}, {2, 1, 1}};
  const Display3D::AABoundingBox moved = box.Transform(move);
  EXPECT_FLOAT_EQ(moved.minimum.x, 1);
  EXPECT_FLOAT_EQ(moved.minimum.y, 2);
  EXPECT_FLOAT_EQ(moved.maximum.z, 4);
  // The box must be rebuilt from its turned corners: turning just the two given ones puts the
  // minimum at x 0 and the maximum at x -1, the wrong way round.
  const Display3D::AABoundingBox turned = box.Transform(turn);  // (x, y) -> (-y, x)
  EXPECT_NEAR(turned.minimum.x, -1, 1e-6);
  EXPECT_NEAR(turned.maximum.x, 0, 1e-6);
  EXPECT_NEAR(turned.minimum.y, 0, 1e-6);
  EXPECT_NEAR(turned.maximum.y, 2, 1e-6);
  EXPECT_FLOAT_EQ(box.maximum.x, 2) << "the source box is unchanged";

  Display3D::AABoundingBox empty{};
  // The empty box is inside out, its minimum at the largest float and its maximum at the negative
  // of it, so a first point compared with it replaces both limits.
  empty.Clear();
  EXPECT_EQ(empty.minimum.x, 3.4028235e38f);
  EXPECT_EQ(empty.maximum.z, -3.4028235e38f);
}

TEST(Display3DMathTest, ColoursBecomeD3DColoursByTruncation) {
  EXPECT_EQ(Display3D::ToD3DColor({1, 0.5f, 0, 1}), 0xFFFF7F00u);
  EXPECT_EQ(Display3D::ToD3DColor({0, 0, 0, 0}), 0u);
  // Rounding would show here: 0.999 * 255 = 254.7 becomes FE, 0.1 * 255 = 25.5 becomes 19 and the
  // alpha, 0.5 * 255 = 127.5, becomes 7F.
  EXPECT_EQ(Display3D::ToD3DColor({0.999f, 0.1f, 0.2f, 0.5f}), 0x7FFE1933u);
}

// A DIB section's pixel as the GDI writes it: the word 0x00RRGGBB.
std::vector<unsigned char> Dib32(const std::vector<std::uint32_t>& pixels) {
  std::vector<unsigned char> bytes(pixels.size() * 4);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  return bytes;
}

std::vector<std::uint32_t> Words(const std::vector<unsigned char>& bytes) {
  std::vector<std::uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

TEST(Display3DMathTest, ConvertersFollowTheirTables) {
  // The keyed converters take no key arguments but read these two globals, so they must be set
  // before any conversion.
  Display3D::g_ColorKey = 0xC8C8C8;
  Display3D::g_ColorKey2 = 0x808080;
  const auto source = Dib32({0xC8C8C8, 0x000000, 0xA4A4A4, 0xC8C8C9, 0x123456});
  // Filled with a value no expected pixel contains, so bytes left unwritten would be noticed.
  std::vector<unsigned char> out(source.size(), 0xEE);
  Display3D::RGB32_to_A8R8G8B8_antialias(source.data(), out.data(), 5);
  // Alpha falls from FF at the second key to 0 at the first, clamped beyond both: 0xA4 is halfway
  // between 0x80 and 0xC8, and 255 less the truncated 127 gives 80.
  EXPECT_EQ(Words(out), (std::vector<std::uint32_t>{0x00C8C8C8, 0xFF000000, 0x80A4A4A4, 0x00C8C8C9, 0xFF123456}));
  Display3D::RGB32_to_A8R8G8B8_color_key(source.data(), out.data(), 5);
  // Just an exact match with the first key turns transparent; 0xC8C8C9, one step away, stays
  // opaque.
  EXPECT_EQ(Words(out), (std::vector<std::uint32_t>{0x00C8C8C8, 0xFF000000, 0xFFA4A4A4, 0xFFC8C8C9, 0xFF123456}));
  Display3D::RGB32_to_X8R8G8B8(source.data(), out.data(), 5);
  EXPECT_EQ(Words(out), (std::vector<std::uint32_t>{0xFFC8C8C8, 0xFF000000, 0xFFA4A4A4, 0xFFC8C8C9, 0xFF123456}));
  std::vector<unsigned char> untouched(out);
  Display3D::RGB32_to_X8R8G8B8(source.data(), out.data(), 0);
  Display3D::RGB32_to_X8R8G8B8(source.data(), out.data(), -3);
  EXPECT_EQ(out, untouched);

  // Keys the other way round (a light text on a dark ground) and equal keys.
  EXPECT_EQ(Display3D::AntialiasAlpha(0x404040, 0x000000, 0x808080), 127u);
  EXPECT_EQ(Display3D::AntialiasAlpha(0x404040, 0x808080, 0x000000), 128u);
  EXPECT_EQ(Display3D::AntialiasAlpha(0x101010, 0x101010, 0x101010), 0u);
  // The fraction is averaged over the channels: with equal keys the blue channel, one above, gives
  // 255 and the other two 0, so 255 / 3 = 85.
  EXPECT_EQ(Display3D::AntialiasAlpha(0x101011, 0x101010, 0x101010), 85u);

  const std::uint32_t red32 = 0x00FF0000;
  unsigned char rgb[6] = {};
  Display3D::X8R8G8B8_to_RGB24(reinterpret_cast<const unsigned char*>(&red32), rgb, 1);
  EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 3), (std::vector<unsigned char>{255, 0, 0}));
  const std::uint16_t red16[2] = {0xF800, 0x07E0};
  Display3D::R5G6B5_to_RGB24(reinterpret_cast<const unsigned char*>(red16), rgb, 2);
  // Red comes out last here, whereas the 32-bit and 15-bit converters put it first, so callers
  // can't treat the three alike. A full five- or six-bit channel widens to 255.
  EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 6), (std::vector<unsigned char>{0, 0, 255, 0, 255, 0}));
  const std::uint16_t red15 = 0x7C00;
  Display3D::X1R5G5B5_to_RGB24(reinterpret_cast<const unsigned char*>(&red15), rgb, 1);
  EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 3), (std::vector<unsigned char>{255, 0, 0}));
}

}  // namespace
