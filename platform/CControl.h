// The base of every control wrapper: a view wrapper with value, range, text
// and visibility operations and a key-value binding that mirrors the
// control into a store (made at the first SetControlRef, deleted by itself
// when the control is disposed of). Every control wrapper hears its
// control's hits ("cntl" 1).
#pragma once

#include "CHIView.h"
#include "CString.h"

class CBControlBinding;

class CControl : public CHIView {
 public:
  // For subclasses that make their control and then call SetControlRef.
  CControl();
  // Wraps an existing view.
  explicit CControl(OpaqueHIObjectRef* object);
  ~CControl() override = default;

  OSStatus DoEventControlDraw(CCarbonEvent& event) override;

  virtual SInt32 GetMinimumValue() const;
  virtual void SetMinimumValue(SInt32 minimum);
  virtual SInt32 GetMaximumValue() const;
  virtual void SetMaximumValue(SInt32 maximum);
  virtual SInt32 GetCurrentValue() const;
  virtual void SetCurrentValue(SInt32 value);
  // The value as "%d".
  virtual CString GetTextValue() const;
  // The text read as a signed 32-bit number, as the value.
  virtual void SetTextValue(const CString& text);
  // Called after SetVisible changed the visibility.
  virtual void ChangedVisibility() {}

  // Attaches the view; the first call makes the binding; then the binding
  // follows the control.
  void SetControlRef(OpaqueControlRef* control);
  void SetCommandID(UInt32 command);
  bool IsVisible() const;
  bool IsEnabled() const;
  void SetEnabled(bool enabled);
  void SetVisible(bool visible);
  void AddSubControl(CControl* control);
  // The wrapper of the sub-view at the 1-based index; a sub-view whose
  // wrapper is no control gets a plain control wrapper in place of its
  // plain view wrapper, which is deleted; the new one goes with the view.
  // Null when there is none.
  CControl* GetSubControl(UInt16 index) const;
  CBControlBinding* GetBinding() const { return mBinding; }

  // The control's wrapper (made when it has none) when it is a control
  // wrapper; null otherwise.
  static CControl* GetCControl(OpaqueControlRef* control);

 private:
  CBControlBinding* mBinding = nullptr;  // deletes itself with the control
};

// The base of custom-drawn panes: the Control Manager's user-pane procs
// reach the four operations below.
class CUserPane : public CControl {
 public:
  // A user pane with the features (2: embedding) in the window.
  CUserPane(OpaqueWindowPtr* window, const CRect& bounds, UInt32 features);
  ~CUserPane() override = default;

  virtual void HandleControlUserPaneDraw(SInt16 part);
  virtual ControlPartCode HandleControlUserPaneHitTest(Point where);
  virtual ControlPartCode HandleControlUserPaneTracking(Point start, void (*action)(OpaqueControlRef*, ControlPartCode));
  virtual ControlPartCode HandleControlUserPaneKeyDown(SInt16 keyCode, SInt16 charCode, SInt16 modifiers);
};
