// A 24-bit sprite picture kept ready for a 24-bit canvas: its pixels turned
// once into the canvas's order (blue, green, red) and the runs of its
// opaque pixels (those that are not the transparent key) listed row by
// row. Copying a block of it onto the canvas is then one memcpy per run,
// with no key test and no exchange of red and blue per pixel, which the
// board's picture and the pieces would otherwise pay on every redraw.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "WinBitmap.h"

class ReadyPicture {
 public:
  // The cell (cellX, cellY, width, height), in top-down pixels, of a
  // bottom-up 24-bit packed DIB; null when the bitmap is not 24 bits or
  // the cell does not lie inside it (or memory ran out).
  static std::unique_ptr<ReadyPicture> FromCell(const BITMAPINFOHEADER* bitmap, int cellX, int cellY, int width,
                                                int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Copies the opaque pixels of the block whose top-left pixel is
  // (sourceX, sourceY) of the picture, width x height pixels, to the rows
  // that `topRow` starts (the block's top row in memory, rows `stride`
  // bytes apart downwards in the image, negative for a bottom-up canvas).
  // The block must lie inside the picture.
  void CopyBlock(int sourceX, int sourceY, int width, int height, std::uint8_t* topRow, std::ptrdiff_t stride) const;

 private:
  struct Run {
    std::int32_t left;
    std::int32_t right;  // one past the last opaque pixel
  };

  ReadyPicture(int width, int height) : width_(width), height_(height) {}
  static std::unique_ptr<ReadyPicture> Convert(const BITMAPINFOHEADER* bitmap, int cellX, int cellY, int width,
                                               int height);

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;    // top-down rows of 3 * width bytes, blue first
  std::vector<std::uint32_t> rowRuns_;  // runs_[rowRuns_[y] .. rowRuns_[y + 1]) are row y's
  std::vector<Run> runs_;
};
