// The small wrappers the print module draws with: a device-context pair
// (output and attribute DC), a bitmap resource held in place, the master
// palette, the module's message box and the cancel dialog of a job.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinTypes.h"

// A device-context pair in the manner of a class-library DC: drawing goes to
// the output DC, questions to the attribute DC (usually the same DC).
class QvCDC {
 public:
  QvCDC() = default;
  // Releases the attribute DC and deletes the output DC.
  virtual ~QvCDC();
  QvCDC(const QvCDC&) = delete;
  QvCDC& operator=(const QvCDC&) = delete;

  // The DC becomes both the output and the attribute DC; 0 for a null DC.
  int Attach(HDC dc);
  virtual void SetAttribDC(HDC dc) { mAttribute = dc; }
  virtual void SetOutputDC(HDC dc) { mOutput = dc; }
  virtual void ReleaseAttribDC() { mAttribute = nullptr; }
  virtual void ReleaseOutputDC() { mOutput = nullptr; }
  HDC OutputDC() const { return mOutput; }
  HDC AttributeDC() const { return mAttribute; }

  // The attribute DC's save id; -1 when the output DC, being another DC,
  // was saved as well; 0 when a save failed.
  virtual int SaveDC();
  // Restores the output DC first, then the attribute DC; 0 as soon as one
  // restore fails.
  virtual BOOL RestoreDC(int saved);
  virtual HGDIOBJ SelectStockObject(int index);
  virtual HGDIOBJ SelectObject(HFONT font);
  virtual HGDIOBJ SelectObject(const HFONT* font) { return SelectObject(font != nullptr ? *font : nullptr); }
  virtual COLORREF SetBkColor(COLORREF colour);
  virtual COLORREF SetTextColor(COLORREF colour);
  virtual int SetMapMode(int mode);
  int SetBkMode(int mode);
  UINT SetTextAlign(UINT align);

 private:
  // Applies the call to the output DC when it is another DC, then to the
  // attribute DC; the attribute DC's answer (the output DC's without one).
  template <typename Result, typename Call>
  Result ApplyToBoth(Call call);

  HDC mOutput = nullptr;
  HDC mAttribute = nullptr;
};

// A bitmap resource of a module, read in place: the packed DIB, its colour
// table and its pixels. The resource's memory belongs to the module.
class QvDib {
 public:
  // Loads bitmap id of the module's resources; Valid() tells whether it
  // is a DIB the module can draw.
  QvDib(HINSTANCE instance, int bitmapId);
  // The DIB in the bytes (a resource's or a file's packed DIB): valid only
  // when its header, colour table and pixels lie inside the bytes.
  QvDib(const void* bytes, std::size_t size);

  bool Valid() const { return mDib != nullptr; }
  const BITMAPINFO* GetDibAddress() const { return mDib; }
  const std::uint8_t* GetDibBits() const { return mBits; }
  int GetWidth() const;
  int GetHeight() const;
  int Stride() const { return mStride; }

 private:
  void Take(const void* bytes, std::size_t size);

  const BITMAPINFO* mDib = nullptr;
  const std::uint8_t* mBits = nullptr;
  int mStride = 0;
};

// The module's master palette: a copy of the game's palette in which the
// entries 16-175 are marked PC_NOCOLLAPSE.
class QvPal {
 public:
  static constexpr int kEntries = 256;
  static constexpr int kFirstMarked = 16;
  static constexpr int kLastMarked = 175;

  QvPal() = default;
  ~QvPal();
  QvPal(const QvPal&) = delete;
  QvPal& operator=(const QvPal&) = delete;

  // Replaces the palette made before by a marked copy of the given one; 1.
  int Load(HPALETTE palette);
  HPALETTE Handle() const { return mPalette; }
  const std::array<PALETTEENTRY, kEntries>& Entries() const { return mEntries; }

 private:
  HPALETTE mPalette = nullptr;
  std::array<PALETTEENTRY, kEntries> mEntries{};
};

// The kind of message every message of the module is: shown with the stop
// icon.
inline constexpr int kQvMessageStop = 345;
inline constexpr const char* kQvPrintingCaption = "Quorvin Printing";
// MessageBoxA without owner under the module's caption.
int QvMessageBox(int kind, const char* text, UINT style);

// The cancel dialog of a job. It shows nothing here: a job is never
// cancelled through it.
class CPrnCancelDlg {
 public:
  static constexpr int kDialogId = 105;
  int Create(HDC /*jobDC*/, int /*dialogId*/, HWND /*owner*/) { return 1; }
  int PrintContinue() const { return 1; }
};
