// The row layout shared by the list-like controls: rows of one pitch, a
// count of items with a width and a data word each, the top row, the
// horizontal position, the arena the rows are laid out in and the two
// non-client scroll bars kept in step with the content. The owner embeds
// one LLAYOUT in its window state, routes its messages to the LL_
// operations and paints each row through its paint-item callback.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "scroll_bars.h"

struct tagPAINTLLITEMSTRUCT {
  void* context;
  std::int32_t index;
  std::uint32_t flag;
  HDC hdc;
  RECT rcItem;
  std::uint32_t itemData;
};

using LLPAINTITEMPROC = LRESULT (*)(tagPAINTLLITEMSTRUCT* item);

// The owner's callbacks: a reserved entry (never called), then the
// paint-item callback.
struct LLCALLBACKS {
  void* reserved;
  LLPAINTITEMPROC paintItem;
};

struct LLAYOUT {
  HWND hwnd;
  LLPAINTITEMPROC pfnPaintItem;
  tag_CCSBINFO sbInfo;
  std::int32_t nCount;
  std::int32_t iTop;
  std::int32_t nWholeVisible;
  std::int32_t nVisible;
  std::int32_t cyRow;
  std::int32_t cxContent;
  void* pArena;
  std::int32_t nCapacity;
  std::int32_t xScroll;
  std::int32_t fNoRedraw;
  std::int32_t fNoWidths;
  std::int32_t fIndexData;
  std::int32_t fNotifyHorz;
  std::int32_t fNotifyVert;
  RECT rcArena;
  std::int32_t fInFrameCalc;
};

// To the owner's parent: the horizontal position (lParam) or the top index
// (lParam) of the owner (wParam) changed.
constexpr UINT kLLHorzChanged = 0x8602;
constexpr UINT kLLTopChanged = 0x8603;
// Entries the arena grows by when an insertion finds it full.
constexpr int kLLArenaGrowth = 64;

// Every invalidation of the engine goes through RedrawWindow; an observer
// (null: none) hears each with its window and rectangle (null: the whole
// window).
using LLRedrawObserver = void (*)(HWND window, const RECT* rect);
void llSetRedrawObserver(LLRedrawObserver observer);

// Creation and teardown.
int LL_WndNCCreate(HWND window, LLAYOUT* layout, LONG barRequest, const LLCALLBACKS* callbacks);
int LL_WndNCCreate2(HWND window, LLAYOUT* layout, LONG barRequest, const LLCALLBACKS* callbacks, int indexData,
                    int noWidths);
int LL_WndCreate(LLAYOUT* layout);
int LL_WndDestroy(LLAYOUT* layout);
int LL_InitStorage(LLAYOUT* layout, int n);

// Items.
int LL_InsertItem(LLAYOUT* layout, int index, std::uint32_t data, int width);
int LL_DeleteItems(LLAYOUT* layout, int first, int last);
int LL_DeleteItem(LLAYOUT* layout, int index);
int LL_SetItemCount(LLAYOUT* layout, int n, int adjust);
void LL_ResetContent(LLAYOUT* layout);
std::uint32_t LL_GetItemData(const LLAYOUT* layout, int index);
int LL_LookupItem(const LLAYOUT* layout, int start, std::uint32_t data);
void LL_AdjustFixedWidth(LLAYOUT* layout, int width);

// Geometry and queries.
void LL_SetRowHeight(LLAYOUT* layout, int height, int redraw);
int LL_GetRowHeight(const LLAYOUT* layout);
int LL_GetTopIndex(const LLAYOUT* layout);
int LL_GetWholeVisibleCount(const LLAYOUT* layout);
int LL_GetVisibleCount(const LLAYOUT* layout);
int LL_GetArena(const LLAYOUT* layout, RECT* rect);
int LL_ItemIsVisible(const LLAYOUT* layout, int index);
int LL_GetItemRect(const LLAYOUT* layout, int index, RECT* rect);
int LL_GetItemRectRange(const LLAYOUT* layout, int first, int last, RECT* rect);
int LL_WndSize(LLAYOUT* layout, int width, int height);
int LL_WndSizeAndArena(LLAYOUT* layout, int width, int height, const RECT* arena);
void LL_AdjustVertScrollCapacity(LLAYOUT* layout);
void LL_AdjustHorizScrollCapacity(LLAYOUT* layout);

// Hit testing.
int LL_ItemFromPoint2(const LLAYOUT* layout, const POINT* point, int* outside);
int LL_ItemFromPoint3(const LLAYOUT* layout, const POINT* point, int* outside, POINT* contentPoint);
int LL_ItemFromPoint(const LLAYOUT* layout, const POINT* point);

// Scrolling.
int LL_SetTopIndex(LLAYOUT* layout, int index);
int LL_EnsureVisible(LLAYOUT* layout, int index, int toTop, int* scrolled);
int LL_EnsureVisibleHorizontally(LLAYOUT* layout, int left, int right);
int LL_VScroll(LLAYOUT* layout, WPARAM wParam, LPARAM lParam);
int LL_HScroll(LLAYOUT* layout, WPARAM wParam, LPARAM lParam);
int LL_VTrack(LLAYOUT* layout, int position, LPARAM lParam);
int LL_HTrack(LLAYOUT* layout, int position, LPARAM lParam);
int LL_SetLineInc(LLAYOUT* layout, int bar, int n);
int LL_SetPageInc(LLAYOUT* layout, int bar, int n);
int LL_GetScrollSize(const LLAYOUT* layout, int bar);
int LL_ScrollNotifyParent(LLAYOUT* layout, int bits);

// Drawing.
void LL_DrawItem(LLAYOUT* layout, int index);
void LL_DrawItemNow(LLAYOUT* layout, int index);
void LL_DrawItemRange(LLAYOUT* layout, int first, int last);
void LL_DrawFoundItem(LLAYOUT* layout, std::uint32_t data);
int LL_PaintRect(LLAYOUT* layout, HDC dc, const RECT* update, void* context, std::uint32_t flag);
int LL_PaintRect2(LLAYOUT* layout, HDC dc, const RECT* update, void* context, std::uint32_t flag, int allRows);
void LL_SetRedraw(LLAYOUT* layout, int on);
int LL_WndErase(LLAYOUT* layout, HDC dc);

// The non-client area, forwarded to the scroll bars. The rectangle of
// LL_NCCalcSize is in window coordinates.
int LL_NCCalcSize(LLAYOUT* layout, WPARAM wParam, RECT* rect);
LRESULT LL_NCHitTest(LLAYOUT* layout, LPARAM screenPoint);
int LL_NCLButtonDown(LLAYOUT* layout, LRESULT hit, LPARAM screenPoint);
int LL_NCLButtonUp(LLAYOUT* layout, LRESULT hit, LPARAM screenPoint);
int LL_NCMouseMove(LLAYOUT* layout, LRESULT hit, LPARAM screenPoint);
int LL_Timer(LLAYOUT* layout, UINT_PTR id);
int LL_MouseWheel(LLAYOUT* layout, WPARAM wParam, LPARAM lParam);
void LL_BeingHidden(LLAYOUT* layout);
int LL_NCPaint(LLAYOUT* layout, HRGN region);
