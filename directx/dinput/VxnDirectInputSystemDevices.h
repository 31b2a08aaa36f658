// The system keyboard and mouse: state from the Win32 emulation's key and
// mouse tables, buffered records from its keyboard and mouse hooks. One of
// each exists at a time; its hook finds it through mDevice.
#pragma once

#include "VxnDirectInputDevice.h"
#include "WinTypes.h"

namespace Vexilon {

class VxnDirectInputDeviceKeyboard : public VxnDirectInputDevice {
 public:
  VxnDirectInputDeviceKeyboard();
  ~VxnDirectInputDeviceKeyboard() override;

  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetCapabilities(DIDEVCAPS* caps) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;

  static LRESULT CALLBACK EventHook(int code, WPARAM virtualKey, LPARAM keyData);

  static VxnDirectInputDeviceKeyboard* mDevice;
  static HHOOK mEventHook;
};

class VxnDirectInputDeviceMouse : public VxnDirectInputDevice {
 public:
  VxnDirectInputDeviceMouse();
  ~VxnDirectInputDeviceMouse() override;

  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetCapabilities(DIDEVCAPS* caps) override;
  HRESULT GetProperty(PropertyKey property, DIPROPHEADER* record) override;
  HRESULT SetProperty(PropertyKey property, const DIPROPHEADER* record) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;

  static LRESULT CALLBACK EventHook(int code, WPARAM message, LPARAM hookRecord);

  static VxnDirectInputDeviceMouse* mDevice;
  static HHOOK mEventHook;

 private:
  DWORD mAxisMode = DIPROPAXISMODE_ABS;
};

}  // namespace Vexilon
