// The system keyboard and mouse: state from the Win32 emulation's key and
// mouse tables, buffered records from its keyboard and mouse hooks. One of
// each exists at a time; its hook finds it through mDevice.
#pragma once

#include "VxnDirectInputDevice.h"
#include "WinMessages.h"
#include "WinTypes.h"

namespace Vexilon {

// A device fed by a Win32 hook of one type: the newest such device (each
// makes itself mDevice once constructed) is the one the hook finds; the
// hook is installed by the first successful SetCooperativeLevel and
// removed with the device.
template <typename Device, int kHookType>
class VxnHookedDevice : public VxnDirectInputDevice {
 public:
  ~VxnHookedDevice() override {
    if (mEventHook != nullptr) UnhookWindowsHookEx(mEventHook);
    mEventHook = nullptr;
    if (mDevice == this) mDevice = nullptr;
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    const HRESULT result = VxnDirectInputDevice::SetCooperativeLevel(window, flags);
    if (result == DI_OK && mEventHook == nullptr) mEventHook = SetWindowsHookExA(kHookType, Device::EventHook, nullptr, 0);
    return result;
  }

  static inline Device* mDevice = nullptr;
  static inline HHOOK mEventHook = nullptr;
};

class VxnDirectInputDeviceKeyboard : public VxnHookedDevice<VxnDirectInputDeviceKeyboard, WH_KEYBOARD> {
 public:
  VxnDirectInputDeviceKeyboard() { mDevice = this; }
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetCapabilities(DIDEVCAPS* caps) override;

  static LRESULT CALLBACK EventHook(int code, WPARAM virtualKey, LPARAM keyData);
};

class VxnDirectInputDeviceMouse : public VxnHookedDevice<VxnDirectInputDeviceMouse, WH_MOUSE> {
 public:
  VxnDirectInputDeviceMouse() { mDevice = this; }
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetCapabilities(DIDEVCAPS* caps) override;
  HRESULT GetProperty(PropertyKey property, DIPROPHEADER* record) override;
  HRESULT SetProperty(PropertyKey property, const DIPROPHEADER* record) override;

  static LRESULT CALLBACK EventHook(int code, WPARAM message, LPARAM hookRecord);

 private:
  DWORD mAxisMode = DIPROPAXISMODE_ABS;
};

}  // namespace Vexilon
