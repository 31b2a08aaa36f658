// The default window procedure of skinned frame windows and the class
// procedure of skinned dialogs: the non-client side of the frame (layout,
// painting, caption buttons, system commands, help mode, minimum size),
// palette upkeep, control colours and background requests, and the
// toolkit's private frame messages.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "CWindowManager.h"
#include "WinClasses.h"
#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "game_memory.h"
#include "cw_links.h"
#include "cwframe.h"
#include "dib_copy.h"

namespace {

// Routes the messages of skinned windows through two stages: CommonFrameMessage answers what
// frames and dialogs share, then FrameOnlyMessage or DialogOnlyMessage takes the rest and falls
// back to the matching default procedure. WM_NCCREATE obtains the tag_CWDATA record and stores its
// pointer in the window's extra bytes, at index 0 for frames and at kCwDialogDataIndex for
// dialogs. Later messages read it back until WM_NCDESTROY gives it up and clears the slot, so
// handlers have to cope with a null record. Size changes recompute the hot spots that painting and
// the minimum size rely on.
constexpr LRESULT kMaNoActivate = 2;
// WM_MOUSEACTIVATE carries the hit code in the low word of lParam and the mouse message in the
// high word: 0x0005 is HTMENU and 0x0201 is WM_LBUTTONDOWN.
constexpr LPARAM kMenuLeftButtonDown = 0x02010005;
constexpr UINT kRedrawTitle = 0x0507;  // invalidate, internal paint, erase, update now, frame
constexpr UINT kRedrawFrame = 0x0405;  // invalidate, erase, frame
constexpr int kClassNameLength = 64;
constexpr UINT kStatusIsSimple = 0x040E;

using DefaultProc = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// Without a record the process-wide defaults serve, so messages that arrive before the record is
// attached can still find a palette. A record whose own defaults are null gives no palette.
HPALETTE PaletteOf(const tag_CWDATA* data) {
  const tag_CWINSTDATA* defaults = data != nullptr ? data->defaults : cwInstData();
  return defaults != nullptr ? defaults->palette : nullptr;
}

// Selects and realises the process palette in the DC; true when realising
// changed colours.
bool RealizeIn(HDC dc, const tag_CWDATA* data) {
  const HPALETTE palette = PaletteOf(data);
  if (dc == nullptr || palette == nullptr) return false;
  SelectPalette(dc, palette, FALSE);
  return RealizePalette(dc) > 0;
}

void RealizeInWindowDC(HWND window, const tag_CWDATA* data) {
  const HDC dc = GetDC(window);
  RealizeIn(dc, data);
  if (dc != nullptr) ReleaseDC(window, dc);
}

HWND AppMainWindow() {
  const tag_CWINSTDATA* defaults = cwInstData();
  return defaults != nullptr ? defaults->appMainWindow : nullptr;
}

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

// Works from the current hot spots, so it is only as fresh as the last layout. With four buttons
// 20 wide, one of zero width, a scroll spot 16 wide and side borders of 4, the width is max(80,
// 16) + 4 + 4 + 1 = 89. Only ptMinTrackSize is written; the other limits keep the values they came
// with.
void FillMinimumTrackSize(const tag_CWDATA& data, MINMAXINFO& info) {
  const auto& spots = data.hotSpots;
  LONG buttons = 0;
  for (LRESULT code : {kHitSysMenu, kHitMinButton, kHitMaxButton, kHitClose, kHitHelp}) buttons += Width(spots[code].rect);
  info.ptMinTrackSize.x =
      std::max(buttons, Width(spots[kHitHScroll].rect)) + Width(spots[kHitLeft].rect) + Width(spots[kHitRight].rect) + 1;
  info.ptMinTrackSize.y = Height(spots[kHitTop].rect) + Height(spots[kHitCaption].rect) + Height(spots[kHitMenu].rect) +
                          Height(spots[kHitVScroll].rect) + Height(spots[kHitBottom].rect) + 1;
}

// Palette upkeep on WM_QUERYNEWPALETTE: 1 when the application was
// invalidated.
LRESULT QueryNewPalette(HWND window, tag_CWDATA& data, bool keepPending) {
  // A noted background change turns into a pending repaint here, so the application is invalidated
  // below even when realising the palette changes no colours.
  if (data.paletteBackground != 0) {
    data.paletteBackground = 0;
    data.repaintPending = 1;
  }
  const HDC dc = GetDC(window);
  const bool changed = RealizeIn(dc, &data);
  if (dc != nullptr) ReleaseDC(window, dc);
  if (data.repaintPending == 0 && !changed) return 0;
  guiInvalidateWholeApp(window);
  // With keepPending the flag survives, and the next call invalidates again even if no colour
  // changes.
  if (!keepPending) data.repaintPending = 0;
  return 1;
}

void PaletteChanged(HWND window, tag_CWDATA& data, WPARAM changer, bool raiseBackground) {
  if (data.paletteBackground == 0 && raiseBackground) {
    data.paletteBackground = 1;
    data.repaintPending = 1;
  }
  // The window that caused the change must not realise its palette again in reply, or the message
  // would keep coming back. Any flags raised above then wait for the next WM_QUERYNEWPALETTE.
  if (reinterpret_cast<HWND>(changer) == window) return;
  QueryNewPalette(window, data, !raiseBackground);
}

// Needs both the style bit and a background image. The answer -1 means nothing was drawn, so
// callers test for >= 0 and otherwise let the default procedure erase.
LRESULT TileBackground(HWND window, const tag_CWDATA* data, HDC dc) {
  const tag_CWPAINTDATA* style = data != nullptr ? data->styleImages : nullptr;
  if ((GetWindowLongA(window, GWL_STYLE) & kCwStyleTiledBackground) == 0 || style == nullptr ||
      style->background == nullptr) {
    return -1;
  }
  RECT client{};
  GetClientRect(window, &client);
  guiTileDCRect(dc, style->background, &client);
  return 1;
}

LRESULT PaintControlBackground(const tag_CWDATA* data, LPARAM lParam) {
  const tag_CWPAINTDATA* style = data != nullptr ? data->styleImages : nullptr;
  const auto* request = reinterpret_cast<const CWBACKGROUNDREQUEST*>(lParam);
  if (style == nullptr || style->background == nullptr || request == nullptr) return 0;
  return dibPaintControlBackgroundOffset(style->background, request->image, &request->rect, 0, 0);
}

// The wheel message handed on to the focus window as WM_MOUSEWHEEL with
// only the wheel delta kept.
LRESULT ForwardWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  const HWND focus = GetFocus();
  // With no focus window, or when this window has the focus itself, nothing is sent. Otherwise a
  // wParam of 0x00780008 goes out as 0x00780000.
  if (focus == nullptr || focus == window) return 0;
  return SendMessageA(focus, WM_MOUSEWHEEL, wParam & ~static_cast<WPARAM>(0xFFFF), lParam);
}

// Lays out, rebuilds the per-window images and answers WM_NCCALCSIZE.
LRESULT CalcSize(HWND window, tag_CWDATA* data, WPARAM wParam, LPARAM lParam) {
  // The cast suits both forms of the message: when wParam is nonzero lParam points to
  // NCCALCSIZE_PARAMS, whose first member is the first rectangle.
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (data != nullptr && rect != nullptr) {
    // The hot spots come first, so that the images are rebuilt for the new layout and not the
    // previous one.
    SetNCHotspots(window, rect, data);
    SetNCHotspotDibs(window, data);
  }
  return wParam != 0 ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
}

void LayoutAfterMove(HWND window, tag_CWDATA* data, LPARAM lParam) {
  const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (data == nullptr || position == nullptr) return;
  // A change that neither moves nor sizes the window, such as a new z-order, leaves the layout
  // alone.
  if ((position->flags & SWP_NOSIZE) != 0 && (position->flags & SWP_NOMOVE) != 0) return;
  // WINDOWPOS gives a size where the layout takes edges: x 10 with cx 300 becomes left 10 and
  // right 310. The layout works on this local copy, so the system's structure is not altered.
  RECT rect{position->x, position->y, position->x + position->cx, position->y + position->cy};
  SetNCHotspots(window, &rect, data);
}

// The maximise slot shows the maximise pair again once the window is no
// longer maximised.
void PutBackMaximiseImages(HWND window, tag_CWDATA* data) {
  if (data == nullptr || data->styleImages == nullptr || IsZoomed(window)) return;
  CWHOTSPOT& maximise = data->hotSpots[kHitMaxButton];
  // The style's own maximise image tells which pair is showing. If it is already in the slot
  // nothing is swapped, so repeated position messages cannot flip the pair back and forth. This
  // also covers a restore that did not go through cwMakeSysCommand.
  if (maximise.image[0] != nullptr && maximise.image[0] != data->styleImages->buttons[2][0]) {
    std::swap(maximise.image, data->hotSpots[kCwRestoreSlot].image);
  }
}

// Swapping the two images and painting index 0 makes the button look held, and it stays so because
// OnNCPaint also draws buttons with index 0. A second call restores the normal look.
void ToggleHelpImages(HWND window, tag_CWDATA& data) {
  std::swap(data.hotSpots[kHitHelp].image[0], data.hotSpots[kHitHelp].image[1]);
  PaintNCComponent(window, &data, nullptr, kHitHelp, 0);
}

// Keyboard entry into the menu bar of the window, or of the application
// main window when the window has none.
void MenuKey(HWND window, tag_CWDATA* data, LPARAM character) {
  if (data != nullptr && data->menuBar != nullptr) {
    cwMenuBarKey(window, *data, character);
    return;
  }
  const HWND mainWindow = AppMainWindow();
  // Index 0 is where frames keep their record, so the application main window is expected to be a
  // frame of this kind, not a dialog.
  auto* mainData = mainWindow != nullptr ? reinterpret_cast<tag_CWDATA*>(GetWindowLongA(mainWindow, 0)) : nullptr;
  if (mainData != nullptr && mainData->menuBar != nullptr) cwMenuBarKey(mainWindow, *mainData, character);
}

// The messages both procedures answer alike; false when the message is
// not one of them.
bool CommonFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, tag_CWDATA* data,
                        DefaultProc defaultProc, LRESULT& answer) {
  switch (message) {
    case WM_SETTEXT:
      // The default procedure stores the text first, since the title is read back from the window
      // when it is drawn. The redraw includes the frame and happens at once.
      answer = defaultProc(window, message, wParam, lParam);
      RedrawWindow(window, nullptr, nullptr, kRedrawTitle);
      return true;
    case WM_NCCALCSIZE: answer = CalcSize(window, data, wParam, lParam); return true;
    case WM_NCHITTEST: answer = OnNCHitTest(window, lParam, data); return true;
    case WM_NCPAINT:
      // WM_NCPAINT does not say whether the window is active, so that is looked up here, while
      // WM_NCACTIVATE below brings the new state in wParam. Neither reaches the default procedure,
      // which would draw the standard frame over the skin.
      OnNCPaint(window, GetActiveWindow() == window, data);
      answer = 1;
      return true;
    case WM_NCACTIVATE:
      OnNCPaint(window, wParam != 0, data);
      answer = 1;
      return true;
    case WM_NCMOUSEMOVE:
      // The mouse handlers return nonzero when they have dealt with the message; only then is the
      // default procedure skipped. The same holds for the two button cases below.
      answer = DoMouseMove(window, static_cast<int>(wParam), lParam, data) != 0 ? 0
                                                                               : defaultProc(window, message, wParam, lParam);
      return true;
    case WM_NCLBUTTONDOWN:
      answer = DoMouseDown(window, message, static_cast<int>(wParam), lParam, data) != 0
                   ? 0
                   : defaultProc(window, message, wParam, lParam);
      return true;
    case WM_NCLBUTTONUP:
      answer = DoMouseUp(window, static_cast<int>(wParam), lParam, data) != 0
                   ? 0
                   : defaultProc(window, message, wParam, lParam);
      return true;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off before
      // comparing: 0xF103 counts as 0xF100. Every other command is left to the later stage.
      if ((wParam & 0xFFF0) != kScKeyMenu) return false;
      MenuKey(window, data, lParam);
      answer = 0;
      return true;
    case WM_CTLCOLORDLG:
      RealizeIn(reinterpret_cast<HDC>(wParam), data);
      answer = 0;
      return true;
    // Lets other code ask a window for its frame record; the answer is null when there is none.
    case kFrameRecordRequest: answer = reinterpret_cast<LRESULT>(data); return true;
    default: break;
  }
  // The number is registered at run time and so cannot be a case label. The test for 0 keeps a
  // failed registration from matching WM_NULL.
  if (message != 0 && message == cwWheelMessage()) {
    answer = ForwardWheel(window, wParam, lParam);
    return true;
  }
  return false;
}

// Sets handled to false only for messages that are not status requests, which the caller then
// gives to the default procedure. A recognised request on a window without a record is still
// handled and answers 0.
LRESULT StatusMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, tag_CWDATA* data, bool& handled) {
  handled = true;
  switch (message) {
    case kStatusIsSimple:
    case kCwStatusIsSimple: return 0;
    default: break;
  }
  if (message >= 0x8512 && message <= 0x8517) return 0;
  if (!cwIsStatusMessage(message)) {
    handled = false;
    return 0;
  }
  return data != nullptr ? cwStatusMessage(window, *data, message, wParam, lParam) : 0;
}

LRESULT FrameNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  tag_CWDATA* data = OnNCCreate(window, create);
  if (data == nullptr) return 0;
  SetWindowLongA(window, 0, reinterpret_cast<LONG_PTR>(data));
  // The creation parameter is read as a creation record only when the frame flag says it is one;
  // otherwise it belongs to the caller and is not touched.
  auto* record = (data->flags & kCwFrameCreateData) != 0 ? static_cast<tag_CWCREATEDATA*>(create->lpCreateParams)
                                                         : nullptr;
  if (record != nullptr && (record->flags & kCwCreateOwnStyle) != 0) {
    auto* own = static_cast<tag_CWPAINTDATA*>(memAlloc_rel(sizeof(tag_CWPAINTDATA), 0));
    if (own == nullptr) {
      // Undoes the steps taken so far: the record is given up and the slot cleared, so that no
      // later message finds a stale pointer. Returning 0 then makes the window's creation fail.
      OnNCDestroy(window, data);
      SetWindowLongA(window, 0, 0);
      return 0;
    }
    *own = record->style;
    // The window now uses its own copy of the style, and ownsStyleImages marks the block as
    // allocated for it. The record in the create structure gives way to the caller's parameter.
    data->styleImages = own;
    data->ownsStyleImages = 1;
    create->lpCreateParams = record->userParam;
  }
  RedrawWindow(window, nullptr, nullptr, kRedrawFrame);
  return DefWindowProcA(window, WM_NCCREATE, wParam, lParam);
}

LRESULT MenuLoopEnded(HWND window, tag_CWDATA* data, WPARAM wParam, LPARAM lParam) {
  const HWND mainWindow = AppMainWindow();
  // Only the value 1 resets this window's menu bar. The main window is told in both cases, with
  // wParam 0 for a menu bar loop and 1 for a shortcut menu, as WM_EXITMENULOOP defines it.
  if (wParam == 1) {
    if (data != nullptr) cwResetMenuBar(window, *data);
    SendMessageA(mainWindow, WM_EXITMENULOOP, 0, 0);
  } else {
    SendMessageA(mainWindow, WM_EXITMENULOOP, 1, 0);
  }
  return DefWindowProcA(window, kMenuLoopEndedMessage, wParam, lParam);
}

LRESULT FrameOnlyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, tag_CWDATA* data) {
  switch (message) {
    case WM_ERASEBKGND: {
      RealizeIn(reinterpret_cast<HDC>(wParam), data);
      const LRESULT tiled = TileBackground(window, data, reinterpret_cast<HDC>(wParam));
      return tiled >= 0 ? tiled : DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_ACTIVATEAPP:
      RealizeInWindowDC(window, data);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEACTIVATE:
      // While a popup is open, a left press on the menu must not activate the window. The press
      // itself is still delivered, so the bar can act on it.
      if (lParam == kMenuLeftButtonDown && data != nullptr && cwMenuBarHasPopup(*data)) return kMaNoActivate;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_GETMINMAXINFO:
      if (data != nullptr && lParam != 0) FillMinimumTrackSize(*data, *reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      // The layout is renewed before the default procedure runs, because that call sends WM_SIZE
      // and WM_MOVE and their handlers should meet the new hot spots.
      LayoutAfterMove(window, data, lParam);
      PutBackMaximiseImages(window, data);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCCREATE: return FrameNcCreate(window, wParam, lParam);
    case WM_NCDESTROY:
      OnNCDestroy(window, data);
      // Messages can still arrive after this one, and a cleared slot makes them see no record.
      SetWindowLongA(window, 0, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
      return DoMouseDown(window, message, static_cast<int>(wParam), lParam, data) != 0
                 ? 0
                 : DefWindowProcA(window, message, wParam, lParam);
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP: return 0;
    case WM_QUERYNEWPALETTE: return data != nullptr ? QueryNewPalette(window, *data, false) : 1;
    case WM_PALETTECHANGED:
      if (data != nullptr) PaletteChanged(window, *data, wParam, true);
      return 0;
    case kMenuLoopEndedMessage: return MenuLoopEnded(window, data, wParam, lParam);
    case kCwHelpModeMessage:
      if (data == nullptr) return 0;
      // DoMouseUp has already flipped the state bit when the help button posts this message, so
      // only an explicit end of help mode changes it here. The images are swapped either way.
      if (lParam == kCwEndHelpMode) data->state &= ~1U;
      ToggleHelpImages(window, *data);
      return 0;
    case kCwControlBackgroundMessage: return PaintControlBackground(data, lParam);
    default: break;
  }
  if ((message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) && message != WM_CTLCOLORDLG) {
    RealizeIn(reinterpret_cast<HDC>(wParam), data);
    // Colour requests go back to the control named in lParam, so the control itself supplies the
    // brush.
    return SendMessageA(reinterpret_cast<HWND>(lParam), message, wParam, lParam);
  }
  bool handled = false;
  const LRESULT status = StatusMessage(window, message, wParam, lParam, data, handled);
  return handled ? status : DefWindowProcA(window, message, wParam, lParam);
}

// The dialog's own procedure, or null.
WNDPROC DialogProcedureOf(HWND dialog) { return reinterpret_cast<WNDPROC>(GetWindowLongA(dialog, DWL_DLGPROC)); }

LRESULT CallDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC procedure = DialogProcedureOf(dialog);
  return procedure != nullptr ? CallWindowProcA(procedure, dialog, message, wParam, lParam) : 0;
}

// Matches the class name without regard to case: "MyCGUIList" becomes "mycguilist", which contains
// "cgui". Names longer than 64 characters are compared by their first 64 only.
bool IsToolkitControl(HWND control) {
  char name[kClassNameLength + 1] = {};
  if (GetClassNameA(control, name, kClassNameLength + 1) <= 0) return false;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("cgui") != std::string::npos;
}

LRESULT DialogControlColour(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, tag_CWDATA* data) {
  RealizeIn(reinterpret_cast<HDC>(wParam), data);
  if (DialogProcedureOf(dialog) == nullptr) return 0;
  // The dialog's own procedure has the first say, then a toolkit control is asked. For other
  // controls the null brush leaves the background unpainted; as a stock object it needs no
  // deleting.
  if (const LRESULT answer = CallDialogProcedure(dialog, message, wParam, lParam); answer != 0) return answer;
  const auto control = reinterpret_cast<HWND>(lParam);
  if (IsToolkitControl(control)) return SendMessageA(control, message, wParam, lParam);
  return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT DialogHelpMode(HWND dialog, LPARAM lParam, tag_CWDATA* data) {
  if (DialogProcedureOf(dialog) == nullptr || data == nullptr) return 0;
  if (lParam == kCwEndHelpMode) {
    data->state &= ~1U;
    ToggleHelpImages(dialog, *data);
    return 0;
  }
  // The bit was flipped before the message was posted, so the dialog procedure receives the new
  // state. The button changes its look only if the procedure answers nonzero.
  if (CallDialogProcedure(dialog, kCwHelpModeMessage, data->state & 1, 0) != 0) ToggleHelpImages(dialog, *data);
  return 0;
}

LRESULT DialogNcCreate(HWND dialog, WPARAM wParam, LPARAM lParam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  if (create == nullptr) return 0;
  // A dialog's creation parameter is its own, never a frame creation
  // record, whatever low style bits its template sets.
  CREATESTRUCTA framed = *create;
  framed.style &= ~static_cast<LONG>(kCwStyleCreateData);
  tag_CWDATA* data = OnNCCreate(dialog, &framed);
  if (data == nullptr) return 0;
  // Takes over the style as OnNCCreate left it and puts back the caller's own setting of the
  // creation-data bit. Changing the structure does not alter the window, hence the SetWindowLongA
  // call that follows.
  create->style = framed.style | (create->style & static_cast<LONG>(kCwStyleCreateData));
  SetWindowLongA(dialog, GWL_STYLE, create->style);
  // The dialog manager uses the first extra bytes of a dialog window, so the record cannot sit at
  // index 0 as it does for frames.
  SetWindowLongA(dialog, kCwDialogDataIndex, reinterpret_cast<LONG_PTR>(data));
  return DefDlgProcA(dialog, WM_NCCREATE, wParam, lParam);
}

LRESULT DialogOnlyMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, tag_CWDATA* data) {
  switch (message) {
    case WM_ERASEBKGND: {
      RealizeIn(reinterpret_cast<HDC>(wParam), data);
      if (DialogProcedureOf(dialog) == nullptr) return 0;
      // A nonzero answer means the dialog procedure erased the background itself; tiling comes
      // next, and the default procedure last.
      if (const LRESULT answer = CallDialogProcedure(dialog, message, wParam, lParam); answer != 0) return answer;
      const LRESULT tiled = TileBackground(dialog, data, reinterpret_cast<HDC>(wParam));
      return tiled >= 0 ? tiled : DefDlgProcA(dialog, message, wParam, lParam);
    }
    case WM_GETMINMAXINFO:
      // The frame's minimum is filled in only when the dialog procedure answers nonzero, and it
      // replaces a minimum track size the procedure may have set.
      if (data != nullptr && lParam != 0 && DialogProcedureOf(dialog) != nullptr &&
          CallDialogProcedure(dialog, message, wParam, lParam) != 0) {
        FillMinimumTrackSize(*data, *reinterpret_cast<MINMAXINFO*>(lParam));
      }
      return 0;
    case WM_WINDOWPOSCHANGED:
      LayoutAfterMove(dialog, data, lParam);
      return DefDlgProcA(dialog, message, wParam, lParam);
    case WM_NCCREATE: return DialogNcCreate(dialog, wParam, lParam);
    case WM_NCDESTROY:
      OnNCDestroy(dialog, data);
      SetWindowLongA(dialog, kCwDialogDataIndex, 0);
      return DefDlgProcA(dialog, message, wParam, lParam);
    case WM_INITDIALOG:
      if (DialogProcedureOf(dialog) == nullptr) return DefDlgProcA(dialog, message, wParam, lParam);
      return CallDialogProcedure(dialog, message, wParam, lParam);
    // Called directly, so the sender gets the procedure's own return value and the default dialog
    // procedure takes no part.
    case WM_COMMAND: return CallDialogProcedure(dialog, message, wParam, lParam);
    case WM_QUERYNEWPALETTE: return data != nullptr ? QueryNewPalette(dialog, *data, true) : 1;
    case WM_PALETTECHANGED:
      // Background state is raised only while some window other than the application main window
      // is active. Otherwise PaletteChanged keeps the pending flag as it is.
      if (data != nullptr) PaletteChanged(dialog, *data, wParam, GetActiveWindow() != AppMainWindow());
      return 0;
    case kCwHelpModeMessage: return DialogHelpMode(dialog, lParam, data);
    case kCwControlBackgroundMessage:
      if (const LRESULT answer = CallDialogProcedure(dialog, message, wParam, lParam); answer != 0) return answer;
      return PaintControlBackground(data, lParam);
    default: break;
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    return DialogControlColour(dialog, message, wParam, lParam, data);
  }
  // DefDlgProcA calls the dialog procedure itself, so messages not named above still reach it.
  return DefDlgProcA(dialog, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK cwDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A minimised frame leaves everything to the default procedure, except
  // its destruction, which must still free the frame record.
  if (IsIconic(window) && message != WM_NCDESTROY) return DefWindowProcA(window, message, wParam, lParam);
  auto* data = reinterpret_cast<tag_CWDATA*>(GetWindowLongA(window, 0));
  // No record exists yet at this point, so the slot's content is ignored until FrameNcCreate has
  // filled it.
  if (message == WM_NCCREATE) data = nullptr;
  LRESULT answer = 0;
  if (CommonFrameMessage(window, message, wParam, lParam, data, DefWindowProcA, answer)) return answer;
  return FrameOnlyMessage(window, message, wParam, lParam, data);
}

LRESULT CALLBACK cwDefDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<tag_CWDATA*>(GetWindowLongA(dialog, kCwDialogDataIndex));
  if (message == WM_NCCREATE) data = nullptr;
  // Unlike a frame, a dialog leaves double clicks on its frame to the default procedure, so
  // DoMouseDown does not see them.
  if (message == WM_NCLBUTTONDBLCLK) return DefDlgProcA(dialog, message, wParam, lParam);
  LRESULT answer = 0;
  if (CommonFrameMessage(dialog, message, wParam, lParam, data, DefDlgProcA, answer)) return answer;
  return DialogOnlyMessage(dialog, message, wParam, lParam, data);
}
