// Class atoms in a process where nothing else registers a class.
#include <gtest/gtest.h>

#include "WinClasses.h"

namespace win32test {
namespace {

LRESULT CALLBACK QuietProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

ATOM RegisterNamed(LPCSTR name) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = QuietProcedure;
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass);
}

TEST(ClassAtomsTest, AtomsCountFromOneAndAreNeverReused) {
  EXPECT_EQ(RegisterNamed("First"), 1);
  EXPECT_EQ(RegisterNamed("Second"), 2);
  ASSERT_TRUE(UnregisterClassA("Second", nullptr));
  EXPECT_EQ(RegisterNamed("Second"), 3);
}

}  // namespace
}  // namespace win32test
