// The sprite canvas: its pixel format by screen depth, transparent copies
// by source depth, the draw-callback table, and errors reported once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"
#include "sprite_test_support.h"

namespace {

using spritetest::Boxes;
using spritetest::Scene;

// Each row pairs a screen depth with the result of sizing the canvas and the bit count it should
// get. A 32-bit screen shares the 24-bit canvas, while 15 and 4 bits are refused with result 1.
TEST(SpriteCanvasTest, TheCanvasTakesTheScreensFormat) {
  const struct {
    int screen;
    int sized;
    int bitCount;
  } cases[] = {{32, 0, 24}, {24, 0, 24}, {16, 0, 16}, {8, 0, 8}, {15, 1, 0}, {4, 1, 0}};
  for (const auto& c : cases) {
    Scene scene(40, 30, c.screen);
    EXPECT_EQ(scene.Sized(), c.sized) << c.screen << "-bit screen";
    if (c.sized != 0) {
      // Both refused depths must find exactly one box, so the box list has to start afresh with
      // each scene.
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].rfind("Canvas error 1 at line ", 0), 0u) << Boxes()[0];
      EXPECT_EQ(scene->canvas.bits, nullptr);
      // A refused canvas has null bits, so the header and rectangle checks below do not apply to
      // it.
      continue;
    }
    EXPECT_EQ(scene->canvas.info.header.biBitCount, c.bitCount) << c.screen << "-bit screen";
    EXPECT_EQ(scene->canvas.info.header.biHeight, 30) << "bottom-up";
    EXPECT_NE(scene->canvas.bits, nullptr);
    // The scene's rectangle has inclusive edges: 40 columns end at 39 and 30 rows at 29.
    EXPECT_EQ(scene->rect.right, 39);
    EXPECT_EQ(scene->rect.bottom, 29);
  }
}

TEST(SpriteCanvasTest, AFailedResizeKeepsTheOldCanvasAndShowsOneBox) {
  Scene scene(40, 30);
  std::uint8_t* bits = scene->canvas.bits;
  // The depth changes after the scene has its 40 x 30 canvas, so the two calls below fail as
  // resizes and there is an old canvas to keep.
  canvasSetScreenDepthForTesting(15);
  EXPECT_EQ(SetCanvasSize(scene.Get(), 400, 300), 1);
  EXPECT_EQ(SetCanvasSize(scene.Get(), 500, 300), 1);
  EXPECT_EQ(scene->canvas.bits, bits) << "the old picture stays";
  EXPECT_EQ(scene->canvas.width, 40);
  EXPECT_EQ(scene->rect.right, 39);
  EXPECT_EQ(Boxes().size(), 1u) << "one box for the scene, however often it fails";
  canvasSetScreenDepthForTesting(32);
  // An earlier failure does not block the scene: once the depth is usable again the same call
  // succeeds.
  EXPECT_EQ(SetCanvasSize(scene.Get(), 400, 300), 0);
  EXPECT_EQ(scene->canvas.width, 400);
}

TEST(SpriteCanvasTest, TransparentSourcePixelsLeaveTheCanvas) {
  // Two pixels a source: the first the transparent colour of its depth,
  // the second opaque (red).
  const struct {
    int bitCount;
    std::uint32_t key;
    std::uint32_t red;
    // The colour read back from the canvas. For 16 bits, 0x7C00 holds 31 in its five red bits, and
    // 31 * 8 = 248 gives 0xF80000; for 8 bits, 11 is a palette index that reads back as red.
    std::uint32_t copied;
  } cases[] = {{8, 0, 11, 0xFF0000}, {16, 0xFC1F, 0x7C00, 0xF80000}, {24, 0xFF00FF, 0xFF0000, 0xFF0000}};
  for (const auto& c : cases) {
    Scene scene(4, 1);
    scene.Fill(0x123456);
    BITMAPINFOHEADER* source = scene.Solid(2, 1, c.red, c.bitCount);
    ASSERT_NE(source, nullptr);
    std::uint8_t* pixel = dibGetPixelAddress(source, 0, 0);
    // Overwrites the first pixel with the key's low 1, 2 or 3 bytes, which relies on a
    // little-endian machine. The second pixel stays red.
    std::memcpy(pixel, &c.key, c.bitCount / 8);
    // The block goes to x = 1, so the key falls on canvas pixel 1 and the red on pixel 2. Pixels 0
    // and 3 lie beside the block and show any write past its ends.
    EXPECT_EQ(TransCopyDIBBitsToCanvasWide(scene.Get(), &scene->canvas, dibPixelBase(source), 2, 1,
                                           static_cast<int>(dibRowStride(c.bitCount, 2)), 1, 0, c.bitCount),
              0);
    EXPECT_EQ(scene.At(1, 0), 0x123456u) << c.bitCount << " bits: the key leaves the canvas pixel";
    EXPECT_EQ(scene.At(2, 0), c.copied) << c.bitCount << " bits: the opaque pixel is copied";
    EXPECT_EQ(scene.At(0, 0), 0x123456u);
    EXPECT_EQ(scene.At(3, 0), 0x123456u);
  }
}

TEST(SpriteCanvasTest, BadSourcesAreLoggedAndShowOneBoxPerScene) {
  Scene scene(8, 8);
  BITMAPINFOHEADER* fourBits = scene.Solid(4, 4, 1, 4);
  ASSERT_NE(fourBits, nullptr);
  // The error code must come back on each call, although the box appears for the first one alone.
  for (int paint = 0; paint < 3; ++paint) {
    EXPECT_EQ(TransCopyDIBBitsToCanvasWide(scene.Get(), &scene->canvas, dibPixelBase(fourBits), 4, 4, 4, 0, 3, 4),
              canvaserror::kBitDepth);
  }
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(TransCopyDIBBitsToCanvas(scene.Get(), &scene->canvas, dibPixelBase(fourBits), 4, 4, 4, 0, 3),
            canvaserror::kBitDepth)
      << "the 8-bit copier wants an 8-bit canvas";
  EXPECT_EQ(TransCopyDIBBitsToCanvasWide(scene.Get(), &scene->canvas, nullptr, 4, 4, 4, 0, 3, 24),
            canvaserror::kNullArgument);
  EXPECT_EQ(PaintFromCanvas(nullptr, &scene->rect, &scene->canvas, 0, nullptr), canvaserror::kNullDC);
  // Errors of other kinds add no box either: the limit is not counted per error code.
  EXPECT_EQ(Boxes().size(), 1u);
  // A block reaching outside the canvas is not copied.
  BITMAPINFOHEADER* big = scene.Solid(20, 20, 0xFF0000);
  // The 20 x 20 block does not fit the 8 x 8 canvas. That counts as nothing to draw, not as an
  // error, so the result is 0 and the canvas keeps its initial zero.
  EXPECT_EQ(TransCopyDIBBitsToCanvasWide(scene.Get(), &scene->canvas, dibPixelBase(big), 20, 20, 60, 0, 19, 24), 0);
  EXPECT_EQ(scene.At(0, 0), 0u);
}

// Logs the depths and the right edge it was called with, such as "9999/9999 7", into the vector
// passed as data at registration.
void Record(HDC, const BITMAPINFO*, void*, int high, int low, RECT dirty, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(high) + "/" + std::to_string(low) + " " +
                                                          std::to_string(dirty.right));
}
void Other(HDC, const BITMAPINFO*, void*, int, int, RECT, void*) {}
void Third(HDC, const BITMAPINFO*, void*, int, int, RECT, void*) {}

TEST(SpriteCanvasTest, TheCallbackTableKeepsOrderAndLimits) {
  Scene scene(10, 10);
  // The higher depth comes first, so 5 before 6 is refused. The entry is not stored either, as the
  // next call still finds an empty table.
  EXPECT_EQ(RegisterDrawCallback(scene.Get(), &Other, 5, 6, nullptr), canvaserror::kDepthsReversed);
  EXPECT_EQ(UnregisterDrawCallback(scene.Get(), &Other, 6, 5), canvaserror::kNoSuchCallback) << "empty table";
  // The same function may be registered repeatedly; each registration takes an entry of its own.
  for (int i = 0; i < kMostDrawCallbacks; ++i) EXPECT_EQ(RegisterDrawCallback(scene.Get(), &Other, i, i, nullptr), 0);
  EXPECT_EQ(RegisterDrawCallback(scene.Get(), &Other, 99, 99, nullptr), canvaserror::kCallbacksFull);
  EXPECT_TRUE(Boxes().empty()) << "codes 8 to 10 are only returned";

  Scene ordered(10, 10);
  std::vector<std::string> calls;
  ASSERT_EQ(RegisterDrawCallback(ordered.Get(), &Other, 9999, 9999, nullptr), 0);
  ASSERT_EQ(RegisterDrawCallback(ordered.Get(), &Record, 9999, 9999, &calls), 0);
  ASSERT_EQ(RegisterDrawCallback(ordered.Get(), &Third, 9998, 9998, nullptr), 0);
  // An entry is found by its function and both depths together: 9999/9998 matches none, though the
  // function is registered at 9999/9999.
  EXPECT_EQ(UnregisterDrawCallback(ordered.Get(), &Other, 9999, 9998), canvaserror::kNoSuchCallback);
  EXPECT_EQ(UnregisterDrawCallback(ordered.Get(), &Other, 9999, 9999), 0);
  ASSERT_EQ(ordered->callbacks.count, 2);
  // Removing the first entry closes the gap, and the remaining two keep their order.
  EXPECT_EQ(ordered->callbacks.entries[0].function, &Record);
  EXPECT_EQ(ordered->callbacks.entries[1].function, &Third);
  const RECT dirty{0, 0, 7, 7};
  // The two calls cover adjoining depth intervals, as when a scene is composed in steps. 9999 lies
  // in the first one, so the second must not call Record again.
  InvokeCallbacks(ordered.Get(), &ordered->canvas, 10000, 9995, &dirty);
  InvokeCallbacks(ordered.Get(), &ordered->canvas, 9995, 0, &dirty);
  EXPECT_EQ(calls, std::vector<std::string>({"9999/9999 7"})) << "cut to the interval, called once";
}

}  // namespace
