/*
 * Checks the clocks against a fake timer clock, the system facts against loose bounds, and the
 * activity report by one known and one unknown kind. The fake clock is set before any clock is
 * read and stands still, so both readings can be compared exactly. Processor speed is not checked
 * here.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "CoreServices.h"
#include "fake_timer_clock.h"

namespace {

constexpr OSType FourCC(const char (&code)[5]) {
  return static_cast<OSType>(code[0]) << 24 | static_cast<OSType>(code[1]) << 16 |
         static_cast<OSType>(code[2]) << 8 | static_cast<OSType>(code[3]);
}

std::uint64_t Count(UnsignedWide wide) { return std::uint64_t{wide.hi} << 32 | wide.lo; }

TEST(CoreServicesClocks, FollowTheTimerClock) {
  cftest::FakeTimerClock clock;
  // Wider than 32 bits, so both halves take part: high 0x1234, low 0x56789ABC.
  clock.Set(cfhost::Clock::time_point(std::chrono::nanoseconds(0x123456789ABCull)));
  UnsignedWide micro;
  Microseconds(&micro);
  const std::uint64_t nanos = Count(AbsoluteToNanoseconds(UpTime()));
  EXPECT_EQ(nanos, 0x123456789ABCull);
  EXPECT_EQ(Count(micro), 0x123456789ABCull / 1000);
}

TEST(CoreServicesGestalt, SystemFacts) {
  std::int32_t value = 0;
  ASSERT_EQ(Gestalt(FourCC("sysv"), &value), 0);
  EXPECT_GE(value, 0x1040);  // what the application asks for
  ASSERT_EQ(Gestalt(FourCC("bbox"), &value), 0);
  // Bit 0 clear means not running in Classic.
  EXPECT_EQ(value & 1, 0);
  ASSERT_EQ(Gestalt(FourCC("menu"), &value), 0);
  // Bit 1 is the Aqua layout half of the 0x3 answer.
  EXPECT_NE(value & 2, 0);
  ASSERT_EQ(Gestalt(FourCC("ram "), &value), 0);
  EXPECT_GT(value, 0);
  EXPECT_EQ(Gestalt(FourCC("none"), &value), gestaltUndefSelectorErr);
}

TEST(CoreServicesActivity, KnownKindsOnly) {
  EXPECT_EQ(UpdateSystemActivity(UsrActivity), 0);
  EXPECT_EQ(UpdateSystemActivity(9), -50);
}

}  // namespace
