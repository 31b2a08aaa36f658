/*
 * Builds a virtual joystick out of axes, buttons and hats that belong to real controllers. A
 * definition holds mappings keyed by their offset in a DIJOYSTATE; they come from the registry,
 * from mirroring an existing device or from property calls. Create or SetMapping opens the
 * physical devices, after which Poll reads their states, copies the mapped values into the virtual
 * state and queues data for the polling device. The counters of axes, buttons, sliders and hats
 * feed both the slot choice and the capabilities, so they must change with the mappings.
 */
#include "VxnDIVirtualDevInfo.h"

#include <cstdio>
#include <cstring>

#include "CRegistry.h"
#include "HIDUtilities.h"
#include "ImpDirectInput.h"
#include "VxnDirectInput8.h"
#include "VxnDirectInputDeviceHID.h"
#include "WinKernel.h"
#include "WinRegistry.h"

namespace Vexilon {

namespace {

// Six axes, two sliders and four hats of four bytes each come first in DIJOYSTATE, 12 * 4 = 48,
// and the 32 button bytes follow at 48 to 79.
constexpr DWORD kButtonsOffset = 48;
constexpr DWORD kStateSize = sizeof(DIJOYSTATE);
constexpr DWORD kMaxButtons = 32;

bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A value's width in the state: a word below the buttons, a byte for them.
DWORD WidthAt(DWORD offset) { return offset < kButtonsOffset ? 4 : 1; }

// A word must be aligned and end before the buttons: 44 fits, 46 does not. A button byte only has
// to lie inside the state, so 79 fits and 80 does not.
bool FitsState(DWORD offset) {
  return offset < kButtonsOffset ? offset % 4 == 0 && offset + 4 <= kButtonsOffset : offset < kStateSize;
}

DWORD ReadState(const DIJOYSTATE& state, DWORD offset) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&state);
  if (WidthAt(offset) == 1) return bytes[offset];
  DWORD value = 0;
  std::memcpy(&value, bytes + offset, 4);
  return value;
}

void WriteState(DIJOYSTATE& state, DWORD offset, DWORD value) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&state);
  if (WidthAt(offset) == 1) {
    bytes[offset] = static_cast<std::uint8_t>(value);
  } else {
    std::memcpy(bytes + offset, &value, 4);
  }
}

const GUID& ObjectGuid(WORD page, WORD usage) {
  static const GUID* const kAxes[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis,
                                      &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider};
  if (page == kHIDPage_KeyboardOrKeypad) return GUID_Key;
  if (page == kHIDPage_Button) return GUID_Button;
  // The usages from X to Slider are consecutive, so the distance from X indexes the table: Rz is
  // 0x35 - 0x30 = 5, giving GUID_RzAxis.
  if (page == kHIDPage_GenericDesktop && usage >= kHIDUsage_GD_X && usage <= kHIDUsage_GD_Slider)
    return *kAxes[usage - kHIDUsage_GD_X];
  if (page == kHIDPage_GenericDesktop && usage == kHIDUsage_GD_Hatswitch) return GUID_POV;
  return GUID_Unknown;
}

void CopyText(char* to, std::size_t size, const char* from) {
  const std::size_t length = strnlen(from, size - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

CRegistryKey* MakePath(CRegistryKey* root, std::initializer_list<const char*> names) {
  CRegistryKey* key = root;
  for (const char* name : names) {
    CRegistryKey* next = key->GetSubKey(CString(name));
    key = next != nullptr ? next : key->CreateSubKey(CString(name));
    if (key == nullptr) return nullptr;
  }
  return key;
}

}  // namespace

std::string VirtualDevicePart(const GUID& g) {
  char part[64];
  std::snprintf(part, sizeof part, "\\%lx%hx%hx%hhx%hhx%hhx%hhx%hhx%hhx%hhx%hhx", static_cast<unsigned long>(g.Data1),
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return part;
}

// A new definition starts empty; otherwise the mappings are read from the key under the given
// name, and a missing key also leaves it empty. Devices are not opened here but in Create.
VxnDIVirtualDevInfo::VxnDIVirtualDevInfo(const CString& name, bool isNew) {
  MakeIdentity(name);
  if (!isNew) {
    const std::string path = std::string(kVirtualDevicesKey) + "\\" + name.GetNarrow();
    if (CRegistryKey* key = Wyndle::GetRegistryKey(HKEY_CURRENT_USER, path.c_str())) ReadFromRegistry(key);
  }
  // Registered last, because FillCapabilities copies the counters that reading has just raised.
  Register();
}

VxnDIVirtualDevInfo::VxnDIVirtualDevInfo(const CString& name, IDirectInputDevice8A* device) {
  MakeIdentity(name);
  MirrorPair pair{this, device};
  device->EnumObjects(EnumDeviceObjectsCallback, &pair, DIDFT_ALL);
  Register();
}

// Adds one object of the mirrored device to the definition through its property calls: an empty
// mapping is put at the placeholder offset, described, then moved by SetMapping to the slot its
// usage demands.
BOOL EnumDeviceObjectsCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
  VxnDIVirtualDevInfo* definition = static_cast<MirrorPair*>(context)->definition;
  IDirectInputDevice8A* device = static_cast<MirrorPair*>(context)->device;
  DIPROPHEADER newMapping{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), kUninitialisedMappingOffset, DIPH_BYOFFSET};
  definition->SetProperty(kPropertyNewMapping, &newMapping);
  DIPROPELEMENTINFO info{};
  info.diph = {sizeof info, sizeof(DIPROPHEADER), object->dwType, DIPH_BYID};
  device->GetProperty(kPropertyElementInfo, &info.diph);
  DIPROPMAPPING mapping{};
  mapping.diph = {sizeof mapping, sizeof(DIPROPHEADER), object->dwOfs, DIPH_BYOFFSET};
  // If the source is itself virtual, its own mapping is copied, so the new definition points at
  // the real controller behind it; OpenPhysicalDevice refuses a virtual one.
  if (info.isVirtual != 0) {
    device->GetProperty(kPropertyMapping, &mapping.diph);
  } else {
    mapping.virtualUsagePage = object->wUsagePage;
    mapping.virtualUsage = object->wUsage;
    mapping.physicalDevice = info.deviceInstance;
    mapping.physicalObjectOffset = object->dwOfs;
    mapping.physicalObjectID = object->dwType;
    CopyText(mapping.name, sizeof mapping.name, object->tszName);
  }
  // The record still names the object's offset in the source device, so it is turned to the
  // placeholder before the definition gets it.
  mapping.diph.dwObj = kUninitialisedMappingOffset;
  mapping.diph.dwHow = DIPH_BYOFFSET;
  definition->SetProperty(kPropertyMapping, &mapping.diph);
  return 1;
}

VxnDIVirtualDevInfo::~VxnDIVirtualDevInfo() {
  // Gives back the references OpenPhysicalDevice took. The global map is not touched here, so its
  // entry must already be gone.
  for (auto& [guid, device] : mPhysicalDevices) device->Release();
}

// A deleted definition lives on until its last user leaves: with two users the first call keeps it
// and the second destroys it. The caller must not use the pointer afterwards.
void VxnDIVirtualDevInfo::RemoveUser() {
  if (--mUsers == 0 && mDeleted) delete this;
}

// The GUID is derived from the name: its hash fills the last four bytes, and Data3 counts up until
// no registered definition has the same GUID. A second definition with an equal hash thus gets
// Data3 = 1. A later rename leaves the GUID as it is.
void VxnDIVirtualDevInfo::MakeIdentity(const CString& name) {
  mName = name;
  mGuid = GUID{kHIDGuidData1, kVirtualGuidData2, 0, {}};
  const auto hash = static_cast<std::uint32_t>(name.GetHash());
  std::memcpy(&mGuid.Data4[4], &hash, sizeof hash);
  while (gVxnVirtualDeviceMap.count(mGuid) != 0) ++mGuid.Data3;
}

void VxnDIVirtualDevInfo::Register() {
  gVxnVirtualDeviceMap[mGuid] = this;
  FillCapabilities();
}

void VxnDIVirtualDevInfo::ReadFromRegistry(CRegistryKey* key) {
  if (CRegistryKey* mappings = key->GetSubKey(CString("Mappings"))) {
    for (unsigned long i = 0; i < mappings->GetSubKeyCount(); ++i) {
      const CRegistryKey* entry = mappings->GetSubKeyByIndex(i);
      auto mapping = std::make_unique<VxnDIVirtualToPhysicalMapping>();
      mapping->mName = entry->GetName();
      mapping->mVirtualUsagePage = static_cast<WORD>(entry->GetInteger(CString("VirtualObjectUsagePage"), 0));
      mapping->mVirtualUsage = static_cast<WORD>(entry->GetInteger(CString("VirtualObjectUsage"), 0));
      unsigned long size = 0;
      const void* guid = entry->GetBinary(CString("PhysicalDevice"), size);
      if (guid != nullptr && size == sizeof(GUID)) std::memcpy(&mapping->mPhysicalDevice, guid, sizeof(GUID));
      mapping->mPhysicalObjectOffset = static_cast<DWORD>(entry->GetInteger(CString("PhysicalObjectOffset"), 0));
      mapping->mPhysicalObjectID = static_cast<DWORD>(entry->GetInteger(CString("PhysicalObjectID"), 0));
      // A mapping that would reach outside either state is refused.
      if (!AssignVirtualSlot(*mapping)) continue;
      // Two entries can claim one slot, such as two for button 1 at offset 48. The later one wins,
      // and releasing the earlier brings mButtons back from 2 to 1.
      if (auto old = TakeMapping(mapping->mVirtualObjectOffset)) ReleaseSlot(*old);
      mMappings[mapping->mVirtualObjectOffset] = std::move(mapping);
    }
  }
  if (CRegistryKey* devices = key->GetSubKey(CString("PhysicalDevices"))) {
    for (unsigned long i = 0; i < devices->GetValueCount(); ++i) {
      unsigned long size = 0;
      const void* guid = devices->GetBinaryByIndex(i, size);
      if (guid == nullptr || size != sizeof(GUID)) continue;
      GUID value{};
      std::memcpy(&value, guid, sizeof value);
      mPhysicalNames[devices->GetValueNameByIndex(i)] = value;
    }
  }
}

// Turns usage page and usage into an offset and an object id and counts the object. A refusal
// returns false before a counter or the mapping is changed. The id carries the DirectInput type
// bits in its low byte and a number above it.
bool VxnDIVirtualDevInfo::AssignVirtualSlot(VxnDIVirtualToPhysicalMapping& mapping) {
  const DWORD page = mapping.mVirtualUsagePage;
  const DWORD usage = mapping.mVirtualUsage;
  DWORD offset = kUninitialisedMappingOffset;
  DWORD id = 0;
  if (page == kHIDPage_Button && usage >= 1 && usage <= kMaxButtons) {
    // Button 3 lands at 47 + 3 = 50, with id 2 * 256 + 12 = 524.
    offset = 47 + usage;
    id = (usage - 1) * 256 + 12;
  } else if (page == kHIDPage_GenericDesktop && usage >= kHIDUsage_GD_X && usage < kHIDUsage_GD_Slider) {
    // X gets offset 0 and Rz 4 * 5 = 20, with id 53 * 256 + 3 = 13571.
    offset = 4 * (usage - kHIDUsage_GD_X);
    id = usage * 256 + 3;
  } else if (page == kHIDPage_GenericDesktop && usage == kHIDUsage_GD_Slider) {
    // Sliders share one usage, so the count so far picks the place: 24 for the first, 28 for the
    // second. Hats do the same from 32.
    offset = 24 + 4 * mSliders;
    id = usage * 256 + 3;
  } else if (page == kHIDPage_GenericDesktop && usage == kHIDUsage_GD_Hatswitch) {
    offset = 32 + 4 * mHats;
    id = usage * 256 + 16;
  }
  // Both ends must lie inside the joystick state and have the same width.
  const DWORD physical = mapping.mPhysicalObjectOffset;
  if (offset == kUninitialisedMappingOffset || !FitsState(offset) || !FitsState(physical) ||
      WidthAt(offset) != WidthAt(physical))
    return false;
  mapping.mVirtualObjectOffset = offset;
  mapping.mVirtualObjectID = id;
  if (page == kHIDPage_Button) ++mButtons;
  // A slider is counted twice, as an axis and as a slider; a hat's usage lies above Slider and so
  // is not an axis.
  if (page == kHIDPage_GenericDesktop && usage <= kHIDUsage_GD_Slider) ++mAxes;
  if (usage == kHIDUsage_GD_Slider && page == kHIDPage_GenericDesktop) ++mSliders;
  if (usage == kHIDUsage_GD_Hatswitch && page == kHIDPage_GenericDesktop) ++mHats;
  return true;
}

// Undoes the counting of AssignVirtualSlot from the mapping's page and usage, so it must run
// before these fields are overwritten. A mapping without a slot was not counted and is passed
// over.
void VxnDIVirtualDevInfo::ReleaseSlot(const VxnDIVirtualToPhysicalMapping& mapping) {
  if (!mapping.IsAssigned()) return;
  const DWORD page = mapping.mVirtualUsagePage;
  const DWORD usage = mapping.mVirtualUsage;
  const auto lower = [](DWORD& count) {
    // Stops at zero, as an unsigned count would otherwise wrap to a huge number.
    if (count > 0) --count;
  };
  if (page == kHIDPage_Button) lower(mButtons);
  if (page != kHIDPage_GenericDesktop) return;
  if (usage <= kHIDUsage_GD_Slider) lower(mAxes);
  if (usage == kHIDUsage_GD_Slider) lower(mSliders);
  if (usage == kHIDUsage_GD_Hatswitch) lower(mHats);
}

void VxnDIVirtualDevInfo::FillCapabilities() {
  // Kept across the reset, because it is learned only when a physical device is opened and cannot
  // be rebuilt from the counters.
  const DWORD forceFeedback = mCapabilities.dwFlags & DIDC_FORCEFEEDBACK;
  mCapabilities = DIDEVCAPS{};
  mCapabilities.dwSize = sizeof mCapabilities;
  mCapabilities.dwFlags = DIDC_ATTACHED | DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT | forceFeedback;
  mCapabilities.dwDevType = DI8DEVTYPE_HID | 0x14;
  mCapabilities.dwAxes = mAxes;
  mCapabilities.dwButtons = mButtons;
  mCapabilities.dwPOVs = mHats;
}

bool VxnDIVirtualDevInfo::OpenPhysicalDevice(VxnDIVirtualToPhysicalMapping& mapping) {
  // A virtual device is never the physical end of a mapping: that would
  // open devices over each other without end.
  if (IsVirtualDeviceGuid(mapping.mPhysicalDevice)) return false;
  const auto open = mPhysicalDevices.find(mapping.mPhysicalDevice);
  if (open != mPhysicalDevices.end()) {
    mapping.mDevice = open->second;
    return true;
  }
  auto* device = new ImpDirectInputDevice8A(mapping.mPhysicalDevice, nullptr);
  device->AddRef();
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  if (device->GetCapabilities(&caps) == DI_OK) mCapabilities.dwFlags |= caps.dwFlags & DIDC_FORCEFEEDBACK;
  // Gives the device the DIJOYSTATE layout, which Poll's buffers and the mapped offsets rely on.
  device->SetDataFormat(&c_dfDIJoystick);
  mPhysicalDevices[mapping.mPhysicalDevice] = device;
  mPhysicalStates[mapping.mPhysicalDevice] = std::make_unique<DIJOYSTATE>();
  mapping.mDevice = device;
  return true;
}

// Opens the controllers of mappings read from the registry, once only. SetMapping opens its own,
// so later mappings do not need this.
void VxnDIVirtualDevInfo::Create() {
  if (mCreated) return;
  mCreated = true;
  for (auto& [offset, mapping] : mMappings) OpenPhysicalDevice(*mapping);
  FillCapabilities();
}

bool VxnDIVirtualDevInfo::IsAttached() const {
  for (const auto& [offset, mapping] : mMappings) {
    if (FindHIDRecord(mapping->mPhysicalDevice) == nullptr) return false;
  }
  return true;
}

HRESULT VxnDIVirtualDevInfo::Acquire() {
  for (auto& [guid, device] : mPhysicalDevices) {
    const HRESULT result = device->Acquire();
    // Stops at the first failure and leaves the devices before it acquired. A positive result is
    // no failure.
    if (result < 0) return result;
  }
  return DI_OK;
}

HRESULT VxnDIVirtualDevInfo::Unacquire() {
  for (auto& [guid, device] : mPhysicalDevices) device->Unacquire();
  return DI_OK;
}

HRESULT VxnDIVirtualDevInfo::Poll(VxnDirectInputDevice* device) {
  for (auto& [guid, physical] : mPhysicalDevices) {
    physical->Poll();
    const HRESULT result = physical->GetDeviceState(kStateSize, mPhysicalStates[guid].get());
    // Returning here leaves mCurrent and mPrevious as they were, so one unreadable device stops
    // the whole update.
    if (result != DI_OK) return result;
  }
  // The old state must be saved before the clear, as changes are found by comparing with it.
  // Clearing makes unmapped objects read zero.
  mPrevious = mCurrent;
  mCurrent = DIJOYSTATE{};
  for (const auto& [offset, mapping] : mMappings) {
    const auto state = mPhysicalStates.find(mapping->mPhysicalDevice);
    if (state == mPhysicalStates.end() || !mapping->IsAssigned()) continue;
    const DWORD value = ReadState(*state->second, mapping->mPhysicalObjectOffset);
    WriteState(mCurrent, offset, value);
    // Only changes are queued, and only if the device buffers: a button at 48 going from 0 to 128
    // queues offset 48 with value 128. With an action map the loop below queues instead.
    if (mActionFormat == nullptr && device->GetBufferSize() != 0 && value != ReadState(mPrevious, offset))
      device->PushDeviceData(offset, value, 0);
  }
  if (mActionFormat == nullptr) return DI_OK;
  for (const DIACTIONA& action : mActions) {
    if ((action.dwFlags & DIA_APPNOMAP) != 0) continue;
    for (const auto& [offset, mapping] : mMappings) {
      if (mapping->mVirtualObjectID != action.dwObjID) continue;
      device->PushDeviceData(offset, ReadState(mCurrent, offset), action.uAppData);
      break;
    }
  }
  return DI_OK;
}

HRESULT VxnDIVirtualDevInfo::GetDeviceInfo(DIDEVICEINSTANCEA* instance) const {
  if (instance == nullptr || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return kResultInvalidArgument;
  *instance = DIDEVICEINSTANCEA{};
  instance->dwSize = sizeof(DIDEVICEINSTANCEA);
  instance->guidInstance = mGuid;
  instance->guidProduct = GUID_Joystick;
  instance->dwDevType = DI8DEVTYPE_HID | 0x14;
  mName.GetNarrowInBuffer(instance->tszInstanceName, kNameLength);
  mName.GetNarrowInBuffer(instance->tszProductName, kNameLength);
  instance->guidFFDriver = GUID{kLayerGuidData1, 2, mGuid.Data3, {}};
  instance->wUsagePage = kHIDPage_GenericDesktop;
  instance->wUsage = kHIDUsage_GD_Joystick;
  return DI_OK;
}

HRESULT VxnDIVirtualDevInfo::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference, DWORD flags) const {
  if (callback == nullptr) return kResultInvalidArgument;
  // The callback must not add or remove mappings of this definition, because the loop is walking
  // over them.
  for (const auto& [offset, mapping] : mMappings) {
    DIDEVICEOBJECTINSTANCEA object{};
    object.dwSize = sizeof object;
    object.guidType = ObjectGuid(mapping->mVirtualUsagePage, mapping->mVirtualUsage);
    object.dwOfs = offset;
    object.dwType = mapping->mVirtualObjectID;
    object.wUsagePage = mapping->mVirtualUsagePage;
    object.wUsage = mapping->mVirtualUsage;
    mapping->mName.GetNarrowInBuffer(object.tszName, kNameLength);
    // The id is tested against the type flags: for a button with id 524, 524 & 3 is 0, so a
    // request for axes passes it by.
    bool offered = flags == DIDFT_ALL || (flags & object.dwType) != 0;
    if ((flags & DIDFT_FFACTUATOR) != 0 && offset != 0) offered = false;
    if (offered && callback(&object, reference) == 0) break;
  }
  return DI_OK;
}

// Passes ownership to the caller and leaves the counters alone, so a caller dropping the mapping
// also has to call ReleaseSlot.
std::unique_ptr<VxnDIVirtualToPhysicalMapping> VxnDIVirtualDevInfo::TakeMapping(DWORD offset) {
  const auto found = mMappings.find(offset);
  if (found == mMappings.end()) return nullptr;
  std::unique_ptr<VxnDIVirtualToPhysicalMapping> mapping = std::move(found->second);
  mMappings.erase(found);
  return mapping;
}

// Call it after the mapping has left mMappings, or that mapping would itself count as a use. The
// guid must not refer to the key inside mPhysicalDevices, as it is still read after that entry is
// erased.
void VxnDIVirtualDevInfo::DropUnusedPhysicalDevice(const GUID& guid) {
  for (const auto& [offset, mapping] : mMappings) {
    if (mapping->IsAssigned() && Same(mapping->mPhysicalDevice, guid)) return;
  }
  if (const auto open = mPhysicalDevices.find(guid); open != mPhysicalDevices.end()) {
    open->second->Release();
    mPhysicalDevices.erase(open);
  }
  mPhysicalStates.erase(guid);
  std::erase_if(mPhysicalNames, [&guid](const auto& entry) { return Same(entry.second, guid); });
}

// The offset in the record only says which mapping is edited; the final place follows from the
// usage, so button 2 described at the placeholder ends up at 47 + 2 = 49.
HRESULT VxnDIVirtualDevInfo::SetMapping(const DIPROPHEADER* record) {
  if (record->dwHow != DIPH_BYOFFSET || record->dwSize < sizeof(DIPROPMAPPING)) return kResultInvalidArgument;
  const auto& description = *reinterpret_cast<const DIPROPMAPPING*>(record);
  std::unique_ptr<VxnDIVirtualToPhysicalMapping> mapping = TakeMapping(record->dwObj);
  if (mapping == nullptr) mapping = std::make_unique<VxnDIVirtualToPhysicalMapping>();
  if (mapping->IsAssigned()) {
    // Done with the old usage and device still in place, since both calls depend on them.
    ReleaseSlot(*mapping);
    DropUnusedPhysicalDevice(mapping->mPhysicalDevice);
  }
  mapping->mName = CString(description.name, static_cast<long>(strnlen(description.name, kNameLength)));
  mapping->mVirtualUsagePage = description.virtualUsagePage;
  mapping->mVirtualUsage = description.virtualUsage;
  mapping->mPhysicalDevice = description.physicalDevice;
  mapping->mPhysicalObjectOffset = description.physicalObjectOffset;
  mapping->mPhysicalObjectID = description.physicalObjectID;
  mapping->mVirtualObjectOffset = kUninitialisedMappingOffset;
  mapping->mDevice = nullptr;
  if (!AssignVirtualSlot(*mapping)) return kResultInvalidArgument;
  if (OpenPhysicalDevice(*mapping)) {
    DIPROPHIDDEVICE hid{};
    hid.diph = {sizeof hid, sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    if (mapping->mDevice->GetProperty(kPropertyHIDDevice, &hid.diph) == DI_OK && hid.device != nullptr)
      mPhysicalNames[CString(static_cast<const recDevice*>(hid.device)->product)] = mapping->mPhysicalDevice;
  }
  if (auto old = TakeMapping(mapping->mVirtualObjectOffset)) ReleaseSlot(*old);
  mMappings[mapping->mVirtualObjectOffset] = std::move(mapping);
  FillCapabilities();
  return DI_OK;
}

VxnDIVirtualToPhysicalMapping* VxnDIVirtualDevInfo::FindMapping(const DIPROPHEADER& record) {
  for (const auto& [offset, mapping] : mMappings) {
    if (record.dwHow == DIPH_BYOFFSET && offset == record.dwObj) return mapping.get();
    if (record.dwHow == DIPH_BYID && mapping->mVirtualObjectID == record.dwObj) return mapping.get();
  }
  return nullptr;
}

// Works in three steps. Properties of the definition are handled by number; others for the whole
// device go to the open controllers in turn until one fails; those for one object go to the
// controller behind it, with the object renumbered.
HRESULT VxnDIVirtualDevInfo::SetProperty(PropertyKey property, const DIPROPHEADER* record) {
  if (record == nullptr || record->dwSize < sizeof(DIPROPHEADER)) return kResultInvalidArgument;
  switch (PropertyNumber(property)) {
    case kPropertyRename: {
      if (record->dwSize <= sizeof(DIPROPHEADER)) return kResultInvalidArgument;
      const auto* text = reinterpret_cast<const char*>(record) + sizeof(DIPROPHEADER);
      // The text needs no terminator, because its length is bounded by the record: with a 16-byte
      // header, dwSize 20 allows 4 characters.
      mName = CString(text, static_cast<long>(strnlen(text, record->dwSize - sizeof(DIPROPHEADER))));
      return DI_OK;
    }
    case kPropertyNewMapping:
      if (auto old = TakeMapping(kUninitialisedMappingOffset)) ReleaseSlot(*old);
      mMappings[kUninitialisedMappingOffset] = std::make_unique<VxnDIVirtualToPhysicalMapping>();
      return DI_OK;
    case kPropertyMapping:
      return SetMapping(record);
    case kPropertyDeleteMapping: {
      if (record->dwHow != DIPH_BYOFFSET) return kResultInvalidArgument;
      if (auto mapping = TakeMapping(record->dwObj)) {
        ReleaseSlot(*mapping);
        DropUnusedPhysicalDevice(mapping->mPhysicalDevice);
        FillCapabilities();
      }
      return DI_OK;
    }
    case kPropertyDeleteDevice:
      // Without the map entry MakeWorker no longer finds the definition, while users already
      // counted keep it alive until RemoveUser frees it. With no users it is destroyed at once, so
      // the caller must not touch it after this property.
      gVxnVirtualDeviceMap.erase(mGuid);
      mDeleted = true;
      if (mUsers == 0) delete this;
      return DI_OK;
    default:
      break;
  }
  if (record->dwHow == DIPH_DEVICE) {
    HRESULT result = DI_OK;
    for (auto& [guid, device] : mPhysicalDevices) {
      result = device->SetProperty(property, record);
      if (result < 0) return result;
    }
    return result;
  }
  if (record->dwHow != DIPH_BYOFFSET && record->dwHow != DIPH_BYID) return kResultInvalidArgument;
  VxnDIVirtualToPhysicalMapping* mapping = FindMapping(*record);
  if (mapping == nullptr || mapping->mDevice == nullptr) return DIERR_NOTFOUND;
  // The caller's record is const and names the virtual object, so a full copy is renumbered: a
  // button at virtual 48 fed from physical 52 is sent on as 52, with the data after the header
  // intact.
  std::vector<std::byte> copy(reinterpret_cast<const std::byte*>(record),
                              reinterpret_cast<const std::byte*>(record) + record->dwSize);
  auto* translated = reinterpret_cast<DIPROPHEADER*>(copy.data());
  translated->dwObj = record->dwHow == DIPH_BYOFFSET ? mapping->mPhysicalObjectOffset : mapping->mPhysicalObjectID;
  return mapping->mDevice->SetProperty(property, translated);
}

void VxnDIVirtualDevInfo::FillHIDDescription() {
  // Allocated once and refilled at each request, so the pointer given out by GetProperty stays the
  // same and remains owned by the definition.
  if (mHIDDescription == nullptr) mHIDDescription = std::make_unique<recDevice>();
  recDevice& d = *mHIDDescription;
  d = recDevice{};
  d.vendorID = kHIDGuidData1;
  d.productID = kVirtualGuidData2;
  d.version = 1;
  CopyText(d.manufacturer, sizeof d.manufacturer, "Virtual Device");
  mName.GetNarrowInBuffer(d.product, sizeof d.product);
  d.usage = kHIDUsage_GD_Joystick;
  d.usagePage = kHIDPage_GenericDesktop;
  // Sliders are already inside mAxes and are not added again: two axes, one slider, four buttons
  // and a hat give 3 + 4 + 1 = 8.
  d.totalElements = d.inputs = mAxes + mButtons + mHats;
  d.axis = mAxes;
  d.buttons = mButtons;
  d.hats = mHats;
  d.sliders = mSliders;
}

HRESULT VxnDIVirtualDevInfo::GetProperty(PropertyKey property, DIPROPHEADER* record) {
  if (record == nullptr || record->dwSize < sizeof(DIPROPHEADER)) return kResultInvalidArgument;
  const DWORD number = PropertyNumber(property);
  if (record->dwHow == DIPH_DEVICE) {
    if (number == kPropertyPhysicalNames) {
      std::string names;
      for (const auto& [name, guid] : mPhysicalNames) names += (names.empty() ? "" : ", ") + std::string(name.GetNarrow());
      const std::size_t room = std::min<std::size_t>(record->dwSize - sizeof(DIPROPHEADER), kNameLength);
      if (room == 0) return kResultInvalidArgument;
      CopyText(reinterpret_cast<char*>(record) + sizeof(DIPROPHEADER), room, names.c_str());
      return DI_OK;
    }
    if (number == kPropertyHIDDevice) {
      if (record->dwSize < sizeof(DIPROPHIDDEVICE)) return kResultInvalidArgument;
      FillHIDDescription();
      auto* answer = reinterpret_cast<DIPROPHIDDEVICE*>(record);
      answer->dwData = (mCapabilities.dwFlags & DIDC_FORCEFEEDBACK) != 0 ? 0x100 : 0;
      answer->device = mHIDDescription.get();
      return DI_OK;
    }
    return kResultInvalidArgument;
  }
  if (record->dwHow != DIPH_BYOFFSET && record->dwHow != DIPH_BYID) return kResultInvalidArgument;
  VxnDIVirtualToPhysicalMapping* mapping = FindMapping(*record);
  if (mapping == nullptr) return DIERR_NOTFOUND;
  // Answered from the definition alone, so it also works before Create has opened a device.
  if (number == kPropertyMapping) {
    if (record->dwSize < sizeof(DIPROPMAPPING)) return kResultInvalidArgument;
    auto* description = reinterpret_cast<DIPROPMAPPING*>(record);
    description->virtualUsagePage = mapping->mVirtualUsagePage;
    description->virtualUsage = mapping->mVirtualUsage;
    description->physicalDevice = mapping->mPhysicalDevice;
    description->physicalObjectOffset = mapping->mPhysicalObjectOffset;
    description->physicalObjectID = mapping->mPhysicalObjectID;
    std::memset(description->name, 0, kNameLength);
    mapping->mName.GetNarrowInBuffer(description->name, kNameLength);
    return DI_OK;
  }
  if (mapping->mDevice == nullptr) return DIERR_NOTFOUND;
  // Asked of the physical device on a copy of the caller's record, whose
  // size bounds what comes back.
  std::vector<std::byte> copy(reinterpret_cast<std::byte*>(record), reinterpret_cast<std::byte*>(record) + record->dwSize);
  auto* asked = reinterpret_cast<DIPROPHEADER*>(copy.data());
  asked->dwObj = record->dwHow == DIPH_BYOFFSET ? mapping->mPhysicalObjectOffset : mapping->mPhysicalObjectID;
  const HRESULT result = mapping->mDevice->GetProperty(property, asked);
  std::memcpy(reinterpret_cast<std::byte*>(record) + sizeof(DIPROPHEADER), copy.data() + sizeof(DIPROPHEADER),
              record->dwSize - sizeof(DIPROPHEADER));
  // The controller answered for its own object, so the virtual marks are set over its answer.
  // EnumDeviceObjectsCallback relies on isVirtual to choose what it copies.
  if (number == kPropertyElementInfo && record->dwSize >= sizeof(DIPROPELEMENTINFO)) {
    auto* info = reinterpret_cast<DIPROPELEMENTINFO*>(record);
    info->isVirtual = 1;
    info->isMapped = mapping->IsAssigned() ? 1 : 0;
  }
  return result;
}

std::string VxnDIVirtualDevInfo::ActionMapDeviceKey() const { return kActionMapsKey + VirtualDevicePart(mGuid); }

HRESULT VxnDIVirtualDevInfo::BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD) {
  return ReadActionMap(format, ActionMapUserKey(ActionMapDeviceKey(), user));
}

HRESULT VxnDIVirtualDevInfo::SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD) {
  if (format == nullptr || format->dwSize < kActionFormatSize ||
      (format->dwNumActions != 0 && format->rgoAction == nullptr))
    return kResultInvalidArgument;
  // From here on Poll queues by action, whatever the write of the stored map below returns.
  mActionFormat = std::make_unique<DIACTIONFORMATA>(*format);
  // An own copy is needed, since Poll reads the actions after the caller's array may be gone;
  // rgoAction must be set again whenever mActions is refilled.
  mActions.assign(format->rgoAction, format->rgoAction + format->dwNumActions);
  mActionFormat->rgoAction = mActions.data();
  std::vector<std::pair<DWORD, DWORD>> stored;
  for (const DIACTIONA& action : mActions) stored.emplace_back(action.uAppData, action.dwObjID);
  return WriteActionMap(ActionMapDeviceKey(), user, stored);
}

HRESULT VxnDIVirtualDevInfo::CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out) {
  if (out == nullptr) return kResultInvalidArgument;
  *out = nullptr;
  if (effect == nullptr || (effect->dwFlags & DIEFF_OBJECTOFFSETS) == 0 || effect->cAxes == 0 ||
      effect->rgdwAxes == nullptr)
    return kResultInvalidArgument;
  // Only the first axis counts, and it is looked up as a virtual offset, hence the demand for
  // DIEFF_OBJECTOFFSETS above.
  const auto found = mMappings.find(effect->rgdwAxes[0]);
  if (found == mMappings.end() || found->second->mDevice == nullptr) return kResultInvalidArgument;
  // The caller's effect stays unchanged; the copy points at locals holding the physical axis and
  // the first direction, or 0 if none was given.
  DIEFFECT copy = *effect;
  DWORD axis = found->second->mPhysicalObjectOffset;
  LONG direction = effect->rglDirection != nullptr ? effect->rglDirection[0] : 0;
  copy.cAxes = 1;
  copy.rgdwAxes = &axis;
  copy.rglDirection = &direction;
  const HRESULT result = found->second->mDevice->CreateEffect(guid, &copy, out, nullptr);
  if (result != kResultInvalidArgument) return result;
  *out = new ImpDirectInputEffect(new VxnDirectInputEffect);
  return VxnDirectInputEffect::S_FALSE;
}

// Saves mappings and physical names in the key layout that ReadFromRegistry reads. The virtual
// offset is not written, because loading works it out again from page and usage.
OSStatus VxnDIVirtualDevInfo::WriteToFile(const CFile& file) const {
  // The old file goes first, so keys of mappings deleted since the last save do not stay behind.
  if (CFile existing = file; existing.Exists()) existing.Delete(false);
  CRegistry registry;
  if (const OSStatus opened = registry.Open(file); opened != 0) return opened;
  CRegistryKey* key = MakePath(registry.GetRoot(), {"HKEY_CURRENT_USER", "Software", "Vexilon", "DirectInput",
                                                    "VirtualDevices", mName.GetNarrow()});
  if (key == nullptr) return -108;
  key->SetInteger(CString("VirtualDeviceUsage"), kHIDUsage_GD_Joystick);
  key->SetInteger(CString("VirtualDeviceUsagePage"), kHIDPage_GenericDesktop);
  key->SetBinary(CString("VirtualDeviceID"), sizeof mGuid, &mGuid);
  CRegistryKey* mappings = key->CreateSubKey(CString("Mappings"));
  for (const auto& [offset, mapping] : mMappings) {
    CRegistryKey* entry = mappings->CreateSubKey(mapping->mName);
    if (entry == nullptr) continue;
    entry->SetBinary(CString("PhysicalDevice"), sizeof(GUID), &mapping->mPhysicalDevice);
    entry->SetInteger(CString("PhysicalObjectOffset"), static_cast<long>(mapping->mPhysicalObjectOffset));
    entry->SetInteger(CString("PhysicalObjectID"), static_cast<long>(mapping->mPhysicalObjectID));
    entry->SetInteger(CString("VirtualObjectUsage"), mapping->mVirtualUsage);
    entry->SetInteger(CString("VirtualObjectUsagePage"), mapping->mVirtualUsagePage);
  }
  CRegistryKey* devices = key->CreateSubKey(CString("PhysicalDevices"));
  for (const auto& [name, guid] : mPhysicalNames) devices->SetBinary(name, sizeof guid, &guid);
  return registry.Close();
}

}  // namespace Vexilon
