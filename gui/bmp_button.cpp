/*
 * Wraps the system button's window procedure in a class that keeps its own state and images for
 * each window and paints from them. Creation puts a heap record into the window's extra words and
 * fills its image slots; later messages look the record up, change its state or images and ask for
 * a repaint, and destruction frees it and clears the word. Messages that find no record, and those
 * not handled here, go to the system procedure. RegisterButton has to run before a window of the
 * class exists, because it sets the saved procedure and the offset of the extra words.
 */
#include "bmp_button.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "WinControls.h"
#include "WinDialogs.h"
#include "WinWindowCalls.h"
#include "btn_painting.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "dib.h"

namespace {

WNDPROC gButtonWndProc = nullptr;
// Where the button's own words start behind the system button's: past its
// extra bytes and past its state value.
int gBtnExtraBase = 0;

// Without RDW_UPDATENOW this only marks the window; the painting comes with a later WM_PAINT.
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_ERASE;
constexpr UINT kRedrawImageChange = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW;

LRESULT CallBase(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(gButtonWndProc, window, message, wParam, lParam);
}

LONG Style(HWND window) { return static_cast<LONG>(GetWindowLongA(window, GWL_STYLE)); }
// Word 0 holds the low style bits from creation without the button type, word 1 the record
// pointer. BS_BITMAP must be looked up here, since OnNcCreate takes it out of the live style.
LONG CreationStyle(HWND window) { return static_cast<LONG>(getWindowLongOffset(window, gBtnExtraBase, 0)); }
LONG ButtonType(HWND window) { return Style(window) & BS_TYPEMASK; }
bool IsBitmapButton(HWND window) { return (CreationStyle(window) & BS_BITMAP) != 0; }
bool IsPushLike(HWND window) { return (Style(window) & BS_PUSHLIKE) != 0; }
bool IsTransparent(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }
std::int32_t StateValue(HWND window) { return static_cast<std::int32_t>(GetWindowLongA(window, kButtonStateValue)); }
void StoreState(HWND window, BUTTONRECORD* record, std::int32_t value) {
  SetWindowLongA(window, kButtonStateValue, value);
  // The state lives both in the window word and in the record. The hot bit exists only in the
  // record, so it is carried over here and would be lost by a plain copy.
  record->state = (record->state & kBtnHotBit) | value;
}
WPARAM CommandParam(HWND window, WORD code) {
  // The control id goes in the low word and the code in the high word: id 10 with BN_SETFOCUS (6)
  // gives 0x0006000A.
  return static_cast<WPARAM>(GetWindowLongA(window, GWL_ID) & 0xFFFF) | (static_cast<WPARAM>(code) << 16);
}

void FreeOwnedImages(BUTTONRECORD* record) {
  for (int index = 0; index < kBtnImageCount; ++index) {
    if ((record->ownedImages & (1u << index)) != 0) dibDelete(record->images[index]);
    // An emptied slot stays null if no new image is made for it, so painting cannot reach a
    // deleted one.
    if ((record->ownedImages & (1u << index)) != 0) record->images[index] = nullptr;
  }
  record->ownedImages = 0;
}

// Puts an image in a slot; the slot's old image goes back to the caller.
BITMAPINFOHEADER* ReplaceImage(BUTTONRECORD* record, int index, BITMAPINFOHEADER* image) {
  BITMAPINFOHEADER* old = record->images[index];
  record->images[index] = image;
  // With both bits cleared the new image counts as neither owned nor shared: FreeOwnedImages will
  // not delete it, but a delete message will. The old image becomes the caller's to free even if
  // the button had made it.
  record->ownedImages &= ~(1u << index);
  record->sharedImages &= ~(1u << index);
  return old;
}

void LoadBitmapButtonImages(HWND window, BUTTONRECORD* record, UINT id) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr) return;
  const HINSTANCE module = defaults->imageModule;
  for (int index = 0; index < kBtnImageCount; ++index) {
    BITMAPINFOHEADER* image =
        guiLoadDibRes(module, id + static_cast<std::uint32_t>(defaults->button.bitmapIdOffsets[index]));
    dibColorsToIndices(image);
    record->images[index] = image;
  }
  // The hot slot borrows the normal image, so two slots may hold the same pointer; OnDeleteImage
  // allows for that.
  if (record->images[kBtnImageHot] == nullptr) record->images[kBtnImageHot] = record->images[kBtnImageNormal];
  record->sharedImages = (1u << kBtnImageCount) - 1;
  if (const BITMAPINFOHEADER* first = record->images[kBtnImageNormal]) {
    SetWindowPos(window, nullptr, 0, 0, first->biWidth, first->biHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
}

LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  auto* creation = reinterpret_cast<CREATESTRUCTA*>(lParam);
  const LONG style = creation->style;
  // The full style is saved before BS_BITMAP is stripped from the window and from the creation
  // data, so the system button's WM_NCCREATE handling sees the style without that bit.
  setWindowLongOffset(window, gBtnExtraBase, 0, style & 0xFFF0);
  SetWindowLongA(window, GWL_STYLE, style & ~BS_BITMAP);
  creation->style = style & ~BS_BITMAP;
  auto* record = new (std::nothrow) BUTTONRECORD{};
  if (record == nullptr) return -1;
  record->repeatInterval = kBtnDefaultRepeatInterval;
  // The record must be in its word before the images are loaded: the resize in
  // LoadBitmapButtonImages sends messages back to this class, and they look the record up.
  setWindowLongOffset(window, gBtnExtraBase, 1, reinterpret_cast<LONG_PTR>(record));
  if ((style & BS_BITMAP) == 0) {
    // The name may be a resource number instead of a string pointer; such a button starts with an
    // empty caption.
    const bool named = creation->lpszName != nullptr && !IS_INTRESOURCE(creation->lpszName);
    MakeDefaultBitmaps(window, record, creation->cx, creation->cy, style, named ? creation->lpszName : "");
  } else {
    // For a child window the hMenu field carries the control id, which serves as the base of the
    // image numbers.
    LoadBitmapButtonImages(window, record, static_cast<UINT>(reinterpret_cast<UINT_PTR>(creation->hMenu)));
  }
  const LRESULT answer = CallBase(window, WM_NCCREATE, wParam, lParam);
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults != nullptr) {
    if (const HFONT font = cguiGetFont(defaults->button.fontSlot)) {
      CallBase(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
  }
  return answer;
}

void OnDestroy(HWND window, BUTTONRECORD* record) {
  if (record == nullptr) return;
  KillTimer(window, kBtnRepeatTimer);
  FreeOwnedImages(record);
  dibDelete(record->background);
  delete record;
  // Messages that still arrive, such as WM_NCDESTROY, now find null and go to the system button
  // instead of touching freed memory.
  setWindowLongOffset(window, gBtnExtraBase, 1, 0);
}

// Asks the parent to copy what lies behind the button, now at the position
// of the move, into its background.
void RequestBackground(HWND window, BUTTONRECORD* record, LPARAM position) {
  struct {
    RECT rect;
    BITMAPINFOHEADER* background;
  } request{};
  RECT client{};
  GetClientRect(window, &client);
  // Coordinates are signed 16-bit values: a button partly off the parent's left edge may send
  // 0xFFF6, which has to become -10, not 65526.
  const LONG left = static_cast<short>(position & 0xFFFF);
  const LONG top = static_cast<short>((position >> 16) & 0xFFFF);
  request.rect = {left, top, left + std::min<LONG>(client.right, record->background->biWidth),
                  top + std::min<LONG>(client.bottom, record->background->biHeight)};
  request.background = record->background;
  // The request lies on this function's stack, so the parent must be done with it when the call
  // returns.
  SendMessageDirect(GetParent(window), kBtnBackgroundRequest, 0, reinterpret_cast<LPARAM>(&request));
}

void OnSize(HWND window, BUTTONRECORD* record) {
  GetClientRect(window, &record->client);
  dibDelete(record->background);
  // This only makes a bitmap of the new client size. The parent is asked to fill it on WM_MOVE,
  // which skips the request while there is no background.
  record->background = dibCreateWithColors(record->client.right, record->client.bottom, 24);
  dibColorsToIndices(record->background);
}

void OnFocusChange(HWND window, BUTTONRECORD* record, bool gained) {
  const std::int32_t value = gained ? StateValue(window) | BST_FOCUS : StateValue(window) & ~BST_FOCUS;
  StoreState(window, record, value);
  InvalidateRect(window, nullptr, FALSE);
  if ((Style(window) & BS_NOTIFY) != 0) {
    SendMessageA(GetParent(window), WM_COMMAND, CommandParam(window, gained ? BN_SETFOCUS : BN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(window));
  }
}

void OnSetText(HWND window, BUTTONRECORD* record, LPARAM lParam) {
  if (IsBitmapButton(window)) return;
  // The caption of a push face is drawn into its images, so new text means making them again. Only
  // owned images are freed; shared check box and radio pictures stay alive.
  FreeOwnedImages(record);
  RECT client{};
  GetClientRect(window, &client);
  const char* text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
  MakeDefaultBitmaps(window, record, client.right, client.bottom, Style(window), text);
}

bool IsThreeState(HWND window) { return ButtonType(window) == BS_3STATE || ButtonType(window) == BS_AUTO3STATE; }

// Any non-zero check sets the checked bit. A three-state button also keeps
// the indeterminate bit, so that its click cycle goes on to unchecked.
LRESULT OnSetCheck(HWND window, BUTTONRECORD* record, WPARAM check) {
  std::int32_t value = StateValue(window) & ~(BST_CHECKED | BST_INDETERMINATE);
  if (check != 0) value |= BST_CHECKED;
  // A check value of 2 thus stores 3 (checked and indeterminate) on a three-state button and 1 on
  // others.
  if (check == BST_INDETERMINATE && IsThreeState(window)) value |= BST_INDETERMINATE;
  if (value == StateValue(window)) return 0;
  StoreState(window, record, value);
  // The system button unchecks the rest of an automatic radio group.
  if (check != 0 && ButtonType(window) == BS_AUTORADIOBUTTON) CallBase(window, BM_SETCHECK, BST_CHECKED, 0);
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

LRESULT OnSetState(HWND window, BUTTONRECORD* record, WPARAM pushed, bool repeats) {
  const std::int32_t old = StateValue(window);
  const std::int32_t value = pushed != 0 ? old | BST_PUSHED : old & ~BST_PUSHED;
  // An unchanged state returns before the timer code, so pushing a button that is already pushed
  // does not restart its repeat interval.
  if (value == old) return 0;
  StoreState(window, record, value);
  InvalidateRect(window, nullptr, FALSE);
  if (repeats && IsPushLike(window)) {
    if (pushed != 0) SetTimer(window, kBtnRepeatTimer, static_cast<UINT>(record->repeatInterval), nullptr);
    else KillTimer(window, kBtnRepeatTimer);
  }
  return 0;
}

// A state index 0-5; an index outside the slots changes nothing.
LRESULT OnSetImage(HWND window, BUTTONRECORD* record, WPARAM index, LPARAM image) {
  if (index >= kBtnImageCount) return 0;
  BITMAPINFOHEADER* old = ReplaceImage(record, static_cast<int>(index), reinterpret_cast<BITMAPINFOHEADER*>(image));
  InvalidateRect(window, nullptr, FALSE);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT OnPrivateSetImage(HWND window, BUTTONRECORD* record, WPARAM index, LPARAM image) {
  // Index 5 and above fall back to the normal slot here, whereas OnSetImage accepts 5 and ignores
  // what lies beyond.
  const int slot = index <= kBtnImageHot ? static_cast<int>(index) : kBtnImageNormal;
  auto* replacement = reinterpret_cast<BITMAPINFOHEADER*>(image);
  BITMAPINFOHEADER* old = ReplaceImage(record, slot, replacement);
  // Only a change to the image now on show needs a redraw; the other slots are read when their
  // state comes up.
  if (old != replacement && slot == btnGetIndexFromState(window, record->state, true)) {
    RedrawWindow(window, nullptr, nullptr, kRedrawImageChange);
  }
  return reinterpret_cast<LRESULT>(old);
}

// Empties the slot and deletes its image, unless the image is shared with
// the skin or lies in a resource.
LRESULT OnDeleteImage(BUTTONRECORD* record, WPARAM index) {
  if (index > kBtnImageHot || record->images[index] == nullptr) return 0;
  const bool shared = (record->sharedImages & (1u << index)) != 0;
  BITMAPINFOHEADER* image = ReplaceImage(record, static_cast<int>(index), nullptr);
  // The slot has been emptied, which counts as success although the shared image itself lives on.
  if (shared) return 1;
  // The hot image may be the normal one lent to it: delete each image once.
  for (BITMAPINFOHEADER*& other : record->images) {
    if (other == image) other = nullptr;
  }
  dibDelete(image);
  return 1;
}

LRESULT OnRepeatInterval(BUTTONRECORD* record, WPARAM interval) {
  const LRESULT old = record->repeatInterval;
  // A timer already running keeps its old interval; the new one is read at the next push.
  if (interval != 0) record->repeatInterval = static_cast<std::int32_t>(interval);
  return old;
}

bool InsideHotImage(HWND window, const BUTTONRECORD* record, LPARAM screenPoint) {
  // Without a hot image there is no smaller area to test, so the whole button counts as inside.
  if (record == nullptr || record->images[kBtnImageHot] == nullptr) return true;
  POINT point{static_cast<short>(screenPoint & 0xFFFF), static_cast<short>((screenPoint >> 16) & 0xFFFF)};
  ScreenToClient(window, &point);
  const BITMAPINFOHEADER* hot = record->images[kBtnImageHot];
  return point.x >= 0 && point.y >= 0 && point.x < hot->biWidth && point.y < hot->biHeight;
}

void SetHotBit(HWND window, BUTTONRECORD* record, bool hot) {
  // Hit tests come with nearly every mouse move, so only a real change of the bit may cause a
  // redraw.
  if (record == nullptr || ((record->state & kBtnHotBit) != 0) == hot) return;
  record->state = hot ? record->state | kBtnHotBit : record->state & ~kBtnHotBit;
  RedrawWindow(window, nullptr, nullptr, kRedrawNow);
}

LRESULT OnHitTest(HWND window, BUTTONRECORD* record, WPARAM wParam, LPARAM lParam) {
  const bool tracks = (GetWindowLongA(window, GWL_EXSTYLE) & kBtnHotTrackingStyle) != 0;
  if (!InsideHotImage(window, record, lParam)) {
    if (tracks) SetHotBit(window, record, false);
    // The hot image's rectangle limits where the button reacts: points outside it are not reported
    // as part of the window.
    return HTNOWHERE;
  }
  if (tracks) SetHotBit(window, record, true);
  const LRESULT answer = CallBase(window, WM_NCHITTEST, wParam, lParam);
  if (answer == HTCLIENT && (Style(window) & BS_NOTIFY) != 0) {
    PostMessageA(GetParent(window), WM_PARENTNOTIFY, CommandParam(window, WM_NCHITTEST),
                 reinterpret_cast<LPARAM>(window));
  }
  return answer;
}

LRESULT OnPaint(HWND window, BUTTONRECORD* record) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  if (dc != nullptr && record != nullptr) btnPaint(window, dc, record, paint.rcPaint);
  // BeginPaint and EndPaint run even when nothing is drawn, because an update region left in place
  // would bring WM_PAINT again and again.
  EndPaint(window, &paint);
  return 1;
}

}  // namespace

BUTTONRECORD* btnRecord(HWND window) {
  return reinterpret_cast<BUTTONRECORD*>(getWindowLongOffset(window, gBtnExtraBase, 1));
}

LONG btnCreationStyle(HWND window) { return CreationStyle(window); }

int btnGetIndexFromState(HWND window, std::int32_t state, bool useImages) {
  const BUTTONRECORD* record = btnRecord(window);
  // With useImages false this is false for every slot, so the result falls back to the slots that
  // need no such check.
  const auto has = [&](int index) { return useImages && record != nullptr && record->images[index] != nullptr; };
  const bool enabled = IsWindowEnabled(window) != FALSE;
  if ((state & (BST_CHECKED | BST_PUSHED)) != 0) {
    // Checked or pushed wins over focus and hot: on an enabled button 0x10004 gives 1, while
    // 0x10008 passes the focus test below and ends as 4.
    if (enabled) return kBtnImagePushed;
    return has(kBtnImageCheckedDisabled) ? kBtnImageCheckedDisabled : kBtnImageDisabled;
  }
  int index = kBtnImageNormal;
  // The focus bit outranks the disabled look, so a disabled button that still has it shows the
  // focused image if there is one.
  if ((state & BST_FOCUS) == 0 && !enabled) {
    index = has(kBtnImageDisabled) ? kBtnImageDisabled : kBtnImageNormal;
  } else if ((state & BST_FOCUS) != 0) {
    index = has(kBtnImageFocused) ? kBtnImageFocused : kBtnImageNormal;
  }
  return (state & kBtnHotBit) != 0 ? kBtnImageHot : index;
}

// Forwards a message from the hot button's procedure with the bitmap
// button's handling of check and push (without the repeat timer).
LRESULT btnSetCheckOrState(HWND window, UINT message, WPARAM wParam) {
  BUTTONRECORD* record = btnRecord(window);
  if (record == nullptr) return 0;
  return message == BM_SETCHECK ? OnSetCheck(window, record, wParam) : OnSetState(window, record, wParam, false);
}

LRESULT CALLBACK BmpButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return OnNcCreate(window, wParam, lParam);
  BUTTONRECORD* record = btnRecord(window);
  // Some messages arrive before WM_NCCREATE and after WM_DESTROY, when there is no record to work
  // on.
  if (record == nullptr) return CallBase(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      OnDestroy(window, record);
      return CallBase(window, message, wParam, lParam);
    case WM_MOVE:
      if (IsTransparent(window) && record->background != nullptr) RequestBackground(window, record, lParam);
      return 0;
    case WM_SIZE:
      if (IsTransparent(window)) OnSize(window, record);
      return 0;
    case WM_SETFOCUS: OnFocusChange(window, record, true); return 0;
    case WM_KILLFOCUS: OnFocusChange(window, record, false); return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_SETTEXT:
      OnSetText(window, record, lParam);
      // This only invalidates, so the repaint comes after DefWindowProcA has stored the new text,
      // which check box labels and group box captions are read from.
      RedrawWindow(window, nullptr, nullptr, kRedrawNow);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT: return OnPaint(window, record);
    // Reporting the background as erased keeps the system from filling it before each paint, which
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGING:
    // DefWindowProcA turns WM_WINDOWPOSCHANGED into the WM_MOVE and WM_SIZE that the cases above
    // depend on.
    case WM_WINDOWPOSCHANGED: return DefWindowProcA(window, message, wParam, lParam);
    // Leaving the proposed rectangle as it is makes the whole window client area, with no room for
    // a border.
    case WM_NCCALCSIZE: return 0;
    case WM_NCHITTEST: return OnHitTest(window, record, wParam, lParam);
    case BM_SETCHECK: return OnSetCheck(window, record, wParam);
    case BM_SETSTATE: return OnSetState(window, record, wParam, true);
    case BM_SETIMAGE: return OnSetImage(window, record, wParam, lParam);
    case WM_TIMER:
      if (!IsPushLike(window)) return 0;
      // While the button is held, each timer tick sends the parent one repeat notification;
      // OnSetState starts and stops the timer.
      SendMessageA(GetParent(window), WM_COMMAND, CommandParam(window, kBtnRepeatNotification),
                   reinterpret_cast<LPARAM>(window));
      return 1;
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE:
    case WM_QUERYUISTATE: return 0;
    // The window layer's question whether the tab walk may stop here.
    case WMX_CANTABSTOP: return ButtonType(window) != BS_GROUPBOX ? 1 : 0;
    case kBtnSetImageMessage: return OnPrivateSetImage(window, record, wParam, lParam);
    case kBtnRepeatIntervalMessage: return OnRepeatInterval(record, wParam);
    case kBtnDeleteImageMessage: return OnDeleteImage(record, wParam);
    default: return CallBase(window, message, wParam, lParam);
  }
}

ATOM RegisterButton(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  // The system class is the template: its cursor, style and other fields are kept unless replaced
  // below.
  if (!GetClassInfoExA(nullptr, "Button", &record)) return 0;
  gButtonWndProc = record.lpfnWndProc;
  // The base must clear both the system button's extra bytes and its four-byte state value, or the
  // words stored by this class would overwrite them. If the class had 8 extra bytes and the state
  // value ended at 4, the base would be 8 and 16 bytes would be reserved.
  gBtnExtraBase = std::max(record.cbWndExtra, kButtonStateValue + 4);
  record.cbWndExtra = gBtnExtraBase + 8;
  record.style |= CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  record.hInstance = instance;
  record.lpfnWndProc = BmpButtonProc;
  record.lpszClassName = "CGUIBMPButton";
  return RegisterClassExA(&record);
}
