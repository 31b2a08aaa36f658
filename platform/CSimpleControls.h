// The simple control wrappers: each constructor makes its control in the
// window at the bounds and attaches it; the view constructor wraps a view
// the system made (the class registry's factories use it).
#pragma once

#include "CControl.h"

struct ControlFontStyleRec;

class CCheckBox : public CControl {
 public:
  CCheckBox(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, bool value, bool autoToggle);
  explicit CCheckBox(OpaqueHIObjectRef* object) : CControl(object) {}
};

class CChasingArrows : public CControl {
 public:
  CChasingArrows(OpaqueWindowPtr* window, const CRect& bounds);
  explicit CChasingArrows(OpaqueHIObjectRef* object) : CControl(object) {}
};

// A group box whose title is a check box.
class CGroupBox : public CControl {
 public:
  CGroupBox(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, SInt32 value, bool primary,
            bool autoToggle);
  explicit CGroupBox(OpaqueHIObjectRef* object) : CControl(object) {}
};

class CSeparator : public CControl {
 public:
  CSeparator(OpaqueWindowPtr* window, const CRect& bounds);
  explicit CSeparator(OpaqueHIObjectRef* object) : CControl(object) {}
};

class CStaticText : public CControl {
 public:
  CStaticText(OpaqueWindowPtr* window, const CRect& bounds, const CString& text, const ControlFontStyleRec* style);
  explicit CStaticText(OpaqueHIObjectRef* object) : CControl(object) {}

  // The text as the control's string, then a redraw.
  void SetTextValue(const CString& text) override;
  // The control's text bytes in the default text encoding.
  CString GetTextValue() const override;
};
