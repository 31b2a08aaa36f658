/*
 * Lists input devices to callers from two shared stores: a linked list of records for HID
 * controllers and a map of virtual devices keyed by GUID. Both are filled on the first enumeration
 * and reused by later ones, guarded by their loaded flags. An enumeration filters the stores by
 * flags, by the selected controller and, for action mapping, by registry keys, then hands what is
 * left to the callback. Axis calibrations are read when a HID record is made and saved when a
 * VxnDirectInput8 is destroyed, before the HID list they live in is released.
 */
#include "VxnDirectInput8.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "CSystemUtilities.h"
#include "ImpDirectInput.h"
#include "VxnDIVirtualDevInfo.h"
#include "VxnDirectInputDeviceHID.h"
#include "WinRegistry.h"

namespace Vexilon {

// Head of a singly linked list that owns its records; new ones go in at the front, so it runs in
// reverse order of the HID list.
VxnDIHIDDevInfo* gVxnHIDDeviceList = nullptr;
// Must match the length of the list: it seeds the remaining count of EnumDevicesBySemantics and
// numbers the force-feedback driver GUIDs.
DWORD gVxnHIDDeviceCount = 0;
std::map<GUID, VxnDIVirtualDevInfo*> gVxnVirtualDeviceMap;
// Set as soon as a HID load is attempted, so the destructor releases the device list even when the
// load stopped half way. sHaveLoadedHIDDevices is set only after a full pass.
bool sHIDInitialised = false;
bool sHaveLoadedHIDDevices = false;
bool sHaveLoadedVirtualDevices = false;
bool gFFBAvailable = true;

namespace {

constexpr std::size_t kKeyPartLength = 31;  // a key part is cut to 31 characters
constexpr WORD kSystemMouseData3 = 0xFFFF;
constexpr WORD kSystemKeyboardData3 = 0xFFFE;

// The leading backslash counts towards the limit. Code that saves and code that loads must build a
// part through the same helper, or the cut names would not match.
template <typename... Values>
std::string KeyPart(const char* format, Values... values) {
  char part[128];
  std::snprintf(part, sizeof part, format, values...);
  return std::string(part).substr(0, kKeyPartLength);
}

void CopyName(char (&to)[kNameLength], const char* from) {
  std::strncpy(to, from, kNameLength - 1);
  to[kNameLength - 1] = '\0';
}

// The eight Data4 bytes stay zero, so these GUIDs differ only in Data2 and Data3.
GUID LayerGuid(WORD data2, WORD data3) { return GUID{kLayerGuidData1, data2, data3, {}}; }

// The record starts zeroed, so the usage fields stay 0 unless the caller sets them, as Initialise
// does. The driver GUID is a default that Initialise also replaces.
DIDEVICEINSTANCEA SystemInstance(const GUID& instance, const GUID& product, DWORD type, const char* name,
                                 const char* productName) {
  DIDEVICEINSTANCEA record{};
  record.dwSize = sizeof record;
  record.guidInstance = instance;
  record.guidProduct = product;
  record.dwDevType = type;
  CopyName(record.tszInstanceName, name);
  CopyName(record.tszProductName, productName);
  record.guidFFDriver = LayerGuid(0, 0);
  return record;
}

// HID numbers these usages in one run, X, Y, Z, Rx, Ry, Rz, Slider (0x30 to 0x36), so a range test
// is enough. Dial, wheel and hat switch come after it and are left out.
bool IsCalibratedAxis(const recElement& element) {
  return element.usagePage == kHIDPage_GenericDesktop && element.usage >= kHIDUsage_GD_X &&
         element.usage <= kHIDUsage_GD_Slider;
}

bool IsController(const VxnDIHIDDevInfo& record) {
  return record.mDevice->usage == kHIDUsage_GD_Joystick || record.mDevice->usage == kHIDUsage_GD_GamePad;
}

// Signed limits are stored as their 32-bit pattern: -5 becomes 0xFFFFFFFB, and LoadValue casts it
// back to -5.
void SaveElement(const std::string& key, const recElement& element) {
  const char* path = key.c_str();
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, "CalMin", static_cast<DWORD>(element.calMin));
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, "CalMax", static_cast<DWORD>(element.calMax));
  // An axis without a centre gets no centre values, and LoadAxisCalibrations makes the same test
  // before it reads them.
  if (element.hasCentre) {
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, "CalCentre", static_cast<DWORD>(element.calCentre));
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, "CalCentreMin", static_cast<DWORD>(element.calCentreMin));
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, path, "CalCentreMax", static_cast<DWORD>(element.calCentreMax));
  }
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, path, "CalIsCalibrated", element.calibrated);
}

// A missing value leaves the field as it was, so a partly written key overrides just the limits it
// holds.
void LoadValue(const char* path, const char* name, std::int32_t& field) {
  DWORD value = 0;
  if (Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, path, name, value)) field = static_cast<std::int32_t>(value);
}

// How many controllers of each vendor and product were numbered, by their
// instance GUID with Data3 0; a new device list numbers them afresh.
std::map<GUID, WORD> gInstanceCounts;

void ReleaseHIDRecords() {
  // Without this, a reload would number the first controller of a kind 2 instead of 1, and its new
  // GUID would no longer match its saved calibration or the stored selection.
  gInstanceCounts.clear();
  while (gVxnHIDDeviceList != nullptr) {
    // The link has to be read before the delete, since it lives in the record being freed.
    VxnDIHIDDevInfo* next = gVxnHIDDeviceList->mNext;
    delete gVxnHIDDeviceList;
    gVxnHIDDeviceList = next;
  }
  gVxnHIDDeviceCount = 0;
  sHaveLoadedHIDDevices = false;
}

bool Listed(const recDevice* device) {
  for (VxnDIHIDDevInfo* record = gVxnHIDDeviceList; record != nullptr; record = record->mNext) {
    if (record->mDevice == device) return true;
  }
  return false;
}

// The selected controller, read once.
struct SelectedController {
  bool read = false;
  bool have = false;
  GUID guid{};
};
SelectedController gSelected;

}  // namespace

GUID SystemMouseInstance() { return LayerGuid(1, kSystemMouseData3); }
GUID SystemKeyboardInstance() { return LayerGuid(1, kSystemKeyboardData3); }

// Looks at the first two fields only. Plain HID instances share Data1, so Data2 is what tells a
// virtual device from them.
bool IsVirtualDeviceGuid(const GUID& guid) { return guid.Data1 == kHIDGuidData1 && guid.Data2 == kVirtualGuidData2; }

// Returns a pointer into the shared list, or null when no record matches. The pointer is good
// until ReleaseHIDRecords runs.
VxnDIHIDDevInfo* FindHIDRecord(const GUID& instance) {
  for (VxnDIHIDDevInfo* record = gVxnHIDDeviceList; record != nullptr; record = record->mNext) {
    if (std::memcmp(&record->mInstance.guidInstance, &instance, sizeof instance) == 0) return record;
  }
  return nullptr;
}

// Includes the location, so two identical controllers on different ports get separate keys. Vendor
// 1234, product 5678 at location 9 gives "\1234-5678-9".
std::string CalibrationDevicePart(const VxnDIHIDDevInfo& record) {
  return KeyPart("\\%ld-%ld-%ld", static_cast<long>(record.mDevice->vendorID), static_cast<long>(record.mDevice->productID),
                 static_cast<long>(record.mDevice->locID));
}

std::string Calibration2DevicePart(const GUID& g) {
  return KeyPart("\\%08lx%04hx%04hx%02hhx%0hhx%02hhx%02hhx%02hhx%02hhx%02hhx%02hhx", static_cast<unsigned long>(g.Data1),
                 g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                 g.Data4[7]);
}

// The cookie is padded to eight hex digits: 0x1A gives "\0000001A".
std::string CalibrationElementPart(const recElement& element) {
  return KeyPart("\\%08lX", static_cast<unsigned long>(element.cookie));
}

VxnDIHIDDevInfo::~VxnDIHIDDevInfo() {
  // The interface was built with a pointer to this record, so it is released while the record is
  // still whole. The force-feedback device goes before the service it was created from.
  if (mInterface != nullptr) mInterface->Release();
  if (mFFDevice != nullptr) FFReleaseDevice(mFFDevice);
  FreeHIDObject(mService);
}

// Needs the record to be linked and counted already, because the driver GUID uses the current
// count: the first record gets 1.
HRESULT VxnDIHIDDevInfo::Initialise(recDevice* device) {
  mDevice = device;
  mForceFeedback = false;
  mHaveFFCapabilities = false;
  if (gFFBAvailable) {
    if (mService == nullptr) mService = AllocateHIDObjectFromRecDevice(device);
    // A device that cannot be opened for force feedback is listed without it.
    if (mService != nullptr && FFIsForceFeedback(mService) == FF_OK && FFCreateDevice(mService, &mFFDevice) == FF_OK) {
      mForceFeedback = true;
      // Failing to read the capabilities does not take force feedback away; it only leaves
      // mHaveFFCapabilities false.
      mHaveFFCapabilities = FFDeviceGetForceFeedbackCapabilities(mFFDevice, &mFFCapabilities) == FF_OK;
    }
  }
  GUID instance{kHIDGuidData1, kHIDGuidData2, 0, {}};
  for (int i = 0; i < 4; ++i) {
    // Spreads each ID over four bytes, highest first: vendor 0x1234 gives 00 00 12 34 in Data4[0]
    // to Data4[3], and the product fills the other four the same way.
    instance.Data4[i] = static_cast<std::uint8_t>(device->vendorID >> (24 - 8 * i));
    instance.Data4[4 + i] = static_cast<std::uint8_t>(device->productID >> (24 - 8 * i));
  }
  // The lookup happens while Data3 is still 0, so equal controllers share one counter: the first
  // becomes 1, the second 2. The number follows enumeration order, not the port.
  instance.Data3 = ++gInstanceCounts[instance];

  const bool joystickLike = device->usage == kHIDUsage_GD_Joystick || device->usage == kHIDUsage_GD_GamePad;
  // A usage that matches none of the tests below keeps this GUID as its product.
  GUID product = LayerGuid(0, 0);
  if (joystickLike) product = GUID_Joystick;
  if (device->usage == kHIDUsage_GD_Mouse) product = GUID_SysMouse;
  if (device->usage == kHIDUsage_GD_Keyboard) product = GUID_SysKeyboard;
  // Adding 0x10 turns the HID usage into the DirectInput 8 type: joystick 4 becomes 0x14, gamepad
  // 5 becomes 0x15.
  mInstance = SystemInstance(instance, product, DI8DEVTYPE_HID | (0x10 + device->usage), device->product, device->product);
  mInstance.guidFFDriver = LayerGuid(2, static_cast<WORD>(gVxnHIDDeviceCount));
  mInstance.wUsagePage = static_cast<WORD>(device->usagePage);
  mInstance.wUsage = static_cast<WORD>(device->usage);
  return DI_OK;
}

// Writes each axis under two keys, one named by vendor, product and location, the other by
// instance GUID. LoadAxisCalibrations reads back only the second.
void SaveAxisCalibrations(VxnDIHIDDevInfo* record) {
  const std::string device = kCalibrationsKey + CalibrationDevicePart(*record);
  const std::string device2 = kCalibrations2Key + Calibration2DevicePart(record->mInstance.guidInstance);
  for (recElement* element = HIDGetFirstDeviceElement(record->mDevice, kHIDElementTypeInput); element != nullptr;
       element = HIDGetNextDeviceElement(element, kHIDElementTypeInput)) {
    if (!IsCalibratedAxis(*element)) continue;
    SaveElement(device + CalibrationElementPart(*element), *element);
    SaveElement(device2 + CalibrationElementPart(*element), *element);
  }
  // Registry writes may be held in memory for a while; the flush forces them to disk before the
  // caller goes on to tear down the device list.
  RegFlushKey(HKEY_CURRENT_USER);
}

void LoadAxisCalibrations(VxnDIHIDDevInfo* record) {
  const std::string device2 = kCalibrations2Key + Calibration2DevicePart(record->mInstance.guidInstance);
  for (recElement* element = HIDGetFirstDeviceElement(record->mDevice, kHIDElementTypeInput); element != nullptr;
       element = HIDGetNextDeviceElement(element, kHIDElementTypeInput)) {
    if (!IsCalibratedAxis(*element)) continue;
    const std::string key = device2 + CalibrationElementPart(*element);
    LoadValue(key.c_str(), "CalMin", element->calMin);
    LoadValue(key.c_str(), "CalMax", element->calMax);
    if (element->hasCentre) {
      LoadValue(key.c_str(), "CalCentre", element->calCentre);
      LoadValue(key.c_str(), "CalCentreMin", element->calCentreMin);
      LoadValue(key.c_str(), "CalCentreMax", element->calCentreMax);
    }
    bool calibrated = false;
    if (Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), "CalIsCalibrated", calibrated)) {
      element->calibrated = calibrated;
      // A stored calibration turns automatic calibration off so that it is not overwritten by it;
      // a stored "not calibrated" turns it on. With no stored flag both fields keep their values.
      element->autoCalibrate = !calibrated;
    }
  }
}

// With no stored selection every device passes; with one, only the device with exactly that GUID
// does. The answer is cached, so a changed selection is seen only after ForgetSelectedController.
bool ShouldEnumerateDevice(const GUID& guid) {
  if (!gSelected.read) {
    gSelected.read = true;
    DWORD size = sizeof gSelected.guid;
    gSelected.have = Wyndle::GetRegistryData(HKEY_CURRENT_USER, kSelectedControllerKey, kSelectedControllerValue,
                                             &gSelected.guid, size) &&
                     size == sizeof gSelected.guid;
  }
  return !gSelected.have || std::memcmp(&guid, &gSelected.guid, sizeof guid) == 0;
}

void ForgetSelectedController() { gSelected = SelectedController{}; }

VxnDirectInput8::~VxnDirectInput8() {
  if (sHaveLoadedHIDDevices) {
    // The calibration values sit in the elements of the HID list, so they have to be saved before
    // that list is released below.
    for (VxnDIHIDDevInfo* record = gVxnHIDDeviceList; record != nullptr; record = record->mNext) SaveAxisCalibrations(record);
  }
  if (sHIDInitialised) {
    // The records describe the released list, so they go with it.
    ReleaseHIDRecords();
    HIDReleaseDeviceList();
    sHIDInitialised = false;
  }
}

// Cheap to call again: once a full pass is done it returns at the flag. On a system other than X
// it answers kResultNotImplemented, which LoadDevices turns into an empty success.
HRESULT VxnDirectInput8::CheckLoadHIDDevices() {
  if (!CSystemUtilities::IsRunningOnX()) return kResultNotImplemented;
  sHIDInitialised = true;
  if (sHaveLoadedHIDDevices) return DI_OK;
  const std::uint32_t pages[] = {kHIDPage_GenericDesktop, kHIDPage_GenericDesktop};
  const std::uint32_t usages[] = {kHIDUsage_GD_Joystick, kHIDUsage_GD_GamePad};
  // Finding no list is not an error. The loaded flag stays false, so the next call searches again.
  if (!HIDBuildMultiDeviceList(pages, usages, 2)) return DI_OK;
  for (recDevice* device = HIDGetFirstDevice(); device != nullptr; device = HIDGetNextDevice(device)) {
    // Keeps a device from getting a second record, which would list it twice and inflate the
    // count.
    if (Listed(device)) continue;
    auto* record = new (std::nothrow) VxnDIHIDDevInfo;
    if (record == nullptr) return kResultOutOfMemory;
    record->mNext = gVxnHIDDeviceList;
    gVxnHIDDeviceList = record;
    ++gVxnHIDDeviceCount;
    record->Initialise(device);
    // Must follow Initialise, which makes the instance GUID that names the calibration key.
    LoadAxisCalibrations(record);
  }
  sHaveLoadedHIDDevices = true;
  return DI_OK;
}

HRESULT VxnDirectInput8::LoadVirtualDevices() {
  if (sHaveLoadedVirtualDevices) return DI_OK;
  // Devices made before the first load (through ConfigureDevices) stay.
  sHaveLoadedVirtualDevices = true;
  CRegistryKey* key = Wyndle::GetRegistryKey(HKEY_CURRENT_USER, kVirtualDevicesKey);
  // The flag is already set, so a missing key means no virtual devices are read from the registry
  // later either.
  if (key == nullptr) return DI_OK;
  for (unsigned long i = 0; i < key->GetSubKeyCount(); ++i) {
    new VxnDIVirtualDevInfo(key->GetSubKeyByIndex(i)->GetName(), false);  // registers itself in the map
  }
  return DI_OK;
}

namespace {

// Loads the HID and virtual devices; false with the call's answer in
// result when the enumeration ends here.
bool LoadDevices(HRESULT& result) {
  result = VxnDirectInput8::CheckLoadHIDDevices();
  if (result == kResultNotImplemented) {
    // Having no HID support is reported as success with nothing to list, so callers must look at
    // the return value as well as at result.
    result = DI_OK;
    return false;
  }
  if (result != DI_OK) return false;
  // The return value can be dropped because each path of LoadVirtualDevices returns DI_OK.
  VxnDirectInput8::LoadVirtualDevices();
  return true;
}

}  // namespace

// Order of the offers: system mouse, system keyboard, HID controllers, virtual devices. A callback
// that returns 0 ends the run, and the call still answers DI_OK.
HRESULT VxnDirectInput8::EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* reference,
                                     DWORD flags) {
  const bool onX = CSystemUtilities::IsRunningOnX();
  if (onX) {
    HRESULT result = DI_OK;
    if (!LoadDevices(result) && result != DI_OK) return result;
  }
  if (deviceClass == DI8DEVCLASS_DEVICE || deviceClass > DI8DEVCLASS_GAMECTRL) return kResultInvalidArgument;
  const bool all = deviceClass == DI8DEVCLASS_ALL;
  const bool controllers = onX && (all || deviceClass == DI8DEVCLASS_GAMECTRL);
  const bool hidden = (flags & DIEDFL_INCLUDEHIDDEN) != 0;
  // The system mouse and keyboard have no force feedback, so that flag drops them. They are not
  // checked against the selected controller, which hides only controllers and virtual devices.
  if ((flags & DIEDFL_FORCEFEEDBACK) == 0 && callback != nullptr) {
    if (all || deviceClass == DI8DEVCLASS_POINTER) {
      const auto mouse = SystemInstance(SystemMouseInstance(), GUID_SysMouse, DI8DEVTYPE_MOUSE_SYSTEM, "System Mouse", "Mouse");
      if (callback(&mouse, reference) == 0) return DI_OK;
    }
    if (all || deviceClass == DI8DEVCLASS_KEYBOARD) {
      const auto keyboard =
          SystemInstance(SystemKeyboardInstance(), GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD_SYSTEM, "QWERTY", "Keyboard");
      if (callback(&keyboard, reference) == 0) return DI_OK;
    }
  }
  if (!controllers || callback == nullptr) return DI_OK;
  for (VxnDIHIDDevInfo* record = gVxnHIDDeviceList; record != nullptr; record = record->mNext) {
    if (!IsController(*record)) continue;
    if ((flags & DIEDFL_FORCEFEEDBACK) != 0 && !record->mForceFeedback) continue;
    if (!hidden && !ShouldEnumerateDevice(record->mInstance.guidInstance)) continue;
    if (callback(&record->mInstance, reference) == 0) return DI_OK;
  }
  for (const auto& [guid, device] : gVxnVirtualDeviceMap) {
    // Only virtual devices need this test, since they depend on other devices; a HID record comes
    // from a device found in the HID list.
    if ((flags & DIEDFL_ATTACHEDONLY) != 0 && !device->IsAttached()) continue;
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof instance;
    device->GetDeviceInfo(&instance);
    if (!hidden && !ShouldEnumerateDevice(instance.guidInstance)) continue;
    if (callback(&instance, reference) == 0) return DI_OK;
  }
  return DI_OK;
}

namespace {

// One action without DIA_APPNOMAP is enough. A null format or action array counts as nothing to
// map, so no device is offered.
bool HasMappableAction(const DIACTIONFORMATA* format) {
  if (format == nullptr || format->rgoAction == nullptr) return false;
  for (DWORD i = 0; i < format->dwNumActions; ++i) {
    if ((format->rgoAction[i].dwFlags & DIA_APPNOMAP) == 0) return true;
  }
  return false;
}

// Whether the device part's "CurrentUser" is the user and the user's key exists.
bool MappedForUser(const std::string& devicePart, const char* user) {
  const std::string deviceKey = kActionMapsKey + devicePart;
  CString current;
  if (!Wyndle::GetRegistryString(HKEY_CURRENT_USER, deviceKey.c_str(), "CurrentUser", current)) return false;
  if (std::strcmp(current.GetNarrow(), user) != 0) return false;
  HKEY key = nullptr;
  // Opened only to see whether it exists. "CurrentUser" alone does not prove that a map was saved
  // for that user.
  if (RegOpenKeyA(HKEY_CURRENT_USER, ActionMapUserKey(deviceKey, user).c_str(), &key) != 0) return false;
  RegCloseKey(key);
  return true;
}

// The offer flags of a device, or 0 when it is not offered.
DWORD OfferFlags(bool askedThisUser, bool mapped, bool mappable) {
  if (!mappable) return 0;
  if (mapped) return DIEDBS_MAPPEDPRI1 | DIEDBS_RECENTDEVICE;
  if (!askedThisUser) return DIEDBS_MAPPEDPRI2 | DIEDBS_NEWDEVICE;
  return 0;
}

}  // namespace

HRESULT VxnDirectInput8::EnumDevicesBySemantics(const char* user, DIACTIONFORMATA* format,
                                                LPDIENUMDEVICESBYSEMANTICSCBA callback, void* reference, DWORD flags) {
  if (!CSystemUtilities::IsRunningOnX()) return DI_OK;
  HRESULT result = DI_OK;
  if (!LoadDevices(result)) return result;
  if (callback == nullptr) return DI_OK;
  // Counts down over both stores, and devices that are skipped are subtracted too. With two HID
  // records and one virtual device, the first callback sees 2 and the last sees 0.
  DWORD remaining = static_cast<DWORD>(gVxnVirtualDeviceMap.size()) + gVxnHIDDeviceCount;
  const bool askedThisUser = user != nullptr && (flags & DIEDBSFL_THISUSER) != 0;
  const bool mappable = HasMappableAction(format);
  const bool hidden = (flags & DIEDFL_INCLUDEHIDDEN) != 0;
  // Offers one device; true when the enumeration ends.
  auto offer = [&](const DIDEVICEINSTANCEA& instance, const std::string& devicePart, auto makeDevice) {
    --remaining;
    if (!hidden && !ShouldEnumerateDevice(instance.guidInstance)) return false;
    // The order of the test matters: askedThisUser is true only for a non-null user, so
    // MappedForUser never compares against null.
    const bool mapped = askedThisUser && MappedForUser(devicePart, user);
    const DWORD offerFlags = OfferFlags(askedThisUser, mapped, mappable);
    if (offerFlags == 0) return false;
    // The device object is made only once the device is sure to be offered, so skipped devices
    // cost nothing.
    IDirectInputDevice8A* device = makeDevice();
    const BOOL answer = callback(&instance, device, offerFlags, remaining, reference);
    // A device mapped for the user ends the enumeration whatever the callback answers, so at most
    // one such device is offered.
    return answer == 0 || mapped;
  };
  for (VxnDIHIDDevInfo* record = gVxnHIDDeviceList; record != nullptr; record = record->mNext) {
    // HID devices are offered only for the racing genre; the virtual devices further down have no
    // such condition.
    const bool considered = format != nullptr && format->dwGenre == DIVIRTUAL_DRIVING_RACE &&
                            record->mDevice->usage != kHIDUsage_GD_Mouse && record->mDevice->usage != kHIDUsage_GD_Keyboard;
    if (!considered) {
      --remaining;
      continue;
    }
    // Unlike the calibration key this leaves out the location, so identical controllers share one
    // action map.
    const std::string part = KeyPart("\\%ld-%ld", static_cast<long>(record->mDevice->vendorID),
                                     static_cast<long>(record->mDevice->productID));
    auto make = [record] {
      // Made on the first offer and then kept by the record, so later enumerations hand out the
      // same object. The record's destructor releases it.
      if (record->mInterface == nullptr) {
        record->mInterface = new ImpDirectInputDevice8A(record->mInstance.guidProduct, record);
        record->mInterface->AddRef();
      }
      return static_cast<IDirectInputDevice8A*>(record->mInterface);
    };
    if (offer(record->mInstance, part, make)) return DI_OK;
  }
  for (const auto& entry : gVxnVirtualDeviceMap) {
    const GUID guid = entry.first;
    VxnDIVirtualDevInfo* definition = entry.second;
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof instance;
    definition->GetDeviceInfo(&instance);
    if (!definition->IsAttached()) {
      --remaining;
      continue;
    }
    const std::string part = VirtualDevicePart(guid);
    // The enumerator keeps no reference to the device it offers.
    std::unique_ptr<ImpDirectInputDevice8A> device;
    auto make = [&device, guid] {
      device = std::make_unique<ImpDirectInputDevice8A>(guid, nullptr);
      return static_cast<IDirectInputDevice8A*>(device.get());
    };
    if (offer(instance, part, make)) return DI_OK;
  }
  return DI_OK;
}

// Only virtual devices are really checked; any other GUID is reported as attached, known or not. A
// virtual GUID that is not in the map is DI_NOTATTACHED.
HRESULT VxnDirectInput8::GetDeviceStatus(const GUID& guid) {
  if (!IsVirtualDeviceGuid(guid)) return DI_OK;
  const auto found = gVxnVirtualDeviceMap.find(guid);
  return found != gVxnVirtualDeviceMap.end() && found->second->IsAttached() ? DI_OK : DI_NOTATTACHED;
}

namespace {

constexpr DWORD kCommandNewVirtualDevice = 0x10000;
constexpr DWORD kCommandMirrorDevice = 0x20000;
constexpr DWORD kCommandExport = 0x40000;

struct MirrorRequest {
  char name[kNameLength];
  IDirectInputDevice8A* device;
};

// The caller may pass null when it does not want the description. The size is set here, so the
// caller need not fill it in.
HRESULT Describe(VxnDIVirtualDevInfo* definition, void* reference) {
  if (reference == nullptr) return DI_OK;
  auto* instance = static_cast<DIDEVICEINSTANCEA*>(reference);
  instance->dwSize = sizeof(DIDEVICEINSTANCEA);
  return definition->GetDeviceInfo(instance);
}

}  // namespace

// Here flags is a command number, not a set of bits: two commands combined match no case and give
// kResultNotImplemented. What parameters points to depends on the command, and the callback is not
// used.
HRESULT VxnDirectInput8::ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, void* parameters, DWORD flags,
                                          void* reference) {
  switch (flags) {
    case kCommandNewVirtualDevice: {
      if (parameters == nullptr) return kResultInvalidArgument;
      auto* definition = new VxnDIVirtualDevInfo(CString(static_cast<const char*>(parameters)), true);
      return Describe(definition, reference);
    }
    case kCommandMirrorDevice: {
      const auto* request = static_cast<const MirrorRequest*>(parameters);
      if (request == nullptr || request->device == nullptr) return kResultInvalidArgument;
      // The name field may fill its array with no terminator, so the length is bounded before the
      // string is built.
      const std::string name(request->name, strnlen(request->name, kNameLength));
      auto* definition = new VxnDIVirtualDevInfo(CString(name.c_str()), request->device);
      return Describe(definition, reference);
    }
    case kCommandExport:
      return ExportVirtualDevices();
    default:
      return kResultNotImplemented;
  }
}

HRESULT VxnDirectInput8::ExportVirtualDevices() { return ExportVirtualDeviceFiles(); }

}  // namespace Vexilon
