// "CGUIComboBox": the toolkit's combo box. A composite of three children:
// a skinned edit field showing the current item, a skinned drop button on
// its right and a skinned list box that stores the items and the
// selection but is never shown. Opening the drop-down offers the item
// texts as a context menu; the entry chosen becomes the selection. The
// combo-box messages are translated into list-box messages for the list,
// and the combo box reports the combo-box notifications to its parent.
#pragma once

#include "Win32.h"

// The combo-box messages.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_DIR = 0x0145;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_SETEXTENDEDUI = 0x0155;
constexpr UINT CB_GETEXTENDEDUI = 0x0156;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

// Its notifications, WM_COMMAND codes to the parent.
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;

// Its styles.
constexpr LONG CBS_SIMPLE = 0x1;
constexpr LONG CBS_DROPDOWN = 0x2;
constexpr LONG CBS_DROPDOWNLIST = 0x3;
constexpr LONG CBS_OWNERDRAWFIXED = 0x10;

// The control type an owner-drawn combo box's edit field is drawn as.
constexpr UINT kComboEditControlType = 5;
// The edit field's control identifier.
constexpr int kComboEditId = 100;
// Private messages: close the drop-down; read an item's text (as
// LB_GETTEXT).
constexpr UINT kComboCloseDropDown = 0x8670;
constexpr UINT kComboGetItemText = 0x8671;
// The drop button's window text and its button style bits.
inline constexpr const char* kComboButtonText = "COMBOBOXBTN";
constexpr LONG kComboButtonStyle = 0x4082;

// The children, read from the combo box's window values.
HWND cbEditField(HWND combo);
HWND cbDropButton(HWND combo);
HWND cbList(HWND combo);

ATOM RegisterComboBox(HINSTANCE instance);
LRESULT CALLBACK ComboBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
