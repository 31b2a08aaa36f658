// "CGUIListViewWnd": the toolkit's report-style list view. It answers the
// list-view message set in the skin's colours: a "SysHeader32" header
// child above the rows (its items owner-drawn by the list view), rows laid
// out by the list layout engine with the toolkit's non-client scroll bars,
// single or multiple selection, and owner data (a virtual list whose items
// live in the parent, which supplies texts and images while rows are
// painted; the control keeps only the selection, as a run list).
#pragma once

#include <cstdint>

#include "Win32.h"
#include "WinControls.h"
#include "WinGDIObjects.h"
#include "list_layout.h"
#include "llist.h"

// ---- Messages ----------------------------------------------------------------
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETCALLBACKMASK = LVM_FIRST + 10;
constexpr UINT LVM_SETCALLBACKMASK = LVM_FIRST + 11;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_FINDITEMA = LVM_FIRST + 13;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_SETITEMPOSITION = LVM_FIRST + 15;
constexpr UINT LVM_GETITEMPOSITION = LVM_FIRST + 16;
constexpr UINT LVM_GETSTRINGWIDTHA = LVM_FIRST + 17;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
constexpr UINT LVM_EDITLABELA = LVM_FIRST + 23;
constexpr UINT LVM_GETEDITCONTROL = LVM_FIRST + 24;
constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_CREATEDRAGIMAGE = LVM_FIRST + 33;
constexpr UINT LVM_GETVIEWRECT = LVM_FIRST + 34;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_GETORIGIN = LVM_FIRST + 41;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_SETITEMPOSITION32 = LVM_FIRST + 49;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_GETITEMSPACING = LVM_FIRST + 51;
constexpr UINT LVM_GETISEARCHSTRINGA = LVM_FIRST + 52;
constexpr UINT LVM_SETICONSPACING = LVM_FIRST + 53;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_SETCOLUMNORDERARRAY = LVM_FIRST + 58;
constexpr UINT LVM_SETWORKAREAS = LVM_FIRST + 65;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_SETBKIMAGEA = LVM_FIRST + 68;
constexpr UINT LVM_SETTOOLTIPS = LVM_FIRST + 74;
constexpr UINT LVM_GETTOOLTIPS = LVM_FIRST + 78;
constexpr UINT CCM_SETUNICODEFORMAT = 0x2005;
constexpr UINT CCM_GETUNICODEFORMAT = 0x2006;
// The toolkit's own: select or deselect all (wParam bit 0), read and set
// the private flags (bit 0: images in sub-item columns too).
constexpr UINT kLVSelectAll = 0x86A0;
constexpr UINT kLVGetFlags = 0x86A1;
constexpr UINT kLVSetFlags = 0x86A2;
constexpr std::uint32_t kLVFlagSubItemImages = 0x1;
constexpr UINT kLVFrameChanged = 0x8601;

// ---- Notifications -------------------------------------------------------------
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_ODCACHEHINT = LVN_FIRST - 13;
constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
constexpr UINT LVN_ODSTATECHANGED = LVN_FIRST - 15;
constexpr UINT LVN_GETDISPINFOA = LVN_FIRST - 50;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;
constexpr UINT HDN_ITEMCHANGINGA = static_cast<UINT>(-300);

// ---- Styles, masks and states ---------------------------------------------------
constexpr LONG LVS_REPORT = 0x1;
constexpr LONG LVS_TYPEMASK = 0x3;
constexpr LONG LVS_SINGLESEL = 0x4;
constexpr LONG LVS_SHOWSELALWAYS = 0x8;
constexpr LONG LVS_SHAREIMAGELISTS = 0x40;
constexpr LONG LVS_OWNERDATA = 0x1000;
constexpr LONG LVS_NOCOLUMNHEADER = 0x4000;
constexpr LPARAM LVS_EX_HEADERDRAGDROP = 0x10;
constexpr LONG HDS_BUTTONS = 0x2;
constexpr LONG HDS_HIDDEN = 0x8;
constexpr LONG HDS_DRAGDROP = 0x40;
constexpr int HDF_LEFT = 0x0;
constexpr int HDF_RIGHT = 0x1;
constexpr int HDF_CENTER = 0x2;
constexpr int HDF_JUSTIFYMASK = 0x3;
constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
constexpr int HDF_IMAGE = 0x800;

constexpr WPARAM LVSIL_NORMAL = 0;
constexpr WPARAM LVSIL_SMALL = 1;
constexpr WPARAM LVSIL_STATE = 2;
constexpr LPARAM LVSICF_NOINVALIDATEALL = 0x1;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIF_INDENT = 0x10;
constexpr UINT LVIF_NORECOMPUTE = 0x800;
constexpr UINT LVIF_DI_SETITEM = 0x1000;

constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVIS_CUT = 0x4;
constexpr UINT LVIS_DROPHILITED = 0x8;
constexpr UINT LVIS_OVERLAYMASK = 0xF00;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVNI_CUT = 0x4;
constexpr UINT LVNI_DROPHILITED = 0x8;
constexpr UINT LVNI_DIRECTIONMASK = 0xF00;

constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;
constexpr UINT LVCF_IMAGE = 0x10;
constexpr UINT LVCF_ORDER = 0x20;
constexpr int LVCFMT_LEFT = 0x0;
constexpr int LVCFMT_RIGHT = 0x1;
constexpr int LVCFMT_CENTER = 0x2;
constexpr int LVCFMT_IMAGE = 0x800;
constexpr int LVCFMT_BITMAP_ON_RIGHT = 0x1000;
constexpr int LVCFMT_COL_HAS_IMAGES = 0x8000;

constexpr UINT LVHT_NOWHERE = 0x1;
constexpr UINT LVHT_ABOVE = 0x8;
constexpr UINT LVHT_BELOW = 0x10;
constexpr UINT LVHT_TORIGHT = 0x20;
constexpr UINT LVHT_TOLEFT = 0x40;

constexpr UINT LVKF_ALT = 0x1;
constexpr UINT LVKF_CONTROL = 0x2;
constexpr UINT LVKF_SHIFT = 0x4;

// ---- Records ----------------------------------------------------------------------
struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};

struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};

struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};

struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};

struct NMLVCACHEHINT {
  NMHDR hdr;
  int iFrom;
  int iTo;
};

struct NMLVODSTATECHANGE {
  NMHDR hdr;
  int iFrom;
  int iTo;
  UINT uNewState;
  UINT uOldState;
};

#pragma pack(push, 1)
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
static_assert(sizeof(NMLVKEYDOWN) == sizeof(NMHDR) + 6);

struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};

// A list-view comparison: the two items' parameters and the caller's value.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortValue);

// ---- State -------------------------------------------------------------------------

// A column as the list view keeps it beside its header item: which of the
// fields hold a value, the format bits the header does not know, the
// sub-item shown and the header item the column was inserted as.
constexpr UINT kColumnHasFormat = 0x1;
constexpr UINT kColumnHasSubItem = 0x8;
constexpr int kColumnKeptFormat = LVCFMT_COL_HAS_IMAGES | LVCFMT_BITMAP_ON_RIGHT | LVCFMT_IMAGE;
struct _COLINFO {
  std::uint32_t mask;
  std::int32_t fmt;
  std::int32_t iSubItem;
  std::int32_t iHeaderItem;
};

// One item: its sub-item records and its place before the last sort.
struct LVITEMSLOT {
  LVITEMA* records;
  std::int32_t sortKey;
};

struct _CCLVINFO {
  std::uint32_t dwStyle;
  std::uint32_t dwFlags;
  std::int32_t nItems;
  LLAYOUT ll;
  LVITEMSLOT* pItems;
  std::int32_t iMaxSubItem;
  std::int32_t nItemCapacity;
  HIMAGELIST himlNormal;
  HIMAGELIST himlSmall;
  HIMAGELIST himlState;
  LLISTHEAD* selBits;
  std::int32_t iSelected;
  std::int32_t iFocus;
  std::int32_t iMark;
  std::int32_t fNoRedraw;
  HWND hwndHeader;
  std::int32_t fHeaderNoRedraw;
  LLISTHEAD* columns;
  std::int32_t cxMargin;
  std::int32_t fSorting;
};

ATOM RegisterLVWnd(HINSTANCE instance);
LRESULT CALLBACK LVWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by the parts of the window procedure.
namespace listview {
inline bool IsSingle(const _CCLVINFO& info) { return (info.dwStyle & LVS_SINGLESEL) != 0; }
inline bool IsOwnerData(const _CCLVINFO& info) { return (info.dwStyle & LVS_OWNERDATA) != 0; }
inline bool ValidItem(const _CCLVINFO& info, INT_PTR index) { return index >= 0 && index < info.nItems; }
_CCLVINFO* StateOf(HWND window);
bool IsSelected(const _CCLVINFO& info, int index);
// The effective value of state bits of an item's record: set in both its
// state and its mask (0 for owner data or a missing record).
UINT EffectiveState(const _CCLVINFO& info, int index, UINT bits);
// Merges the bits' values into a record; whether the effective value changed.
bool MergeState(LVITEMA& record, UINT bits, UINT values);
LRESULT Notify(HWND window, NMHDR& header, UINT code);
void RedrawWhole(HWND window, const _CCLVINFO& info);

int LV_SetSingleSelection(HWND window, _CCLVINFO& info, int index, POINT point);
int LV_FocusItem(HWND window, _CCLVINFO& info, int index, POINT point);
void LV_ToggleSelection(HWND window, _CCLVINFO& info, int index, POINT point);
int LV_SetBlockSelection(HWND window, _CCLVINFO& info, int first, int last, POINT point, bool select);
void LV_RedrawSelectedItems(_CCLVINFO& info);

// Columns and header.
int LV_AdjustHeaderSize(HWND window, HWND header);
// The header item and column record at a display position: 0, or 1 when
// the header has no such item.
int LV_GetColumnByOrder(const _CCLVINFO& info, int position, HDITEMA* item, _COLINFO** column);
int ColumnSubItem(const _COLINFO& column);
// The display position whose running width total first passes x; -1.
int ColumnAtX(const _CCLVINFO& info, int x);
LRESULT ColumnMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
LRESULT CALLBACK LV_MyHeaderWndProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam);

// Painting and input.
LRESULT LV_PaintItem(tagPAINTLLITEMSTRUCT* row);
LRESULT PaintInputMessage(HWND window, _CCLVINFO& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
}  // namespace listview

// The header class's procedure, kept when a list view subclasses its header.
extern WNDPROC pOrigHeaderWndProc;
