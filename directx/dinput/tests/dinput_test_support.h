// Helpers of the DirectInput tests: a Preferences folder (and so a
// registry) of the program's own, the controller machinery kept running
// for the program's virtual controllers, and a clean slate of the layer's
// process-wide state before each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DirectInput.h"
#include "Folders.h"
#include "ImpDirectInput.h"
#include "VirtualControllers.h"
#include "VxnDIVirtualDevInfo.h"
#include "VxnDirectInput8.h"
#include "WinRegistry.h"
#include "win32_files_test_support.h"

namespace dinputtest {

using namespace Vexilon;

// Virtual devices and the selected controller are process-wide: each test
// starts without them, and without the layer's registry keys.
inline void ResetLayerState() {
  static const OSStatus opened =
      Wyndle::InitialiseRegistry("Quorvin Tests:Registry", kOnSystemDisk, kPreferencesFolderType);
  EXPECT_EQ(opened, noErr);
  for (auto& [guid, definition] : gVxnVirtualDeviceMap) delete definition;
  gVxnVirtualDeviceMap.clear();
  sHaveLoadedVirtualDevices = false;
  ForgetSelectedController();
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectInput");
}

struct RootDeleter {
  void operator()(IDirectInput8A* root) const { root->Release(); }
};
using Root = std::unique_ptr<IDirectInput8A, RootDeleter>;

inline Root MakeRoot() {
  void* out = nullptr;
  EXPECT_EQ(DirectInput8Create(nullptr, 0x800, IID_IDirectInput8A, &out, nullptr), DI_OK);
  return Root(static_cast<IDirectInput8A*>(out));
}

struct DeviceDeleter {
  void operator()(IDirectInputDevice8A* device) const { device->Release(); }
};
using Device = std::unique_ptr<IDirectInputDevice8A, DeviceDeleter>;

inline Device MakeDevice(IDirectInput8A& root, const GUID& guid) {
  IDirectInputDevice8A* device = nullptr;
  EXPECT_EQ(root.CreateDevice(guid, &device, nullptr), DI_OK);
  return Device(device);
}

inline DIPROPDWORD DwordProperty(DWORD value, DWORD object = 0, DWORD how = DIPH_DEVICE) {
  return DIPROPDWORD{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), object, how}, value};
}

// Every device an enumeration offers.
inline std::vector<DIDEVICEINSTANCEA> Enumerate(IDirectInput8A& root, DWORD deviceClass, DWORD flags) {
  std::vector<DIDEVICEINSTANCEA> offered;
  EXPECT_EQ(root.EnumDevices(
                deviceClass,
                [](const DIDEVICEINSTANCEA* instance, void* list) -> BOOL {
                  static_cast<std::vector<DIDEVICEINSTANCEA>*>(list)->push_back(*instance);
                  return 1;
                },
                &offered, flags),
            DI_OK);
  return offered;
}

inline bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One joystick: three axes, twelve buttons and a hat.
inline hidhost::VirtualControllerDescription TestJoystick(std::uint16_t vendor = 0x046D, std::uint16_t product = 0xC215,
                                                          const char* name = "Test Stick") {
  return {vendor, product, 3, 12, 1, false, name};
}

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.IsRunning());
    ResetLayerState();
  }
  void TearDown() override { ResetLayerState(); }

 private:
  hidhost::ControllerSession session_;
};

}  // namespace dinputtest
