/*
 * Collects draw-call tallies between updates and shows them as averages. LogDrawPrimitive adds to
 * the raw counts and LogFrameEnd closes a frame; once more than a second has gone by, UpdateStats
 * divides the counts by the frames and zeroes them. DrawStats reads the finished averages, never
 * the raw counts, so the text holds still between updates. SetDimensions has to come before
 * drawing, because both the corner position and the text's pixel mapping depend on it.
 */
#include "COpenGLProfiler.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "CTextUtilities.h"
#include "CarbonEvents.h"

namespace {

constexpr std::uint32_t kStatsRed = 0xFF0000FF;
// Distance of the text's left edge from the right side of the screen: a width of 1024 puts x at
// 911.
constexpr std::uint32_t kRightCornerInset = 113;
// The last figure is drawn 80 below the first line, so an inset of 95 leaves its baseline 15
// pixels above the bottom edge.
constexpr std::uint32_t kBottomCornerInset = 95;

double CurrentEventTime() { return GetCurrentEventTime(); }

// A figure truncated to an unsigned count, within the range of one.
std::uint32_t ToCount(double value) {
  // Written as a negated comparison so that NaN also gives 0; casting NaN to an integer is
  // undefined.
  if (!(value > 0)) return 0;
  return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

}  // namespace

COpenGLProfiler::COpenGLProfiler(Clock clock) : mClock(clock != nullptr ? clock : &CurrentEventTime) {}

void COpenGLProfiler::SetDimensions(std::uint32_t width, std::uint32_t height) {
  mWidth = width;
  mHeight = height;
  mText.SetDimensions(width, height);
}

void COpenGLProfiler::SetDebugString(const char* format, ...) {
  // Formatting consumes an argument list, so the measuring pass works on a copy and the real pass
  // on the original.
  va_list arguments, measuring;
  va_start(arguments, format);
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  mDebugString = CString(text.data(), -1, CTextUtilities::GetDefaultTextEncoding());
}

void COpenGLProfiler::LogDrawPrimitive(GLenum type, std::uint32_t count) {
  if (!mShowStats) return;
  ++mDrawCalls;
  mVertices += count;
  switch (type) {
    case GL_POINTS: mPoints += count; break;
    // Leftover vertices that complete no primitive are dropped: 7 vertices make 3 lines here, and
    // 8 make 2 triangles below.
    case GL_LINES: mLines += count / 2; break;
    // A strip of 5 vertices makes 4 lines; the test keeps an empty strip from wrapping below zero.
    case GL_LINE_STRIP: mLines += count > 1 ? count - 1 : 0; break;
    case GL_TRIANGLES: mTriangles += count / 3; break;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: mTriangles += count > 2 ? count - 2 : 0; break;
    // Other types still count as a draw call and as vertices, but add to none of the three shape
    // totals.
    default: break;
  }
}

void COpenGLProfiler::LogFrameEnd() {
  if (!mShowStats) return;
  ++mFrames;
  if (mClock() - mLastUpdateTime > 1.0) UpdateStats();
  DrawStats();
}

void COpenGLProfiler::UpdateStats() {
  const double now = mClock();
  // Without a frame since the last update there is nothing per frame.
  if (mLastUpdateTime != 0 && mFrames != 0) {
    // For example, 60 frames in 1.2 seconds give 20 ms and 50 frames per second, and 90 draw calls
    // among them give 1.5, truncated to 1.
    const double elapsed = now - mLastUpdateTime;
    const float frames = static_cast<float>(mFrames);
    mFrameTime = ToCount(elapsed * 1000 / frames);
    mFramesPerSecond = frames / static_cast<float>(elapsed);
    mDrawCallsPerFrame = ToCount(static_cast<float>(mDrawCalls) / frames);
    mVerticesPerFrame = ToCount(static_cast<float>(mVertices) / frames);
    mPointsPerFrame = ToCount(static_cast<float>(mPoints) / frames);
    mLinesPerFrame = ToCount(static_cast<float>(mLines) / frames);
    mTrianglesPerFrame = ToCount(static_cast<float>(mTriangles) / frames);
  }
  // Runs even when no figures were computed, so whatever was counted before the first update is
  // dropped.
  mLastUpdateTime = now;
  mFrames = mDrawCalls = mVertices = mPoints = mLines = mTriangles = 0;
}

void COpenGLProfiler::GetTextOrigin(std::uint32_t& x, std::uint32_t& y) const {
  const bool right = mCorner == kStatsCornerTopRight || mCorner == kStatsCornerBottomRight;
  const bool bottom = mCorner == kStatsCornerBottomLeft || mCorner == kStatsCornerBottomRight;
  x = right ? mWidth - kRightCornerInset : 5;
  y = bottom ? mHeight - kBottomCornerInset : 15;
  // The debug line is drawn 100 below the first, so the block moves up: with a height of 768, y
  // goes from 673 to 663 and the debug line lands at 763.
  if (bottom && mDebugString.IsNotEmpty()) y -= 10;
}

void COpenGLProfiler::DrawStats() {
  std::uint32_t x = 0, y = 0;
  GetTextOrigin(x, y);
  mText.BeginText(true);
  mText.DrawString(x, y, kStatsRed, "      FPS: %.2f", static_cast<double>(mFramesPerSecond));
  mText.DrawString(x, y + 10, kStatsRed, "     Time: %d ms", static_cast<int>(mFrameTime));
  mText.DrawString(x, y + 30, kStatsRed, "    Prims: %d", static_cast<int>(mDrawCallsPerFrame));
  mText.DrawString(x, y + 40, kStatsRed, " Vertices: %d", static_cast<int>(mVerticesPerFrame));
  // A ratio of two already truncated averages, so it is approximate; the test avoids dividing by
  // zero when nothing was drawn.
  const std::uint32_t perPrimitive = mDrawCallsPerFrame != 0 ? mVerticesPerFrame / mDrawCallsPerFrame : 0;
  mText.DrawString(x, y + 50, kStatsRed, "  V per P: %d", static_cast<int>(perPrimitive));
  mText.DrawString(x, y + 60, kStatsRed, "   Points: %d", static_cast<int>(mPointsPerFrame));
  mText.DrawString(x, y + 70, kStatsRed, "    Lines: %d", static_cast<int>(mLinesPerFrame));
  mText.DrawString(x, y + 80, kStatsRed, "Triangles: %d", static_cast<int>(mTrianglesPerFrame));
  if (mDebugString.IsNotEmpty()) {
    // Passed as an argument rather than as the format, so percent signs in the debug text are
    // printed as they are.
    mText.DrawString(x, y + 100, kStatsRed, "%s", mDebugString.GetNarrow(CTextUtilities::GetDefaultTextEncoding()));
  }
  mText.EndText();
}
