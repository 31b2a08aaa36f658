// The game's cursor set over the built application module and the animated
// cursors beside it: every cursor loads, the hand cursors by kind, ids
// outside the table, and the id of a window class's cursor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WinClasses.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cursors.h"
#include "frame_test_support.h"

namespace {

// SetUp passes each of these to LinkBuilt before any case calls curInit, so the files are in place
// when the set is loaded.
constexpr const char* kAnimatedCursors[] = {"busy.ani",           "MoveBoard.ani",      "SizeBoard.ani",
                                            "RotateBoard_LR.ani", "RotateBoard_UD.ani", "PerspectiveBoard.ani"};

// The fixture window belongs to a class that names no cursor, which the last case needs for its
// answer of -1. The cursor set itself is made by each case, not here.
class CursorTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : kAnimatedCursors) folder_.LinkBuilt(file);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "CursorTestPlain";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    window_ = CreateWindowExA(0, "CursorTestPlain", "", WS_OVERLAPPED, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                              nullptr);
  }
  void TearDown() override {
    // The window goes first, since Windows refuses to unregister a class that still has windows.
    DestroyWindow(window_);
    UnregisterClassA("CursorTestPlain", nullptr);
    // This also clears the set when a case stops at a failed assertion, so the next one starts
    // without it.
    curTerminate();
  }
  frametest::AppFolder folder_;
  HWND window_ = nullptr;
};

TEST_F(CursorTest, EveryCursorOfTheTableLoads) {
  ASSERT_EQ(curInit(), 1);
  ASSERT_NE(pQVCursor, nullptr);
  // The calls are not counted: after these two, one curTerminate is enough to clear pQVCursor.
  EXPECT_EQ(curInit(), 1) << "made once";
  for (int id = 0; id < kCursorCount; ++id) EXPECT_NE(pQVCursor->Handle(id), nullptr) << id;
  EXPECT_EQ(pQVCursor->CurrentId(), kArrowCursor);
  EXPECT_EQ(curTerminate(), 1);
  EXPECT_EQ(pQVCursor, nullptr);
  EXPECT_EQ(curTerminate(), 0) << "none left";
}

TEST_F(CursorTest, HandsThemeCursorsAndIdsOutsideTheTable) {
  ASSERT_EQ(curInit(), 1);
  EXPECT_EQ(curSetCursor(nullptr, 0), 0);
  EXPECT_EQ(pQVCursor->CurrentId(), kArrowCursor) << "nothing changed";
  const struct {
    int kind, closed, id;
  } hands[] = {{0, 0, 3}, {0, 1, 4}, {1, 0, 5}, {1, 1, 6}, {2, 0, 7}, {2, 1, 8}, {7, 1, 6}, {-1, 0, 5}};
  for (const auto& h : hands) {
    EXPECT_EQ(curSetHandCursor(window_, h.kind, h.closed), h.id) << h.kind << " " << h.closed;
    EXPECT_EQ(pQVCursor->CurrentId(), h.id);
  }
  const struct {
    int id;
    std::int32_t theme;
  } themes[] = {{0, 7}, {2, 0}, {3, 9}, {4, 8}, {9, 10}, {14, 7}, {15, 10}, {16, 5}, {17, 2}, {28, 2}, {40, 0}, {-3, 0}};
  for (const auto& t : themes) EXPECT_EQ(curThemeCursor(t.id), t.theme) << t.id;
  EXPECT_EQ(curSetCursor(window_, 40), 40) << "an id outside the table shows the arrow";
  EXPECT_EQ(pQVCursor->CurrentId(), 40) << "and is still recorded";
}

TEST_F(CursorTest, TheIdOfAWindowClasssCursor) {
  ASSERT_EQ(curInit(), 1);
  EXPECT_EQ(curGetCursorId(window_), -1) << "a class without a cursor";
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &DefWindowProcA;
  // The class holds only a handle, so curGetCursorId has to get from the handle back to id 16.
  windowClass.hCursor = pQVCursor->Handle(16);
  windowClass.lpszClassName = "CursorTestClass";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, "CursorTestClass", "", WS_OVERLAPPED, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                                nullptr);
  EXPECT_EQ(curGetCursorId(window), 16);
  EXPECT_EQ(curGetCursorId(nullptr), -1);
  DestroyWindow(window);
  UnregisterClassA("CursorTestClass", nullptr);
}

}  // namespace
