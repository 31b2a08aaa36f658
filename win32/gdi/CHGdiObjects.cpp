// Palettes, brushes, pens and image lists.
#include "CHGdiObjects.h"

#include <cstring>

#include "CGraphicsUtilities.h"
#include "CHBitmap.h"

namespace {

// Holds the colours, patterns and pen widths that device contexts draw with, and lists of image
// handles. A brush keeps its colour word as given, with a kind in the top byte, and resolves it
// against a palette only when asked. Palettes and pattern brushes copy their source data, while an
// image list shares its bitmaps by reference count.
constexpr COLORREF kPatternBrushColour = 0x0000FF00;
// Real entries have a zero top byte, so this value cannot be mistaken for one.
constexpr COLORREF kMissingPaletteEntry = 0xFF000000;
constexpr int32_t kParamErr = -50;

uint32_t ColourKind(COLORREF colour) { return colour >> 24; }

void RetainBitmap(HBITMAP bitmap) {
  if (CHObject* object = CHObject::FromHandle(bitmap)) object->Retain();
}

void ReleaseBitmap(HBITMAP bitmap) {
  if (CHObject* object = CHObject::FromHandle(bitmap)) object->Release();
}

}  // namespace

CHPalette::CHPalette() : CHObject(kHandlePalette, CString()) {}

CHPalette::CHPalette(const tagLOGPALETTE* palette) : CHPalette() {
  if (palette == nullptr || palette->palNumEntries == 0) return;
  const unsigned long bytes = palette->palNumEntries * sizeof(PALETTEENTRY);
  if (!mEntries.SetBufferSize(bytes, true)) return;
  std::memcpy(mEntries.GetBufferData(), palette->palPalEntry, bytes);
  // Set last, so that a failed allocation does not leave a count without entries behind it.
  mCount = palette->palNumEntries;
}

COLORREF CHPalette::GetPaletteEntry(uint32_t index) const {
  if (index >= mCount) return kMissingPaletteEntry;
  const auto* entry = static_cast<const PALETTEENTRY*>(mEntries.GetBufferData()) + index;
  return COLORREF{entry->peRed} << 16 | COLORREF{entry->peGreen} << 8 | entry->peBlue;
}

int32_t CHPalette::GetPaletteEntries(uint32_t start, uint32_t count, PALETTEENTRY* out) const {
  for (uint32_t i = 0; i < count; ++i) {
    // The 64-bit sum keeps a large start from wrapping round to a valid index. On failure the
    // entries before this one are already in out; a null out only checks the range.
    if (uint64_t{start} + i >= mCount) return kParamErr;
    if (out != nullptr) out[i] = static_cast<const PALETTEENTRY*>(mEntries.GetBufferData())[start + i];
  }
  return 0;
}

CHBrush::CHBrush(COLORREF colour) : CHObject(kHandleBrush, CString()), mColour(colour) {}

CHBrush::CHBrush(const RGBColor& colour) : CHObject(kHandleBrush, CString()), mColour(0) {
  UInt32 packed = 0;
  CGraphicsUtilities::ConvertColour(colour, packed);
  mColour = packed;
}

CHBrush::CHBrush(HBITMAP bitmap) : CHObject(kHandleBrush, CString()), mColour(kPatternBrushColour) {
  auto* source = static_cast<CHBitmap*>(CHObject::FromHandle(bitmap, kHandleBitmap));
  if (source == nullptr) return;
  const CImageBuffer& image = source->GetImageBuffer();
  // A row of 8 one-bit pixels is a single byte, as the pattern needs; any other bitmap leaves a
  // solid brush of kPatternBrushColour.
  if (image.GetFormat() != kIBFormatMono1 || image.GetWidth() != 8 || image.GetHeight() != 8) return;
  for (uint32_t row = 0; row < 8; ++row) mPattern.pat[row] = *image.GetPixelPtr(0, row);
  mHasPattern = true;
}

COLORREF CHBrush::GetColour(const CHPalette* palette) const {
  switch (ColourKind(mColour)) {
    // 0x01000005 names palette entry 5; without a palette its low 24 bits serve as the colour.
    case 1: return palette != nullptr ? palette->GetPaletteEntry(mColour & 0xFFFF) : mColour & 0xFFFFFF;
    case 2: return mColour & 0xFFFFFF;
    default: return mColour;
  }
}

void CHBrush::GetLogicalBrush(LOGBRUSH* brush) const {
  if (brush != nullptr) *brush = LOGBRUSH{BS_SOLID, mColour, 0};
}

// A width of 0 becomes 1, so such a pen still draws a line.
CHPen::CHPen(int style, int width, COLORREF colour)
    : CHObject(kHandlePen, CString()), mStyle(style), mWidth(width == 0 ? 1 : width), mColour(colour) {}

CHImageList::CHImageList(int width, int height)
    : CHObject(kHandleImageList, CString()), mWidth(width), mHeight(height) {}

CHImageList::~CHImageList() { RemoveImages(); }

int CHImageList::AddImage(HBITMAP image, HBITMAP mask) {
  RetainBitmap(image);
  RetainBitmap(mask);
  mImages.push_back(IMAGEINFO{image, mask, 0, 0, RECT{0, 0, 0, 0}});
  return 0;
}

bool CHImageList::RemoveImage(int index) {
  if (index < 0 || index >= GetNumImages()) return false;
  // Copied because erase destroys the element while its handles are still needed for the releases
  // below.
  const IMAGEINFO record = mImages[static_cast<size_t>(index)];
  mImages.erase(mImages.begin() + index);
  ReleaseBitmap(record.hbmImage);
  ReleaseBitmap(record.hbmMask);
  return true;
}

void CHImageList::RemoveImages() {
  while (!mImages.empty()) RemoveImage(0);
}

bool CHImageList::GetImage(int index, IMAGEINFO& info) const {
  if (index < 0 || index >= GetNumImages()) return false;
  // No reference is added for the caller; removing the image gives up the list's hold on both
  // bitmaps.
  info = mImages[static_cast<size_t>(index)];
  return true;
}
