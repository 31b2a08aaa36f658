// The GUI library's process data table and its font table.
#include <gtest/gtest.h>

#include <cstdint>

#include "cgui.h"

namespace {

// Frees every entry the test made, whatever process id it used.
class ProcessDataTest : public testing::Test {
 protected:
  // Tries each kind for each id the tests use. Detaching from a process without an entry only
  // returns -1, so the loop needs no record of what a test really attached, and it also cleans up
  // after a test that stopped early.
  void TearDown() override {
    for (DWORD process : {DWORD{11}, DWORD{12}, DWORD{13}, DWORD{14}, DWORD{15}, GetCurrentProcessId()}) {
      for (int kind = 0; kind < kCguiKindCount; ++kind) cguiClientDetach(process, kind);
    }
  }
};

TEST_F(ProcessDataTest, EachProcessTakesOneEntryAndAFifthFindsNoRoom) {
  const std::uint32_t value = 0xCAFE;
  // Entries are handed out in order from an empty table: process 11 gets index 0 and process 14
  // gets index 3. An entry left over from another test would shift these numbers.
  for (DWORD process = 11; process <= 14; ++process) {
    EXPECT_EQ(cguiClientAttach(process, kCguiControlData, &value, sizeof value), static_cast<int>(process - 11));
  }
  EXPECT_EQ(cguiClientAttach(15, kCguiControlData, &value, sizeof value), -1) << "all four entries are taken";
  // Attaching looks for the process's own entry before a free one, so process 12 gets index 1
  // again although the table is full.
  EXPECT_EQ(cguiClientAttach(12, kCguiFontData, &value, sizeof value), 1) << "a known process finds its entry";
  EXPECT_EQ(cguiNewClientData(15, kCguiControlData, &value, sizeof value), 0) << "a process without an entry";
  EXPECT_EQ(cguiClientDetach(15, kCguiControlData), -1);
}

TEST_F(ProcessDataTest, BlocksAreCopiesKeptPerKindAndAnEntryLivesWhileItHoldsOne) {
  const DWORD self = GetCurrentProcessId();
  std::uint64_t source = 0x1122334455667788;
  const int entry = cguiClientAttach(self, kCguiControlData, &source, sizeof source);
  ASSERT_GE(entry, 0);
  // Clearing the source after the attach shows whether the table kept a copy or only the pointer.
  source = 0;
  const auto* kept = static_cast<std::uint64_t*>(cguiDataFromProcessId(nullptr, kCguiControlData));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(*kept, 0x1122334455667788u) << "the block is a copy";
  EXPECT_EQ(cguiDataFromProcessId(nullptr, kCguiFrameData), nullptr) << "no frame block yet";
  EXPECT_EQ(cguiDataFromProcessId(nullptr, 3), nullptr) << "an unknown kind";
  EXPECT_EQ(cguiClientAttach(self, 3, &source, sizeof source), -1) << "an unknown kind leaves the entry taken";

  // A null source with a size still gives the process a font block. It lands in the entry already
  // held, since an entry is shared by all kinds of one process.
  EXPECT_EQ(cguiClientAttach(self, kCguiFontData, nullptr, 16), entry);
  EXPECT_EQ(cguiClientDetach(self, kCguiControlData), entry);
  EXPECT_EQ(cguiDataFromProcessId(nullptr, kCguiControlData), nullptr);
  EXPECT_NE(cguiDataFromProcessId(nullptr, kCguiFontData), nullptr) << "the entry stays while the font block lives";
  // This removes the last block, and with it the entry, which is why the same call then returns
  // -1.
  EXPECT_EQ(cguiClientDetach(self, kCguiFontData), entry);
  EXPECT_EQ(cguiClientDetach(self, kCguiFontData), -1) << "the emptied entry is free again";
}

TEST_F(ProcessDataTest, NewDataOfAGreaterSizeGetsABlockLargeEnough) {
  const DWORD self = GetCurrentProcessId();
  const std::uint8_t small[4] = {1, 2, 3, 4};
  ASSERT_GE(cguiClientAttach(self, kCguiFrameData, small, sizeof small), 0);
  // 64 bytes replace a block of 4, so writing into the old block would run past its end. The last
  // byte, 63, proves that the whole source arrived.
  std::uint8_t large[64];
  for (int i = 0; i < 64; ++i) large[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(cguiNewClientData(self, kCguiFrameData, large, sizeof large), 1);
  const auto* kept = static_cast<const std::uint8_t*>(cguiDataFromProcessId(nullptr, kCguiFrameData));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept[63], 63);
  // Copying the block onto itself, as the control defaults do, keeps it.
  EXPECT_EQ(cguiNewClientData(self, kCguiFrameData, kept, sizeof large), 1);
  // Here source and destination were the same block, so freeing the old one before copying would
  // lose the contents. Byte 10 still holding 10 shows that they survived.
  EXPECT_EQ(static_cast<const std::uint8_t*>(cguiDataFromProcessId(nullptr, kCguiFrameData))[10], 10);
}

class FontTableTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(cguiFontInit(), 1); }
  // The fonts go first because cguiFontDestroy finds the table through the process data; once that
  // is detached it can only return 0.
  void TearDown() override {
    cguiFontDestroy();
    cguiClientDetach(GetCurrentProcessId(), kCguiFontData);
  }
  // There is no null check, so this may be called only while the font data is attached, between
  // SetUp and TearDown. It still works after cguiFontDestroy, which empties the table but leaves
  // the block in place.
  static const CGUIFONTTABLE& Table() {
    return *static_cast<const CGUIFONTTABLE*>(cguiDataFromProcessId(nullptr, kCguiFontData));
  }
};

TEST_F(FontTableTest, SlotsTakeOneFontEachAndRefuseOthers) {
  const HFONT first = cguiRegisterFont(1, nullptr, "Quorvin", 10, 800, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cguiRegisterFont(1, nullptr, "Quorvin", 20, 400, 0), nullptr) << "a taken slot";
  EXPECT_EQ(cguiGetFont(1), first) << "the first font stays";
  EXPECT_EQ(cguiRegisterFont(6, nullptr, "Quorvin", 10, 400, 0), nullptr) << "slots run 0-5";
  EXPECT_EQ(cguiRegisterFont(-1, nullptr, "Quorvin", 10, 400, 0), nullptr);
  const HFONT given = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Quorvin");
  EXPECT_EQ(cguiRegisterFont(5, given, "ignored", 0, 0, 0), given) << "a font handed in is kept as it is";
  // Only slots 1 and 5 were filled; the three refused calls must not have raised the count.
  EXPECT_EQ(Table().count, 2);
  EXPECT_STREQ(Table().slots[1]->faceName, "Quorvin");
  EXPECT_EQ(Table().slots[1]->points, 10);
  EXPECT_EQ(Table().slots[1]->weight, 800);
  EXPECT_EQ(cguiGetFont(0), nullptr) << "an empty slot";
  EXPECT_EQ(cguiGetFont(9), nullptr) << "the controls' default slot 9 lies outside the table";
}

TEST_F(FontTableTest, DestroyingDeletesEveryFontAndEmptiesTheTable) {
  cguiRegisterFont(0, nullptr, "Quorvin", 10, 800, 0);
  cguiRegisterFont(4, nullptr, "Quorvin", 20, 600, 0);
  EXPECT_EQ(cguiFontDestroy(), 1);
  EXPECT_EQ(Table().count, 0);
  EXPECT_EQ(cguiGetFont(0), nullptr);
  // The font made here is deleted by the second cguiFontDestroy in TearDown, so destroying and
  // registering can alternate on one table.
  EXPECT_NE(cguiRegisterFont(0, nullptr, "Quorvin", 9, 500, 0), nullptr) << "the slot is free again";
}

// A plain test without the fixture, because SetUp would create the table. A missing table gives
// null or 0 instead of a crash.
TEST(FontTableWithoutInit, EveryCallFindsNoTable) {
  EXPECT_EQ(cguiRegisterFont(0, nullptr, "Quorvin", 10, 400, 0), nullptr);
  EXPECT_EQ(cguiGetFont(0), nullptr);
  EXPECT_EQ(cguiFontDestroy(), 0);
}

}  // namespace
