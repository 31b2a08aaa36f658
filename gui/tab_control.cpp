/*
 * Implements a tab control whose tabs are drawn once into bitmaps, for the selected, normal and
 * disabled look, and copied to the screen on each paint. TabWndProc keeps a heap-allocated
 * _TABINFO in the window's extra bytes from WM_CREATE to WM_DESTROY and passes it to the message
 * handlers. Inserting a tab measures it, builds its bitmaps and shifts the tabs after it; painting
 * and hit testing then rely on the stored rectangles. A click notifies the parent before and after
 * the selection changes, while TCM_SETCURSEL changes it without notifying. Fonts, colours and the
 * fallback background come from the shared defaults.
 */
#include "tab_control.h"

#include <algorithm>
#include <new>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDI.h"
#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "ctt_main.h"
#include "dib.h"
#include "dib_lines.h"
#include "dib_copy.h"
#include "dib_display.h"

namespace {

// With CS_CLASSDC all windows of the class share one device context that keeps its settings
// between paints, so whatever a paint selects has to be put back.
constexpr UINT kTabClassStyle = CS_VREDRAW | CS_HREDRAW | CS_CLASSDC | CS_GLOBALCLASS;
// Room for the _TABINFO pointer at offset 0, which is four bytes wide in a 32-bit process.
constexpr int kTabExtraBytes = 4;
constexpr WORD kArrowCursor = 32512;
constexpr LRESULT kWholeWindowIsClient = 0x700;
// Used for a change of selection: the new tab is painted before the call returns.
constexpr UINT kRedrawNow = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW;
// Without RDW_UPDATENOW the painting waits for the next WM_PAINT, so several changes in a row can
// share one paint.
constexpr UINT kRedrawLater = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE;
constexpr std::uint32_t kCaptionKey = 0xFF00FF;
// The skin's tab colours: caption colours of the selected, normal and
// disabled tab.
constexpr int kSelectedCaption = 1;
constexpr int kNormalCaption = 0;
constexpr int kDisabledCaption = 2;

// Null before WM_CREATE has stored the state and again after OnDestroy, which lets callers use it
// to test whether the control still exists.
_TABINFO* InfoOf(HWND window) { return reinterpret_cast<_TABINFO*>(getWindowLongOffset(window, 0, 0)); }

// A field for which ccHoldsImageId answers true is not handed out as a bitmap; the caller gets
// null, as it does without defaults.
BITMAPINFOHEADER* SkinBackground(const CCDEFAULTDATA* defaults) {
  return defaults != nullptr && !ccHoldsImageId(defaults->tab.background) ? defaults->tab.background : nullptr;
}
BITMAPINFOHEADER* DefaultTabImage(const CCDEFAULTDATA* defaults) {
  if (defaults == nullptr || ccHoldsImageId(defaults->tab.states[0].images[0])) return nullptr;
  return defaults->tab.states[0].images[0];
}
COLORREF CaptionColour(const CCDEFAULTDATA* defaults, int state) {
  return defaults != nullptr ? defaults->tab.captionColours[state] : 0;
}

// The tab's image: the page background tiled over it, framed in the
// upper-left edge colour on the left and top and the lower-right one on the
// right.
BITMAPINFOHEADER* MakeTabImage(int width, int height, BITMAPINFOHEADER* background, const CCDEFAULTDATA* defaults) {
  BITMAPINFOHEADER* image = dibCreateWithColors(width, height, 24);
  if (image == nullptr) return nullptr;
  dibColorsToIndices(image);
  dibTileRectDib(image, background);
  const COLORREF upperLeft = defaults != nullptr ? defaults->outerLineColour : 0;
  const COLORREF lowerRight = defaults != nullptr ? defaults->innerLineColour : 0;
  const int w = width, h = height;
  // The right-hand line stands in column w - 2, which is 58 for a tab 60 wide. No line runs along
  // the bottom: PaintTabs adds it for the tabs that are not selected.
  dibDrawLine24(image, {0, h - 1}, {0, 0}, upperLeft);
  dibDrawLine24(image, {0, 0}, {w - 2, 0}, upperLeft);
  dibDrawLine24(image, {w - 2, 0}, {w - 2, h - 1}, lowerRight);
  dibDrawLine24(image, {w - 2, h - 1}, {w - 1, h - 1}, lowerRight);
  return image;
}

// The caption's extent in the caption font.
SIZE CaptionSize(HWND window, const char* text, const CCDEFAULTDATA* defaults) {
  SIZE size{};
  const HDC dc = GetDC(window);
  // The same font choice as in addTabCaption; if the two differed, captions would no longer fit
  // the tabs measured for them. Without a control font both use the one already in the context.
  const HGDIOBJ previous =
      defaults != nullptr && defaults->controlFont != nullptr ? SelectObject(dc, defaults->controlFont) : nullptr;
  cttBasicStringSize(&size, dc, text);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size;
}

// Evaluated at insertion and again at each paint, against the image list of that moment. Set the
// list before inserting image tabs, or they are measured as text tabs and drawn with icons later.
bool IsImageTab(const _TABINFO& info, const TCITEMA& item) {
  return (item.mask & TCIF_IMAGE) != 0 && info.imageList != nullptr;
}

RECT TabRect(HWND window, const _TABINFO& info, const TCITEMA& item, int left, const CCDEFAULTDATA* defaults) {
  if (IsImageTab(info, item)) {
    int width = 0, height = 0;
    ImageList_GetIconSize(info.imageList, &width, &height);
    return RECT{left, 0, left + width + kTabPadding, height + kTabPadding};
  }
  // A tab without text is measured as an empty string and still gets the padding.
  const SIZE caption = CaptionSize(window, item.pszText != nullptr ? item.pszText : "", defaults);
  return RECT{left, 0, left + caption.cx + kTabPadding, caption.cy + kTabPadding};
}

void MakeTabImages(HWND window, const _TABINFO& info, _TABITEM& tab, const CCDEFAULTDATA* defaults) {
  // Without a background the tab has a rectangle but no bitmaps, and PaintTabs counts its width as
  // 0.
  if (info.pageBackground == nullptr) return;
  tab.selectedImage = MakeTabImage(tab.rect.right - tab.rect.left, tab.rect.bottom - tab.rect.top,
                                   info.pageBackground, defaults);
  // The copies are taken before any caption is drawn, so each state starts from the same plain
  // frame and receives only its own caption colour.
  tab.normalImage = dibDuplicate(tab.selectedImage);
  tab.disabledImage = dibDuplicate(tab.selectedImage);
  // Image tabs keep three plain frames; PaintTabs draws the icon over them each time.
  if (IsImageTab(info, tab.item) || tab.item.pszText == nullptr) return;
  const char* text = tab.item.pszText;
  addTabCaption(window, text, tab.selectedImage, CaptionColour(defaults, kSelectedCaption), kCttNoShadow);
  addTabCaption(window, text, tab.normalImage, CaptionColour(defaults, kNormalCaption), kCttNoShadow);
  addTabCaption(window, text, tab.disabledImage, CaptionColour(defaults, kDisabledCaption),
                defaults != nullptr ? defaults->tab.captionShadowColour : kCttNoShadow);
}

// Lays the tabs from the index on out one after the other: a tab put in
// before others moves them along instead of covering them.
void ReflowFrom(_TABINFO& info, std::size_t index) {
  // Shifts each rectangle as a whole, keeping its width. With tabs at 0..50 and 50..120, a tab 40
  // wide put in at position 1 takes 50..90, and the old second tab moves to 90..160.
  for (std::size_t at = index; at < info.tabs.size(); ++at) {
    RECT& rect = info.tabs[at].rect;
    const LONG left = at == 0 ? 0 : info.tabs[at - 1].rect.right;
    Wyndle::OffsetRect(&rect, left - rect.left, 0);
  }
}

LRESULT InsertItem(HWND window, _TABINFO& info, WPARAM wParam, const TCITEMA* item) {
  const auto index = static_cast<INT_PTR>(wParam);
  if (item == nullptr || index < 0) return -1;
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  // An index past the end appends: 9 with three tabs becomes position 3. The number asked for is
  // still kept in insertionIndex.
  const std::size_t position = std::min(static_cast<std::size_t>(index), info.tabs.size());
  // While this is set OnPaint draws nothing, so a paint arriving in the middle of the insertion
  // does not use a half-built list. Both ways out below must clear it.
  info.inserting = 1;
  _TABITEM tab{};
  tab.insertionIndex = static_cast<std::int32_t>(index);
  tab.item = *item;
  const LONG left = position == 0 ? 0 : info.tabs[position - 1].rect.right;
  tab.rect = TabRect(window, info, tab.item, left, defaults);
  MakeTabImages(window, info, tab, defaults);
  tab.item.pszText = nullptr;  // the caller's text is not kept
  try {
    info.tabs.insert(info.tabs.begin() + static_cast<std::ptrdiff_t>(position), tab);
  } catch (const std::bad_alloc&) {
    // The bitmaps belong to the control only once the vector holds the tab; until then they have
    // to be freed here.
    for (BITMAPINFOHEADER* image : {tab.selectedImage, tab.normalImage, tab.disabledImage}) dibDelete(image);
    info.inserting = 0;
    return -1;
  }
  // The new tab's own rectangle is already in place, so only those after it move.
  ReflowFrom(info, position + 1);
  info.inserting = 0;
  return static_cast<LRESULT>(position);
}

BITMAPINFOHEADER* ShownImage(const _TABINFO& info, const _TABITEM& tab, int index) {
  // The selection is tested first, so a tab that is both current and disabled shows its selected
  // look.
  if (index == info.current) return tab.selectedImage;
  if (tab.disabled != 0 && tab.disabledImage != nullptr) return tab.disabledImage;
  return tab.normalImage;
}

void PaintTabs(HDC dc, const _TABINFO& info, int* x) {
  for (std::size_t at = 0; at < info.tabs.size(); ++at) {
    const _TABITEM& tab = info.tabs[at];
    BITMAPINFOHEADER* image = ShownImage(info, tab, static_cast<int>(at));
    // Sizes come from the bitmap, so a tab without one adds nothing to x. After the loop x has
    // grown by the width of all the bitmaps, and tab_Paint starts the rest of the page's top line
    // there.
    const int width = image != nullptr ? image->biWidth : 0, height = image != nullptr ? image->biHeight : 0;
    if (image != nullptr) dibDisplay(dc, tab.rect.left, tab.rect.top, width, height, 0, 0, image);
    if (IsImageTab(info, tab.item)) {
      ImageList_Draw(info.imageList, tab.item.iImage, dc, tab.rect.left + 6, tab.rect.top + 6, 0);
    }
    // The selected tab gets no bottom line, so it looks open towards the page below it.
    if (static_cast<int>(at) != info.current) {
      MoveToEx(dc, tab.rect.left, tab.rect.top + height - 1, nullptr);
      Wyndle::LineTo(dc, tab.rect.left + width, tab.rect.top + height - 1);
    }
    *x += width;
  }
}

// The area under the tabs, where the pages lie, tiled with the page
// background; its rectangle.
RECT TilePageArea(HWND window, HDC dc, const _TABINFO& info, const CCDEFAULTDATA* defaults) {
  RECT page{};
  GetClientRect(window, &page);
  // Reads the first tab, so callers must make sure there is one. With a client area of 300 by 200
  // and tabs 24 high the page is 0, 24, 300, 200.
  page.top += info.tabs.front().rect.bottom - info.tabs.front().rect.top;
  BITMAPINFOHEADER* background = info.pageBackground != nullptr ? info.pageBackground : SkinBackground(defaults);
  guiTileDCRect(dc, background, &page);
  return page;
}

// The pages erase nothing: a control on a page that asks for what lies
// behind it climbs to here and gets the page background.
LRESULT OnEraseBackground(HWND window, HDC dc, const _TABINFO& info) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  // Answering 0 tells the sender that nothing was erased.
  if (dc == nullptr || defaults == nullptr || info.tabs.empty()) return 0;
  TilePageArea(window, dc, info, defaults);
  return 1;
}

void tab_Paint(HWND window, HDC dc, const _TABINFO& info, const CCDEFAULTDATA* defaults) {
  const HPALETTE previousPalette = guiSelRealizeAppPalette(dc, nullptr, defaults->palette);
  // Gives the parent the chance to set the context's colours, as it would for a static control.
  // The brush it answers with is not used.
  SendMessageA(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  if (!info.tabs.empty()) {
    const RECT page = TilePageArea(window, dc, info, defaults);
    const HPEN upperLeft = CreatePen(PS_SOLID, 1, defaults->outerLineColour);
    const HGDIOBJ previousPen = SelectObject(dc, upperLeft);
    int x = 0;
    PaintTabs(dc, info, &x);
    MoveToEx(dc, 0, page.bottom - 1, nullptr);
    Wyndle::LineTo(dc, 0, page.top - 1);
    // True also when the current index is negative or past the end. In each of these cases no line
    // is needed from the left edge to the selected tab.
    const bool firstIsCurrent = info.current <= 0 || info.current >= static_cast<int>(info.tabs.size());
    // The top line stops at the selected tab. With tabs at 0..60, 60..130 and 130..190 and the
    // second one current, it runs from 0 to 60; PaintTabs underlines the third tab and the next
    // segment starts at 190.
    if (!firstIsCurrent) Wyndle::LineTo(dc, info.tabs[static_cast<std::size_t>(info.current)].rect.left, page.top - 1);
    MoveToEx(dc, x, page.top - 1, nullptr);
    Wyndle::LineTo(dc, page.right - 1, page.top - 1);
    const HPEN lowerRight = CreatePen(PS_SOLID, 1, defaults->innerLineColour);
    SelectObject(dc, lowerRight);
    // Continues from the upper right corner where the last LineTo ended; selecting another pen
    // does not move the current position.
    Wyndle::LineTo(dc, page.right - 1, page.bottom - 1);
    Wyndle::LineTo(dc, page.left, page.bottom - 1);
    // The old pen goes back first, because a pen still selected into a context must not be
    // deleted.
    SelectObject(dc, previousPen);
    DeleteObject(upperLeft);
    DeleteObject(lowerRight);
  }
  if (previousPalette != nullptr) SelectPalette(dc, previousPalette, FALSE);
}

// SendMessageA returns only after the parent has handled the notification, so the header may live
// on the stack. The parent can destroy the control during the call, so callers must check before
// touching its state again.
void Notify(HWND window, UINT code) {
  NMHDR header{window, static_cast<UINT_PTR>(GetWindowLongA(window, GWL_ID)), code};
  SendMessageA(GetParent(window), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT OnButtonDown(HWND window, _TABINFO& info, LPARAM lParam) {
  const POINT point{static_cast<LONG>(lParam & 0xFFFF), static_cast<LONG>((lParam >> 16) & 0xFFFF)};
  for (std::size_t at = 0; at < info.tabs.size(); ++at) {
    const _TABITEM& tab = info.tabs[at];
    // The current tab is passed over, so clicking it sends no notification and repaints nothing.
    if (static_cast<int>(at) == info.current || !Wyndle::PtInRect(&tab.rect, point)) continue;
    if (tab.disabled != 0) return 0;
    Notify(window, TCN_SELCHANGING);
    // The parent may have destroyed the control while it heard of it.
    if (InfoOf(window) != &info) return 0;
    // Set between the two notifications: a parent asking TCM_GETCURSEL gets the old tab during
    // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    info.current = static_cast<std::int32_t>(at);
    Notify(window, TCN_SELCHANGE);
    // The second notification can destroy the control as well, hence the repeated test. It
    // compares the pointer without reading through it.
    if (InfoOf(window) == &info) RedrawWindow(window, nullptr, nullptr, kRedrawNow);
    return 0;
  }
  return 0;
}

LRESULT OnAdjustRect(const _TABINFO& info, WPARAM larger, RECT* rect) {
  const CCDEFAULTDATA* defaults = pCCDefData;
  if (defaults == nullptr || rect == nullptr) return 0;
  const BITMAPINFOHEADER* first = info.tabs.empty() ? nullptr : info.tabs.front().selectedImage;
  // With no tab bitmap to measure, the skin's default image supplies the height, and failing that
  // the height is 0.
  if (first == nullptr) first = DefaultTabImage(defaults);
  const int h = first != nullptr ? first->biHeight : 0, m = info.pageMargin;
  // From window to page: with h 24 and m 4, the rectangle 0, 0, 300, 200 becomes 4, 28, 296, 196.
  // The other branch is the exact inverse.
  if (larger == 0) *rect = RECT{rect->left + m, rect->top + h, rect->right - m, rect->bottom - m};
  else *rect = RECT{rect->left - m, rect->top - h, rect->right + m, rect->bottom + m};
  return 0;
}

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  auto* info = new (std::nothrow) _TABINFO{};
  // Answering -1 to WM_CREATE makes the window's creation fail, so no control is left without a
  // state.
  if (info == nullptr) return -1;
  info->window = window;
  info->pageMargin = kTabPageMargin;
  info->pageBackground = SkinBackground(ccGetDefaultData());
  setWindowLongOffset(window, 0, 0, reinterpret_cast<LONG_PTR>(info));
  return DefWindowProcA(window, WM_CREATE, wParam, lParam);
}

void OnDestroy(HWND window, _TABINFO* info) {
  // Only the tab bitmaps are freed. The page background and the image list came from outside and
  // are left to their owners.
  for (_TABITEM& tab : info->tabs) {
    for (BITMAPINFOHEADER* image : {tab.selectedImage, tab.normalImage, tab.disabledImage}) dibDelete(image);
  }
  delete info;
  // Clearing the slot makes InfoOf answer null, which is how OnButtonDown notices the end and how
  // later messages avoid the freed state.
  setWindowLongOffset(window, 0, 0, 0);
}

LRESULT OnPaint(HWND window, const _TABINFO& info) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  // BeginPaint and EndPaint run even when nothing is drawn; without them the area would stay
  // invalid and WM_PAINT would keep coming.
  if (info.inserting == 0 && defaults != nullptr) tab_Paint(window, dc, info, defaults);
  EndPaint(window, &paint);
  return 0;
}

}  // namespace

int addTabCaption(HWND window, const char* text, BITMAPINFOHEADER* image, COLORREF colour, COLORREF secondColour) {
  if (image == nullptr || text == nullptr) return 0;
  // Rounds the depth up to whole bytes: 1 gives 8, 15 gives 16 and 24 stays 24.
  const int depth = (image->biBitCount + 7) / 8 * 8;
  BITMAPINFOHEADER* scratch = dibCreateWithColors(image->biWidth, image->biHeight, depth);
  if (scratch == nullptr) return 0;
  if (depth == 8 && image->biBitCount == 8) dibCopyPalette(scratch, image);
  // The mask drops the top byte of the COLORREF, which holds flags and not a colour component.
  dibFillWithColor(scratch, colour & 0xFFFFFF);
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  const HDC dc = GetDC(window);
  const HGDIOBJ previous =
      defaults != nullptr && defaults->controlFont != nullptr ? SelectObject(dc, defaults->controlFont) : nullptr;
  // This is a global switch, so the old value is saved and put back below; do not add a return in
  // between.
  const std::int32_t blend = gBlendBlit;
  gBlendBlit = 1;
  BITMAPINFOHEADER* caption = cttBasicString(dc, text, scratch, colour, secondColour, 1);
  if (caption != nullptr) {
    // Centres the caption, but never starts left of the image: 80 wide with a caption of 30 gives
    // 25, while a caption of 90 would give -5 and is moved to 0.
    const int x = std::max(0, image->biWidth / 2 - caption->biWidth / 2);
    const int y = std::max(0, image->biHeight / 2 - caption->biHeight / 2);
    dibTransCopyDIB(image, caption, x, y, 0, 0, caption->biWidth, caption->biHeight, kCaptionKey);
  }
  gBlendBlit = blend;
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(window, dc);
  dibDelete(caption);
  dibDelete(scratch);
  return caption != nullptr ? 1 : 0;
}

bool tabItemRect(HWND window, int index, RECT* rect) {
  const _TABINFO* info = InfoOf(window);
  // On failure the caller's rectangle is left untouched.
  if (info == nullptr || rect == nullptr || index < 0 || index >= static_cast<int>(info->tabs.size())) return false;
  *rect = info->tabs[static_cast<std::size_t>(index)].rect;
  return true;
}

LRESULT CALLBACK TabWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the state is looked up, because this message creates it.
  if (message == WM_CREATE) return OnCreate(window, wParam, lParam);
  _TABINFO* info = InfoOf(window);
  if (info == nullptr) {
    // Without a state the control's own messages answer 0.
    const bool own = (message >= TCM_FIRST && message <= TCM_FIRST + 0xFF) || message == kTabSetBackground ||
                     message == kTabEnableItem || message == WM_PAINT;
    // Marks the window as painted, or Windows would send WM_PAINT again and again.
    if (message == WM_PAINT) ValidateRect(window, nullptr);
    return own ? 0 : DefWindowProcA(window, message, wParam, lParam);
  }
  switch (message) {
    // The state is gone after this call. The break leads to DefWindowProcA, and nothing on that
    // path may use info.
    case WM_DESTROY: OnDestroy(window, info); break;
    case WM_PAINT: return OnPaint(window, *info);
    case WM_ERASEBKGND: return OnEraseBackground(window, reinterpret_cast<HDC>(wParam), *info);
    // The proposed rectangle is left as it is, so the client area covers the whole window and
    // there is no border to draw.
    case WM_NCCALCSIZE: return wParam != 0 ? kWholeWindowIsClient : 0;
    case WM_NCPAINT: return 0;
    case WM_LBUTTONDOWN: return OnButtonDown(window, *info, lParam);
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(info->imageList);
    case TCM_SETIMAGELIST: {
      const HIMAGELIST previous = info->imageList;
      // The control only borrows the list: the old one is returned to the caller and never
      // destroyed here.
      info->imageList = reinterpret_cast<HIMAGELIST>(lParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_INSERTITEMA: return InsertItem(window, *info, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_GETCURSEL: return info->current;
    case TCM_SETCURSEL:
      // The index is unsigned, so -1 fails the range test and cannot clear the selection. A
      // refused index changes nothing, and the answer is the selection now in force.
      if (wParam < info->tabs.size() && info->tabs[wParam].disabled == 0) {
        info->current = static_cast<std::int32_t>(wParam);
        RedrawWindow(window, nullptr, nullptr, kRedrawNow);
      }
      return info->current;
    case TCM_ADJUSTRECT: return OnAdjustRect(*info, wParam, reinterpret_cast<RECT*>(lParam));
    case TCM_REMOVEIMAGE:
      if (info->imageList != nullptr) ImageList_Remove(info->imageList, static_cast<int>(wParam));
      return 0;
    case kTabSetBackground:
      // Only the pointer is kept and every later paint reads it, so the bitmap must outlive its
      // use here. Tabs already inserted keep the background they were built with.
      info->pageBackground =
          lParam != 0 ? reinterpret_cast<BITMAPINFOHEADER*>(lParam) : SkinBackground(ccGetDefaultData());
      break;
    case kTabEnableItem:
      if (wParam < info->tabs.size()) {
        // The message carries an enable flag and the field a disable flag, so the value is turned
        // round: lParam 0 disables the tab.
        info->tabs[wParam].disabled = lParam == 0 ? 1 : 0;
        RedrawWindow(window, nullptr, nullptr, kRedrawLater);
      }
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterTabWnd(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  record.style = kTabClassStyle;
  record.lpfnWndProc = TabWndProc;
  record.cbWndExtra = kTabExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kArrowCursor));
  // With a null brush the default erasing paints nothing; the background is left to
  // OnEraseBackground and tab_Paint.
  record.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  record.lpszClassName = "CGUITabWnd";
  return RegisterClassExA(&record);
}
