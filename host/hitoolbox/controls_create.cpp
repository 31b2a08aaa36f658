// Creating the standard controls, their standard handler, their kinds and
// action procs, and the control events about a control's state.
#include <algorithm>

#include "controls_internal.h"

// Builds the standard controls and answers their control events. Each creator goes through
// wshost::NewStandardControl, which makes the view, hangs a ControlKindState on it and installs
// StandardControlHandler; most creators then fill in that state, the value range or the title.
// Draw, hit test, tracking and data events come back to the handler, which unpacks their
// parameters and passes them to the wshost functions that know the kinds. The ControlKindState is
// what both sides share, and KindState finds it again from the ControlRef.
const CFStringRef kHIPushButtonClassID = CFSTR("com.apple.HIPushButton");
const CFStringRef kHICheckBoxClassID = CFSTR("com.apple.HICheckBox");
const CFStringRef kHIChasingArrowsClassID = CFSTR("com.apple.HIChasingArrows");
const CFStringRef kHICheckBoxGroupClassID = CFSTR("com.apple.HICheckBoxGroup");
const CFStringRef kHIVisualSeparatorClassID = CFSTR("com.apple.HIVisualSeparator");
const CFStringRef kHIStaticTextViewClassID = CFSTR("com.apple.HIStaticTextView");
const CFStringRef kHITextFieldClassID = CFSTR("com.apple.HITextField");
const CFStringRef kHIEditUnicodeTextClassID = CFSTR("com.apple.hieditunicodetext");
const CFStringRef kHIPopupButtonClassID = CFSTR("com.apple.HIPopupButton");
const CFStringRef kHITabbedViewClassID = CFSTR("com.apple.HITabbedView");
const CFStringRef kHISliderClassID = CFSTR("com.apple.HISlider");

namespace {

// The value starts as the fallback and the status is not looked at, so callers meet a missing
// parameter as zero or null and test for that where it matters, as the draw case does with its
// context.
template <typename T>
T Read(EventRef event, EventParamName name, EventParamType type, T fallback = T{}) {
  T value = fallback;
  GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
  return value;
}

// One path serves both directions, since setting and getting data carry the same four parameters.
// When getting, the size goes in as the event gave it and may be changed through its address; on
// success it is written back into the event, which is how the sender learns it.
OSStatus HandleDataEvent(ControlRef control, wshost::ControlKindState& state, EventRef event, bool setting) {
  const auto part = Read<ControlPartCode>(event, kEventParamControlPart, typeControlPartCode);
  const auto tag = Read<OSType>(event, kEventParamControlDataTag, typeUInt32);
  void* buffer = Read<void*>(event, kEventParamControlDataBuffer, typeVoidPtr);
  auto size = Read<std::int32_t>(event, kEventParamControlDataBufferSize, typeSInt32);
  if (setting) return wshost::SetStandardControlData(control, state, part, tag, size, buffer);
  const OSStatus status = wshost::GetStandardControlData(control, state, part, tag, &size, buffer);
  if (status == noErr) SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof size, &size);
  return status;
}

// The control arrives as userData, the pointer given when the handler was installed. Results such
// as the part go back as event parameters, while the return value only says whether the event was
// handled; eventNotHandledErr leaves it to other handlers.
OSStatus StandardControlHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto control = static_cast<ControlRef>(userData);
  // This lookup also checks that the control is still live, so it has to come before any use of
  // the control itself.
  wshost::ControlKindState* state = wshost::KindState(control);
  if (state == nullptr || GetEventClass(event) != kEventClassControl) return eventNotHandledErr;
  switch (GetEventKind(event)) {
    case kEventControlDraw: {
      CGContextRef context = Read<CGContextRef>(event, kEventParamCGContextRef, typeCGContextRef);
      if (context == nullptr) return paramErr;
      wshost::DrawStandardControl(control, *state, context);
      return noErr;
    }
    case kEventControlHitTest: {
      const auto point = Read<HIPoint>(event, kEventParamMouseLocation, typeHIPoint);
      const ControlPartCode part = wshost::HitTestStandardControl(control, *state, point);
      // The part is stored even when nothing was hit, and the event still counts as handled; the
      // sender must look at the part and not at the status.
      SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
      return noErr;
    }
    case kEventControlTrack: {
      const auto point = Read<HIPoint>(event, kEventParamMouseLocation, typeHIPoint);
      // The part parameter serves both ways: the part the press began with is read here, and the
      // one tracking returns overwrites it below.
      ControlPartCode part = Read<ControlPartCode>(event, kEventParamControlPart, typeControlPartCode);
      part = wshost::TrackStandardControl(control, *state, point, part);
      SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
      return noErr;
    }
    case kEventControlSetData: return HandleDataEvent(control, *state, event, true);
    case kEventControlGetData: return HandleDataEvent(control, *state, event, false);
    default: return eventNotHandledErr;
  }
}

CFStringRef CopyClassID(const char* classID) {
  return CFStringCreateWithCString(classID, kCFStringEncodingASCII);
}

}  // namespace

// The state holds one reference to its menu and gives it up here, when the last shared pointer to
// the state goes. Code that stores a menu in the state must therefore leave it a reference of its
// own.
wshost::ControlKindState::~ControlKindState() {
  if (menu != nullptr) ReleaseMenu(menu);
}

// Liveness is checked before the control is dereferenced, so a stale ControlRef gives null, as
// does a live view without a state. The cast is unchecked: nothing but a ControlKindState may be
// stored in kindState. The pointer is borrowed and is good only while the control keeps its state.
wshost::ControlKindState* wshost::KindState(ControlRef control) {
  if (LiveView(control) == nullptr) return nullptr;
  return static_cast<ControlKindState*>(control->kindState.get());
}

// A null outControl or bounds gives paramErr before anything is written. After that *outControl is
// cleared first, so a bad window or a failed view leaves it null, and it is set again only when
// the control is complete.
OSStatus wshost::NewStandardControl(WindowRef window, const Rect* bounds, const char* classID, OSType kind,
                                    ControlRef* outControl) {
  if (outControl == nullptr || bounds == nullptr) return paramErr;
  *outControl = nullptr;
  WindowRecord* record = LiveWindow(window);
  // A null window is allowed and makes a control with no parent; only a non-null window that is
  // not live is refused.
  if (window != nullptr && record == nullptr) return errInvalidWindowPtr;
  ControlRef control = NewView(CopyClassID(classID));
  if (control == nullptr) return memFullErr;
  auto state = std::make_shared<ControlKindState>();
  state->kind = kind;
  // The state goes on before the handler is installed, because the handler declines every event
  // for a control that has none.
  control->kindState = state;
  // These five kinds match the cases in StandardControlHandler. A new case there is not reached
  // until its kind is listed here too.
  static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlDraw},
                                         {kEventClassControl, kEventControlHitTest},
                                         {kEventClassControl, kEventControlTrack},
                                         {kEventClassControl, kEventControlSetData},
                                         {kEventClassControl, kEventControlGetData}};
  InstallEventHandler(GetControlEventTarget(control), &StandardControlHandler, std::size(kTypes), kTypes, control,
                      nullptr);
  // Without a window there is no root view to hold the control, so the reference from its creation
  // stays with the caller.
  if (record != nullptr) {
    HIViewAddSubview(record->root, control);
    CFRelease(control);  // the window's views belong to the window
  }
  SetControlBounds(control, bounds);
  *outControl = control;
  return noErr;
}

void wshost::NotifyControlChanged(ControlRef control, std::uint32_t kind) { SendControlEvent(control, kind, 0); }

// A null string gives an empty result. The buffer is sized first and filled in place, which relies
// on UniChar and char16_t both being 16 bits wide; the emptiness test also keeps a null string
// away from CFStringGetCharacters.
std::u16string wshost::UnitsOf(CFStringRef string) {
  std::u16string units(string != nullptr ? static_cast<size_t>(CFStringGetLength(string)) : 0, u'\0');
  if (!units.empty()) {
    CFStringGetCharacters(string, CFRange{0, static_cast<CFIndex>(units.size())},
                          reinterpret_cast<UniChar*>(units.data()));
  }
  return units;
}

// The result is a new string that the caller has to release, as Utf8OfUnits does below.
CFStringRef wshost::StringOf(const std::u16string& units) {
  return CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(units.data()),
                                      static_cast<CFIndex>(units.size()));
}

std::string wshost::Utf8OfUnits(const std::u16string& units) {
  CFStringRef string = StringOf(units);
  std::string utf8 = Utf8Of(string);
  // CFRelease does not accept null, and creating the string can fail.
  if (string != nullptr) CFRelease(string);
  return utf8;
}

namespace {

// Hands the status straight through so that a creator can end with it in its return statement. A
// null title leaves the control's title as it was.
OSStatus WithTitle(ControlRef control, CFStringRef title, OSStatus status) {
  if (status == noErr && title != nullptr) SetControlTitleWithCFString(control, title);
  return status;
}

}  // namespace

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl) {
  const OSStatus status =
      wshost::NewStandardControl(window, bounds, "com.apple.HIPushButton", kControlKindPushButton, outControl);
  // *outControl may be read only after noErr: on paramErr the outControl pointer itself can be
  // null. The other creators keep to the same order.
  return status == noErr ? WithTitle(*outControl, title, status) : status;
}

// The icon is added to a finished push button as tagged data, and the status returned is that of
// the creation. The unnamed number is not used.
OSStatus CreatePushButtonWithIconControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                         ControlButtonContentInfo* content, std::uint16_t, ControlRef* outControl) {
  OSStatus status = CreatePushButtonControl(window, bounds, title, outControl);
  if (status == noErr && content != nullptr) {
    SetControlData(*outControl, kControlButtonPart, kControlBevelButtonContentTag, sizeof *content, content);
  }
  return status;
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, std::int32_t initialValue,
                               bool autoToggle, ControlRef* outControl) {
  OSStatus status =
      wshost::NewStandardControl(window, bounds, "com.apple.HICheckBox", kControlKindCheckBox, outControl);
  if (status != noErr) return status;
  wshost::KindState(*outControl)->autoToggle = autoToggle;
  // The maximum goes up before the value is set, so that an initial value of 2 lies within the
  // range when it arrives.
  SetControl32BitMaximum(*outControl, 2);  // on, off and mixed
  SetControl32BitValue(*outControl, initialValue);
  return WithTitle(*outControl, title, noErr);
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  return wshost::NewStandardControl(window, bounds, "com.apple.HIChasingArrows", kControlKindChasingArrows,
                                    outControl);
}

// Takes the same three values as a check box, because the box in its title is drawn by the same
// code. The unnamed flag is not used.
OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title,
                                    std::int32_t initialValue, bool, bool autoToggle, ControlRef* outControl) {
  OSStatus status =
      wshost::NewStandardControl(window, bounds, "com.apple.HICheckBoxGroup", kControlKindCheckGroupBox, outControl);
  if (status != noErr) return status;
  wshost::KindState(*outControl)->autoToggle = autoToggle;
  SetControl32BitMaximum(*outControl, 2);
  SetControl32BitValue(*outControl, initialValue);
  return WithTitle(*outControl, title, noErr);
}

OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl) {
  return wshost::NewStandardControl(window, bounds, "com.apple.HIVisualSeparator", kControlKindSeparator,
                                    outControl);
}

// The text is kept in the state and not as the control's title, which is where DrawStaticText
// looks for it. Null text gives an empty string, and the font style is not used.
OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text, const ControlFontStyleRec*,
                                 ControlRef* outControl) {
  OSStatus status =
      wshost::NewStandardControl(window, bounds, "com.apple.HIStaticTextView", kControlKindStaticText, outControl);
  if (status == noErr) wshost::KindState(*outControl)->text = wshost::UnitsOf(text);
  return status;
}

namespace {

// Shared by both kinds of edit field, which differ only in their kind and class ID.
OSStatus NewEditField(WindowRef window, const Rect* bounds, CFStringRef text, bool isPassword, OSType kind,
                      const char* classID, ControlRef* outControl) {
  OSStatus status = wshost::NewStandardControl(window, bounds, classID, kind, outControl);
  if (status != noErr) return status;
  wshost::ControlKindState& state = *wshost::KindState(*outControl);
  // Text beyond kEditTextLimit units is cut off without an error; null text starts the field
  // empty.
  state.text = wshost::UnitsOf(text).substr(0, kEditTextLimit);
  state.password = isPassword;
  // Equal ends mean a caret and no selection. It stands after the last unit, so "abc" gives 3 and
  // 3, and must be worked out after the text has been cut.
  state.selectionStart = state.selectionEnd = static_cast<int>(state.text.size());
  return noErr;
}

}  // namespace

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, bool isPassword,
                                      const ControlFontStyleRec*, ControlRef* outControl) {
  return NewEditField(window, bounds, text, isPassword, kControlKindEditUnicodeText, "com.apple.hieditunicodetext",
                      outControl);
}

OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text, bool isPassword, bool,
                               const ControlFontStyleRec*, ControlRef* outControl) {
  return NewEditField(window, bounds, text, isPassword, kControlKindEditText, "com.apple.HITextField", outControl);
}

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, std::int16_t menuID,
                                  bool, std::int16_t, std::int16_t, std::uint8_t, ControlRef* outControl) {
  OSStatus status =
      wshost::NewStandardControl(window, bounds, "com.apple.HIPopupButton", kControlKindPopupButton, outControl);
  if (status != noErr) return status;
  constexpr std::int16_t kNoMenu = -12345;
  // This ID means the button starts without a menu, so no lookup is made. An ID that GetMenuRef
  // does not find is treated alike: the control is still made and noErr returned.
  if (menuID != kNoMenu) {
    if (MenuRef menu = GetMenuRef(menuID)) {
      // The data is the MenuRef itself, so its address and its size are passed.
      SetControlData(*outControl, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu);
    }
  }
  return WithTitle(*outControl, title, noErr);
}

OSStatus CreateTabsControl(WindowRef window, const Rect* bounds, std::uint16_t, std::uint16_t, std::uint16_t numTabs,
                           const ControlTabEntry* tabArray, ControlRef* outControl) {
  OSStatus status = wshost::NewStandardControl(window, bounds, "com.apple.HITabbedView", kControlKindTabs, outControl);
  if (status != noErr) return status;
  wshost::ControlKindState& state = *wshost::KindState(*outControl);
  // The null test sits in the loop condition, so a null array adds no names and is never indexed.
  for (std::uint16_t i = 0; tabArray != nullptr && i < numTabs; ++i) {
    state.tabNames.push_back(wshost::UnitsOf(tabArray[i].name));
  }
  // Tabs count from 1, as DrawTabs expects when it compares the value with i + 1: three tabs give
  // a range of 1 to 3, no tabs 0 to 0. With the maximum set first, a minimum of 1 does not pass
  // it.
  SetControl32BitMaximum(*outControl, numTabs);
  SetControl32BitMinimum(*outControl, numTabs > 0 ? 1 : 0);
  return noErr;
}

OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, std::int32_t value, std::int32_t minimum,
                             std::int32_t maximum, std::uint16_t orientation, std::uint16_t numTickMarks,
                             bool liveTracking, ControlActionUPP liveTrackingProc, ControlRef* outControl) {
  OSStatus status = wshost::NewStandardControl(window, bounds, "com.apple.HISlider", kControlKindSlider, outControl);
  if (status != noErr) return status;
  wshost::ControlKindState& state = *wshost::KindState(*outControl);
  state.orientation = orientation;
  state.tickMarks = numTickMarks;
  state.liveTracking = liveTracking;
  state.action = liveTrackingProc;
  // The range is set before the value, so that the value meets the slider's own limits and not
  // those of a new control.
  SetControl32BitMinimum(*outControl, minimum);
  SetControl32BitMaximum(*outControl, maximum);
  SetControl32BitValue(*outControl, value);
  return noErr;
}

// A live control without a ControlKindState is reported as a user pane, not as an error; only a
// control that is not live gives controlHandleInvalidErr.
OSStatus GetControlKind(ControlRef control, ControlKind* outKind) {
  if (outKind == nullptr) return paramErr;
  if (wshost::LiveView(control) == nullptr) return controlHandleInvalidErr;
  const wshost::ControlKindState* state = wshost::KindState(control);
  *outKind = ControlKind{kControlKindSignatureApple, state != nullptr ? state->kind : kControlKindUserPane};
  return noErr;
}

// This is the same field that CreateSliderControl fills with its live tracking proc, so a call
// here replaces that proc. A control with no state is passed over without a word.
void SetControlAction(ControlRef control, ControlActionUPP action) {
  if (wshost::ControlKindState* state = wshost::KindState(control)) state->action = action;
}

// Null can mean that no action is set or that the control has no state.
ControlActionUPP GetControlAction(ControlRef control) {
  const wshost::ControlKindState* state = wshost::KindState(control);
  return state != nullptr ? state->action : nullptr;
}

OSStatus SetControlVisibility(ControlRef control, bool visible, bool) { return HIViewSetVisible(control, visible); }

// The region is not used: the window's whole root view is invalidated, whatever part was asked
// for, and a window that is not live is ignored.
void UpdateControls(WindowRef window, RgnHandle) {
  if (WindowRecord* record = wshost::LiveWindow(window); record != nullptr && record->root != nullptr) {
    wshost::InvalidateView(record->root);
  }
}
