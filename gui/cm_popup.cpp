// The skinned popup menu window "CGUIMenuPopup": a menu's items painted in
// the menu look, chosen with the mouse or the keyboard, submenus opening
// as further popups beside their item (a chain). The windows of a process
// are kept in its open-popup list and reused.
#include <algorithm>
#include <cstring>
#include <string>

#include "WinInput.h"
#include "WinResources.h"
#include "WinText.h"
#include "cgui.h"
#include "cmenu.h"
#include "cwframe.h"
#include "dib.h"
#include "dib_display.h"
#include "game_memory.h"
#include "menu_bar.h"

namespace {

// Shows a menu as a chain of popup windows, each carrying a heap record in its window data that
// ties it to its menu, owner, parent and open child. cmCreatePopup builds the record, takes a
// hidden window from the list or creates one, and popup_InitializeWnd measures, places and shows
// it. The window procedure then turns mouse, timer and key messages into selection changes,
// submenus or a command for the owner. Closing walks up to the root and back down the children,
// freeing the records but keeping the windows hidden for reuse. cmMenuPopupInit must register the
// class before a window can be created, and cmMenuPopupDestroy ends the windows.
constexpr UINT kPopupClassStyle = CS_SAVEBITS | CS_GLOBALCLASS;
constexpr DWORD kPopupStyle = static_cast<DWORD>(WS_POPUP | WS_CLIPSIBLINGS);
// Releasing the mouse on such an item leaves the menu open; a submenu's item is among them because
// the hover timer opens it, not the click.
constexpr UINT kUnchooseable = MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR;
constexpr WORD kArrowCursor = 32512;  // IDC_ARROW
constexpr int kHelpTextSize = 512;
constexpr WPARAM kMenuBarLoop = 1;
constexpr WPARAM kOtherLoop = 2;
constexpr WPARAM kKeyboardChoice = 6;
constexpr WPARAM kSelectionChanged = 8;

HINSTANCE gPopupInstance = nullptr;

tag_CWINSTDATA* Defaults() { return cwInstData(); }
const tag_MENUDRAW* Look() { return Defaults() != nullptr ? &Defaults()->menuLook : nullptr; }
// True only when Look() is not null, so code behind this test may dereference Look() directly.
bool Framed() { return Look() != nullptr && Look()->framed != 0; }
HWND AppMainWindow() { return Defaults() != nullptr ? Defaults()->appMainWindow : nullptr; }

// Null while the window is hidden for reuse and until WM_CREATE has attached a record, so callers
// must expect it.
tag_POPUPMENU* RecordOf(HWND window) { return reinterpret_cast<tag_POPUPMENU*>(GetWindowLongA(window, 0)); }

int ImageWidth(const BITMAPINFOHEADER* image) { return image != nullptr ? image->biWidth : 0; }
// A top-down DIB stores its height as a negative number, hence the absolute value.
int ImageHeight(const BITMAPINFOHEADER* image) { return image != nullptr ? std::abs(image->biHeight) : 0; }

// The kind field has two uses: small constants name the kind of a root popup, and a value above
// kPopupSystemMenu is the window handle of the parent popup.
bool IsSubmenu(const tag_POPUPMENU& record) { return record.kind > kPopupSystemMenu; }
HWND ParentPopup(const tag_POPUPMENU& record) { return IsSubmenu(record) ? reinterpret_cast<HWND>(record.kind) : nullptr; }

RECT RectOf(const CWMENURECT& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// Layout and painting both take the font from here, so measured widths match the drawn text. The
// result is not the caller's to delete.
HFONT MenuFont() {
  const tag_MENUDRAW* look = Look();
  return look != nullptr && look->font != nullptr ? look->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// ---- The open-popup list ------------------------------------------------

CWPOPUPENTRY* EntryOf(HWND window) {
  tag_CWINSTDATA* defaults = Defaults();
  if (defaults == nullptr || defaults->popups == nullptr) return nullptr;
  for (LLISTNODE* node = defaults->popups->head; node != nullptr; node = node->next) {
    auto* entry = static_cast<CWPOPUPENTRY*>(node->data);
    if (entry->window == window) return entry;
  }
  return nullptr;
}

// Only finds the entry; the caller has to set inUse. IsWindow passes over entries whose window no
// longer exists.
CWPOPUPENTRY* FreeEntry() {
  tag_CWINSTDATA* defaults = Defaults();
  if (defaults == nullptr || defaults->popups == nullptr) return nullptr;
  for (LLISTNODE* node = defaults->popups->head; node != nullptr; node = node->next) {
    auto* entry = static_cast<CWPOPUPENTRY*>(node->data);
    if (entry->inUse == 0 && IsWindow(entry->window)) return entry;
  }
  return nullptr;
}

// Looking at the head is enough to notice an open root: entries are added at the tail and
// FreeEntry searches from the head, so a root opened while nothing is in use takes the first
// usable entry.
bool FirstEntryInUse() {
  tag_CWINSTDATA* defaults = Defaults();
  if (defaults == nullptr || defaults->popups == nullptr || defaults->popups->head == nullptr) return false;
  return static_cast<CWPOPUPENTRY*>(defaults->popups->head->data)->inUse != 0;
}

// The list is made on first use. The entry starts as in use because its window has already been
// laid out and shown during WM_CREATE. Defaults() must not be null here, which cmCreatePopup
// checks beforehand.
bool AddEntry(HWND window) {
  tag_CWINSTDATA* defaults = Defaults();
  if (defaults->popups == nullptr) defaults->popups = llistCreate(0);
  const CWPOPUPENTRY entry{window, 1};
  return llistAdd(defaults->popups, &entry, sizeof entry, LLIST_AT_TAIL) != nullptr;
}

// ---- Status help ----------------------------------------------------------

void ShowHelp(HWND popup, const char* text) {
  const tag_MENUDRAW* look = Look();
  if (look == nullptr || look->statusHelp == 0) return;
  // Sent rather than posted, so a text in the caller's stack buffer stays valid until the receiver
  // is done with it.
  SendMessageA(GetParent(popup), kStatusHelpMessage, static_cast<WPARAM>(look->helpPart),
               reinterpret_cast<LPARAM>(text));
}

void ShowItemHelp(HWND popup, const tag_CWMENUNODE* node) {
  const tag_MENUDRAW* look = Look();
  if (look == nullptr || look->statusHelp == 0) return;
  char text[kHelpTextSize] = "";
  // Submenu items and an empty selection leave the text empty, which clears the previous help. For
  // other items the string number is an offset: with helpBase 1000, item 42 shows string 1042.
  if (node != nullptr && (node->flags & MF_POPUP) == 0) {
    LoadStringA(look->helpModule, static_cast<UINT>(look->helpBase + node->id), text, kHelpTextSize);
  }
  ShowHelp(popup, text);
  PostMessageA(AppMainWindow(), kFrameNotification, kSelectionChanged, reinterpret_cast<LPARAM>(GetParent(popup)));
}

// ---- Closing --------------------------------------------------------------

// Frees the record and clears the window's data: a submenu's or a context
// menu's handle is freed (its items stay with their tree); the items'
// highlight goes in every case.
void popup_Destroy(HWND window, tag_POPUPMENU* record) {
  // A window without a record was already cleaned up, so WM_DESTROY after a normal close does
  // nothing here.
  if (record == nullptr) return;
  // The pointer is cleared before the record is freed, so messages arriving during the rest of the
  // cleanup find no record instead of a freed one.
  SetWindowLongA(window, 0, 0);
  if (record->menu != nullptr && record->menu->count > 0) menuCleanBranch(record->menu->items, record->menu->count);
  if (record->kind == kPopupContextMenu || IsSubmenu(*record)) {
    cmDestroySubMenu(record->menu);
  } else if (record->menu != nullptr) {
    // Menu-bar and system menus are not freed with their popup, so the selection is reset for the
    // next time they open.
    record->menu->popupSelection = -1;
  }
  memFree_rel(record);
  ShowHelp(window, "");
}

void Hide(HWND window) {
  // A submenu timer left running could fire later, when the window already shows another menu.
  KillTimer(window, kPopupSubmenuTimer);
  // Disabling comes before hiding because the WM_WINDOWPOSCHANGING handler closes the chain only
  // for an enabled window; the hiding itself thus cannot start another close.
  EnableWindow(window, FALSE);
  Wyndle::ShowWindow(window, SW_HIDE);
}

// With up set, the walk follows kind to the root, hiding each popup, and then frees from the root
// down through child. For a chain A, B, C closed from B, it hides B and A, then the recursion
// releases C, B and A in that order. Without up, only this window and its descendants go, and the
// caller must already have cleared the child field of the parent's record.
void popup_MenuClose(HWND window, bool up) {
  tag_POPUPMENU* record = RecordOf(window);
  Hide(window);
  HWND reached = window;
  if (up) {
    while (record != nullptr && IsSubmenu(*record)) {
      reached = ParentPopup(*record);
      record = RecordOf(reached);
      Hide(reached);
    }
    const bool menuBar = record != nullptr && record->kind == kPopupMenuBarMenu;
    // Sent once for a whole chain and before any of its records is freed. Closing just a submenu
    // does not send it, since the menu loop goes on.
    SendMessageA(AppMainWindow(), kMenuLoopEndedMessage, menuBar ? kMenuBarLoop : kOtherLoop, 0);
  }
  if (record != nullptr && record->child != nullptr) {
    const HWND child = record->child;
    record->child = nullptr;
    popup_MenuClose(child, false);
  }
  // The window itself is kept; clearing inUse is what lets FreeEntry hand it out again.
  if (CWPOPUPENTRY* entry = EntryOf(reached)) entry->inUse = 0;
  popup_Destroy(reached, record);
}

// Works from any popup of the chain. Afterwards all its records are freed, so callers copy the
// owner, the id and whatever else they need first.
void CloseChain(HWND window) { popup_MenuClose(window, true); }

// ---- The frame ------------------------------------------------------------

// The width of the popup's frame: the border images' when framed, else 2.
int FrameInset() { return Framed() ? ImageWidth(Look()->border[kBorderLeft]) : 2; }

// The frame's width when the window system leaves the whole window to the
// client area (top-level windows without a non-client area of their own):
// the popup then keeps its items inside the frame and paints the frame
// itself. 0 when the non-client area holds the frame.
int SelfFrameInset(HWND window) {
  RECT client{}, whole{};
  GetClientRect(window, &client);
  GetWindowRect(window, &whole);
  // Only the widths are compared. With a 4-pixel border, a 200-pixel window with a 200-pixel
  // client area gives 4, while a client area of 192 gives 0.
  return client.right - client.left == whole.right - whole.left ? FrameInset() : 0;
}

void PaintFrame(HWND window) {
  if (!Framed()) return;
  RECT whole{};
  GetWindowRect(window, &whole);
  // Window coordinates, so the rectangle starts at 0,0 wherever the popup is on the screen.
  const RECT rect{0, 0, whole.right - whole.left, whole.bottom - whole.top};
  CGUIBORDERSET pieces{};
  std::copy(std::begin(Look()->border), std::end(Look()->border), pieces);
  guiPaint9DibBorder(window, &rect, pieces, Defaults()->palette);
}

// Moves the items inside a frame the popup paints itself.
void PlaceItemsInsideFrame(HWND window, tag_CWMENU& menu, int width) {
  const int inset = SelfFrameInset(window);
  if (inset == 0) return;
  for (int index = 0; index < menu.count; ++index) {
    // With inset 4 and width 200, an item at top 0, bottom 20 becomes left 4, top 4, right 196,
    // bottom 24. Hit testing and painting use the same rectangle, so both follow the move.
    CWMENURECT& rect = menu.items[index].rect;
    rect.left = static_cast<std::int16_t>(inset);
    rect.top = static_cast<std::int16_t>(rect.top + inset);
    rect.bottom = static_cast<std::int16_t>(rect.bottom + inset);
    rect.right = static_cast<std::int16_t>(width - inset);
  }
}

// ---- Layout and placement -------------------------------------------------

void popup_InitializeWnd(HWND window, tag_POPUPMENU* record) {
  // The record is attached first because the calls below send messages whose handlers look it up.
  // The same routine serves new windows, reused ones and a popup that changes its menu, so it must
  // set up everything that depends on the menu.
  SetWindowLongA(window, 0, reinterpret_cast<LONG_PTR>(record));
  ShowHelp(window, "");
  const tag_MENUDRAW* look = Look();
  const bool framed = Framed();
  const int separatorHeight = framed ? ImageHeight(look->separator[1]) + 2 : 8;
  const HDC dc = GetDC(window);
  const HGDIOBJ previousFont = SelectObject(dc, MenuFont());
  int y = 0;
  int widest = 0;
  tag_CWMENU& menu = *record->menu;
  for (int index = 0; index < menu.count; ++index) {
    tag_CWMENUNODE& node = menu.items[index];
    int width = 16;
    int height = separatorHeight;
    if ((node.flags & MF_SEPARATOR) == 0) {
      const std::string text = menuShownText(node);
      // The result packs the width in the low word and the height in the high word: 0x0012005A
      // means 90 wide and 18 high.
      const DWORD extent = GetTabbedTextExtentA(dc, text.c_str(), static_cast<int>(text.size()), 0, nullptr);
      width = static_cast<int>(extent & 0xFFFF);
      height = static_cast<int>(extent >> 16);
    }
    node.rect.top = static_cast<std::int16_t>(y);
    node.rect.bottom = static_cast<std::int16_t>(y + height);
    node.rect.left = 0;
    y += height;
    widest = std::max(widest, width);
  }
  SelectObject(dc, previousFont);
  ReleaseDC(window, dc);
  const int borderWidth = look != nullptr ? ImageWidth(look->border[kBorderLeft]) : 0;
  const int margin = framed ? 2 * borderWidth + 4 : 6;
  const int height = y + margin;
  // Room for the frame, the check mark, the widest text and the arrow. With a framed 4-pixel
  // border the margin is 12; a 16-pixel mark, an 8-pixel arrow and 100 pixels of text then give 12
  // + 24 + 100 + 15 = 151.
  const int width = margin + (look != nullptr ? ImageWidth(look->checkMark[0]) + ImageWidth(look->arrow[0]) : 0) +
                    widest + 15;
  // Known only after all items are measured. A common right edge lets the highlight and the mouse
  // hit cover the full row, however short the text.
  for (int index = 0; index < menu.count; ++index) menu.items[index].rect.right = static_cast<std::int16_t>(width);

  const int screenWidth = xGetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = xGetSystemMetrics(SM_CYSCREEN);
  const RECT& anchor = record->anchor;
  int x = 0;
  int top = 0;
  if (IsSubmenu(*record)) {
    // A submenu opens to the right of its item with the tops level, and flips to the left side or
    // lines up the bottoms when it would reach the screen's edge.
    x = anchor.right + width >= screenWidth ? anchor.left - width : anchor.right;
    top = anchor.top + height >= screenHeight ? anchor.bottom - height : anchor.top;
  } else {
    // A root popup hangs below its anchor, lined up on the left. On a 1024-pixel screen with an
    // anchor from 900 to 1000 and width 151, 900 + 151 passes the edge, so x becomes 1000 - 151 =
    // 849. The vertical test flips it above the anchor in the same way.
    x = anchor.left + width >= screenWidth ? anchor.right - width : anchor.left;
    top = anchor.bottom + height >= screenHeight ? anchor.top - height : anchor.bottom;
  }
  // A reused window is still disabled from its last Hide and could not take the focus or input.
  EnableWindow(window, TRUE);
  // HWND_TOPMOST is no real window, so the WM_WINDOWPOSCHANGING handler does not mistake this move
  // for being placed behind a foreign window. SWP_NOCOPYBITS discards the pixels of the menu shown
  // before.
  SetWindowPos(window, HWND_TOPMOST, x, top, width, height, SWP_NOACTIVATE | SWP_NOCOPYBITS);
  // Has to follow SetWindowPos, because the need for an inset is read from the window's actual
  // size.
  PlaceItemsInsideFrame(window, menu, width);
  Wyndle::ShowWindow(window, SW_SHOW);
  SetFocus(window);
}

// ---- Selection and submenus -------------------------------------------------

void popup_SelectItem(HWND window, tag_POPUPMENU* record, int index) {
  // Moves the highlight in a fixed order: the old item is cleared, an open submenu is closed, then
  // the new item is marked. An index with no item, such as -1, just clears the selection.
  tag_CWMENU& menu = *record->menu;
  if (tag_CWMENUNODE* old = menuFindItemByIndex(&menu, menu.popupSelection)) {
    old->flags &= ~kMenuItemHighlighted;
    const RECT rect = RectOf(old->rect);
    // Erasing is needed here to remove the highlight fill; the newly chosen item is invalidated
    // without it, as PaintItem fills its whole row.
    InvalidateRect(window, &rect, TRUE);
  }
  if (record->child != nullptr) {
    BringWindowToTop(window);
    const HWND child = record->child;
    // Cleared before the close, since popup_MenuClose does not touch the parent's record and the
    // field would otherwise keep naming a closed popup.
    record->child = nullptr;
    popup_MenuClose(child, false);
    // The closed child may have held the keyboard focus; without this the keys would no longer
    // reach the chain.
    SetFocus(window);
  }
  tag_CWMENUNODE* chosen = menuFindItemByIndex(&menu, index);
  menu.popupSelection = chosen != nullptr ? index : -1;
  if (chosen != nullptr) {
    chosen->flags |= kMenuItemHighlighted;
    const RECT rect = RectOf(chosen->rect);
    InvalidateRect(window, &rect, FALSE);
  }
  UpdateWindow(window);
  ShowItemHelp(window, chosen);
}

void popup_OpenPopup(HWND window, tag_POPUPMENU* record, int index) {
  HCWMENU submenu = cmGetSubMenu(record->menu, index);
  if (submenu == nullptr) return;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const CWMENURECT& item = record->menu->items[index].rect;
  // Item rectangles are in client coordinates, while placement works in screen coordinates, so the
  // client origin is added.
  const RECT anchor{origin.x + item.left, origin.y + item.top, origin.x + item.right, origin.y + item.bottom};
  // Passing this window as the kind makes the new popup its submenu, and passing on the owner
  // sends commands from any depth to the same window.
  record->child = cmCreatePopup(submenu, &anchor, record->owner, reinterpret_cast<UINT_PTR>(window));
  // An opened popup frees the submenu handle when it closes; if none opened, the handle is still
  // ours to free.
  if (record->child == nullptr) cmDestroySubMenu(submenu);
}

// The kind of the chain's root.
UINT_PTR RootKind(tag_POPUPMENU* record) {
  while (record != nullptr && IsSubmenu(*record)) record = RecordOf(ParentPopup(*record));
  // If a record is missing on the way up, the chain counts as a context menu: its commands go out
  // as WM_COMMAND and Left and Right do not move along a menu bar.
  return record != nullptr ? record->kind : kPopupContextMenu;
}

// Runs the item: a system menu's command runs as its frame's system
// command with the cursor position; any other command is posted to the owner. The chain closes.
void CarryOut(HWND window, tag_POPUPMENU* record, const tag_CWMENUNODE& node, bool fromKeyboard) {
  // Owner and id are copied now because closing the chain frees the record and may free the menu
  // that node belongs to.
  const HWND owner = record->owner;
  const UINT_PTR id = node.id;
  if (RootKind(record) == kPopupSystemMenu) {
    POINT cursor{};
    GetCursorPos(&cursor);
    CloseChain(window);
    // Packs y into the high word and x into the low word: a cursor at 300,200 gives 0x00C8012C.
    // The mask keeps the sign bits of a negative x out of the y half.
    cwMakeSysCommand(owner, cwFrameData(owner), id, static_cast<LPARAM>((cursor.y << 16) | (cursor.x & 0xFFFF)));
    return;
  }
  if (fromKeyboard) PostMessageA(AppMainWindow(), kFrameNotification, kKeyboardChoice, reinterpret_cast<LPARAM>(owner));
  PostMessageA(owner, WM_COMMAND, id, 0);
  CloseChain(window);
}

// Return on the selection: a popup item opens its submenu, any other
// enabled item is carried out.
void ChooseSelection(HWND window, tag_POPUPMENU* record) {
  tag_CWMENUNODE* node = menuFindItemByIndex(record->menu, record->menu->popupSelection);
  if (node == nullptr || (node->flags & (MF_GRAYED | MF_DISABLED)) != 0) return;
  if ((node->flags & MF_POPUP) != 0) {
    // An open child is left as it is, so a second Return does not open another popup over it.
    if (record->child == nullptr) popup_OpenPopup(window, record, record->menu->popupSelection);
    return;
  }
  CarryOut(window, record, *node, true);
}

// The next item that is not a separator in the direction, wrapping; the
// selection itself when there is none.
int StepSelection(const tag_CWMENU& menu, int step) {
  int index = menu.popupSelection;
  // Without a selection the start lies just outside the list, so the first step lands on an end.
  // Among 5 items, Down gives (-1 + 1 + 5) % 5 = 0 and Up gives (5 - 1 + 5) % 5 = 4.
  if (index < 0) index = step > 0 ? -1 : menu.count;
  // At most one full round, whose last try is the selected item itself. A menu of separators
  // therefore ends the loop, and an empty menu never reaches the division by count.
  for (int tried = 0; tried < menu.count; ++tried) {
    index = (index + step + menu.count) % menu.count;
    if ((menu.items[index].flags & MF_SEPARATOR) == 0) return index;
  }
  return menu.popupSelection;
}

// Left and Right beyond a menu-bar menu: the chain closes and the owner's
// menu bar opens the menu beside the one shown. Nothing for other chains or
// an owner without a menu bar.
void StepAlongMenuBar(HWND window, tag_POPUPMENU* record, int step) {
  if (RootKind(record) != kPopupMenuBarMenu) return;
  const HWND owner = record->owner;
  const tag_CWDATA* frame = cwFrameData(owner);
  _MENUBAR* menubar = frame != nullptr ? frame->menuBar : nullptr;
  if (menubar == nullptr || menubar->menu == nullptr) return;
  const int current = menubar->menu->hotItem;  // the chain's closing resets the bar
  CloseChain(window);
  menubar_ChangePopup(owner, menubar, current, step);
}

void OnKeyDown(HWND window, tag_POPUPMENU* record, WPARAM key) {
  tag_CWMENU& menu = *record->menu;
  switch (key) {
    case VK_RETURN: ChooseSelection(window, record); return;
    case VK_ESCAPE: CloseChain(window); return;
    case VK_LEFT:
      if (IsSubmenu(*record)) {
        const HWND parent = ParentPopup(*record);
        BringWindowToTop(parent);
        // This close does not go upward, so the parent has to forget the child here; the parent
        // then takes the focus and stays open.
        if (tag_POPUPMENU* parentRecord = RecordOf(parent)) parentRecord->child = nullptr;
        popup_MenuClose(window, false);
        SetFocus(parent);
        return;
      }
      StepAlongMenuBar(window, record, -1);
      return;
    case VK_RIGHT: {
      // With nothing selected, Right only selects the first item and does not yet move along the
      // menu bar.
      if (menu.popupSelection < 0) {
        popup_SelectItem(window, record, 0);
        return;
      }
      const tag_CWMENUNODE& node = menu.items[menu.popupSelection];
      if ((node.flags & MF_POPUP) == 0) {
        StepAlongMenuBar(window, record, 1);
        return;
      }
      if (record->child == nullptr) {
        popup_OpenPopup(window, record, menu.popupSelection);
      } else if (tag_POPUPMENU* childRecord = RecordOf(record->child)) {
        BringWindowToTop(record->child);
        SetFocus(record->child);
        popup_SelectItem(record->child, childRecord, 0);
      }
      return;
    }
    case VK_UP:
    case VK_DOWN: {
      const int next = StepSelection(menu, key == VK_UP ? -1 : 1);
      // Selecting the same item again would close its open submenu, so an unchanged result is
      // ignored.
      if (next != menu.popupSelection) popup_SelectItem(window, record, next);
      return;
    }
    default: break;
  }
  // Key combinations with Ctrl are not taken as an item's letter.
  if (GetKeyState(VK_CONTROL) < 0) return;
  const int index = menuItemFromChar(menu.items, menu.count, static_cast<int>(key));
  if (index < 0) return;
  menu.popupSelection = index;  // chosen at once, without showing the highlight
  ChooseSelection(window, record);
}

// ---- Mouse ----------------------------------------------------------------

void OnMouseMove(HWND window, tag_POPUPMENU* record, LPARAM point) {
  tag_CWMENU& menu = *record->menu;
  const int index = menuItemFromPoint(menu.items, menu.count, point);
  // Leaving the items or crossing a separator keeps the selection, so an open submenu stays open
  // while the mouse travels towards it.
  if (index < 0 || index == menu.popupSelection || (menu.items[index].flags & MF_SEPARATOR) != 0) return;
  // Each newly selected item cancels the wait of the one before, so passing quickly over several
  // submenu items opens none of them.
  KillTimer(window, kPopupSubmenuTimer);
  popup_SelectItem(window, record, index);
  if ((menu.items[index].flags & MF_POPUP) != 0) SetTimer(window, kPopupSubmenuTimer, kPopupSubmenuDelay, nullptr);
}

void OnButtonUp(HWND window, tag_POPUPMENU* record, LPARAM point) {
  tag_CWMENU& menu = *record->menu;
  const int index = menuItemFromPoint(menu.items, menu.count, point);
  // A release outside the items gives a negative index, which clears the selection and closes an
  // open submenu but leaves this popup open.
  if (index != menu.popupSelection) popup_SelectItem(window, record, index);
  if (index < 0 || (menu.items[index].flags & kUnchooseable) != 0) return;
  CarryOut(window, record, menu.items[index], false);
}

void OnTimer(HWND window, tag_POPUPMENU* record, WPARAM timer) {
  if (timer != kPopupSubmenuTimer) return;
  // Window timers repeat until killed; this one is meant to fire once per hover.
  KillTimer(window, kPopupSubmenuTimer);
  // The keyboard may have opened the submenu while the timer was waiting.
  if (record->child == nullptr && record->menu->popupSelection >= 0) {
    popup_OpenPopup(window, record, record->menu->popupSelection);
  }
}

// ---- Painting ---------------------------------------------------------------

void PaintItem(HDC dc, const tag_MENUDRAW& look, const tag_CWMENUNODE& node) {
  const RECT rect = RectOf(node.rect);
  // Index into the image pairs as well as the choice of colours: 0 for a normal item, 1 for the
  // highlighted one.
  const int state = (node.flags & kMenuItemHighlighted) != 0 ? 1 : 0;
  if (state == 1) guiFillRectUsingColorref(dc, &rect, look.popupHighlightFill);
  const bool grey = (node.flags & MF_GRAYED) != 0;
  if ((node.flags & MF_SEPARATOR) != 0) {
    if (look.framed != 0) guiLinearTileDC(dc, &rect, look.separator[0], look.separator[1], look.separator[2], FALSE);
    return;
  }
  if ((node.flags & MF_CHECKED) != 0 && look.checkMark[state] != nullptr) {
    const BITMAPINFOHEADER* mark = look.checkMark[state];
    dibDisplay(dc, rect.left + 3, rect.top, ImageWidth(mark), ImageHeight(mark), 0, 0, look.checkMark[state]);
  }
  if ((node.flags & MF_POPUP) != 0 && look.arrow[state] != nullptr) {
    const BITMAPINFOHEADER* arrow = look.arrow[state];
    // The arrow ends 9 pixels before the row's right edge and is centred in height: an 8-pixel
    // arrow in a 20-pixel row starts 6 pixels down.
    dibDisplay(dc, rect.right - ImageWidth(arrow) - 9, rect.top + (rect.bottom - rect.top - ImageHeight(arrow)) / 2,
               ImageWidth(arrow), ImageHeight(arrow), 0, 0, look.arrow[state]);
  }
  // The check mark's width is left free on items without a mark too, so all texts start in the
  // same column.
  const int textLeft = rect.left + ImageWidth(look.checkMark[0]) + 6;
  const std::string shown = menuShownText(node);
  const char* text = shown.c_str();
  const int length = static_cast<int>(shown.size());
  // A grey item gets a copy of its text one pixel right and down first, and the grey text over it
  // gives the engraved look. On the highlight that copy is left out.
  if (grey && state == 0) {
    SetTextColor(dc, look.popupHighlightText);
    TabbedTextOutA(dc, textLeft + 1, rect.top + 1, text, length, 0, nullptr, textLeft + 1);
  }
  SetTextColor(dc, grey ? (state == 1 ? look.popupGreyHighlightText : look.popupGreyText)
                        : (state == 1 ? look.popupHighlightText : look.popupText));
  // The tab origin is the text's own left edge, so tabs expand from where the text starts, as they
  // did when it was measured.
  TabbedTextOutA(dc, textLeft, rect.top, text, length, 0, nullptr, textLeft);
}

void OnPaint(HWND window, tag_POPUPMENU* record) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  const tag_MENUDRAW* look = Look();
  // Normally false, since WM_ERASEBKGND answers 1; that is what lets the items be drawn in the
  // other branch.
  if (paint.fErase) {
    SetBkMode(dc, OPAQUE);
  } else if (record != nullptr && look != nullptr) {
    const HPALETTE palette = SelectPalette(dc, Defaults()->palette, FALSE);
    RealizePalette(dc);
    const HGDIOBJ font = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    for (int index = 0; index < record->menu->count; ++index) {
      const tag_CWMENUNODE& node = record->menu->items[index];
      const RECT rect = RectOf(node.rect);
      RECT overlap{};
      // Only rows touching the update area are drawn, so moving the highlight need not redraw the
      // whole menu.
      if (IntersectRect(&overlap, &rect, &paint.rcPaint)) PaintItem(dc, *look, node);
    }
    SelectObject(dc, font);
    SelectPalette(dc, palette, FALSE);
  }
  EndPaint(window, &paint);
  // When the client area covers the whole window, erasing also wipes the frame, so it is painted
  // again after the items.
  if (record != nullptr && SelfFrameInset(window) != 0) PaintFrame(window);
}

void OnEraseBackground(HWND window, HDC dc) {
  const tag_MENUDRAW* look = Look();
  RECT client{};
  GetClientRect(window, &client);
  guiFillRectUsingColorref(dc, &client, look != nullptr ? look->popupBackground : 0);
}

LRESULT OnNCCalcSize(WPARAM wParam, LPARAM lParam) {
  // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first member is the proposed window
  // rectangle, so this cast fits both forms of the message.
  auto* rect = reinterpret_cast<RECT*>(lParam);
  const int inset = FrameInset();
  if (rect != nullptr) InflateRect(rect, -inset, -inset);
  return wParam != 0 ? (WVR_VALIDRECTS | WVR_REDRAW) : 0;
}

// Tells the popups of a chain, which may lie over each other, from other windows.
bool IsPopupWindow(HWND window) {
  char name[32] = "";
  return GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, kMenuPopupClassName) == 0;
}

}  // namespace

// Hidden windows waiting for reuse still receive messages, so the input cases check for a record
// before acting on it.
LRESULT CALLBACK popup_PopupMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  tag_POPUPMENU* record = RecordOf(window);
  switch (message) {
    case WM_CREATE:
      popup_InitializeWnd(window, static_cast<tag_POPUPMENU*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
      return 0;
    case WM_DESTROY:
      popup_Destroy(window, record);
      break;
    case WM_PAINT: OnPaint(window, record); return 0;
    case WM_ERASEBKGND: OnEraseBackground(window, reinterpret_cast<HDC>(wParam)); return 1;
    case WM_ACTIVATEAPP:
      // Another application is being activated, and a topmost menu would otherwise stay above its
      // windows.
      if (wParam == 0 && record != nullptr) CloseChain(window);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      // Closes the chain when an enabled popup is put behind a window of another class without
      // activation. A disabled popup is being closed or changed and is left alone.
      if (record != nullptr && IsWindowEnabled(window) && (position->flags & SWP_NOACTIVATE) != 0 &&
          IsWindow(position->hwndInsertAfter) && !IsPopupWindow(position->hwndInsertAfter)) {
        CloseChain(window);
      }
      break;
    }
    case WM_NCCALCSIZE: return OnNCCalcSize(wParam, lParam);
    case WM_NCPAINT: PaintFrame(window); return 0;
    case WM_KEYDOWN:
      if (record != nullptr) OnKeyDown(window, record, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt closes the menu. Other system keys end here as well and do not reach DefWindowProcA.
      if (record != nullptr && wParam == VK_MENU) CloseChain(window);
      return 0;
    case WM_TIMER:
      if (record != nullptr) OnTimer(window, record, wParam);
      else KillTimer(window, wParam);
      return 0;
    case WM_MOUSEMOVE:
      if (record != nullptr) OnMouseMove(window, record, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      // A press on an item does nothing yet; the release chooses it.
      if (record != nullptr && menuItemFromPoint(record->menu->items, record->menu->count, lParam) < 0) {
        CloseChain(window);
      }
      return 0;
    case WM_LBUTTONUP:
      if (record != nullptr) OnButtonUp(window, record, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      if (record != nullptr) CloseChain(window);
      return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int cmMenuPopupInit(HINSTANCE instance) {
  WNDCLASSA record{};
  record.style = kPopupClassStyle;
  record.lpfnWndProc = popup_PopupMenuProc;
  record.cbClsExtra = 4;
  // Room for the record pointer that RecordOf reads; the system sets these bytes to zero, so a new
  // window starts without a record.
  record.cbWndExtra = sizeof(tag_POPUPMENU*);
  record.hInstance = instance;
  record.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(kArrowCursor));
  // No class background is painted, as WM_ERASEBKGND fills it in the menu's own colour.
  record.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  record.lpszClassName = kMenuPopupClassName;
  gPopupInstance = instance;
  return RegisterClassA(&record) != 0 ? 1 : 0;
}

int cmMenuPopupDestroy(HINSTANCE instance) {
  if (tag_CWINSTDATA* defaults = Defaults(); defaults != nullptr && defaults->popups != nullptr) {
    // The windows go first because a class cannot be unregistered while windows of it exist.
    // Popups still open free their records in WM_DESTROY.
    for (LLISTNODE* node = defaults->popups->head; node != nullptr; node = node->next) {
      DestroyWindow(static_cast<CWPOPUPENTRY*>(node->data)->window);
    }
    defaults->popups = llistDestroy(defaults->popups);
  }
  UnregisterClassA(kMenuPopupClassName, instance);
  gPopupInstance = nullptr;
  return 1;
}

HWND cmCreatePopup(HCWMENU menu, const RECT* anchor, HWND owner, UINT_PTR kind) {
  tag_CWINSTDATA* defaults = Defaults();
  if (menu == nullptr || anchor == nullptr || defaults == nullptr) return nullptr;
  // A context menu does not open while another chain is showing; the result is null, as with a
  // failure.
  if (kind == kPopupContextMenu && FirstEntryInUse()) return nullptr;
  auto* record = static_cast<tag_POPUPMENU*>(memAlloc_rel(sizeof(tag_POPUPMENU), 0));
  if (record == nullptr) return nullptr;
  *record = tag_POPUPMENU{owner, *anchor, menu, kind, nullptr};
  CWPOPUPENTRY* reusable = FreeEntry();
  // Reserved before the message below is sent, so a popup opened by its receiver cannot take the
  // same window.
  if (reusable != nullptr) reusable->inUse = 1;
  // Sent before anything is measured, so changes the receiver makes to the items are included in
  // the layout. The high word of lParam is 1 for a system menu.
  SendMessageA(defaults->appMainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
               kind == kPopupSystemMenu ? 0x10000 : 0);
  if (reusable != nullptr) {
    popup_InitializeWnd(reusable->window, record);
    return reusable->window;
  }
  // The record travels as the creation parameter to WM_CREATE, which lays out and shows the popup
  // before this call returns.
  const HWND window = CreateWindowExA(0, kMenuPopupClassName, "", kPopupStyle, 0, 0, 0, 0, defaults->appMainWindow,
                                      nullptr, gPopupInstance, record);
  if (window == nullptr) {
    memFree_rel(record);
    return nullptr;
  }
  if (!AddEntry(window)) {  // a window the list cannot keep is not kept
    // Without the pointer, WM_DESTROY finds nothing to free, so the record is freed just once and
    // the menu handle stays with the caller, which frees it when it gets null.
    SetWindowLongA(window, 0, 0);
    memFree_rel(record);
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

// Swaps the menu shown in an open popup while keeping its window and list entry. The new record is
// always of the menu-bar kind, and no loop-ended message goes out because the loop continues.
void cmChangePopup(HWND popup, HCWMENU menu, const RECT* anchor) {
  tag_POPUPMENU* record = RecordOf(popup);
  if (record == nullptr || menu == nullptr || anchor == nullptr) return;
  // Kept before popup_Destroy frees the old record, as the new one needs it.
  const HWND owner = record->owner;
  if (record->child != nullptr) {
    const HWND child = record->child;
    record->child = nullptr;
    popup_MenuClose(child, false);
  }
  EnableWindow(popup, FALSE);
  popup_Destroy(popup, record);
  auto* fresh = static_cast<tag_POPUPMENU*>(memAlloc_rel(sizeof(tag_POPUPMENU), 0));
  if (fresh == nullptr) {
    // Without a record the popup cannot go on, so its entry is given back and the window hidden,
    // ready for reuse.
    if (CWPOPUPENTRY* entry = EntryOf(popup)) entry->inUse = 0;
    Wyndle::ShowWindow(popup, SW_HIDE);
    return;
  }
  *fresh = tag_POPUPMENU{owner, *anchor, menu, kPopupMenuBarMenu, nullptr};
  popup_InitializeWnd(popup, fresh);
}

void cmDestroyPopup(HWND popup) {
  // A popup that is already closed has no record; skipping it avoids a second loop-ended message.
  if (RecordOf(popup) != nullptr) CloseChain(popup);
}
