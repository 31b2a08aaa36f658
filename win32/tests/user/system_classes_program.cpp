// The system classes in a process that has registered nothing: looking a
// class up registers them first.
#include <gtest/gtest.h>

#include "WinClasses.h"
#include "WinControls.h"

namespace win32test {
namespace {

TEST(SystemClassesTest, LookingUpAClassRegistersTheSystemClassesFirst) {
  EXPECT_FALSE(Wyndle::gRegisteredControls);
  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfoA(nullptr, "BUTTON", &info));
  EXPECT_EQ(info.style, 0x8Bu);
  EXPECT_EQ(info.cbWndExtra, 4);
  EXPECT_TRUE(Wyndle::gRegisteredControls);
  EXPECT_FALSE(GetClassInfoA(nullptr, "NoSuchClass", &info));
}

}  // namespace
}  // namespace win32test
