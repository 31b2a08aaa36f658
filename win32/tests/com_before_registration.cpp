// A program without any registration: asking for an object makes no
// registry.
#include <gtest/gtest.h>

#include "WinCOM.h"

namespace {

TEST(Win32ComBeforeRegistrationTest, CreateInstanceBeforeAnyRegistrationAnswersNoInterface) {
  const GUID id{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  void* made = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(id, nullptr, 0, id, &made), E_NOINTERFACE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(Wyndle::gCreateMap, nullptr);
}

}  // namespace
