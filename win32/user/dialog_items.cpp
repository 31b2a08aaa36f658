// The dialog-item calls, and the dialog base units of the system font.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "CHFont.h"
#include "CHWindow.h"
#include "WinGDIObjects.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinWindowCalls.h"

// Finds a dialog's controls by id to read or write their text, numbers and check state, and
// converts dialog units to pixels. The single-item calls resolve the id through GetDlgItem, then
// send a message or call a window-text function on the handle they get. CheckRadioButton walks the
// children itself, because it deals with a range of ids. The value below caches the system font's
// base units for GetDialogBaseUnits, with zero meaning not yet worked out.
LONG Wyndle::gDialogBaseUnits = 0;

namespace {

// Numbers as item texts: at most this many characters.
constexpr int kNumberTextSize = 256;

// A dialog being destroyed is still one: its items stay until after its
// WM_DESTROY, so that it can read them and free what they hold.
CHWindow* DialogOf(HWND dialog) { return CHWindow::FromHandle(dialog); }

// The stock font belongs to the system, so callers must not release it.
CHFont* SystemFont() { return static_cast<CHFont*>(CHObject::FromHandle(GetStockObject(SYSTEM_FONT), kHandleFont)); }

}  // namespace

HWND GetDlgItem(HWND dialog, int id) {
  const CHWindow* object = DialogOf(dialog);
  const CHWindow* item = object != nullptr ? object->GetChildByID(id) : nullptr;
  return item != nullptr ? item->GetHWND() : nullptr;
}

int GetDlgCtrlID(HWND window) { return static_cast<int>(GetWindowLongA(window, GWL_ID)); }

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(GetWindowTextA(item, buffer, size)) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT state) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageA(item, BM_SETCHECK, state, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  const HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL) {
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return TRUE;
  char text[kNumberTextSize];
  // The cast to int comes first so that the sign survives where long is wider: 0xFFFFFFFF is
  // written as -1, not as 4294967295.
  std::snprintf(text, sizeof text, "%li", static_cast<long>(static_cast<int>(value)));
  SetWindowTextA(item, text);
  return TRUE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL) {
  // Cleared before the lookup, so that a missing item also reports failure. The flag is what tells
  // an item holding "0" from one without a number.
  if (translated != nullptr) *translated = FALSE;
  const HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return 0;
  char text[kNumberTextSize] = {};
  GetWindowTextA(item, text, sizeof text);
  long number = 0;
  // %li takes the base from the prefix and stops at the first character that doesn't fit: "0x1F"
  // gives 31, "010" gives 8 and "12 px" gives 12.
  const bool read = std::sscanf(text, "%li", &number) == 1;
  if (translated != nullptr) *translated = read ? TRUE : FALSE;
  return read ? static_cast<UINT>(number) : 0;
}

// Walks the children rather than the ids, so that a wide range costs
// nothing; each id's item is its first child with it, sent to in id order.
BOOL CheckRadioButton(HWND dialog, int first, int last, int checked) {
  const CHWindow* object = DialogOf(dialog);
  if (object == nullptr) return TRUE;
  // The handles are gathered before anything is sent, so a control that changes the children while
  // handling BM_SETCHECK cannot upset the walk.
  std::vector<HWND> items;
  for (std::size_t i = 0; i < object->GetNumChildren(); ++i) {
    const CHWindow* child = object->GetChildByIndex(i);
    const LONG_PTR id = child->GetValue(GWL_ID);
    if (id >= first && id <= last && object->GetChildByID(id) == child) items.push_back(child->GetHWND());
  }
  // Children with ids 12, 10 and 11 are sent to as 10, 11, 12; with checked 11 they get 0, 1, 0. A
  // checked id outside the range clears them all.
  std::stable_sort(items.begin(), items.end(),
                   [](HWND a, HWND b) { return GetWindowLongA(a, GWL_ID) < GetWindowLongA(b, GWL_ID); });
  for (HWND item : items) SendMessageA(item, BM_SETCHECK, GetWindowLongA(item, GWL_ID) == checked ? 1 : 0, 0);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  if (Wyndle::gDialogBaseUnits != 0) return Wyndle::gDialogBaseUnits;
  if (const CHFont* font = SystemFont()) {
    unsigned long x = 0;
    unsigned long y = 0;
    font->GetDialogBaseUnits(x, y);
    // The width goes in the low word and the height in the high word: 8 and 16 give 0x00100008.
    // Without a font the cache stays zero and the next call tries again.
    Wyndle::gDialogBaseUnits = static_cast<LONG>(((y & 0xFFFF) << 16) | (x & 0xFFFF));
  }
  return Wyndle::gDialogBaseUnits;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  const CHWindow* object = DialogOf(dialog);
  if (object == nullptr || rect == nullptr) return FALSE;
  const CHFont* font = object->GetFont() != nullptr ? object->GetFont() : SystemFont();
  if (font == nullptr) return FALSE;
  font->GetDialogRectInPixels(*rect);
  return TRUE;
}

BOOL GetSaveFileNameA(OPENFILENAMEA*) { return FALSE; }
