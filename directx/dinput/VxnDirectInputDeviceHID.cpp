/*
 * Turns the raw elements of a HID game controller into DirectInput joystick states, change
 * records, properties and action maps. Calls bind the worker to the listed record with its
 * instance GUID, and the element searches rely on that record. Without an action map, Poll moves
 * the current state to the previous one and reads a new one, and GetDeviceData reports the
 * differences. SetActionMap switches both to a list of mapped actions, which Poll fills with raw
 * values and GetDeviceData scales. Axis readings go through AutoCalibrateAndScaleAxis, which may
 * also widen the calibration kept in the element.
 */
#include "VxnDirectInputDeviceHID.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "ImpDirectInput.h"
#include "WinKernel.h"
#include "WinRegistry.h"

namespace Vexilon {

namespace {

constexpr DWORD kButtonDown = 0x80;
constexpr DWORD kHatCentred = 0xFFFFFFFF;
// These codes fill the low byte of an object id, below the usage times 256; GetActionData masks an
// id with 0xFF to tell the kinds apart.
constexpr DWORD kObjectButton = 12;
constexpr DWORD kObjectAxis = 3;
constexpr DWORD kObjectPOV = 16;
constexpr DWORD kFirstButtonOffset = 48;
constexpr DWORD kPOVOffset = 32;
constexpr const char* kDefaultUser = "Default";

// The usages from X to Slider are seven in a row, and their distance from X is used as an index
// into seven-entry tables, so widening this range means widening those tables too.
bool IsAxisUsage(const recElement& element) {
  return element.usagePage == kHIDPage_GenericDesktop && element.usage >= kHIDUsage_GD_X &&
         element.usage <= kHIDUsage_GD_Slider;
}
bool IsHat(const recElement& element) {
  return element.usagePage == kHIDPage_GenericDesktop && element.usage == kHIDUsage_GD_Hatswitch;
}
bool IsButton(const recElement& element) {
  return element.type == kIOHIDElementTypeInput_Button ||
         (element.type == kIOHIDElementTypeInput_Misc && element.usagePage == kHIDPage_Button);
}

// Elements by the handle that property records carry in place of their
// address: the device's HID record and the element's cookie.
std::vector<std::pair<const recDevice*, std::uint32_t>>& ElementHandles() {
  // Entries are only ever added, so a handle once given out keeps naming the same pair.
  static std::vector<std::pair<const recDevice*, std::uint32_t>> handles;
  return handles;
}

// If low lies above high, as a range set by a caller may, the answer is low; std::clamp would be
// undefined there.
float Clamp(float value, float low, float high) { return std::max(low, std::min(value, high)); }

// A raw bound reckoned in floats, truncated and kept within 32 bits.
std::int32_t RawBound(float value) {
  // The limits are compared as doubles because a float cannot hold 2147483647 exactly, and
  // converting a value outside 32 bits is undefined.
  return static_cast<std::int32_t>(std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0));
}

}  // namespace

// Answers in hundredths of a degree. With a range of 0 to 7 the step is 36000 / 8 = 4500, so 2
// gives 9000 and 8, being outside, gives the centred value. A range whose max is below its min
// admits no value, so the division is not reached with a zero or negative count.
DWORD HatAngle(long value, const recElement& element) {
  if (value < element.min || value > element.max) return kHatCentred;
  const long step = 36000 / (static_cast<long>(element.max) - element.min + 1);
  return static_cast<DWORD>((value - element.min) * step);
}

// Button usages start at 1 and button ids count from 0, so button 3 becomes 2 * 256 + 12 = 524.
// WriteActionMap stores these ids in the registry, so another encoding would make saved maps name
// the wrong objects.
DWORD ElementObjectId(const recElement& element) {
  if (element.usagePage == kHIDPage_KeyboardOrKeypad) return element.usage * 256 + kObjectButton;
  if (element.usagePage == kHIDPage_Button) return (element.usage - 1) * 256 + kObjectButton;
  if (IsAxisUsage(element)) return element.usage * 256 + kObjectAxis;
  if (IsHat(element)) return element.usage * 256 + kObjectPOV;
  return element.usage * 256 + DIDFT_VENDORDEFINED;
}

// Maps a byte offset in the joystick state to a HID usage: 8 gives Z, 24 and 28 both give Slider,
// 32 to 44 give the hat and 50 gives button 3. An offset between fields, such as 5, gives false.
bool UsageAtOffset(DWORD offset, std::uint32_t& page, std::uint32_t& usage) {
  page = kHIDPage_GenericDesktop;
  if (offset <= 20 && offset % 4 == 0) {
    usage = kHIDUsage_GD_X + offset / 4;
  } else if (offset == 24 || offset == 28) {
    usage = kHIDUsage_GD_Slider;
  } else if (offset >= kPOVOffset && offset <= 44 && offset % 4 == 0) {
    usage = kHIDUsage_GD_Hatswitch;
  } else if (offset >= kFirstButtonOffset && offset < kFirstButtonOffset + 128) {
    page = kHIDPage_Button;
    usage = offset - kFirstButtonOffset + 1;
  } else {
    return false;
  }
  return true;
}

DWORD ElementHandle(const recDevice* device, const recElement* element) {
  auto& handles = ElementHandles();
  const std::pair<const recDevice*, std::uint32_t> key{device, element->cookie};
  const auto found = std::find(handles.begin(), handles.end(), key);
  if (found != handles.end()) return static_cast<DWORD>(found - handles.begin()) + 1;
  handles.push_back(key);
  return static_cast<DWORD>(handles.size());
}

recElement* ElementFromHandle(DWORD handle) {
  const auto& handles = ElementHandles();
  if (handle == 0 || handle > handles.size()) return nullptr;
  const auto [device, cookie] = handles[handle - 1];
  // Only an element of a device that is still listed.
  for (VxnDIHIDDevInfo* record = gVxnHIDDeviceList; record != nullptr; record = record->mNext) {
    // The stored device pointer is only compared here; it is followed only after a listed record
    // proves to hold the same one.
    if (record->mDevice != device) continue;
    for (recElement* element = HIDGetFirstDeviceElement(device, kHIDElementTypeAll); element != nullptr;
         element = HIDGetNextDeviceElement(element, kHIDElementTypeAll)) {
      if (element->cookie == cookie) return element;
    }
  }
  return nullptr;
}

// Maps a raw reading to the element's userMin to userMax. With auto calibration on, the reading
// also widens calMin and calMax, which are references into the element, so a later call with the
// same value can answer differently. Axes without a centre are scaled over one span; centred ones
// are scaled separately on each side of the centre, so an off-centre rest position still reads as
// the middle.
long AutoCalibrateAndScaleAxis(long value, recElement* element, bool calibrate, const VxnDIHIDDevInfo* device,
                               bool gain) {
  const float outMin = static_cast<float>(element->userMin);
  const float outMax = static_cast<float>(element->userMax);
  const float outRange = outMax - outMin;
  const float rawRange = static_cast<float>(element->max) - static_cast<float>(element->min);
  float half = outRange * 0.5f;
  const float middle = half + outMin;
  const bool autoCalibrate = calibrate && element->autoCalibrate;
  std::int32_t& calMin = element->calMin;
  std::int32_t& calMax = element->calMax;
  if (autoCalibrate) {
    calMin = std::min<std::int32_t>(calMin, static_cast<std::int32_t>(value));
    calMax = std::max<std::int32_t>(calMax, static_cast<std::int32_t>(value));
  }
  // The calibrated range never reaches past 15 % inside the logical ends.
  const auto keepInsideMargin = [&] {
    // Pulling the ends in lets an axis that does not quite reach its logical limits still give
    // full output. A negative range counts as zero, since it could not be converted to an unsigned
    // margin, and the 64-bit sums below cannot overflow.
    const auto margin = static_cast<std::uint32_t>(std::max(rawRange, 0.0f) * 0.15f);
    calMin = static_cast<std::int32_t>(std::max<long long>(calMin, static_cast<long long>(element->min) + margin));
    calMax = static_cast<std::int32_t>(std::min<long long>(calMax, static_cast<long long>(element->max) - margin));
  };
  const auto v = static_cast<float>(value);
  float result = middle;
  if (!element->hasCentre) {
    if (autoCalibrate) {
      // Gives a usable span before the axis has moved far. For raw 0 to 1000, calibrated 300 to
      // 600, a reading of 500 widens the ends to 125 and 875, the margin pulls them in to 150 and
      // 850, and an output of 0 to 255 gives 255 * 350 / 700 = 127.5, cut to 127.
      calMin = std::min(calMin, RawBound(rawRange * 0.125f));
      calMax = std::max(calMax, RawBound(rawRange * 0.875f));
      keepInsideMargin();
    }
    const float span = static_cast<float>(calMax) - static_cast<float>(calMin);
    result = span != 0 ? outRange * (v - static_cast<float>(calMin)) / span + outMin : outMin;
    return static_cast<long>(Clamp(result, outMin, outMax));
  }
  const bool joystickLike = device != nullptr && (device->mDevice->usage == kHIDUsage_GD_Joystick ||
                                                  device->mDevice->usage == kHIDUsage_GD_GamePad);
  const auto centre = static_cast<float>(element->calCentre);
  if (gain && joystickLike) {
    // The larger half makes a stick reach full output before its calibrated end, and the final
    // Clamp cuts the rest. For 0 to 255 output half becomes 178.5; with auto calibration, centre
    // 500 and calMax 900, a reading of 700 gives 127.5 + 178.5 * 200 / 400 = 216.75, cut to 216.
    // middle was taken earlier and does not move.
    half *= 1.4f;
  } else if (autoCalibrate) {
    calMin = std::min(calMin, RawBound(rawRange * -0.375f + centre));
    calMax = std::max(calMax, RawBound(rawRange * 0.375f + centre));
    keepInsideMargin();
  }
  const auto lowEnd = static_cast<float>(calMin);
  const auto highEnd = static_cast<float>(calMax);
  if (autoCalibrate) {
    // A side with no travel keeps the middle instead of dividing by zero.
    if (v < centre && centre != lowEnd) result = middle - half * (centre - v) / (centre - lowEnd);
    if (v > centre && highEnd != centre) result = middle + half * (v - centre) / (highEnd - centre);
  } else {
    // A reading inside the centre band stays at the middle, and travel is counted from the band's
    // edge: with band 480 to 520, calMax 920 and half 127.5, a reading of 720 gives 127.5 + 200 *
    // 127.5 / 400 = 191.25, cut to 191.
    const auto bandLow = static_cast<float>(element->calCentreMin);
    const auto bandHigh = static_cast<float>(element->calCentreMax);
    if (v < bandLow && bandLow != lowEnd) result = middle - (bandLow - v) * half / (bandLow - lowEnd);
    if (v > bandHigh && highEnd != bandHigh) result = middle + (v - bandHigh) * half / (highEnd - bandHigh);
  }
  return static_cast<long>(Clamp(result, outMin, outMax));
}

VxnDirectInputDeviceHID::VxnDirectInputDeviceHID(VxnDIHIDDevInfo* record)
    : mRecord(record), mInstanceGuid(record->mInstance.guidInstance) {}

// Looks the record up again by GUID, so a pointer kept from an earlier call is not used after its
// record has left the list. On failure mRecord is null, and the element searches read it
// unchecked, so callers must stop there.
bool VxnDirectInputDeviceHID::Bind() {
  mRecord = FindHIDRecord(mInstanceGuid);
  return mRecord != nullptr;
}

recElement* VxnDirectInputDeviceHID::FindElement(std::uint32_t page, std::uint32_t usage) const {
  for (recElement* element = HIDGetFirstDeviceElement(mRecord->mDevice, kHIDElementTypeInput); element != nullptr;
       element = HIDGetNextDeviceElement(element, kHIDElementTypeInput)) {
    if (element->usagePage == page && element->usage == usage) return element;
  }
  return nullptr;
}

// Several elements can share an id, such as two sliders; the first in the device's order wins.
recElement* VxnDirectInputDeviceHID::FindElementById(DWORD objectId) const {
  for (recElement* element = HIDGetFirstDeviceElement(mRecord->mDevice, kHIDElementTypeInput); element != nullptr;
       element = HIDGetNextDeviceElement(element, kHIDElementTypeInput)) {
    if (ElementObjectId(*element) == objectId) return element;
  }
  return nullptr;
}

recElement* VxnDirectInputDeviceHID::FindElementAtOffset(DWORD offset) const {
  std::uint32_t page = 0;
  std::uint32_t usage = 0;
  return UsageAtOffset(offset, page, usage) ? FindElement(page, usage) : nullptr;
}

// An axis reading can change the element's calibration here. With withDevice false no device is
// passed on, which turns the centre gain off.
DWORD VxnDirectInputDeviceHID::ScaledValue(recElement& element, long value, bool withDevice) const {
  if (IsButton(element)) return value != 0 ? kButtonDown : 0;
  if (IsHat(element)) return HatAngle(value, element);
  return static_cast<DWORD>(AutoCalibrateAndScaleAxis(value, &element, mRecord->mAutoCalibrate,
                                                      withDevice ? mRecord : nullptr, mRecord->mCentreGain));
}

HRESULT VxnDirectInputDeviceHID::Poll() {
  if (!Bind()) return DIERR_NOTACQUIRED;

  if (!mActionMapActive) {
    // Saved before the read, as GetStateChanges compares the two; the other way round no change
    // would ever show.
    mPrevious = mCurrent;
    return GetDeviceState(sizeof mCurrent, &mCurrent);
  }
  for (ActionEntry& entry : mActions) {
    const recElement* element = entry.mapped ? FindElementById(entry.objectId) : nullptr;
    entry.lastValue = element != nullptr ? HIDGetElementValue(mRecord->mDevice, element) : 0;
  }
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::GetDeviceState(DWORD size, void* data) {
  const DIDATAFORMAT* format = GetDataFormat();
  if (format == nullptr) return DIERR_NOTINITIALIZED;
  if (data == nullptr || (IsJoystickFormat(format) && size < format->dwDataSize)) return kResultInvalidArgument;
  // Cleared before the acquisition check, so a caller whose device is lost gets zeros and not an
  // old state.
  std::memset(data, 0, size);
  if (!IsAcquired() || !Bind() || !HIDIsValidDevice(mRecord->mDevice)) {
    // A device that has gone loses its acquired state, so later reads fail too until Acquire is
    // called again.
    Unacquire();
    return DIERR_NOTACQUIRED;
  }
  if (!IsJoystickFormat(format)) return kResultInvalidArgument;
  const DWORD buttons = format == &c_dfDIJoystick ? 32 : 128;
  DIJOYSTATE2 state{};
  LONG* axes[] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz, &state.rglSlider[0]};
  for (recElement* element = HIDGetFirstDeviceElement(mRecord->mDevice, kHIDElementTypeInput); element != nullptr;
       element = HIDGetNextDeviceElement(element, kHIDElementTypeInput)) {
    const long value = HIDGetElementValue(mRecord->mDevice, element);
    if (element->type == kIOHIDElementTypeInput_Misc && element->usagePage == kHIDPage_GenericDesktop) {
      if (IsAxisUsage(*element)) *axes[element->usage - kHIDUsage_GD_X] = static_cast<LONG>(ScaledValue(*element, value, true));
      if (IsHat(*element)) state.rgdwPOV[0] = HatAngle(value, *element);
    } else if (IsButton(*element) && element->usage >= 1 && element->usage <= buttons && value != 0) {
      state.rgbButtons[element->usage - 1] = kButtonDown;
    }
  }
  // DIJOYSTATE has the same layout as the start of DIJOYSTATE2, so copying dwDataSize bytes serves
  // both formats.
  std::memcpy(data, &state, format->dwDataSize);
  return DI_OK;
}

// Hands out what the last Poll gathered and reads no hardware itself. count is checked here
// because both helpers use it unchecked.
HRESULT VxnDirectInputDeviceHID::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count,
                                               DWORD flags) {
  if (!Bind()) return DIERR_NOTACQUIRED;
  if (count == nullptr || (records != nullptr && recordSize < sizeof(DIDEVICEOBJECTDATA))) return kResultInvalidArgument;
  if (mActionMapActive) return GetActionData(recordSize, records, count, flags);
  if (!IsDataFormat(&c_dfDIJoystick)) return DIERR_NOTBUFFERED;
  return GetStateChanges(recordSize, records, count);
}

// Gives one record for each mapped action found on the device, changed or not, until the caller's
// count is reached. Offset and sequence are 0; the caller knows the action by its appData.
HRESULT VxnDirectInputDeviceHID::GetActionData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count,
                                               DWORD flags) {
  DWORD written = 0;
  for (ActionEntry& entry : mActions) {
    recElement* element = entry.mapped ? FindElementById(entry.objectId) : nullptr;
    if (element == nullptr) continue;
    if (written >= *count || records == nullptr) break;
    DWORD data = static_cast<DWORD>(entry.lastValue);
    switch (entry.objectId & 0xFF) {
      case kObjectButton: data = entry.lastValue != 0 ? kButtonDown : 0; break;
      case kObjectPOV: data = HatAngle(entry.lastValue, *element); break;
      case kObjectAxis: data = ScaledValue(*element, entry.lastValue, false); break;
      default: break;
    }
    // Taking a value uses it up: it stays 0 until the next Poll.
    if (flags != DIGDD_PEEK) entry.lastValue = 0;
    StoreRecord(records, recordSize, written++, {0, data, GetTickCount(), 0, entry.appData});
  }
  *count = written;
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::GetStateChanges(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count) {
  const auto* current = reinterpret_cast<const std::uint8_t*>(&mCurrent);
  const auto* previous = reinterpret_cast<const std::uint8_t*>(&mPrevious);
  DWORD written = 0;
  const auto report = [&](DWORD offset, DWORD value) {
    if (written >= *count || records == nullptr) return false;
    StoreRecord(records, recordSize, written++, {offset, value, 0, 0, 0});
    return true;
  };
  for (DWORD offset = 0; offset < kFirstButtonOffset; offset += 4) {
    DWORD now = 0;
    DWORD before = 0;
    std::memcpy(&now, current + offset, 4);
    std::memcpy(&before, previous + offset, 4);
    if (now != before && !report(offset, now)) {
      *count = written;
      return DI_BUFFEROVERFLOW;
    }
  }
  // Buttons are one byte each: pressing button 3 turns byte 50 from 0 to 0x80 and gives a record
  // with offset 50 and data 0x80. 32 bytes are enough, as GetDeviceData lets only c_dfDIJoystick
  // through to here.
  for (DWORD offset = kFirstButtonOffset; offset < kFirstButtonOffset + 32; ++offset) {
    if (current[offset] != previous[offset] && !report(offset, current[offset])) {
      *count = written;
      return DI_BUFFEROVERFLOW;
    }
  }
  *count = written;
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::GetCapabilities(DIDEVCAPS* caps) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  // Callers may pass the short structure that ends before the force feedback fields; those fields
  // are written only when dwSize covers the full one.
  constexpr DWORD kBasicSize = offsetof(DIDEVCAPS, dwFFSamplePeriod);
  if (caps == nullptr || caps->dwSize < kBasicSize) return kResultInvalidArgument;
  caps->dwFlags = DIDC_ATTACHED | DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT;
  if (mRecord->mForceFeedback) caps->dwFlags |= DIDC_FORCEFEEDBACK;
  caps->dwDevType = mRecord->mInstance.dwDevType;
  caps->dwAxes = mRecord->mDevice->axis;
  caps->dwButtons = mRecord->mDevice->buttons;
  caps->dwPOVs = mRecord->mDevice->hats;
  if (caps->dwSize >= sizeof(DIDEVCAPS)) {
    caps->dwFFSamplePeriod = caps->dwFFMinTimeResolution = caps->dwFirmwareRevision = caps->dwHardwareRevision =
        caps->dwFFDriverVersion = 0;
  }
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::GetObjectInfo(DIDEVICEOBJECTINSTANCEA*, DWORD which, DWORD how) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  if (how != DIPH_BYOFFSET || !IsJoystickFormat(GetDataFormat())) return kResultInvalidArgument;
  return FindElementAtOffset(which) != nullptr ? DI_OK : kResultInvalidArgument;
}

HRESULT VxnDirectInputDeviceHID::GetDeviceInfo(DIDEVICEINSTANCEA* instance) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  if (instance == nullptr) return kResultInvalidArgument;
  // Adding 0x10 turns the HID usage into the DirectInput type: joystick, usage 4, becomes 0x14 and
  // game pad, usage 5, becomes 0x15. Other fields stay as the caller left them.
  instance->dwDevType = DI8DEVTYPE_HID | (0x10 + mRecord->mDevice->usage);
  return DI_OK;
}

namespace {

void DescribeObject(const recElement& element, DIDEVICEOBJECTINSTANCEA& object) {
  static const GUID* const kAxes[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis,
                                      &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider};
  object = DIDEVICEOBJECTINSTANCEA{};
  object.dwSize = sizeof object;
  object.dwType = ElementObjectId(element);
  object.guidType = GUID_Unknown;
  if (element.usagePage == kHIDPage_KeyboardOrKeypad) {
    object.guidType = GUID_Key;
  } else if (element.usagePage == kHIDPage_Button) {
    object.guidType = GUID_Button;
    // The reverse of UsageAtOffset: button 1 sits at 48.
    object.dwOfs = 47 + element.usage;
  } else if (IsAxisUsage(element)) {
    object.guidType = *kAxes[element.usage - kHIDUsage_GD_X];
    object.dwOfs = 4 * (element.usage - kHIDUsage_GD_X);
  } else if (IsHat(element)) {
    object.guidType = GUID_POV;
    object.dwOfs = kPOVOffset;
  }
  object.wUsagePage = static_cast<WORD>(element.usagePage);
  object.wUsage = static_cast<WORD>(element.usage);
  std::memcpy(object.tszName, element.name, strnlen(element.name, sizeof element.name - 1));
}

}  // namespace

HRESULT VxnDirectInputDeviceHID::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference, DWORD flags) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  if (GetDataFormat() == nullptr) return DIERR_NOTINITIALIZED;
  if ((flags & (DIDFT_FFACTUATOR | DIDFT_FFEFFECTTRIGGER)) != 0 && !mRecord->mForceFeedback) return DI_OK;
  if (callback == nullptr) return kResultInvalidArgument;
  for (recElement* element = HIDGetFirstDeviceElement(mRecord->mDevice, kHIDElementTypeInput); element != nullptr;
       element = HIDGetNextDeviceElement(element, kHIDElementTypeInput)) {
    DIDEVICEOBJECTINSTANCEA object;
    DescribeObject(*element, object);
    const bool offered = flags == DIDFT_ALL || flags == DIDFT_AXIS || flags == DIDFT_BUTTON ||
                         ((flags & DIDFT_FFACTUATOR) != 0 && (flags & DIDFT_AXIS) != 0 && object.dwOfs == 0);
    // object lives for one turn of the loop, so a callback must copy what it wants to keep.
    // Returning 0 ends the enumeration, which still counts as success.
    if (offered && callback(&object, reference) == 0) break;
  }
  return DI_OK;
}

// GetProperty has already bound the record and refused a null one. info is the same memory as
// record, so the header's dwObj stays readable while the rest is filled.
HRESULT VxnDirectInputDeviceHID::GetElementInfo(DIPROPHEADER* record) {
  if (record->dwHow != DIPH_BYID || record->dwSize < sizeof(DIPROPELEMENTINFO)) return kResultInvalidArgument;
  recElement* element = FindElementById(record->dwObj);
  if (element == nullptr) return DIERR_NOTFOUND;
  auto* info = reinterpret_cast<DIPROPELEMENTINFO*>(record);
  const long raw = HIDGetElementValue(mRecord->mDevice, element);
  info->diph.dwHeaderSize = sizeof(DIPROPHEADER);
  info->rawValue = static_cast<LONG>(raw);
  info->scaledValue = static_cast<LONG>(ScaledValue(*element, raw, true));
  info->elementId = ElementHandle(mRecord->mDevice, element);
  info->isVirtual = 0;
  info->isMapped = 0;
  std::memcpy(info->deviceName, mRecord->mInstance.tszInstanceName, kNameLength);
  std::memset(info->elementName, 0, kNameLength);
  std::memcpy(info->elementName, element->name, strnlen(element->name, sizeof element->name - 1));
  info->deviceInstance = mRecord->mInstance.guidInstance;
  info->objectId = record->dwObj;
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::SetElementCalibration(const DIPROPHEADER* record) {
  if (record->dwHow != DIPH_BYID || record->dwSize < sizeof(DIPROPELEMENTINFO)) return kResultInvalidArgument;
  recElement* element = FindElementById(record->dwObj);
  if (element == nullptr) return DIERR_NOTFOUND;
  // The source is looked for among all listed devices, so a calibration can be copied from one
  // controller to another. The output range is not copied, and nothing is written to the registry
  // here.
  const recElement* source = ElementFromHandle(reinterpret_cast<const DIPROPELEMENTINFO*>(record)->elementId);
  if (source == nullptr) return kResultInvalidArgument;
  element->calCentre = source->calCentre;
  element->hasCentre = source->hasCentre;
  element->calMin = source->calMin;
  element->calMax = source->calMax;
  element->calCentreMin = source->calCentreMin;
  element->calCentreMax = source->calCentreMax;
  element->calibrated = source->calibrated;
  element->autoCalibrate = source->autoCalibrate;
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::GetProperty(PropertyKey property, DIPROPHEADER* record) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  const DWORD number = PropertyNumber(property);
  if (number != DIPROP_RANGE && number != kPropertyHIDDevice && number != kPropertyElementInfo)
    return VxnDirectInputDevice::GetProperty(property, record);
  if (record == nullptr) return kResultInvalidArgument;
  if (number == DIPROP_RANGE) {
    if (record->dwSize < sizeof(DIPROPRANGE)) return kResultInvalidArgument;
    reinterpret_cast<DIPROPRANGE*>(record)->lMin = 0;
    reinterpret_cast<DIPROPRANGE*>(record)->lMax = 255;
    return DI_OK;
  }
  if (number == kPropertyHIDDevice) {
    if (record->dwSize < sizeof(DIPROPHIDDEVICE)) return kResultInvalidArgument;
    auto* answer = reinterpret_cast<DIPROPHIDDEVICE*>(record);
    answer->dwData = mRecord->mForceFeedback ? 1 : 0;
    answer->device = mRecord->mDevice;
    return DI_OK;
  }
  return GetElementInfo(record);
}

HRESULT VxnDirectInputDeviceHID::SetProperty(PropertyKey property, const DIPROPHEADER* record) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  const DWORD number = PropertyNumber(property);
  const bool own = number == DIPROP_AUTOCENTER || number == DIPROP_RANGE || number == kPropertyCentreGain ||
                   number == kPropertyElementInfo || number == kPropertyAutoCalibrate;
  if (!own) return VxnDirectInputDevice::SetProperty(property, record);
  // This check covers the read of dwData below for all the cases; those with larger records check
  // again.
  if (record == nullptr || record->dwSize < sizeof(DIPROPDWORD)) return kResultInvalidArgument;
  const DWORD data = reinterpret_cast<const DIPROPDWORD*>(record)->dwData;
  switch (number) {
    case DIPROP_AUTOCENTER:
      if (!mRecord->mForceFeedback || mRecord->mFFDevice == nullptr) return kResultInvalidArgument;
      return FFDeviceSetForceFeedbackProperty(mRecord->mFFDevice, FFPROP_AUTOCENTER, &data);
    case DIPROP_RANGE: {
      if (record->dwSize < sizeof(DIPROPRANGE) || record->dwHow != DIPH_BYOFFSET || !IsJoystickFormat(GetDataFormat()))
        return kResultInvalidArgument;
      // Offset 4, for example, sets the output range of the Y axis, which
      // AutoCalibrateAndScaleAxis uses from the next reading on.
      recElement* element = FindElementAtOffset(record->dwObj);
      if (element == nullptr) return DIERR_NOTFOUND;
      element->userMin = reinterpret_cast<const DIPROPRANGE*>(record)->lMin;
      element->userMax = reinterpret_cast<const DIPROPRANGE*>(record)->lMax;
      return DI_OK;
    }
    case kPropertyCentreGain:
      // Kept in the record and not in the property table, so it holds for each worker bound to
      // that record.
      mRecord->mCentreGain = data != 0;
      return DI_OK;
    case kPropertyAutoCalibrate:
      mRecord->mAutoCalibrate = data != 0;
      return DI_OK;
    default:
      return SetElementCalibration(record);
  }
}

std::string VxnDirectInputDeviceHID::ActionMapDeviceKey() const {
  char part[64];
  // Keyed by vendor and product, so vendor 1 and product 2 give the part \1-2, and two controllers
  // of one model share their maps.
  std::snprintf(part, sizeof part, "\\%ld-%ld", static_cast<long>(mRecord->mDevice->vendorID),
                static_cast<long>(mRecord->mDevice->productID));
  return std::string(kActionMapsKey) + part;
}

HRESULT ReadActionMap(DIACTIONFORMATA* format, const std::string& userKey) {
  if (format == nullptr || (format->dwNumActions != 0 && format->rgoAction == nullptr)) return kResultInvalidArgument;
  for (DWORD i = 0; i < format->dwNumActions; ++i) {
    DIACTIONA& action = format->rgoAction[i];
    if ((action.dwFlags & DIA_APPFIXED) != 0) continue;
    if ((action.dwFlags & DIA_APPMAPPED) != 0 && action.dwObjID != 0) continue;
    if ((action.dwFlags & DIA_APPNOMAP) != 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(action.uAppData));
    DWORD objectId = 0;
    // A stored 0 marks an action left unmapped, so it is skipped like a missing value. The name is
    // the appData in eight hex digits: 0x1A is looked up as 0000001A.
    if (Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, userKey.c_str(), name, objectId) && objectId != 0) {
      action.dwObjID = objectId;
      action.dwHow = DIAH_USERCONFIG;
    }
  }
  return DI_OK;
}

std::string ActionMapUserKey(const std::string& deviceKey, const char* user) {
  std::string name = user != nullptr && *user != '\0' ? user : kDefaultUser;
  // A backslash would split the name into nested keys, so a\b is stored as a_b.
  std::replace(name.begin(), name.end(), '\\', '_');
  return deviceKey + "\\" + name;
}

HRESULT WriteActionMap(const std::string& deviceKey, const char* user,
                       const std::vector<std::pair<DWORD, DWORD>>& appDataAndObjects) {
  const char* name = user != nullptr && *user != '\0' ? user : kDefaultUser;
  Wyndle::SetRegistryData(HKEY_CURRENT_USER, deviceKey.c_str(), "CurrentUser", name,
                          static_cast<DWORD>(std::strlen(name)), REG_SZ);
  const std::string userKey = ActionMapUserKey(deviceKey, name);
  // Values of actions no longer in the map would otherwise stay and be read back by ReadActionMap.
  // The names written below must keep the eight-digit form that it looks up.
  RegDeleteKeyA(HKEY_CURRENT_USER, userKey.c_str());
  for (const auto& [appData, objectId] : appDataAndObjects) {
    char valueName[16];
    std::snprintf(valueName, sizeof valueName, "%08lX", static_cast<unsigned long>(appData));
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, userKey.c_str(), valueName, objectId);
  }
  RegFlushKey(HKEY_CURRENT_USER);
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  return ReadActionMap(format, ActionMapUserKey(ActionMapDeviceKey(), user));
}

HRESULT VxnDirectInputDeviceHID::SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  if (format == nullptr || (format->dwNumActions != 0 && format->rgoAction == nullptr)) return kResultInvalidArgument;
  mActions.clear();
  try {
    mActions.reserve(format->dwNumActions);
  } catch (const std::bad_alloc&) {
    return kResultInvalidArgument;
  }
  std::vector<std::pair<DWORD, DWORD>> stored;
  for (DWORD i = 0; i < format->dwNumActions; ++i) {
    const DIACTIONA& action = format->rgoAction[i];
    ActionEntry entry{action.uAppData, 0, false, 0};
    // An action with dwHow 0 has no mapping. It is still listed and stored, with object id 0,
    // which ReadActionMap ignores.
    if (action.dwHow != 0 && action.dwFlags != DIA_APPNOMAP) {
      entry.objectId = action.dwObjID;
      entry.mapped = true;
    }
    mActions.push_back(entry);
    stored.emplace_back(entry.appData, entry.objectId);
  }
  // From here Poll and GetDeviceData work on mActions; the entries hold 0 until the first Poll.
  mActionMapActive = true;
  return WriteActionMap(ActionMapDeviceKey(), user, stored);
}

HRESULT VxnDirectInputDeviceHID::CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out,
                                              Wyndle::IUnknown*) {
  if (out == nullptr) return kResultInvalidArgument;
  *out = nullptr;
  if (!Bind()) return DIERR_NOTACQUIRED;
  if (effect == nullptr || (effect->dwFlags & DIEFF_OBJECTIDS) != 0 || !mRecord->mForceFeedback)
    return kResultInvalidArgument;
  // The unique_ptr frees the worker if creation fails; on success release hands it to the new
  // interface object.
  auto worker = std::make_unique<VxnDirectInputEffectHID>();
  if (const HRESULT result = worker->CreateEffect(guid, effect, mRecord->mFFDevice); result != DI_OK) return result;
  *out = new ImpDirectInputEffect(worker.release());
  return DI_OK;
}

HRESULT VxnDirectInputDeviceHID::GetEffectInfo(DIEFFECTINFOA* info, const GUID&) {
  if (!Bind()) return DIERR_NOTACQUIRED;

  if (info == nullptr) return kResultInvalidArgument;
  // Skips the first 4 bytes, dwSize, which the caller has set. The GUID is not looked at, so all
  // effects get the same answer.
  std::memset(reinterpret_cast<std::uint8_t*>(info) + 4, 0, offsetof(DIEFFECTINFOA, tszName) - 4);
  std::memset(info->tszName, 0, kNameLength);
  if (mRecord->mForceFeedback) info->dwDynamicParams |= DIEP_DURATION | DIEP_SAMPLEPERIOD;
  return DI_OK;
}

}  // namespace Vexilon
