// "CGUITreeViewWnd": the items, the tree-view messages and the behaviour
// (insertion, deletion, expansion, selection, keys and mouse).
#include "tree_view.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "WinInput.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "game_memory.h"
#include "tlist.h"

namespace {

constexpr int kTreeExtraBytes = 8;
constexpr int kStateIndex = 0;
constexpr int kInitialRows = 64;
constexpr LONG kWantHorizontal = 0x400;
constexpr LONG kWantVertical = 0x200;
constexpr UINT kRedrawFrame = 0x400;
constexpr UINT kRedrawIndent = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW | kRedrawFrame;
constexpr UINT kFrameChangeFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;
// The state bits that TW_SetItem merges straight into the record. The mask leaves out selected
// (0x02), expanded (0x20) and expanded once (0x40), which it treats one by one because the first
// two need rows and notifications.
constexpr UINT kSetItemStateBits = 0xFF9C;
constexpr WPARAM kCollapseReset = TVE_COLLAPSE | TVE_COLLAPSERESET;
constexpr LRESULT kWantArrows = 1;

LLISTNODE* NodeOf(HTREEITEM item) { return reinterpret_cast<LLISTNODE*>(item); }
HTREEITEM HandleOf(LLISTNODE* node) { return reinterpret_cast<HTREEITEM>(node); }
TLISTNODEDATA* NodeDataOf(HTREEITEM item) { return static_cast<TLISTNODEDATA*>(NodeOf(item)->data); }
LLISTHEAD* ChildListOf(HTREEITEM item) { return &NodeDataOf(item)->children; }
// Works for the child list of an item only: the list's user header holds the tree header and then
// the item's record, while the root list has no record behind its tree header.
tagTWITEM* RecordOfList(LLISTHEAD* list) {
  return reinterpret_cast<tagTWITEM*>(static_cast<unsigned char*>(llistUserHeader(list)) + TLIST_HEADER_SIZE);
}
// Reads the node without a check, so the handle must have passed Lookup or come from a live node.
tagTWITEM& Record(HTREEITEM item) { return *treeview::RecordOfNode(NodeOf(item)); }
HTREEITEM LastChild(HTREEITEM item) { return HandleOf(ChildListOf(item)->tail); }

_CCTWINFO* StateOf(HWND tree) { return reinterpret_cast<_CCTWINFO*>(getWindowLongOffset(tree, 0, kStateIndex)); }
LONG StyleOf(HWND tree) { return GetWindowLongA(tree, GWL_STYLE); }

// Whether the item is still a live item of a tree that still exists: the
// parent may delete either while it hears of a change.
bool StillThere(HWND tree, const _CCTWINFO& state, HTREEITEM item) {
  // Reading state is allowed even when the window is gone, since TVWndProc lets it be freed only
  // after its outermost message returns. Comparing the stored pointer also catches a window handle
  // that now belongs to something else.
  return IsWindow(tree) && StateOf(tree) == &state && treeview::Lookup(state, item) != nullptr;
}

// LPSTR_TEXTCALLBACKA is a marker and no address: it must be neither freed nor read as a string.
bool IsOwnedText(LPSTR text) { return text != nullptr && text != LPSTR_TEXTCALLBACKA; }

void ReleaseText(TVITEMA& item) {
  if (IsOwnedText(item.pszText)) memFree_rel(item.pszText);
  item.pszText = nullptr;
  item.cchTextMax = 0;
}

// An owned copy of the text; null when memory runs out.
char* DuplicateText(const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(memAlloc_rel(length + 1, 0));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// Sets or clears state bits in the sense of the record: a record without
// TVIF_STATE starts from an empty state.
void SetStateBits(TVITEMA& item, UINT bits, bool on) {
  if ((item.mask & TVIF_STATE) == 0) {
    item.state = 0;
    item.stateMask = 0;
  }
  item.state = on ? (item.state | bits) : (item.state & ~bits);
  item.stateMask |= bits;
  item.mask |= TVIF_STATE;
}

// The record as a notification carries it (the text not duplicated).
TVITEMA CopyForNotification(const tagTWITEM* record) {
  TVITEMA copy{};
  // The copy borrows the record's text, so it is good only while the record keeps that text; a
  // null record gives an item of zeros.
  if (record != nullptr) TW_Copy_TV_ITEM(&copy, &record->tv, false);
  return copy;
}

// The send is synchronous: before it returns the parent may delete items or destroy the window, so
// an item must be checked again before it is used. Without a parent the answer is 0, which
// TW_SelectNode takes as consent.
LRESULT Notify(HWND tree, NMHDR* header, UINT code) {
  header->hwndFrom = tree;
  header->idFrom = static_cast<UINT_PTR>(GetWindowLongA(tree, GWL_ID));
  header->code = code;
  const HWND parent = GetParent(tree);
  if (parent == nullptr) return 0;
  return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// The parent's answer is dropped, so neither expanding notification can stop the change.
void TW_NotifyParentExpanding(HWND tree, UINT code, WPARAM action, const tagTWITEM& record) {
  NMTREEVIEWA note{};
  note.action = static_cast<UINT>(action);
  note.itemNew = CopyForNotification(&record);
  Notify(tree, &note.hdr, code);
}

// The row of an item, searched from the row the last placement took (where
// a run of insertions finds its anchor at once).
int FindRow(const _CCTWINFO& state, HTREEITEM item) {
  // Deletions can leave the remembered row beyond the end; the search then gets -1 instead of a
  // row.
  const int start = state.lastPlacedRow >= 0 && state.lastPlacedRow < state.layout.nCount ? state.lastPlacedRow : -1;
  return LL_LookupItem(&state.layout, start, Record(item).rowKey);
}

HTREEITEM ItemOfRow(const _CCTWINFO& state, int row) {
  if (row < 0 || row >= state.layout.nCount) return nullptr;
  // A row carries the item's key and not its address, and the index turns a freed key into null.
  tagTWITEM* record = treeview::RecordOfRow(state, LL_GetItemData(&state.layout, row));
  return record != nullptr ? record->tv.hItem : nullptr;
}

void RedrawRowOf(_CCTWINFO& state, HTREEITEM item) {
  const int row = FindRow(state, item);
  if (row >= 0) LL_DrawItem(&state.layout, row);
}

bool HasButtonChildren(const tagTWITEM& record) {
  // This goes by the recorded count and not by the child list, so an item whose children the
  // parent has yet to insert counts as well; -1 is the mark for asking the parent.
  return (record.tv.mask & TVIF_CHILDREN) != 0 && (record.tv.cChildren == 1 || record.tv.cChildren == -1);
}

// ---- Rows ------------------------------------------------------------------

HTREEITEM TW_LastExpandedDescendant(HTREEITEM item) {
  while (item != nullptr && treeview::IsExpanded(Record(item)) && treeview::HasChildren(item)) item = LastChild(item);
  // A collapsed or childless item comes back itself. If A is open with children B and C, and C is
  // open with D, the answer for A is D, which holds the last row of the branch.
  return item;
}

// Whether every ancestor of the item is expanded.
bool TW_ShouldShowItem(const _CCTWINFO& state, HTREEITEM item) {
  for (HTREEITEM up = treeview::ParentOf(state, item); up != nullptr; up = treeview::ParentOf(state, up)) {
    // The item's own expanded bit is not tested, and an item at the top level, having no parent,
    // counts as shown.
    if (!treeview::IsExpanded(Record(up))) return false;
  }
  return true;
}

// Gives the item its row after its anchor; the row count, or -1.
int TW_DisplayItem(_CCTWINFO& state, HTREEITEM item, bool scroll) {
  const HTREEITEM previous = treeview::PreviousSibling(item);
  int row = 0;
  if (previous != nullptr) {
    // The new row follows everything displayed below the previous sibling. With that sibling on
    // row 4 and its two plain children on rows 5 and 6, the anchor is the second child and the
    // item gets row 7. A first child goes directly under its parent, and the first item of the
    // tree on row 0.
    const bool opened = treeview::IsExpanded(Record(previous)) && treeview::HasChildren(previous);
    const HTREEITEM anchor = opened ? TW_LastExpandedDescendant(LastChild(previous)) : previous;
    const int anchorRow = FindRow(state, anchor);
    if (anchorRow < 0) return -1;
    row = anchorRow + 1;
  } else if (const HTREEITEM parent = treeview::ParentOf(state, item)) {
    const int parentRow = FindRow(state, parent);
    if (parentRow < 0) return -1;
    row = parentRow + 1;
  }
  tagTWITEM& record = Record(item);
  if (record.itemWidth == -1) TW_MeasureItem(state.layout.hwnd, &state, &record);
  const int count = LL_InsertItem(&state.layout, row, record.rowKey, record.itemWidth);
  if (count < 0) return -1;
  state.lastPlacedRow = row;
  // The sibling above now has one after it: its connecting line changes.
  if (previous != nullptr && treeview::NextSibling(item) == nullptr) LL_DrawItem(&state.layout, row - 1);
  if (scroll) LL_EnsureVisible(&state.layout, row, 0, nullptr);
  return count;
}

// Deletes the rows of the item and of its displayed descendants in one
// band; the number deleted.
int DeleteRowsOf(_CCTWINFO& state, HTREEITEM first, HTREEITEM lastItem) {
  // A displayed branch takes consecutive rows, so its first and last item fix the whole band: rows
  // 3 and 6 delete four rows. When the first item has no row, because an ancestor is collapsed,
  // nothing is deleted.
  const int firstRow = FindRow(state, first);
  if (firstRow < 0) return 0;
  const int lastRow = LL_LookupItem(&state.layout, firstRow, Record(lastItem).rowKey);
  if (lastRow < firstRow) return 0;
  LL_DeleteItems(&state.layout, firstRow, lastRow);
  return lastRow - firstRow + 1;
}

// ---- Removal -------------------------------------------------------------------

struct RemovalContext {
  _CCTWINFO* state;
  HWND tree;
  bool notify;
  // Items removed since the last RemoveSubtree, which subtracts the number from the tree's count
  // and sets it back to 0.
  int removed;
  bool selectionRemoved;
  TVITEMA oldSelection;
};

// Once per removed item, the item before its descendants.
int TW_NodeDestroyFunc(void* userData, std::uint32_t size, void* parameter) {
  // The root list is passed with size 0 and has no record to read.
  if (size == 0) return 1;
  auto& record = *static_cast<tagTWITEM*>(userData);
  auto& context = *static_cast<RemovalContext*>(parameter);
  // The notification goes out while the record and its text still exist, as itemOld points at that
  // text.
  if (context.notify) {
    NMTREEVIEWA note{};
    note.itemOld = CopyForNotification(&record);
    Notify(context.tree, &note.hdr, TVN_DELETEITEMA);
  }
  if (record.tv.hItem == context.state->selected) {
    context.selectionRemoved = true;
    context.oldSelection = CopyForNotification(&record);
    // The text is freed just below, before ClearRemovedSelection sends this copy, so the copy must
    // not keep the pointer.
    context.oldSelection.mask &= ~TVIF_TEXT;
    context.oldSelection.pszText = nullptr;
    context.oldSelection.cchTextMax = 0;
  }
  ReleaseText(record.tv);
  record.tv.mask &= ~TVIF_TEXT;
  // From here on Lookup rejects the handle, although tlist frees the node's memory only later.
  context.state->items->Remove(NodeOf(record.tv.hItem), record.rowKey);
  ++context.removed;
  return 1;
}

// Removes the item with its subtree from its list (rows already gone).
void RemoveSubtree(_CCTWINFO& state, HTREEITEM item, RemovalContext& context) {
  LLISTHEAD* list = NodeDataOf(item)->tree.parentList;
  list->current = NodeOf(item);
  tlistRemove(list, 0, LLIST_FROM_CURRENT, TW_NodeDestroyFunc, &context);
  // CollapseReset runs several subtrees through one context, so the counter is cleared each time:
  // subtrees of 3 and 2 items lower nCount by 3 and 2, not by 3 and 5.
  state.nCount -= context.removed;
  context.removed = 0;
}

// A deleted selection leaves no selection behind, and the parent hears so.
void ClearRemovedSelection(HWND tree, _CCTWINFO& state, const RemovalContext& context) {
  if (!context.selectionRemoved) return;
  // The selection is already empty when the parent hears of it, so a handler that asks for the
  // caret item gets null.
  state.selected = nullptr;
  state.selectedRow = -1;
  NMTREEVIEWA note{};
  note.action = TVC_UNKNOWN;
  note.itemOld = context.oldSelection;
  Notify(tree, &note.hdr, TVN_SELCHANGED);
}

// After the parent lost children: its children count follows.
void UpdateParentAfterRemoval(_CCTWINFO& state, HTREEITEM parent) {
  if (parent == nullptr) return;
  TVITEMA& item = Record(parent).tv;
  const bool had = (item.mask & TVIF_CHILDREN) != 0;
  // An item left without children turns a recorded 1 into 0 and is drawn again, while
  // I_CHILDRENCALLBACK stays, so the parent goes on being asked. A record without a count just
  // gets 0.
  if (!treeview::HasChildren(parent)) {
    if (!had) {
      item.mask |= TVIF_CHILDREN;
      item.cChildren = 0;
    } else if (item.cChildren == 1) {
      item.cChildren = 0;
      RedrawRowOf(state, parent);
    }
    return;
  }
  const bool redraw = !had || item.cChildren == 0;
  item.mask |= TVIF_CHILDREN;
  item.cChildren = 1;
  if (redraw) RedrawRowOf(state, parent);
}

int DiscardText(void* userData, std::uint32_t size, void*) {
  if (size != 0) ReleaseText(static_cast<tagTWITEM*>(userData)->tv);
  return 1;
}

// Empties the tree without any notification: the callback only frees texts. The index and the rows
// are cleared together, since row keys start again at 1, and a new root is made; if that fails,
// root is null and InsertItem refuses every item.
LRESULT DeleteAll(_CCTWINFO& state) {
  tlistDestroy(state.root, DiscardText, nullptr);
  state.items->Clear();
  LL_ResetContent(&state.layout);
  state.selected = nullptr;
  state.selectedRow = -1;
  state.nCount = 0;
  state.lastPlacedRow = -1;
  state.root = llistCreate(TLIST_HEADER_SIZE);
  return state.root != nullptr ? 1 : 0;
}

LRESULT TW_DeleteItem(HWND tree, _CCTWINFO& state, LPARAM lParam) {
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  // While a removal runs, a deletion asked for from within TVN_DELETEITEMA is refused, because the
  // walk in progress still holds pointers into the lists.
  if (state.root == nullptr || item == nullptr || state.removing != 0) return 0;
  if (item == TVI_ROOT) return DeleteAll(state);
  if (treeview::Lookup(state, item) == nullptr) return 0;
  const HTREEITEM previous = treeview::PreviousSibling(item);
  if (previous != nullptr && treeview::NextSibling(item) == nullptr) RedrawRowOf(state, previous);
  const HTREEITEM parent = treeview::ParentOf(state, item);
  // The rows go first, as finding them needs the records and keys of the item and its last
  // displayed descendant. The parent was read above for the same reason: the item is gone after
  // RemoveSubtree.
  DeleteRowsOf(state, item, TW_LastExpandedDescendant(item));
  RemovalContext context{&state, tree, true, 0, false, {}};
  state.removing = 1;
  RemoveSubtree(state, item, context);
  state.removing = 0;
  UpdateParentAfterRemoval(state, parent);
  ClearRemovedSelection(tree, state, context);
  return 1;
}

// ---- Expansion -------------------------------------------------------------------

struct ExpandWalk {
  _CCTWINFO* state;
  // Set as soon as one child is met; an expansion by TVM_EXPAND returns it as its answer.
  bool added;
};

// Gives each child a row; descends only into expanded children.
int TW_DisplaySubBranch(void* userData, std::uint32_t size, void* parameter) {
  if (size == 0) return 1;
  auto& walk = *static_cast<ExpandWalk*>(parameter);
  auto& record = *static_cast<tagTWITEM*>(userData);
  walk.added = true;
  // tlistWalker reads 1 as skipping the children and 2 as going on into them, so collapsed
  // children keep their descendants without rows. A failed row also gives 1, since its descendants
  // would find no anchor.
  if (TW_DisplayItem(*walk.state, record.tv.hItem, true) < 0) return 1;
  return treeview::IsExpanded(record) ? 2 : 1;
}

int TW_ExpandBranch(HWND tree, _CCTWINFO& state, HTREEITEM item, bool notify, int* added) {
  if (added != nullptr) *added = 0;
  if (item == nullptr) return 0;
  tagTWITEM& record = Record(item);
  if (treeview::IsExpanded(record)) return 1;
  if (notify) TW_NotifyParentExpanding(tree, TVN_ITEMEXPANDINGA, TVE_EXPAND, record);
  if (!StillThere(tree, state, item)) return 0;
  // Children the parent inserted during TVN_ITEMEXPANDINGA got no rows, as the item was not yet
  // marked expanded; the walk below gives rows to old and new children alike.
  SetStateBits(record.tv, TVIS_EXPANDED | TVIS_EXPANDEDONCE, true);
  const int row = FindRow(state, item);
  ExpandWalk walk{&state, false};
  // An item without a row has a collapsed ancestor: its children get their
  // rows when that ancestor opens.
  if (row >= 0) tlistWalker(ChildListOf(item), TW_DisplaySubBranch, &walk, TLIST_SKIP_TOP);
  // Displaying the children scrolls to each of them, which can push the item itself out of view,
  // so it is brought back.
  if (row >= 0) LL_EnsureVisible(&state.layout, row, 0, nullptr);
  if (notify) TW_NotifyParentExpanding(tree, TVN_ITEMEXPANDEDA, TVE_EXPAND, record);
  if (StillThere(tree, state, item)) RedrawRowOf(state, item);
  if (added != nullptr) *added = walk.added ? 1 : 0;
  return 1;
}

int TW_CollapseBranch(HWND tree, _CCTWINFO& state, HTREEITEM item, bool notify) {
  if (item == nullptr || !treeview::IsExpanded(Record(item))) return 0;
  if (notify) TW_NotifyParentExpanding(tree, TVN_ITEMEXPANDINGA, TVE_COLLAPSE, Record(item));
  if (!StillThere(tree, state, item)) return 0;
  if (treeview::HasChildren(item)) {
    // Descendants keep their own expanded bits, so when the item opens again its sub-branches come
    // back as they were. TVIS_EXPANDEDONCE stays set too.
    DeleteRowsOf(state, treeview::FirstChild(item), TW_LastExpandedDescendant(LastChild(item)));
  }
  SetStateBits(Record(item).tv, TVIS_EXPANDED, false);
  if (notify) TW_NotifyParentExpanding(tree, TVN_ITEMEXPANDEDA, TVE_COLLAPSE, Record(item));
  if (StillThere(tree, state, item)) RedrawRowOf(state, item);
  return 0;
}

// Expands every ancestor of the item, outermost first.
int TW_ExpandLine(HWND tree, _CCTWINFO& state, HTREEITEM item, bool notify) {
  std::vector<HTREEITEM> line;
  for (HTREEITEM up = treeview::ParentOf(state, item); up != nullptr; up = treeview::ParentOf(state, up)) {
    line.push_back(up);
  }
  // TW_ExpandBranch gives rows to children only when the item itself has one, so the outermost
  // ancestor must open first. The handles were collected before any notification went out, hence
  // the check before each.
  for (auto ancestor = line.rbegin(); ancestor != line.rend(); ++ancestor) {
    if (!StillThere(tree, state, *ancestor)) return 0;
    if (TW_ExpandBranch(tree, state, *ancestor, notify, nullptr) == 0) return 0;
  }
  return 1;
}

LRESULT CollapseReset(HWND tree, _CCTWINFO& state, HTREEITEM item) {
  if (state.removing != 0) return 0;
  int deleted = 0;
  if (treeview::IsExpanded(Record(item)) && treeview::HasChildren(item)) {
    deleted = DeleteRowsOf(state, treeview::FirstChild(item), TW_LastExpandedDescendant(LastChild(item)));
  }
  // Clearing TVIS_EXPANDEDONCE makes the next TVE_EXPAND notify the parent again, which can then
  // refill the children deleted below. The answer is the number of rows deleted, not of items.
  SetStateBits(Record(item).tv, TVIS_EXPANDED | TVIS_EXPANDEDONCE, false);
  RemovalContext context{&state, tree, true, 0, false, {}};
  state.removing = 1;
  while (treeview::HasChildren(item)) RemoveSubtree(state, treeview::FirstChild(item), context);
  state.removing = 0;
  RedrawRowOf(state, item);
  ClearRemovedSelection(tree, state, context);
  return deleted;
}

LRESULT TW_Expand(HWND tree, _CCTWINFO& state, WPARAM flags, LPARAM lParam) {
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  if (treeview::Lookup(state, item) == nullptr) return 0;
  // Only this exact pair of flags resets; TVE_TOGGLE, being TVE_COLLAPSE and TVE_EXPAND together,
  // serves below as the mask for the action.
  if (flags == kCollapseReset) return CollapseReset(tree, state, item);
  int added = 0;
  switch (flags & TVE_TOGGLE) {
    case TVE_EXPAND: {
      // An expansion by message notifies the parent only until the item has been expanded once;
      // collapsing and toggling by message send nothing.
      const bool firstTime = (treeview::EffectiveState(Record(item).tv) & TVIS_EXPANDEDONCE) == 0;
      TW_ExpandBranch(tree, state, item, firstTime, &added);
      return added;
    }
    case TVE_COLLAPSE: return TW_CollapseBranch(tree, state, item, false);
    case TVE_TOGGLE:
      if (treeview::IsExpanded(Record(item))) return TW_CollapseBranch(tree, state, item, false);
      TW_ExpandBranch(tree, state, item, false, &added);
      return added;
    default: return 0;
  }
}

void Toggle(HWND tree, _CCTWINFO& state, HTREEITEM item) {
  if (treeview::IsExpanded(Record(item))) TW_CollapseBranch(tree, state, item, true);
  else TW_ExpandBranch(tree, state, item, true, nullptr);
}

// ---- Visibility and selection ----------------------------------------------------

int TW_MakeVisible(HWND tree, _CCTWINFO& state, HTREEITEM item, bool atTop, int* scrolled, bool horizontal) {
  if (scrolled != nullptr) *scrolled = 0;
  int row = FindRow(state, item);
  if (row < 0) {
    if (const HTREEITEM parent = treeview::ParentOf(state, item)) {
      // TW_ExpandLine opens the ancestors of the parent but not the parent itself, which is opened
      // next; only then can the item have a row.
      TW_ExpandLine(tree, state, parent, true);
      if (StillThere(tree, state, parent)) TW_ExpandBranch(tree, state, parent, true, nullptr);
    }
    if (!StillThere(tree, state, item)) return 0;
    row = FindRow(state, item);
    if (row < 0) return 0;
  }
  if (LL_EnsureVisible(&state.layout, row, atTop ? 1 : 0, scrolled) == 0) return 0;
  if (!horizontal) return 1;
  tagTWITEM& record = Record(item);
  if (record.itemWidth == -1) TW_MeasureItem(tree, &state, &record);
  // With itemWidth 120 and textWidth 50 the span from 69 to 119 is scrolled into view, so the text
  // counts and not what stands before it.
  const int right = record.itemWidth - 1;
  return LL_EnsureVisibleHorizontally(&state.layout, right - record.textWidth, right) == 0 ? 1 : 0;
}

int TW_SelectNode(HWND tree, _CCTWINFO& state, HTREEITEM item, int row, UINT action) {
  if (item == state.selected) return 0;
  NMTREEVIEWA changing{};
  changing.action = action;
  changing.itemOld = CopyForNotification(treeview::Lookup(state, state.selected));
  changing.itemNew = CopyForNotification(treeview::Lookup(state, item));
  if (Notify(tree, &changing.hdr, TVN_SELCHANGING) != 0) return 0;
  // The parent may have deleted the item, or the tree, while it heard of
  // the change.
  if (!IsWindow(tree) || StateOf(tree) != &state) return 0;
  if (item != nullptr && treeview::Lookup(state, item) == nullptr) return 0;
  // Read again here, as the parent may have moved the selection itself while it heard
  // TVN_SELCHANGING.
  const HTREEITEM previous = state.selected;
  if (tagTWITEM* old = treeview::Lookup(state, previous)) {
    SetStateBits(old->tv, TVIS_SELECTED, false);
    LL_DrawItem(&state.layout, state.selectedRow);
  }
  state.selected = item;
  if (item != nullptr) {
    SetStateBits(Record(item).tv, TVIS_SELECTED, true);
    state.selectedRow = row != -1 ? row : FindRow(state, item);
    LL_DrawItem(&state.layout, state.selectedRow);
  } else {
    state.selectedRow = -1;
  }
  NMTREEVIEWA changed{};
  changed.action = action;
  changed.itemOld = CopyForNotification(treeview::Lookup(state, previous));
  changed.itemNew = CopyForNotification(treeview::Lookup(state, item));
  Notify(tree, &changed.hdr, TVN_SELCHANGED);
  return 1;
}

LRESULT SelectItem(HWND tree, _CCTWINFO& state, WPARAM code, LPARAM lParam) {
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  if (item == nullptr) {
    TW_SelectNode(tree, state, nullptr, -1, TVC_UNKNOWN);
    return 1;
  }
  if (treeview::Lookup(state, item) == nullptr) return 0;
  if (code == TVGN_FIRSTVISIBLE) return TW_MakeVisible(tree, state, item, true, nullptr, true);
  if (code != TVGN_CARET) return 0;
  // The item gets its row first, with its ancestors opened if need be. The answer below is 1 even
  // when the parent refuses the change in TVN_SELCHANGING.
  if (TW_MakeVisible(tree, state, item, false, nullptr, false) == 0) return 0;
  if (!StillThere(tree, state, item)) return 0;
  TW_SelectNode(tree, state, item, -1, TVC_UNKNOWN);
  return 1;
}

LRESULT EnsureVisible(HWND tree, _CCTWINFO& state, LPARAM lParam) {
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  if (treeview::Lookup(state, item) == nullptr) return 0;
  int scrolled = 0;
  if (TW_MakeVisible(tree, state, item, false, &scrolled, true) == 0) return 0;
  return scrolled;
}

// ---- Insertion ---------------------------------------------------------------------

// Adds the record's node to the list at the place the caller named; null
// for a reference that is no live item.
LLISTNODE* AddNode(const _CCTWINFO& state, LLISTHEAD* list, HTREEITEM after, const tagTWITEM& record) {
  if (after == TVI_FIRST) return tlistAdd(list, &record, sizeof record, LLIST_AT_HEAD);
  // TVI_SORT is accepted but does not sort: the item goes last. These constants are no nodes, so
  // they are dealt with before the Lookup.
  if (after == nullptr || after == TVI_LAST || after == TVI_SORT || after == TVI_ROOT) {
    return tlistAdd(list, &record, sizeof record, LLIST_AT_TAIL);
  }
  if (treeview::Lookup(state, after) == nullptr) return nullptr;
  // A sibling from another list places the item last.
  if (NodeDataOf(after)->tree.parentList != list) return tlistAdd(list, &record, sizeof record, LLIST_AT_TAIL);
  list->current = NodeOf(after);
  return tlistAdd(list, &record, sizeof record, LLIST_AFTER_CURRENT);
}

// Undoes AddNode without callback or notification, so the caller must already have released the
// text and left no entry for the node in the index.
void RemoveUnplaced(LLISTHEAD* list, LLISTNODE* node) {
  list->current = node;
  tlistRemove(list, 0, LLIST_FROM_CURRENT, nullptr, nullptr);
}

// The item is built in steps: the text copy, the node, the index key, the row. A failure at one of
// them gives back the text, node and key taken before it. nCount grows only at the end, and also
// for items that get no row.
LRESULT InsertItem(_CCTWINFO& state, LPARAM lParam) {
  const auto* insert = reinterpret_cast<const TVINSERTSTRUCTA*>(lParam);
  if (insert == nullptr || state.root == nullptr || state.removing != 0) return 0;
  HTREEITEM parent = nullptr;
  LLISTHEAD* list = state.root;
  if (insert->hParent != nullptr && insert->hParent != TVI_ROOT) {
    if (treeview::Lookup(state, insert->hParent) == nullptr) return 0;
    parent = insert->hParent;
    list = ChildListOf(parent);
  }
  tagTWITEM record{};
  if (TW_Copy_TV_ITEM(&record.tv, &insert->item, true) != 0) {
    ReleaseText(record.tv);
    return 0;
  }
  record.itemWidth = -1;
  LLISTNODE* node = AddNode(state, list, insert->hInsertAfter, record);
  if (node == nullptr) {
    ReleaseText(record.tv);
    return 0;
  }
  // tlistAdd has copied the record, so this copy is the live one and owns the text; the local
  // record must not be used again.
  tagTWITEM& stored = *treeview::RecordOfNode(node);
  // The node's address is the handle, so it can be filled in only now, over whatever hItem the
  // caller passed.
  stored.tv.hItem = HandleOf(node);
  stored.tv.mask |= TVIF_HANDLE;
  stored.rowKey = state.items->Add(node);
  if (stored.rowKey == 0) {
    ReleaseText(stored.tv);
    RemoveUnplaced(list, node);
    return 0;
  }
  if (parent != nullptr) {
    TVITEMA& above = Record(parent).tv;
    const bool redraw = (above.mask & TVIF_CHILDREN) == 0 || above.cChildren == 0;
    above.mask |= TVIF_CHILDREN;
    above.cChildren = 1;
    if (redraw) RedrawRowOf(state, parent);
  }
  // With a collapsed ancestor the item is stored without a row; it gets one when TW_ExpandBranch
  // walks the list.
  const bool shown = parent == nullptr || (treeview::IsExpanded(Record(parent)) && TW_ShouldShowItem(state, parent));
  if (shown && TW_DisplayItem(state, HandleOf(node), false) < 0) {
    ReleaseText(stored.tv);
    state.items->Remove(node, stored.rowKey);
    RemoveUnplaced(list, node);
    return 0;
  }
  ++state.nCount;
  return reinterpret_cast<LRESULT>(node);
}

// ---- Reading and changing items -------------------------------------------------------

LRESULT TW_GetItem(_CCTWINFO& state, LPARAM lParam) {
  auto* out = reinterpret_cast<TVITEMA*>(lParam);
  if (out == nullptr) return 0;
  const tagTWITEM* record = treeview::Lookup(state, out->hItem);
  if (record == nullptr) return 0;
  const TVITEMA& stored = record->tv;
  LRESULT result = 1;
  if ((out->mask & TVIF_CHILDREN) != 0) {
    out->cChildren =
        (stored.mask & TVIF_CHILDREN) != 0 ? stored.cChildren : (treeview::HasChildren(out->hItem) ? 1 : 0);
  }
  if ((out->mask & TVIF_IMAGE) != 0) out->iImage = (stored.mask & TVIF_IMAGE) != 0 ? stored.iImage : -1;
  if ((out->mask & TVIF_SELECTEDIMAGE) != 0) {
    out->iSelectedImage = (stored.mask & TVIF_SELECTEDIMAGE) != 0 ? stored.iSelectedImage : -1;
  }
  if ((out->mask & TVIF_PARAM) != 0) {
    // A missing parameter or text turns the answer to 0, but the other fields asked for are still
    // filled in.
    if ((stored.mask & TVIF_PARAM) != 0) out->lParam = stored.lParam;
    else result = 0;
  }
  if ((out->mask & TVIF_STATE) != 0) {
    if ((stored.mask & TVIF_STATE) != 0) {
      out->state = stored.state & stored.stateMask;
      out->stateMask = 0xFFFFFFFF;
    } else {
      out->mask &= ~TVIF_STATE;
      out->stateMask = 0;
    }
  }
  if ((out->mask & TVIF_TEXT) != 0) {
    // The text is copied whole or not at all: a buffer of 8 takes 7 characters and the terminator,
    // 8 characters fail. A text left to the callback is not fetched here and also gives 0.
    const bool fits = IsOwnedText(stored.pszText) && stored.cchTextMax != 0 && out->pszText != nullptr &&
                      out->cchTextMax > 0 && std::strlen(stored.pszText) < static_cast<std::size_t>(out->cchTextMax);
    if (fits) std::strcpy(out->pszText, stored.pszText);
    else result = 0;
  }
  return result;
}

// Replaces the owned text; false when the copy fails (the item then has no
// text).
bool ReplaceText(TVITEMA& item, LPSTR text) {
  ReleaseText(item);
  item.mask |= TVIF_TEXT;
  if (text == LPSTR_TEXTCALLBACKA) {
    item.pszText = LPSTR_TEXTCALLBACKA;
    return true;
  }
  if (text == nullptr) return true;
  item.pszText = DuplicateText(text);
  if (item.pszText == nullptr) return false;
  // Counts the terminator, so a text of three characters gives 4; 0 is left for items without a
  // text of their own.
  item.cchTextMax = static_cast<int>(std::min<std::size_t>(std::strlen(text) + 1, INT32_MAX));
  return true;
}

template <typename T>
bool StoreField(TVITEMA& item, UINT bit, T TVITEMA::*field, T value) {
  // A field whose mask bit was clear counts as changed even if the value happens to be the same.
  const bool changed = (item.mask & bit) == 0 || item.*field != value;
  item.*field = value;
  item.mask |= bit;
  return changed;
}

bool MergeStateBits(TVITEMA& item, UINT bits, UINT values) {
  if ((item.mask & TVIF_STATE) == 0) {
    item.state = 0;
    item.stateMask = 0;
  }
  // A bit counts as changed when it was not recorded before or has a new value. With state and
  // stateMask 0x02, bits 0x22 and values 0x20, bit 0x20 is new and bit 0x02 goes, leaving state
  // 0x20 and stateMask 0x22.
  const bool changed = (bits & ~item.stateMask) != 0 || ((item.state ^ values) & bits) != 0;
  item.state = (item.state & ~bits) | (values & bits);
  item.stateMask |= bits;
  item.mask |= TVIF_STATE;
  return changed;
}

LRESULT TW_SetItem(HWND tree, _CCTWINFO& state, LPARAM lParam) {
  const auto* in = reinterpret_cast<const TVITEMA*>(lParam);
  if (in == nullptr || treeview::Lookup(state, in->hItem) == nullptr) return 0;
  const HTREEITEM item = in->hItem;
  TVITEMA& stored = Record(item).tv;
  bool changed = false;
  if ((in->mask & TVIF_TEXT) != 0) {
    Record(item).itemWidth = -1;
    if (!ReplaceText(stored, in->pszText)) return 0;
    changed = true;
  }
  if ((in->mask & TVIF_CHILDREN) != 0) {
    if ((StyleOf(tree) & TVS_HASBUTTONS) != 0)
      changed |= StoreField(stored, TVIF_CHILDREN, &TVITEMA::cChildren, in->cChildren);
    else stored.cChildren = in->cChildren;
  }
  if ((in->mask & TVIF_IMAGE) != 0) changed |= StoreField(stored, TVIF_IMAGE, &TVITEMA::iImage, in->iImage);
  if ((in->mask & TVIF_SELECTEDIMAGE) != 0) {
    changed |= StoreField(stored, TVIF_SELECTEDIMAGE, &TVITEMA::iSelectedImage, in->iSelectedImage);
  }
  if ((in->mask & TVIF_PARAM) != 0) changed |= StoreField(stored, TVIF_PARAM, &TVITEMA::lParam, in->lParam);
  if ((in->mask & TVIF_STATE) != 0) {
    const UINT plain = in->stateMask & kSetItemStateBits;
    if (plain != 0) changed |= MergeStateBits(stored, plain, in->state);
    if ((in->stateMask & TVIS_EXPANDEDONCE) != 0) MergeStateBits(stored, TVIS_EXPANDEDONCE, in->state);
    if ((in->stateMask & TVIS_EXPANDED) != 0) {
      const bool wanted = (in->state & TVIS_EXPANDED) != 0;
      if (wanted != treeview::IsExpanded(Record(item))) {
        if (wanted) TW_ExpandBranch(tree, state, item, true, nullptr);
        else TW_CollapseBranch(tree, state, item, true);
        // Both branch functions have drawn the row again themselves, with the fields stored above.
        changed = false;
        if (!StillThere(tree, state, item)) return 1;
      }
    }
    if ((in->stateMask & TVIS_SELECTED) != 0) {
      const bool wanted = (in->state & TVIS_SELECTED) != 0;
      if (wanted != treeview::IsSelected(Record(item)) &&
          TW_SelectNode(tree, state, wanted ? item : nullptr, -1, TVC_UNKNOWN) != 0) {
        // A refused change returns 0 from TW_SelectNode, and control goes on to the redraw below;
        // an accepted one is finished here.
        return 1;
      }
      if (!StillThere(tree, state, item)) return 1;
    }
  }
  if (changed) RedrawRowOf(state, item);
  return 1;
}

LRESULT GetNextItem(const _CCTWINFO& state, WPARAM code, LPARAM lParam) {
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  if (code == TVGN_ROOT) return reinterpret_cast<LRESULT>(state.root != nullptr ? state.root->head : nullptr);
  if (code == TVGN_CARET) return reinterpret_cast<LRESULT>(state.selected);
  if (code == TVGN_FIRSTVISIBLE) {
    return reinterpret_cast<LRESULT>(ItemOfRow(state, LL_GetTopIndex(&state.layout)));
  }
  // The codes above need no item; the others do, and a handle that is no live item answers 0.
  if (treeview::Lookup(state, item) == nullptr) return 0;
  HTREEITEM answer = nullptr;
  switch (code) {
    case TVGN_NEXT: answer = treeview::NextSibling(item); break;
    case TVGN_PREVIOUS: answer = treeview::PreviousSibling(item); break;
    case TVGN_PARENT: answer = treeview::ParentOf(state, item); break;
    case TVGN_CHILD: answer = treeview::FirstChild(item); break;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const int row = FindRow(state, item);
      const int next = code == TVGN_NEXTVISIBLE ? row + 1 : row - 1;
      // A neighbouring row that is not in view gives null, even if the tree goes on there.
      if (row >= 0 && next >= 0 && LL_ItemIsVisible(&state.layout, next) != 0) answer = ItemOfRow(state, next);
      break;
    }
    default: break;
  }
  return reinterpret_cast<LRESULT>(answer);
}

LRESULT SetIndent(HWND tree, _CCTWINFO& state, WPARAM wParam) {
  const auto indent = static_cast<INT_PTR>(wParam);
  // Negative values become 0, and IndentOf reads 0 as the default indent.
  state.indent = indent < 0 ? 0 : static_cast<std::int32_t>(std::min<INT_PTR>(indent, INT32_MAX));
  if (state.redrawOff == 0) RedrawWindow(tree, nullptr, nullptr, kRedrawIndent);
  return 0;
}

LRESULT ImageList(_CCTWINFO& state, UINT message, WPARAM which, LPARAM lParam) {
  HIMAGELIST* slot = which == TVSIL_NORMAL ? &state.normalImages : which == TVSIL_STATE ? &state.stateImages : nullptr;
  if (slot == nullptr) return 0;
  const HIMAGELIST previous = *slot;
  // The replaced list goes back to the caller, while the one stored here belongs to the tree,
  // which destroys it in NcDestroy.
  if (message == TVM_SETIMAGELIST) *slot = reinterpret_cast<HIMAGELIST>(lParam);
  return reinterpret_cast<LRESULT>(previous);
}

// ---- Keys and mouse -------------------------------------------------------------------

void ScrollByKey(_CCTWINFO& state, UINT key) {
  LLAYOUT* layout = &state.layout;
  const int top = LL_GetTopIndex(layout);
  if (key < VK_PRIOR || key > VK_DOWN || top < 0) return;
  // One row less than fits, so a page step keeps one old row in view: 10 whole rows give a step of
  // 9.
  const int page = LL_GetWholeVisibleCount(layout) - 1;
  const int rows = layout->nCount;
  switch (key) {
    case VK_PRIOR:
      if (page <= top) LL_SetTopIndex(layout, top - page);
      break;
    case VK_NEXT:
      if (top + page < rows) LL_SetTopIndex(layout, top + page);
      break;
    case VK_END: LL_EnsureVisible(layout, rows - 1, 0, nullptr); break;
    case VK_HOME: LL_EnsureVisible(layout, 0, 0, nullptr); break;
    case VK_UP:
      if (top > 0) LL_SetTopIndex(layout, top - 1);
      break;
    case VK_DOWN: LL_SetTopIndex(layout, top + 1); break;
    default: break;
  }
}

// The row a key moves the selection to; -1 when the key did its work
// without moving it.
int KeyTarget(HWND tree, _CCTWINFO& state, UINT key) {
  const int rows = state.layout.nCount;
  const int selected = state.selectedRow;
  const int whole = LL_GetWholeVisibleCount(&state.layout);
  const HTREEITEM item = state.selected;
  switch (key) {
    // Targets may fall outside the rows, and TW_KeyDown clamps them: from row 3 with 10 whole rows
    // the result is 3 - 10 + 1 = -6, which becomes row 0.
    case VK_PRIOR: return selected < 0 ? 0 : selected - whole + 1;
    case VK_NEXT: return selected < 0 ? 0 : selected + whole - 1;
    case VK_END: return rows - 1;
    case VK_HOME: return 0;
    case VK_UP: return selected < 0 ? 0 : selected - 1;
    case VK_DOWN: return selected < 0 ? 0 : selected + 1;
    case VK_LEFT:
      if (rows == 0) return -1;
      if (selected < 0 || item == nullptr) return 0;
      if (treeview::IsExpanded(Record(item))) {
        TW_CollapseBranch(tree, state, item, true);
        return -1;
      }
      // On a collapsed item the left key goes to the parent; a top-level item answers its own row,
      // which leaves the selection alone.
      if (const HTREEITEM parent = treeview::ParentOf(state, item)) return FindRow(state, parent);
      return selected;
    case VK_RIGHT:
      if (rows == 0) return -1;
      if (selected < 0 || item == nullptr) return 0;
      if (!HasButtonChildren(Record(item))) return selected;
      if (treeview::IsExpanded(Record(item))) return selected + 1;
      TW_ExpandBranch(tree, state, item, true, nullptr);
      return -1;
    default: return -1;
  }
}

LRESULT TW_KeyDown(HWND tree, _CCTWINFO& state, UINT key) {
  NMTVKEYDOWN note{};
  note.wVKey = static_cast<WORD>(key);
  Notify(tree, &note.hdr, TVN_KEYDOWN);
  if (!IsWindow(tree) || StateOf(tree) != &state) return 0;
  if (GetKeyState(VK_CONTROL) < 0) {
    ScrollByKey(state, key);
    return 0;
  }
  if (key < VK_PRIOR || key > VK_DOWN) return 0;
  const bool moves = key != VK_LEFT && key != VK_RIGHT;
  int target = KeyTarget(tree, state, key);
  // For the left and right keys a negative target means the work is done, for the others a
  // position above the first row.
  if (target < 0 && !moves) return 0;
  // With no rows both bounds are 0, and ItemOfRow then returns null.
  target = std::clamp(target, 0, std::max(state.layout.nCount - 1, 0));
  const HTREEITEM item = ItemOfRow(state, target);
  if (item == nullptr) return 0;
  TW_MakeVisible(tree, state, item, false, nullptr, false);
  if (StillThere(tree, state, item)) TW_SelectNode(tree, state, item, -1, TVC_BYKEYBOARD);
  return 0;
}

// The row under the point and its item; null outside the rows.
HTREEITEM ItemAtPoint(const _CCTWINFO& state, LPARAM lParam, int* row, POINT* point) {
  *point = POINT{static_cast<LONG>(lParam & 0xFFFF), static_cast<LONG>((lParam >> 16) & 0xFFFF)};
  int outside = 0;
  *row = LL_ItemFromPoint2(&state.layout, point, &outside);
  if (*row < 0 || outside != 0) return nullptr;
  return ItemOfRow(state, *row);
}

LRESULT TW_LButtonDown(HWND tree, _CCTWINFO& state, LPARAM lParam) {
  if (GetFocus() != tree) SetFocus(tree);
  // SetFocus sends messages to other windows, whose handlers may have destroyed this one.
  if (StateOf(tree) != &state) return 0;
  int row = -1;
  POINT point{};
  const HTREEITEM item = ItemAtPoint(state, lParam, &row, &point);
  if (item == nullptr) return 0;
  TW_MakeVisible(tree, state, item, false, nullptr, false);
  if (!StillThere(tree, state, item)) return 0;
  TW_SelectNode(tree, state, item, -1, TVC_BYMOUSE);
  if (!StillThere(tree, state, item)) return 0;
  if (TW_IsWithinButton(tree, &state, row, item, StyleOf(tree), point)) Toggle(tree, state, item);
  return 0;
}

LRESULT LButtonDoubleClick(HWND tree, _CCTWINFO& state, LPARAM lParam) {
  int row = -1;
  POINT point{};
  const HTREEITEM item = ItemAtPoint(state, lParam, &row, &point);
  if (item == nullptr) return 0;
  // Tested before the toggle, which may delete the item or shift the rows.
  const bool onButton = TW_IsWithinButton(tree, &state, row, item, StyleOf(tree), point);
  Toggle(tree, state, item);
  // The parent hears of the toggle and may close the tree meanwhile.
  if (!onButton && IsWindow(tree)) {
    NMHDR note{};
    Notify(tree, &note, NM_DBLCLK);
  }
  return 0;
}

// ---- Creation and teardown ---------------------------------------------------------------

void FreeState(_CCTWINFO* state) {
  delete state->items;
  // The block stays locked for as long as the state lives, which keeps its address fixed; the
  // handle was not kept and is found again from the pointer.
  GlobalUnlock(state);
  GlobalFree(GlobalHandle(state));
}

LRESULT NcCreate(HWND tree, WPARAM wParam, LPARAM lParam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
  auto* state = static_cast<_CCTWINFO*>(GlobalLock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(_CCTWINFO))));
  if (state == nullptr) return 0;
  state->selectedRow = -1;
  state->lastPlacedRow = -1;
  state->items = new (std::nothrow) TreeItemIndex;
  if (state->items == nullptr) {
    FreeState(state);
    return 0;
  }
  const LONG style = GetWindowLongA(tree, GWL_STYLE);
  LONG request = GetWindowLongA(tree, GWL_EXSTYLE);
  // The scroll bars asked for in the style become request bits for the layout, and the style loses
  // them, so the system draws none beside the layout's own.
  if ((style & WS_HSCROLL) != 0) request |= kWantHorizontal;
  if ((style & WS_VSCROLL) != 0) request |= kWantVertical;
  if (create != nullptr) create->style &= ~(WS_HSCROLL | WS_VSCROLL);
  SetWindowLongA(tree, GWL_STYLE, (style & ~(WS_HSCROLL | WS_VSCROLL)) | WS_BORDER);
  const LLCALLBACKS callbacks{nullptr, TW_PaintString};
  LL_WndNCCreate(tree, &state->layout, request, &callbacks);
  if (LL_InitStorage(&state->layout, kInitialRows) < 0) {
    // The layout is part of the state block, so it is torn down before the block is freed.
    LL_WndDestroy(&state->layout);
    FreeState(state);
    return 0;
  }
  // Stored after the last step that can fail, so messages before this point, or after a failure,
  // meet a null state in TVWndProc.
  setWindowLongOffset(tree, 0, kStateIndex, reinterpret_cast<LONG_PTR>(state));
  DefWindowProcA(tree, WM_NCCREATE, wParam, lParam);
  return 1;
}

LRESULT Create(HWND tree, _CCTWINFO& state, LPARAM lParam) {
  if (auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam)) create->style &= ~(WS_HSCROLL | WS_VSCROLL);
  SetWindowLongA(tree, GWL_STYLE, StyleOf(tree) & ~(WS_HSCROLL | WS_VSCROLL));
  state.root = llistCreate(TLIST_HEADER_SIZE);
  // An answer of -1 to WM_CREATE makes the system destroy the window again, and NcDestroy then
  // meets a null root.
  if (state.root == nullptr) return -1;
  TW_SetFont(tree, &state, nullptr, FALSE);
  LL_WndCreate(&state.layout);
  LL_SetLineInc(&state.layout, kSbVertical, 1);
  LL_SetPageInc(&state.layout, kSbVertical, -2);
  LL_SetLineInc(&state.layout, kSbHorizontal, 6);
  LL_SetPageInc(&state.layout, kSbHorizontal, 50);
  return 0;
}

void NcDestroy(HWND tree, _CCTWINFO* state) {
  if (state == nullptr) return;
  // Cleared first, so messages that the removal notifications bring about find no state.
  setWindowLongOffset(tree, 0, kStateIndex, 0);
  // A handler of this tree is still on the stack and uses the state, so it is only marked closed;
  // TVWndProc calls this function again when the outermost handler returns. Lookup rejects every
  // handle from then on.
  if (state->busy != 0) {
    state->closed = 1;
    return;
  }
  if (state->root != nullptr) {
    RemovalContext context{state, tree, true, 0, false, {}};
    state->removing = 1;
    tlistDestroy(state->root, TW_NodeDestroyFunc, &context);
    state->root = nullptr;
  }
  LL_WndDestroy(&state->layout);
  if (state->normalImages != nullptr) ImageList_Destroy(state->normalImages);
  if (state->stateImages != nullptr) ImageList_Destroy(state->stateImages);
  FreeState(state);
}

LRESULT TreeMessage(HWND tree, _CCTWINFO& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TVM_INSERTITEMA: return InsertItem(state, lParam);
    case TVM_DELETEITEM: return TW_DeleteItem(tree, state, lParam);
    case TVM_EXPAND: return TW_Expand(tree, state, wParam, lParam);
    case TVM_GETITEMRECT:
      return TW_GetItemRect(tree, &state, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT: return state.nCount;
    case TVM_GETINDENT: return state.indent;
    case TVM_SETINDENT: return SetIndent(tree, state, wParam);
    case TVM_GETIMAGELIST:
    case TVM_SETIMAGELIST: return ImageList(state, message, wParam, lParam);
    case TVM_GETNEXTITEM: return GetNextItem(state, wParam, lParam);
    case TVM_SELECTITEM: return SelectItem(tree, state, wParam, lParam);
    case TVM_GETITEMA: return TW_GetItem(state, lParam);
    case TVM_SETITEMA: return TW_SetItem(tree, state, lParam);
    case TVM_GETVISIBLECOUNT: return LL_GetWholeVisibleCount(&state.layout);
    case TVM_ENSUREVISIBLE: return EnsureVisible(tree, state, lParam);
    // Answered with 0 here and not passed on to DefWindowProcA.
    case TVM_EDITLABELA:
    case TVM_GETEDITCONTROL:
    case TVM_HITTEST:
    case TVM_CREATEDRAGIMAGE:
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB:
    case TVM_ENDEDITLABELNOW:
    case TVM_GETISEARCHSTRINGA: return 0;
    default: return DefWindowProcA(tree, message, wParam, lParam);
  }
}

LRESULT WindowMessage(HWND tree, _CCTWINFO& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return Create(tree, state, lParam);
    case WM_SIZE:
      return LL_WndSize(&state.layout, static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
    case WM_SETREDRAW:
      state.redrawOff = wParam == 0 ? 1 : 0;
      LL_SetRedraw(&state.layout, wParam != 0 ? 1 : 0);
      return 0;
    case WM_PAINT: TW_Paint(tree, &state); return 0;
    case WM_SETFONT:
      return reinterpret_cast<LRESULT>(
          TW_SetFont(tree, &state, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(lParam)));
    case WM_NCCALCSIZE: return TW_NCCalcSize(tree, &state, wParam, lParam);
    case WM_NCHITTEST: return TW_NCHitTest(tree, &state, lParam);
    case WM_ERASEBKGND: return LL_WndErase(&state.layout, reinterpret_cast<HDC>(wParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return 0;
    case WM_NCPAINT: return LL_NCPaint(&state.layout, reinterpret_cast<HRGN>(wParam));
    case WM_GETDLGCODE: return kWantArrows;
    case WM_NCMOUSEMOVE: return LL_NCMouseMove(&state.layout, static_cast<LRESULT>(wParam), lParam);
    case WM_NCLBUTTONUP: return LL_NCLButtonUp(&state.layout, static_cast<LRESULT>(wParam), lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return LL_NCLButtonDown(&state.layout, static_cast<LRESULT>(wParam), lParam);
    case WM_KEYDOWN:
      // The toolkit has the first chance at a key; one it used reaches neither the parent as
      // TVN_KEYDOWN nor the selection.
      if (guiKeydownResponse(tree, static_cast<UINT>(wParam), lParam) != 0) return 0;
      return TW_KeyDown(tree, state, static_cast<UINT>(wParam));
    case WM_SYSKEYDOWN: {
      const HWND parent = GetParent(tree);
      return parent != nullptr ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    case WM_TIMER: return LL_Timer(&state.layout, wParam);
    case WM_HSCROLL: return LL_HScroll(&state.layout, wParam, lParam);
    case WM_VSCROLL: return LL_VScroll(&state.layout, wParam, lParam);
    case WM_CTLCOLORLISTBOX: return 0;
    case WM_LBUTTONDOWN: return TW_LButtonDown(tree, state, lParam);
    case WM_LBUTTONUP: return 0;
    case WM_LBUTTONDBLCLK: return LButtonDoubleClick(tree, state, lParam);
    case WM_MOUSEWHEEL: return LL_MouseWheel(&state.layout, wParam, lParam);
    // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, so the frame is computed anew although
    // size and place stay.
    case kTreeFrameChanged: SetWindowPos(tree, nullptr, 0, 0, 0, 0, kFrameChangeFlags); return 0;
    case kTreeScrollNotify: return LL_ScrollNotifyParent(&state.layout, static_cast<int>(wParam));
    case 0x8611:
    case 0x8613: return LL_HTrack(&state.layout, static_cast<int>(wParam), lParam);
    case 0x8612:
    case 0x8614: return LL_VTrack(&state.layout, static_cast<int>(wParam), lParam);
    default: return TreeMessage(tree, state, message, wParam, lParam);
  }
}

}  // namespace

// ---- The live items --------------------------------------------------------------------------

std::uint32_t TreeItemIndex::Add(LLISTNODE* node) {
  // Two views of the same nodes are kept: the set answers whether a handle is live, the vector
  // turns row keys into nodes. A key is the vector index plus 1, which leaves 0 for failure. Freed
  // keys are used again: with keys 1, 2 and 3 given out and 2 freed, the next node gets 2.
  try {
    live_.insert(node);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!freeKeys_.empty()) {
    const std::uint32_t key = freeKeys_.back();
    freeKeys_.pop_back();
    byKey_[key - 1] = node;
    return key;
  }
  try {
    if (byKey_.size() >= UINT32_MAX - 1) throw std::bad_alloc();
    byKey_.push_back(node);
    // The free list never needs more room than the keys handed out: taken
    // here (growing as the keys do), a removal cannot fail.
    if (freeKeys_.capacity() < byKey_.size()) freeKeys_.reserve(byKey_.capacity());
  } catch (const std::bad_alloc&) {
    // Reached with or without the new entry in place, depending on which step failed, so the entry
    // is dropped only if it is there; the set is put back either way.
    if (!byKey_.empty() && byKey_.back() == node) byKey_.pop_back();
    live_.erase(node);
    return 0;
  }
  return static_cast<std::uint32_t>(byKey_.size());
}

void TreeItemIndex::Remove(LLISTNODE* node, std::uint32_t key) {
  // The handle dies even if the key does not match; a key is freed only when it belongs to this
  // node, so none can enter the free list twice.
  live_.erase(node);
  if (key == 0 || key > byKey_.size() || byKey_[key - 1] != node) return;
  byKey_[key - 1] = nullptr;
  freeKeys_.push_back(key);
}

LLISTNODE* TreeItemIndex::NodeOfKey(std::uint32_t key) const {
  if (key == 0 || key > byKey_.size()) return nullptr;
  return byKey_[key - 1];
}

void TreeItemIndex::Clear() {
  // Keys begin again at 1 after this, so rows that hold old keys must be dropped as well.
  live_.clear();
  byKey_.clear();
  freeKeys_.clear();
}

// ---- Shared helpers ------------------------------------------------------------------------

namespace treeview {

tagTWITEM* Lookup(const _CCTWINFO& state, const void* handle) {
  // Handles from outside go through here. The handle is looked up as a plain value and read only
  // once it is known to be live, so one that is not in the index gives null.
  if (handle == nullptr || state.closed != 0 || state.items == nullptr || !state.items->Contains(handle)) {
    return nullptr;
  }
  return RecordOfNode(static_cast<LLISTNODE*>(const_cast<void*>(handle)));
}

tagTWITEM* RecordOfRow(const _CCTWINFO& state, std::uint32_t rowKey) {
  if (state.closed != 0 || state.items == nullptr) return nullptr;
  LLISTNODE* node = state.items->NodeOfKey(rowKey);
  return node != nullptr ? RecordOfNode(node) : nullptr;
}

tagTWITEM* RecordOfNode(LLISTNODE* node) { return RecordOfList(&static_cast<TLISTNODEDATA*>(node->data)->children); }

int DepthOf(HTREEITEM item) { return NodeDataOf(item)->tree.depth; }

HTREEITEM ParentOf(const _CCTWINFO& state, HTREEITEM item) {
  if (item == nullptr) return nullptr;
  LLISTHEAD* list = NodeDataOf(item)->tree.parentList;
  // The parent list sits in the parent's data block, so its user header leads to the parent's
  // record; the root list has no record, hence null for top-level items.
  if (list == nullptr || list == state.root) return nullptr;
  return RecordOfList(list)->tv.hItem;
}

HTREEITEM NextSibling(HTREEITEM item) { return item != nullptr ? HandleOf(NodeOf(item)->next) : nullptr; }
HTREEITEM PreviousSibling(HTREEITEM item) { return item != nullptr ? HandleOf(NodeOf(item)->previous) : nullptr; }
HTREEITEM FirstChild(HTREEITEM item) { return item != nullptr ? HandleOf(ChildListOf(item)->head) : nullptr; }
bool HasChildren(HTREEITEM item) { return item != nullptr && ChildListOf(item)->count != 0; }

UINT EffectiveState(const TVITEMA& item) { return (item.mask & TVIF_STATE) != 0 ? item.state & item.stateMask : 0; }
bool IsExpanded(const tagTWITEM& record) { return (EffectiveState(record.tv) & TVIS_EXPANDED) != 0; }
bool IsSelected(const tagTWITEM& record) { return (EffectiveState(record.tv) & TVIS_SELECTED) != 0; }
int IndentOf(const _CCTWINFO& state) { return state.indent != 0 ? state.indent : kTreeDefaultIndent; }

int RowOf(const _CCTWINFO& state, HTREEITEM item) { return item != nullptr ? FindRow(state, item) : -1; }

}  // namespace treeview

// Answers 0 for success and 1 for failure. Fields whose mask bit is clear in the source are left
// alone, so the destination must start out zeroed or hold a valid item.
int TW_Copy_TV_ITEM(TVITEMA* destination, const TVITEMA* source, bool duplicateText) {
  if (destination == nullptr || source == nullptr) return 1;
  const UINT mask = source->mask;
  if ((mask & TVIF_CHILDREN) != 0) destination->cChildren = source->cChildren;
  if ((mask & TVIF_HANDLE) != 0) destination->hItem = source->hItem;
  if ((mask & TVIF_IMAGE) != 0) destination->iImage = source->iImage;
  if ((mask & TVIF_PARAM) != 0) destination->lParam = source->lParam;
  if ((mask & TVIF_SELECTEDIMAGE) != 0) destination->iSelectedImage = source->iSelectedImage;
  if ((mask & TVIF_STATE) != 0) MergeStateBits(*destination, source->stateMask, source->state);
  destination->mask |= mask & (TVIF_CHILDREN | TVIF_HANDLE | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE);
  if ((mask & TVIF_TEXT) == 0) return 0;
  destination->mask |= TVIF_TEXT;
  if (!duplicateText) {
    destination->pszText = source->pszText;
    destination->cchTextMax = source->cchTextMax;
    return 0;
  }
  // The destination now owns a copy of its own; when memory runs out it is left without text.
  return ReplaceText(*destination, source->pszText) ? 0 : 1;
}

int TW_GetItemInfo(HWND window, _CCTWINFO* state, tagTWITEM* record, TVITEMA* out, char* buffer, int size) {
  if (record == nullptr || out == nullptr) return 0;
  *out = record->tv;
  const TVITEMA& stored = record->tv;
  // Only fields stored with a callback marker are asked of the parent; the rest came with the copy
  // above.
  UINT wanted = 0;
  if ((stored.mask & TVIF_TEXT) != 0 && stored.pszText == LPSTR_TEXTCALLBACKA) wanted |= TVIF_TEXT;
  if ((stored.mask & TVIF_IMAGE) != 0 && stored.iImage == I_IMAGECALLBACK) wanted |= TVIF_IMAGE;
  if ((stored.mask & TVIF_SELECTEDIMAGE) != 0 && stored.iSelectedImage == I_IMAGECALLBACK) wanted |= TVIF_SELECTEDIMAGE;
  if ((stored.mask & TVIF_CHILDREN) != 0 && stored.cChildren == I_CHILDRENCALLBACK) wanted |= TVIF_CHILDREN;
  if (wanted == 0 || buffer == nullptr || size <= 0) return 0;
  // Kept aside, since the record may no longer exist when Notify returns.
  const HTREEITEM item = stored.hItem;
  NMTVDISPINFOA request{};
  request.item.mask = wanted;
  buffer[0] = '\0';
  request.item.pszText = buffer;
  request.item.cchTextMax = size;
  request.item.lParam = stored.lParam;
  Notify(window, &request.hdr, TVN_GETDISPINFOA);
  // The parent may have deleted the item meanwhile.
  if (state == nullptr || treeview::Lookup(*state, item) != record) {
    out->mask &= ~wanted;
    out->pszText = nullptr;
    return 0;
  }
  // A text written into the buffer ends inside it, whatever the parent
  // wrote.
  if (request.item.pszText == buffer) buffer[size - 1] = '\0';
  const TVITEMA& answer = request.item;
  const bool keep = (answer.mask & TVIF_DI_SETITEM) != 0;
  if ((wanted & TVIF_TEXT) != 0) {
    out->pszText = answer.pszText;
    out->cchTextMax = answer.pszText != nullptr ? static_cast<int>(std::strlen(answer.pszText)) + 1 : 0;
    // With TVIF_DI_SETITEM the answer replaces the marker in the record, so the parent is not
    // asked for that text again.
    if (keep && answer.pszText != nullptr && answer.pszText != LPSTR_TEXTCALLBACKA) {
      ReplaceText(record->tv, answer.pszText);
      record->itemWidth = -1;
    }
  }
  if ((wanted & TVIF_IMAGE) != 0) {
    out->iImage = answer.iImage;
    if (keep) record->tv.iImage = answer.iImage;
  }
  if ((wanted & TVIF_SELECTEDIMAGE) != 0) {
    out->iSelectedImage = answer.iSelectedImage;
    if (keep) record->tv.iSelectedImage = answer.iSelectedImage;
  }
  if ((wanted & TVIF_CHILDREN) != 0) {
    out->cChildren = answer.cChildren;
    if (keep) record->tv.cChildren = answer.cChildren;
  }
  return 0;
}

LRESULT CALLBACK TVWndProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return NcCreate(tree, wParam, lParam);
  _CCTWINFO* state = StateOf(tree);
  if (message == WM_NCDESTROY) {
    NcDestroy(tree, state);
    return 0;
  }
  if (state == nullptr) {
    if (message == WM_SETREDRAW || message == WM_MOUSEWHEEL) return 0;
    // A tree without state answers its own messages with 0 instead of handing them to
    // DefWindowProcA; the number after TVM_EXPAND is left out of that.
    if (message >= TVM_INSERTITEMA && message <= TVM_GETISEARCHSTRINGA && message != TVM_EXPAND + 1) return 0;
    return DefWindowProcA(tree, message, wParam, lParam);
  }
  // Counts nested messages. If the parent destroys the window while it hears of a click, the count
  // is 1 or more, NcDestroy only marks the state closed, and the line after the handler frees it
  // once the count is back at 0.
  ++state->busy;
  const LRESULT result = WindowMessage(tree, *state, message, wParam, lParam);
  if (--state->busy == 0 && state->closed != 0) NcDestroy(tree, state);
  return result;
}

ATOM RegisterTVWnd(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK to this class.
  record.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_GLOBALCLASS;
  record.lpfnWndProc = TVWndProc;
  // The system zeroes the extra bytes, so StateOf gives null until NcCreate stores the pointer.
  record.cbWndExtra = kTreeExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  record.lpszClassName = "CGUITreeViewWnd";
  return RegisterClassExA(&record);
}
