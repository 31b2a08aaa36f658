// The Win32 calls on GDI objects: thin layers that make or find the
// handle objects and forward to them or to the device contexts.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "CDisplayManager.h"
#include "CHBitmap.h"
#include "CHCursor.h"
#include "CHDeviceContext.h"
#include "CHFont.h"
#include "CHGdiObjects.h"
#include "CHRegion.h"
#include "Events.h"
#include "WinGDIObjects.h"
#include "WinResources.h"

namespace {

// The system cursors LoadCursor makes by id.
constexpr std::array<unsigned long, 14> kSystemCursors{32650, 32512, 32515, 32513, 32641, 32648, 32640,
                                                       32646, 32643, 32645, 32642, 32644, 32516, 32514};
// Entries per channel. A ramp is three such runs of words, one straight after the other.
constexpr int kRampEntries = 256;
constexpr double kRampScale = 65535.0;

// The cast to Object is unchecked, so the caller must pass the handle type that belongs to Object.
// Callers test the result for null before they use it.
template <typename Object>
Object* Find(const void* handle, HandleType type) {
  return static_cast<Object*>(CHObject::FromHandle(handle, type));
}

// The types DeleteObject accepts. Image lists are left out, so they have to go through
// ImageList_Destroy instead.
bool IsGdiObjectType(HandleType type) {
  switch (type) {
    case kHandleBitmap: case kHandleBrush: case kHandleCursor: case kHandleFont:
    case kHandleIcon: case kHandlePalette: case kHandlePen: case kHandleRegion: return true;
    default: return false;
  }
}

// A header followed by a colour table of 256 entries, all zero.
struct HeaderWithColourTable {
  BITMAPINFOHEADER header{};
  std::array<RGBQUAD, 256> colours{};

  // Only these fields are set. The rest of the header, such as biSizeImage and biClrUsed, stays
  // zero from the member initialiser.
  HeaderWithColourTable(LONG width, LONG height, WORD planes, WORD bitCount, DWORD compression) {
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = planes;
    header.biBitCount = bitCount;
    header.biCompression = compression;
  }
  // The header comes first and the colours follow it directly, which is the layout of a BITMAPINFO
  // with a full table. The pointer lives only as long as this object.
  const tagBITMAPINFO* Info() const { return reinterpret_cast<const tagBITMAPINFO*>(this); }
};
// Padding between the header and the colours would shift each entry for a reader that goes through
// Info(), so the build stops if there is any.
static_assert(sizeof(HeaderWithColourTable) == sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));

// The shared end of the bitmap creators. The header is checked before anything is allocated, so a
// refused one costs nothing and gives null. CreateBitmap passes an alignment of 2, as Win32 device
// bitmaps have word-aligned rows, and the DIB calls pass 4 for rows aligned to 32 bits.
HBITMAP MakeBitmap(const tagBITMAPINFO* info, const void* bits, CHPalette* palette, HANDLE section, DWORD offset,
                   unsigned long alignment) {
  if (info == nullptr || !CHBitmap::IsAcceptable(info->bmiHeader)) return nullptr;
  return static_cast<HBITMAP>(
      (new CHBitmap(info, bits, true, palette, section, offset, alignment))->GetHandle());
}

// Selects the object through the DC's setter and answers the handle of
// the one the getter gave before.
template <typename Object>
HGDIOBJ Exchange(CHDeviceContext* context, Object* (CHDeviceContext::*get)() const,
                 void (CHDeviceContext::*set)(Object*), CHObject* selected) {
  // The handle is taken first: the DC may hold the last reference.
  const Object* previous = (context->*get)();
  // Null here means that nothing of this kind was selected before. The new object is still put in.
  const HGDIOBJ handle = previous != nullptr ? previous->GetHandle() : nullptr;
  (context->*set)(static_cast<Object*>(selected));
  return handle;
}

}  // namespace

// The object's own type picks the getter and setter pair, so callers need not say what they
// select. Exchange casts without a check, which holds only because each case names the setter for
// its own type.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  CHObject* selected = CHObject::FromHandle(object);
  // A null or unknown object leaves the context as it was.
  if (context == nullptr || selected == nullptr) return nullptr;
  switch (selected->GetType()) {
    case kHandleBitmap: return Exchange(context, &CHDeviceContext::GetBitmap, &CHDeviceContext::SetBitmap, selected);
    case kHandleBrush: return Exchange(context, &CHDeviceContext::GetBrush, &CHDeviceContext::SetBrush, selected);
    case kHandleFont: return Exchange(context, &CHDeviceContext::GetFont, &CHDeviceContext::SetFont, selected);
    case kHandlePalette:
      return Exchange(context, &CHDeviceContext::GetPalette, &CHDeviceContext::SetPalette, selected);
    case kHandlePen: return Exchange(context, &CHDeviceContext::GetPen, &CHDeviceContext::SetPen, selected);
    case kHandleRegion:
      // The DC keeps a copy of its own, which the caller never sees.
      context->SetClipRegion(static_cast<CHRegion*>(selected));
      // For a region the answer is the type of the resulting clip region, not a handle, as in
      // Win32. It must not be selected back later to restore the old clip.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(context->GetClipRegion()->GetType()));
    default: return nullptr;
  }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) { return static_cast<HPALETTE>(SelectObject(dc, palette)); }

UINT RealizePalette(HDC) { return 0; }

UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*) { return 0; }

BOOL UnrealizeObject(HGDIOBJ) { return 0; }

BOOL GdiFlush() { return TRUE; }

BOOL DeleteObject(HGDIOBJ object) {
  // Deleting nothing counts as done. The last test catches a 32-bit -1 that was widened with zeros
  // to a 64-bit pointer, which no longer equals INVALID_HANDLE_VALUE.
  if (object == nullptr || object == INVALID_HANDLE_VALUE || reinterpret_cast<uintptr_t>(object) == 0xFFFFFFFF) {
    return TRUE;
  }
  CHObject* found = CHObject::FromHandle(object);
  // Stock objects end here with FALSE, since GetStockObject marks them as not releasable.
  if (found == nullptr || !IsGdiObjectType(found->GetType()) || !found->IsReleasable()) return FALSE;
  // The caller's own reference is what is left besides the selections.
  const uint32_t owners = found->GetRetainCount() - CHDeviceContext::CountSelections(found);
  // With a retain count of 3 and two selections, one owner is left and the delete goes ahead. With
  // a count of 3 and one selection, two owners are left, so somebody else still holds the object
  // and it stays.
  if (owners != 1) return FALSE;
  found->Release();
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  if (const auto* bitmap = Find<CHBitmap>(object, kHandleBitmap)) {
    DIBSECTION section{};
    bitmap->GetInfo(section);
    // The full size is tested first, so a caller with a null buffer gets the DIBSECTION size only
    // by asking for exactly that size. With a null buffer, any other size is answered with the
    // size of BITMAP below.
    if (size == static_cast<int>(sizeof(DIBSECTION))) {
      if (buffer != nullptr) std::memcpy(buffer, &section, sizeof section);
      return sizeof(DIBSECTION);
    }
    if (size == static_cast<int>(sizeof(BITMAP)) || buffer == nullptr) {
      // The BITMAP is the dsBm part of the section record, so one GetInfo call serves both forms.
      if (buffer != nullptr) std::memcpy(buffer, &section.dsBm, sizeof section.dsBm);
      return sizeof(BITMAP);
    }
    // A buffer of some other size is left untouched.
    return 0;
  }
  if (const auto* brush = Find<CHBrush>(object, kHandleBrush)) {
    // For brushes the size query ignores the size argument. Once there is a buffer, the size must
    // match exactly.
    if (buffer == nullptr) return sizeof(LOGBRUSH);
    if (size != static_cast<int>(sizeof(LOGBRUSH))) return 0;
    LOGBRUSH logical{};
    brush->GetLogicalBrush(&logical);
    std::memcpy(buffer, &logical, sizeof logical);
    return sizeof(LOGBRUSH);
  }
  // Objects other than bitmaps and brushes, pens and fonts among them, are answered with 0.
  return 0;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first, so that a failed call leaves the caller with null and not with an old address.
  if (bits != nullptr) *bits = nullptr;
  const CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  // The context matters only for its palette, and only when the colour table holds palette
  // indices. With other usages a null DC is accepted.
  CHPalette* palette = usage == DIB_PAL_COLORS && context != nullptr ? context->GetPalette() : nullptr;
  HBITMAP made = MakeBitmap(info, nullptr, palette, section, offset, 4);
  if (made != nullptr && bits != nullptr) {
    DIBSECTION record{};
    // The bitmap sets up its own pixel memory or maps the section, so the address has to be read
    // back from the finished object.
    Find<CHBitmap>(made, kHandleBitmap)->GetInfo(record);
    *bits = record.dsBm.bmBits;
  }
  return made;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  HeaderWithColourTable made(width, height, static_cast<WORD>(planes), static_cast<WORD>(bitCount), 0);
  // Entry 0 stays black from the zeroed table, so a clear bit is black and a set bit white. At
  // other depths the table is left all zero.
  if (bitCount == 1) made.colours[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  return MakeBitmap(made.Info(), bits, nullptr, nullptr, 0, 2);
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT) {
  // With CBM_INIT the info describes the bits, and the separate header is not looked at. Without
  // it only the header counts, and the bitmap starts without given pixels.
  if (init == CBM_INIT) return MakeBitmap(info, bits, nullptr, nullptr, 0, 4);
  if (header == nullptr) return nullptr;
  const HeaderWithColourTable made(header->biWidth, header->biHeight, header->biPlanes, header->biBitCount,
                                   header->biCompression);
  // The header is copied into a record with a table of its own, because a bare BITMAPINFOHEADER
  // has no colour entries behind it that could be read.
  return MakeBitmap(made.Info(), nullptr, nullptr, nullptr, 0, 4);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  // As in Win32, an empty request gives a monochrome bitmap of one pixel and not a failure.
  if (width == 0 && height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  // A single side of zero or less is raised to 1, so 0 by 20 becomes 1 by 20. The depth is 32 bits
  // whatever the context.
  const HeaderWithColourTable made(std::max(width, 1), std::max(height, 1), 1, 32, 0);
  return MakeBitmap(made.Info(), nullptr, nullptr, nullptr, 0, 4);
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  const CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context != nullptr && colours != nullptr && context->GetBitmap() != nullptr) {
    context->GetBitmap()->SetColourTableEntries(start, count, colours, nullptr);
  }
  return count;
}

HBRUSH CreateSolidBrush(COLORREF colour) { return static_cast<HBRUSH>((new CHBrush(colour))->GetHandle()); }

HBRUSH CreatePatternBrush(HBITMAP bitmap) { return static_cast<HBRUSH>((new CHBrush(bitmap))->GetHandle()); }

HPEN CreatePen(int style, int width, COLORREF colour) {
  return static_cast<HPEN>((new CHPen(style, width, colour))->GetHandle());
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr) return nullptr;
  return static_cast<HPALETTE>((new CHPalette(palette))->GetHandle());
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  const auto* found = Find<CHPalette>(palette, kHandlePalette);
  if (found == nullptr || entries == nullptr) return 0;
  // The palette answers 0 for success, which is turned into the Win32 answer here: the count on
  // success, or 0.
  return found->GetPaletteEntries(start, count, entries) == 0 ? count : 0;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  const CWinResourceID id(name);
  // The numeric test must come first, since GetNumericID is meant for numeric ids. A listed id
  // gives the system cursor whatever instance is passed.
  if (!id.IsNumericID() ||
      std::find(kSystemCursors.begin(), kSystemCursors.end(), id.GetNumericID()) == kSystemCursors.end()) {
    // Any other cursor is the module's cursor resource.
    return static_cast<HCURSOR>(LoadImageW(instance, name, IMAGE_CURSOR, 0, 0, 0));
  }
  // Each load makes a new object, so two loads of the same id give two handles to destroy.
  return static_cast<HCURSOR>((new CHCursor(id))->GetHandle());
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  const CWinResourceID id(name);
  // A numeric id is not a pointer to text, so it is handed on as it is. Only real names are
  // converted.
  if (id.IsNumericID()) return LoadCursorW(instance, static_cast<LPCWSTR>(id.GetIdOrName(true)));
  const CString text = id.GetNameID();
  // The extra unit is for the terminating zero, which LoadCursorW needs because it is given no
  // length.
  std::vector<WCHAR> units(text.GetLength() + 1);
  text.GetWideInBuffer(units.data(), static_cast<unsigned long>(units.size()));
  return LoadCursorW(instance, units.data());
}

// All of DeleteObject's checks apply, so a cursor with more than one remaining owner is not
// destroyed.
BOOL DestroyCursor(HCURSOR cursor) { return DeleteObject(cursor); }

HCURSOR Wyndle::SetCursor(HCURSOR cursor) {
  CHCursor* previous = CHCursor::GetCursor();
  // A handle that is not a cursor's arrives here as a null cursor.
  CHCursor::SetCursor(Find<CHCursor>(cursor, kHandleCursor));
  return previous != nullptr ? static_cast<HCURSOR>(previous->GetHandle()) : nullptr;
}

BOOL GetCursorPos(POINT* position) {
  if (position == nullptr) return FALSE;
  // A Point has h for across and v for down, which become x and y.
  Point mouse{};
  GetGlobalMouse(&mouse);
  *position = POINT{mouse.h, mouse.v};
  return TRUE;
}

HIMAGELIST ImageList_Create(int width, int height, UINT, int, int) {
  return (new CHImageList(width, height))->GetHandle();
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  // The reference is dropped directly, because DeleteObject refuses image lists. A handle that is
  // no image list is passed over and still answers TRUE.
  if (CHImageList* found = Find<CHImageList>(list, kHandleImageList)) found->Release();
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  CHImageList* found = Find<CHImageList>(list, kHandleImageList);
  if (found == nullptr) return -1;
  found->AddImage(image, mask);
  // Images are numbered from 0, so the last index is one below the count: a list that grows from 3
  // to 4 images answers 3.
  return found->GetNumImages() - 1;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF) { return ImageList_Add(list, image, nullptr); }

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  CHImageList* found = Find<CHImageList>(list, kHandleImageList);
  if (found == nullptr) return FALSE;
  // In Win32 an index of -1 stands for all the images, so it must be caught before it reaches
  // RemoveImage.
  if (index == -1) {
    found->RemoveImages();
    return TRUE;
  }
  return found->RemoveImage(index) ? TRUE : FALSE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
  const CHImageList* found = Find<CHImageList>(list, kHandleImageList);
  return found != nullptr && info != nullptr && found->GetImage(index, *info) ? TRUE : FALSE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
  const CHImageList* found = Find<CHImageList>(list, kHandleImageList);
  if (found == nullptr) return FALSE;
  // Either pointer may be null when the caller wants only one side.
  if (width != nullptr) *width = found->GetImageWidth();
  if (height != nullptr) *height = found->GetImageHeight();
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  const CHImageList* found = Find<CHImageList>(list, kHandleImageList);
  return found != nullptr && found->DrawImage(index, dc, x, y, style) ? TRUE : FALSE;
}

BOOL GetDeviceGammaRamp(HDC, void* ramp) {
  GammaTable table{};
  if (ramp == nullptr || CDisplayManager::GetGammaTable(CDisplayManager::GetScreenDevice(), table) != 0) return FALSE;
  // A single pointer runs through the whole buffer, which must have room for 3 * 256 = 768 words.
  auto* words = static_cast<WORD*>(ramp);
  // The order red, green, blue fixes the layout of the ramp. Each value is clamped first, as
  // converting a number outside a WORD's range is undefined. The cast then cuts the fraction off:
  // 0.5 * 65535 = 32767.5 becomes 32767.
  for (const float* channel : {table.red, table.green, table.blue}) {
    for (int i = 0; i < kRampEntries; ++i) {
      *words++ = static_cast<WORD>(std::clamp(channel[i], 0.0f, 1.0f) * kRampScale);
    }
  }
  return TRUE;
}

BOOL SetDeviceGammaRamp(HDC, const void* ramp) {
  if (ramp == nullptr) return FALSE;
  GammaTable table{};
  const auto* words = static_cast<const WORD*>(ramp);
  for (float* channel : {table.red, table.green, table.blue}) {
    // The words map onto 0 to 1, with 65535 giving exactly 1. No clamp is needed, since a WORD
    // cannot leave that range.
    for (int i = 0; i < kRampEntries; ++i) channel[i] = static_cast<float>(*words++ / kRampScale);
  }
  // The table starts zeroed, so without this it would claim to hold no entries.
  table.entriesInUse = kRampEntries;
  return CDisplayManager::SetGammaTable(CDisplayManager::GetScreenDevice(), table) == 0 ? TRUE : FALSE;
}
