// A pop-up button that can own its menu: made with menu id -12345 it makes
// an empty menu of its own; made by the system it keeps a reference to the
// menu the control holds. Its value is the chosen item's number.
#pragma once

#include "CControl.h"

class CPopupButton : public CControl {
 public:
  static constexpr SInt16 kOwnMenu = -12345;

  CPopupButton(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, SInt16 menuID,
               UInt8 variableWidth, SInt16 titleWidth, SInt16 titleJustification, UInt8 titleStyle);
  explicit CPopupButton(OpaqueHIObjectRef* object);
  ~CPopupButton() override;

  // The chosen item's text.
  CString GetTextValue() const override;

  // Inserts the item after `afterItem` and raises the maximum by one.
  OSStatus InsertItem(const CString& text, UInt16 afterItem, UInt32 attributes, UInt32 commandID);
  // Deletes items 1 to the maximum; the maximum becomes 0. Returns 0.
  OSStatus DeleteAllMenuItems();
  OpaqueMenuRef* GetMenu() const { return mMenu; }

 private:
  OpaqueMenuRef* MenuOfControl() const;

  OpaqueMenuRef* mMenu = nullptr;  // owned; null when the control's menu is not the wrapper's
};
