// The small GDI objects: palettes (HPALETTE), brushes (HBRUSH), pens
// (HPEN), icons (HICON) and image lists (HIMAGELIST), and the stock
// objects.
#pragma once

#include <cstdint>
#include <vector>

#include "CHObject.h"
#include "CMemBuffer.h"
#include "QuickDraw.h"
#include "WinGDI.h"

class CHPalette : public CHObject {
 public:
  // No entries: the default palette.
  CHPalette();
  // The logical palette's palNumEntries entries.
  explicit CHPalette(const tagLOGPALETTE* palette);

  uint32_t GetEntryCount() const { return mCount; }
  // 0x00RRGGBB of the entry; 0xFF000000 for an index past the entries.
  COLORREF GetPaletteEntry(uint32_t index) const;
  // Copies entries start, start + 1, ... to out: 0, or -50 (paramErr) when
  // an index reaches the entry count (the entries before it are copied).
  int32_t GetPaletteEntries(uint32_t start, uint32_t count, PALETTEENTRY* out) const;

 private:
  uint32_t mCount = 0;
  CMemBuffer mEntries;
};

class CHBrush : public CHObject {
 public:
  explicit CHBrush(COLORREF colour);
  explicit CHBrush(const RGBColor& colour);
  // A pattern brush: colour 0x0000FF00, with the bitmap's pattern when the
  // bitmap is 1-bit and exactly 8 x 8 pixels.
  explicit CHBrush(HBITMAP bitmap);

  // The colour to draw with: a palette index (top byte 1) looked up in the
  // palette when there is one, else its low 24 bits; a palette-relative
  // colour (top byte 2) its low 24 bits; others as stored.
  COLORREF GetColour(const CHPalette* palette) const;
  // The pattern, or null for a solid brush.
  const Pattern* GetPattern() const { return mHasPattern ? &mPattern : nullptr; }
  void GetLogicalBrush(LOGBRUSH* brush) const;

 private:
  COLORREF mColour;
  Pattern mPattern{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};  // QuickDraw's dark grey
  bool mHasPattern = false;
};

class CHPen : public CHObject {
 public:
  // A width of 0 is stored as 1.
  CHPen(int style, int width, COLORREF colour);

  int GetStyle() const { return mStyle; }
  int GetWidth() const { return mWidth; }
  void SetWidth(int width) { mWidth = width == 0 ? 1 : width; }
  COLORREF GetColour() const { return mColour; }

 private:
  int mStyle;
  int mWidth;
  COLORREF mColour;
};

// Icons are never drawn.
class CHIcon : public CHObject {
 public:
  CHIcon() : CHObject(kHandleIcon, CString()) {}
};

class CHImageList : public CHObject {
 public:
  CHImageList(int width, int height);
  ~CHImageList() override;

  int GetImageWidth() const { return mWidth; }
  int GetImageHeight() const { return mHeight; }
  int GetNumImages() const { return static_cast<int>(mImages.size()); }
  // Appends the image and mask (either may be null) and retains them; 0.
  int AddImage(HBITMAP image, HBITMAP mask);
  // Releases the record's bitmaps and removes it; false for no such record.
  bool RemoveImage(int index);
  void RemoveImages();
  bool GetImage(int index, IMAGEINFO& info) const;
  // Copies the record's whole image into the DC with its top-left corner
  // at (x, y); the mask and the style are not used. False for no such
  // record; a record without an image draws nothing.
  bool DrawImage(int index, HDC dc, int x, int y, UINT style) const;

 private:
  int mWidth;
  int mHeight;
  std::vector<IMAGEINFO> mImages;
};

namespace Wyndle {

constexpr int kStockObjectCount = 21;
// The emulation's own stock object: a brush of the theme's text highlight colour.
constexpr int kStockHighlightBrush = 20;

}  // namespace Wyndle

// The object of one of the 21 stock slots, made on first request and never
// destroyed; null for index 9 and indices outside 0 to 20. The fonts are
// the system theme font.
HGDIOBJ GetStockObject(int index);
