// The system control classes: their registration, the messages and
// records of the button, static text, track bar, edit field and header
// control, and the dialog group walk the radio buttons use.
#pragma once

#include "WinClasses.h"
#include "WinTypes.h"
#include "WinWindows.h"

namespace Wyndle {

// The class names, and the atoms dialog templates give the classes that
// have one (button, edit, static, list box, scroll bar, combo box).
inline constexpr char kSystemClassNameButton[] = "button";
inline constexpr char kSystemClassNameEditField[] = "edit";
inline constexpr char kSystemClassNameStaticText[] = "static";
inline constexpr char kSystemClassNameTrackBar[] = "msctls_trackbar32";
inline constexpr char kSystemClassNameHeader[] = "SysHeader32";
inline constexpr char kSystemClassNameTab[] = "SysTabControl32";
// The '#' form spells an integer atom in decimal: 32770 is 0x8002, the class Win32 gives its
// dialogs.
inline constexpr char kSystemClassNameDialog[] = "#32770";
// In a dialog template these values stand where a class name would, so they are compared as
// numbers and not looked up as text.
inline constexpr WORD kSystemClassIntegerButton = 0x0080;
inline constexpr WORD kSystemClassIntegerEditField = 0x0081;
inline constexpr WORD kSystemClassIntegerStaticText = 0x0082;
inline constexpr WORD kSystemClassIntegerListBox = 0x0083;
inline constexpr WORD kSystemClassIntegerScrollBar = 0x0084;
inline constexpr WORD kSystemClassIntegerComboBox = 0x0085;

// Whether the system classes have been registered in this process.
extern bool gRegisteredControls;

}  // namespace Wyndle

// Registers the system classes once per process (the record is not read);
// TRUE.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* info);
void InitCommonControls();

// The next (or previous) enabled, visible member of the control's group
// among the dialog's direct children (a WS_GROUP child starts a group),
// wrapping; the control itself when it is in no group or not a child.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Notifications to the parent.
struct NMHDR {
  // The header comes first in the notification records below, so a receiver can read any of them
  // as an NMHDR, look at the code, and only then cast to the full record.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
// 8 + 8 + 4 bytes, and 4 of padding for the pointer alignment; the fields of a record built on
// this one therefore start at offset 24.
static_assert(sizeof(NMHDR) == 24);

// --- Buttons. The state is the button's window value 4.
constexpr LONG BS_PUSHBUTTON = 0x0;
// The types up to BS_AUTORADIOBUTTON are numbers, not flags: mask with BS_TYPEMASK and compare.
// Style 0x1003 gives type 3, an automatic check box, with BS_PUSHLIKE beside it; testing the bit
// of BS_CHECKBOX would match type 3 as well.
constexpr LONG BS_DEFPUSHBUTTON = 0x1;
constexpr LONG BS_CHECKBOX = 0x2;
constexpr LONG BS_AUTOCHECKBOX = 0x3;
constexpr LONG BS_RADIOBUTTON = 0x4;
constexpr LONG BS_3STATE = 0x5;
constexpr LONG BS_AUTO3STATE = 0x6;
constexpr LONG BS_GROUPBOX = 0x7;
constexpr LONG BS_AUTORADIOBUTTON = 0x9;
constexpr LONG BS_TYPEMASK = 0xF;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
// The check state is a number in the low two bits, while BST_PUSHED and BST_FOCUS are flags above
// it. A state of 0x5 is checked and pushed, so mask with 0x3 before comparing the check state.
constexpr WPARAM BST_UNCHECKED = 0x0;
constexpr WPARAM BST_CHECKED = 0x1;
constexpr WPARAM BST_INDETERMINATE = 0x2;
constexpr WPARAM BST_PUSHED = 0x4;
// Being 0, a click leaves the high word of WM_COMMAND's wParam empty: the button with id 5 sends
// plain 5, and only a non-null lParam tells it from a menu command.
constexpr WORD BN_CLICKED = 0;
constexpr LONG BS_LEFTTEXT = 0x20;
constexpr LONG BS_BITMAP = 0x80;
// In Win32 both bits together (0xC00) mean vertically centred, so test the pair before either bit
// alone.
constexpr LONG BS_TOP = 0x400;
constexpr LONG BS_BOTTOM = 0x800;
constexpr LONG BS_PUSHLIKE = 0x1000;
constexpr LONG BS_NOTIFY = 0x4000;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr std::int32_t BST_FOCUS = 0x8;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_BUTTON = 0x2000;
// The same index as DWL_DLGPROC: what window value 4 holds depends on the window's class, so check
// the class before reading or writing it.
constexpr int kButtonStateValue = 4;

// --- Track bars. Position, minimum, maximum and tick frequency are the
// window values 5000 to 5003.
constexpr LONG TBS_AUTOTICKS = 0x1;
// There is no style bit for a horizontal bar; it is the absence of this one.
constexpr LONG TBS_VERT = 0x2;
constexpr LONG TBS_TOP = 0x4;
constexpr LONG TBS_BOTH = 0x8;
constexpr LONG TBS_NOTICKS = 0x10;
// Numbers from 0x0400 on are private to a window class, so these messages mean something else, or
// nothing, to a window that is not a track bar.
constexpr UINT TBM_GETPOS = 0x0400;
constexpr UINT TBM_GETRANGEMIN = 0x0401;
constexpr UINT TBM_GETRANGEMAX = 0x0402;
constexpr UINT TBM_SETPOS = 0x0405;
// Win32 packs both ends into lParam, the minimum in the low word and the maximum in the high one:
// 0 to 100 is 0x00640000. Ends beyond 16 bits need the two separate messages below.
constexpr UINT TBM_SETRANGE = 0x0406;
constexpr UINT TBM_SETRANGEMIN = 0x0407;
constexpr UINT TBM_SETRANGEMAX = 0x0408;
constexpr UINT TBM_GETTICPOS = 0x040F;
constexpr UINT TBM_GETNUMTICS = 0x0410;
constexpr UINT TBM_SETTICFREQ = 0x0414;
constexpr UINT TBM_GETTHUMBRECT = 0x0419;
constexpr UINT TBM_GETCHANNELRECT = 0x041A;
// The thumb codes equal SB_THUMBPOSITION and SB_THUMBTRACK, so a parent's scroll handler can serve
// track bars and scroll bars with the same cases.
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
// The scroll code is the low word of wParam and the thumb position the high word. The position is
// thus cut to 16 bits; ask the control itself for a larger one.
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

// --- Edit fields.
constexpr LONG ES_MULTILINE = 0x0004;
constexpr LONG ES_READONLY = 0x0800;
constexpr LONG ES_AUTOHSCROLL = 0x0080;
constexpr LONG ES_NOHIDESEL = 0x0100;
constexpr LONG ES_NUMBER = 0x2000;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETTABSTOPS = 0x00CB;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_SETEVENTMASK = 0x0445;
// Mask bits for EM_SETEVENTMASK, not the codes that arrive: ENM_CHANGE (0x1) asks for EN_CHANGE
// (0x0300).
constexpr LPARAM ENM_CHANGE = 0x1;
constexpr LPARAM ENM_UPDATE = 0x2;
// The same number as WM_CUT, without conflict: this one is a code in the high word of WM_COMMAND's
// wParam, the other a message.
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
// The vertical and horizontal names share their values, so only the message (WM_VSCROLL or
// WM_HSCROLL) tells the axis, and a switch that lists both names of a pair does not compile.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;

// --- Header controls.
struct HDITEMA {
  // The HDI_ bits say which fields count. When setting, fields without their bit are ignored; when
  // getting, they say what the caller wants filled.
  UINT mask;
  int cxy;
  // May be LPSTR_TEXTCALLBACKA instead of a string; compare with it before reading through the
  // pointer.
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
};
static_assert(sizeof(HDITEMA) == 64);
struct HDLAYOUT {
  // Both records belong to the sender of HDM_LAYOUT: this one gives the area to divide, and the
  // placing for the header is written through pwpos.
  RECT* prc;
  WINDOWPOS* pwpos;
};
struct NMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  // May be null for a notification that carries no item data, such as a click.
  HDITEMA* pitem;
};
static_assert(sizeof(NMHEADERA) == 40);
// What the header asks its parent for an item's text.
struct NMHDDISPINFOA {
  // The fields after the header stand in another order than in HDITEMA, so they cannot be handed
  // on as one.
  NMHDR hdr;
  int iItem;
  UINT mask;
  // The parent answers by copying at most cchTextMax characters here or by pointing this at its
  // own string, which must then outlive the notification.
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
// Five UINTs and padding (24), two handles (16), the rectangle (16) and the data (8). The sum
// holds only while RECT has 32-bit coordinates, so this also guards that type.
static_assert(sizeof(DRAWITEMSTRUCT) == 64);
constexpr UINT HDI_WIDTH = 0x1;
constexpr UINT HDI_TEXT = 0x2;
constexpr UINT HDI_FORMAT = 0x4;
constexpr UINT HDI_LPARAM = 0x8;
constexpr UINT HDI_BITMAP = 0x10;
constexpr UINT HDI_IMAGE = 0x20;
constexpr UINT HDI_ORDER = 0x80;
constexpr UINT HDI_FILTER = 0x100;
// Goes into the item's fmt field, not its mask; the parent then draws the item on WM_DRAWITEM,
// with ODT_HEADER as the control type.
constexpr int HDF_OWNERDRAW = 0x8000;
constexpr UINT HDM_GETITEMCOUNT = 0x1200;
constexpr UINT HDM_INSERTITEMA = 0x1201;
constexpr UINT HDM_DELETEITEM = 0x1202;
constexpr UINT HDM_GETITEMA = 0x1203;
constexpr UINT HDM_SETITEMA = 0x1204;
constexpr UINT HDM_LAYOUT = 0x1205;
// Notification codes are negative but NMHDR::code is unsigned, hence the casts: -301 is stored as
// 0xFFFFFED3. Compare with these constants, not with a bare negative number in a wider type.
constexpr UINT HDN_ITEMCHANGEDA = static_cast<UINT>(-301);
constexpr UINT HDN_ITEMCLICKA = static_cast<UINT>(-302);
constexpr UINT HDN_GETDISPINFOA = static_cast<UINT>(-309);
constexpr UINT HDN_ENDDRAG = static_cast<UINT>(-311);
constexpr UINT HDN_GETDISPINFOW = static_cast<UINT>(-329);
// A marker with all bits set, not an address. A reinterpret_cast is not allowed in a constant
// expression, so this cannot be constexpr or a case label.
inline LPSTR const LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(-1);
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT ODT_HEADER = 100;
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr int kHeaderHeight = 20;

// --- Scroll bars: the SCROLLINFO mask, the bars, the scroll-bar control's
// style and messages, the end of a scroll, the hit-test answers of a bar
// and the border, and the window styles that ask for bars and a border.
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_DISABLENOSCROLL = 0x8;
constexpr UINT SIF_TRACKPOS = 0x10;
// 0x17: SIF_DISABLENOSCROLL is left out because it asks for a behaviour and names no field of the
// record.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr WORD SB_ENDSCROLL = 8;
constexpr LONG SBS_HORZ = 0x0;
constexpr LONG SBS_VERT = 0x1;
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTBORDER = 18;
constexpr LONG WS_BORDER = 0x00800000;
constexpr LONG WS_VSCROLL = 0x00200000;
constexpr LONG WS_HSCROLL = 0x00100000;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
// --- Edit fields and statics of the skinned controls.
constexpr LONG ES_AUTOVSCROLL = 0x0040;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
// Left, centre and right are numbers, not flags: 0 cannot be tested as a bit, and 3 does not mean
// centred and right.
constexpr LONG SS_LEFT = 0x0;
constexpr LONG SS_CENTER = 0x1;
constexpr LONG SS_RIGHT = 0x2;
constexpr UINT DT_WORDBREAK = 0x10;

// --- List boxes: styles, messages, answers and notifications, the owner's
// drawing and comparing records, and the keys and messages the list box
// reads beyond those above.
constexpr LONG LBS_NOTIFY = 0x1;
constexpr LONG LBS_SORT = 0x2;
constexpr LONG LBS_MULTIPLESEL = 0x8;
constexpr LONG LBS_OWNERDRAWFIXED = 0x10;
constexpr LONG LBS_OWNERDRAWVARIABLE = 0x20;
// An owner-drawn list box without this style keeps only the value given for each item, so
// LB_GETTEXT then yields that value and not text.
constexpr LONG LBS_HASSTRINGS = 0x40;
constexpr LONG LBS_USETABSTOPS = 0x80;
constexpr LONG LBS_MULTICOLUMN = 0x200;
constexpr LONG LBS_WANTKEYBOARDINPUT = 0x400;
constexpr LONG LBS_EXTENDEDSEL = 0x800;
constexpr UINT LB_ADDSTRING = 0x180;
constexpr UINT LB_INSERTSTRING = 0x181;
constexpr UINT LB_DELETESTRING = 0x182;
constexpr UINT LB_RESETCONTENT = 0x184;
// For multiple selection: wParam is the new state and lParam the index (-1 for the whole list),
// the reverse of what the other list box messages suggest.
constexpr UINT LB_SETSEL = 0x185;
constexpr UINT LB_SETCURSEL = 0x186;
constexpr UINT LB_GETSEL = 0x187;
constexpr UINT LB_GETCURSEL = 0x188;
constexpr UINT LB_GETTEXT = 0x189;
// The length leaves out the terminator, so a buffer for LB_GETTEXT needs one character more.
constexpr UINT LB_GETTEXTLEN = 0x18A;
constexpr UINT LB_GETCOUNT = 0x18B;
constexpr UINT LB_SELECTSTRING = 0x18C;
constexpr UINT LB_DIR = 0x18D;
constexpr UINT LB_GETTOPINDEX = 0x18E;
constexpr UINT LB_FINDSTRING = 0x18F;
constexpr UINT LB_GETSELCOUNT = 0x190;
constexpr UINT LB_GETSELITEMS = 0x191;
constexpr UINT LB_SETTABSTOPS = 0x192;
constexpr UINT LB_SETCOLUMNWIDTH = 0x195;
constexpr UINT LB_SETTOPINDEX = 0x197;
constexpr UINT LB_GETITEMRECT = 0x198;
constexpr UINT LB_GETITEMDATA = 0x199;
constexpr UINT LB_SETITEMDATA = 0x19A;
constexpr UINT LB_SETITEMHEIGHT = 0x1A0;
constexpr UINT LB_GETITEMHEIGHT = 0x1A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x1A2;
constexpr UINT LB_INITSTORAGE = 0x1A8;
constexpr UINT LB_ITEMFROMPOINT = 0x1A9;
// A test for a negative answer catches both errors. With LB_GETITEMDATA, a stored value of -1
// looks the same as a failure.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_FOCUS = 0x10;
// Sent to the owner of a sorted list without strings: a negative answer puts item 1 before item 2,
// 0 ranks them equal, a positive one puts it after.
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};

// --- Tree views: styles, the item record, insertion record, notification
// records, messages, item codes, states and notifications.
struct _TREEITEM;
using HTREEITEM = _TREEITEM*;
// Markers, not items to read through. The cast to pointer size extends the sign, so in 64 bits
// this is 0xFFFFFFFFFFFF0000 and the next three end in 0001, 0002 and 0003. This one is a parent;
// those are places for hInsertAfter.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0xFFFD));
constexpr LONG TVS_HASBUTTONS = 0x1;
constexpr LONG TVS_HASLINES = 0x2;
constexpr LONG TVS_LINESATROOT = 0x4;
constexpr UINT TVIF_TEXT = 0x1;
constexpr UINT TVIF_IMAGE = 0x2;
constexpr UINT TVIF_PARAM = 0x4;
constexpr UINT TVIF_STATE = 0x8;
constexpr UINT TVIF_HANDLE = 0x10;
constexpr UINT TVIF_SELECTEDIMAGE = 0x20;
constexpr UINT TVIF_CHILDREN = 0x40;
// Set by the parent in its answer to TVN_GETDISPINFOA, so that the tree stores the answer and need
// not ask again.
constexpr UINT TVIF_DI_SETITEM = 0x1000;
constexpr UINT TVIS_SELECTED = 0x2;
constexpr UINT TVIS_CUT = 0x4;
constexpr UINT TVIS_DROPHILITED = 0x8;
constexpr UINT TVIS_BOLD = 0x10;
constexpr UINT TVIS_EXPANDED = 0x20;
constexpr UINT TVIS_EXPANDEDONCE = 0x40;
// A one-based image index in bits 8 to 11, as the next mask has one in bits 12 to 15: overlay 2 is
// 0x200, state image 3 is 0x3000, and 0 means no image.
constexpr UINT TVIS_OVERLAYMASK = 0xF00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr int I_CHILDRENCALLBACK = -1;
constexpr int I_IMAGECALLBACK = -1;
struct TVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  // Only the bits set here are changed: state 0x10 with mask 0x30 makes the item bold and clears
  // its expanded bit.
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
static_assert(sizeof(TVITEMA) == 56);
using tagTVITEMA = TVITEMA;
struct TVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
};
static_assert(sizeof(TVINSERTSTRUCTA) == 72);
struct NMTREEVIEWA {
  NMHDR hdr;
  // Read by notification: a TVC_ cause for a selection change, a TVE_ action for an expansion.
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};
static_assert(sizeof(NMTREEVIEWA) == 152);
struct NMTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
};
#pragma pack(push, 1)
// Packed to one byte, so flags follows wVKey at offset 26 and the size is 24 + 2 + 4 = 30 instead
// of 32. The field is misaligned: copy it out rather than bind a pointer or reference to it.
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
static_assert(sizeof(NMTVKEYDOWN) == 30);
constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEMA = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEMA = TV_FIRST + 12;
constexpr UINT TVM_SETITEMA = TV_FIRST + 13;
constexpr UINT TVM_EDITLABELA = TV_FIRST + 14;
constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_CREATEDRAGIMAGE = TV_FIRST + 18;
constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;
constexpr UINT TVM_GETISEARCHSTRINGA = TV_FIRST + 23;
constexpr WPARAM TVE_COLLAPSE = 0x1;
constexpr WPARAM TVE_EXPAND = 0x2;
// Equal to TVE_COLLAPSE | TVE_EXPAND, so compare the low two bits as a number; a bit test for
// either would match a toggle too.
constexpr WPARAM TVE_TOGGLE = 0x3;
// Used together with TVE_COLLAPSE (0x8001): the children are removed as well, not just hidden.
constexpr WPARAM TVE_COLLAPSERESET = 0x8000;
constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;
constexpr WPARAM TVGN_ROOT = 0x0;
constexpr WPARAM TVGN_NEXT = 0x1;
constexpr WPARAM TVGN_PREVIOUS = 0x2;
constexpr WPARAM TVGN_PARENT = 0x3;
constexpr WPARAM TVGN_CHILD = 0x4;
constexpr WPARAM TVGN_FIRSTVISIBLE = 0x5;
constexpr WPARAM TVGN_NEXTVISIBLE = 0x6;
constexpr WPARAM TVGN_PREVIOUSVISIBLE = 0x7;
constexpr WPARAM TVGN_DROPHILITE = 0x8;
constexpr WPARAM TVGN_CARET = 0x9;
constexpr UINT TVC_UNKNOWN = 0x0;
constexpr UINT TVC_BYMOUSE = 0x1;
constexpr UINT TVC_BYKEYBOARD = 0x2;
// Shared by the common controls, so the code alone does not tell who sent it; look at hwndFrom or
// idFrom.
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
// Comes before the change, and a non-zero answer refuses it; TVN_SELCHANGEDA comes after and
// cannot.
constexpr UINT TVN_SELCHANGINGA = static_cast<UINT>(-401);
constexpr UINT TVN_SELCHANGEDA = static_cast<UINT>(-402);
constexpr UINT TVN_SELCHANGING = TVN_SELCHANGINGA;
constexpr UINT TVN_SELCHANGED = TVN_SELCHANGEDA;
constexpr UINT TVN_GETDISPINFOA = static_cast<UINT>(-403);
constexpr UINT TVN_ITEMEXPANDINGA = static_cast<UINT>(-405);
constexpr UINT TVN_ITEMEXPANDEDA = static_cast<UINT>(-406);
// The item going away is described in itemOld; its lParam there is the owner's last chance to
// release what it hung on the item.
constexpr UINT TVN_DELETEITEMA = static_cast<UINT>(-409);
constexpr UINT TVN_KEYDOWN = static_cast<UINT>(-412);
