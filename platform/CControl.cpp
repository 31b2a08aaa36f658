/*
 * Wraps a Control Manager control as a view whose value, range, title binding and visibility live
 * in the control itself. SetControlRef ties a wrapper to its control and gives it a binding, which
 * reaches the control through one manager object shared by the process. CUserPane creates its own
 * control and stores four plain procedures in it; each of them finds the wrapper from the control
 * and calls the matching virtual method. GetCControl and GetSubControl go the other way, from a
 * view to its control wrapper.
 */
#include "CControl.h"

#include <new>

#include "CBControlBinding.h"
#include "CControlFactories.h"
#include "CHIViewUtilities.h"
#include "Controls.h"

namespace {

// The window system's Control Manager, as the control bindings reach it.
class WindowSystemControlManager : public CBControlManager {
 public:
  // The result starts as zeros and is copied out whatever the status is, so a caller finds a
  // defined value in kind as long as the call below left it alone on failure.
  OSStatus GetControlKind(ControlRef control, Kind* kind) override {
    ::ControlKind found{0, 0};
    const OSStatus status = ::GetControlKind(control, &found);
    *kind = Kind{found.signature, found.kind};
    return status;
  }
  OSStatus GetControlID(ControlRef control, ID* id) override {
    ::ControlID found{0, 0};
    const OSStatus status = ::GetControlID(control, &found);
    *id = ID{found.signature, found.id};
    return status;
  }
  // The leading :: matters in these forwarders: inside the class the plain name finds the member
  // itself, and the call would recurse without end.
  SInt32 GetControl32BitValue(ControlRef control) override { return ::GetControl32BitValue(control); }
  SInt32 GetControl32BitMinimum(ControlRef control) override { return ::GetControl32BitMinimum(control); }
  SInt32 GetControl32BitMaximum(ControlRef control) override { return ::GetControl32BitMaximum(control); }
  void SetControl32BitValue(ControlRef control, SInt32 value) override { ::SetControl32BitValue(control, value); }
  void SetControl32BitMinimum(ControlRef control, SInt32 minimum) override {
    ::SetControl32BitMinimum(control, minimum);
  }
  void SetControl32BitMaximum(ControlRef control, SInt32 maximum) override {
    ::SetControl32BitMaximum(control, maximum);
  }
  bool IsControlEnabled(ControlRef control) override { return ::IsControlEnabled(control); }
  OSStatus EnableControl(ControlRef control) override { return ::EnableControl(control); }
  OSStatus DisableControl(ControlRef control) override { return ::DisableControl(control); }
  bool IsControlVisible(ControlRef control) override { return ::IsControlVisible(control); }
  OSStatus SetControlVisibility(ControlRef control, bool visible, bool draw) override {
    return ::SetControlVisibility(control, visible, draw);
  }
  OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* title) override {
    return ::CopyControlTitleAsCFString(control, title);
  }
  OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) override {
    return ::SetControlTitleWithCFString(control, title);
  }
  OSStatus GetControlData(ControlRef control, SInt16 part, OSType tag, long bufferSize, void* buffer,
                          long* actualSize) override {
    // The Control Manager reports the size in 32 bits while the interface uses long, so a local of
    // the right width takes it. Passing actualSize directly would fill only part of a 64-bit long.
    // A caller that does not need the size may pass null.
    std::int32_t size = 0;
    const OSStatus status =
        ::GetControlData(control, part, tag, static_cast<std::int32_t>(bufferSize), buffer, &size);
    if (actualSize != nullptr) *actualSize = size;
    return status;
  }
  OSStatus SetControlData(ControlRef control, SInt16 part, OSType tag, long size, const void* data) override {
    return ::SetControlData(control, part, tag, static_cast<std::int32_t>(size), data);
  }
  WindowRef GetControlOwner(ControlRef control) override { return ::GetControlOwner(control); }
  OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, SInt16 part) override {
    return ::SetKeyboardFocus(window, control, part);
  }
};

CBControlManager& TheControlManager() {
  // The manager is created on first use and never deleted, so bindings can still reach it while
  // static objects are being destroyed.
  static auto* manager = new WindowSystemControlManager;
  return *manager;
}

// The variable exists for its initializer, which registers the control classes during static
// initialization, before a control from this code is needed in main.
[[maybe_unused]] const bool gControlClassesRegistered = RegisterControlClasses();

const EventTypeSpec kControlEvents[] = {{kEventClassControl, kEventControlHit}, {0, 0}};

// The user-pane procs: each finds the pane's wrapper.
CUserPane* PaneOf(OpaqueControlRef* control) { return dynamic_cast<CUserPane*>(CControl::GetCControl(control)); }

// The Control Manager takes plain function pointers, so these procedures stand between it and the
// virtual methods. A control whose wrapper is missing or is not a CUserPane draws nothing here and
// answers part 0, meaning no part, in the others.
void PaneDraw(OpaqueControlRef* control, SInt16 part) {
  if (CUserPane* pane = PaneOf(control)) pane->HandleControlUserPaneDraw(part);
}

ControlPartCode PaneHitTest(OpaqueControlRef* control, Point where) {
  CUserPane* pane = PaneOf(control);
  return pane != nullptr ? pane->HandleControlUserPaneHitTest(where) : 0;
}

ControlPartCode PaneTracking(OpaqueControlRef* control, Point start, ControlActionUPP action) {
  CUserPane* pane = PaneOf(control);
  return pane != nullptr ? pane->HandleControlUserPaneTracking(start, action) : 0;
}

ControlPartCode PaneKeyDown(OpaqueControlRef* control, SInt16 keyCode, SInt16 charCode, SInt16 modifiers) {
  CUserPane* pane = PaneOf(control);
  return pane != nullptr ? pane->HandleControlUserPaneKeyDown(keyCode, charCode, modifiers) : 0;
}

}  // namespace

// Both constructors ask for control hits through AddEvents, which works with or without an
// installed handler: the types join the handler at once or wait in the list for the next one.
CControl::CControl() : CHIView(nullptr) { AddEvents(kControlEvents); }

CControl::CControl(OpaqueHIObjectRef* object) : CHIView(object) { AddEvents(kControlEvents); }

// Answering unhandled lets the draw event go on to DoEvent and then to the next handler, so the
// control can do its own drawing. A subclass that paints itself overrides this.
OSStatus CControl::DoEventControlDraw(CCarbonEvent&) { return eventNotHandledErr; }

SInt32 CControl::GetMinimumValue() const { return GetControl32BitMinimum(GetControlRef()); }
void CControl::SetMinimumValue(SInt32 minimum) { SetControl32BitMinimum(GetControlRef(), minimum); }
SInt32 CControl::GetMaximumValue() const { return GetControl32BitMaximum(GetControlRef()); }
void CControl::SetMaximumValue(SInt32 maximum) { SetControl32BitMaximum(GetControlRef(), maximum); }
SInt32 CControl::GetCurrentValue() const { return GetControl32BitValue(GetControlRef()); }
void CControl::SetCurrentValue(SInt32 value) { SetControl32BitValue(GetControlRef(), value); }

// The value is formatted as a decimal number, so 42 reads as "42". SetTextValue is the way back
// and sets the number parsed from the text.
CString CControl::GetTextValue() const {
  CString text;
  text.Format("%d", static_cast<int>(GetCurrentValue()));
  return text;
}

void CControl::SetTextValue(const CString& text) { SetCurrentValue(text.GetSInt32Value()); }

void CControl::SetControlRef(OpaqueControlRef* control) {
  SetHIViewRef(control);
  // The manager is set only when there is none, so one chosen earlier stays in place. It has to be
  // there before SetControl, because the binding reaches its control through it.
  if (CBControlBinding::GetControlManager() == nullptr) CBControlBinding::SetControlManager(&TheControlManager());
  // The binding is made once and pointed at the new control on later calls. When memory runs out
  // it stays null, and the wrapper goes on without one.
  if (mBinding == nullptr) mBinding = new (std::nothrow) CBControlBinding(nullptr);
  if (mBinding != nullptr) mBinding->SetControl(control);
}

void CControl::SetCommandID(UInt32 command) { SetControlCommandID(GetControlRef(), command); }

bool CControl::IsVisible() const { return IsControlVisible(GetControlRef()); }

bool CControl::IsEnabled() const { return IsControlEnabled(GetControlRef()); }

void CControl::SetEnabled(bool enabled) {
  if (enabled) {
    EnableControl(GetControlRef());
  } else {
    DisableControl(GetControlRef());
  }
}

void CControl::SetVisible(bool visible) {
  // The old state must be read before the change, as ChangedVisibility is called only when the
  // request differs from it. Showing a control that is already visible therefore causes no notice.
  const bool before = IsVisible();
  SetControlVisibility(GetControlRef(), visible, true);
  if (before != visible) ChangedVisibility();
}

void CControl::AddSubControl(CControl* control) { AddSubHIView(control); }

CControl* CControl::GetSubControl(UInt16 index) const {
  CHIView* sub = GetSubHIView(index);
  if (sub == nullptr) return nullptr;
  if (auto* control = dynamic_cast<CControl*>(sub)) return control;
  // The plain control takes the view over; a view keeps one wrapper, so the
  // plain view wrapper it replaces goes (a subclass's own wrapper stays).
  OpaqueHIObjectRef* object = sub->GetHIObjectRef();
  // The object reference was read beforehand because sub may be gone after this line. Pointers to
  // a plain view wrapper obtained earlier are dead from here on, so callers should keep the
  // returned control instead.
  if (!sub->GetIsCustomClass()) delete sub;
  return new (std::nothrow) CControl(object);
}

CControl* CControl::GetCControl(OpaqueControlRef* control) {
  if (control == nullptr) return nullptr;
  // The result is also null when the view's wrapper is not a CControl, since dynamic_cast then
  // fails.
  return dynamic_cast<CControl*>(CHIViewUtilities::GetCHIView(control, true));
}

CUserPane::CUserPane(OpaqueWindowPtr* window, const CRect& bounds, UInt32 features) {
  ControlRef pane = nullptr;
  CreateUserPaneControl(window, &bounds, features, &pane);
  // The wrapper takes the pane before the procedures are stored, because each of them looks the
  // wrapper up by its control.
  SetControlRef(pane);
  // The control data for each tag is the procedure pointer itself, which is why the address and
  // size of the local variable are passed.
  const ControlUserPaneDrawUPP draw = NewControlUserPaneDrawUPP(&PaneDraw);
  const ControlUserPaneHitTestUPP hitTest = NewControlUserPaneHitTestUPP(&PaneHitTest);
  const ControlUserPaneTrackingUPP tracking = NewControlUserPaneTrackingUPP(&PaneTracking);
  const ControlUserPaneKeyDownUPP keyDown = NewControlUserPaneKeyDownUPP(&PaneKeyDown);
  ::SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof draw, &draw);
  ::SetControlData(pane, 0, kControlUserPaneHitTestProcTag, sizeof hitTest, &hitTest);
  ::SetControlData(pane, 0, kControlUserPaneTrackingProcTag, sizeof tracking, &tracking);
  ::SetControlData(pane, 0, kControlUserPaneKeyDownProcTag, sizeof keyDown, &keyDown);
}

// These defaults draw nothing and report part 0, so a subclass overrides just the ones it needs.
void CUserPane::HandleControlUserPaneDraw(SInt16) {}
ControlPartCode CUserPane::HandleControlUserPaneHitTest(Point) { return 0; }
ControlPartCode CUserPane::HandleControlUserPaneTracking(Point, ControlActionUPP) { return 0; }
ControlPartCode CUserPane::HandleControlUserPaneKeyDown(SInt16, SInt16, SInt16) { return 0; }
