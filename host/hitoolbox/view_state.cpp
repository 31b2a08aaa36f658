// What a view holds: visibility, enabling, value, title, command, id,
// properties and control data.
#include <algorithm>
#include <cstring>

#include "Controls.h"
#include "window_system_internal.h"

namespace {

using wshost::LiveView;

// HIViewSetVisible and HiliteControl call this directly, while the other setters that alter the
// look go through Changed. Setters for id, command, properties and control data call neither, so
// storing those does not mark the view for drawing.
void Redraw(ControlRef view) { HIViewSetNeedsDisplay(view, true); }

// Redraws the view and tells its event target what changed.
void Changed(ControlRef view, std::uint32_t kind) {
  // The field must already hold its new value when this runs, because an event handler may read it
  // back through the getters below.
  Redraw(view);
  wshost::NotifyControlChanged(view, kind);
}

// Copies as much as fits, but reports the full stored length, so a caller can spot truncation.
// With 10 stored bytes and a 4-byte buffer, 4 bytes are copied, actualSize becomes 10 and the
// result is still noErr. A null buffer turns the call into a pure size query.
OSStatus ReadBytes(const std::vector<std::uint8_t>& bytes, std::uint32_t bufferSize, std::uint32_t* actualSize,
                   void* buffer) {
  if (actualSize != nullptr) *actualSize = static_cast<std::uint32_t>(bytes.size());
  if (buffer != nullptr && !bytes.empty()) std::memcpy(buffer, bytes.data(), std::min<size_t>(bufferSize, bytes.size()));
  return noErr;
}

// Asks the view's handler for its data ("cntl" 103 / 104): the handler's
// status, or eventNotHandledErr.
OSStatus AskHandler(ControlRef control, std::uint32_t kind, ControlPartCode part, OSType tag, std::int32_t* size,
                    const void* buffer) {
  EventRef event = nullptr;
  // Failing to create the event counts as "not handled", so SetControlData and GetControlData fall
  // back to the bytes stored in the view.
  if (CreateEvent(nullptr, kEventClassControl, kind, 0, 0, &event) != noErr) return eventNotHandledErr;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
  SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
  SetEventParameter(event, kEventParamControlDataTag, typeUInt32, sizeof tag, &tag);
  // The parameter is the pointer itself, not the bytes behind it. A get handler therefore writes
  // straight into the caller's buffer, which must stay valid until the send returns.
  SetEventParameter(event, kEventParamControlDataBuffer, typeVoidPtr, sizeof buffer, &buffer);
  // The size travels both ways: it goes in as the capacity or data length, and on success the
  // handler's figure is read back into the same variable. With any other status the caller's
  // number stays as it was.
  SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof *size, size);
  OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(control));
  if (status == noErr) {
    GetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, nullptr, sizeof *size, nullptr, size);
  }
  ReleaseEvent(event);
  return status;
}

}  // namespace

// In both directions the redraw is requested while the visible flag is true: before clearing it,
// and after setting it. Setting the state it already has does nothing and sends no event.
OSStatus HIViewSetVisible(HIViewRef view, bool visible) {
  if (LiveView(view) == nullptr) return controlHandleInvalidErr;
  if (view->visible == visible) return noErr;
  if (!visible) Redraw(view);  // while it still shows
  view->visible = visible;
  if (visible) Redraw(view);
  wshost::NotifyControlChanged(view, kEventControlVisibilityChanged);
  return noErr;
}

// Tells whether the view really shows: one hidden ancestor makes the answer false.
// IsControlVisible reads just the view's own flag, so a visible button in a hidden pane gives
// false here and true there.
bool HIViewIsVisible(HIViewRef view) {
  if (LiveView(view) == nullptr) return false;
  for (; view != nullptr; view = view->parent) {
    if (!view->visible) return false;
  }
  return true;
}

bool IsControlVisible(ControlRef control) { return LiveView(control) != nullptr && control->visible; }

// Only a real transition redraws and notifies, so repeated calls are quiet. The flag belongs to
// this view alone; its children are not touched.
OSStatus EnableControl(ControlRef control) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  if (!control->enabled) {
    control->enabled = true;
    Changed(control, kEventControlEnabledStateChanged);
  }
  return noErr;
}

OSStatus DisableControl(ControlRef control) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  if (control->enabled) {
    control->enabled = false;
    Changed(control, kEventControlEnabledStateChanged);
  }
  return noErr;
}

bool IsControlEnabled(ControlRef control) { return LiveView(control) != nullptr && control->enabled; }

// A new highlight redraws the view but, unlike a new value or title, sends no change event.
void HiliteControl(ControlRef control, ControlPartCode part) {
  if (LiveView(control) == nullptr || control->hilite == part) return;
  control->hilite = part;
  Redraw(control);
}

ControlPartCode GetControlHilite(ControlRef control) { return LiveView(control) != nullptr ? control->hilite : 0; }

void SetControl32BitValue(ControlRef control, std::int32_t value) {
  if (LiveView(control) == nullptr) return;
  // std::clamp needs its lower bound not to exceed its upper one, and the inner max guarantees
  // that even if maximum lies below minimum. In a range of 0 to 10, a value of 15 is stored as 10.
  value = std::clamp(value, control->minimum, std::max(control->minimum, control->maximum));
  // The comparison comes after clamping, so asking for 15 when the value already sits at the limit
  // of 10 sends no event.
  if (control->value == value) return;
  control->value = value;
  Changed(control, kEventControlValueFieldChanged);
}

std::int32_t GetControl32BitValue(ControlRef control) { return LiveView(control) != nullptr ? control->value : 0; }

// The new minimum wins over the old maximum, which is pushed up if needed, and the value then
// follows into the range. With range 0 to 10 and value 5, a minimum of 20 leaves minimum, maximum
// and value all at 20. The event is sent even if nothing moved.
void SetControl32BitMinimum(ControlRef control, std::int32_t minimum) {
  if (LiveView(control) == nullptr) return;
  control->minimum = minimum;
  control->maximum = std::max(control->maximum, minimum);
  control->value = std::clamp(control->value, control->minimum, control->maximum);
  Changed(control, kEventControlValueFieldChanged);
}

std::int32_t GetControl32BitMinimum(ControlRef control) { return LiveView(control) != nullptr ? control->minimum : 0; }

// Mirror of the minimum setter: the new maximum wins and drags the minimum down. With range 5 to
// 10 and value 7, a maximum of 3 makes all three 3.
void SetControl32BitMaximum(ControlRef control, std::int32_t maximum) {
  if (LiveView(control) == nullptr) return;
  control->maximum = maximum;
  control->minimum = std::min(control->minimum, maximum);
  control->value = std::clamp(control->value, control->minimum, control->maximum);
  Changed(control, kEventControlValueFieldChanged);
}

std::int32_t GetControl32BitMaximum(ControlRef control) { return LiveView(control) != nullptr ? control->maximum : 0; }

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  // The copy is made before the old title is released, so passing in the view's own title string
  // still works. A null title clears the field.
  CFStringRef copy = title != nullptr ? CFStringCreateCopy(title) : nullptr;
  if (control->title != nullptr) CFRelease(control->title);
  control->title = copy;
  Changed(control, kEventControlTitleChanged);
  return noErr;
}

// The caller owns the returned string and must release it. A view without a title yields an empty
// string, so on return a null result always goes with an error status.
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle) {
  if (outTitle == nullptr) return paramErr;
  *outTitle = nullptr;
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  *outTitle = control->title != nullptr ? CFStringCreateCopy(control->title) : CFStringCreateWithCharacters(nullptr, 0);
  return *outTitle != nullptr ? OSStatus{noErr} : memFullErr;
}

OSStatus SetControlCommandID(ControlRef control, MenuCommand command) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  control->command = command;
  return noErr;
}

// The result is zeroed before the view is checked, so a dead handle leaves 0 behind. GetControlID
// instead leaves its output untouched in that case.
OSStatus GetControlCommandID(ControlRef control, MenuCommand* outCommand) {
  if (outCommand == nullptr) return paramErr;
  *outCommand = 0;
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  *outCommand = control->command;
  return noErr;
}

OSStatus SetControlID(ControlRef control, const ControlID* id) {
  if (id == nullptr) return paramErr;
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  control->id = *id;
  return noErr;
}

OSStatus GetControlID(ControlRef control, ControlID* outID) {
  if (outID == nullptr) return paramErr;
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  *outID = control->id;
  return noErr;
}

// Searches depth first, testing start itself before its children, and children in their stored
// order. If several views share an id, the first one met on that walk wins. Both signature and
// number must match.
OSStatus HIViewFindByID(HIViewRef start, ControlID id, HIViewRef* outView) {
  if (outView == nullptr) return paramErr;
  *outView = nullptr;
  if (LiveView(start) == nullptr) return controlHandleInvalidErr;
  if (start->id.signature == id.signature && start->id.id == id.id) {
    *outView = start;
    return noErr;
  }
  // Each recursive call resets outView to null first, so a failed branch leaves nothing behind.
  for (ControlRef child : start->children) {
    if (HIViewFindByID(child, id, outView) == noErr) return noErr;
  }
  return errUnknownControl;
}

// Replaces the whole earlier value under the same creator and tag. Size 0 is allowed with null
// data and stores an empty entry, which GetControlProperty still finds and reports with length 0.
OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, std::uint32_t size, const void* data) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  if (size != 0 && data == nullptr) return paramErr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  control->properties[{creator, tag}].assign(bytes, bytes + size);
  return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, std::uint32_t bufferSize,
                            std::uint32_t* actualSize, void* buffer) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  const auto it = control->properties.find({creator, tag});
  if (it == control->properties.end()) return controlPropertyNotFoundErr;
  return ReadBytes(it->second, bufferSize, actualSize, buffer);
}

// Reads with no buffer, so just the stored length comes back.
OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, std::uint32_t* size) {
  if (size == nullptr) return paramErr;
  return GetControlProperty(control, creator, tag, 0, size, nullptr);
}

OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  return control->properties.erase({creator, tag}) != 0 ? OSStatus{noErr} : controlPropertyNotFoundErr;
}

// The view's handler is asked first. If it answers, even with an error, that status is final and
// nothing is stored here; only eventNotHandledErr leads to the view's own store, keyed by part and
// tag.
OSStatus SetControlData(ControlRef control, ControlPartCode part, OSType tag, std::int32_t size, const void* data) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  if (size < 0 || (size > 0 && data == nullptr)) return paramErr;
  // A copy is passed because AskHandler may overwrite it, while the fallback below needs the
  // original length.
  std::int32_t handledSize = size;
  OSStatus status = AskHandler(control, kEventControlSetData, part, tag, &handledSize, data);
  if (status != eventNotHandledErr) return status;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  control->data[{static_cast<OSType>(part), tag}].assign(bytes, bytes + size);
  return noErr;
}

// Uses the same order as SetControlData: handler first, then stored bytes. In the fallback a short
// buffer is filled partly and actualSize gets the full length, so the size may exceed bufferSize.
OSStatus GetControlData(ControlRef control, ControlPartCode part, OSType tag, std::int32_t bufferSize, void* buffer,
                        std::int32_t* actualSize) {
  if (LiveView(control) == nullptr) return controlHandleInvalidErr;
  if (bufferSize < 0) return paramErr;
  std::int32_t size = bufferSize;
  OSStatus status = AskHandler(control, kEventControlGetData, part, tag, &size, buffer);
  if (status == eventNotHandledErr) {
    const auto it = control->data.find({static_cast<OSType>(part), tag});
    if (it == control->data.end()) return errDataNotSupported;
    std::uint32_t whole = 0;
    ReadBytes(it->second, static_cast<std::uint32_t>(bufferSize), &whole, buffer);
    size = static_cast<std::int32_t>(whole);
    status = noErr;
  }
  if (actualSize != nullptr) *actualSize = size;
  return status;
}

OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, std::int32_t* size) {
  // The size query below also reaches the handler, which must then cope with a null buffer and a
  // capacity of 0.
  if (size == nullptr) return paramErr;
  return GetControlData(control, part, tag, 0, nullptr, size);
}
