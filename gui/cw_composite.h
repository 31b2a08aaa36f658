// A skinned frame's images composed in memory into four bands around the
// client area (top, bottom, left and right) and drawn with one blit a
// rectangle the images cover: the pixels that drawing each image in turn
// leaves, in a few blits instead of one an image. Pixels of the bands that
// no image covers are left as they are, as drawing image by image leaves
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Win32.h"
#include "WinBitmap.h"

class CwFrameComposite {
 public:
  // Starts a frame of the size around the client rectangle (window
  // coordinates).
  void Start(LONG width, LONG height, const RECT& client);
  // Lays the image at its own size with its top-left corner at (x, y), over
  // what was laid before. False when it cannot be composed: an image of
  // another depth than 24 bits, or one reaching out of the frame. A null
  // image draws nothing and is laid.
  bool Lay(LONG x, LONG y, const BITMAPINFOHEADER* image);
  // Lays a strip of the rectangle tiled from the pieces (first, middle,
  // last) as linear tiling makes a window's edge image: the same pixels as
  // laying that image. False when the pieces would leave pixels of the
  // strip unset, or are not all of 24 bits, or the strip leaves the frame.
  bool LayTiled(const RECT& at, BITMAPINFOHEADER* const (&pieces)[3], bool vertical);
  // Composes the images laid in the bands, which reach from the frame's
  // edges inwards as far as the client rectangle or the images reaching
  // into it: false when an image lies inside them all.
  bool Compose();
  // Draws what the images laid cover into the device context.
  void Draw(HDC dc);

 private:
  struct Band {
    RECT rect;
    std::vector<std::uint32_t> pixels;  // top-down rows of the band's width
  };
  void LayInBand(Band& band, const RECT& at, const BITMAPINFOHEADER* image);
  void FindCovered(const RECT& band);
  // The rectangles drawing the bands would take.
  std::size_t CountCovered(const RECT (&bands)[4]);
  void DrawCovered(HDC dc, const Band& band) const;

  struct Laid {
    RECT at;
    const BITMAPINFOHEADER* image;  // null for a tiled strip
    const BITMAPINFOHEADER* pieces[3];
    bool vertical;
  };
  void LayTiledInBand(Band& band, const Laid& strip);
  void LayVerticalInBand(Band& band, const RECT& part, const Laid& strip);
  RECT InnerRectangle() const;

  Band bands_[4]{};
  RECT frame_{};
  RECT client_{};
  std::vector<Laid> images_;
  std::vector<RECT> laid_;
  std::vector<LONG> edges_;
  std::vector<RECT> across_;
  std::vector<RECT> runs_;     // of the slice being cut
  std::vector<RECT> covered_;  // of the band, runs of like slices joined
  std::vector<std::uint32_t> row_;  // a tiled strip's row
};
