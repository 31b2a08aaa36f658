// The print surface over a device-context pair.
#include "print_device_win32.h"

#include "WinDrawing.h"

namespace {

// Returning non-zero keeps the enumeration going; the counter's address travels through the
// LPARAM.
int CountFaces(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  ++*reinterpret_cast<int*>(found);
  return 1;
}

}  // namespace

// With a null attribute DC both members hold the same handle, and the comparisons in the other
// methods then keep a call from being made twice on it.
CWin32PrintDevice::CWin32PrintDevice(HDC output, HDC attribute)
    : mOutput(output), mAttribute(attribute != nullptr ? attribute : output) {}

CWin32PrintDevice::~CWin32PrintDevice() {
  if (mFont == nullptr) return;
  // GDI does not delete a font that is still selected into a DC, so the earlier font goes back
  // first.
  SelectIntoBoth(mFontBefore);
  DeleteObject(mFont);
}

HGDIOBJ CWin32PrintDevice::SelectIntoBoth(HGDIOBJ object) {
  // The attribute DC comes last because its previous object is the answer; the output DC's is
  // dropped, so the destructor puts the attribute DC's former font into both.
  if (mOutput != mAttribute) SelectObject(mOutput, object);
  return SelectObject(mAttribute, object);
}

int CWin32PrintDevice::GetDeviceCaps(int index) { return ::GetDeviceCaps(mAttribute, index); }

bool CWin32PrintDevice::GetTextMetrics(TEXTMETRICA& metrics) { return GetTextMetricsA(mAttribute, &metrics) != 0; }

bool CWin32PrintDevice::SelectNewFont(const LOGFONTA& font) {
  int faces = 0;
  // The face is looked up first because CreateFontIndirectA succeeds for an unknown face too, and
  // GDI would then quietly substitute another one.
  EnumFontFamiliesA(mOutput, font.lfFaceName, CountFaces, reinterpret_cast<LPARAM>(&faces));
  if (faces == 0) return false;
  const HFONT made = CreateFontIndirectA(&font);
  if (made == nullptr) return false;
  const HGDIOBJ before = SelectIntoBoth(made);
  // Only the first font made here displaces a foreign one, which is remembered for the destructor.
  // Later calls displace this object's own font, which can be deleted since the new one has
  // already taken its place in both DCs.
  if (mFont == nullptr) {
    mFontBefore = before;
  } else {
    DeleteObject(mFont);
  }
  mFont = made;
  return true;
}

int CWin32PrintDevice::DrawText(const char* text, int count, RECT& rect, UINT format) {
  return DrawTextA(mOutput, text, count, &rect, format);
}

LONG CWin32PrintDevice::TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabStops,
                                      int tabOrigin) {
  return TabbedTextOutA(mOutput, x, y, text, count, tabCount, tabStops, tabOrigin);
}

DWORD CWin32PrintDevice::GetTabbedTextExtent(const char* text, int count, int tabCount, const int* tabStops) {
  return GetTabbedTextExtentA(mAttribute, text, count, tabCount, tabStops);
}

UINT CWin32PrintDevice::SetTextAlign(UINT align) {
  if (mOutput != mAttribute) ::SetTextAlign(mOutput, align);
  return ::SetTextAlign(mAttribute, align);
}

int CWin32PrintDevice::SetBkMode(int mode) {
  if (mOutput != mAttribute) ::SetBkMode(mOutput, mode);
  return ::SetBkMode(mAttribute, mode);
}

void CWin32PrintDevice::DrawPicture(const RECT& area, const BITMAPINFO* dib, const void* pixels) {
  const BITMAPINFOHEADER& header = dib->bmiHeader;
  // A negative height marks a top-down DIB; the source extent needs its size alone, so -480
  // becomes 480.
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  StretchDIBits(mOutput, area.left, area.top, area.right - area.left, area.bottom - area.top, 0, 0, header.biWidth,
                height, pixels, dib, DIB_RGB_COLORS, SRCCOPY);
}

void CWin32PrintDevice::DrawFrame(const RECT& area) {
  // The null brush leaves the inside of the rectangle as it was, so only the current pen's outline
  // is drawn.
  const HGDIOBJ brushBefore = SelectObject(mOutput, GetStockObject(NULL_BRUSH));
  Rectangle(mOutput, area.left, area.top, area.right, area.bottom);
  SelectObject(mOutput, brushBefore);
}
