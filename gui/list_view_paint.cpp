// "CGUIListViewWnd": painting the rows column by column and the header
// items, asking the parent for what the list does not hold, the header's
// subclass, keys and mouse presses, hit testing and the non-client area.
#include <algorithm>
#include <climits>
#include <cstring>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "list_view.h"

namespace {

constexpr UINT kNcLButtonUp = 0xA2;
constexpr WPARAM kKeyMenu = 0xF100;
constexpr LRESULT kWantArrows = 1;
constexpr WPARAM kCommandKey = 0x20;
constexpr LONG kSkinnedBorderMark = 0x800;
// Vertical centring works for single-line text only, so the two flags belong together. Without
// prefix handling an ampersand in an item's text is drawn as itself.
constexpr UINT kSmartTextFormat = DT_VCENTER | DT_SINGLELINE | 0x800 /* DT_NOPREFIX */;
// One less than the size of the cell buffer, which leaves room for the terminator.
constexpr int kDispInfoTextMax = 499;
constexpr int kHeaderTextMax = 299;
constexpr int kDefaultImageColumn = 10;
constexpr int kDefaultImageHeight = 16;

using listview::IsOwnerData;
using listview::IsSingle;
using listview::ValidItem;

// Each notification can run parent code that destroys the list. The state pointer is compared as
// well as the handle, since a valid handle alone does not prove the same state. The pointer is not
// dereferenced, so it may already be stale.
bool Alive(HWND window, const _CCLVINFO* info) { return IsWindow(window) && listview::StateOf(window) == info; }

// The list view's colours in the control defaults' list block.
struct Colours {
  COLORREF background, selectedBackground, text, selectedText, dropText;
  COLORREF headerFace, headerHighlight, headerInner, headerShadow, headerBackground, headerText;
};

Colours ColoursOf(const CCDEFAULTDATA* defaults) {
  if (defaults == nullptr) {
    // Used when the window has no control defaults; the values follow the field order of Colours,
    // as do those below.
    return {0xFFFFFF, 0xB5D5FF, 0, 0x2010101, 0x2787672, 0xDCDCDC, 0xFFFFFF, 0xDCDCDC, 0xB2B2B2, 0xDCDCDC, 0};
  }
  const tag_CCLISTDATA& list = defaults->list;
  // Some roles share a slot: header face, inner edge and header background are one colour, and
  // header text equals row text.
  return {list.colours[0],      list.colours[2], list.colours[3], list.colours[1],
          list.colours[5],      list.colours[4], defaults->listViewColours[0], list.colours[4],
          list.moreColours[2],  list.colours[4], list.colours[3]};
}

// Does nothing without a palette. PaintRow and DrawHeaderItem call it after SaveDC, so what it
// selects into the DC is undone by their RestoreDC.
void RealizeSkinPalette(HDC dc, const CCDEFAULTDATA* defaults) {
  if (defaults != nullptr && defaults->palette != nullptr) guiSelRealizeAppPalette(dc, nullptr, defaults->palette);
}

// Handed by Paint through the row layout to PaintRow. It lives on Paint's stack, so it is valid
// just for the duration of that paint call.
struct PaintContext {
  _CCLVINFO* info;
  const CCDEFAULTDATA* defaults;
};

// Serves as the step for an indent level as well as for an image, so indented rows line up with
// rows that have images.
int ImageColumnWidth(const _CCLVINFO& info) {
  int width = 0;
  int height = 0;
  if (info.himlSmall == nullptr || ImageList_GetIconSize(info.himlSmall, &width, &height) == 0) {
    return kDefaultImageColumn;
  }
  return width;
}

int ImageHeight(HIMAGELIST list) {
  int width = 0;
  int height = 0;
  return ImageList_GetIconSize(list, &width, &height) != 0 ? height : kDefaultImageHeight;
}

int Margin(const _CCLVINFO& info) {
  // Without a margin of its own the list uses four average characters of the system font: a base
  // width of 8 pixels gives 32.
  return info.cxMargin != 0 ? info.cxMargin : 4 * static_cast<int>(GetDialogBaseUnits() & 0xFFFF);
}

// Draws one line: position 0 always left, others by the header item's
// format, and left with an ellipsis when the text does not fit (only then:
// a text that fits keeps its alignment whatever the ellipsis would do).
void LV_SmartDrawText(HDC dc, const char* text, const RECT& rect, int position, const HDITEMA* item) {
  UINT align = 0;
  // Position is the caller's column number; 0 skips this block, so its alignment bits stay left.
  if (position != 0 && item != nullptr && (item->mask & HDI_FORMAT) != 0) {
    if ((item->fmt & HDF_CENTER) != 0) align = DT_CENTER;
    else if ((item->fmt & HDF_RIGHT) != 0) align = DT_RIGHT;
  }
  RECT measured = rect;
  DrawTextA(dc, text, -1, &measured, kSmartTextFormat | align | DT_CALCRECT);
  // DT_CALCRECT moves the right edge to where the text ends. In a box from 10 to 60 a text 70 wide
  // ends at 80, so it is drawn from the left with an ellipsis.
  const bool tooWide = measured.right > rect.right;
  RECT box = rect;
  DrawTextA(dc, text, -1, &box, kSmartTextFormat | (tooWide ? DT_END_ELLIPSIS : align));
}

// ---- One cell's data --------------------------------------------------------------

struct CellData {
  LVITEMA item{};
  char buffer[kDispInfoTextMax + 1] = {};
};

// Copies the parent's answer; a missing or unterminated text becomes the
// part of the buffer that fits.
void TakeAnsweredText(CellData& cell, const char* answered) {
  // The callback marker is no text either; reading through it would fault, so it counts as empty.
  if (answered == nullptr || answered == LPSTR_TEXTCALLBACKA) {
    cell.buffer[0] = '\0';
  } else if (answered != cell.buffer) {
    const std::size_t length = strnlen(answered, kDispInfoTextMax);
    // The answer may point into the middle of the same buffer, so the ranges can overlap and
    // memcpy would not do.
    std::memmove(cell.buffer, answered, length);
    cell.buffer[length] = '\0';
  }
  // Covers a parent that filled the buffer directly and left out the terminator.
  cell.buffer[kDispInfoTextMax] = '\0';
  cell.item.pszText = cell.buffer;
}

// The parent may write into the cell's buffer or point pszText at its own text; TakeAnsweredText
// handles both. The list may be gone on return, so callers test Alive before using its state.
NMLVDISPINFOA AskParent(HWND window, int row, int subItem, UINT mask, CellData& cell) {
  NMLVDISPINFOA request{};
  request.item.mask = mask;
  request.item.iItem = row;
  request.item.iSubItem = subItem;
  request.item.pszText = cell.buffer;
  request.item.cchTextMax = kDispInfoTextMax;
  listview::Notify(window, request.hdr, LVN_GETDISPINFOA);
  return request;
}

// The cell's data, or false when the list went away or the item did while
// the parent was asked.
bool CellOf(HWND window, _CCLVINFO& info, int row, int subItem, bool wantImage, CellData& cell) {
  // An owner-data list stores no records, so the parent is asked again for each cell on each
  // paint.
  if (IsOwnerData(info)) {
    UINT mask = LVIF_TEXT | LVIF_STATE | LVIF_INDENT | (wantImage ? LVIF_IMAGE : 0);
    NMLVDISPINFOA answer = AskParent(window, row, subItem, mask, cell);
    if (!Alive(window, &info)) return false;
    cell.item = answer.item;
    // Keeps only fields that were both asked for and answered, so unrequested bits in the parent's
    // reply have no effect.
    cell.item.mask &= mask;
    if ((cell.item.mask & LVIF_TEXT) != 0) TakeAnsweredText(cell, answer.item.pszText);
    return true;
  }
  const LVITEMA* records = info.pItems[row].records;
  // A column may show a sub-item without a record. The cell then stays empty with a zero mask, and
  // true is returned because the list is still there.
  if (subItem < 0 || subItem > info.iMaxSubItem) return true;
  // Works on a copy, so a callback answer leaves the stored record alone unless the parent asks
  // for it to be kept.
  cell.item = records[subItem];
  UINT asked = 0;
  if (cell.item.pszText == LPSTR_TEXTCALLBACKA) asked |= LVIF_TEXT;
  if ((cell.item.mask & LVIF_IMAGE) != 0 && cell.item.iImage == I_IMAGECALLBACK) asked |= LVIF_IMAGE;
  if (asked != 0) {
    NMLVDISPINFOA answer = AskParent(window, row, subItem, asked, cell);
    // The parent may have deleted the item or the list while answering. The records pointer taken
    // above may be stale too, so the record is looked up again below.
    if (!Alive(window, &info) || !ValidItem(info, row) || subItem > info.iMaxSubItem) return false;
    LVITEMA& record = info.pItems[row].records[subItem];
    if ((asked & LVIF_TEXT) != 0) TakeAnsweredText(cell, answer.item.pszText);
    if ((asked & LVIF_IMAGE) != 0) cell.item.iImage = answer.item.iImage;
    // With this flag the parent wants its answer stored, so that it need not be asked next time.
    // The image is written first, while the record is known to be current; the text goes through
    // the list's own message.
    if ((answer.item.mask & LVIF_DI_SETITEM) != 0) {
      if ((asked & LVIF_IMAGE) != 0) record.iImage = answer.item.iImage;
      if ((asked & LVIF_TEXT) != 0) {
        LVITEMA text{};
        text.iSubItem = subItem;
        text.pszText = cell.buffer;
        SendMessageA(window, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text));
      }
    }
  } else if (cell.item.pszText != nullptr) {
    // Stored text is cut to 499 characters and drawn from the cell's buffer.
    const std::size_t length = strnlen(cell.item.pszText, kDispInfoTextMax);
    std::memcpy(cell.buffer, cell.item.pszText, length);
    cell.buffer[length] = '\0';
    cell.item.pszText = cell.buffer;
  }
  return true;
}

UINT CellState(const LVITEMA& item, UINT bits) {
  // A state bit counts only when the item has a state and its stateMask covers the bit: state
  // 0x2002 with stateMask 0xF000 yields 0x2000 for the state image bits.
  return (item.mask & LVIF_STATE) != 0 ? item.state & item.stateMask & bits : 0;
}

// ---- One row ------------------------------------------------------------------------

void DrawImage(HIMAGELIST list, int image, HDC dc, int& x, const RECT& cell, UINT style, int step) {
  // Centres the image vertically: a cell from 20 to 40 and an image 16 high give (60 - 16) / 2 =
  // 22. The sum is 64-bit so that large coordinates do not overflow.
  const int y = static_cast<int>((std::int64_t{cell.top} + cell.bottom - ImageHeight(list)) / 2);
  // x moves only past an image that was really drawn, so a failed one leaves no gap before the
  // text.
  if (ImageList_Draw(list, image, dc, x, y, style) != 0) x += step;
}

// Returns false when the list went away while the parent was asked.
bool PaintCell(HWND window, _CCLVINFO& info, HDC dc, int row, int position, const HDITEMA& header,
               const _COLINFO* column, const RECT& cellRect) {
  // A header item without a record shows the sub-item that equals its display position.
  const int subItem = column != nullptr ? listview::ColumnSubItem(*column) : position;
  const bool columnImages = column != nullptr && (column->fmt & LVCFMT_IMAGE) != 0;
  CellData cell;
  if (!CellOf(window, info, row, subItem, columnImages, cell)) return false;
  const int margin = Margin(info);
  RECT text{cellRect.left + margin, cellRect.top, cellRect.right - margin, cellRect.bottom};
  const int step = ImageColumnWidth(info);
  int x = text.left;
  const LVITEMA& data = cell.item;
  // Indent, state image and small image each push x to the right, and the text starts where they
  // end. An indent of 2 with images 16 wide adds 32. The clamp ignores negative values and bounds
  // the product.
  if (subItem == 0 && (data.mask & LVIF_INDENT) != 0) x += step * std::clamp(data.iIndent, 0, 1000);
  if (subItem == 0 || (info.dwFlags & kLVFlagSubItemImages) != 0) {
    const UINT stateImage = CellState(data, LVIS_STATEIMAGEMASK);
    if (info.himlState != nullptr && stateImage != 0) {
      // The state image number sits in bits 12 to 15, so 0x3000 selects image 3. Zero means no
      // state image, hence the test above.
      DrawImage(info.himlState, static_cast<int>((data.state >> 12) & 15), dc, x, cellRect, 0, step);
    }
    // Negative numbers are markers such as the callback value, not images. The overlay bits have
    // the same place in the item state as in the image list's draw style, so they are passed on
    // unshifted.
    if (info.himlSmall != nullptr && (data.mask & LVIF_IMAGE) != 0 && data.iImage >= 0) {
      DrawImage(info.himlSmall, data.iImage, dc, x, cellRect, CellState(data, LVIS_OVERLAYMASK), step);
    }
  }
  if ((data.mask & LVIF_TEXT) != 0 && data.pszText != nullptr) {
    RECT from = text;
    // When indent and images use up the whole cell, the text box becomes empty instead of
    // inverted.
    from.left = std::min(x, static_cast<int>(text.right));
    LV_SmartDrawText(dc, data.pszText, from, position, &header);
  }
  return true;
}

// Because the answer depends on the focus, FocusChanged has to redraw the selected rows.
bool ShowsSelected(HWND window, const _CCLVINFO& info, int row) {
  return listview::IsSelected(info, row) &&
         (GetFocus() == window || (info.dwStyle & LVS_SHOWSELALWAYS) != 0);
}

// Fills the whole row before its cells are drawn transparently over it, and leaves the text colour
// in the DC for them. A row without an item gets the plain background. The drop colour wins over
// the selected text colour.
void FillRow(HDC dc, const _CCLVINFO& info, HWND window, int row, const RECT& rect, const Colours& colours) {
  const bool item = ValidItem(info, row);
  const bool selected = item && ShowsSelected(window, info, row);
  COLORREF background = selected ? colours.selectedBackground : colours.background;
  COLORREF text = selected ? colours.selectedText : colours.text;
  if (item && listview::EffectiveState(info, row, LVIS_DROPHILITED) != 0) text = colours.dropText;
  guiFillRectUsingColorref(dc, &rect, background);
  SetTextColor(dc, text);
}

// Returns false when the list went away while the parent was asked.
bool PaintColumns(HWND window, _CCLVINFO& info, HDC dc, int row, const RECT& rowRect) {
  const int count = info.hwndHeader != nullptr ? static_cast<int>(SendMessageA(info.hwndHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
  std::int64_t x = rowRect.left;
  for (int position = 0; position < count; ++position) {
    HDITEMA header{};
    _COLINFO* column = nullptr;
    // Stops at the first column that cannot be read. The result is still true, since the list
    // itself is alive.
    if (listview::LV_GetColumnByOrder(info, position, &header, &column) != 0) break;
    const bool hasWidth = (header.mask & HDI_WIDTH) != 0;
    // A column without a width takes the rest of the row, and x then stays where it is.
    const std::int64_t right = hasWidth ? x + header.cxy : rowRect.right;
    const RECT cell{static_cast<LONG>(std::clamp<std::int64_t>(x, INT_MIN, INT_MAX)), rowRect.top,
                    static_cast<LONG>(std::clamp<std::int64_t>(right, INT_MIN, INT_MAX)), rowRect.bottom};
    // Drawing stays inside the cell's text rectangle.
    const int margin = Margin(info);
    // The DC is saved per cell because clip regions would otherwise carry over and cut off the
    // next column.
    const int saved = SaveDC(dc);
    // With a cell from 0 to 20 and a margin of 32 both edges become 32, an empty region, so
    // nothing is drawn in a column narrower than its margins.
    const HRGN clip = CreateRectRgn(cell.left + margin, cell.top, std::max(cell.left + margin, cell.right - margin),
                                    cell.bottom);
    SelectObject(dc, clip);
    const bool alive = PaintCell(window, info, dc, row, position, header, column, cell);
    RestoreDC(dc, saved);
    DeleteObject(clip);
    // Checked after the DC and the region have been put back, so leaving early leaks neither.
    if (!alive || !ValidItem(info, row)) return false;
    if (hasWidth) x = right;
  }
  return true;
}

LRESULT PaintRow(tagPAINTLLITEMSTRUCT* paint) {
  // The context comes from Paint; LV_PaintItem has already refused a missing one.
  const auto& context = *static_cast<const PaintContext*>(paint->context);
  _CCLVINFO& info = *context.info;
  const HWND window = info.ll.hwnd;
  const int row = paint->index;
  if (row < 0 || (info.dwStyle & LVS_TYPEMASK) != LVS_REPORT) return 0;
  const HDC dc = paint->hdc;
  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  RealizeSkinPalette(dc, context.defaults);
  const Colours colours = ColoursOf(context.defaults);
  FillRow(dc, info, window, row, paint->rcItem, colours);
  bool alive = true;
  if (ValidItem(info, row)) {
    if (IsOwnerData(info)) {
      // Announces the row before its cells are requested, so the parent can fetch it in one go.
      // The handler may shorten or destroy the list, hence the check that follows.
      NMLVCACHEHINT hint{};
      hint.iFrom = hint.iTo = row;
      listview::Notify(window, hint.hdr, LVN_ODCACHEHINT);
      alive = Alive(window, &info) && ValidItem(info, row);
    }
    if (alive) alive = PaintColumns(window, info, dc, row, paint->rcItem);
    // Drawn last so that no cell covers it. DrawFocusRect inverts pixels, and a second call on the
    // same place would erase it; the fill at the start of each row paint prevents that.
    if (alive && row == info.iFocus && GetFocus() == window) {
      RECT focus = paint->rcItem;
      InflateRect(&focus, -1, -1);
      DrawFocusRect(dc, &focus);
    }
  }
  if (IsWindow(window)) RestoreDC(dc, saved);
  return 0;
}

void Paint(HWND window, _CCLVINFO& info) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  if (!IsRectEmpty(&paint.rcPaint)) {
    if (const HWND parent = GetParent(window)) {
      // Gives the parent a chance to adjust the DC; the brush it returns is not used.
      SendMessageA(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    }
    if (!Alive(window, &info)) return;
    // PaintInputMessage answers 1 to WM_ERASEBKGND, so BeginPaint normally leaves fErase zero and
    // the rows are painted here.
    if (paint.fErase == 0) {
      PaintContext context{&info, static_cast<const CCDEFAULTDATA*>(cguiDataFromProcessId(window, kCguiControlData))};
      LL_PaintRect2(&info.ll, dc, &paint.rcPaint, &context, 1, 1);
    } else {
      SetBkMode(dc, OPAQUE);
    }
  }
  if (IsWindow(window)) EndPaint(window, &paint);
}

// ---- Header items ----------------------------------------------------------------------

void Line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ old = SelectObject(dc, pen);
  auto at = points.begin();
  MoveToEx(dc, at->x, at->y, nullptr);
  for (++at; at != points.end(); ++at) Wyndle::LineTo(dc, at->x, at->y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Pressed puts the shadow on the top and left and the highlight on the bottom and right; released
// is the reverse. Lines meet at the corners, so the later one wins there and the order of calls
// shows.
void DrawHeaderEdges(HDC dc, const RECT& r, bool pressed, const Colours& colours) {
  const LONG l = r.left, t = r.top, rt = r.right, b = r.bottom;
  if (pressed) {
    Line(dc, colours.headerHighlight, {{l + 1, b - 1}, {rt, b - 1}});
    Line(dc, colours.headerHighlight, {{rt - 1, t}, {rt - 1, b}});
    Line(dc, colours.headerShadow, {{l, t}, {rt, t}});
    Line(dc, colours.headerShadow, {{l, t}, {l, b}});
    Line(dc, colours.headerInner, {{l + 1, t + 1}, {rt - 1, t + 1}});
    Line(dc, colours.headerInner, {{l + 1, t + 1}, {l + 1, b - 1}});
  } else {
    Line(dc, colours.headerHighlight, {{l, b - 2}, {l, t}, {rt - 1, t}});
    Line(dc, colours.headerShadow, {{rt - 1, t}, {rt - 1, b}});
    Line(dc, colours.headerShadow, {{l, b - 1}, {rt, b - 1}});
    Line(dc, colours.headerInner, {{rt - 2, t + 1}, {rt - 2, b - 2}, {l, b - 2}});
  }
}

LRESULT DrawHeaderItem(const _CCLVINFO& info, const DRAWITEMSTRUCT* draw) {
  // Owner-draw requests from any other control answer 0, meaning not drawn.
  if (draw == nullptr || draw->hwndItem != info.hwndHeader || info.hwndHeader == nullptr) return 0;
  const HDC dc = draw->hDC;
  const int saved = SaveDC(dc);
  const auto* defaults = static_cast<const CCDEFAULTDATA*>(cguiDataFromProcessId(info.ll.hwnd, kCguiControlData));
  const Colours colours = ColoursOf(defaults);
  RealizeSkinPalette(dc, defaults);
  guiFillRectUsingColorref(dc, &draw->rcItem, colours.headerFace);
  SetBkColor(dc, colours.headerFace);
  char text[kHeaderTextMax + 1] = {};
  HDITEMA item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = text;
  item.cchTextMax = kHeaderTextMax;
  SendMessageA(info.hwndHeader, HDM_GETITEMA, draw->itemID, reinterpret_cast<LPARAM>(&item));
  // Guarantees an end even if the header filled the buffer completely.
  text[kHeaderTextMax] = '\0';
  const bool pressed = draw->itemState == ODS_SELECTED;
  RECT box = draw->rcItem;
  InflateRect(&box, -1, -1);
  // Moves the caption by one pixel right and down while pressed. For an item of 0,0,100,20 the box
  // is 2,2,99,19 pressed and 1,1,98,18 released, before the margins.
  if (pressed) {
    box.left += 1;
    box.top += 1;
  } else {
    box.right -= 1;
    box.bottom -= 1;
  }
  const int margin = Margin(info);
  box.left += margin;
  box.right -= margin;
  SetTextColor(dc, colours.headerText);
  SetBkMode(dc, TRANSPARENT);
  LV_SmartDrawText(dc, item.pszText != nullptr ? item.pszText : "", box, static_cast<int>(draw->itemID), &item);
  DrawHeaderEdges(dc, draw->rcItem, pressed, colours);
  RestoreDC(dc, saved);
  return 1;
}

// ---- Keys --------------------------------------------------------------------------------

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// The key's target row; -1 for keys that do not move.
std::int64_t KeyTarget(const _CCLVINFO& info, UINT key) {
  // Computed in 64 bits because the focus plus a page could pass the int range; LV_KeyDown clamps
  // the result to the items.
  const std::int64_t focus = info.iFocus;
  const int page = LL_GetWholeVisibleCount(&info.ll);
  switch (key) {
    case VK_SPACE: return focus;
    // A page overlaps by one row: from focus 20 with 10 whole rows visible, Page Up gives 11 and
    // Page Down 29. Without a focus the move starts at row 0.
    case VK_PRIOR: return focus < 0 ? 0 : focus - page + 1;
    case VK_NEXT: return focus < 0 ? 0 : focus + page - 1;
    case VK_END: return std::int64_t{info.nItems} - 1;
    case VK_HOME: return 0;
    case VK_UP: return focus < 0 ? 0 : focus - 1;
    case VK_DOWN: return focus < 0 ? 0 : focus + 1;
    // The mark for other keys is -2, because -1 is a possible target: Up from row 0 gives -1,
    // which is later clamped to 0.
    default: return -2;
  }
}

// Selects first..last and clears every other item.
void SelectOnlyBand(HWND window, _CCLVINFO& info, int first, int last, POINT point) {
  // The mark may lie on either side of the target, so the ends are put in order first. For rows 3
  // to 5 of 10 it selects 3..5, then clears 0..2 and 6..9.
  if (first > last) std::swap(first, last);
  listview::LV_SetBlockSelection(window, info, first, last, point, true);
  // Changing a selection can notify the parent, so the list is checked between the steps, and
  // nItems is read again for the last one.
  if (!Alive(window, &info)) return;
  if (first > 0) listview::LV_SetBlockSelection(window, info, 0, first - 1, point, false);
  if (!Alive(window, &info)) return;
  if (last + 1 < info.nItems) listview::LV_SetBlockSelection(window, info, last + 1, info.nItems - 1, point, false);
}

void SelectOnly(HWND window, _CCLVINFO& info, int row, POINT point) { SelectOnlyBand(window, info, row, row, point); }

LRESULT LV_KeyDown(HWND window, _CCLVINFO& info, UINT key) {
  NMLVKEYDOWN press{};
  press.wVKey = static_cast<WORD>(key);
  // The parent hears of each key before the list acts on it, including keys that move nothing.
  listview::Notify(window, press.hdr, LVN_KEYDOWN);
  if (!Alive(window, &info)) return 0;
  const std::int64_t wanted = KeyTarget(info, key);
  if (wanted == -2 || info.nItems <= 0) return 0;
  const int target = static_cast<int>(std::clamp<std::int64_t>(wanted, 0, info.nItems - 1));
  const POINT none{0, 0};
  // The row is scrolled into view first, then given the focus. The focus change can run parent
  // code, so both list and row are checked afterwards.
  LL_EnsureVisible(&info.ll, target, 0, nullptr);
  listview::LV_FocusItem(window, info, target, none);
  if (!Alive(window, &info) || !ValidItem(info, target)) return 0;
  if (IsSingle(info)) {
    listview::LV_SetSingleSelection(window, info, target, none);
  } else if (KeyHeld(VK_SHIFT) && info.iMark >= 0) {
    SelectOnlyBand(window, info, info.iMark, target, none);
  } else if (KeyHeld(VK_CONTROL)) {
    if (key == VK_SPACE) listview::LV_ToggleSelection(window, info, target, none);
  } else if (key == VK_SPACE) {
    SelectOnly(window, info, target, none);
  } else {
    // A plain move sets a new mark, from which the next Shift selection starts.
    info.iMark = target;
    SelectOnly(window, info, target, none);
  }
  // Painted at once, so that a held key shows each step instead of waiting for the queue to empty.
  if (Alive(window, &info)) UpdateWindow(window);
  return 0;
}

// ---- Mouse ---------------------------------------------------------------------------------

POINT PointOf(LPARAM lParam) { return {static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)}; }

// The row under the point and the point in content coordinates; -1 outside
// the arena or where the layout has no row.
int RowAt(const _CCLVINFO& info, POINT point, POINT* content) {
  int outside = 0;
  const int row = LL_ItemFromPoint3(&info.ll, &point, &outside, content);
  // A row that is not -1 can still lie beyond the last item, so callers also test ValidItem.
  return outside != 0 ? -1 : row;
}

// Callers choose which mouse bit stands for Control. Alt has no bit in the mouse message, so its
// key state is read instead.
UINT KeyFlags(WPARAM keys, WPARAM controlBit) {
  UINT flags = 0;
  if (KeyHeld(VK_MENU)) flags |= LVKF_ALT;
  if ((keys & controlBit) != 0) flags |= LVKF_CONTROL;
  if ((keys & MK_SHIFT) != 0) flags |= LVKF_SHIFT;
  return flags;
}

void NotifyClick(HWND window, const _CCLVINFO& info, UINT code, int row, POINT point, POINT content, UINT flags) {
  NMITEMACTIVATE click{};
  click.iItem = row;
  // Reports the display position of the column under the point, or -1 to the right of the last
  // one.
  click.iSubItem = listview::ColumnAtX(info, content.x);
  click.ptAction = point;
  // An owner-data list has no records and the row may be -1; in both cases, and when no parameter
  // was set, lParam is 0.
  const LVITEMA* records = !IsOwnerData(info) && ValidItem(info, row) ? info.pItems[row].records : nullptr;
  click.lParam = records != nullptr && (records[0].mask & LVIF_PARAM) != 0 ? records[0].lParam : 0;
  click.uKeyFlags = flags;
  listview::Notify(window, click.hdr, code);
}

LRESULT LV_LButtonDown(HWND window, _CCLVINFO& info, WPARAM keys, LPARAM lParam) {
  if (GetFocus() != window) {
    // Taking the focus sends messages to this and other windows, whose handlers may destroy the
    // list.
    SetFocus(window);
    if (!Alive(window, &info)) return 0;
  }
  const POINT point = PointOf(lParam);
  POINT content{};
  const int row = RowAt(info, point, &content);
  if (row < 0 || !ValidItem(info, row)) return 0;
  listview::LV_FocusItem(window, info, row, point);
  if (!Alive(window, &info) || !ValidItem(info, row)) return 0;
  if (IsSingle(info)) {
    listview::LV_SetSingleSelection(window, info, row, point);
  } else if ((keys & MK_SHIFT) != 0 && info.iMark >= 0) {
    SelectOnlyBand(window, info, info.iMark, row, point);
  } else if ((keys & MK_SHIFT) == 0 && (keys & kCommandKey) != 0) {
    listview::LV_ToggleSelection(window, info, row, point);
  } else {
    info.iMark = row;
    SelectOnly(window, info, row, point);
  }
  if (!Alive(window, &info)) return 0;
  // The new selection is painted before the parent gets the click, so it is visible even if the
  // handler stays busy or opens a menu.
  UpdateWindow(window);
  if (!Alive(window, &info)) return 0;
  NotifyClick(window, info, NM_CLICK, row, point, content, KeyFlags(keys, MK_CONTROL));
  return 0;
}

// Neither button changes focus or selection here; the parent gets just the notification.
LRESULT OtherButton(HWND window, _CCLVINFO& info, UINT message, WPARAM keys, LPARAM lParam) {
  const POINT point = PointOf(lParam);
  POINT content{};
  const int row = RowAt(info, point, &content);
  if (message == WM_LBUTTONDBLCLK) {
    if (row < 0 || !ValidItem(info, row)) return 0;
    NotifyClick(window, info, LVN_ITEMACTIVATE, row, point, content, KeyFlags(keys, kCommandKey));
    return 0;
  }
  // In a list with items a right click off the rows is dropped. An empty list still reports it,
  // with item -1.
  if (row < 0 && info.nItems > 0) return 0;
  NotifyClick(window, info, NM_RCLICK, ValidItem(info, row) ? row : -1, point, content, KeyFlags(keys, MK_CONTROL));
  return 0;
}

// ---- Hit testing and the non-client area -----------------------------------------------------

LRESULT HitTest(const _CCLVINFO& info, LVHITTESTINFO* hit) {
  if (hit == nullptr) return -1;
  int outside = 0;
  POINT content{};
  const int row = LL_ItemFromPoint3(&info.ll, &hit->pt, &outside, &content);
  // Without a row from the layout the caller's structure stays untouched, flags included.
  if (row < 0) return -1;
  hit->flags = 0;
  const RECT& arena = info.ll.rcArena;
  if (outside != 0) {
    hit->iItem = hit->iSubItem = -1;
    // Horizontal and vertical flags are set separately, so a point beyond a corner gets one of
    // each.
    if (hit->pt.x < arena.left) hit->flags |= LVHT_TOLEFT;
    else if (hit->pt.x >= arena.right) hit->flags |= LVHT_TORIGHT;
    if (hit->pt.y < arena.top) hit->flags |= LVHT_ABOVE;
    else if (hit->pt.y >= arena.bottom) hit->flags |= LVHT_BELOW;
    return -1;
  }
  if (!ValidItem(info, row)) {
    hit->flags = LVHT_NOWHERE;
    hit->iItem = hit->iSubItem = -1;
    return -1;
  }
  hit->iSubItem = listview::ColumnAtX(info, content.x);
  // A point to the right of the last column counts as no item even though it lies level with a
  // row.
  hit->iItem = hit->iSubItem >= 0 ? row : -1;
  return hit->iItem;
}

int BorderWidth(HWND window) {
  const auto* defaults = static_cast<const CCDEFAULTDATA*>(cguiDataFromProcessId(window, kCguiControlData));
  // Either the normal border style or the extended style mark gives the window a border; without
  // both the width is 0.
  if ((GetWindowLongA(window, GWL_STYLE) & WS_BORDER) == 0 && (GetWindowLongA(window, GWL_EXSTYLE) & kSkinnedBorderMark) == 0) {
    return 0;
  }
  return defaults != nullptr ? defaults->list.borderWidth : 1;
}

LRESULT NcCalcSize(HWND window, _CCLVINFO& info, WPARAM wParam, LPARAM lParam) {
  // lParam is a RECT or an NCCALCSIZE_PARAMS, depending on wParam. The latter begins with the
  // proposed window rectangle, so one cast serves both.
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (rect == nullptr) return 0;
  const int border = BorderWidth(window);
  rect->left += border;
  rect->top += border;
  // In a window smaller than its borders the client area shrinks to nothing instead of turning
  // inside out.
  rect->right = std::max(rect->left, rect->right - border);
  rect->bottom = std::max(rect->top, rect->bottom - border);
  // The layout is given the rectangle in window coordinates, and only the resulting size is taken
  // back. With width 200 and border 1 the copy runs from 1 to 199; if a bar takes 16, the client
  // width becomes 182.
  RECT copy{border, border, border + rect->right - rect->left, border + rect->bottom - rect->top};
  const RECT before = copy;
  LL_NCCalcSize(&info.ll, wParam, &copy);
  if (!Wyndle::EqualRect(&copy, &before)) {
    rect->right = rect->left + (copy.right - copy.left);
    rect->bottom = rect->top + (copy.bottom - copy.top);
  }
  return wParam != 0 ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
}

LRESULT NcHitTest(HWND window, _CCLVINFO& info, LPARAM lParam) {
  // Scroll bars come first, since they lie outside the client rectangle and would otherwise be
  // reported as border.
  const LRESULT bars = LL_NCHitTest(&info.ll, lParam);
  if (bars != 0) return bars;
  RECT frame{};
  GetWindowRect(window, &frame);
  const POINT point = PointOf(lParam);
  const POINT relative{point.x - frame.left, point.y - frame.top};
  RECT client{};
  GetClientRect(window, &client);
  const int border = BorderWidth(window);
  // The client rectangle starts at 0,0, while the point is relative to the window's corner;
  // shifting it by the border makes the two comparable.
  Wyndle::OffsetRect(&client, border, border);
  if (Wyndle::PtInRect(&client, relative)) return HTCLIENT;
  return Wyndle::PtInRect(&frame, point) ? HTBORDER : HTNOWHERE;
}

// Selection colours and the focus rectangle depend on the focus, so those rows are drawn again
// both on gaining and on losing it.
void FocusChanged(HWND window, _CCLVINFO& info, WPARAM other) {
  if (reinterpret_cast<HWND>(other) == window) return;
  listview::LV_RedrawSelectedItems(info);
  if (info.iFocus >= 0) LL_DrawItem(&info.ll, info.iFocus);
}

LRESULT InputMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  switch (message) {
    // Tells a dialog that this control wants the arrow keys itself, so they do not move the focus
    // to another control.
    case WM_GETDLGCODE: return kWantArrows;
    case WM_KEYDOWN:
      // A nonzero answer means the key has been dealt with elsewhere, and the list must not act on
      // it too.
      if (guiKeydownResponse(window, static_cast<UINT>(wParam), lParam) != 0) return 0;
      return LV_KeyDown(window, info, static_cast<UINT>(wParam));
    case WM_SYSKEYDOWN: {
      const HWND parent = GetParent(window);
      return parent != nullptr ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off. The
      // keyboard menu goes to the parent; other system commands end here.
      if ((wParam & 0xFFF0) == kKeyMenu) {
        if (const HWND parent = GetParent(window)) SendMessageA(parent, message, wParam, lParam);
      }
      return 0;
    case WM_LBUTTONDOWN: return LV_LButtonDown(window, info, wParam, lParam);
    case WM_LBUTTONUP: return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: return OtherButton(window, info, message, wParam, lParam);
    case WM_MOUSEWHEEL: return LL_MouseWheel(&info.ll, wParam, lParam);
    case WM_HSCROLL: return LL_HScroll(&info.ll, wParam, lParam);
    case WM_VSCROLL: return LL_VScroll(&info.ll, wParam, lParam);
    case 0x8611:
    case 0x8613: return LL_HTrack(&info.ll, static_cast<int>(wParam), lParam);
    case 0x8612:
    case 0x8614: return LL_VTrack(&info.ll, static_cast<int>(wParam), lParam);
    case WM_TIMER: return LL_Timer(&info.ll, wParam);
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: return HitTest(info, reinterpret_cast<LVHITTESTINFO*>(lParam));
    default: *handled = false; return 0;
  }
}

}  // namespace

namespace listview {

LRESULT LV_PaintItem(tagPAINTLLITEMSTRUCT* row) {
  // A row can be painted only with the context that Paint supplies.
  return row != nullptr && row->context != nullptr ? PaintRow(row) : 0;
}

// Replaces just the background erase, so the header area beyond the last item gets the list's
// colour. The rest goes to the saved original procedure, on which layout, dragging and item
// messages depend.
LRESULT CALLBACK LV_MyHeaderWndProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    const auto dc = reinterpret_cast<HDC>(wParam);
    if (dc == nullptr) return 0;
    const auto* defaults = static_cast<const CCDEFAULTDATA*>(cguiDataFromProcessId(header, kCguiControlData));
    RealizeSkinPalette(dc, defaults);
    RECT client{};
    GetClientRect(header, &client);
    guiFillRectUsingColorref(dc, &client, ColoursOf(defaults).headerBackground);
    return 1;
  }
  return pOrigHeaderWndProc != nullptr ? CallWindowProcA(pOrigHeaderWndProc, header, message, wParam, lParam)
                                       : DefWindowProcA(header, message, wParam, lParam);
}

// *handled starts as true, and for messages not listed here InputMessage decides: it clears the
// flag when it does not know the message either.
LRESULT PaintInputMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  switch (message) {
    case WM_PAINT: Paint(window, info); return 0;
    // Claims the background as erased. Each row fills itself, so a separate erase would only cause
    // flicker, and Paint relies on fErase being zero.
    case WM_ERASEBKGND: return 1;
    case WM_DRAWITEM: return DrawHeaderItem(info, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS: FocusChanged(window, info, wParam); return 0;
    case WM_CTLCOLORLISTBOX: return 0;
    case kLVFrameChanged:
      // Moves and resizes nothing; SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, so border
      // and scroll bar space are worked out afresh.
      SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
      return 0;
    case WM_NCCALCSIZE: return NcCalcSize(window, info, wParam, lParam);
    case WM_NCHITTEST: return NcHitTest(window, info, lParam);
    case WM_NCPAINT: return LL_NCPaint(&info.ll, reinterpret_cast<HRGN>(wParam));
    case WM_NCMOUSEMOVE: return LL_NCMouseMove(&info.ll, static_cast<LRESULT>(wParam), lParam);
    case kNcLButtonUp: return LL_NCLButtonUp(&info.ll, static_cast<LRESULT>(wParam), lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const auto hit = static_cast<LRESULT>(wParam);
      // Presses on the scroll bars go to the row layout; presses elsewhere in the frame end here
      // with 0.
      return hit == HTHSCROLL || hit == HTVSCROLL ? LL_NCLButtonDown(&info.ll, hit, lParam) : 0;
    }
    default: return InputMessage(window, info, message, wParam, lParam, handled);
  }
}

}  // namespace listview
