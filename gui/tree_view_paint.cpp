// "CGUITreeViewWnd": painting a row from the skin (connecting lines,
// expand buttons, state and normal images, selection and text colours),
// the row height from the font, item widths and rectangles, the expand
// button's hit test and the non-client area.
#include <algorithm>
#include <climits>
#include <cstring>

#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinRegions.h"
#include "WinText.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "dib_display.h"
#include "tree_view.h"

namespace {

// Only the height of this sample is used, as the row height in TW_SetFont; its width is ignored.
constexpr const char* kHeightSample = "AWXZyjpg";
// Painting and measuring share these flags, so a measured width matches what DrawTextA later
// draws. DT_VCENTER works only together with DT_SINGLELINE.
constexpr UINT kTextFormat = DT_VCENTER | DT_SINGLELINE | 0x800;
// DT_CALCRECT makes DrawTextA fill in the rectangle and draw nothing.
constexpr UINT kMeasureFormat = kTextFormat | DT_CALCRECT;
constexpr UINT kRedrawFont = RDW_INTERNALPAINT | RDW_UPDATENOW;
constexpr LONG kSkinnedBorderStyle = 0x800;
// An upper bound for the loop in TW_NCCalcSize, so that bars which keep switching each other on
// and off cannot hold it forever.
constexpr int kFrameCalcPasses = 8;
constexpr int kDefaultIconHeight = 16;

// Handed through LL_PaintRect to TW_PaintString as an untyped pointer. It lives on TW_Paint's
// stack, so it must not be kept after that paint. The defaults may be null, and the row painter
// then falls back to fixed colours.
struct PaintContext {
  _CCTWINFO* state;
  const CCDEFAULTDATA* defaults;
};

int Middle(const RECT& rect) { return (rect.top + rect.bottom) / 2; }

// Indent times depth is computed in 64 bits and brought back here, so a huge indent or a very deep
// item saturates instead of overflowing.
int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// A figure of two or three points; the pen position is restored after it.
void Figure(HDC dc, POINT from, POINT via, const POINT* to) {
  POINT old{};
  MoveToEx(dc, from.x, from.y, &old);
  Wyndle::LineTo(dc, via.x, via.y);
  if (to != nullptr) Wyndle::LineTo(dc, to->x, to->y);
  MoveToEx(dc, old.x, old.y, nullptr);
}

// Down from the top to the middle, then right to the next level.
void TW_DrawEll(HDC dc, const RECT& rect, int indent) {
  // The vertical stroke stands in the middle of the level's column: with left 0 and indent 32 it
  // is at x = 16, and the arm runs on to x = 32, where the next column starts.
  const int x = rect.left + indent / 2;
  const POINT end{rect.left + indent, Middle(rect)};
  Figure(dc, {x, rect.top}, {x, Middle(rect)}, &end);
}

// Up from the bottom to the middle, then right to the next level.
void TW_DrawInvertedEll(HDC dc, const RECT& rect, int indent) {
  const int x = rect.left + indent / 2;
  const POINT end{rect.left + indent, Middle(rect)};
  Figure(dc, {x, rect.bottom}, {x, Middle(rect)}, &end);
}

// The lines of the item's ancestors from the outermost level inwards, then
// its own; the left edge moves one indent per level drawn.
void DrawAncestorLines(LONG style, HDC dc, RECT* rect, int indent, const _CCTWINFO& state, HTREEITEM item, bool self) {
  // The parent goes first because each level moves the shared left edge; the recursion is as deep
  // as the item.
  if (const HTREEITEM parent = treeview::ParentOf(state, item)) {
    DrawAncestorLines(style, dc, rect, indent, state, parent, false);
  }
  // Without TVS_LINESATROOT top-level items have no column of their own, so nothing is drawn and
  // the edge stays put.
  if (treeview::DepthOf(item) == 0 && (style & TVS_LINESATROOT) == 0) return;
  const bool last = treeview::NextSibling(item) == nullptr;
  if (self) {
    TW_DrawEll(dc, *rect, indent);
    if (!last) TW_DrawInvertedEll(dc, *rect, indent);
  } else if (!last) {
    // An ancestor with a later sibling needs its line carried through this row to reach that
    // sibling. Below a last sibling the column stays blank.
    const int x = rect->left + indent / 2;
    Figure(dc, {x, rect->top}, {x, rect->bottom}, nullptr);
  }
  // Blank columns count too. With indent 32, an item at depth 2 ends up 96 pixels to the right
  // with lines at the root, and 64 without.
  rect->left += indent;
}

// Leaves the text rectangle's left edge just after the line columns. The first top-level item is
// handled apart because nothing stands above it: its line must not come down from the top of the
// row.
void DrawLines(HDC dc, LONG style, COLORREF colour, RECT* text, const _CCTWINFO& state, HTREEITEM item) {
  const int indent = treeview::IndentOf(state);
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ old = SelectObject(dc, pen);
  const bool firstTopLevel = treeview::DepthOf(item) == 0 && treeview::PreviousSibling(item) == nullptr;
  if (!firstTopLevel) {
    DrawAncestorLines(style, dc, text, indent, state, item, true);
  } else if ((style & TVS_LINESATROOT) != 0) {
    if (treeview::NextSibling(item) == nullptr) {
      Figure(dc, {text->left + indent / 2, Middle(*text)}, {text->left + indent, Middle(*text)}, nullptr);
    } else {
      TW_DrawInvertedEll(dc, *text, indent);
    }
    text->left += indent;
  }
  // The pen has to leave the device context before it is deleted, since GDI does not delete a
  // selected pen properly.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Used by both painting and the hit test, so a click counts only where a button may be shown.
// Buttons need the lines style as well. A child count of -1 is the callback value and is taken as
// having children, without asking the parent.
bool ShowsButton(LONG style, const tagTWITEM& record) {
  const LONG both = TVS_HASLINES | TVS_HASBUTTONS;
  if ((style & both) != both) return false;
  if (treeview::DepthOf(record.tv.hItem) == 0 && (style & TVS_LINESATROOT) == 0) return false;
  return (record.tv.mask & TVIF_CHILDREN) != 0 && (record.tv.cChildren == 1 || record.tv.cChildren == -1);
}

// Null when the skin slot holds an image id instead of an image; nothing is then drawn, and
// TW_GetButtonRect gives an empty rectangle.
BITMAPINFOHEADER* ButtonImage(const tag_TREEVIEWDATA& data, const tagTWITEM& record) {
  CCIMAGE image = treeview::IsExpanded(record) ? data.expandedButton : data.collapsedButton;
  return ccHoldsImageId(image) ? nullptr : image;
}

void IconSize(HIMAGELIST list, int* width, int* height) {
  *width = 0;
  *height = kDefaultIconHeight;
  // The defaults are set again on failure because the call may have changed one of the outputs.
  if (ImageList_GetIconSize(list, width, height) == FALSE) {
    *width = 0;
    *height = kDefaultIconHeight;
  }
}

void DrawStateImage(HDC dc, const _CCTWINFO& state, const TVITEMA& shown, RECT* text) {
  if (state.stateImages == nullptr || (shown.mask & TVIF_STATE) == 0) return;
  if ((shown.state & shown.stateMask & TVIS_STATEIMAGEMASK) == 0) return;
  // Bits 12 to 15 hold the state image index, where 0 means no image: a state of 0x2000 gives
  // index 2.
  const int index = static_cast<int>((shown.state >> 12) & 15);
  if (index == 0) return;
  int width = 0, height = 0;
  IconSize(state.stateImages, &width, &height);
  const int y = (text->top + text->bottom - height) / 2;
  if (ImageList_Draw(state.stateImages, index, dc, text->left, y, 0) != FALSE) {
    // The text moves only when the image was really drawn; with indent 32 and a 16-pixel icon it
    // moves by 48.
    text->left += treeview::IndentOf(state) + width;
  }
}

// A selected item without a selected image gets no image at all; iImage is not used in its place.
// Negative indexes, such as an unresolved callback value, also draw nothing.
void DrawNormalImage(HDC dc, const _CCTWINFO& state, const tagTWITEM& record, const TVITEMA& shown, RECT* text) {
  if (state.normalImages == nullptr) return;
  const bool selected = treeview::IsSelected(record);
  int index = -1;
  if (selected && (shown.mask & TVIF_SELECTEDIMAGE) != 0) index = shown.iSelectedImage;
  if (!selected && (shown.mask & TVIF_IMAGE) != 0) index = shown.iImage;
  if (index < 0) return;
  // The overlay bits of the item state already sit where ImageList_Draw expects them in its style
  // argument, so they need no shift.
  const UINT overlay = (treeview::EffectiveState(shown) & TVIS_OVERLAYMASK) != 0 ? shown.state & TVIS_OVERLAYMASK : 0;
  int width = 0, height = 0;
  IconSize(state.normalImages, &width, &height);
  const int y = (text->top + text->bottom - height) / 2;
  if (ImageList_Draw(state.normalImages, index, dc, text->left, y, overlay) != FALSE) text->left += width + 2;
}

// The callback marker is a special pointer value, not a string, so it must be ruled out before the
// first character is read.
bool HasText(const TVITEMA& shown) {
  return shown.pszText != nullptr && shown.pszText != LPSTR_TEXTCALLBACKA && shown.pszText[0] != '\0';
}

// Bold wins over both selection and skin. Without skin data the text is white when selected and
// black otherwise, to suit the dark blue fallback fill in PaintRow.
COLORREF TextColour(const CCDEFAULTDATA* defaults, const TVITEMA& shown, bool selected) {
  if ((treeview::EffectiveState(shown) & TVIS_BOLD) != 0) return kTreeBoldTextColour;
  if (defaults == nullptr) return selected ? 0xFFFFFF : 0;
  return selected ? defaults->list.colours[4] : defaults->tree.colours[1];
}

// Works from left to right: lines, button, images, then selection fill and text. Each step that
// takes up room moves the left edge of the text rectangle, so the order decides the positions.
void PaintRow(HDC dc, const PaintContext& context, const tagTWITEM& record, const TVITEMA& shown, const RECT& row) {
  const _CCTWINFO& state = *context.state;
  const CCDEFAULTDATA* defaults = context.defaults;
  const LONG style = GetWindowLongA(state.layout.hwnd, GWL_STYLE);
  const HTREEITEM item = record.tv.hItem;
  SetBkMode(dc, TRANSPARENT);
  if (defaults != nullptr && defaults->palette != nullptr) {
    // The old palette is not put back here; the SaveDC and RestoreDC pair in TW_PaintString does
    // that, as it does for the text colour and background mode.
    SelectPalette(dc, defaults->palette, FALSE);
    RealizePalette(dc);
  }
  RECT text = row;
  if ((style & TVS_HASLINES) != 0)
    DrawLines(dc, style, defaults != nullptr ? defaults->tree.colours[0] : 0, &text, state, item);
  if (defaults != nullptr && ShowsButton(style, record)) {
    if (BITMAPINFOHEADER* image = ButtonImage(defaults->tree, record)) {
      RECT button{};
      // The button is placed from the untouched row, because DrawLines has already moved the text
      // rectangle past the button's column.
      TW_GetButtonRect(&button, row, defaults->tree, style, state, record);
      dibDisplay(dc, button.left, button.top, button.right - button.left, button.bottom - button.top, 0, 0, image);
    }
  }
  // DrawLines has already applied the indent when lines are on. Otherwise it is added here: depth
  // 3 with indent 32 moves the text by 96.
  if ((style & TVS_HASLINES) == 0) {
    text.left = ClampToInt(text.left + static_cast<long long>(treeview::IndentOf(state)) * treeview::DepthOf(item));
  }
  DrawStateImage(dc, state, shown, &text);
  DrawNormalImage(dc, state, record, shown, &text);
  const bool selected = treeview::IsSelected(record);
  if (selected) {
    // The fill starts after the images, leaving them uncovered, and runs to the right end of the
    // row.
    const RECT fill{text.left, row.top, row.right, row.bottom};
    guiFillRectUsingColorref(dc, &fill, defaults != nullptr ? defaults->list.colours[1] : 0x800000);
  }
  if (!HasText(shown)) return;
  SetTextColor(dc, TextColour(defaults, shown, selected));
  const int length = static_cast<int>(std::min<std::size_t>(std::strlen(shown.pszText), INT_MAX));
  DrawTextA(dc, shown.pszText, length, &text, kTextFormat);
}

}  // namespace

HGDIOBJ TW_SetFont(HWND window, _CCTWINFO* state, HFONT font, BOOL redraw) {
  if (state == nullptr) return nullptr;
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  // The class keeps its own device context: the font stays selected in it.
  const HDC dc = GetDC(window);
  // TW_MeasureItem gets the same device context and so measures with this font without selecting
  // it itself.
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, kHeightSample, static_cast<int>(std::strlen(kHeightSample)), &size);
  ReleaseDC(window, dc);
  LL_SetRowHeight(&state->layout, size.cy, 0);
  if (redraw != FALSE) RedrawWindow(window, nullptr, nullptr, kRedrawFont);
  return previous;
}

LRESULT TW_PaintString(tagPAINTLLITEMSTRUCT* row) {
  if (row == nullptr || row->itemData == 0 || row->context == nullptr) return 1;
  const auto& context = *static_cast<const PaintContext*>(row->context);
  _CCTWINFO* state = context.state;
  tagTWITEM* record = treeview::RecordOfRow(*state, row->itemData);
  if (record == nullptr) return 1;
  // The resolved text may point into this buffer, so it has to stay alive until PaintRow is done.
  char buffer[kTreeCallbackTextSize];
  TVITEMA shown{};
  TW_GetItemInfo(state->layout.hwnd, state, record, &shown, buffer, sizeof buffer);
  // The parent may have deleted the item while it was asked.
  if (treeview::RecordOfRow(*state, row->itemData) != record) return 1;
  const int saved = SaveDC(row->hdc);
  PaintRow(row->hdc, context, *record, shown, row->rcItem);
  RestoreDC(row->hdc, saved);
  return 1;
}

void TW_Paint(HWND window, _CCTWINFO* state) {
  PAINTSTRUCT ps{};
  const HDC dc = BeginPaint(window, &ps);
  if (!IsRectEmpty(&ps.rcPaint)) {
    if (const HWND parent = GetParent(window)) {
      // Lets the parent set colours on the device context; the brush it returns is not used.
      SendMessageA(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    }
    PaintContext context{state, static_cast<const CCDEFAULTDATA*>(cguiDataFromProcessId(window, kCguiControlData))};
    LL_PaintRect(&state->layout, dc, &ps.rcPaint, &context, 1);
  }
  EndPaint(window, &ps);
}

// Adds up the indent columns and the text width. Depth 2, indent 32, lines at the root and a
// normal image give 64 + 32 + 32 = 128, and a 50-pixel text makes 178. The device context must
// already hold the tree's font. With no text the result is 0 and the caller's text width is left
// as it was.
int TW_ComputeItemWidth(HDC dc, LONG style, _CCTWINFO* state, tagTWITEM* record, int* textWidth) {
  if (state == nullptr || record == nullptr) return 0;
  const long long indent = treeview::IndentOf(*state);
  const long long depth = treeview::DepthOf(record->tv.hItem);
  long long width = indent * depth;
  if ((style & TVS_HASLINES) != 0 && (style & TVS_LINESATROOT) != 0) width += indent;
  // The contents are never read; the calls that fill it only tell whether the image index exists.
  IMAGEINFO info{};
  const UINT stateIndex = (treeview::EffectiveState(record->tv) >> 12) & 15;
  if (state->stateImages != nullptr && stateIndex != 0 &&
      ImageList_GetImageInfo(state->stateImages, static_cast<int>(stateIndex), &info) != FALSE) {
    width += indent;
  }
  if (state->normalImages != nullptr) {
    const TVITEMA& tv = record->tv;
    const bool image = (tv.mask & TVIF_IMAGE) != 0 && tv.iImage >= 0 &&
                       ImageList_GetImageInfo(state->normalImages, tv.iImage, &info) != FALSE;
    const bool selectedImage = (tv.mask & TVIF_SELECTEDIMAGE) != 0 && tv.iSelectedImage >= 0 &&
                               ImageList_GetImageInfo(state->normalImages, tv.iSelectedImage, &info) != FALSE;
    // A row shows either the normal or the selected image, so the two together count as one
    // column.
    if (image || selectedImage) width += indent;
  }
  char buffer[kTreeCallbackTextSize];
  TVITEMA shown{};
  TW_GetItemInfo(state->layout.hwnd, state, record, &shown, buffer, sizeof buffer);
  if (!HasText(shown)) return 0;
  RECT measured{0, 0, 0, 0};
  const int length = static_cast<int>(std::min<std::size_t>(std::strlen(shown.pszText), INT_MAX));
  DrawTextA(dc, shown.pszText, length, &measured, kMeasureFormat);
  const int text = measured.right - measured.left;
  if (textWidth != nullptr) *textWidth = text;
  return ClampToInt(width + text);
}

void TW_MeasureItem(HWND window, _CCTWINFO* state, tagTWITEM* record) {
  if (state == nullptr || record == nullptr) return;
  // The handle is saved first because measuring may ask the parent, which may delete the item. The
  // record is written only if the handle still leads to it.
  const HTREEITEM item = record->tv.hItem;
  const HDC dc = GetDC(window);
  int text = record->textWidth;
  const int width = TW_ComputeItemWidth(dc, GetWindowLongA(window, GWL_STYLE), state, record, &text);
  ReleaseDC(window, dc);
  if (treeview::Lookup(*state, item) != record) return;
  record->itemWidth = width;
  record->textWidth = text;
}

void TW_GetButtonRect(RECT* button, const RECT& row, const tag_TREEVIEWDATA& data, LONG style, const _CCTWINFO& state,
                      const tagTWITEM& record) {
  const BITMAPINFOHEADER* image = ButtonImage(data, record);
  const int width = image != nullptr ? image->biWidth : 0;
  // A top-down bitmap has a negative height.
  const int height = image != nullptr ? std::abs(image->biHeight) : 0;
  const long long indent = treeview::IndentOf(state);
  const long long levels = treeview::DepthOf(record.tv.hItem) - ((style & TVS_LINESATROOT) != 0 ? 0 : 1);
  // Centres the button on the item's vertical line. With row left 0, indent 32, a 9-pixel image,
  // depth 1 and lines at the root: 24 / 2 + 32 = 44, so the button spans 44 to 53 around the line
  // at 48. Without lines at the root there is one column less, and it starts at 12.
  button->left = ClampToInt(row.left + (indent - width + 1) / 2 + indent * levels);
  button->top = Middle(row) - height / 2;
  button->right = ClampToInt(static_cast<long long>(button->left) + width);
  button->bottom = button->top + height;
}

bool TW_IsWithinButton(HWND, _CCTWINFO* state, int row, HTREEITEM item, LONG style, POINT point) {
  tagTWITEM* record = state != nullptr ? treeview::Lookup(*state, item) : nullptr;
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (record == nullptr || defaults == nullptr || !ShowsButton(style, *record)) return false;
  RECT rect{};
  if (LL_GetItemRect(&state->layout, row, &rect) != 0) return false;
  RECT button{};
  TW_GetButtonRect(&button, rect, defaults->tree, style, *state, *record);
  // The button was computed for an unscrolled row, while the point is where the user sees it, so
  // the horizontal scroll is taken off.
  Wyndle::OffsetRect(&button, -state->layout.xScroll, 0);
  return Wyndle::PtInRect(&button, point) != FALSE;
}

int TW_GetItemRect(HWND window, _CCTWINFO* state, BOOL textOnly, RECT* rect) {
  if (state == nullptr || rect == nullptr) return 0;
  HTREEITEM item = nullptr;
  // The caller passes the item handle in the first bytes of the rectangle that also receives the
  // answer, so it must be read before anything is written there.
  std::memcpy(&item, rect, sizeof item);
  tagTWITEM* record = treeview::Lookup(*state, item);
  if (record == nullptr) return 0;
  const int row = treeview::RowOf(*state, item);
  RECT band{};
  // An item under a collapsed ancestor has no row, and the answer is 0.
  if (row < 0 || LL_GetItemRect(&state->layout, row, &band) != 0) return 0;
  if (textOnly == FALSE) {
    *rect = band;
    return 1;
  }
  if (record->itemWidth == -1) TW_MeasureItem(window, state, record);
  if (treeview::Lookup(*state, item) != record) return 0;
  const int right = record->itemWidth - 1;
  // The text is the last part of the item, so it is measured back from the right end. Item width
  // 178 and text width 50 give 127 to 177; scrolled by 20, 107 to 157.
  RECT span{right - record->textWidth - state->layout.xScroll, band.top, right - state->layout.xScroll, band.bottom};
  // Text scrolled wholly out of the arena leaves an empty rectangle, yet the call still answers 1.
  IntersectRect(rect, &span, &state->layout.rcArena);
  return 1;
}

LRESULT TW_NCCalcSize(HWND window, _CCTWINFO* state, WPARAM wParam, LPARAM lParam) {
  // This holds for both forms of the message: when wParam is set, the structure begins with the
  // proposed window rectangle.
  auto* proposed = reinterpret_cast<RECT*>(lParam);
  if (proposed == nullptr || IsRectEmpty(proposed)) return 0;
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
  int border = 0;
  if ((style & WS_BORDER) != 0 || (exStyle & kSkinnedBorderStyle) != 0) {
    if (const CCDEFAULTDATA* defaults = ccGetDefaultData()) {
      border = defaults->borderCallback != nullptr ? defaults->callbackBorderWidth : defaults->list.borderWidth;
    }
  }
  const POINT corner{proposed->left, proposed->top};
  // The maximum keeps a window smaller than its borders from turning inside out: width 3 with
  // border 2 gives an empty client, not a negative one.
  RECT shrunk{proposed->left + border, proposed->top + border,
              std::max(proposed->left + border, proposed->right - border),
              std::max(proposed->top + border, proposed->bottom - border)};
  RECT relative = shrunk;
  Wyndle::OffsetRect(&relative, -corner.x, -corner.y);
  RECT result = relative;
  LL_NCCalcSize(&state->layout, wParam, &result);
  // Showing or hiding a bar changes the room left for the rows, which may
  // change the need for the other bar: repeat until the client settles.
  const int saved = state->layout.fInFrameCalc;
  // Marks the layout as being inside a frame calculation while it is resized; the earlier value is
  // restored afterwards, so a nested calculation does not clear the mark of the outer one.
  state->layout.fInFrameCalc = 1;
  for (int pass = 0; pass < kFrameCalcPasses; ++pass) {
    const int width = result.right - result.left;
    const int height = result.bottom - result.top;
    const RECT arena{0, 0, width, height};
    LL_WndSizeAndArena(&state->layout, width, height, &arena);
    // Each pass starts again from the full area inside the border; starting from the last result
    // would take the bars off twice.
    RECT again = relative;
    LL_NCCalcSize(&state->layout, wParam, &again);
    const bool settled = Wyndle::EqualRect(&again, &result) != FALSE;
    result = again;
    if (settled) break;
  }
  state->layout.fInFrameCalc = saved;
  RECT old{};
  GetClientRect(window, &old);
  const RECT client{shrunk.left, shrunk.top, shrunk.left + (result.right - result.left),
                    shrunk.top + (result.bottom - result.top)};
  *proposed = client;
  // The client size still in force, laid at the new origin. If it was 200 wide and is now 183, the
  // strip from 183 to 200 is invalidated in the parent.
  const RECT previous{client.left, client.top, client.left + old.right, client.top + old.bottom};
  if (const HWND parent = GetParent(window)) {
    if (previous.right > client.right) {
      const RECT right{client.right, previous.top, previous.right, previous.bottom};
      InvalidateRect(parent, &right, TRUE);
    }
    if (previous.bottom > client.bottom) {
      const RECT below{previous.left, client.bottom, previous.right, previous.bottom};
      InvalidateRect(parent, &below, TRUE);
    }
  }
  // The WVR_ flags have a meaning only when wParam is set; otherwise the answer must be 0.
  return wParam != 0 ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
}

LRESULT TW_NCHitTest(HWND window, _CCTWINFO* state, LPARAM lParam) {
  const LRESULT bars = LL_NCHitTest(&state->layout, lParam);
  if (bars != 0) return bars;
  RECT frame{};
  GetWindowRect(window, &frame);
  // The casts to short keep the sign, since screen coordinates are negative on a monitor left of
  // or above the primary one: 0xFFF6 is -10.
  const POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  const POINT inside{point.x - frame.left, point.y - frame.top};
  RECT client{};
  GetClientRect(window, &client);
  if (Wyndle::PtInRect(&client, inside) != FALSE) return HTCLIENT;
  if (Wyndle::PtInRect(&frame, point) != FALSE) return HTBORDER;
  return 0;
}
