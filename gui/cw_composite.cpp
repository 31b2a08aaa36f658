#include "cw_composite.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "WinDrawing.h"
#include "dib_geometry.h"

namespace {

bool IsEmpty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

RECT Intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A run of 24-bit DIB pixels (bytes red, green, blue) as the opaque colour
// words a 32-bit DIB holds (0xFFRRGGBB).
void ConvertRun(const std::uint8_t* from, LONG count, std::uint32_t* to) {
  const auto opaque = [](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return 0xFF000000u | red << 16 | green << 8 | blue;
  };
  LONG x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four pixels from three words: r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
    for (; x + 4 <= count; x += 4, from += 12, to += 4) {
      std::uint32_t w0, w1, w2;
      std::memcpy(&w0, from, 4);
      std::memcpy(&w1, from + 4, 4);
      std::memcpy(&w2, from + 8, 4);
      to[0] = opaque(w0 & 0xFF, w0 >> 8 & 0xFF, w0 >> 16 & 0xFF);
      to[1] = opaque(w0 >> 24, w1 & 0xFF, w1 >> 8 & 0xFF);
      to[2] = opaque(w1 >> 16 & 0xFF, w1 >> 24, w2 & 0xFF);
      to[3] = opaque(w2 >> 8 & 0xFF, w2 >> 16 & 0xFF, w2 >> 24);
    }
  }
  for (; x < count; ++x, from += 3) *to++ = opaque(from[0], from[1], from[2]);
}

// A row of `count` pixels; the few of a vertical edge's row are copied
// word by word, where calling the library's copy would cost more than the
// copy.
void CopyPixels(std::uint32_t* to, const std::uint32_t* from, LONG count) {
  constexpr LONG kShortRun = 8;
  if (count > kShortRun) {
    std::memcpy(to, from, static_cast<std::size_t>(count) * 4);
    return;
  }
  for (LONG x = 0; x < count; ++x) to[x] = from[x];
}

// A piece's extent along a strip and across it.
LONG Length(const BITMAPINFOHEADER* piece, bool vertical) { return vertical ? piece->biHeight : piece->biWidth; }
LONG Breadth(const BITMAPINFOHEADER* piece, bool vertical) { return vertical ? piece->biWidth : piece->biHeight; }

}  // namespace

void CwFrameComposite::Start(LONG width, LONG height, const RECT& client) {
  frame_ = RECT{0, 0, width, height};
  client_ = client;
  images_.clear();
  laid_.clear();
}

bool CwFrameComposite::Lay(LONG x, LONG y, const BITMAPINFOHEADER* image) {
  if (image == nullptr) return true;
  if (image->biBitCount != 24 || !dibGeometryOf(image)) return false;
  const RECT at{x, y, x + image->biWidth, y + image->biHeight};
  if (!Contains(frame_, at)) return false;
  images_.push_back(Laid{at, image, {}, false});
  laid_.push_back(at);
  return true;
}

bool CwFrameComposite::LayTiled(const RECT& at, BITMAPINFOHEADER* const (&pieces)[3], bool vertical) {
  if (IsEmpty(at) || !Contains(frame_, at)) return false;
  const LONG breadth = vertical ? at.right - at.left : at.bottom - at.top;
  const BITMAPINFOHEADER* middle = pieces[1];
  if (middle == nullptr || Length(middle, vertical) <= 0) return false;
  for (const BITMAPINFOHEADER* piece : pieces) {
    if (piece == nullptr) continue;
    if (piece->biBitCount != 24 || !dibGeometryOf(piece) || Breadth(piece, vertical) < breadth) return false;
  }
  images_.push_back(Laid{at, nullptr, {pieces[0], pieces[1], pieces[2]}, vertical});
  laid_.push_back(at);
  return true;
}

// The client rectangle less what the images reach into: the top band ends
// below every image that reaches down into the client area, the bottom
// band starts above every image that reaches up into it, and the side
// bands reach as far in as the images between.
RECT CwFrameComposite::InnerRectangle() const {
  RECT inner = client_;
  for (const RECT& at : laid_) {
    if (at.right <= client_.left || at.left >= client_.right) continue;
    if (at.top < client_.top && at.bottom > client_.top) inner.top = std::max(inner.top, at.bottom);
    if (at.bottom > client_.bottom && at.top < client_.bottom) inner.bottom = std::min(inner.bottom, at.top);
  }
  for (const RECT& at : laid_) {
    if (at.bottom <= inner.top || at.top >= inner.bottom) continue;
    if (at.left < client_.left) inner.left = std::max(inner.left, at.right);
    if (at.right > client_.right) inner.right = std::min(inner.right, at.left);
  }
  return inner;
}

bool CwFrameComposite::Compose() {
  const RECT inner = InnerRectangle();
  if (inner.left > inner.right || inner.top > inner.bottom || !Contains(frame_, inner)) return false;
  for (const RECT& at : laid_) {
    if (!IsEmpty(Intersection(at, inner))) return false;
  }
  // Bands across the whole width above and below the inner rectangle, or
  // down the whole height beside it: whichever cuts what the images cover
  // into fewer rectangles, each a blit.
  const LONG width = frame_.right, height = frame_.bottom;
  const RECT across[4] = {{0, 0, width, inner.top},
                          {0, inner.bottom, width, height},
                          {0, inner.top, inner.left, inner.bottom},
                          {inner.right, inner.top, width, inner.bottom}};
  const RECT down[4] = {{0, 0, inner.left, height},
                        {inner.right, 0, width, height},
                        {inner.left, 0, inner.right, inner.top},
                        {inner.left, inner.bottom, inner.right, height}};
  const RECT(&rects)[4] = CountCovered(down) < CountCovered(across) ? down : across;
  for (int index = 0; index < 4; ++index) {
    Band& band = bands_[index];
    band.rect = rects[index];
    const auto pixels = IsEmpty(band.rect) ? std::size_t{0}
                                           : static_cast<std::size_t>(band.rect.right - band.rect.left) *
                                                 static_cast<std::size_t>(band.rect.bottom - band.rect.top);
    band.pixels.resize(pixels);
  }
  for (const Laid& laid : images_) {
    for (Band& band : bands_) {
      if (laid.image != nullptr) {
        LayInBand(band, laid.at, laid.image);
      } else {
        LayTiledInBand(band, laid);
      }
    }
  }
  return true;
}

void CwFrameComposite::LayInBand(Band& band, const RECT& at, const BITMAPINFOHEADER* image) {
  const RECT part = Intersection(at, band.rect);
  if (IsEmpty(part)) return;
  const DibGeometry source = *dibGeometryOf(image);
  const LONG bandWidth = band.rect.right - band.rect.left;
  for (LONG y = part.top; y < part.bottom; ++y) {
    const std::uint8_t* from = source.at(part.left - at.left, y - at.top);
    std::uint32_t* to = &band.pixels[static_cast<std::size_t>(y - band.rect.top) * bandWidth + (part.left - band.rect.left)];
    ConvertRun(from, part.right - part.left, to);
  }
}

// A vertical strip's rows within the part: the first piece's from the
// top, then the middle piece's rows (converted once) over and over, and
// the last piece's over everything from its place on, as tiling lays them.
void CwFrameComposite::LayVerticalInBand(Band& band, const RECT& part, const Laid& strip) {
  const auto [first, middle, last] = strip.pieces;
  const LONG total = strip.at.bottom - strip.at.top, column = part.left - strip.at.left;
  const LONG width = part.right - part.left, bandWidth = band.rect.right - band.rect.left;
  const LONG lastStart = last != nullptr && total - last->biHeight > 0 ? total - last->biHeight : total;
  const LONG firstEnd = std::min(first != nullptr ? std::min<LONG>(first->biHeight, total) : 0, lastStart);
  const auto to = [&](LONG position) {
    return &band.pixels[static_cast<std::size_t>(strip.at.top + position - band.rect.top) * bandWidth +
                        (part.left - band.rect.left)];
  };
  const LONG from = part.top - strip.at.top, until = part.bottom - strip.at.top;
  for (LONG position = from; position < std::min(until, firstEnd); ++position) {
    ConvertRun(dibGeometryOf(first)->at(column, position), width, to(position));
  }
  const LONG middleLength = middle->biHeight;
  const DibGeometry middleRows = *dibGeometryOf(middle);
  row_.resize(static_cast<std::size_t>(middleLength) * width);
  for (LONG row = 0; row < middleLength; ++row) ConvertRun(middleRows.at(column, row), width, &row_[row * width]);
  const LONG middleFrom = std::max(from, firstEnd);
  LONG row = middleFrom > firstEnd ? (middleFrom - firstEnd) % middleLength : 0;
  for (LONG position = middleFrom; position < std::min(until, lastStart); ++position) {
    CopyPixels(to(position), &row_[static_cast<std::size_t>(row) * width], width);
    if (++row == middleLength) row = 0;
  }
  for (LONG position = std::max(from, lastStart); position < until; ++position) {
    ConvertRun(dibGeometryOf(last)->at(column, position - lastStart), width, to(position));
  }
}

// Horizontal strips are made a row at a time: the middle piece's row is
// converted once and doubled along the row.
void CwFrameComposite::LayTiledInBand(Band& band, const Laid& strip) {
  const RECT part = Intersection(strip.at, band.rect);
  if (IsEmpty(part)) return;
  const LONG bandWidth = band.rect.right - band.rect.left;
  const auto bandRow = [&](LONG y) {
    return &band.pixels[static_cast<std::size_t>(y - band.rect.top) * bandWidth + (part.left - band.rect.left)];
  };
  const LONG width = part.right - part.left;
  if (strip.vertical) {
    LayVerticalInBand(band, part, strip);
    return;
  }
  const auto [first, middle, last] = strip.pieces;
  const LONG total = strip.at.right - strip.at.left;
  // A strip wholly in the band is made in the band's rows, one cut by the
  // band in a row of its own first.
  const bool whole = width == total;
  if (!whole) row_.resize(static_cast<std::size_t>(total));
  for (LONG y = part.top; y < part.bottom; ++y) {
    const LONG across = y - strip.at.top;
    std::uint32_t* row = whole ? bandRow(y) : row_.data();
    LONG position = 0;
    if (first != nullptr) {
      position = std::min<LONG>(first->biWidth, total);
      ConvertRun(dibGeometryOf(first)->at(0, across), position, row);
    }
    if (position < total) {
      LONG laid = std::min<LONG>(middle->biWidth, total - position);
      ConvertRun(dibGeometryOf(middle)->at(0, across), laid, &row[position]);
      for (; laid < total - position; laid += std::min(laid, total - position - laid)) {
        std::memcpy(&row[position + laid], &row[position], std::min(laid, total - position - laid) * 4ul);
      }
    }
    if (last != nullptr && total - last->biWidth > 0) {
      ConvertRun(dibGeometryOf(last)->at(0, across), last->biWidth, &row[total - last->biWidth]);
    }
    if (!whole) std::memcpy(bandRow(y), &row_[part.left - strip.at.left], static_cast<std::size_t>(width) * 4);
  }
}

// Cuts the band at every top and bottom edge of the images in it; within
// each slice the images that span it cover runs across it, and the runs of
// a slice that repeats the one above it lengthen that slice's rectangles.
void CwFrameComposite::FindCovered(const RECT& band) {
  covered_.clear();
  if (IsEmpty(band)) return;
  edges_.assign({band.top, band.bottom});
  for (const RECT& at : laid_) {
    const RECT part = Intersection(at, band);
    if (IsEmpty(part)) continue;
    edges_.push_back(part.top);
    edges_.push_back(part.bottom);
  }
  std::sort(edges_.begin(), edges_.end());
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
  std::size_t previous = 0;  // where the slice above's rectangles start in covered_
  for (std::size_t slice = 0; slice + 1 < edges_.size(); ++slice) {
    const LONG top = edges_[slice], bottom = edges_[slice + 1];
    across_.clear();
    for (const RECT& at : laid_) {
      const RECT part = Intersection(at, band);
      if (!IsEmpty(part) && part.top <= top && part.bottom >= bottom) across_.push_back(part);
    }
    std::sort(across_.begin(), across_.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    runs_.clear();
    for (const RECT& part : across_) {
      if (!runs_.empty() && part.left <= runs_.back().right) {
        runs_.back().right = std::max(runs_.back().right, part.right);
      } else {
        runs_.push_back(RECT{part.left, top, part.right, bottom});
      }
    }
    const bool likeAbove = covered_.size() - previous == runs_.size() &&
                           std::equal(runs_.begin(), runs_.end(), covered_.begin() + static_cast<std::ptrdiff_t>(previous),
                                      [top](const RECT& run, const RECT& above) {
                                        return run.left == above.left && run.right == above.right && above.bottom == top;
                                      });
    if (likeAbove && !runs_.empty()) {
      for (std::size_t index = previous; index < covered_.size(); ++index) covered_[index].bottom = bottom;
      continue;
    }
    previous = covered_.size();
    covered_.insert(covered_.end(), runs_.begin(), runs_.end());
  }
}

std::size_t CwFrameComposite::CountCovered(const RECT (&bands)[4]) {
  std::size_t count = 0;
  for (const RECT& band : bands) {
    FindCovered(band);
    count += covered_.size();
  }
  return count;
}

void CwFrameComposite::Draw(HDC dc) {
  for (const Band& band : bands_) {
    FindCovered(band.rect);
    DrawCovered(dc, band);
  }
}

void CwFrameComposite::DrawCovered(HDC dc, const Band& band) const {
  const LONG width = band.rect.right - band.rect.left, height = band.rect.bottom - band.rect.top;
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  for (const RECT& part : covered_) {
    const LONG partWidth = part.right - part.left, partHeight = part.bottom - part.top;
    StretchDIBits(dc, part.left, part.top, partWidth, partHeight, part.left - band.rect.left, part.top - band.rect.top,
                  partWidth, partHeight, band.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
}
