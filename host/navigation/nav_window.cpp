// The dialog's window: its controls, the browser list's drawing, clicks,
// keys and wheel, and the buttons.
#include <algorithm>

#include "nav_dialog.h"

namespace {

using navhost::DialogKind;
using navhost::DialogState;

// Mac key codes.
constexpr std::uint32_t kKeyDownArrow = 125, kKeyUpArrow = 126;

// The layout, in the content's coordinates: top, left, bottom, right.
constexpr Rect kContent{0, 0, 392, 520};
constexpr Rect kNameLabel{40, 16, 58, 80};
constexpr Rect kNameField{38, 84, 60, 380};
constexpr Rect kPathPopup{66, 16, 88, 300};
// In a save dialog the list is 216 high (312 - 96). An open dialog has no name row, so
// BuildDialogWindow moves only the top up and the list grows to 244.
constexpr Rect kBrowser{96, 16, 312, 504};
constexpr Rect kFormatLabel{322, 16, 340, 70};
constexpr Rect kFormatPopup{320, 74, 342, 330};
constexpr Rect kNewFolderButton{356, 16, 378, 130};
constexpr Rect kCancelButton{356, 300, 378, 396};
constexpr Rect kActionButton{356, 408, 378, 504};

constexpr std::int16_t kDialogBrush = 49, kSheetBrush = 53;

// Passes null through, so a failed creation reaches the null checks in BuildDialogWindow. The id
// is what ControlHitHandler switches on and what HIViewFindByID looks for, so a control without it
// cannot be found or acted on.
ControlRef Tagged(ControlRef control, std::int32_t id) {
  if (control != nullptr) {
    const ControlID controlID{navhost::kControlSignature, id};
    SetControlID(control, &controlID);
  }
  return control;
}

// The creation status is not looked at: the button starts as null, and null is what the caller
// tests.
ControlRef NewButton(WindowRef window, const Rect& bounds, CFStringRef title, std::int32_t id) {
  ControlRef button = nullptr;
  CreatePushButtonControl(window, &bounds, title, &button);
  return Tagged(button, id);
}

// An empty item list is allowed: the path pop-up is made without items here. Item numbers count
// from 1, as ChooseFormat expects.
ControlRef NewPopup(WindowRef window, const Rect& bounds, const std::vector<std::u16string>& items, std::int32_t id) {
  ControlRef popup = nullptr;
  if (CreatePopupButtonControl(window, &bounds, CFSTR(""), -12345, false, 0, 0, 0, &popup) != noErr) return nullptr;
  if (!items.empty()) navhost::SetPopupItems(popup, items);
  return Tagged(popup, id);
}

// The control is neither tagged nor returned, as nothing looks a label up again; it belongs to its
// window.
void NewLabel(WindowRef window, const Rect& bounds, CFStringRef text) {
  ControlRef label = nullptr;
  CreateStaticTextControl(window, &bounds, text, nullptr, &label);
}

// The save dialog's name field: the starting name, with the part before
// the extension selected when asked to keep the extension.
ControlRef NewNameField(NavDialogRef dialog) {
  NewLabel(dialog->window, kNameLabel, CFSTR("Save As:"));
  ControlRef field = nullptr;
  CFStringRef name = navhost::StringOfUnits(dialog->saveFileName);
  CreateEditUnicodeTextControl(dialog->window, &kNameField, name, false, nullptr, &field);
  // StringOfUnits hands over a reference that must be released here, and CFRelease must not be
  // given null.
  if (name != nullptr) CFRelease(name);
  if (field == nullptr) return nullptr;
  const Boolean singleLine = true;
  SetControlData(field, 0, kControlEditTextSingleLineTag, sizeof singleLine, &singleLine);
  // Only the last dot counts: "untitled.pgn" has it at 8, so characters 0 to 8 are selected and
  // typing "game" gives "game.pgn". A name without a dot, or with its only dot in front such as
  // ".hidden", is selected whole.
  const size_t dot = dialog->saveFileName.rfind(u'.');
  const bool keepExtension = (dialog->flags & kNavPreserveSaveFileExtension) != 0 && dot != std::u16string::npos && dot > 0;
  // The record holds 16-bit offsets; the limit of 32000 keeps the cast from turning a very long
  // name's length negative.
  const ControlEditTextSelectionRec selection{
      0, static_cast<std::int16_t>(std::min<size_t>(keepExtension ? dot : dialog->saveFileName.size(), 32000))};
  SetControlData(field, 0, kControlEditTextSelectionTag, sizeof selection, &selection);
  SetKeyboardFocus(dialog->window, field, kControlEditTextPart);
  return Tagged(field, navhost::kNameFieldID);
}

// The value starts zeroed and the status is ignored, so a parameter the event does not carry reads
// as 0 or null. T must match the size and layout of the event parameter type, since the bytes are
// copied straight into it.
template <typename T>
T Read(EventRef event, EventParamName name, EventParamType type) {
  T value{};
  GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
  return value;
}

// Paints from back to front: white ground, rows, scroll bar, then the frame, so that the frame is
// not covered by a highlighted row. It reads the dialog's state and changes none of it.
void DrawBrowser(NavDialogRef dialog, CGContextRef context) {
  HIRect bounds{};
  HIViewGetBounds(dialog->browser, &bounds);
  CGContextSetRGBFillColor(context, 1, 1, 1, 1);
  CGContextFillRect(context, bounds);
  CGContextSelectFont(context, wshost::kInterfaceFontName, 12, kCGEncodingMacRoman);
  const int rows = navhost::VisibleRows(dialog);
  for (int row = 0; row < rows; ++row) {
    const int index = dialog->firstShown + row;
    // The last page may be short: with 5 entries and firstShown at 3, rows 0 and 1 show entries 3
    // and 4, and row 2 would be entry 5, so drawing stops.
    if (index >= static_cast<int>(dialog->entries.size())) break;
    const navhost::BrowserEntry& entry = dialog->entries[static_cast<size_t>(index)];
    const double top = row * navhost::kBrowserRowHeight;
    const bool selected = index == dialog->selected;
    if (selected) {
      CGContextSetRGBFillColor(context, 0.18, 0.35, 0.72, 1);
      CGContextFillRect(context, CGRectMake(0, top, navhost::RowWidth(dialog), navhost::kBrowserRowHeight));
    }
    // White on the highlight, black for an entry that can be chosen, grey for one that
    // ClickBrowser and NextSelectable pass over.
    const double grey = selected ? 1 : entry.selectable ? 0 : 0.6;
    CGContextSetRGBFillColor(context, grey, grey, grey, 1);
    std::string text = navhost::Utf8OfUnits(entry.name);
    if (entry.isFolder) text += " \u25B8";
    // The y coordinate is the text's baseline, 13 below the row's top.
    CGContextShowTextAtPoint(context, 8, top + 13, text.data(), text.size());
  }
  navhost::DrawScrollBar(dialog, context);
  ControlRef focus = nullptr;
  if (GetKeyboardFocus(dialog->window, &focus) == noErr && focus == dialog->browser) {
    wshost::DrawFocusRing(context, bounds);
  } else {
    CGContextSetRGBStrokeColor(context, 0.42, 0.42, 0.45, 1);
    // The half-unit inset centres the line on the outermost pixels: for a width of 488 it runs
    // from 0.5 to 487.5 and so fills whole pixels at both edges.
    CGContextStrokeRectWithWidth(context, CGRectMake(0.5, 0.5, bounds.size.width - 1, bounds.size.height - 1), 1);
  }
}

// The scroll bar is asked first, so a click that it takes leaves the selection alone. Otherwise
// the point becomes an entry index, which is selected and, from the second click on, opened.
void ClickBrowser(NavDialogRef dialog, EventRef event) {
  const auto point = Read<HIPoint>(event, kEventParamMouseLocation, typeHIPoint);
  const auto clicks = Read<std::uint32_t>(event, kEventParamClickCount, typeUInt32);
  if (navhost::ClickScrollBar(dialog, point)) return;
  const int index = dialog->firstShown + static_cast<int>(point.y) / navhost::kBrowserRowHeight;
  // The cast rounds towards zero, so a point just above the list would count as row 0 without the
  // test for a negative y. A click below the last entry clears the selection.
  if (point.y < 0 || index >= static_cast<int>(dialog->entries.size())) {
    navhost::Select(dialog, -1);
    return;
  }
  // A greyed entry ignores the click and the earlier selection stays.
  if (!dialog->entries[static_cast<size_t>(index)].selectable) return;
  navhost::Select(dialog, index);
  // Opening comes last because it can replace the entries the index refers to, as when a folder is
  // entered.
  if (clicks >= 2) navhost::OpenEntry(dialog, index);
}


// The next selectable entry from the selection in the direction; the
// selection itself when there is none.
int NextSelectable(NavDialogRef dialog, int step) {
  // Signed, because the selection is -1 when there is none: Down then starts at entry 0, while Up
  // starts at -2, ends the loop at once and returns -1.
  const int count = static_cast<int>(dialog->entries.size());
  for (int index = dialog->selected + step; index >= 0 && index < count; index += step) {
    if (dialog->entries[static_cast<size_t>(index)].selectable) return index;
  }
  return dialog->selected;
}

// Up and down move the selection; Command-Up goes to the enclosing
// folder and Command-Down opens the selection. Other keys go on to the
// focused control and the default and cancel buttons.
OSStatus BrowserKey(NavDialogRef dialog, EventHandlerCallRef next, EventRef event) {
  const auto keyCode = Read<std::uint32_t>(event, kEventParamKeyCode, typeUInt32);
  const auto modifiers = Read<std::uint32_t>(event, kEventParamKeyModifiers, typeUInt32);
  // Both arrow keys end here with noErr, so they are not passed on even when the name field has
  // the focus.
  if (keyCode == kKeyUpArrow || keyCode == kKeyDownArrow) {
    const bool command = (modifiers & cmdKey) != 0;
    if (command && keyCode == kKeyUpArrow) {
      // Item 1 of the path chain is the folder shown, item 2 the one enclosing it.
      navhost::ChooseChainFolder(dialog, 2);
    } else if (command) {
      navhost::OpenEntry(dialog, dialog->selected);
    } else {
      navhost::Select(dialog, NextSelectable(dialog, keyCode == kKeyUpArrow ? -1 : 1));
    }
    return noErr;
  }
  // The key has to be handled before the button is updated, since it may change the name field's
  // text. It may also press a button that ends the dialog, and the caller may dispose of it then,
  // so the dialog is checked again before it is touched.
  const OSStatus status = CallNextEventHandler(next, event);
  if (navhost::IsLiveDialog(dialog)) navhost::UpdateActionButton(dialog);
  return status;
}

// Drawing works in any state, but clicks act only while the dialog runs; at other times they are
// swallowed with noErr. The kind alone tells the events apart, as both registered ones are control
// events.
OSStatus BrowserHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto dialog = static_cast<NavDialogRef>(userData);
  if (!navhost::IsLiveDialog(dialog)) return eventNotHandledErr;
  navhost::BusyGuard busy(dialog);
  if (GetEventKind(event) == kEventControlDraw) {
    DrawBrowser(dialog, Read<CGContextRef>(event, kEventParamCGContextRef, typeCGContextRef));
  } else if (dialog->state == DialogState::kRunning) {
    ClickBrowser(dialog, event);
  }
  return noErr;
}

// Sees only the events registered in InstallDialogHandlers: whatever is not a keyboard event is
// the wheel.
OSStatus WindowHandler(EventHandlerCallRef next, EventRef event, void* userData) {
  auto dialog = static_cast<NavDialogRef>(userData);
  if (!navhost::IsLiveDialog(dialog) || dialog->state != DialogState::kRunning) return eventNotHandledErr;
  navhost::BusyGuard busy(dialog);
  if (GetEventClass(event) == kEventClassKeyboard) return BrowserKey(dialog, next, event);
  const auto delta = Read<std::int32_t>(event, kEventParamMouseWheelDelta, typeSInt32);
  // A negative delta moves down the list: from row 0, -3 asks for row 3. The result can be out of
  // range, as from row 1 with delta 3, which asks for -2; the limit is left to ScrollBrowserTo.
  navhost::ScrollBrowserTo(dialog, dialog->firstShown - delta);
  return noErr;
}

// The pop-up counts from 1 and menuType from 0: item 3 is reported as 2. A value outside the
// formats, such as 0 for no choice, sends nothing.
void ChooseFormat(NavDialogRef dialog) {
  const int item = GetControl32BitValue(dialog->formatPopup);
  if (item < 1 || item > static_cast<int>(dialog->formats.size())) return;
  NavMenuItemSpec spec{};
  spec.menuType = static_cast<OSType>(item - 1);
  CFStringRef name = navhost::StringOfUnits(dialog->formats[static_cast<size_t>(item - 1)]);
  CFIndex used = 0;
  CFStringGetBytes(name, CFRangeMake(0, CFStringGetLength(name)), kCFStringEncodingMacRoman, '?', false,
                   spec.menuItemName + 1, 255, &used);
  // The name is a Pascal string: its length in byte 0 and at most 255 bytes after it, so the count
  // fits. Characters that Mac Roman lacks become "?".
  spec.menuItemName[0] = static_cast<UInt8>(used);
  CFRelease(name);
  // The spec lives on this stack frame, so its address is good only for the duration of the call.
  navhost::SendNavEvent(dialog, kNavCBPopupMenuSelect, &spec);
}

// One handler serves the buttons and pop-ups, told apart by the id that Tagged gave them. A new
// control needs an id, a case here and a place in the list in InstallDialogHandlers.
OSStatus ControlHitHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto dialog = static_cast<NavDialogRef>(userData);
  if (!navhost::IsLiveDialog(dialog) || dialog->state != DialogState::kRunning) return eventNotHandledErr;
  ControlRef control = Read<ControlRef>(event, kEventParamDirectObject, typeControlRef);
  ControlID id{};
  GetControlID(control, &id);
  navhost::BusyGuard busy(dialog);
  switch (id.id) {
    case navhost::kActionButtonID: navhost::Accept(dialog); break;
    case navhost::kCancelButtonID: navhost::Finish(dialog, kNavUserActionCancel); break;
    case navhost::kNewFolderButtonID: navhost::MakeNewFolder(dialog); break;
    case navhost::kPathPopupID: navhost::ChooseChainFolder(dialog, GetControl32BitValue(control)); break;
    case navhost::kFormatPopupID: ChooseFormat(dialog); break;
    default: return eventNotHandledErr;
  }
  return noErr;
}

// Null is skipped because an open dialog has no New Folder button and a dialog without formats has
// no format pop-up.
void InstallHitHandler(NavDialogRef dialog, ControlRef control) {
  static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
  if (control != nullptr) InstallEventHandler(GetControlEventTarget(control), &ControlHitHandler, 1, kHit, dialog, nullptr);
}

}  // namespace

// Returns false when the window or a required control cannot be made. After the window exists, a
// failure leaves it in dialog->window with whatever controls were made; nothing is disposed of
// here.
bool navhost::BuildDialogWindow(NavDialogRef dialog) {
  const bool sheet = dialog->modality == kWindowModalityWindowModal;
  if (CreateNewWindow(sheet ? kSheetWindowClass : kMovableModalWindowClass, kWindowCompositingAttribute, &kContent,
                      &dialog->window) != noErr) {
    dialog->window = nullptr;
    return false;
  }
  SetThemeWindowBackground(dialog->window, sheet ? kSheetBrush : kDialogBrush, false);
  const bool save = dialog->kind == DialogKind::kPutFile;
  if (save) dialog->nameField = NewNameField(dialog);
  // Without the name row the path pop-up moves up and the browser grows.
  const std::int16_t lift = save ? 0 : static_cast<std::int16_t>(kPathPopup.top - kNameField.top);
  // The lift is 66 - 38 = 28 without the name row: the pop-up goes from 38 to 60 and the list
  // starts at 68, its bottom staying at 312.
  const Rect pathPopup{static_cast<std::int16_t>(kPathPopup.top - lift), kPathPopup.left,
                       static_cast<std::int16_t>(kPathPopup.bottom - lift), kPathPopup.right};
  const Rect browser{static_cast<std::int16_t>(kBrowser.top - lift), kBrowser.left, kBrowser.bottom, kBrowser.right};
  dialog->pathPopup = NewPopup(dialog->window, pathPopup, {}, kPathPopupID);
  CreateUserPaneControl(dialog->window, &browser, 0, &dialog->browser);
  Tagged(dialog->browser, kBrowserListID);
  if (!dialog->formats.empty()) {
    NewLabel(dialog->window, kFormatLabel, CFSTR("Format:"));
    dialog->formatPopup = NewPopup(dialog->window, kFormatPopup, dialog->formats, kFormatPopupID);
  }
  // The button is not kept in the dialog; InstallDialogHandlers finds it by its id.
  if (save) NewButton(dialog->window, kNewFolderButton, CFSTR("New Folder"), kNewFolderButtonID);
  dialog->cancelButton = NewButton(dialog->window, kCancelButton, CFSTR("Cancel"), kCancelButtonID);
  dialog->actionButton = NewButton(dialog->window, kActionButton, save ? CFSTR("Save") : CFSTR("Open"), kActionButtonID);
  // The format pop-up, the New Folder button and the labels are not required: without them the
  // dialog still opens.
  if (dialog->browser == nullptr || dialog->pathPopup == nullptr || dialog->actionButton == nullptr ||
      dialog->cancelButton == nullptr || (save && dialog->nameField == nullptr)) {
    return false;
  }
  // The open dialog's keys move in the list: it has the focus. The save
  // dialog's name field has it.
  if (!save) SetKeyboardFocus(dialog->window, dialog->browser, kControlFocusNextPart);
  const Boolean isDefault = true;
  // The tag makes the button look like the default one; the two window calls below make Return and
  // Escape press the buttons.
  SetControlData(dialog->actionButton, 0, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
  SetWindowDefaultButton(dialog->window, dialog->actionButton);
  SetWindowCancelButton(dialog->window, dialog->cancelButton);
  return true;
}

// Needs a successful BuildDialogWindow first, since the list, the window and the name field are
// used unchecked.
void navhost::InstallDialogHandlers(NavDialogRef dialog) {
  static const EventTypeSpec kBrowserEvents[] = {{kEventClassControl, kEventControlDraw},
                                                 {kEventClassControl, kEventControlClick}};
  InstallEventHandler(GetControlEventTarget(dialog->browser), &BrowserHandler, std::size(kBrowserEvents),
                      kBrowserEvents, dialog, nullptr);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                                {kEventClassKeyboard, kEventRawKeyRepeat},
                                                {kEventClassMouse, kEventMouseWheelMoved}};
  // Keys and wheel are caught at the window rather than at the list, so they move the list while
  // the name field has the focus too.
  InstallEventHandler(GetWindowEventTarget(dialog->window), &WindowHandler, std::size(kWindowEvents), kWindowEvents,
                      dialog, nullptr);
  ControlRef newFolder = nullptr;
  HIViewFindByID(HIViewGetRoot(dialog->window), ControlID{kControlSignature, kNewFolderButtonID}, &newFolder);
  for (ControlRef control : {dialog->actionButton, dialog->cancelButton, dialog->pathPopup, dialog->formatPopup, newFolder}) {
    InstallHitHandler(dialog, control);
  }
  // Sets the first state: Open is disabled until something is selected, Save is enabled if a
  // starting name was given.
  UpdateActionButton(dialog);
}

void navhost::UpdateActionButton(NavDialogRef dialog) {
  bool canAct = false;
  if (dialog->kind == DialogKind::kGetFile) {
    canAct = dialog->selected >= 0;
  } else {
    CFStringRef text = nullptr;
    // The field hands out a string that the caller owns, hence the release below.
    if (GetControlData(dialog->nameField, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) == noErr &&
        text != nullptr) {
      // Only an empty name disables the button; a name such as ".." leaves it enabled and has to
      // be refused on saving.
      canAct = CFStringGetLength(text) > 0;
      CFRelease(text);
    }
  }
  if (canAct) {
    EnableControl(dialog->actionButton);
  } else {
    DisableControl(dialog->actionButton);
  }
}

void navhost::RedrawBrowser(NavDialogRef dialog) { HIViewSetNeedsDisplay(dialog->browser, true); }

int navhost::VisibleRows(NavDialogRef dialog) {
  Rect bounds{};
  GetControlBounds(dialog->browser, &bounds);
  // Counts whole rows only. The minimum of 1 matters to Select: with 0 rows it would scroll to
  // index + 1, past the entry it is to show.
  return std::max(1, (bounds.bottom - bounds.top) / kBrowserRowHeight);
}

// Takes -1 for no selection, which leaves the scroll position alone. It checks neither the upper
// end nor whether the entry is selectable; the callers here do so first.
void navhost::Select(NavDialogRef dialog, int index) {
  dialog->selected = index;
  if (index >= 0) {
    const int rows = VisibleRows(dialog);
    if (index < dialog->firstShown) dialog->firstShown = index;
    // Scrolls just far enough to put the entry in the last row: with 10 rows, entry 19 gives
    // firstShown 10, which shows 10 to 19.
    if (index >= dialog->firstShown + rows) dialog->firstShown = index - rows + 1;
  }
  // Must follow the change of selection, which the button's state is worked out from.
  UpdateActionButton(dialog);
  RedrawBrowser(dialog);
}
