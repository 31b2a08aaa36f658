// The drawing surface a print job lays its pages out on, in device pixels:
// the few device-context calls the job builder makes, so that the same
// layout runs on a printer's device context and on a recording surface.
#pragma once

#include "WinDeviceContexts.h"
#include "WinFonts.h"
#include "WinText.h"

class CPrintDevice {
 public:
  virtual ~CPrintDevice() = default;

  // GetDeviceCaps: LOGPIXELSX, LOGPIXELSY, HORZRES and VERTRES are read.
  virtual int GetDeviceCaps(int index) = 0;
  // The selected font's metrics; false without a font.
  virtual bool GetTextMetrics(TEXTMETRICA& metrics) = 0;
  // Makes the font of the description and selects it in place of the font
  // this surface made before; false when the face is not found or the font
  // cannot be made (the selected font then stays).
  virtual bool SelectNewFont(const LOGFONTA& font) = 0;
  // DrawTextA on the output side, which also measures (DT_CALCRECT).
  virtual int DrawText(const char* text, int count, RECT& rect, UINT format) = 0;
  // TabbedTextOutA: height in bits 0-15, width in bits 16-31.
  virtual LONG TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabStops,
                             int tabOrigin) = 0;
  // GetTabbedTextExtentA on the attribute side: width in bits 0-15, height
  // in bits 16-31.
  virtual DWORD GetTabbedTextExtent(const char* text, int count, int tabCount, const int* tabStops) = 0;
  virtual UINT SetTextAlign(UINT align) = 0;
  virtual int SetBkMode(int mode) = 0;
  // StretchDIBits of the whole packed DIB over the area (DIB_RGB_COLORS,
  // SRCCOPY).
  virtual void DrawPicture(const RECT& area, const BITMAPINFO* dib, const void* pixels) = 0;
  // A Rectangle of the area with the null brush, the brush before put back.
  virtual void DrawFrame(const RECT& area) = 0;
};
