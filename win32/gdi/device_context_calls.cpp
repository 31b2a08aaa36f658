// The Win32 calls of device contexts: making and releasing them, their
// state, painting a window's update region, and printing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CDisplayManager.h"
#include "CHDeviceContext.h"
#include "CHRegion.h"
#include "CHWindow.h"
#include "CPrintDialog.h"
#include "WinDeviceContexts.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinServices.h"

namespace {

// Turns HDC handles into CHDeviceContext objects and forwards to them, answering a handle that is
// not live with 0, null or FALSE where the context is needed. GetDCEx is the common way to a
// window's context, used by GetDC, GetWindowDC and BeginPaint; it takes a reference that ReleaseDC
// or EndPaint must give back. BeginPaint narrows the context's clip to the window's update region
// before asking for the background to be erased. The printing calls ignore their HDC and work on
// static state of CHDeviceContext, including one print dialog that CreateDCW and SetLayout also
// change.
bool SameWideText(LPCWSTR text, const char* ascii) {
  if (text == nullptr) return false;
  std::size_t i = 0;
  for (; ascii[i] != '\0'; ++i) {
    if (text[i] != static_cast<WCHAR>(ascii[i])) return false;
  }
  return text[i] == 0;
}

// Returns an owning buffer of one unit per byte plus the NUL; a pointer from data() is good only
// while the vector lives.
std::vector<WCHAR> WideCopy(const char* text) {
  std::vector<WCHAR> wide(std::strlen(text) + 1);
  Wyndle::MultiByteToWideString(text, wide.data());
  return wide;
}

// A fixed-size name that need not be terminated.
template <std::size_t Size>
void WideName(const BYTE (&name)[Size], WCHAR (&wide)[Size]) {
  // The extra byte stays zero, so a name that fills its whole array still ends before WideCopy
  // measures it.
  char terminated[Size + 1] = {};
  std::memcpy(terminated, name, Size);
  const std::vector<WCHAR> converted = WideCopy(terminated);
  std::fill(std::begin(wide), std::end(wide), WCHAR{0});
  // A short name leaves zeros behind it. One that converts to Size units or more fills the array
  // and has no NUL, as the source may have none.
  std::copy_n(converted.begin(), std::min(Size, converted.size()), wide);
}

// Copied field by field because the wide names take more bytes, which shifts the fields after them
// and rules out a block copy.
DEVMODEW WideMode(const DEVMODEA& mode) {
  DEVMODEW wide{};
  WideName(mode.dmDeviceName, wide.dmDeviceName);
  wide.dmSpecVersion = mode.dmSpecVersion;
  wide.dmDriverVersion = mode.dmDriverVersion;
  wide.dmSize = mode.dmSize;
  wide.dmDriverExtra = mode.dmDriverExtra;
  wide.dmFields = mode.dmFields;
  wide.dmOrientation = mode.dmOrientation;
  wide.dmPaperSize = mode.dmPaperSize;
  wide.dmPaperLength = mode.dmPaperLength;
  wide.dmPaperWidth = mode.dmPaperWidth;
  wide.dmScale = mode.dmScale;
  wide.dmCopies = mode.dmCopies;
  wide.dmDefaultSource = mode.dmDefaultSource;
  wide.dmPrintQuality = mode.dmPrintQuality;
  wide.dmColor = mode.dmColor;
  wide.dmDuplex = mode.dmDuplex;
  wide.dmYResolution = mode.dmYResolution;
  wide.dmTTOption = mode.dmTTOption;
  wide.dmCollate = mode.dmCollate;
  WideName(mode.dmFormName, wide.dmFormName);
  wide.dmLogPixels = mode.dmLogPixels;
  wide.dmBitsPerPel = mode.dmBitsPerPel;
  wide.dmPelsWidth = mode.dmPelsWidth;
  wide.dmPelsHeight = mode.dmPelsHeight;
  wide.dmDisplayFlags = mode.dmDisplayFlags;
  wide.dmDisplayFrequency = mode.dmDisplayFrequency;
  wide.dmICMMethod = mode.dmICMMethod;
  wide.dmICMIntent = mode.dmICMIntent;
  wide.dmMediaType = mode.dmMediaType;
  wide.dmDitherType = mode.dmDitherType;
  wide.dmReserved1 = mode.dmReserved1;
  wide.dmReserved2 = mode.dmReserved2;
  wide.dmPanningWidth = mode.dmPanningWidth;
  wide.dmPanningHeight = mode.dmPanningHeight;
  return wide;
}

CDisplayRef ScreenDisplay() {
  // Falls back to the system's main device when the display manager has no valid screen.
  const CDisplayRef screen = CDisplayManager::GetScreenDevice();
  return screen.IsValid() ? screen : CDisplayRef(GetMainDevice());
}

// Turns a status, where 0 is success, into the Win32 style of positive for success; StartDocA
// therefore gives 1, not a job number.
int PrintResult(OSStatus status) { return status == 0 ? 1 : 0; }

// Sets one value of the DC's state: the previous value, 0 for a DC that
// is not live.
template <typename Value>
Value SetState(HDC dc, Value (CHDeviceContext::*setter)(Value), Value value) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  return context != nullptr ? (context->*setter)(value) : Value{};
}

}  // namespace

HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const DEVMODEW* mode) {
  if (SameWideText(driver, "DISPLAY")) return (new CHDeviceContext(ScreenDisplay()))->GetHDC();
  // Any other driver name, and a null one, gets the same kind of context as CreateCompatibleDC.
  // The comparison is exact, so "display" in lower case lands here too.
  if (!SameWideText(driver, "PRINTER")) return (new CHDeviceContext(nullptr, true))->GetHDC();
  auto* printer = new CHDeviceContext(CHDeviceContext::PrinterTag{});
  if (mode != nullptr && (mode->dmOrientation == DMORIENT_PORTRAIT || mode->dmOrientation == DMORIENT_LANDSCAPE)) {
    // The orientation goes to the shared print dialog, not to this context, so it outlives the
    // handle. Other orientation values leave the dialog as it was.
    CHDeviceContext::GetPrintDialog().SetOrientation(
        static_cast<unsigned short>(mode->dmOrientation == DMORIENT_LANDSCAPE ? kPMLandscape : kPMPortrait));
  }
  return printer->GetHDC();
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA* mode) {
  // These locals hold the converted text until CreateDCW returns. A null name is passed on as
  // null, since CreateDCW chooses by it.
  const std::vector<WCHAR> wideDriver = driver != nullptr ? WideCopy(driver) : std::vector<WCHAR>{};
  const std::vector<WCHAR> wideDevice = device != nullptr ? WideCopy(device) : std::vector<WCHAR>{};
  const DEVMODEW wideMode = mode != nullptr ? WideMode(*mode) : DEVMODEW{};
  return CreateDCW(driver != nullptr ? wideDriver.data() : nullptr, device != nullptr ? wideDevice.data() : nullptr,
                   nullptr, mode != nullptr ? &wideMode : nullptr);
}

// The given context is not looked at, so null and dead handles work the same.
HDC CreateCompatibleDC(HDC) { return (new CHDeviceContext(nullptr, true))->GetHDC(); }

HDC GetDCEx(HWND window, HRGN clip, DWORD flags) {
  CHWindow* owner = nullptr;
  // A null window is allowed and leaves no owner; a handle that names no live window fails.
  if (window != nullptr && (owner = CHWindow::FromHandle(window)) == nullptr) return nullptr;
  const bool client = (flags & DCX_WINDOW) == 0;
  CHDeviceContext* dc = owner != nullptr ? owner->GetDeviceContext() : nullptr;
  if (dc != nullptr) {
    // The window's own context is shared, so each call adds a reference for the caller's ReleaseDC
    // to take off.
    dc->Retain();
    // An earlier call may have left the shared context set for the other area, so this is set
    // again on each call.
    dc->SetClientDC(client);
  } else {
    dc = new CHDeviceContext(owner, client);
  }
  // Without a window there is nothing to clip to; the region and the clip flags have no effect.
  if (owner == nullptr) return dc->GetHDC();
  using Source = CHDeviceContext::ClipSource;
  // DCX_WINDOW wins over DCX_PARENTCLIP. This comes before the caller's region is applied, which
  // narrows the clip set here.
  dc->SetClipFromWindow(!client ? Source::kWholeWindow
                                : (flags & DCX_PARENTCLIP) != 0 ? Source::kParent : Source::kVisible);
  const uintptr_t clipValue = reinterpret_cast<uintptr_t>(clip);
  // 0 means no region, and 1 is the value Win32 uses in WM_NCPAINT for the whole window; neither
  // may be looked up as a handle.
  if (clipValue > 1) {
    if (const auto* region = static_cast<CHRegion*>(CHObject::FromHandle(clip, kHandleRegion))) {
      CHRegion* selected = dc->GetClipRegion();
      // Intersecting can only shrink the clip: (0, 0, 100, 100) with a region (50, 50, 200, 200)
      // leaves (50, 50, 100, 100). The caller's region is read, not released.
      selected->Combine(selected, region, RGN_AND);
    }
  }
  return dc->GetHDC();
}

HDC GetDC(HWND window) { return GetDCEx(window, nullptr, 0); }

HDC GetWindowDC(HWND window) { return GetDCEx(window, nullptr, DCX_WINDOW); }

int ReleaseDC(HWND, HDC dc) {
  // CloseHandle takes other kinds of handle as well, so the type is checked first.
  if (CHDeviceContext::FromHandle(dc) == nullptr) return 0;
  return CloseHandle(dc) ? 1 : 0;
}

BOOL DeleteDC(HDC dc) {
  if (CHDeviceContext::FromHandle(dc) == nullptr) return FALSE;
  return CloseHandle(dc);
}

HWND WindowFromDC(HDC dc) {
  const CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr || context->GetWindow() == nullptr) return nullptr;
  return context->GetWindow()->GetHWND();
}

int SaveDC(HDC dc) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return 0;
  context->PushState();
  // A fixed 1, not a nesting depth: RestoreDC ignores its level and pops one state, so each SaveDC
  // needs its own RestoreDC.
  return 1;
}

BOOL RestoreDC(HDC dc, int) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return FALSE;
  context->PopState();
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  const CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  return context != nullptr ? context->GetCaps(index) : 0;
}

BOOL GetWindowOrgEx(HDC dc, POINT* origin) {
  const CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr || origin == nullptr) return FALSE;
  *origin = context->GetDCOffset();
  return TRUE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* oldOrigin) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return FALSE;
  // Read before the new offset replaces it.
  if (oldOrigin != nullptr) *oldOrigin = context->GetDCOffset();
  context->SetDCOffset(POINT{x, y});
  return TRUE;
}

int SetMapMode(HDC dc, int mode) { return SetState(dc, &CHDeviceContext::SetMapMode, mode); }

COLORREF SetBkColor(HDC dc, COLORREF colour) { return SetState(dc, &CHDeviceContext::SetBackgroundColour, colour); }

int SetBkMode(HDC dc, int mode) { return SetState(dc, &CHDeviceContext::SetBackgroundMode, mode); }

COLORREF SetTextColor(HDC dc, COLORREF colour) { return SetState(dc, &CHDeviceContext::SetTextColour, colour); }

UINT SetTextAlign(HDC dc, UINT align) { return SetState(dc, &CHDeviceContext::SetTextAlignMode, align); }

BOOL MoveToEx(HDC dc, int x, int y, POINT* oldPosition) {
  CHDeviceContext* context = CHDeviceContext::FromHandle(dc);
  if (context == nullptr) return FALSE;
  if (oldPosition != nullptr) *oldPosition = context->GetPenPosition();
  context->SetPenPosition(POINT{x, y});
  return TRUE;
}

int StartDocA(HDC, const DOCINFOA*) { return PrintResult(CHDeviceContext::BeginPrintingDocument()); }

int EndDoc(HDC) { return PrintResult(CHDeviceContext::EndPrintingDocument()); }

int StartPage(HDC) { return PrintResult(CHDeviceContext::BeginPrintingPage()); }

int EndPage(HDC) { return PrintResult(CHDeviceContext::EndPrintingPage()); }

BOOL PrintDlgA(PRINTDLGA* dialog) {
  if (dialog == nullptr) return FALSE;
  CPrintDialog& printDialog = CHDeviceContext::GetPrintDialog();
  // The flags are compared as a whole, so page setup combined with another flag opens the print
  // dialog instead.
  const OSStatus status =
      dialog->Flags == kPrintDialogPageSetupFlags ? printDialog.DoPageSetup() : printDialog.DoPrint();
  return status == 0 ? TRUE : FALSE;
}

DWORD SetLayout(HDC, DWORD layout) {
  // Only one layout is accepted; any other gives 0xFFFFFFFF and leaves the scale alone.
  if (layout != kLayoutPrintAtFullScale) return static_cast<DWORD>(-1);
  CHDeviceContext::GetPrintDialog().SetScale(100.0);
  return 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  CHWindow* owner = CHWindow::FromHandle(window);
  if (owner == nullptr || paint == nullptr) return nullptr;
  *paint = PAINTSTRUCT{};
  paint->hdc = GetDC(window);
  CHDeviceContext* dc = CHDeviceContext::FromHandle(paint->hdc);
  if (dc == nullptr) return nullptr;
  // This is the context's own region, so the QuickDraw calls below change its clip in place.
  const RgnHandle clip = dc->GetClipRegion()->GetRegionRef();
  const auto* update = static_cast<CHRegion*>(CHObject::FromHandle(owner->GetUpdateRegion(), kHandleRegion));
  if (owner->IsVisible(true)) {
    SectRgn(clip, update->GetRegionRef(), clip);
  } else {
    // An invisible window gets an empty clip, so rcPaint is empty too.
    SetEmptyRgn(clip);
  }
  dc->GetClipRegion()->GetBounds(paint->rcPaint);
  // Emptied only after the clip has taken it over, and before the erase message, so that an area
  // invalidated while erasing stays for the next paint.
  SetEmptyRgn(update->GetRegionRef());
  const HDC hdc = paint->hdc;
  // A handler that returns 0 has not erased the background, which leaves fErase TRUE for the
  // caller to do it.
  paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
  return hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  // Gives back the reference that BeginPaint took through GetDC.
  if (paint != nullptr) ReleaseDC(window, paint->hdc);
  return TRUE;
}
