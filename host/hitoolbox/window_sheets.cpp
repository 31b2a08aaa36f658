// Sheets: window-modal dialogs hanging from the top of a parent window.
#include "window_system_internal.h"

namespace {

using wshost::LiveWindow;

// The sheet's structure sits at the top of the parent's content, centred.
void PlaceSheet(WindowRecord& sheet, const WindowRecord& parent) {
  // The division rounds toward zero and the result is not clamped, so a sheet wider than its
  // parent hangs over both sides. With the parent's content at left 100 and 500 wide, a 300 wide
  // sheet goes to 200 and a 600 wide one to 50.
  const Rect structure = sheet.Structure();
  const int width = structure.right - structure.left;
  const int left = parent.content.left + (parent.ContentWidth() - width) / 2;
  MoveWindowStructure(&sheet, static_cast<short>(left), parent.content.top);
}

}  // namespace

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parentWindow) {
  WindowRecord* record = LiveWindow(sheet);
  WindowRecord* parent = LiveWindow(parentWindow);
  if (record == nullptr || parent == nullptr) return errInvalidWindowPtr;
  // A window cannot be its own sheet, a sheet hangs from one parent at a time, and a parent shows
  // one sheet at a time.
  if (record == parent || record->windowClass != kSheetWindowClass || record->sheetParent != nullptr ||
      wshost::ShownSheet(*parent) != nullptr) {
    return paramErr;
  }
  wshost::SendWindowEvent(*parent, kEventWindowSheetOpening);
  // Handlers of the event may have closed either window, so both references are looked up again
  // before the records are touched.
  if (LiveWindow(sheet) == nullptr || LiveWindow(parentWindow) == nullptr) return errInvalidWindowPtr;
  // ShownSheet matches on this field together with visibility, so the parent counts as blocked as
  // soon as the sheet is visible.
  record->sheetParent = parentWindow;
  PlaceSheet(*record, *parent);
  ShowWindow(sheet);
  SelectWindow(sheet);
  return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet) {
  WindowRecord* record = LiveWindow(sheet);
  if (record == nullptr) return errInvalidWindowPtr;
  if (record->sheetParent == nullptr) return paramErr;
  const WindowRef parent = record->sheetParent;
  // The link is cut before the parent is told or selected, so by then ShownSheet no longer finds
  // this sheet and TakesInput does not refuse the parent on its account. The local copy keeps the
  // parent reachable.
  record->sheetParent = nullptr;
  HideWindow(sheet);
  if (WindowRecord* parentRecord = LiveWindow(parent)) {
    wshost::SendWindowEvent(*parentRecord, kEventWindowSheetClosing);
    if (LiveWindow(parent) != nullptr && IsWindowVisible(parent)) SelectWindow(parent);
  }
  return noErr;
}

OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParentWindow) {
  if (outParentWindow == nullptr) return paramErr;
  WindowRecord* record = LiveWindow(sheet);
  if (record == nullptr) return errInvalidWindowPtr;
  *outParentWindow = record->sheetParent;
  return noErr;
}

WindowRecord* wshost::ShownSheet(const WindowRecord& parent) {
  for (WindowRecord* window : WindowsFrontToBack()) {
    if (window->visible && window->sheetParent == &parent) return window;
  }
  return nullptr;
}
