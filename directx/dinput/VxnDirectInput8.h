// The root of DirectInput: the list of HID game controllers, the virtual
// devices, enumeration, the selected controller, the calibration store and
// the layer's private configuration commands.
#pragma once

#include <map>
#include <string>

#include "DirectInput.h"
#include "ForceFeedback.h"
#include "HIDUtilities.h"

namespace Vexilon {

class VxnDIVirtualDevInfo;

// One HID game controller.
class VxnDIHIDDevInfo {
 public:
  VxnDIHIDDevInfo() = default;
  ~VxnDIHIDDevInfo();
  VxnDIHIDDevInfo(const VxnDIHIDDevInfo&) = delete;
  VxnDIHIDDevInfo& operator=(const VxnDIHIDDevInfo&) = delete;

  HRESULT Initialise(recDevice* device);

  recDevice* mDevice = nullptr;
  DIDEVICEINSTANCEA mInstance{};
  IDirectInputDevice8A* mInterface = nullptr;  // made by EnumDevicesBySemantics
  bool mAutoCalibrate = true;
  bool mCentreGain = true;
  bool mForceFeedback = false;
  HIDServiceRef mService = nullptr;
  FFDeviceObjectReference mFFDevice = nullptr;
  FFCAPABILITIES mFFCapabilities{};
  bool mHaveFFCapabilities = false;
  VxnDIHIDDevInfo* mNext = nullptr;
};

extern VxnDIHIDDevInfo* gVxnHIDDeviceList;  // newest first
extern DWORD gVxnHIDDeviceCount;
extern std::map<GUID, VxnDIVirtualDevInfo*> gVxnVirtualDeviceMap;
extern bool sHIDInitialised;
extern bool sHaveLoadedHIDDevices;
extern bool sHaveLoadedVirtualDevices;
// Whether a device may open force feedback at all.
extern bool gFFBAvailable;

inline constexpr DWORD kHIDGuidData1 = 0x48494444;  // "HIDD"
inline constexpr WORD kHIDGuidData2 = 1;
inline constexpr WORD kVirtualGuidData2 = 4;
inline constexpr DWORD kLayerGuidData1 = 0xDEADBEEF;
inline constexpr const char* kSelectedControllerKey = "Software\\Vexilon\\DirectInput\\SelectedController";
inline constexpr const char* kSelectedControllerValue = "SelectedController";
inline constexpr const char* kCalibrationsKey = "Software\\Vexilon\\DirectInput\\Calibrations";
inline constexpr const char* kCalibrations2Key = "Software\\Vexilon\\DirectInput\\Calibrations2";
inline constexpr const char* kVirtualDevicesKey = "Software\\Vexilon\\DirectInput\\VirtualDevices";
inline constexpr const char* kActionMapsKey = "Software\\Vexilon\\DirectInput\\ActionMaps";
inline constexpr const char* kOskerelPreferencesName = "Oskerel";
inline constexpr const char* kVirtualDevicePreferencesName = "Virtual Devices";

// The layer's own instance GUIDs of the system mouse and keyboard.
GUID SystemMouseInstance();
GUID SystemKeyboardInstance();
bool IsVirtualDeviceGuid(const GUID& guid);
// The loaded HID record with that instance GUID, or null.
VxnDIHIDDevInfo* FindHIDRecord(const GUID& instance);
// The registry key parts of a device's stored calibrations.
std::string CalibrationDevicePart(const VxnDIHIDDevInfo& record);
std::string Calibration2DevicePart(const GUID& instance);
std::string CalibrationElementPart(const recElement& element);

void SaveAxisCalibrations(VxnDIHIDDevInfo* record);
void LoadAxisCalibrations(VxnDIHIDDevInfo* record);
bool ShouldEnumerateDevice(const GUID& guid);
// Forgets the selected controller read so far (it is read again on next use).
void ForgetSelectedController();

class VxnDirectInput8 {
 public:
  VxnDirectInput8() = default;
  virtual ~VxnDirectInput8();
  VxnDirectInput8(const VxnDirectInput8&) = delete;
  VxnDirectInput8& operator=(const VxnDirectInput8&) = delete;

  HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* reference, DWORD flags);
  HRESULT EnumDevicesBySemantics(const char* user, DIACTIONFORMATA* format, LPDIENUMDEVICESBYSEMANTICSCBA callback,
                                 void* reference, DWORD flags);
  HRESULT GetDeviceStatus(const GUID& guid);
  HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, void* parameters, DWORD flags, void* reference);

  static HRESULT CheckLoadHIDDevices();
  static HRESULT LoadVirtualDevices();

 private:
  HRESULT ExportVirtualDevices();
};

}  // namespace Vexilon
