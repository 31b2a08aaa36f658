// Virtual devices: joysticks assembled from objects of other devices. A
// definition maps each of its objects onto one object of a physical
// device, lives in the registry (and in exported registry files), and is
// polled into one joystick state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CFile.h"
#include "CRegistryKey.h"
#include "CString.h"
#include "DirectInput.h"
#include "HIDUtilities.h"

namespace Vexilon {

class VxnDirectInputDevice;

inline constexpr DWORD kUninitialisedMappingOffset = 0xFFFF;

struct VxnDIVirtualToPhysicalMapping {
  CString mName;
  WORD mVirtualUsagePage = 0;
  WORD mVirtualUsage = 0;
  GUID mPhysicalDevice{};
  DWORD mPhysicalObjectOffset = 0;
  DWORD mPhysicalObjectID = 0;
  DWORD mVirtualObjectOffset = kUninitialisedMappingOffset;
  DWORD mVirtualObjectID = 0;
  IDirectInputDevice8A* mDevice = nullptr;  // not owned

  bool IsAssigned() const { return mVirtualObjectOffset != kUninitialisedMappingOffset; }
};

// The mapping description of property 10013.
struct DIPROPMAPPING {
  DIPROPHEADER diph;
  WORD virtualUsagePage;
  WORD virtualUsage;
  GUID physicalDevice;
  DWORD physicalObjectOffset;
  DWORD physicalObjectID;
  char name[kNameLength];
};
static_assert(sizeof(DIPROPMAPPING) == 304);

class VxnDIVirtualDevInfo {
 public:
  // From the registry unless isNew (or the key is missing).
  VxnDIVirtualDevInfo(const CString& name, bool isNew);
  // Mirroring every object of the device.
  VxnDIVirtualDevInfo(const CString& name, IDirectInputDevice8A* device);
  ~VxnDIVirtualDevInfo();
  VxnDIVirtualDevInfo(const VxnDIVirtualDevInfo&) = delete;
  VxnDIVirtualDevInfo& operator=(const VxnDIVirtualDevInfo&) = delete;

  void Create();
  bool IsAttached() const;
  HRESULT Acquire();
  HRESULT Unacquire();
  HRESULT Poll(VxnDirectInputDevice* device);
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) const;
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference, DWORD flags) const;
  HRESULT GetProperty(PropertyKey property, DIPROPHEADER* record);
  HRESULT SetProperty(PropertyKey property, const DIPROPHEADER* record);
  HRESULT BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags);
  HRESULT SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags);
  HRESULT CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out);
  // Writes the definition as a registry file (replacing the file).
  OSStatus WriteToFile(const CFile& file) const;

  const CString& GetName() const { return mName; }
  const GUID& GetGuid() const { return mGuid; }
  const DIDEVCAPS& GetCapabilities() const { return mCapabilities; }
  const DIJOYSTATE& GetCurrentState() const { return mCurrent; }
  bool HasMappingAt(DWORD virtualOffset) const { return mMappings.count(virtualOffset) != 0; }

  // Device objects over the definition keep it alive: a definition deleted
  // through its property goes when the last of them does.
  void AddUser() { ++mUsers; }
  void RemoveUser();

 private:
  void MakeIdentity(const CString& name);
  void ReadFromRegistry(CRegistryKey* key);
  void Register();
  bool AssignVirtualSlot(VxnDIVirtualToPhysicalMapping& mapping);
  void ReleaseSlot(const VxnDIVirtualToPhysicalMapping& mapping);
  bool OpenPhysicalDevice(VxnDIVirtualToPhysicalMapping& mapping);
  void DropUnusedPhysicalDevice(const GUID& guid);
  std::unique_ptr<VxnDIVirtualToPhysicalMapping> TakeMapping(DWORD offset);
  HRESULT SetMapping(const DIPROPHEADER* record);
  VxnDIVirtualToPhysicalMapping* FindMapping(const DIPROPHEADER& record);
  void FillCapabilities();
  void FillHIDDescription();
  std::string ActionMapDeviceKey() const;

  CString mName;
  GUID mGuid{};
  std::map<DWORD, std::unique_ptr<VxnDIVirtualToPhysicalMapping>> mMappings;
  std::map<GUID, IDirectInputDevice8A*> mPhysicalDevices;
  std::map<GUID, std::unique_ptr<DIJOYSTATE>> mPhysicalStates;
  std::map<CString, GUID> mPhysicalNames;
  DIDEVCAPS mCapabilities{};
  DIJOYSTATE mCurrent{};
  DIJOYSTATE mPrevious{};
  std::unique_ptr<DIACTIONFORMATA> mActionFormat;
  std::vector<DIACTIONA> mActions;
  DWORD mAxes = 0;
  DWORD mSliders = 0;
  DWORD mButtons = 0;
  DWORD mHats = 0;
  bool mCreated = false;
  bool mDeleted = false;
  int mUsers = 0;
  std::unique_ptr<recDevice> mHIDDescription;
};

// The mirroring callback: each object of the device becomes a mapping of
// the definition (through the definition's mapping properties).
struct MirrorPair {
  VxnDIVirtualDevInfo* definition;
  IDirectInputDevice8A* device;
};
BOOL EnumDeviceObjectsCallback(const DIDEVICEOBJECTINSTANCEA* object, void* pair);

// The action-map key part of a virtual device's GUID.
std::string VirtualDevicePart(const GUID& guid);
// Writes every virtual device to its own file in the calibration tool's
// "Virtual Devices" folder, replacing what the folder held.
HRESULT ExportVirtualDeviceFiles();
// A device name made safe as a file name.
std::string SafeFileName(const CString& name);

}  // namespace Vexilon
