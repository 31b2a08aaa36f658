/*
 * Each constructor asks the Control Manager for a control and passes the result to SetControlRef;
 * the reference starts as null, so an unset pointer is never passed on. CStaticText also moves its
 * text in and out as control data.
 */
#include "CSimpleControls.h"

#include "Controls.h"

CCheckBox::CCheckBox(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, bool value,
                     bool autoToggle) {
  ControlRef control = nullptr;
  CreateCheckBoxControl(window, &bounds, title.GetCFString(), value ? 1 : 0, autoToggle, &control);
  SetControlRef(control);
}

CChasingArrows::CChasingArrows(OpaqueWindowPtr* window, const CRect& bounds) {
  ControlRef control = nullptr;
  CreateChasingArrowsControl(window, &bounds, &control);
  SetControlRef(control);
}

CGroupBox::CGroupBox(OpaqueWindowPtr* window, const CRect& bounds, const CString& title, SInt32 value, bool primary,
                     bool autoToggle) {
  ControlRef control = nullptr;
  CreateCheckGroupBoxControl(window, &bounds, title.GetCFString(), value, primary, autoToggle, &control);
  SetControlRef(control);
}

CSeparator::CSeparator(OpaqueWindowPtr* window, const CRect& bounds) {
  ControlRef control = nullptr;
  CreateSeparatorControl(window, &bounds, &control);
  SetControlRef(control);
}

CStaticText::CStaticText(OpaqueWindowPtr* window, const CRect& bounds, const CString& text,
                         const ControlFontStyleRec* style) {
  ControlRef control = nullptr;
  CreateStaticTextControl(window, &bounds, text.GetCFString(), style, &control);
  SetControlRef(control);
}

void CStaticText::SetTextValue(const CString& text) {
  CFStringRef string = text.GetCFString();
  // The data is the string reference itself, so the size is that of a pointer and not of the text.
  SetControlData(0, kControlStaticTextCFStringTag, sizeof string, &string);
  SetNeedsDisplay(nullptr, true, false);
}

CString CStaticText::GetTextValue() const {
  const std::vector<unsigned char> bytes = GetControlData(0, kControlStaticTextTextTag);
  // An empty vector may have a null data pointer, which the CString constructor takes as no text
  // at all.
  if (bytes.empty()) return CString("", 0);
  // The length is passed because the bytes carry no terminator.
  return CString(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}
