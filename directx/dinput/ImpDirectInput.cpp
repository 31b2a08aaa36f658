/*
 * Hands out the DirectInput objects a program asks for and plays effects on force-feedback
 * hardware. DirectInput8Create makes the root object, whose CreateDevice wraps a GUID in a device
 * object, and MakeWorker decides from that GUID which implementation stands behind it. An effect
 * is first created on a device with a type translated from its GUID, and the handle kept from that
 * call serves the later start, stop and parameter calls until the destructor releases it.
 */
#include "ImpDirectInput.h"

#include <cstring>
#include <new>

#include "VxnDIVirtualDevInfo.h"
#include "VxnDirectInputDeviceHID.h"
#include "VxnDirectInputDeviceVirtual.h"
#include "VxnDirectInputSystemDevices.h"

namespace Vexilon {

namespace {

bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The tests run from the fixed system devices to the HID and virtual GUID patterns. A GUID that
// matches none, or whose record or definition is gone, still gets a plain device, so the result is
// not null.
std::unique_ptr<VxnDirectInputDevice> MakeWorker(const GUID& guid, VxnDIHIDDevInfo* record) {
  if (Same(guid, GUID_SysMouse) || Same(guid, SystemMouseInstance())) return std::make_unique<VxnDirectInputDeviceMouse>();
  if (Same(guid, GUID_SysKeyboard) || Same(guid, SystemKeyboardInstance()))
    return std::make_unique<VxnDirectInputDeviceKeyboard>();
  // GUID_Joystick names no particular controller, so it is honoured only when the caller supplies
  // the record.
  if (Same(guid, GUID_Joystick) && record != nullptr) return std::make_unique<VxnDirectInputDeviceHID>(record);
  if (guid.Data1 == kHIDGuidData1 && guid.Data2 == kHIDGuidData2) {
    if (record == nullptr) record = FindHIDRecord(guid);
    if (record != nullptr) return std::make_unique<VxnDirectInputDeviceHID>(record);
  }
  if (IsVirtualDeviceGuid(guid)) {
    const auto definition = gVxnVirtualDeviceMap.find(guid);
    if (definition != gVxnVirtualDeviceMap.end())
      return std::make_unique<VxnDirectInputDeviceVirtual>(definition->second);
  }
  return std::make_unique<VxnDirectInputDevice>();
}

constexpr std::uint8_t kFirstEffectType = 0x60;

}  // namespace

// The position in kEffects is added to kFirstEffectType, so the table order matters: GUID_Sine at
// index 3 becomes 0x63. The result points into a static table, so it outlives the call and is not
// the caller's to free.
const FFEffectType* ForceFeedbackType(const GUID& guid) {
  static const GUID* const kEffects[] = {&GUID_ConstantForce, &GUID_RampForce, &GUID_Square,   &GUID_Sine,
                                         &GUID_Triangle,      &GUID_SawtoothUp, &GUID_SawtoothDown, &GUID_Spring,
                                         &GUID_Damper,        &GUID_Inertia,   &GUID_Friction, &GUID_CustomForce};
  static FFEffectType types[std::size(kEffects)];
  for (std::size_t i = 0; i < std::size(kEffects); ++i) {
    if (!Same(guid, *kEffects[i])) continue;
    types[i] = FFEffectTypeNumbered(static_cast<std::uint8_t>(kFirstEffectType + i));
    return &types[i];
  }
  return nullptr;
}

VxnDirectInputEffectHID::~VxnDirectInputEffectHID() {
  if (mCreated) FFDeviceReleaseEffect(mDevice, mEffect);
}

HRESULT VxnDirectInputEffectHID::CreateEffect(const GUID& guid, const DIEFFECT* effect, FFDeviceObjectReference device) {
  // Equal sizes are a precondition of handing the DIEFFECT over as an FFEFFECT by cast.
  static_assert(sizeof(DIEFFECT) == sizeof(FFEFFECT));
  mDevice = device;
  const HRESULT result =
      FFDeviceCreateEffect(device, ForceFeedbackType(guid), reinterpret_cast<const FFEFFECT*>(effect), &mEffect);
  // Only a created effect may be released by the destructor, so a failed call leaves nothing to
  // undo.
  mCreated = result == FF_OK;
  return result;
}

HRESULT VxnDirectInputEffectHID::SetParameters(const DIEFFECT* effect, DWORD flags) {
  return FFEffectSetParameters(mEffect, reinterpret_cast<const FFEFFECT*>(effect), flags);
}
HRESULT VxnDirectInputEffectHID::Start(DWORD iterations, DWORD flags) { return FFEffectStart(mEffect, iterations, flags); }
HRESULT VxnDirectInputEffectHID::Stop() { return FFEffectStop(mEffect); }
HRESULT VxnDirectInputEffectHID::GetEffectStatus(DWORD* status) { return FFEffectGetEffectStatus(mEffect, status); }
HRESULT VxnDirectInputEffectHID::Download() { return FFEffectDownload(mEffect); }

HRESULT ImpDirectInputEffect::QueryInterface(const GUID&, void** object) {
  if (object != nullptr) *object = nullptr;
  return kResultNotImplemented;
}

ImpDirectInputDevice8A::ImpDirectInputDevice8A(const GUID& guid, VxnDIHIDDevInfo* record)
    : mWorker(MakeWorker(guid, record)) {}

HRESULT ImpDirectInputDevice8A::QueryInterface(const GUID&, void** object) {
  if (object == nullptr) return kResultNullPointer;
  AddRef();
  *object = this;
  return DI_OK;
}

HRESULT ImpDirectInput8A::QueryInterface(const GUID&, void** object) {
  if (object != nullptr) *object = nullptr;
  return kResultNotImplemented;
}

HRESULT ImpDirectInput8A::CreateDevice(const GUID& guid, IDirectInputDevice8A** out, Wyndle::IUnknown*) {
  if (out == nullptr) return kResultNullPointer;
  // With a null record MakeWorker has to look a HID controller up by its GUID.
  auto* device = new (std::nothrow) ImpDirectInputDevice8A(guid, nullptr);
  *out = device;
  if (device == nullptr) return DIERR_DEVICENOTREG;
  device->AddRef();
  return DI_OK;
}

}  // namespace Vexilon

HRESULT DirectInput8Create(HINSTANCE, DWORD, REFIID interfaceId, void** out, Wyndle::IUnknown*) {
  if (out == nullptr) return Vexilon::kResultNullPointer;
  if (std::memcmp(&interfaceId, &Vexilon::IID_IDirectInput8A, sizeof interfaceId) != 0) {
    *out = nullptr;
    return Vexilon::kResultNotImplemented;
  }
  auto* root = new Vexilon::ImpDirectInput8A;
  root->AddRef();
  *out = static_cast<Vexilon::IDirectInput8A*>(root);
  return Vexilon::DI_OK;
}
