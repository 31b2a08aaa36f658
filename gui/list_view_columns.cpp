// "CGUIListViewWnd": the columns. Each column is a header item (caption,
// width, format, image, display order) and a column record in the list
// view's state (the sub-item it shows and the format bits the header does
// not know); the header item's parameter is the record's list node. The
// header lies above the rows; its notifications become the list view's.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "WinDeviceContexts.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "cgui.h"
#include "game_memory.h"
#include "list_view.h"

namespace {

constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW;
// LV_Notify compares idFrom with this id to tell the header's notifications from those of other
// children.
constexpr UINT_PTR kHeaderId = 1;

// The node pointer travels in the header item's lParam. A header item whose lParam is zero has no
// record and gives nullptr, so callers must test the result.
_COLINFO* ColumnOfNode(LPARAM node) {
  return node != 0 ? static_cast<_COLINFO*>(reinterpret_cast<LLISTNODE*>(node)->data) : nullptr;
}

// The list view's column fields in header terms; 1 when a text is asked
// with none given.
int LV_Copy_LVCOLUMN_to_HDITEM(const LVCOLUMNA& column, HDITEMA& item) {
  // The fields are translated independently, so the header item receives just the ones the
  // caller's mask names; bits already set in item.mask stay.
  if ((column.mask & LVCF_TEXT) != 0) {
    if (column.pszText == nullptr) return 1;
    item.mask |= HDI_TEXT;
    item.pszText = column.pszText;
    // The callback marker is not a readable pointer, so strlen must not see it. Otherwise the size
    // counts the terminator: "Name" gives 5. Capping the length at INT_MAX - 1 keeps the final + 1
    // from overflowing.
    item.cchTextMax = column.pszText == LPSTR_TEXTCALLBACKA
                          ? 0
                          : static_cast<int>(std::min<std::size_t>(std::strlen(column.pszText), INT_MAX - 1)) + 1;
  }
  if ((column.mask & LVCF_FMT) != 0) {
    item.mask |= HDI_FORMAT;
    int format = HDF_LEFT;
    // Centre is tested first, so a format carrying both the centre and the right bit comes out
    // centred.
    if ((column.fmt & LVCFMT_CENTER) != 0) format = HDF_CENTER;
    else if ((column.fmt & LVCFMT_RIGHT) != 0) format = HDF_RIGHT;
    if ((column.fmt & LVCFMT_BITMAP_ON_RIGHT) != 0) format |= HDF_BITMAP_ON_RIGHT;
    if ((column.fmt & LVCFMT_COL_HAS_IMAGES) != 0) format |= HDF_IMAGE;
    // Of the previous format just the owner-draw bit survives. LV_SetColumn reads the old format
    // beforehand for this reason: without the bit the header would stop sending WM_DRAWITEM for
    // this item.
    item.fmt = (item.fmt & HDF_OWNERDRAW) | format;
  }
  if ((column.mask & LVCF_IMAGE) != 0) {
    item.mask |= HDI_IMAGE;
    item.iImage = column.iImage;
  }
  if ((column.mask & LVCF_ORDER) != 0) {
    item.mask |= HDI_ORDER;
    item.iOrder = column.iOrder;
  }
  if ((column.mask & LVCF_WIDTH) != 0) {
    item.mask |= HDI_WIDTH;
    item.cxy = column.cx;
  }
  return 0;
}

// Changes only the fields the mask names and marks them as set in the record. The sub-item mark
// matters later: ColumnSubItem falls back to the header index while it is absent.
void ApplyColumnFields(_COLINFO& record, const LVCOLUMNA& column) {
  if ((column.mask & LVCF_FMT) != 0) {
    record.fmt = column.fmt & kColumnKeptFormat;
    record.mask |= kColumnHasFormat;
  }
  if ((column.mask & LVCF_SUBITEM) != 0) {
    record.iSubItem = column.iSubItem;
    record.mask |= kColumnHasSubItem;
  }
}

// Every item gets records up to the sub-item: columns may come after
// items, and a column may show a sub-item beyond the insertion index.
bool RaiseMaxSubItem(_CCLVINFO& info, int wanted) {
  // The maximum grows and is never lowered here. Sub-items count from 0, so a wanted value of 3
  // needs 4 records in each item.
  if (wanted <= info.iMaxSubItem) return true;
  const int count = wanted + 1;
  if (!listview::IsOwnerData(info) && info.nItems > 0) {
    // The work is done in two passes: every new array is allocated before any item is touched. If
    // one allocation fails, the new arrays are freed, the items still hold their old ones and
    // iMaxSubItem is unchanged.
    std::vector<LVITEMA*> grown(static_cast<std::size_t>(info.nItems));
    for (int index = 0; index < info.nItems; ++index) {
      grown[index] = static_cast<LVITEMA*>(memAlloc_rel(sizeof(LVITEMA) * static_cast<std::size_t>(count), 0));
      if (grown[index] == nullptr) {
        for (int done = 0; done < index; ++done) memFree_rel(grown[done]);
        return false;
      }
    }
    for (int index = 0; index < info.nItems; ++index) {
      LVITEMA* old = info.pItems[index].records;
      // The records are copied bytewise, so text pointers move into the new array as they are.
      // That is why only the old array is freed afterwards, not the texts it pointed to.
      std::memcpy(grown[index], old, sizeof(LVITEMA) * static_cast<std::size_t>(info.iMaxSubItem + 1));
      for (int at = info.iMaxSubItem + 1; at < count; ++at) {
        grown[index][at].iItem = index;
        grown[index][at].iSubItem = at;
      }
      memFree_rel(old);
      info.pItems[index].records = grown[index];
    }
  }
  // Raised last, because other code indexes an item's records up to this number. An owner-data or
  // empty list has no arrays to grow, so there only the number changes.
  info.iMaxSubItem = wanted;
  return true;
}

// Returns the new header index or -1. The list node is made before the header item because its
// address becomes the item's lParam, and each later failure removes the node again, so no record
// stays without a header item.
LRESULT LV_InsertColumn(_CCLVINFO& info, WPARAM wParam, const LVCOLUMNA* column) {
  // WPARAM is unsigned; read as signed, a caller's -1 is seen as negative and refused instead of
  // becoming a huge index.
  const auto index = static_cast<INT_PTR>(wParam);
  if (index < 0 || index > INT_MAX || column == nullptr || info.hwndHeader == nullptr) return -1;
  _COLINFO record{};
  ApplyColumnFields(record, *column);
  const int shownSubItem = (record.mask & kColumnHasSubItem) != 0 ? record.iSubItem : static_cast<int>(index);
  // The records must reach the larger of the position and the sub-item shown. Index 1 with
  // sub-item 4 and no order gives 4, so each item gets five records.
  const int wanted = std::max((column->mask & LVCF_ORDER) != 0 ? column->iOrder : static_cast<int>(index), shownSubItem);
  if (shownSubItem < 0 || wanted < 0 || !RaiseMaxSubItem(info, wanted)) return -1;
  LLISTNODE* node = llistAddEmpty(info.columns, sizeof(_COLINFO), LLIST_AT_TAIL);
  if (node == nullptr) return -1;
  HDITEMA item{};
  if (LV_Copy_LVCOLUMN_to_HDITEM(*column, item) != 0) {
    llistRemoveNode(info.columns, node);
    return -1;
  }
  item.mask |= HDI_FORMAT | HDI_LPARAM;
  item.lParam = reinterpret_cast<LPARAM>(node);
  // Owner drawing makes the header send WM_DRAWITEM to the list view for this item, which is where
  // its caption and edges are painted.
  item.fmt |= HDF_OWNERDRAW;
  const int position = (column->mask & LVCF_ORDER) != 0 ? column->iOrder : static_cast<int>(index);
  // The column displayed first is left-aligned whatever the caller asked; HDF_LEFT is zero, so
  // clearing the justify bits is enough.
  if (position == 0) item.fmt &= ~HDF_JUSTIFYMASK;
  const LRESULT inserted = SendMessageA(info.hwndHeader, HDM_INSERTITEMA, wParam, reinterpret_cast<LPARAM>(&item));
  if (inserted == -1) {
    llistRemoveNode(info.columns, node);
    return -1;
  }
  // The header appends when the index lies past its end, so its answer is kept rather than wParam:
  // index 10 in a header of two items is stored as 2.
  record.iHeaderItem = static_cast<int>(inserted);
  *static_cast<_COLINFO*>(node->data) = record;
  return inserted;
}

// Adds the parameter to whatever fields the caller asked for and turns it into the record. False
// covers a missing header, a negative index, an unknown item and an item without a record. The
// record still belongs to the list.
bool ReadHeaderItem(const _CCLVINFO& info, WPARAM index, HDITEMA& item, _COLINFO** record) {
  item.mask |= HDI_LPARAM;
  if (info.hwndHeader == nullptr || static_cast<INT_PTR>(index) < 0 ||
      SendMessageA(info.hwndHeader, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item)) == 0) {
    return false;
  }
  *record = ColumnOfNode(item.lParam);
  return *record != nullptr;
}

LRESULT LV_SetColumn(_CCLVINFO& info, WPARAM index, const LVCOLUMNA* column) {
  HDITEMA item{};
  item.mask = HDI_FORMAT;
  _COLINFO* record = nullptr;
  if (column == nullptr || !ReadHeaderItem(info, index, item, &record)) return 0;
  // The mask is cleared so that HDM_SETITEMA changes just the named fields and leaves the node in
  // lParam alone. item.fmt keeps the format just read, from which the copy takes the owner-draw
  // bit.
  item.mask = 0;
  if (LV_Copy_LVCOLUMN_to_HDITEM(*column, item) != 0) return 0;
  // The changes go into a copy that is stored after the header has accepted its part, so a refusal
  // leaves header item and record in step.
  _COLINFO updated = *record;
  ApplyColumnFields(updated, *column);
  if (SendMessageA(info.hwndHeader, HDM_SETITEMA, index, reinterpret_cast<LPARAM>(&item)) == 0) return 0;
  *record = updated;
  // The column may now show a sub-item the items have no record for. Should growing fail, the
  // change still stands and CellOf leaves those cells empty.
  const int shown = listview::ColumnSubItem(updated);
  if (shown >= 0) RaiseMaxSubItem(info, shown);
  return 1;
}

int ColumnFormat(const _CCLVINFO& info, WPARAM index, const HDITEMA& item, const _COLINFO& record) {
  int format = LVCFMT_LEFT;
  if ((item.fmt & HDF_CENTER) != 0) format = LVCFMT_CENTER;
  else if ((item.fmt & HDF_RIGHT) != 0) format = LVCFMT_RIGHT;
  if ((item.fmt & HDF_BITMAP_ON_RIGHT) != 0) format |= LVCFMT_BITMAP_ON_RIGHT;
  if ((item.fmt & HDF_IMAGE) != 0) format |= LVCFMT_COL_HAS_IMAGES;
  format |= record.fmt & LVCFMT_BITMAP_ON_RIGHT;
  // The first header item counts as having images; the others do so when the list has sub-item
  // images switched on.
  if (index == 0 || (info.dwFlags & kLVFlagSubItemImages) != 0) format |= LVCFMT_IMAGE;
  return format;
}

LRESULT LV_GetColumn(const _CCLVINFO& info, WPARAM index, LVCOLUMNA* column) {
  if (column == nullptr) return 0;
  // The wanted fields are gathered into one header request. Until it succeeds nothing is written
  // to the caller's structure.
  HDITEMA item{};
  if ((column->mask & LVCF_FMT) != 0) item.mask |= HDI_FORMAT;
  if ((column->mask & LVCF_WIDTH) != 0) item.mask |= HDI_WIDTH;
  if ((column->mask & LVCF_IMAGE) != 0) item.mask |= HDI_IMAGE;
  if ((column->mask & LVCF_ORDER) != 0) item.mask |= HDI_ORDER;
  std::string text;
  if ((column->mask & LVCF_TEXT) != 0) {
    item.mask |= HDI_TEXT;
    // The caption is fetched into a local buffer of 300 bytes, so it is cut at 299 characters
    // before the caller's own limit applies.
    text.assign(300, '\0');
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
  }
  _COLINFO* record = nullptr;
  if (!ReadHeaderItem(info, index, item, &record)) return 0;
  if ((column->mask & LVCF_FMT) != 0) column->fmt = ColumnFormat(info, index, item, *record);
  if ((column->mask & LVCF_WIDTH) != 0) column->cx = item.cxy;
  if ((column->mask & LVCF_IMAGE) != 0) column->iImage = item.iImage;
  if ((column->mask & LVCF_ORDER) != 0) column->iOrder = item.iOrder;
  if ((column->mask & LVCF_SUBITEM) != 0) {
    // A sub-item that was never set is reported by clearing the mask bit, not by returning the
    // fallback index.
    if ((record->mask & kColumnHasSubItem) != 0) column->iSubItem = record->iSubItem;
    else column->mask &= ~LVCF_SUBITEM;
  }
  if ((column->mask & LVCF_TEXT) != 0) {
    if (column->pszText == nullptr || column->cchTextMax <= 0) {
      column->mask &= ~LVCF_TEXT;
    } else {
      // One place is kept for the terminator: "Status" with cchTextMax 4 copies 3 characters and
      // gives "Sta".
      const std::size_t kept = std::min(std::strlen(text.c_str()), static_cast<std::size_t>(column->cchTextMax) - 1);
      std::memcpy(column->pszText, text.c_str(), kept);
      column->pszText[kept] = '\0';
    }
  }
  return 1;
}

int LV_FindNodeFromColumnIndex(const void* key, const void* data) {
  return static_cast<const _COLINFO*>(data)->iHeaderItem == *static_cast<const int*>(key) ? 1 : 0;
}

// The record goes first, then the header item. The items' own records and iMaxSubItem are left as
// they are, and the answer is the header's, or 1 when there is no header.
LRESULT DeleteColumn(_CCLVINFO& info, WPARAM wParam) {
  const auto index = static_cast<INT_PTR>(wParam);
  if (index < 0 || index > INT_MAX) return 0;
  const int key = static_cast<int>(index);
  for (LLISTNODE* node = info.columns != nullptr ? info.columns->head : nullptr; node != nullptr; node = node->next) {
    if (LV_FindNodeFromColumnIndex(&key, node->data) != 0) {
      llistRemoveNode(info.columns, node);
      // The walk must end here, since the removed node's next pointer can no longer be read.
      break;
    }
  }
  if (info.hwndHeader == nullptr) return 1;
  return SendMessageA(info.hwndHeader, HDM_DELETEITEM, wParam, 0);
}

// The index is the header item's, not its display position. A missing column and one of zero width
// both answer 0.
LRESULT ColumnWidth(const _CCLVINFO& info, WPARAM index) {
  if (static_cast<INT_PTR>(index) < 0 || info.hwndHeader == nullptr) return 0;
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  if (SendMessageA(info.hwndHeader, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item)) == 0) return 0;
  return item.cxy;
}

LRESULT SetColumnWidth(const _CCLVINFO& info, WPARAM index, LPARAM lParam) {
  if (static_cast<INT_PTR>(index) < 0 || info.hwndHeader == nullptr) return 0;
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  // The width is the signed low word of lParam, so 0x0078 gives 120 and 0xFFFF gives -1; the high
  // word is ignored.
  item.cxy = static_cast<short>(lParam & 0xFFFF);
  SendMessageA(info.hwndHeader, HDM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
  return 0;
}

// The header's window style is the sole store of this setting, so both the get and the set message
// read it from there.
bool HeaderDrags(const _CCLVINFO& info) {
  return info.hwndHeader != nullptr && (GetWindowLongA(info.hwndHeader, GWL_STYLE) & HDS_DRAGDROP) != 0;
}

LRESULT SetExtendedStyle(const _CCLVINFO& info, WPARAM wParam, LPARAM lParam) {
  const bool had = HeaderDrags(info);
  // LVS_EX_HEADERDRAGDROP is 0x10, so the shift brings it to bit 0, tested below. A zero mask
  // means that all styles are to be set.
  const WPARAM mask = wParam == 0 ? 0xFFFF : wParam >> 4;
  if ((mask & 1) != 0 && (info.dwStyle & LVS_TYPEMASK) == LVS_REPORT && info.hwndHeader != nullptr) {
    const bool wanted = (lParam & LVS_EX_HEADERDRAGDROP) != 0;
    if (wanted != had) {
      const LONG style = GetWindowLongA(info.hwndHeader, GWL_STYLE);
      SetWindowLongA(info.hwndHeader, GWL_STYLE, wanted ? (style | HDS_DRAGDROP) : (style & ~HDS_DRAGDROP));
    }
  }
  // The answer is the previous style, which is why it was read before the change.
  return had ? LVS_EX_HEADERDRAGDROP : 0;
}

// The header's notification carries no position, so the point comes from the message queue and is
// turned into the list view's client coordinates. Item and sub-item are -1 because no row was hit.
LRESULT HeaderRightClick(HWND window) {
  NMITEMACTIVATE click{};
  click.iItem = -1;
  click.iSubItem = -1;
  const DWORD position = GetMessagePos();
  // The halves are signed: on a monitor left of the primary one x is negative, and 0xFFF6 must
  // read as -10.
  POINT point{static_cast<short>(position & 0xFFFF), static_cast<short>((position >> 16) & 0xFFFF)};
  ScreenToClient(window, &point);
  click.ptAction = point;
  if (GetKeyState(VK_MENU) < 0) click.uKeyFlags |= LVKF_ALT;
  if (GetKeyState(VK_CONTROL) < 0) click.uKeyFlags |= LVKF_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) click.uKeyFlags |= LVKF_SHIFT;
  listview::Notify(window, click.hdr, NM_RCLICK);
  return 0;
}

LRESULT ColumnClick(HWND window, const _CCLVINFO& info, const NMHEADERA& notice) {
  HDITEMA item{};
  _COLINFO* record = nullptr;
  NMLISTVIEW click{};
  click.iItem = -1;
  click.iSubItem = notice.iItem;
  // The parent is told the sub-item the column shows, which may differ from its header index; the
  // index stays when no record is found.
  if (ReadHeaderItem(info, static_cast<WPARAM>(notice.iItem), item, &record)) click.iSubItem = listview::ColumnSubItem(*record);
  listview::Notify(window, click.hdr, LVN_COLUMNCLICK);
  return 0;
}

LRESULT LV_Notify(HWND window, _CCLVINFO& info, WPARAM wParam, LPARAM lParam) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header == nullptr || header->idFrom != kHeaderId) return DefWindowProcA(window, WM_NOTIFY, wParam, lParam);
  switch (header->code) {
    // Answering 0 lets the header go on with the change.
    case HDN_ITEMCHANGINGA: return 0;
    case HDN_ITEMCHANGEDA: listview::RedrawWhole(window, info); return 0;
    case HDN_ITEMCLICKA: return ColumnClick(window, info, *reinterpret_cast<NMHEADERA*>(lParam));
    // The header reorders its items after this returns 0. The window is therefore just
    // invalidated, and the later paint reads the new order.
    case HDN_ENDDRAG: InvalidateRect(window, nullptr, TRUE); return 0;
    case NM_RCLICK: return HeaderRightClick(window);
    default: {
      // Other header notifications reach the parent unchanged, with the header's own id and handle
      // still in them.
      const HWND parent = GetParent(window);
      return parent != nullptr ? SendMessageA(parent, WM_NOTIFY, wParam, lParam) : 0;
    }
  }
}

}  // namespace

namespace listview {

// Painting, column clicks and LV_SetColumn all take the sub-item from here, so they agree on the
// fallback to the header index.
int ColumnSubItem(const _COLINFO& column) {
  return (column.mask & kColumnHasSubItem) != 0 ? column.iSubItem : column.iHeaderItem;
}

// Returns 1 when the header refuses the layout request, else 0. The header works out its own place
// inside the client area, and the rows get what remains below it.
int LV_AdjustHeaderSize(HWND window, HWND header) {
  RECT client{};
  GetClientRect(window, &client);
  WINDOWPOS place{};
  RECT bounds = client;
  HDLAYOUT layout{&bounds, &place};
  if (SendMessageA(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)) == 0) return 1;
  SetWindowPos(header, place.hwndInsertAfter, place.x, place.y, place.cx, place.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  _CCLVINFO* info = StateOf(window);
  if (info == nullptr) return 0;
  RECT arena = client;
  // With a client height of 200 and a header 20 high the rows start at 20. The minimum keeps the
  // arena empty, not inverted, when the window is lower than the header.
  arena.top = std::min(client.bottom, place.y + place.cy);
  LL_WndSizeAndArena(&info->ll, client.right - client.left, client.bottom - client.top, &arena);
  return 0;
}

// Returns 0 on success and 1 on failure. Both outputs are optional, and the column may come back
// null even on success when the header item has no record.
int LV_GetColumnByOrder(const _CCLVINFO& info, int position, HDITEMA* item, _COLINFO** column) {
  if (info.hwndHeader == nullptr || position < 0) return 1;
  const auto count = static_cast<int>(SendMessageA(info.hwndHeader, HDM_GETITEMCOUNT, 0, 0));
  int chosen = -1;
  for (int index = 0; index < count && chosen < 0; ++index) {
    HDITEMA order{};
    order.mask = HDI_ORDER;
    if (SendMessageA(info.hwndHeader, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&order)) != 0 &&
        order.iOrder == position) {
      chosen = index;
    }
  }
  // If no item reports this display order, the position itself is tried as the header index.
  if (chosen < 0) chosen = position;
  HDITEMA found{};
  found.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
  if (SendMessageA(info.hwndHeader, HDM_GETITEMA, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&found)) == 0) {
    return 1;
  }
  if (item != nullptr) *item = found;
  if (column != nullptr) *column = ColumnOfNode(found.lParam);
  return 0;
}

// Takes x in content coordinates and returns a display position, not a sub-item. With widths 100
// and 50, x 99 gives 0, x 100 gives 1 and x 150 gives -1.
int ColumnAtX(const _CCLVINFO& info, int x) {
  if (info.hwndHeader == nullptr) return -1;
  const auto count = static_cast<int>(SendMessageA(info.hwndHeader, HDM_GETITEMCOUNT, 0, 0));
  // Summed in 64 bits so that very wide columns cannot overflow the total.
  std::int64_t total = 0;
  for (int position = 0; position < count; ++position) {
    HDITEMA item{};
    if (LV_GetColumnByOrder(info, position, &item, nullptr) != 0) return -1;
    total += item.cxy;
    if (total > x) return position;
  }
  return -1;
}

// An answer of 0 does not say whether a message was taken; *handled does, and it turns false for
// messages not listed here.
LRESULT ColumnMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  switch (message) {
    case LVM_INSERTCOLUMNA: return LV_InsertColumn(info, wParam, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: return DeleteColumn(info, wParam);
    case LVM_GETCOLUMNA: return LV_GetColumn(info, wParam, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA: {
      const LRESULT answer = LV_SetColumn(info, wParam, reinterpret_cast<const LVCOLUMNA*>(lParam));
      // A new format, width or sub-item can change cells in every row, so a successful change
      // redraws the whole list.
      if (answer != 0) listview::RedrawWhole(window, info);
      return answer;
    }
    case LVM_GETCOLUMNWIDTH: return ColumnWidth(info, wParam);
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(info, wParam, lParam);
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(info.hwndHeader);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return SetExtendedStyle(info, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return HeaderDrags(info) ? LVS_EX_HEADERDRAGDROP : 0;
    case WM_SIZE:
      // The header must follow the new client width; the same call also gives the row layout its
      // new size and arena.
      if (info.hwndHeader != nullptr) LV_AdjustHeaderSize(window, info.hwndHeader);
      return 0;
    case WM_NOTIFY: return LV_Notify(window, info, wParam, lParam);
    default: *handled = false; return 0;
  }
}

}  // namespace listview
