// The COM adaptors and force-feedback effects. No force-feedback device
// exists where the tests run: a fake device stands behind the host's
// force-feedback calls and records what reaches it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ForceFeedback.h"
#include "dinput_test_support.h"

namespace {

using namespace Vexilon;
using namespace dinputtest;

// Checks the COM adaptors and the path of a force-feedback effect from a DirectInput device down
// to the host's device. The fixture installs a fake backend, which opens fake devices for
// controllers picked by product name. Those devices write what they receive into one log owned by
// the backend, and the tests compare that log with the calls made through the interfaces. The
// backend must be installed before a root enumerates controllers and is removed before the fixture
// is destroyed.
struct FakeLog {
  std::vector<std::uint8_t> createdTypes;  // last byte of each type's first group
  std::vector<std::uint32_t> released;
  std::vector<std::string> calls;
  std::map<std::uint32_t, std::uint32_t> properties;
};

// Keeps just a reference to the log, which belongs to the backend, so entries remain readable
// after the device itself is gone.
class FakeDevice final : public ffhost::Device {
 public:
  explicit FakeDevice(FakeLog& log) : mLog(log) {}
  FFResult GetCapabilities(FFCAPABILITIES* capabilities) override {
    *capabilities = FFCAPABILITIES{};
    capabilities->numFfAxes = 2;
    return FF_OK;
  }
  FFResult SetProperty(std::uint32_t property, const void* value) override {
    // The value is read as 32 bits whatever the property, and a second write to the same property
    // replaces the first.
    mLog.properties[property] = *static_cast<const std::uint32_t*>(value);
    return FF_OK;
  }
  FFResult CreateEffect(const FFEffectType& type, const FFEFFECT*, std::uint32_t* effectId) override {
    // Refuses before anything is recorded, so a refused effect neither appears in createdTypes nor
    // uses up an id.
    if (type.bytes[3] == 0x6B) return FFERR_DEVICEFULL;  // the fake has no room for custom forces
    // The id is the list's length after this push, so ids start at 1: the first effect created
    // gets 1, the next 2.
    mLog.createdTypes.push_back(type.bytes[3]);
    *effectId = static_cast<std::uint32_t>(mLog.createdTypes.size());
    return FF_OK;
  }
  FFResult ReleaseEffect(std::uint32_t effectId) override {
    mLog.released.push_back(effectId);
    return FF_OK;
  }
  // Records that the call arrived, not what it carried.
  FFResult SetParameters(std::uint32_t, const FFEFFECT*, std::uint32_t) override { return Call("parameters"); }
  FFResult Start(std::uint32_t, std::uint32_t iterations, std::uint32_t) override {
    // The iteration count becomes part of the text, so Start(2, 0) is logged as "start 2".
    return Call("start " + std::to_string(iterations));
  }
  FFResult Stop(std::uint32_t) override { return Call("stop"); }
  FFResult GetStatus(std::uint32_t, std::uint32_t* status) override {
    *status = 1;
    return Call("status");
  }
  FFResult Download(std::uint32_t) override { return Call("download"); }

 private:
  FFResult Call(const std::string& what) {
    mLog.calls.push_back(what);
    return FF_OK;
  }
  FakeLog& mLog;
};

// Controllers named "FF ..." play effects; "Broken FF" says it can but
// cannot be opened.
class FakeBackend final : public ffhost::Backend {
 public:
  // Matches "FF" anywhere in the name, so "FF Wheel" and "Broken FF" both claim force feedback
  // while "Plain" does not.
  bool IsForceFeedback(const recDevice& device) override { return std::string(device.product).find("FF") != std::string::npos; }
  std::unique_ptr<ffhost::Device> Open(const recDevice& device, HIDServiceRef) override {
    // A null device is how a failed open is reported, although IsForceFeedback has just said yes
    // for the same controller.
    if (std::string(device.product) == "Broken FF") return nullptr;
    // Each opened device writes into the same log, so entries from several controllers would be
    // mixed.
    return std::make_unique<FakeDevice>(log);
  }
  FakeLog log;
};

// Adds the fake backend to the clean layer state of LayerTest. Set-up and tear-down mirror each
// other: state is reset, then the backend installed; the backend is removed, then state is reset.
class EffectsTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    ffhost::SetBackend(&backend_);
  }
  void TearDown() override {
    // The host holds a pointer to a member of this fixture, so it has to be cleared before the
    // fixture goes away.
    ffhost::SetBackend(nullptr);
    LayerTest::TearDown();
  }

  static GUID Named(IDirectInput8A& root, const std::string& name) {
    // Hidden devices are included, so a selected controller cannot keep the wanted one out of the
    // search.
    for (const auto& instance : Enumerate(root, DI8DEVCLASS_GAMECTRL, DIEDFL_INCLUDEHIDDEN)) {
      if (name == instance.tszProductName) return instance.guidInstance;
    }
    // ADD_FAILURE does not stop the test, so an all-zero GUID is returned and the caller carries
    // on with it.
    ADD_FAILURE() << name << " not offered";
    return GUID{};
  }

  // GoogleTest builds a new fixture for each test, so the log starts empty.
  FakeBackend backend_;
};

DIEFFECT Effect(DWORD flags = DIEFF_OBJECTOFFSETS) {
  DIEFFECT effect{};
  effect.dwSize = sizeof effect;
  effect.dwFlags = flags;
  // DirectInput counts durations in microseconds, so this is one second.
  effect.dwDuration = 1000000;
  return effect;
}

TEST(Adaptors, OnlyTheDirectInputInterfaceIsMade) {
  // The pointer starts as a non-null value, so the null check below proves that the failing call
  // cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x800, IID_IDirectInputDevice8A, &out, nullptr), static_cast<HRESULT>(0x80000001));
  EXPECT_EQ(out, nullptr);
}

TEST_F(EffectsTest, TheRootAnswersNoInterfaceAndADeviceAnswersItselfForAny) {
  Root root = MakeRoot();
  void* answer = reinterpret_cast<void*>(1);
  EXPECT_EQ(root->QueryInterface(IID_IDirectInput8A, &answer), static_cast<HRESULT>(0x80000001));
  EXPECT_EQ(answer, nullptr);
  Device device = MakeDevice(*root, GUID_SysKeyboard);
  // Asking with a GUID that is not even an interface id still yields the device itself, and takes
  // a reference.
  ASSERT_EQ(device->QueryInterface(GUID_Joystick, &answer), DI_OK);
  EXPECT_EQ(answer, device.get());
  // Creation, QueryInterface and this AddRef make three references. The two Release calls drop the
  // count to one, which the Device deleter gives up.
  EXPECT_EQ(device->AddRef(), 3u);
  device->Release();
  device->Release();
}

TEST_F(EffectsTest, AMadeUpGuidGivesAPlainDevice) {
  Root root = MakeRoot();
  // CreateDevice accepts a GUID that belongs to no device. The result can be acquired, and a
  // second Acquire reports no effect, but it has no capabilities or effects to give.
  const GUID madeUp{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  Device device = MakeDevice(*root, madeUp);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  EXPECT_EQ(device->GetCapabilities(&caps), static_cast<HRESULT>(0x80000001));
  EXPECT_EQ(device->Acquire(), DI_OK);
  EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(device->EnumEffects(nullptr, nullptr, 0), static_cast<HRESULT>(0x80000001));
}

TEST_F(EffectsTest, TheSilentEffectAnswersOneToEverything) {
  // The adaptor wraps the plain VxnDirectInputEffect, which has no force-feedback device behind
  // it.
  ImpDirectInputEffect effect(new VxnDirectInputEffect);
  DIEFFECT parameters = Effect();
  DWORD status = 0;
  GUID guid{};
  const HRESULT answers[] = {effect.Initialize(nullptr, 0x800, GUID_Sine), effect.GetEffectGuid(&guid),
                             effect.GetParameters(&parameters, 0),         effect.SetParameters(&parameters, 0),
                             effect.Start(1, 0),                           effect.Stop(),
                             effect.GetEffectStatus(&status),              effect.Download(),
                             effect.Unload(),                              effect.Escape(nullptr)};
  // 1 is the value of S_FALSE, a success code, so a caller that tests only for failure sees none.
  for (HRESULT answer : answers) EXPECT_EQ(answer, 1);
}

TEST_F(EffectsTest, ForceFeedbackEnumerationOffersOnlyDevicesThatCanPlayAndEveryVirtualDevice) {
  hidhost::VirtualController plain(TestJoystick(0x0C0C, 1, "Plain"));
  hidhost::VirtualController feedback(TestJoystick(0x0C0C, 2, "FF Wheel"));
  hidhost::VirtualController broken(TestJoystick(0x0C0C, 3, "Broken FF"));
  // A virtual device exists through its registry keys alone, so these are written before the root
  // is made and the list is enumerated.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, (std::string(kVirtualDevicesKey) + "\\Unplugged\\Mappings\\X").c_str(),
                           "VirtualObjectUsage", 0x30);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, (std::string(kVirtualDevicesKey) + "\\Unplugged\\Mappings\\X").c_str(),
                           "VirtualObjectUsagePage", 1);
  Root root = MakeRoot();
  std::vector<std::string> names;
  for (const auto& instance : Enumerate(*root, DI8DEVCLASS_ALL, DIEDFL_FORCEFEEDBACK))
    names.emplace_back(instance.tszProductName);
  // "Plain" cannot play effects and "Broken FF" cannot be opened, so both drop out. The virtual
  // device stays although nothing is plugged in.
  EXPECT_EQ(names, (std::vector<std::string>{"FF Wheel", "Unplugged"}));
  EXPECT_EQ(root->GetDeviceStatus(GUID_SysMouse), DI_OK);
  ASSERT_EQ(gVxnVirtualDeviceMap.size(), 1u);
  // The map's one key is the GUID made for "Unplugged", which is known to the layer but has no
  // controller attached.
  EXPECT_EQ(root->GetDeviceStatus(gVxnVirtualDeviceMap.begin()->first), DI_NOTATTACHED);
}

TEST_F(EffectsTest, EffectsReachTheForceFeedbackDevice) {
  hidhost::VirtualController wheel(TestJoystick(0x0D0D, 1, "FF Wheel"));
  Root root = MakeRoot();
  Device device = MakeDevice(*root, Named(*root, "FF Wheel"));
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwFlags & DIDC_FORCEFEEDBACK, DIDC_FORCEFEEDBACK);
  const DIEFFECT parameters = Effect();
  IDirectInputEffect* spring = nullptr;
  ASSERT_EQ(device->CreateEffect(GUID_Spring, &parameters, &spring, nullptr), DI_OK);
  ASSERT_NE(spring, nullptr);
  // Takes the reference that the Release below gives up, at which point effect 1 must be released
  // on the fake device.
  spring->AddRef();
  EXPECT_EQ(backend_.log.createdTypes, (std::vector<std::uint8_t>{0x67}));
  EXPECT_EQ(spring->Start(2, 0), DI_OK);
  EXPECT_EQ(spring->Stop(), DI_OK);
  EXPECT_EQ(spring->GetEffectGuid(nullptr), static_cast<HRESULT>(0x80000001));
  // Neither creating the effect nor the refused GetEffectGuid adds an entry.
  EXPECT_EQ(backend_.log.calls, (std::vector<std::string>{"start 2", "stop"}));
  spring->Release();
  EXPECT_EQ(backend_.log.released, (std::vector<std::uint32_t>{1}));
  // The framework's refusal comes back, with no effect object.
  IDirectInputEffect* custom = reinterpret_cast<IDirectInputEffect*>(1);
  EXPECT_EQ(device->CreateEffect(GUID_CustomForce, &parameters, &custom, nullptr), FFERR_DEVICEFULL);
  EXPECT_EQ(custom, nullptr);
  const GUID unknown{1, 2, 3, {}};
  // A GUID that matches no known effect is answered with FFERR_UNSUPPORTED.
  EXPECT_EQ(device->CreateEffect(unknown, &parameters, &custom, nullptr), FFERR_UNSUPPORTED);
  // Effects whose axes are named by object id are refused, even for GUID_Sine, an effect type the
  // layer knows; the earlier ones used offsets.
  const DIEFFECT byId = Effect(DIEFF_OBJECTIDS);
  EXPECT_EQ(device->CreateEffect(GUID_Sine, &byId, &custom, nullptr), static_cast<HRESULT>(0x80000003));
  const DIPROPDWORD centre = DwordProperty(1);
  EXPECT_EQ(device->SetProperty(DIPROP_AUTOCENTER, &centre.diph), DI_OK);
  EXPECT_EQ(backend_.log.properties[FFPROP_AUTOCENTER], 1u);
}

TEST_F(EffectsTest, ADeviceThatCannotBeOpenedForForceFeedbackIsListedWithoutIt) {
  hidhost::VirtualController broken(TestJoystick(0x0E0E, 1, "Broken FF"));
  Root root = MakeRoot();
  Device device = MakeDevice(*root, Named(*root, "Broken FF"));
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
  // 11 is 0x0B, so the DIDC_FORCEFEEDBACK bit (0x100) is absent. An ordinary controller reports
  // the same value.
  EXPECT_EQ(caps.dwFlags, 11u);
  const DIEFFECT parameters = Effect();
  IDirectInputEffect* effect = nullptr;
  // Without an opened device, effects and the auto-centre property get the same refusal.
  EXPECT_EQ(device->CreateEffect(GUID_Sine, &parameters, &effect, nullptr), static_cast<HRESULT>(0x80000003));
  const DIPROPDWORD centre = DwordProperty(1);
  EXPECT_EQ(device->SetProperty(DIPROP_AUTOCENTER, &centre.diph), static_cast<HRESULT>(0x80000003));
}

}  // namespace
