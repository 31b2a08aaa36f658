/*
 * Builds a combo box window from three child windows, an edit field, a drop button and a list,
 * whose handles live in the combo box's window values. The list holds the items and the selection.
 * Opening a drop-down copies the items into a context menu; a choice returned from it is set in
 * the list, copied to the edit field and reported to the parent by posted WM_COMMAND messages.
 * Subclass procedures route the children's presses and keys back to the combo box, which
 * translates combo-box messages for the list. The children's window classes must be registered
 * before the first combo box is created.
 */
#include "combo_box.h"

#include <algorithm>
#include <string>

#include "WinControls.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinRegions.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "cmenu.h"
#include "list_box.h"

namespace {

// Window values of the combo box: the three children, then the menu of
// the last opening and the popup window showing it while a skinned popup
// stands in for the native menu.
constexpr int kEditValue = 0;
constexpr int kButtonValue = 4;
constexpr int kListValue = 8;
constexpr int kMenuValue = 12;
constexpr int kPopupValue = 16;
// Must reach past the highest slot: the popup's four bytes start at 16 and end at 20. Windows
// zeroes these bytes at creation, so a slot not yet filled reads as null.
constexpr int kComboExtraBytes = 24;

constexpr UINT kComboClassStyle = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS;
constexpr WORD kArrowCursor = 32512;
constexpr UINT kPlaceChild = SWP_NOZORDER | SWP_NOACTIVATE;
constexpr UINT kHideList = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW;
constexpr UINT kResizeQuietly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;

// The class procedures of the children, replaced by the subclassing.
WNDPROC gEditClassProc = nullptr;
// Shared by every combo box, since all children of one class start with the same class procedure.
WNDPROC gButtonClassProc = nullptr;

LRESULT CALLBACK ComboEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The slots are four bytes apart and read as a LONG, so this storage relies on handles that fit in
// 32 bits.
HWND Child(HWND combo, int offset) { return reinterpret_cast<HWND>(GetWindowLongA(combo, offset)); }
LONG Style(HWND combo) { return static_cast<LONG>(GetWindowLongA(combo, GWL_STYLE)); }
// The low two bits are one number, not two flags: simple is 1, drop-down is 2 and drop-down list
// is 3. Compare the whole value, because a test for bit 1 alone would also match a drop-down list.
LONG Kind(HWND combo) { return Style(combo) & 0x3; }
bool IsOwnerDrawn(HWND combo) { return (Style(combo) & CBS_OWNERDRAWFIXED) != 0; }
// A simple combo box shows its list for good below the edit field and has
// no drop button.
bool IsSimple(HWND combo) { return Kind(combo) == CBS_SIMPLE; }
// The null test matters during destruction, when OnDestroy has already emptied the slot but focus
// messages may still arrive.
bool ListVisible(HWND combo) {
  const HWND list = Child(combo, kListValue);
  return list != nullptr && Wyndle::IsWindowVisible(list);
}

int ComboHeight() {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  return defaults != nullptr ? defaults->comboDropHeight : 18;
}
int DropButtonWidth() {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  return defaults != nullptr ? defaults->scrollMetrics[0] : 0;
}

// Posts rather than sends, so the parent hears of the change only after the current message has
// been dealt with, and several codes arrive in the order they were posted. The low word carries
// the control id and the high word the code: id 5 with CBN_SELCHANGE, which is 1, gives
// 0x00010005.
void Notify(HWND combo, WORD code) {
  const WPARAM wParam =
      static_cast<WPARAM>(GetWindowLongA(combo, GWL_ID) & 0xFFFF) | (static_cast<WPARAM>(code) << 16);
  PostMessageA(GetParent(combo), WM_COMMAND, wParam, reinterpret_cast<LPARAM>(combo));
}

// The item's text, read whole whatever its length; empty for a bad index.
std::string ItemText(HWND list, int index) {
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  // One character more than the length, for the terminating zero that LB_GETTEXT writes; the
  // resize below drops it again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT copied = SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
  return text;
}

// Shows the selected item's text in the edit field; nothing without a
// selection.
void PutListItemInEdit(HWND combo) {
  const HWND list = Child(combo, kListValue);
  const auto selection = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (selection < 0) return;
  const std::string text = ItemText(list, selection);
  const HWND edit = Child(combo, kEditValue);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Only a plain drop-down gets its whole text highlighted; an owner-drawn edit field ignores
  // EM_SETSEL anyway, in ComboEditWndProc.
  if (Kind(combo) == CBS_DROPDOWN && !IsOwnerDrawn(combo)) {
    SendMessageA(edit, EM_SETSEL, 0, static_cast<LPARAM>(text.size()));
  }
  if (Kind(combo) != CBS_DROPDOWNLIST) Notify(combo, CBN_EDITCHANGE);
}

// Frees the menu of the last opening, closing its skinned popup first when
// one still shows it.
void ReleaseLastMenu(HWND combo) {
  const auto popup = reinterpret_cast<HWND>(GetWindowLongA(combo, kPopupValue));
  // The popup reads the menu, so it has to go before the menu does. It may have closed by itself
  // since, hence the IsWindow test.
  if (popup != nullptr && IsWindow(popup)) cmDestroyPopup(popup);
  cmDestroyMenu(reinterpret_cast<HCWMENU>(GetWindowLongA(combo, kMenuValue)));
  // Emptying both slots keeps a second call, such as the one from OnDestroy after an opening, from
  // freeing the same menu twice.
  SetWindowLongA(combo, kMenuValue, 0);
  SetWindowLongA(combo, kPopupValue, 0);
}

HCWMENU MenuOfItems(HWND list) {
  HCWMENU menu = cmCreatePopupMenu();
  if (menu == nullptr) return nullptr;
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  // Entries follow the list's order, which lets ShowListbox turn an entry's position back into a
  // list index. Items with the same text therefore stay distinct.
  for (int index = 0; index < count; ++index) cmAppendMenu(menu, 0, 0, ItemText(list, index).c_str());
  return menu;
}

// Offers the items as a context menu at the edit field; the entry chosen
// becomes the selection.
void ShowListbox(HWND combo) {
  ReleaseLastMenu(combo);
  const HWND list = Child(combo, kListValue);
  HCWMENU menu = MenuOfItems(list);
  if (menu == nullptr) return;
  // Entries count from 1 and list indexes from 0. With item 2 selected the menu starts at entry 3;
  // without a selection LB_GETCURSEL gives -1 and the entry is 0, meaning none. The same variable
  // brings the choice back.
  LONG entry = static_cast<LONG>(SendMessageA(list, LB_GETCURSEL, 0, 0) + 1);
  RECT anchor{};
  GetWindowRect(Child(combo, kEditValue), &anchor);
  Wyndle::OffsetRect(&anchor, 0, -3);
  const HWND popup = cmTrackPopupMenu(menu, &anchor, combo, kPopupContextMenu, &entry);
  if (popup != nullptr) {
    // The skinned popup is still open and reads the menu: it goes with the
    // next opening or with the combo box.
    SetWindowLongA(combo, kMenuValue, reinterpret_cast<LONG_PTR>(menu));
    SetWindowLongA(combo, kPopupValue, reinterpret_cast<LONG_PTR>(popup));
  } else {
    cmDestroyMenu(menu);
    // The choice is in the low word, and 0 counts as no choice: entry 3 becomes list index 2. The
    // combo box is tested again because it may have been destroyed while the menu was open.
    const int chosen = entry & 0xFFFF;
    if (chosen != 0 && IsWindow(combo)) {
      SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(chosen - 1), 0);
      // Sent to the combo box as though the list had reported it, so a menu choice takes the same
      // path through OnChildCommand as a selection made in the list: notify the parent, then fill
      // the edit field.
      SendMessageA(combo, WM_COMMAND, static_cast<WPARAM>(LBN_SELCHANGE) << 16, reinterpret_cast<LPARAM>(list));
    }
  }
  // The items were copied into the menu before this is posted, so a parent that refills the list
  // on CBN_DROPDOWN changes the next opening, not this one. When the menu has already returned a
  // choice, CBN_SELCHANGE is queued ahead of it.
  if (IsWindow(combo)) Notify(combo, CBN_DROPDOWN);
}

// Lets go of the mouse and puts the button back in its raised state before hiding the list. A
// simple combo box stops there and keeps its list on show. For the other kinds CBN_CLOSEUP is
// posted even if the list was hidden already, so callers that must stay quiet test ListVisible
// first.
void HideListbox(HWND combo) {
  guiReleaseCapture();
  const HWND button = Child(combo, kButtonValue);
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  SendMessageA(button, WM_LBUTTONUP, 0, 0);
  if (Kind(combo) == CBS_SIMPLE) return;
  SetWindowPos(Child(combo, kListValue), HWND_NOTOPMOST, 0, 0, 0, 0, kHideList);
  Notify(combo, CBN_CLOSEUP);
}

// Focus moving to the combo box, its button or its list does not count as leaving. The edit field
// is not among them, so a visible drop-down list closes when the focus goes there.
void ComboBox_LoseFocus(HWND combo, HWND gaining) {
  if (gaining == combo || gaining == Child(combo, kButtonValue) || gaining == Child(combo, kListValue)) return;
  if (!ListVisible(combo)) return;
  HideListbox(combo);
}

// Gives the child the procedure; the procedure it replaces, the class's
// own, which the subclass procedure calls on, is kept the first time.
void Subclass(HWND child, WNDPROC procedure, WNDPROC* classProcedure) {
  // The child has already handled its creation messages with the class procedure by the time this
  // runs; only later messages reach the new one. A child that could not be created is passed over.
  if (child == nullptr) return;
  const auto replaced =
      reinterpret_cast<WNDPROC>(SetWindowLongA(child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  if (*classProcedure == nullptr) *classProcedure = replaced;
}

// The drop button at the right end of the edit field.
void CreateDropButton(HWND combo, const CREATESTRUCTA& create) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  const auto buttonId = static_cast<INT_PTR>(defaults != nullptr ? defaults->comboButtonId : 0);
  const int buttonWidth = DropButtonWidth();
  // The button starts 3 pixels further right than its width alone would put it. With a width of
  // 120 and a button of 16 it starts at 107, where the edit field ends once PlaceEditField has
  // sized it, and its last 3 pixels fall outside the combo box.
  const HWND button = CreateWindowExA(0, "CGUIBMPButton", kComboButtonText, WS_CHILD | WS_VISIBLE | kComboButtonStyle,
                                      create.cx - buttonWidth + 3, 0, buttonWidth, ComboHeight(), combo,
                                      reinterpret_cast<HMENU>(buttonId), create.hInstance, nullptr);
  Subclass(button, ComboButtonWndProc, &gButtonClassProc);
  SetWindowLongA(combo, kButtonValue, reinterpret_cast<LONG_PTR>(button));
}

// The list: a hidden pop-up under the edit field (above it when it would
// pass the desktop's bottom), or for a simple combo box a child shown below
// the edit field, filling the rest of the template's height.
HWND CreateList(HWND combo, const CREATESTRUCTA& create, bool simple) {
  const int height = ComboHeight();
  LONG listStyle = WS_BORDER | WS_VSCROLL | kListComboOwned | LBS_HASSTRINGS | LBS_NOTIFY;
  if ((create.style & CBS_OWNERDRAWFIXED) != 0) listStyle |= LBS_OWNERDRAWFIXED;
  if (simple) {
    return CreateWindowExA(0, "CGUIListWnd", "", listStyle | WS_CHILD | WS_VISIBLE, 0, height, create.cx,
                           std::max(create.cy - height, 0), combo, nullptr, create.hInstance, combo);
  }
  // A worked case: the combo box's client area starts at screen row 700, the edit height is 18,
  // the template height 100 and the desktop ends at 768. Below would run from 719 to 819, past the
  // bottom, so the list goes to 600, ending where the combo box begins. If there is no room above
  // either, it stays below.
  POINT below{0, height + 1};
  ClientToScreen(combo, &below);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  if (below.y + create.cy > desktop.bottom) {
    POINT above{0, -create.cy};
    ClientToScreen(combo, &above);
    if (above.y >= desktop.top) below = above;
  }
  return CreateWindowExA(0, "CGUIListWnd", "", listStyle | WS_POPUP, below.x, below.y, create.cx, create.cy, combo,
                         nullptr, create.hInstance, combo);
}

void CreateChildren(HWND combo, const CREATESTRUCTA& create) {
  const bool simple = (create.style & 0x3) == CBS_SIMPLE;
  const int height = ComboHeight();
  if (!simple) CreateDropButton(combo, create);
  const HWND list = CreateList(combo, create, simple);
  // The replaced procedure need not be kept, unlike those of the other two children, because
  // ComboListWndProc calls ListWndProc by name.
  if (list != nullptr) SetWindowLongA(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ComboListWndProc));
  SetWindowLongA(combo, kListValue, reinterpret_cast<LONG_PTR>(list));

  LONG editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL;
  // Each of the three kinds has at least one of the low two bits set, so the field is read-only
  // for all of them and its text comes from WM_SETTEXT.
  if ((create.style & (0x3 | CBS_OWNERDRAWFIXED)) != 0) editStyle |= ES_READONLY;
  // A provisional width, with a height of 0: PlaceEditField gives the field its real size when the
  // combo box receives WM_SIZE or WM_MOVE.
  const int editWidth = simple ? create.cx : create.cx - DropButtonWidth() + 1;
  const HWND edit = CreateWindowExA(0, "CGUIEdit", "", editStyle, 0, 0, editWidth, 0, combo,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboEditId)), create.hInstance, nullptr);
  Subclass(edit, ComboEditWndProc, &gEditClassProc);
  SetWindowLongA(combo, kEditValue, reinterpret_cast<LONG_PTR>(edit));
  // Comes last so that the WM_SIZE it may cause finds the edit field in its slot. The template's
  // height was that of the opened list; here a drop-down shrinks to its edit field, and
  // WM_WINDOWPOSCHANGING settles the height at ComboHeight().
  SetWindowPos(combo, nullptr, 0, 0, create.cx, simple ? create.cy : height + 1, kResizeQuietly);
}

void PlaceEditField(HWND combo) {
  const HWND edit = Child(combo, kEditValue);
  if (edit == nullptr) return;
  RECT client{};
  GetClientRect(combo, &client);
  const int width = IsSimple(combo) ? client.right : client.right - DropButtonWidth() + 3;
  SetWindowPos(edit, nullptr, 0, 0, width, ComboHeight() - 1, kPlaceChild);
  // The text rectangle is the combo box's client area moved up one pixel: a height of 18 gives
  // rows -1 to 17.
  Wyndle::OffsetRect(&client, 0, -1);
  SendMessageA(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&client));
}

// Paints on a window DC, whose origin is the window's top left corner. The frame is therefore
// measured from 0,0, while the paint callback receives the rectangle in screen coordinates. A
// window from 100,50 to 220,68 gets a frame of 120 by 18.
void OnNcPaint(HWND combo) {
  const CCDEFAULTDATA* defaults = ccGetDefaultData();
  if (defaults == nullptr) return;
  const HDC dc = GetWindowDC(combo);
  RECT window{};
  GetWindowRect(combo, &window);
  if (defaults->comboPaint != nullptr) defaults->comboPaint(combo, dc, &window);
  if (defaults->comboDropValue != 0) {
    const RECT frame{0, 0, window.right - window.left, window.bottom - window.top};
    Wyndle::FrameRect(dc, &frame, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(defaults->comboDropValue)));
  }
  ReleaseDC(combo, dc);
}

LRESULT OnNcHitTest(HWND combo, LPARAM lParam) {
  RECT window{};
  GetWindowRect(combo, &window);
  // The cast to short keeps the sign, needed on a desktop that extends left of or above the main
  // monitor: a low word of 0xFFF6 is -10, not 65526.
  const POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  if (Wyndle::PtInRect(&window, point)) return HTCLIENT;
  return ListVisible(combo) ? HTBORDER : 0;
}

// Notification codes of different control classes share numbers, LBN_SELCHANGE and BN_PAINT both
// being 1, so most cases also compare the sending window.
void OnChildCommand(HWND combo, WPARAM wParam, LPARAM lParam) {
  const auto from = reinterpret_cast<HWND>(lParam);
  const HWND list = Child(combo, kListValue);
  switch (static_cast<WORD>(wParam >> 16)) {
    case BN_CLICKED:
      // The null test is needed because a simple combo box has no button: its empty slot would
      // otherwise match a menu command, which arrives with code 0 and no window.
      if (from != Child(combo, kButtonValue) || from == nullptr) return;
      if (ListVisible(combo)) HideListbox(combo);
      else ShowListbox(combo);
      return;
    case LBN_SELCHANGE:
      if (from != list || from == nullptr) return;
      Notify(combo, CBN_SELCHANGE);
      PutListItemInEdit(combo);
      return;
    case LBN_DBLCLK:
      HideListbox(combo);
      Notify(combo, CBN_DBLCLK);
      return;
    case LBN_KILLFOCUS:
      if (from == list) ComboBox_LoseFocus(combo, GetFocus());
      return;
    case BN_KILLFOCUS:
      if (from == Child(combo, kButtonValue)) ComboBox_LoseFocus(combo, GetFocus());
      return;
    case EN_KILLFOCUS:
      if (from == Child(combo, kEditValue)) ComboBox_LoseFocus(combo, GetFocus());
      return;
    default: return;
  }
}

bool IsListKey(WPARAM key) {
  return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP || key == VK_DOWN;
}

// A list key moves the selection directly when the list is visible or the kind is a drop-down
// list; otherwise it opens the menu. The list works out the new selection itself, and only
// afterwards is its text copied to the edit field. A nonzero answer from guiKeydownResponse ends
// the handling first.
LRESULT OnKeyDown(HWND combo, WPARAM key, LPARAM lParam) {
  if (guiKeydownResponse(combo, static_cast<UINT>(key), lParam) != 0) return 0;
  const HWND list = Child(combo, kListValue);
  if (IsListKey(key)) {
    if (ListVisible(combo) || Kind(combo) == CBS_DROPDOWNLIST) {
      SetFocus(list);
      SendMessageA(list, WM_KEYDOWN, key, lParam);
      PutListItemInEdit(combo);
    } else {
      ShowListbox(combo);
    }
    return 0;
  }
  if (key == VK_RETURN && ListVisible(combo)) {
    Notify(combo, CBN_SELCHANGE);
    PutListItemInEdit(combo);
    HideListbox(combo);
  }
  return 0;
}

// The combo-box messages the list answers: the list-box message each
// becomes, 0 for none.
UINT ListMessageFor(UINT message) {
  switch (message) {
    case CB_GETEDITSEL:
    case CB_LIMITTEXT:
    case CB_SETEDITSEL:
    case CB_SHOWDROPDOWN:
    case CB_GETDROPPEDCONTROLRECT: return message;
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_DIR: return LB_DIR;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_RESETCONTENT: return LB_RESETCONTENT;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_SETITEMHEIGHT: return LB_SETITEMHEIGHT;
    case CB_GETITEMHEIGHT: return LB_GETITEMHEIGHT;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    default: return 0;
  }
}

LRESULT OnComboMessage(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND list = Child(combo, kListValue);
  // Unlike CB_SETCURSEL below, a successful search also posts CBN_SELCHANGE to the parent. A
  // failed one leaves the edit field as it was.
  if (message == CB_SELECTSTRING) {
    const LRESULT found = SendMessageA(list, LB_SELECTSTRING, wParam, lParam);
    if (found < 0) return -1;
    Notify(combo, CBN_SELCHANGE);
    PutListItemInEdit(combo);
    return found;
  }
  if (message == CB_SETCURSEL) {
    const LRESULT answer = SendMessageA(list, LB_SETCURSEL, wParam, lParam);
    // An index of -1 clears the selection. PutListItemInEdit does nothing without a selection, so
    // the edit field has to be emptied here.
    if (static_cast<int>(wParam) == -1) {
      SendMessageA(Child(combo, kEditValue), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
      return -1;
    }
    PutListItemInEdit(combo);
    return answer;
  }
  if (message == CB_GETDROPPEDSTATE) return ListVisible(combo) ? 1 : 0;
  if (message == CB_SETEXTENDEDUI || message == CB_GETEXTENDEDUI) return DefWindowProcA(combo, message, wParam, lParam);
  return SendMessageA(list, ListMessageFor(message), wParam, lParam);
}

void OnDestroy(HWND combo) {
  guiReleaseCapture();
  ReleaseLastMenu(combo);
  // The list is a top-level window of its own: it goes with the combo box.
  const HWND list = Child(combo, kListValue);
  // The slot is emptied before the list is destroyed, so messages raised by its destruction find
  // no list and cannot start HideListbox on a window that is going away.
  SetWindowLongA(combo, kListValue, 0);
  if (list != nullptr && IsWindow(list)) DestroyWindow(list);
}

LRESULT CallEditClass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(gEditClassProc, edit, message, wParam, lParam);
}

// An owner-drawn combo box's edit field is drawn by the parent, asked
// through the combo box first.
void PaintOwnerDrawnEdit(HWND edit, HWND combo) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(edit, &paint);
  DRAWITEMSTRUCT item{};
  item.CtlType = kComboEditControlType;
  item.CtlID = static_cast<UINT>(GetWindowLongA(edit, GWL_ID));
  item.itemID = static_cast<UINT>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  item.hwndItem = edit;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, paint.rcPaint.right, paint.rcPaint.bottom};
  if (SendMessageA(combo, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item)) == 0) {
    SendMessageA(combo, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
  EndPaint(edit, &paint);
}

LRESULT CALLBACK ComboEditWndProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND combo = GetParent(edit);
  switch (message) {
    case WM_LBUTTONDOWN:
      // A simple combo box's list is shown already: it takes the keys.
      if (IsSimple(combo)) SetFocus(Child(combo, kListValue));
      else ShowListbox(combo);
      return 0;
    // Swallowed so that the edit class neither selects a word nor opens a menu of its own.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return 0;
    case WM_PAINT:
      if (!IsOwnerDrawn(combo)) break;
      PaintOwnerDrawnEdit(edit, combo);
      return 0;
    case EM_SETSEL:
      if (IsOwnerDrawn(combo)) return 0;
      break;
    case WM_KEYDOWN:
      if (guiKeydownResponse(combo, static_cast<UINT>(wParam), lParam) != 0) return 0;
      if (IsListKey(wParam) || wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // The combo box's own key handling opens the drop-down or moves the
        // selection.
        if (wParam == VK_ESCAPE && ListVisible(combo)) HideListbox(combo);
        SendMessageA(combo, WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      // With the parent drawing the field, other keys must not reach the edit class.
      if (IsOwnerDrawn(combo)) return 0;
      break;
    default: break;
  }
  return CallEditClass(edit, message, wParam, lParam);
}

LRESULT CALLBACK ComboButtonWndProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  // Opens on the press rather than on the release, and the class procedure does not see the press.
  // The WM_LBUTTONUP that HideListbox sends does pass through to it.
  if (message == WM_LBUTTONDOWN) {
    ShowListbox(GetParent(button));
    return 0;
  }
  return CallWindowProcA(gButtonClassProc, button, message, wParam, lParam);
}

// Masking each half to 16 bits keeps a negative x from spilling into y: the point -10,20 packs as
// 0x0014FFF6, which reads back with its sign through a cast to short.
LPARAM PackPoint(POINT point) {
  return static_cast<LPARAM>((static_cast<DWORD>(point.y & 0xFFFF) << 16) | static_cast<DWORD>(point.x & 0xFFFF));
}

// Both ranges hold the presses, releases and double clicks of the left, right and middle buttons.
// Mouse moves sit just below each range and the wheel just above the client one, so those go
// straight to the list.
bool IsNonClientMouse(UINT message) { return message >= WM_NCLBUTTONDOWN && message <= 0xA9; }
bool IsClientMouse(UINT message) { return message >= WM_LBUTTONDOWN && message <= 0x209; }

// A mouse message of the list outside it: closes the drop-down unless it
// is a press on the drop button, and goes to the window under the point.
// Whether it was handled.
bool ComboList_OnMouse(HWND list, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
  POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
  // Client messages carry coordinates relative to the list and non-client ones carry screen
  // coordinates; from here on the point is in screen coordinates for both.
  if (IsClientMouse(message)) ClientToScreen(list, &point);
  const HWND under = WindowFromPoint(point);
  if (under == list) {
    // Over the list itself only one message is changed: a non-client release that hit the client
    // area becomes the ordinary release ListWndProc expects. The rest return false and are handled
    // unchanged.
    if (message != WM_NCLBUTTONUP || wParam != static_cast<WPARAM>(HTCLIENT)) return false;
    POINT client = point;
    ScreenToClient(list, &client);
    *answer = ListWndProc(list, WM_LBUTTONUP, 0, PackPoint(client));
    return true;
  }
  const auto owner = reinterpret_cast<HWND>(SendMessageA(list, kListGetOwner, 0, 0));
  const bool onButton = owner != nullptr && under != nullptr && under == Child(owner, kButtonValue);
  const bool leftPressOrRelease = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                                  message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONUP;
  if (owner != nullptr && !(onButton && leftPressOrRelease)) HideListbox(owner);
  if (under == nullptr) {
    *answer = 0;
    return true;
  }
  UINT forwarded = message;
  WPARAM forwardedW = wParam;
  LPARAM forwardedL = PackPoint(point);
  // The target must get coordinates of the kind its message implies. A client point 5,-30 in a
  // list at 100,300 is 105,270 on the screen; for a window whose client area starts at 80,250 it
  // becomes 25,20. A non-client message keeps screen coordinates unless the target calls the point
  // client area, when it is converted.
  if (IsNonClientMouse(message) && SendMessageA(under, WM_NCHITTEST, 0, forwardedL) == HTCLIENT) {
    convertNCMouseMessageToNonNC(under, &forwarded, &forwardedW, &forwardedL);
  } else if (IsClientMouse(message)) {
    POINT client = point;
    ScreenToClient(under, &client);
    forwardedL = PackPoint(client);
  }
  *answer = SendMessageA(under, forwarded, forwardedW, forwardedL);
  return true;
}

LRESULT CALLBACK ComboListWndProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsNonClientMouse(message) || IsClientMouse(message)) {
    LRESULT answer = 0;
    if (ComboList_OnMouse(list, message, wParam, lParam, &answer)) return answer;
  }
  return ListWndProc(list, message, wParam, lParam);
}

}  // namespace

// Null until WM_CREATE has stored the child. The button stays null for a simple combo box, and the
// list is null again once destruction begins.
HWND cbEditField(HWND combo) { return Child(combo, kEditValue); }
HWND cbDropButton(HWND combo) { return Child(combo, kButtonValue); }
HWND cbList(HWND combo) { return Child(combo, kListValue); }

LRESULT CALLBACK ComboBoxWndProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateChildren(combo, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
      return 0;
    case WM_DESTROY: OnDestroy(combo); break;
    case WM_MOVE:
    case WM_SIZE: PlaceEditField(combo); break;
    case WM_WINDOWPOSCHANGING:
      // Whatever height a caller asks for, a drop-down stays as high as its edit field; only a
      // simple combo box can be resized vertically.
      if (!IsSimple(combo)) reinterpret_cast<WINDOWPOS*>(lParam)->cy = ComboHeight();
      break;
    case WM_SETFOCUS:
      // The combo box does not keep the focus itself but hands it to the list when that is
      // visible, otherwise to the edit field.
      if (reinterpret_cast<HWND>(wParam) != combo) SetFocus(Child(combo, ListVisible(combo) ? kListValue : kEditValue));
      break;
    case WM_KILLFOCUS: ComboBox_LoseFocus(combo, reinterpret_cast<HWND>(wParam)); break;
    case WM_ACTIVATEAPP:
      if (wParam == 0 && ListVisible(combo)) HideListbox(combo);
      break;
    case WM_SETFONT:
      SendMessageA(Child(combo, kButtonValue), WM_SETFONT, wParam, lParam);
      SendMessageA(Child(combo, kListValue), WM_SETFONT, wParam, lParam);
      return SendMessageA(Child(combo, kEditValue), WM_SETFONT, wParam, lParam);
    // The control id is the second UINT in all three of these structures, so one cast serves them
    // all. The parent then sees the combo box's id and need not know its children.
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
      // The list's owner-draw requests reach the parent as the combo box's.
      if (lParam != 0) reinterpret_cast<UINT*>(lParam)[1] = static_cast<UINT>(GetWindowLongA(combo, GWL_ID));
      return SendMessageA(GetParent(combo), message, wParam, lParam);
    // The answers are bit flags, so joining them asks for every key that at least one child wants.
    case WM_GETDLGCODE:
      return SendMessageA(Child(combo, kEditValue), message, wParam, lParam) |
             SendMessageA(Child(combo, kButtonValue), message, wParam, lParam) |
             SendMessageA(Child(combo, kListValue), message, wParam, lParam);
    case WM_NCCALCSIZE:
      // lParam points to a RECT or to NCCALCSIZE_PARAMS, which begins with one, so the cast holds
      // for both. An inset of 2 turns a window of 120 by 18 into a client area of 116 by 14,
      // leaving the rim for OnNcPaint.
      if ((Style(combo) & WS_BORDER) == 0) break;
      if (const CCDEFAULTDATA* defaults = ccGetDefaultData()) {
        const int inset = defaults->callbackBorderWidth;
        InflateRect(reinterpret_cast<RECT*>(lParam), -inset, -inset);
      }
      return WVR_REDRAW;
    case WM_NCPAINT:
      if ((Style(combo) & WS_BORDER) == 0) break;
      OnNcPaint(combo);
      return 0;
    case WM_NCHITTEST: return OnNcHitTest(combo, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return 0;
    case WM_KEYDOWN: return OnKeyDown(combo, wParam, lParam);
    case WM_COMMAND:
      OnChildCommand(combo, wParam, lParam);
      return 0;
    case kComboCloseDropDown: HideListbox(combo); return 0;
    case kComboGetItemText: return SendMessageA(Child(combo, kListValue), LB_GETTEXT, wParam, lParam);
    default:
      // The children ask their parent for colours; passing the request up lets the combo box's own
      // parent choose them.
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        return SendMessageA(GetParent(combo), message, wParam, lParam);
      }
      if (message >= CB_GETEDITSEL && message <= CB_FINDSTRINGEXACT) {
        return OnComboMessage(combo, message, wParam, lParam);
      }
      break;
  }
  return DefWindowProcA(combo, message, wParam, lParam);
}

// Returns 0 on failure, which includes registering the same class a second time. The white brush
// is a stock object and needs no freeing.
ATOM RegisterComboBox(HINSTANCE instance) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  record.style = kComboClassStyle;
  record.lpfnWndProc = ComboBoxWndProc;
  record.cbWndExtra = kComboExtraBytes;
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kArrowCursor));
  record.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  record.lpszClassName = "CGUIComboBox";
  return RegisterClassExA(&record);
}
