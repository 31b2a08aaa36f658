// "CGUITreeViewWnd": the toolkit's skinned tree view. It answers the
// tree-view message set (TVM_ messages with TVITEMA records, TVN_
// notifications to the parent as WM_NOTIFY). The items live in a tree list
// (tlist.h); the rows on screen are a list layout holding one row for every
// item whose ancestors are all expanded, in display order. Painting, item
// geometry, the font and the non-client area are in tree_view_paint.cpp.
//
// Item handles are the addresses of the items' tree nodes. Every handle a
// caller passes is looked up among the tree's live items before it is
// used; any other value answers 0 or null. The layout's rows carry a
// 32-bit row key per item, which the same index turns back into the item.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Win32.h"
#include "WinControls.h"
#include "WinGDIObjects.h"
#include "ccdefaults.h"
#include "list_layout.h"
#include "llist.h"

// The item record: the published item followed by the cached widths (-1:
// not yet measured) and the row key that stands for the item in its row.
struct tagTWITEM {
  TVITEMA tv;
  std::int32_t itemWidth;
  std::int32_t textWidth;
  std::uint32_t rowKey;
};

// The live items of one tree: which handles are valid, and the item of
// each row key.
class TreeItemIndex {
 public:
  // A new row key for the node; 0 when memory runs out.
  std::uint32_t Add(LLISTNODE* node);
  void Remove(LLISTNODE* node, std::uint32_t key);
  bool Contains(const void* handle) const { return live_.count(handle) != 0; }
  LLISTNODE* NodeOfKey(std::uint32_t key) const;
  void Clear();

 private:
  std::unordered_set<const void*> live_;
  std::vector<LLISTNODE*> byKey_;  // key - 1
  std::vector<std::uint32_t> freeKeys_;
};

struct _CCTWINFO {
  std::int32_t nCount;
  LLISTHEAD* root;
  LLAYOUT layout;
  std::int32_t indent;
  HTREEITEM selected;
  std::int32_t selectedRow;
  HIMAGELIST normalImages;
  HIMAGELIST stateImages;
  std::int32_t redrawOff;
  // Beyond the published state: the live items, the row the last item
  // placed got (where the next placement starts looking for its anchor),
  // and whether a removal is running (a nested one is refused).
  TreeItemIndex* items;
  std::int32_t lastPlacedRow;
  std::int32_t removing;
  // How many of the tree's messages are running, and whether the window
  // was destroyed under them (the parent may close the tree while it hears
  // of a change in the middle of a walk): the state then lives on, holding
  // no live item, until the outermost message returns.
  std::int32_t busy;
  std::int32_t closed;
};

// The private messages the tree forwards from the scroll-bar machinery.
constexpr UINT kTreeFrameChanged = 0x8601;
constexpr UINT kTreeScrollNotify = 0x8604;
// The pixels of one level when the indent is 0.
constexpr int kTreeDefaultIndent = 32;
// The size of the text buffer the parent fills for callback texts.
constexpr int kTreeCallbackTextSize = 500;
// The colour of a bold item's text: palette-relative red 128, green 0,
// blue 255.
constexpr COLORREF kTreeBoldTextColour = 0x02FF0080;

ATOM RegisterTVWnd(HINSTANCE instance);
LRESULT CALLBACK TVWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by the tree's messages and its painting and geometry.
namespace treeview {
// The record of a live item of the tree; null for anything else.
tagTWITEM* Lookup(const _CCTWINFO& state, const void* handle);
// The record of the item shown in a row (its row key); null when none.
tagTWITEM* RecordOfRow(const _CCTWINFO& state, std::uint32_t rowKey);
tagTWITEM* RecordOfNode(LLISTNODE* node);
int DepthOf(HTREEITEM item);
// The parent item, null for a top-level item.
HTREEITEM ParentOf(const _CCTWINFO& state, HTREEITEM item);
HTREEITEM NextSibling(HTREEITEM item);
HTREEITEM PreviousSibling(HTREEITEM item);
HTREEITEM FirstChild(HTREEITEM item);
bool HasChildren(HTREEITEM item);
bool IsExpanded(const tagTWITEM& record);
bool IsSelected(const tagTWITEM& record);
// The state bits that count: those of both state and mask, with TVIF_STATE.
UINT EffectiveState(const TVITEMA& item);
int IndentOf(const _CCTWINFO& state);
// The item's row, -1 when it has none.
int RowOf(const _CCTWINFO& state, HTREEITEM item);
}  // namespace treeview

// Copies the source's fields named by its mask into the destination,
// duplicating the text when asked; 0, or 1 on failure.
int TW_Copy_TV_ITEM(TVITEMA* destination, const TVITEMA* source, bool duplicateText);
// Resolves the record's callback fields through TVN_GETDISPINFOA into the
// out record (the text into the buffer); 0.
int TW_GetItemInfo(HWND window, _CCTWINFO* state, tagTWITEM* record, TVITEMA* out, char* buffer, int size);

// Painting, geometry, font and frame.
HGDIOBJ TW_SetFont(HWND window, _CCTWINFO* state, HFONT font, BOOL redraw);
LRESULT TW_PaintString(tagPAINTLLITEMSTRUCT* row);
void TW_Paint(HWND window, _CCTWINFO* state);
int TW_ComputeItemWidth(HDC dc, LONG style, _CCTWINFO* state, tagTWITEM* record, int* textWidth);
// Measures the item when its width is not known yet (on the window's DC).
void TW_MeasureItem(HWND window, _CCTWINFO* state, tagTWITEM* record);
void TW_GetButtonRect(RECT* button, const RECT& row, const tag_TREEVIEWDATA& data, LONG style, const _CCTWINFO& state,
                      const tagTWITEM& record);
bool TW_IsWithinButton(HWND window, _CCTWINFO* state, int row, HTREEITEM item, LONG style, POINT point);
int TW_GetItemRect(HWND window, _CCTWINFO* state, BOOL textOnly, RECT* rect);
LRESULT TW_NCCalcSize(HWND window, _CCTWINFO* state, WPARAM wParam, LPARAM lParam);
LRESULT TW_NCHitTest(HWND window, _CCTWINFO* state, LPARAM lParam);
