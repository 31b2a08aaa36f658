// The system cursors GetCursor hands out: each handle's master pointer
// leads to the cursor's own image for the life of the process, whatever
// the program does with its stack meanwhile.
#include <gtest/gtest.h>

#include <cstring>

#include "QDCursors.h"

namespace {

// Fills a stretch of the stack, as deep calls between two uses of a
// handle do.
[[gnu::noinline]] int ScribbleOnTheStack() {
  volatile unsigned char stretch[16384];
  for (unsigned char& byte : const_cast<unsigned char(&)[16384]>(stretch)) byte = 0xA5;
  int sum = 0;
  for (std::size_t at = 0; at < sizeof stretch; at += 512) sum += stretch[at];
  return sum;
}

TEST(SystemCursors, HandlesLeadToTheirImagesAfterTheStackMoves) {
  const struct {
    const char* name;
    int16_t id;
    std::uint16_t firstRow;
    Point hotSpot;
  } cases[] = {
      {"i-beam", iBeamCursor, 0x0C60, Point{11, 7}},
      {"cross", crossCursor, 0x0400, Point{5, 5}},
      {"plus", plusCursor, 0x0000, Point{6, 6}},
      {"watch", watchCursor, 0x3F00, Point{8, 8}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const CursHandle handle = GetCursor(test.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_GT(ScribbleOnTheStack(), 0);
    ASSERT_NE(*handle, nullptr);
    EXPECT_EQ((*handle)->data[0], test.firstRow);
    EXPECT_EQ((*handle)->hotSpot.v, test.hotSpot.v);
    EXPECT_EQ((*handle)->hotSpot.h, test.hotSpot.h);
    EXPECT_EQ(GetCursor(test.id), handle) << "the same handle every time";
  }
}

}  // namespace
