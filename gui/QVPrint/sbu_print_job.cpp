// A print job from the dialog to the last page: the printer check, the
// print dialog and the printer DC, the page loop by kind, and the adult and
// kids certificates drawn over their background picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "WinFixedAnswers.h"
#include "WinMemory.h"
#include "print_device_win32.h"
#include "sbu_print.h"

// MAC_SET_SCALE writes this factor and PrintCertificateTexts multiplies its font sizes, offsets
// and shifts by it, so the background has to be placed before the texts. It is 0 when the page,
// picture or resolution allows no scale.
double gMacScale = 0;

namespace {

constexpr DWORD kPrintDialogSize = 66;
constexpr DWORD kReturnDefault = 0x400;
constexpr short kLetterPaper = 1;
constexpr DWORD kLocalAndConnectedPrinters = 6;
constexpr DWORD kPrinterInfoLevel = 2;
constexpr DWORD kProfileDeviceSize = 128;
constexpr int kTransparent = 1;
constexpr UINT kWordBreak = 0x10;
constexpr UINT kNoClip = 0x100;
constexpr int kTextMapMode = 1;
constexpr double kFittedTextShare = 0.93;
constexpr char kFontTestText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The print dialog's blocks, freed when the job ends.
struct DialogBlocks {
  // The destructor reads the handles at the end, so blocks that PrintDlgA puts into the structure
  // are freed along with the one StartPrint allocates.
  PRINTDLGA dialog{};
  ~DialogBlocks() {
    if (dialog.hDevMode != nullptr) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames != nullptr) GlobalFree(dialog.hDevNames);
  }
};

// The printer's page orientation, which a certificate turns to landscape
// for its job only: the orientation before is put back when the job ends,
// so that the next move list prints as it did.
class KeptOrientation {
 public:
  KeptOrientation() {
    const HDC dc = CreateDCA("PRINTER", "Device Name", "Output Name", nullptr);
    if (dc == nullptr) return;
    mOrientation = GetDeviceCaps(dc, HORZRES) > GetDeviceCaps(dc, VERTRES) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    DeleteDC(dc);
  }
  ~KeptOrientation() {
    if (mOrientation == 0) return;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmOrientation = mOrientation;
    if (const HDC dc = CreateDCA("PRINTER", "Device Name", "Output Name", &mode)) DeleteDC(dc);
  }
  KeptOrientation(const KeptOrientation&) = delete;
  KeptOrientation& operator=(const KeptOrientation&) = delete;

 private:
  // Zero means that no DC could be opened to read the orientation, and the destructor then does
  // nothing.
  short mOrientation = 0;
};

// Drops the fraction toward zero. Converting a double outside the range of int is undefined, hence
// the limit of two thousand million either way; a NaN fails the comparison and ends at the
// negative limit.
int Truncated(double value) {
  if (!(value > -2e9 && value < 2e9)) return value > 0 ? 2000000000 : -2000000000;
  return static_cast<int>(value);
}

}  // namespace

// Asks for the printer list twice: the first call only yields the size, the second fills the
// block. Only the count matters, so the block is freed before the result is checked. An empty list
// is reported yet still returns 1; 0 means that the allocation or the listing failed.
int CSBUPrint::InitSBUPrint() {
  char device[kProfileDeviceSize] = {};
  GetProfileStringA("windows", "device", "", device, sizeof device);
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPrintersA(kLocalAndConnectedPrinters, nullptr, kPrinterInfoLevel, nullptr, 0, &needed, &returned);
  const HLOCAL block = LocalAlloc(LPTR, needed + 4);
  if (block == nullptr) {
    if (mReport) mReport("LocalAlloc failed");
    return 0;
  }
  const BOOL listed = EnumPrintersA(kLocalAndConnectedPrinters, nullptr, kPrinterInfoLevel,
                                    static_cast<LPBYTE>(block), needed + 4, &needed, &returned);
  LocalFree(block);
  if (!listed) {
    if (mReport) mReport("EnumPrinters failed");
    return 0;
  }
  if (returned == 0 && mReport) mReport("No printers listed");
  return 1;
}

int CSBUPrint::StartPrint(const char* documentName, const PageFunction& pageFunction, int kind) {
  // Refused before the dialog appears, because PrintPage calls the function without checking it.
  if (kind == kPrintPageFunction && !pageFunction) return 0;
  DialogBlocks blocks;
  blocks.dialog.lStructSize = kPrintDialogSize;
  blocks.dialog.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
  blocks.dialog.Flags = kReturnDefault;
  if (!PrintDlgA(&blocks.dialog)) return 0;
  const bool certificate = kind == kPrintCertificate || kind == kPrintKidsCertificate;
  // Declared before the job object, so it is destroyed after it, and filled before the landscape
  // mode is used, since it has to read the orientation to go back to.
  std::optional<KeptOrientation> orientation;
  if (certificate) orientation.emplace();
  DEVMODEA* mode = nullptr;
  if (certificate) {
    mode = blocks.dialog.hDevMode != nullptr ? static_cast<DEVMODEA*>(GlobalLock(blocks.dialog.hDevMode)) : nullptr;
    if (mode == nullptr) return 0;
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    mode->dmPaperSize = kLetterPaper;
  }
  const HDC printer = CreateDCA("PRINTER", "Device Name", "Output Name", mode);
  // The mode pointer is valid only while the block is locked, so the unlock waits until CreateDCA
  // has read it.
  if (mode != nullptr) GlobalUnlock(blocks.dialog.hDevMode);
  if (printer == nullptr) return 0;
  SetLayout(printer, kLayoutPrintAtFullScale);
  QvCDC job;
  if (!job.Attach(printer)) {
    DeleteDC(printer);
    return 0;
  }
  // One unit is now one device pixel, which BeginJob relies on when it builds the page rectangle
  // from GetDeviceCaps.
  job.SetMapMode(kTextMapMode);
  CWin32PrintDevice device(job.OutputDC(), job.AttributeDC());
  BeginJob(device);

  CPrnCancelDlg cancel;
  cancel.Create(printer, CPrnCancelDlg::kDialogId, nullptr);
  DOCINFOA document{};
  document.cbSize = sizeof document;
  document.lpszDocName = documentName;
  if (StartDocA(printer, &document) <= 0) return 1;
  int more = 1;
  // The cancel dialog is asked before each page and once more after the loop. A cancel takes
  // effect between pages, so the page under way is closed with EndPage before AbortDoc drops the
  // document.
  while (more != 0 && cancel.PrintContinue()) {
    StartPage(printer);
    more = PrintPage(device, job, pageFunction, kind);
    EndPage(printer);
  }
  if (cancel.PrintContinue()) {
    EndDoc(printer);
  } else {
    AbortDoc(printer);
  }
  return 1;
}

// The result tells the page loop whether to go on. Both certificates and the font test line return
// 0 and so take one page; a page function or the move list may ask for more.
int CSBUPrint::PrintPage(CPrintDevice& dc, QvCDC& job, const PageFunction& pageFunction, int kind) {
  switch (kind) {
    case kPrintPageFunction: return pageFunction(job);
    case kPrintMoveList: return PrintQVMoveList(dc);
    case kPrintCertificate: return PrintQVCertificate(dc);
    case kPrintKidsCertificate: return PrintQVKidsCertificate(dc);
    default: {
      RECT line{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
      dc.DrawText(kFontTestText, static_cast<int>(std::strlen(kFontTestText)), line, kNoClip);
      return 0;
    }
  }
}

int CSBUPrint::SetQVCertValue(const char* text, int index) {
  if (index >= 0 && index < kCertificateValues) mCertificateValues[index] = text != nullptr ? text : "";
  return 1;
}

int CSBUPrint::SetQVCertBGId(int bitmapId) {
  mBackgroundId = bitmapId;
  return 1;
}

int CSBUPrint::SetCertificateBackground(const QvDib& picture) {
  if (!picture.Valid()) return 0;
  mBackground = picture;
  return 1;
}

int CSBUPrint::LoadQVCertBackGround(HINSTANCE module) {
  if (mBackgroundId == 0) return 0;
  if (SetCertificateBackground(QvDib(module, mBackgroundId))) return 1;
  if (mReport) mReport("Certificate Background Creation Failed");
  return 0;
}

// Fits the picture into the rectangle with its proportions kept. The smaller of the two scales
// wins and the other side shrinks. A 400 by 200 picture in 1000 by 800 pixels at 200 dots per inch
// gives rx 1.25 and ry 2, so the height becomes 500 and gMacScale 0.93 * 1.25 = 1.1625.
RECT CSBUPrint::MAC_SET_SCALE(CPrintDevice& dc, const RECT& rectangle, int pictureWidth, int pictureHeight) {
  RECT fitted = rectangle;
  const double width = static_cast<double>(rectangle.right) - rectangle.left;
  const double height = static_cast<double>(rectangle.bottom) - rectangle.top;
  const double dotsX = dc.GetDeviceCaps(LOGPIXELSX) * 0.01;
  const double dotsY = dc.GetDeviceCaps(LOGPIXELSY) * 0.01;
  if (pictureWidth <= 0 || pictureHeight <= 0 || dotsX <= 0 || dotsY <= 0 || width <= 0 || height <= 0) {
    gMacScale = 0;
    return fitted;
  }
  const double rx = width / pictureWidth / dotsX;
  const double ry = height / pictureHeight / dotsY;
  gMacScale = kFittedTextShare * std::min(rx, ry);
  if (rx > ry) fitted.right = fitted.left + Truncated(ry * (width / rx));
  if (rx < ry) fitted.bottom = fitted.top + Truncated(rx * (height / ry));
  return fitted;
}

RECT CSBUPrint::DrawCertificateBackground(CPrintDevice& dc) {
  if (!mBackground) {
    dc.DrawFrame(mPage);
    return mPage;
  }
  // A top-down DIB has a negative height, and only its size matters for the scale.
  const int height = std::abs(mBackground->GetHeight());
  const RECT area = MAC_SET_SCALE(dc, mPage, mBackground->GetWidth(), height);
  dc.DrawPicture(area, mBackground->GetDibAddress(), mBackground->GetDibBits());
  return area;
}

// Each text is measured first and then drawn, because its height is not known until DrawText has
// wrapped the words. At 200 dots per inch and a gMacScale of 1.1625, a left offset of 175 lands
// 406 pixels from the area's edge, and size 36 becomes 41.
void CSBUPrint::PrintCertificateTexts(CPrintDevice& dc, const RECT& area, const CertificateText* texts,
                                      std::size_t count) {
  dc.SetBkMode(kTransparent);
  mJustification = 2;
  mBold = true;
  mUnderline = false;
  mFace = mDefaultFace;
  const double scaleX = gMacScale * dc.GetDeviceCaps(LOGPIXELSX) / 100;
  const double scaleY = gMacScale * dc.GetDeviceCaps(LOGPIXELSY) / 100;
  for (const CertificateText* text = texts; text != texts + count; ++text) {
    mSize = Truncated(text->size * gMacScale);
    if (!SetNewFont(dc) && mReport) mReport("Cannot load font, Using Default");
    const std::string& value = mCertificateValues[text->value];
    const int length = static_cast<int>(std::min<std::size_t>(value.size(), 1u << 30));
    RECT box{area.left + Truncated(text->left * scaleX), area.top + Truncated(text->top * scaleY),
             text->right < 0 ? area.right : area.right - Truncated(text->right * scaleY), 0};
    box.bottom = box.top;
    dc.DrawText(value.c_str(), length, box, text->measureFlags | DT_CALCRECT);
    // Measuring may have changed the sides of the box, so they are set again from the draw offsets
    // unless the row wants the measured box. A negative right offset means the area's edge.
    if (!text->drawMeasuredBox) {
      box.left = area.left + Truncated(text->drawLeft * scaleX);
      box.right = text->drawRight < 0 ? area.right : area.right - Truncated(text->drawRight * scaleY);
    }
    const int shift = Truncated(text->shift * gMacScale);
    box.top += shift;
    box.bottom += shift;
    dc.DrawText(value.c_str(), length, box, text->drawFlags);
  }
}

int CSBUPrint::PrintQVCertificate(CPrintDevice& dc) {
  // The resource is loaded only when no picture has been set, so one passed to
  // SetCertificateBackground is not replaced.
  if (!mBackground && mResourceModule != nullptr) LoadQVCertBackGround(mResourceModule);
  const RECT area = DrawCertificateBackground(dc);
  static constexpr CertificateText kTexts[] = {
      {kValueName, 36, 175, 400, -1, kWordBreak, false, 175, -1, 0, kWordBreak},
      {kValueDate, 20, 175, 510, -1, kWordBreak, false, 175, -1, 0, kWordBreak},
  };
  PrintCertificateTexts(dc, area, kTexts, std::size(kTexts));
  return 0;
}

int CSBUPrint::PrintQVKidsCertificate(CPrintDevice& dc) {
  const RECT area = DrawCertificateBackground(dc);
  constexpr UINT kCentred = kWordBreak | DT_CENTER;
  static constexpr CertificateText kTexts[] = {
      {kValueName, 36, 165, 225, 230, kCentred, false, 165, 240, 50, kCentred},
      {kValueKids, 36, 165, 340, 240, kCentred, false, 165, 230, 15, kCentred},
      {kValueDate, 24, 195, 500, 340, kCentred, true, 0, 0, -30, kCentred},
  };
  PrintCertificateTexts(dc, area, kTexts, std::size(kTexts));
  return 0;
}
