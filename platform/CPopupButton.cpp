/*
 * Wraps a pop-up button control together with the menu it shows. The text, insertion and deletion
 * calls ask the control for its menu each time instead of using the reference in mMenu, so they
 * also work when the wrapper owns none. The control's maximum doubles as the item count, which
 * insertion and deletion adjust.
 */
#include "CPopupButton.h"

#include "Controls.h"

CPopupButton::CPopupButton(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, SInt16 menuID,
                           UInt8 variableWidth, SInt16 titleWidth, SInt16 titleJustification, UInt8 titleStyle) {
  ControlRef control = nullptr;
  CreatePopupButtonControl(window, &bounds, title.GetCFString(), menuID, variableWidth != 0, titleWidth,
                           titleJustification, titleStyle, &control);
  SetControlRef(control);
  if (menuID == kOwnMenu) {
    constexpr MenuID kOwnMenuID = 300;
    // The new menu comes with one reference, which mMenu keeps until the destructor releases it.
    if (CreateNewMenu(kOwnMenuID, 0, &mMenu) == noErr) {
      SetControlData(kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof mMenu, &mMenu);
    }
  }
}

CPopupButton::CPopupButton(OpaqueHIObjectRef* object) : CControl(object) {
  mMenu = MenuOfControl();
  // The handle read from the control is borrowed, so it is retained here to balance the release in
  // the destructor.
  if (mMenu != nullptr) RetainMenu(mMenu);
}

CPopupButton::~CPopupButton() {
  if (mMenu != nullptr) ReleaseMenu(mMenu);
}

OpaqueMenuRef* CPopupButton::MenuOfControl() const {
  MenuRef menu = nullptr;
  std::int32_t size = 0;
  if (::GetControlData(GetControlRef(), kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu,
                       &size) != noErr ||
      size != sizeof menu) {
    return nullptr;
  }
  return menu;
}

CString CPopupButton::GetTextValue() const {
  CFStringRef text = nullptr;
  if (CopyMenuItemTextAsCFString(MenuOfControl(), static_cast<MenuItemIndex>(GetCurrentValue()), &text) != noErr) {
    return CString("", 0);
  }
  return CString(text, true);
}

OSStatus CPopupButton::InsertItem(const CString& text, UInt16 afterItem, UInt32 attributes, UInt32 commandID) {
  const OSStatus status =
      InsertMenuItemTextWithCFString(MenuOfControl(), text.GetCFString(), afterItem, attributes, commandID);
  SetMaximumValue(GetMaximumValue() + 1);
  return status;
}

OSStatus CPopupButton::DeleteAllMenuItems() {
  OpaqueMenuRef* menu = MenuOfControl();
  // Counts down because deleting an item renumbers those after it: three items go as 3, 2, 1, and
  // no number shifts before its turn.
  for (SInt32 item = GetMaximumValue(); item >= 1; --item) DeleteMenuItem(menu, static_cast<MenuItemIndex>(item));
  SetMaximumValue(0);
  return noErr;
}
