// The print surface of a real job: a device-context pair as the printer's
// DC wrapper holds it, drawing on the output DC and measuring on the
// attribute DC (often the same DC) through the Win32 calls.
#pragma once

#include "WinGDIObjects.h"
#include "print_device.h"

class CWin32PrintDevice : public CPrintDevice {
 public:
  CWin32PrintDevice(HDC output, HDC attribute);
  // Puts back the font selected before the first one made here, and
  // deletes the fonts made here.
  ~CWin32PrintDevice() override;
  CWin32PrintDevice(const CWin32PrintDevice&) = delete;
  CWin32PrintDevice& operator=(const CWin32PrintDevice&) = delete;

  int GetDeviceCaps(int index) override;
  bool GetTextMetrics(TEXTMETRICA& metrics) override;
  bool SelectNewFont(const LOGFONTA& font) override;
  int DrawText(const char* text, int count, RECT& rect, UINT format) override;
  LONG TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabStops,
                     int tabOrigin) override;
  DWORD GetTabbedTextExtent(const char* text, int count, int tabCount, const int* tabStops) override;
  UINT SetTextAlign(UINT align) override;
  int SetBkMode(int mode) override;
  void DrawPicture(const RECT& area, const BITMAPINFO* dib, const void* pixels) override;
  void DrawFrame(const RECT& area) override;

 private:
  // Selects the object into both DCs; what the attribute DC held before.
  HGDIOBJ SelectIntoBoth(HGDIOBJ object);

  HDC mOutput;
  HDC mAttribute;
  HFONT mFont = nullptr;
  HGDIOBJ mFontBefore = nullptr;
};
