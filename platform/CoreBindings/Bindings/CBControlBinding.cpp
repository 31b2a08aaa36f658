/*
 * Keeps a Carbon control and six keys of a store equal in both directions. SetControl attaches the
 * control: it installs HandleEvent on it and copies the keys in through SyncValue. Later control
 * events and key presses run from HandleEvent through DoEventControl or DoEventKeyboard to
 * SyncValue as well. The other way, SetKeyValue hands a value to WriteToControl before storing it.
 * mUpdate keeps the two directions apart: while it is false, SetKeyValue only stores. Storing
 * tells observers, who may delete the binding, so code that goes on to use members asks a
 * StCBObjectWatch first.
 */
#include "CBControlBinding.h"

#include <cstdint>
#include <iterator>

#include "CBObjectWatch.h"
#include "CBReport.h"

namespace {

// Packs four characters into one number, the first in the highest byte: "appl" gives 0x6170706C.
// The parameter type accepts exactly four characters and a terminator, and the step through
// unsigned char keeps a character above 127 from spreading its sign into the higher bytes.
constexpr OSType FourCharCode(const char (&code)[5]) {
  return static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8 | static_cast<unsigned char>(code[3]);
}

// The system's control kinds that hold text.
constexpr OSType kSystemSignature = FourCharCode("appl");
constexpr OSType kEditTextKind = FourCharCode("etxt");
constexpr OSType kEditUnicodeTextKind = FourCharCode("eutx");
constexpr OSType kStaticTextKind = FourCharCode("stxt");
// The text of text controls, as control data of part 0.
constexpr OSType kTextTag = FourCharCode("cfst");
// Used for the keyboard focus alone; the text itself is read and written under part 0.
constexpr SInt16 kEditTextPart = 5;

// The control events the binding listens to.
constexpr UInt32 kControlDisposeKind = 1001;
constexpr UInt32 kControlValueFieldChangedKind = 151;
constexpr UInt32 kControlEnabledStateChangedKind = 161;
constexpr UInt32 kControlVisibilityChangedKind = 157;
constexpr UInt32 kControlTitleChangedKind = 158;
constexpr EventTypeSpec kBindingEvents[] = {
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassControl, kControlDisposeKind},
    {kEventClassControl, kControlValueFieldChangedKind},
    {kEventClassControl, kControlEnabledStateChangedKind},
    {kEventClassControl, kControlVisibilityChangedKind},
    {kEventClassControl, kControlTitleChangedKind},
};

// Keys that make an edit text copy its text into "value".
constexpr UInt32 kReturnKeyCode = 36;
constexpr UInt32 kEnterKeyCode = 52;
constexpr UInt32 kTabKeyCode = 48;

const CBString kValueKey("value");
const CBString kMinimumKey("minimum");
const CBString kMaximumKey("maximum");
const CBString kEnabledKey("enabled");
const CBString kVisibleKey("visible");
const CBString kTitleKey("title");

// A failed status is reported and gives an invalid value, which SyncValue does not store, so the
// key keeps what it had. Neither caller releases the string afterwards.
CBValue StringValue(OSStatus status, CFStringRef string) {
  CBValue value;
  if (status == noErr) {
    value.SetString(string, true);
  } else {
    CBReportError(status);
  }
  return value;
}

}  // namespace

CBControlBinding::CBControlBinding(ControlRef control) {
  if (control != nullptr) SetControl(control);
}

CBControlBinding::~CBControlBinding() { SetControl(nullptr); }

CBString CBControlBinding::GetDebugInfo() const {
  CBControlManager::ID id{0, 0};
  // A failed lookup prints as id zero, whatever the call left in the variable.
  if (mControl != nullptr && mManager->GetControlID(mControl, &id) != noErr) id = {0, 0};
  const char signature[5] = {static_cast<char>(id.signature >> 24), static_cast<char>(id.signature >> 16),
                             static_cast<char>(id.signature >> 8), static_cast<char>(id.signature), 0};
  return CBStringWithFormat("[ControlRef 0x%.8lX, '%.4s', %ld]",
                            static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(mControl)), signature,
                            static_cast<long>(id.id));
}

void CBControlBinding::SetControl(ControlRef control) {
  // Made once, on the first call, and shared by all bindings; the binding itself travels as the
  // handler's user data.
  static const EventHandlerUPP handlerProc = NewEventHandlerUPP(HandleEvent);
  // Has to come before mHandler is cleared below. A handler left installed would go on being
  // called with this binding as its user data, even after the destructor has run.
  if (mHandler != nullptr) CBReportIfError(RemoveEventHandler(mHandler));
  mControl = control;
  mIsEditText = false;
  mIsStaticText = false;
  mUpdate = true;
  mHandler = nullptr;
  // Kept per binding, so a later SetControlManager does not change the manager of a control
  // already attached.
  mManager = smControlManager;
  if (mControl == nullptr) return;
  // Dropping the control here keeps the rule that a non-null mControl comes with a non-null
  // mManager; the reading and writing methods rely on it without a check.
  if (!CBRequire(mManager != nullptr, "smControlManager != NULL")) {
    mControl = nullptr;
    return;
  }

  CBControlManager::Kind kind{0, 0};
  const OSStatus kindStatus = mManager->GetControlKind(mControl, &kind);
  // When the kind cannot be read both text flags stay false, and "value" is then treated as a
  // number.
  if (kindStatus != noErr) {
    CBReportError(kindStatus);
  } else if (kind.signature == kSystemSignature) {
    mIsEditText = kind.kind == kEditTextKind || kind.kind == kEditUnicodeTextKind;
    mIsStaticText = kind.kind == kStaticTextKind;
  }
  CBReportIfError(InstallEventHandler(GetControlEventTarget(mControl), handlerProc, std::size(kBindingEvents),
                                      kBindingEvents, this, &mHandler));

  StCBObjectWatch binding(static_cast<CBKeyValueStore*>(this));
  // The values come from the control, so SetKeyValue must not write them back to it.
  mUpdate = false;
  for (const CBString* key : {&kValueKey, &kMinimumKey, &kMaximumKey, &kEnabledKey, &kVisibleKey, &kTitleKey}) {
    SyncValue(*key);
    // An observer deleted the binding; not even mUpdate may be touched now.
    if (!binding.IsAlive()) return;
  }
  mUpdate = true;
}

void CBControlBinding::SyncValue(const CBString& key) {
  if (!CBRequire(mControl != nullptr, "mControl != NULL")) return;
  const CBValue value = ReadFromControl(key);
  // An invalid value means a failed read or a key outside the six. The stored value then stays as
  // it is.
  if (value.IsValid()) SetKeyPathValue(key, value, false);
}

CBValue CBControlBinding::ReadFromControl(const CBString& key) const {
  CBValue value;
  if (key == kValueKey && IsTextControl()) {
    CFStringRef text = nullptr;
    const OSStatus status = mManager->GetControlData(mControl, 0, kTextTag, sizeof text, &text, nullptr);
    value = StringValue(status, text);
  } else if (key == kValueKey) {
    // Negative numbers survive the unsigned store: -1 is kept as 4294967295, and the cast in
    // WriteToControl turns that back into -1. Minimum and maximum work the same way.
    value.SetUInt32(static_cast<UInt32>(mManager->GetControl32BitValue(mControl)));
  } else if (key == kMinimumKey) {
    value.SetUInt32(static_cast<UInt32>(mManager->GetControl32BitMinimum(mControl)));
  } else if (key == kMaximumKey) {
    value.SetUInt32(static_cast<UInt32>(mManager->GetControl32BitMaximum(mControl)));
  } else if (key == kEnabledKey) {
    value.SetBoolean(mManager->IsControlEnabled(mControl));
  } else if (key == kVisibleKey) {
    value.SetBoolean(mManager->IsControlVisible(mControl));
  } else if (key == kTitleKey) {
    CFStringRef title = nullptr;
    const OSStatus status = mManager->CopyControlTitleAsCFString(mControl, &title);
    value = StringValue(status, title);
  }
  return value;
}

void CBControlBinding::SetKeyValue(const CBString& key, const CBValue& value) {
  // Copies: writing to the control sends its events, and what observers do
  // then may take the caller's key or value, or this binding, away.
  const CBString theKey = key;
  const CBValue theValue = value;
  // The control comes first, the store second. Setting "value" to 7 writes 7 to the control, whose
  // event re-enters through DoEventControl and stores 7 with mUpdate false, so nothing is written
  // again; the call below then stores 7 once more. A key outside the six passes through
  // WriteToControl without effect.
  if (mControl != nullptr && mUpdate) {
    StCBObjectWatch binding(static_cast<CBKeyValueStore*>(this));
    WriteToControl(theKey, theValue);
    if (!binding.IsAlive()) return;
  }
  CBKeyValueStore::SetKeyValue(theKey, theValue);
}

void CBControlBinding::WriteToControl(const CBString& key, const CBValue& value) {
  if (key == kValueKey && IsTextControl()) {
    const CFStringRef text = value.GetString();
    // The data is the CFStringRef itself, hence the address of the variable and the size of a
    // pointer, not the length of the text.
    CBReportIfError(mManager->SetControlData(mControl, 0, kTextTag, sizeof text, &text));
  } else if (key == kValueKey) {
    mManager->SetControl32BitValue(mControl, static_cast<SInt32>(value.GetUInt32()));
  } else if (key == kMinimumKey) {
    mManager->SetControl32BitMinimum(mControl, static_cast<SInt32>(value.GetUInt32()));
  } else if (key == kMaximumKey) {
    mManager->SetControl32BitMaximum(mControl, static_cast<SInt32>(value.GetUInt32()));
  } else if (key == kEnabledKey) {
    CBReportIfError(value.GetBoolean() ? mManager->EnableControl(mControl) : mManager->DisableControl(mControl));
  } else if (key == kVisibleKey) {
    CBReportIfError(mManager->SetControlVisibility(mControl, value.GetBoolean(), true));
  } else if (key == kTitleKey) {
    CBReportIfError(mManager->SetControlTitleWithCFString(mControl, value.GetString()));
  }
}

// Control events are reported as not handled even after being copied, so other handlers still get
// them. Only a key press can be consumed here.
OSStatus CBControlBinding::HandleEvent(EventHandlerCallRef, EventRef event, void* userData) {
  if (!CBRequire(userData != nullptr, "userData != NULL")) return eventNotHandledErr;
  auto* binding = static_cast<CBControlBinding*>(userData);
  switch (GetEventClass(event)) {
    case kEventClassControl:
      binding->DoEventControl(event, GetEventKind(event));
      // After a dispose event the binding no longer exists, so nothing may be read through the
      // pointer at this point.
      return eventNotHandledErr;
    case kEventClassKeyboard:
      return binding->DoEventKeyboard(event, GetEventKind(event));
    default:
      return eventNotHandledErr;
  }
}

void CBControlBinding::DoEventControl(EventRef event, UInt32 kind) {
  CBRequire(GetEventClass(event) == kEventClassControl, "GetEventClass(theEvent) == kEventClassControl");
  if (kind == kControlDisposeKind) {
    // The destructor calls SetControl(nullptr), which removes the handler that is running now.
    // Return at once, as the members are gone.
    delete this;
    return;
  }
  StCBObjectWatch binding(static_cast<CBKeyValueStore*>(this));
  mUpdate = false;
  switch (kind) {
    case kControlTitleChangedKind:
      SyncValue(kTitleKey);
      break;
    case kControlValueFieldChangedKind:
      SyncValueFieldChange();
      break;
    case kControlVisibilityChangedKind:
      SyncValue(kVisibleKey);
      break;
    case kControlEnabledStateChangedKind:
      SyncValue(kEnabledKey);
      break;
    default:
      break;
  }
  // Set back only here, after the copying, so that keys set by observers meanwhile are stored
  // without reaching the control.
  if (binding.IsAlive()) mUpdate = true;
}

// One event stands for a change of the value, the minimum or the maximum:
// the first that differs from the store is copied.
void CBControlBinding::SyncValueFieldChange() {
  // If the maximum goes from 10 to 20 while value and minimum match the store, the first two tests
  // fail and the third copies 20. No watch is needed, because nothing touches the binding after
  // SyncValue.
  if (mManager->GetControl32BitValue(mControl) != GetKeyValue(kValueKey).GetSInt32()) {
    SyncValue(kValueKey);
  } else if (mManager->GetControl32BitMinimum(mControl) != GetKeyValue(kMinimumKey).GetSInt32()) {
    SyncValue(kMinimumKey);
  } else if (mManager->GetControl32BitMaximum(mControl) != GetKeyValue(kMaximumKey).GetSInt32()) {
    SyncValue(kMaximumKey);
  }
}

OSStatus CBControlBinding::DoEventKeyboard(EventRef event, UInt32 kind) {
  CBRequire(GetEventClass(event) == kEventClassKeyboard, "GetEventClass(theEvent) == kEventClassKeyboard");
  if (kind != kEventRawKeyDown || !mIsEditText) return eventNotHandledErr;

  // Stays 0 when the parameter cannot be read. That matches none of the three keys, so the event
  // is passed on.
  UInt32 keyCode = 0;
  CBReportIfError(
      GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode));
  if (keyCode != kReturnKeyCode && keyCode != kEnterKeyCode && keyCode != kTabKeyCode) return eventNotHandledErr;

  StCBObjectWatch binding(static_cast<CBKeyValueStore*>(this));
  mUpdate = false;
  SyncValue(kValueKey);
  if (!binding.IsAlive()) return eventNotHandledErr;
  // Tab keeps this result: its text is copied too, but the key goes on to other handlers.
  OSStatus result = eventNotHandledErr;
  if (keyCode != kTabKeyCode) {
    // Return and Enter put the focus on the field's text part; the key goes
    // no further when that worked.
    result = mManager->SetKeyboardFocus(mManager->GetControlOwner(mControl), mControl, kEditTextPart);
  }
  // Checked a second time because moving the focus can also run code that deletes the binding.
  if (binding.IsAlive()) mUpdate = true;
  return result;
}
