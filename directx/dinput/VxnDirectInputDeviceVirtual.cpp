/*
 * Forwards nearly every DirectInput call to a virtual-device definition, which holds the state and
 * the mappings. Constructing the device adds a user to the definition and destroying it removes
 * that user. Poll passes the device itself along with the request; GetDeviceState only copies the
 * state the definition then holds, so a caller polls first to get fresh values.
 */
#include "VxnDirectInputDeviceVirtual.h"

#include <cstring>

namespace Vexilon {

// The definition is held by plain pointer and is not deleted here; it must outlive the device,
// whose destructor still calls it.
VxnDirectInputDeviceVirtual::VxnDirectInputDeviceVirtual(VxnDIVirtualDevInfo* definition) : mDefinition(definition) {
  mDefinition->AddUser();
  mDefinition->Create();
}

VxnDirectInputDeviceVirtual::~VxnDirectInputDeviceVirtual() { mDefinition->RemoveUser(); }

HRESULT VxnDirectInputDeviceVirtual::Acquire() {
  // The definition goes first: if it returns anything but DI_OK, that result goes back and the
  // base class's Acquire does not run.
  const HRESULT result = mDefinition->Acquire();
  return result != DI_OK ? result : VxnDirectInputDevice::Acquire();
}

HRESULT VxnDirectInputDeviceVirtual::Unacquire() {
  mDefinition->Unacquire();
  return VxnDirectInputDevice::Unacquire();
}

HRESULT VxnDirectInputDeviceVirtual::Poll() { return mDefinition->Poll(this); }

HRESULT VxnDirectInputDeviceVirtual::GetDeviceState(DWORD size, void* data) {
  // A larger buffer is accepted: a 272-byte DIJOYSTATE2 gets the 80 bytes of DIJOYSTATE and zeros
  // after them.
  if (data == nullptr || size < sizeof(DIJOYSTATE)) return kResultInvalidArgument;
  std::memset(data, 0, size);
  std::memcpy(data, &mDefinition->GetCurrentState(), sizeof(DIJOYSTATE));
  return DI_OK;
}

HRESULT VxnDirectInputDeviceVirtual::GetCapabilities(DIDEVCAPS* caps) {
  if (caps == nullptr || caps->dwSize < sizeof(DIDEVCAPS)) return kResultInvalidArgument;
  *caps = mDefinition->GetCapabilities();
  return DI_OK;
}

HRESULT VxnDirectInputDeviceVirtual::GetObjectInfo(DIDEVICEOBJECTINSTANCEA*, DWORD which, DWORD how) {
  if (how != DIPH_BYOFFSET) return kResultInvalidArgument;
  return mDefinition->HasMappingAt(which) ? DI_OK : DIERR_NOTFOUND;
}

HRESULT VxnDirectInputDeviceVirtual::GetDeviceInfo(DIDEVICEINSTANCEA* instance) {
  return mDefinition->GetDeviceInfo(instance);
}

HRESULT VxnDirectInputDeviceVirtual::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference,
                                                 DWORD flags) {
  return mDefinition->EnumObjects(callback, reference, flags);
}

HRESULT VxnDirectInputDeviceVirtual::GetProperty(PropertyKey property, DIPROPHEADER* record) {
  return mDefinition->GetProperty(property, record);
}

HRESULT VxnDirectInputDeviceVirtual::SetProperty(PropertyKey property, const DIPROPHEADER* record) {
  // The buffer size is set on this device alone; other properties are set on the definition.
  if (PropertyNumber(property) == DIPROP_BUFFERSIZE) return VxnDirectInputDevice::SetProperty(property, record);
  return mDefinition->SetProperty(property, record);
}

HRESULT VxnDirectInputDeviceVirtual::BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) {
  return mDefinition->BuildActionMap(format, user, flags);
}

HRESULT VxnDirectInputDeviceVirtual::SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) {
  return mDefinition->SetActionMap(format, user, flags);
}

HRESULT VxnDirectInputDeviceVirtual::CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out,
                                                  Wyndle::IUnknown*) {
  return mDefinition->CreateEffect(guid, effect, out);
}

}  // namespace Vexilon
