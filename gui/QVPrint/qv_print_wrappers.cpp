// The print module's drawing wrappers.
#include "qv_print_wrappers.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "WinDialogs.h"
#include "WinResources.h"

QvCDC::~QvCDC() {
  // The handle is kept aside because ReleaseOutputDC clears the member. Only this one is deleted,
  // so a DC serving in both roles is not deleted twice.
  const HDC output = mOutput;
  ReleaseAttribDC();
  ReleaseOutputDC();
  if (output != nullptr) DeleteDC(output);
}

int QvCDC::Attach(HDC dc) {
  if (dc == nullptr) return 0;
  SetOutputDC(dc);
  SetAttribDC(dc);
  return 1;
}

// A DC in both roles gets the call once. The attribute DC's answer overwrites the output DC's, and
// with neither DC the answer is a zero value.
template <typename Result, typename Call>
Result QvCDC::ApplyToBoth(Call call) {
  Result result{};
  if (mOutput != nullptr && mOutput != mAttribute) result = call(mOutput);
  if (mAttribute != nullptr) result = call(mAttribute);
  return result;
}

int QvCDC::SaveDC() {
  int saved = 0;
  if (mAttribute != nullptr) saved = ::SaveDC(mAttribute);
  if (mOutput != nullptr && mOutput != mAttribute) {
    if (::SaveDC(mOutput) == 0) return 0;
    // The two DCs may hand out different save ids, so one id could not serve both. RestoreDC takes
    // -1 as the most recent save, which fits each of them.
    saved = -1;
  }
  return saved;
}

BOOL QvCDC::RestoreDC(int saved) {
  if (mOutput != nullptr && mOutput != mAttribute && !::RestoreDC(mOutput, saved)) return FALSE;
  if (mAttribute != nullptr && !::RestoreDC(mAttribute, saved)) return FALSE;
  return TRUE;
}

HGDIOBJ QvCDC::SelectStockObject(int index) {
  const HGDIOBJ stock = GetStockObject(index);
  return ApplyToBoth<HGDIOBJ>([stock](HDC dc) { return ::SelectObject(dc, stock); });
}

HGDIOBJ QvCDC::SelectObject(HFONT font) {
  return ApplyToBoth<HGDIOBJ>([font](HDC dc) { return ::SelectObject(dc, font); });
}

COLORREF QvCDC::SetBkColor(COLORREF colour) {
  return ApplyToBoth<COLORREF>([colour](HDC dc) { return ::SetBkColor(dc, colour); });
}

COLORREF QvCDC::SetTextColor(COLORREF colour) {
  return ApplyToBoth<COLORREF>([colour](HDC dc) { return ::SetTextColor(dc, colour); });
}

int QvCDC::SetMapMode(int mode) {
  return ApplyToBoth<int>([mode](HDC dc) { return ::SetMapMode(dc, mode); });
}

int QvCDC::SetBkMode(int mode) {
  return ApplyToBoth<int>([mode](HDC dc) { return ::SetBkMode(dc, mode); });
}

UINT QvCDC::SetTextAlign(UINT align) {
  return ApplyToBoth<UINT>([align](HDC dc) { return ::SetTextAlign(dc, align); });
}

QvDib::QvDib(HINSTANCE instance, int bitmapId) {
  // Resource ids are 16 bits wide, so only the low word of bitmapId counts.
  const HRSRC resource = FindResourceA(instance, MAKEINTRESOURCE(static_cast<WORD>(bitmapId)), RT_BITMAP);
  if (resource == nullptr) return;
  const HGLOBAL loaded = LoadResource(instance, resource);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes != nullptr) Take(bytes, SizeofResource(instance, resource));
  // The module keeps the resource's memory while it is loaded.
  if (loaded != nullptr) FreeResource(loaded);
  FreeResource(resource);
}

QvDib::QvDib(const void* bytes, std::size_t size) { Take(bytes, size); }

// The members are set only after the last check, so a rejected DIB leaves Valid() false. The bytes
// are not copied and must outlive this object.
void QvDib::Take(const void* bytes, std::size_t size) {
  BITMAPINFOHEADER header{};
  if (bytes == nullptr || size < sizeof header) return;
  std::memcpy(&header, bytes, sizeof header);
  // With sides up to 32768 and 32 bits a pixel, a row takes at most 131072 bytes, which fits
  // mStride, and the whole picture at most 2^32, which needs the 64-bit arithmetic used below.
  constexpr std::int64_t kLargestSide = 1 << 15;
  const std::int64_t width = header.biWidth;
  // The height is widened before the sign changes, since the lowest 32-bit value has no positive
  // counterpart.
  const std::int64_t height = header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
  const int depth = header.biBitCount;
  if (header.biSize < sizeof header || header.biSize > size || header.biCompression != 0 || header.biPlanes != 1) return;
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return;
  const std::int64_t tableLimit = depth <= 8 ? std::int64_t{1} << depth : 0;
  // A count of 0, or one above the depth's limit, means the full table: at 8 bits, 0 gives 256
  // colours and 16 gives 16. Depths 24 and 32 get none.
  const std::int64_t colours = header.biClrUsed != 0 && header.biClrUsed <= tableLimit ? header.biClrUsed : tableLimit;
  // Rows are padded to whole 32-bit units: 10 pixels of 8 bits are 80 bits, (80 + 31) / 32 = 3
  // units, 12 bytes.
  const std::int64_t stride = (depth * width + 31) / 32 * 4;
  const std::int64_t pixelsAt = std::int64_t{header.biSize} + colours * 4;
  // An 8-bit picture of 10 by 10 with a 40-byte header and a full table needs 40 + 1024 + 120 =
  // 1184 bytes.
  if (pixelsAt + stride * height > static_cast<std::int64_t>(size)) return;
  mDib = static_cast<const BITMAPINFO*>(bytes);
  mBits = static_cast<const std::uint8_t*>(bytes) + pixelsAt;
  mStride = static_cast<int>(stride);
}

int QvDib::GetWidth() const { return mDib != nullptr ? mDib->bmiHeader.biWidth : 0; }

// The sign is kept, so a top-down DIB answers a negative height.
int QvDib::GetHeight() const { return mDib != nullptr ? mDib->bmiHeader.biHeight : 0; }

QvPal::~QvPal() {
  if (mPalette != nullptr) DeleteObject(mPalette);
}

int QvPal::Load(HPALETTE palette) {
  if (mPalette != nullptr) DeleteObject(mPalette);
  mPalette = nullptr;
  // Clearing first leaves zeroes, not the former palette's colours, where the given palette
  // supplies no entry.
  mEntries.fill(PALETTEENTRY{});
  GetPaletteEntries(palette, 0, kEntries, mEntries.data());
  // The logical palette: its header and all 256 entries in one block.
  constexpr std::size_t kEntriesAt = offsetof(LOGPALETTE, palPalEntry);
  std::vector<std::uint8_t> block(kEntriesAt + kEntries * sizeof(PALETTEENTRY));
  const WORD header[2] = {0x300, kEntries};  // version, count
  std::memcpy(block.data(), header, sizeof header);
  for (int index = 0; index < kEntries; ++index) {
    // The flags are set afresh, so none carry over from the source: entry 15 gets 0, entry 16 the
    // mark.
    mEntries[index].peFlags = index >= kFirstMarked && index <= kLastMarked ? PC_NOCOLLAPSE : 0;
  }
  std::memcpy(block.data() + kEntriesAt, mEntries.data(), sizeof mEntries);
  // CreatePalette copies the block, which ends with this function.
  mPalette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.data()));
  return 1;
}

int QvMessageBox(int kind, const char* text, UINT style) {
  if (kind == kQvMessageStop) style |= MB_ICONHAND;
  return MessageBoxA(nullptr, text, kQvPrintingCaption, style);
}
