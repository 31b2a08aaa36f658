// Registry records from the input: a virtual-device definition with its
// mappings and physical-device names, a user's action map and an axis's
// stored calibration. The layer then loads them, polls and describes the
// virtual device, builds an action map from the stored one and scales
// values with the stored calibration.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Folders.h"
#include "ImpDirectInput.h"
#include "VxnDIVirtualDevInfo.h"
#include "VxnDirectInput8.h"
#include "VxnDirectInputDeviceHID.h"
#include "WinRegistry.h"

namespace {

using namespace Vexilon;

constexpr const char* kDefinition = "Software\\Vexilon\\DirectInput\\VirtualDevices\\Fuzzed";

bool OpenRegistry() {
  const std::string folder = (std::filesystem::temp_directory_path() / "dinput-fuzz-prefs").string();
  std::filesystem::create_directories(folder);
  // Set before the registry is initialised, so that the preferences folder can resolve to the
  // temporary one instead of the user's own.
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return Wyndle::InitialiseRegistry("Quorvin Fuzz:Registry", kOnSystemDisk, kPreferencesFolderType) == 0;
}

void StoreBinary(const std::string& key, const char* name, FuzzedDataProvider& input) {
  // Up to 24 bytes covers records both shorter and longer than a 16-byte GUID, and empty ones.
  // ConsumeBytes returns fewer than asked once the input runs out, so the size stored is the
  // vector's own.
  const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 24));
  Wyndle::SetRegistryData(HKEY_CURRENT_USER, key.c_str(), name, bytes.data(), static_cast<DWORD>(bytes.size()),
                          REG_BINARY);
}

void StoreDefinition(FuzzedDataProvider& input) {
  const int mappings = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < mappings; ++i) {
    // The name is arbitrary: it can be empty, hold a backslash or repeat an earlier one, in which
    // case the later mapping's values are written to the same key.
    const std::string key = std::string(kDefinition) + "\\Mappings\\" + input.ConsumeRandomLengthString(12);
    StoreBinary(key, "PhysicalDevice", input);
    for (const char* name : {"PhysicalObjectOffset", "PhysicalObjectID", "VirtualObjectUsage", "VirtualObjectUsagePage"})
      Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), name, input.ConsumeIntegral<DWORD>());
  }
  const std::string devices = std::string(kDefinition) + "\\PhysicalDevices";
  StoreBinary(devices, input.ConsumeRandomLengthString(12).c_str(), input);
}

void ExerciseVirtualDevice(const GUID& guid) {
  // The device is local, so it is gone on return, before the caller deletes the definitions.
  ImpDirectInputDevice8A device(guid, nullptr);
  device.Acquire();
  device.Poll();
  DIJOYSTATE state{};
  device.GetDeviceState(sizeof state, &state);
  device.EnumObjects([](const DIDEVICEOBJECTINSTANCEA*, void*) -> BOOL { return 1; }, nullptr, DIDFT_ALL);
  // Tries each byte offset from 0 to 79, including those inside a four-byte axis where no object
  // starts.
  for (DWORD offset = 0; offset < sizeof(DIJOYSTATE); ++offset) {
    DIPROPMAPPING mapping{};
    mapping.diph = {sizeof mapping, sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET};
    device.GetProperty(kPropertyMapping, &mapping.diph);
  }
  // Application data 1 and 2 match the value names stored for the user "Fuzz"; the last two
  // actions are all zero and have no stored entry.
  DIACTIONA actions[4] = {{1, 0, 0, nullptr, {}, 0, 0}, {2, 0, 0, nullptr, {}, 0, 0}};
  DIACTIONFORMATA format{};
  format.dwSize = kActionFormatSize;
  format.dwNumActions = 4;
  format.rgoAction = actions;
  device.BuildActionMap(&format, "Fuzz", 0);
}

void ScaleWithStoredCalibration(FuzzedDataProvider& input) {
  recElement axis{};
  axis.type = kIOHIDElementTypeInput_Misc;
  axis.usagePage = kHIDPage_GenericDesktop;
  axis.usage = kHIDUsage_GD_X;
  axis.cookie = 1;
  // The two ends are drawn independently, so the range can be reversed, empty or as wide as 32
  // bits allow.
  axis.min = axis.calMin = input.ConsumeIntegral<std::int32_t>();
  axis.max = axis.calMax = input.ConsumeIntegral<std::int32_t>();
  axis.hasCentre = input.ConsumeBool();
  axis.userMax = 255;
  axis.autoCalibrate = true;
  recDevice device{};
  device.usage = kHIDUsage_GD_Joystick;
  device.pListElements = &axis;
  VxnDIHIDDevInfo record;
  record.mDevice = &device;
  record.mInstance.guidInstance = GUID{0x48494444, 1, 1, {}};
  // Built from the same instance GUID and axis that the record carries, so both must be filled in
  // before this point for LoadAxisCalibrations to find the values.
  const std::string key = kCalibrations2Key + Calibration2DevicePart(record.mInstance.guidInstance) +
                          CalibrationElementPart(axis);
  for (const char* name : {"CalMin", "CalMax", "CalCentre", "CalCentreMin", "CalCentreMax", "CalIsCalibrated"})
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), name, input.ConsumeIntegral<DWORD>());
  LoadAxisCalibrations(&record);
  // The axis is reused for all four values, so any calibration change made by one call carries
  // into the next.
  for (int i = 0; i < 4; ++i) {
    AutoCalibrateAndScaleAxis(input.ConsumeIntegral<std::int32_t>(), &axis, input.ConsumeBool(), &record,
                              input.ConsumeBool());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Opened once per process; if that fails, each input returns at once.
  static const bool opened = OpenRegistry();
  if (!opened) return 0;
  FuzzedDataProvider input(data, size);
  // Deleted before anything is stored, so that one input's records do not carry over into the next
  // and results depend on the current input.
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectInput");
  StoreDefinition(input);
  const std::string userKey = "Software\\Vexilon\\DirectInput\\ActionMaps" +
                              VirtualDevicePart(GUID{0x48494444, 4, 0, {}}) + "\\Fuzz";
  for (const char* name : {"00000001", "00000002"})
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, userKey.c_str(), name, input.ConsumeIntegral<DWORD>());
  // Reset so that the load runs again for this input's records.
  sHaveLoadedVirtualDevices = false;
  VxnDirectInput8::LoadVirtualDevices();
  for (const auto& [guid, definition] : gVxnVirtualDeviceMap) ExerciseVirtualDevice(guid);
  // The map's definitions are deleted here, after the last device using them has gone, and the map
  // is then cleared so that no dangling pointer reaches the next run.
  for (auto& [guid, definition] : gVxnVirtualDeviceMap) delete definition;
  gVxnVirtualDeviceMap.clear();
  ScaleWithStoredCalibration(input);
  return 0;
}
