// Counts what the renderer draws (draw calls, vertices, and the points,
// lines and triangles they make), turns the counts into per-frame figures
// once a second, and draws them, with a free debug line, in a corner of
// the screen. Counting and drawing happen only while the statistics are
// shown. Main thread only.
#pragma once

#include <cstdint>

#include "COpenGLText.h"
#include "CString.h"

enum StatsCorner : std::uint32_t {
  kStatsCornerTopLeft = 0,  // also any value other than 1 to 3
  kStatsCornerTopRight = 1,
  kStatsCornerBottomLeft = 2,
  kStatsCornerBottomRight = 3,
};

class COpenGLProfiler {
 public:
  // Seconds on some fixed origin: the current event time, or a test's.
  using Clock = double (*)();

  explicit COpenGLProfiler(Clock clock = nullptr);
  virtual ~COpenGLProfiler() = default;
  COpenGLProfiler(const COpenGLProfiler&) = delete;
  COpenGLProfiler& operator=(const COpenGLProfiler&) = delete;

  void SetDimensions(std::uint32_t width, std::uint32_t height);
  void SetShowStats(bool show) { mShowStats = show; }
  void SetStatsCorner(StatsCorner corner) { mCorner = corner; }
  // printf-formatted, in the default text encoding; shown under the figures.
  void SetDebugString(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // One draw call of count vertices of the OpenGL primitive type.
  void LogDrawPrimitive(GLenum type, std::uint32_t count);
  // One frame: the figures are computed when more than a second has passed
  // since they last were, then drawn.
  void LogFrameEnd();
  // The figures from the counts since the last update (the first update
  // only starts the clock); the counts start again.
  void UpdateStats();
  void DrawStats();

  // The figures.
  std::uint32_t GetFrameTime() const { return mFrameTime; }  // milliseconds
  float GetFramesPerSecond() const { return mFramesPerSecond; }
  std::uint32_t GetDrawCallsPerFrame() const { return mDrawCallsPerFrame; }
  std::uint32_t GetVerticesPerFrame() const { return mVerticesPerFrame; }
  std::uint32_t GetPointsPerFrame() const { return mPointsPerFrame; }
  std::uint32_t GetLinesPerFrame() const { return mLinesPerFrame; }
  std::uint32_t GetTrianglesPerFrame() const { return mTrianglesPerFrame; }
  // The counts since the last update.
  std::uint32_t GetDrawCalls() const { return mDrawCalls; }
  std::uint32_t GetVertices() const { return mVertices; }
  std::uint32_t GetPoints() const { return mPoints; }
  std::uint32_t GetLines() const { return mLines; }
  std::uint32_t GetTriangles() const { return mTriangles; }
  std::uint32_t GetFrames() const { return mFrames; }
  // Where DrawStats draws the first line (x, y of the text's pixels).
  void GetTextOrigin(std::uint32_t& x, std::uint32_t& y) const;

 private:
  Clock mClock;
  bool mShowStats = false;
  StatsCorner mCorner = kStatsCornerTopLeft;
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  double mLastUpdateTime = 0;
  std::uint32_t mFrames = 0;
  std::uint32_t mDrawCalls = 0;
  std::uint32_t mVertices = 0;
  std::uint32_t mPoints = 0;
  std::uint32_t mLines = 0;
  std::uint32_t mTriangles = 0;
  std::uint32_t mFrameTime = 0;
  float mFramesPerSecond = 0;
  std::uint32_t mDrawCallsPerFrame = 0;
  std::uint32_t mVerticesPerFrame = 0;
  std::uint32_t mPointsPerFrame = 0;
  std::uint32_t mLinesPerFrame = 0;
  std::uint32_t mTrianglesPerFrame = 0;
  CString mDebugString;
  COpenGLText mText;
};
