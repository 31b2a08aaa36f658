#include <algorithm>

#include "cgui.h"
#include "dib.h"
#include "dib_copy.h"
#include "dib_display.h"
#include "dib_geometry.h"

namespace {

int Width(const BITMAPINFOHEADER* dib) { return dib != nullptr ? dib->biWidth : 0; }
int Height(const BITMAPINFOHEADER* dib) { return dib != nullptr ? dib->biHeight : 0; }
// The piece's extent along the strip and across it.
int Length(const BITMAPINFOHEADER* dib, bool vertical) { return vertical ? Height(dib) : Width(dib); }
int Breadth(const BITMAPINFOHEADER* dib, bool vertical) { return vertical ? Width(dib) : Height(dib); }

// Copies `length` pixels along the strip and `breadth` across it of the
// piece to the position along the target's strip.
void CopyAlong(BITMAPINFOHEADER* target, const BITMAPINFOHEADER* piece, int position, int length, int breadth,
               bool vertical) {
  if (vertical) {
    dibCopyDIB(target, piece, 0, position, 0, 0, breadth, length);
  } else {
    dibCopyDIB(target, piece, position, 0, 0, 0, length, breadth);
  }
}

// Whether copies of the middle piece can be taken from its first copy in
// the target: the same pixels, when both hold them in the same form and
// every copy of the piece fits across the strip.
bool CanRepeatFromTarget(const BITMAPINFOHEADER* target, const BITMAPINFOHEADER* middle, bool vertical) {
  if (!dibGeometryOf(target) || !dibGeometryOf(middle) || target->biBitCount != middle->biBitCount) return false;
  const WORD bits = target->biBitCount;
  return (bits == 8 || bits == 16 || bits == 24) && Breadth(middle, vertical) <= Breadth(target, vertical);
}

// Copies `length` pixels along the strip, `breadth` across it, within the
// target from one position to another.
void CopyWithin(BITMAPINFOHEADER* target, int from, int to, int length, int breadth, bool vertical) {
  if (vertical) {
    dibCopyDIB(target, target, 0, to, 0, from, breadth, length);
  } else {
    dibCopyDIB(target, target, to, 0, from, 0, length, breadth);
  }
}

// Copies of the middle piece laid one after another from the position to
// the end of the strip, the last cut short. Where the target holds the
// piece's pixels as they are, the piece is copied once and the run laid so
// far is copied after itself, doubling it each time: the same pixels in a
// few copies rather than one a piece.
void LayMiddle(BITMAPINFOHEADER* target, const BITMAPINFOHEADER* middle, int position, int total, bool vertical) {
  const int middleLength = Length(middle, vertical);
  if (middleLength <= 0 || position >= total) return;
  const int breadth = Breadth(middle, vertical);
  if (!CanRepeatFromTarget(target, middle, vertical)) {
    for (; position < total; position += middleLength) {
      CopyAlong(target, middle, position, std::min(middleLength, total - position), breadth, vertical);
    }
    return;
  }
  int laid = std::min(middleLength, total - position);
  CopyAlong(target, middle, position, laid, breadth, vertical);
  while (laid < total - position) {
    const int length = std::min(laid, total - position - laid);
    CopyWithin(target, position, position + laid, length, breadth, vertical);
    laid += length;
  }
}

// The target's colour table: the start piece's, else the last of the
// middle and end pieces present.
void CopyTilePalette(BITMAPINFOHEADER* target, BITMAPINFOHEADER* start, BITMAPINFOHEADER* middle,
                     BITMAPINFOHEADER* end) {
  if (target->biBitCount != 8) return;  // only 8-bit DIBs hold a table
  for (BITMAPINFOHEADER* piece : {middle, end}) {
    if (start == nullptr && piece != nullptr && piece->biBitCount == 8) dibCopyPalette(target, piece);
  }
  if (start != nullptr && start->biBitCount == 8) dibCopyPalette(target, start);
}

// Draws the piece at the position along the strip, `length` pixels of it.
void DisplayAlong(HDC dc, const RECT& rect, BITMAPINFOHEADER* piece, int position, int length, bool vertical) {
  if (vertical) {
    dibDisplay(dc, rect.left, position, Width(piece), length, 0, 0, piece);
  } else {
    dibDisplay(dc, position, rect.top, length, Height(piece), 0, 0, piece);
  }
}

}  // namespace

int guiLinearTileDib(BITMAPINFOHEADER* target, BITMAPINFOHEADER* start, BITMAPINFOHEADER* middle,
                     BITMAPINFOHEADER* end, BOOL vertical) {
  if (target == nullptr || (start == nullptr && middle == nullptr && end == nullptr)) return 0;
  const bool down = vertical != FALSE;
  const int total = Length(target, down);
  int position = 0;
  if (start != nullptr) {
    position = std::min(Length(start, down), total);
    CopyAlong(target, start, 0, position, Breadth(start, down), down);
  }
  LayMiddle(target, middle, position, total, down);
  const int endPosition = total - Length(end, down);
  if (end != nullptr && endPosition > 0) {
    CopyAlong(target, end, endPosition, Length(end, down), Breadth(target, down), down);
  }
  CopyTilePalette(target, start, middle, end);
  return 1;
}

int guiLinearTileDC(HDC dc, const RECT* rect, BITMAPINFOHEADER* start, BITMAPINFOHEADER* middle,
                    BITMAPINFOHEADER* end, BOOL vertical) {
  if (dc == nullptr || rect == nullptr || (start == nullptr && middle == nullptr && end == nullptr)) return 0;
  const bool down = vertical != FALSE;
  int position = down ? rect->top : rect->left;
  int limit = down ? rect->bottom : rect->right;
  if (start != nullptr) {
    DisplayAlong(dc, *rect, start, position, Length(start, down), down);
    position += Length(start, down);
  }
  if (end != nullptr) {
    limit -= Length(end, down);
    DisplayAlong(dc, *rect, end, limit, Length(end, down), down);
  }
  const int middleLength = Length(middle, down);
  if (middleLength > 0) {
    for (; position < limit; position += middleLength) {
      DisplayAlong(dc, *rect, middle, position, std::min(middleLength, limit - position), down);
    }
  }
  return 1;
}

void guiTileDCRect(HDC dc, BITMAPINFOHEADER* piece, const RECT* rect) {
  if (dc == nullptr || rect == nullptr || Width(piece) <= 0 || Height(piece) <= 0) return;
  for (int y = rect->top; y < rect->bottom; y += piece->biHeight) {
    const int height = std::min<int>(piece->biHeight, rect->bottom - y);
    for (int x = rect->left; x < rect->right; x += piece->biWidth) {
      dibDisplay(dc, x, y, std::min<int>(piece->biWidth, rect->right - x), height, 0, 0, piece);
    }
  }
}

CguiBorderStrips guiNineBorderStrips(const RECT& rect, const CGUIBORDERSET& pieces) {
  CguiBorderStrips strips{};
  strips.top = RECT{rect.left, rect.top, rect.right, rect.top + Height(pieces[kBorderTop])};
  // The bottom strip is placed by the top edge's height, so both strips of
  // a skin whose edges differ in height keep the same thickness.
  const LONG bottomTop = rect.bottom - Height(pieces[kBorderTop]);
  strips.bottom = RECT{rect.left, bottomTop, rect.right, bottomTop + Height(pieces[kBorderBottom])};
  strips.left = RECT{rect.left, rect.top + Height(pieces[kBorderTopLeft]), rect.left + Width(pieces[kBorderLeft]),
                     rect.bottom - Height(pieces[kBorderBottomLeft])};
  const LONG rightLeft = rect.right - Width(pieces[kBorderRight]);
  strips.right = RECT{rightLeft, rect.top + Height(pieces[kBorderTopRight]), rect.right,
                      rect.bottom - Height(pieces[kBorderBottomRight])};
  return strips;
}

void guiPaint9DibBorder(HWND window, const RECT* rect, const CGUIBORDERSET& pieces, HPALETTE palette) {
  if (rect == nullptr) return;
  const HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  const HPALETTE previous = SelectPalette(dc, palette, FALSE);
  const CguiBorderStrips strips = guiNineBorderStrips(*rect, pieces);
  guiLinearTileDC(dc, &strips.top, pieces[kBorderTopLeft], pieces[kBorderTop], pieces[kBorderTopRight], FALSE);
  guiLinearTileDC(dc, &strips.bottom, pieces[kBorderBottomLeft], pieces[kBorderBottom], pieces[kBorderBottomRight],
                  FALSE);
  guiLinearTileDC(dc, &strips.left, nullptr, pieces[kBorderLeft], nullptr, TRUE);
  guiLinearTileDC(dc, &strips.right, nullptr, pieces[kBorderRight], nullptr, TRUE);
  SelectPalette(dc, previous, FALSE);
  ReleaseDC(window, dc);
}
