// The DirectInput device of one HID joystick or game pad: calibrated axes,
// hats and buttons in the joystick state layouts, buffered changes between
// polls, per-user action maps, force-feedback effects and the layer's
// private properties.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "VxnDirectInput8.h"
#include "VxnDirectInputDevice.h"

namespace Vexilon {

// The raw value on the element's output range, calibrating as it goes
// when asked (and the element still calibrates automatically). The centre
// gain applies only with a joystick or game pad device given.
long AutoCalibrateAndScaleAxis(long value, recElement* element, bool calibrate, const VxnDIHIDDevInfo* device,
                               bool gain);
// A hat switch's value as hundredths of degrees clockwise from up, or
// 0xFFFFFFFF outside its logical range (centred).
DWORD HatAngle(long value, const recElement& element);
// The object ID of an element: buttons, axes, the hat switch, or vendor
// defined.
DWORD ElementObjectId(const recElement& element);
// The usage page and usage that a joystick-state offset names.
bool UsageAtOffset(DWORD offset, std::uint32_t& page, std::uint32_t& usage);
// A small number that stands for an element in property records, and back.
DWORD ElementHandle(const recDevice* device, const recElement* element);
recElement* ElementFromHandle(DWORD handle);

// The record of private property 10003: the force-feedback flag and the
// device's HID record.
struct DIPROPHIDDEVICE {
  DIPROPHEADER diph;
  DWORD dwData;
  DWORD reserved;
  const recDevice* device;
};

// Action maps in the registry: the object ID of each action by its
// application data, under the device key and the user's name.
// The user's key under the device key: the name with each backslash made an
// underscore, so a name can never reach another key; no name or an empty one
// is "Default".
std::string ActionMapUserKey(const std::string& deviceKey, const char* user);
HRESULT ReadActionMap(DIACTIONFORMATA* format, const std::string& userKey);
HRESULT WriteActionMap(const std::string& deviceKey, const char* user,
                       const std::vector<std::pair<DWORD, DWORD>>& appDataAndObjects);

class VxnDirectInputDeviceHID : public VxnDirectInputDevice {
 public:
  explicit VxnDirectInputDeviceHID(VxnDIHIDDevInfo* record);

  HRESULT Poll() override;
  HRESULT GetDeviceState(DWORD size, void* data) override;
  HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) override;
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
  HRESULT GetEffectInfo(DIEFFECTINFOA* info, const GUID& guid) override;


 private:
  struct ActionEntry {
    DWORD appData;
    DWORD objectId;
    bool mapped;  // the element is found by the object ID when read
    LONG lastValue;
  };

  // Finds the device's record again by its instance GUID: records go with
  // the device list (when the root object goes), and a later list has new
  // ones. False when the controller is no longer listed.
  bool Bind();
  recElement* FindElement(std::uint32_t page, std::uint32_t usage) const;
  recElement* FindElementById(DWORD objectId) const;
  recElement* FindElementAtOffset(DWORD offset) const;
  DWORD ScaledValue(recElement& element, long value, bool withDevice) const;
  HRESULT GetActionData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags);
  HRESULT GetStateChanges(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count);
  HRESULT GetElementInfo(DIPROPHEADER* record);
  HRESULT SetElementCalibration(const DIPROPHEADER* record);
  std::string ActionMapDeviceKey() const;

  VxnDIHIDDevInfo* mRecord;
  GUID mInstanceGuid;
  DIJOYSTATE2 mCurrent{};
  DIJOYSTATE2 mPrevious{};
  bool mActionMapActive = false;
  std::vector<ActionEntry> mActions;
};

}  // namespace Vexilon
