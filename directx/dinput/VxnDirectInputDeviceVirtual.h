// The DirectInput device over a virtual-device definition: its state is
// the definition's, polled from the physical devices; its buffer holds the
// changes each poll finds.
#pragma once

#include "VxnDIVirtualDevInfo.h"
#include "VxnDirectInputDevice.h"

namespace Vexilon {

class VxnDirectInputDeviceVirtual : public VxnDirectInputDevice {
 public:
  explicit VxnDirectInputDeviceVirtual(VxnDIVirtualDevInfo* definition);
  ~VxnDirectInputDeviceVirtual() override;

  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT Poll() override;
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetCapabilities(DIDEVCAPS* caps) override;
  HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCEA* object, DWORD which, DWORD how) override;
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) override;
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference, DWORD flags) override;
  HRESULT GetProperty(PropertyKey property, DIPROPHEADER* record) override;
  HRESULT SetProperty(PropertyKey property, const DIPROPHEADER* record) override;
  HRESULT BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) override;
  HRESULT SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) override;
  HRESULT CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out,
                       Wyndle::IUnknown* outer) override;

 private:
  VxnDIVirtualDevInfo* mDefinition;
};

}  // namespace Vexilon
