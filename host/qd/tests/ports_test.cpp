/*
 * Checks how ports and offscreen worlds are made, made current and disposed of, and which state
 * each port keeps for itself. Every test gets a fresh world of 8 by 4 pixels at 32 bits and starts
 * with no current port, so a test that draws must first call SetGWorld. Colours and clip are then
 * set on that port, and results are read back through the getters or straight from the pixel
 * memory.
 */
#include <gtest/gtest.h>

#include "QuickDraw.h"

namespace {

class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect bounds{0, 0, 4, 8};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), 0);
    // Port and device are global state, so they are cleared here and nothing set by an earlier
    // test carries over.
    SetGWorld(nullptr, nullptr);
  }
  void TearDown() override { DisposeGWorld(world); }
  GWorldPtr world = nullptr;
};

TEST_F(Ports, NewWorldHasZeroedPixelsAndPaddedRows) {
  PixMapHandle pixMap = GetGWorldPixMap(world);
  EXPECT_EQ(GetPixDepth(pixMap), 32);
  EXPECT_EQ((*pixMap)->pixelFormat, k32ARGBPixelFormat);
  // Eight pixels of four bytes fill 32 bytes, and the loop below walks four such rows.
  EXPECT_EQ(GetPixRowBytes(pixMap), 32u);
  const auto* pixels = static_cast<const uint8_t*>(GetPixBaseAddr(pixMap));
  for (int i = 0; i < 32 * 4; ++i) ASSERT_EQ(pixels[i], 0);
}

TEST_F(Ports, WorldFromCallerMemory) {
  uint16_t pixels[3 * 2] = {};
  Rect bounds{0, 0, 2, 3};
  GWorldPtr own = nullptr;
  // A row of three 16-bit pixels takes exactly the 6 bytes given.
  ASSERT_EQ(NewGWorldFromPtr(&own, k16BE555PixelFormat, &bounds, nullptr, nullptr, kNativeEndianPixMap, pixels, 6), 0);
  // The world uses the caller's memory in place, so that array has to live as long as the world
  // does.
  EXPECT_EQ(GetPixBaseAddr(GetGWorldPixMap(own)), pixels);
  EXPECT_EQ(GetPixDepth(GetGWorldPixMap(own)), 16);
  DisposeGWorld(own);
}

TEST_F(Ports, WorldErrors) {
  Rect bounds{0, 0, 2, 3};
  Rect empty{0, 0, 0, 3};
  uint32_t pixels[6];
  // It starts as a valid pointer, so finding null afterwards proves that the failed call wrote it.
  // The fixture keeps its own pointer to the world for TearDown.
  GWorldPtr bad = world;
  EXPECT_EQ(NewGWorld(&bad, 24, &bounds, nullptr, nullptr, 0), cDepthErr);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(NewGWorld(&bad, 32, &empty, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(NewGWorldFromPtr(&bad, 24, &bounds, nullptr, nullptr, 0, pixels, 12), cDepthErr);
  // Three 32-bit pixels need 12 bytes a row, and 11 is the nearest value that must be refused.
  EXPECT_EQ(NewGWorldFromPtr(&bad, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, pixels, 11), paramErr);
  EXPECT_EQ(NewGWorldFromPtr(&bad, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, nullptr, 12), paramErr);
}

TEST_F(Ports, CurrentPortAndDevice) {
  GDevice device;
  // A device handle is a pointer to a pointer, so the address of this variable is what is set and
  // compared.
  GDPtr devicePtr = &device;
  SetGWorld(world, &devicePtr);
  CGrafPtr port = nullptr;
  GDHandle current = nullptr;
  GetGWorld(&port, &current);
  EXPECT_EQ(port, world);
  EXPECT_EQ(current, &devicePtr);

  CGrafPtr other = CreateNewPort();
  SetPort(other);
  GrafPtr now = nullptr;
  GetPort(&now);
  EXPECT_EQ(now, other);
  // Either result may be left out by passing null.
  GetGWorld(nullptr, &current);
  EXPECT_EQ(current, &devicePtr);  // SetPort leaves the device alone
  DisposePort(other);
}

TEST_F(Ports, DisposedPortIsNoLongerValidNorCurrent) {
  CGrafPtr port = CreateNewPort();
  SetPort(port);
  EXPECT_TRUE(IsValidPort(port));
  DisposePort(port);
  EXPECT_FALSE(IsValidPort(port));
  // It is preset to another port, so the null below must come from GetPort.
  GrafPtr now = world;
  GetPort(&now);
  EXPECT_EQ(now, nullptr);
  SetPort(port);  // a dead port is never made current
  GetPort(&now);
  EXPECT_EQ(now, nullptr);
  EXPECT_FALSE(IsValidPort(nullptr));
}

TEST_F(Ports, ColoursBelongToThePort) {
  SetGWorld(world, nullptr);
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  // This port is made while red is the current foreground, yet it starts with black on white:
  // nothing is inherited from the port in use.
  CGrafPtr other = CreateNewPort();
  SetPort(other);
  RGBColor colour;
  GetForeColor(&colour);
  EXPECT_EQ(colour, (RGBColor{0, 0, 0}));
  GetBackColor(&colour);
  EXPECT_EQ(colour, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  SetPort(world);
  GetForeColor(&colour);
  EXPECT_EQ(colour, red);
  DisposePort(other);
}

TEST_F(Ports, ClipStartsWideOpenAndIsCopied) {
  SetGWorld(world, nullptr);
  RgnHandle clip = NewRgn();
  GetClip(clip);
  Rect bounds;
  GetRegionBounds(clip, &bounds);
  EXPECT_EQ(bounds, (Rect{-32767, -32767, 32767, 32767}));

  Rect small{1, 1, 3, 3};
  ClipRect(&small);
  GetClip(clip);
  EXPECT_EQ(clip->rects, std::vector<Rect>{small});
  SetEmptyRgn(clip);  // the port keeps its own copy
  GetPortClipRegion(world, clip);
  EXPECT_EQ(clip->rects, std::vector<Rect>{small});
  DisposeRgn(clip);
}

TEST_F(Ports, InvertingComplementsColoursWithinRegionAndClip) {
  SetGWorld(world, nullptr);
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  const Rect all{0, 0, 4, 8};
  PaintRect(&all);
  const Rect clip{0, 0, 4, 6};  // columns 6 and 7 stay out
  ClipRect(&clip);
  RgnHandle region = NewRgn();
  // The area runs to column 10, past the world's eight columns and the clip's six, so only columns
  // 2 to 5 of rows 1 and 2 may change.
  const Rect area{1, 2, 3, 10};  // rows 1-2, columns 2 on
  RectRgn(region, &area);
  InvertRgn(region);
  // Rows are 32 bytes without padding, so pixel (h, v) is word v * 8 + h.
  const auto* pixels = static_cast<const uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(world)));
  EXPECT_EQ(pixels[1 * 8 + 2], 0xFF00FFFFu);  // cyan, alpha kept
  EXPECT_EQ(pixels[2 * 8 + 5], 0xFF00FFFFu);
  EXPECT_EQ(pixels[1 * 8 + 1], 0xFFFF0000u);  // left of the region
  EXPECT_EQ(pixels[1 * 8 + 6], 0xFFFF0000u);  // outside the clip
  EXPECT_EQ(pixels[0 * 8 + 3], 0xFFFF0000u);  // above the region
  InvertRgn(region);  // twice is nothing
  EXPECT_EQ(pixels[1 * 8 + 2], 0xFFFF0000u);
  // A null region must simply be ignored.
  InvertRgn(nullptr);
  DisposeRgn(region);
}

TEST_F(Ports, WindowPort) {
  OpaqueWindowPtr window{world};
  EXPECT_EQ(GetWindowPort(&window), world);
  EXPECT_EQ(GetWindowPort(nullptr), nullptr);
}

}  // namespace
