// HID game controllers: virtual controllers are listed and enumerated,
// read through the joystick layouts with automatic calibration, buffered
// as changes between polls, and keep their calibrations and action maps
// in the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "VxnDirectInputDeviceHID.h"
#include "dinput_test_support.h"

namespace {

using namespace Vexilon;
using namespace dinputtest;

// Drives the HID controller code with virtual controllers and checks what a DirectInput caller
// sees. A test plugs in a controller, makes a root, enumerates to learn the instance GUID, then
// opens that device, sets its format and acquires it before reading. Further tests call the
// scaling, hat and registry-key functions directly with hand-made elements. Calibrations and
// action maps pass through the registry, which LayerTest clears around each test, and calibrations
// are written when the root is released.
class HIDTest : public LayerTest {
 protected:
  // The controller's device, in the joystick format, acquired.
  Device OpenJoystick(IDirectInput8A& root, const GUID& instance, const DIDATAFORMAT& format = c_dfDIJoystick) {
    Device device = MakeDevice(root, instance);
    // DirectInput wants the data format chosen before Acquire, since the format decides how state
    // is laid out.
    EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_OK);
    return device;
  }
  static std::vector<DIDEVICEINSTANCEA> Controllers(IDirectInput8A& root, DWORD flags = 0) {
    // The game-controller class leaves out the system mouse and keyboard, so index 0 is the first
    // controller.
    return Enumerate(root, DI8DEVCLASS_GAMECTRL, flags);
  }
};

std::vector<std::string> Names(const std::vector<DIDEVICEINSTANCEA>& offered) {
  std::vector<std::string> names;
  for (const auto& instance : offered) names.emplace_back(instance.tszProductName);
  return names;
}

using Names_t = std::vector<std::string>;

TEST_F(HIDTest, EnumerationOffersMouseKeyboardNewestControllerFirstThenVirtualDevicesByGuid) {
  hidhost::VirtualController first(TestJoystick(0x1001, 0x0001, "First"));
  hidhost::VirtualController second(TestJoystick(0x1001, 0x0002, "Second"));
  // The names are deliberately out of alphabetical order; the checks below expect the devices
  // sorted by GUID.
  for (const char* name : {"Zeta", "Alpha", "Mid"}) {
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, (std::string(kVirtualDevicesKey) + "\\" + name).c_str(),
                             "VirtualDeviceUsage", 4);
  }
  Root root = MakeRoot();
  const auto offered = Enumerate(*root, DI8DEVCLASS_ALL, 0);
  // Mouse, keyboard, two controllers and three virtual devices make seven.
  ASSERT_EQ(offered.size(), 7u);
  EXPECT_EQ(Names({offered.begin(), offered.begin() + 4}), (Names_t{"Mouse", "Keyboard", "Second", "First"}));
  // The low byte is the device type: 0x12 mouse, 0x13 keyboard, 0x14 joystick. The 0x10000 on the
  // controller marks a HID device.
  EXPECT_EQ(offered[0].dwDevType, 0x12u);
  EXPECT_EQ(offered[1].dwDevType, 0x13u);
  EXPECT_EQ(offered[2].dwDevType, 0x10014u);
  // Compares neighbours 4 with 5 and 5 with 6. memcmp orders by the bytes in memory, so Data1 is
  // not compared as a number on a little-endian machine.
  for (int i = 4; i < 6; ++i)
    EXPECT_LT(std::memcmp(&offered[i].guidInstance, &offered[i + 1].guidInstance, sizeof(GUID)), 0);
  // Equals the VirtualDeviceUsage of 4 written above; the physical controllers carry 1 in this
  // field.
  EXPECT_EQ(offered[4].guidInstance.Data2, 4);
  // Pointer and keyboard classes never offer controllers or virtual devices.
  EXPECT_EQ(Names(Enumerate(*root, DI8DEVCLASS_POINTER, 0)), (Names_t{"Mouse"}));
  EXPECT_EQ(Names(Enumerate(*root, DI8DEVCLASS_KEYBOARD, 0)), (Names_t{"Keyboard"}));
  // An enumeration without a callback is refused rather than treated as empty.
  EXPECT_EQ(root->EnumDevices(DI8DEVCLASS_DEVICE, nullptr, nullptr, 0), static_cast<HRESULT>(0x80000003));
}

TEST_F(HIDTest, IdenticalControllersDifferOnlyInTheirInstanceNumber) {
  hidhost::VirtualController one(TestJoystick(0x2002, 0x0A0B, "Twin"));
  hidhost::VirtualController two(TestJoystick(0x2002, 0x0A0B, "Twin"));
  Root root = MakeRoot();
  const auto offered = Controllers(*root);
  ASSERT_EQ(offered.size(), 2u);
  // Data4 holds the vendor in bytes 2 and 3 (0x20, 0x02) and the product in bytes 6 and 7 (0x0A,
  // 0x0B), high byte first. Data3 is left 0 here because it carries the instance number.
  const GUID expected{0x48494444, 1, 0, {0x00, 0x00, 0x20, 0x02, 0x00, 0x00, 0x0A, 0x0B}};
  std::vector<WORD> instances;
  for (const auto& instance : offered) {
    GUID withoutInstance = instance.guidInstance;
    withoutInstance.Data3 = 0;
    EXPECT_TRUE(SameGuid(withoutInstance, expected));
    instances.push_back(instance.guidInstance.Data3);
  }
  // Sorting makes the check independent of the order in which the twins are offered.
  std::sort(instances.begin(), instances.end());
  EXPECT_EQ(instances, (std::vector<WORD>{1, 2}));
}

TEST_F(HIDTest, TheSelectedControllerHidesTheOthersUnlessHiddenOnesAreAskedFor) {
  hidhost::VirtualController a(TestJoystick(0x3003, 1, "A"));
  hidhost::VirtualController b(TestJoystick(0x3003, 2, "B"));
  GUID chosen{};
  {
    // This root is needed just to learn B's GUID, and is released before the selection is written.
    Root root = MakeRoot();
    for (const auto& instance : Controllers(*root)) {
      if (std::string(instance.tszProductName) == "B") chosen = instance.guidInstance;
    }
  }
  ASSERT_EQ(Wyndle::SetRegistryGUID(HKEY_CURRENT_USER, kSelectedControllerKey, kSelectedControllerValue, chosen), 0);
  // The choice is remembered for the whole process, so it must be forgotten for the new registry
  // value to be read.
  ForgetSelectedController();
  Root root = MakeRoot();
  EXPECT_EQ(Names(Enumerate(*root, DI8DEVCLASS_ALL, 0)), (Names_t{"Mouse", "Keyboard", "B"}));
  // With hidden ones included both are back, newest first, so B comes before A.
  EXPECT_EQ(Names(Enumerate(*root, DI8DEVCLASS_ALL, DIEDFL_INCLUDEHIDDEN)), (Names_t{"Mouse", "Keyboard", "B", "A"}));
}

// Eight 4-byte axes end at 32, four hats at 48 and 32 button bytes at 80. The second layout has
// 128 button bytes, ending at 176, followed by three groups of eight 4-byte values at 176, 208 and
// 240, which gives 272.
TEST_F(HIDTest, JoystickLayoutsHaveThePublishedOffsets) {
  const struct {
    const char* field;
    std::size_t offset;
    std::size_t expected;
  } cases[] = {
      {"lX", offsetof(DIJOYSTATE, lX), 0},
      {"lY", offsetof(DIJOYSTATE, lY), 4},
      {"lZ", offsetof(DIJOYSTATE, lZ), 8},
      {"lRx", offsetof(DIJOYSTATE, lRx), 12},
      {"lRy", offsetof(DIJOYSTATE, lRy), 16},
      {"lRz", offsetof(DIJOYSTATE, lRz), 20},
      {"rglSlider", offsetof(DIJOYSTATE, rglSlider), 24},
      {"rgdwPOV", offsetof(DIJOYSTATE, rgdwPOV), 32},
      {"rgbButtons", offsetof(DIJOYSTATE, rgbButtons), 48},
      {"size", sizeof(DIJOYSTATE), 80},
      {"2 rgbButtons", offsetof(DIJOYSTATE2, rgbButtons), 48},
      {"2 lVX", offsetof(DIJOYSTATE2, lVX), 176},
      {"2 lAX", offsetof(DIJOYSTATE2, lAX), 208},
      {"2 lFX", offsetof(DIJOYSTATE2, lFX), 240},
      {"2 size", sizeof(DIJOYSTATE2), 272},
  };
  for (const auto& c : cases) EXPECT_EQ(c.offset, c.expected) << c.field;
  EXPECT_EQ(c_dfDIJoystick.dwDataSize, 80u);
  EXPECT_EQ(c_dfDIJoystick2.dwDataSize, 272u);
  EXPECT_EQ(c_dfDIJoystick.dwNumObjs, 44u);
}

// Builds an axis whose stored calibration equals its full range, with a dead band of 10 either
// side of the centre and an output range of 0 to 255.
recElement Axis(std::int32_t min, std::int32_t max, bool hasCentre, std::int32_t centre) {
  recElement element{};
  element.type = kIOHIDElementTypeInput_Misc;
  element.usagePage = kHIDPage_GenericDesktop;
  element.usage = kHIDUsage_GD_X;
  element.min = element.calMin = min;
  element.max = element.calMax = max;
  element.hasCentre = hasCentre;
  element.calCentre = centre;
  element.calCentreMin = centre - 10;
  element.calCentreMax = centre + 10;
  element.userMin = 0;
  element.userMax = 255;
  element.autoCalibrate = true;
  return element;
}

// An element whose stored calibration is its centre alone.
recElement Tight(recElement element) {
  // With both ends on the centre, the calibration has no width until the function widens it.
  element.calMin = element.calMax = element.calCentre;
  return element;
}

// Automatic calibration sets ends 15 % inside the range: for -32768 to 32767 that is 9830 in from
// each side, giving -22938 and 22937. A calibration stored as the centre alone opens by 0.375 of
// the range: 700 - 375 is 325, while 700 + 375 passes the inner limit and stops at 850. With gain,
// or without calibration, the stored ends stay as they were.
TEST(AxisCalibration, ScalesAndCalibratesByTheCases) {
  recDevice joystick{};
  joystick.usage = kHIDUsage_GD_Joystick;
  VxnDIHIDDevInfo record;
  record.mDevice = &joystick;
  const struct {
    const char* name;
    recElement element;
    long value;
    bool calibrate;
    bool gain;
    long expected;
    std::int32_t calMin, calMax;
  } cases[] = {
      {"centre gives the middle", Axis(-32768, 32767, true, 0), 0, true, false, 127, -22938, 22937},
      {"widening stops 15 % inside", Axis(-32768, 32767, true, 0), 32767, true, false, 255, -22938, 22937},
      {"0.375 of the range about a tightly stored centre", Tight(Axis(0, 1000, true, 700)), 700, true, false, 127, 325, 850},
      {"a stored calibration keeps its ends", Axis(0, 1000, true, 700), 325, true, false, 40, 150, 850},
      {"gain reaches the top at 1/1.4", Axis(-32768, 32767, true, 0), 23405, true, true, 255, -32768, 32767},
      {"gain below the top", Axis(-32768, 32767, true, 0), 10000, true, true, 181, -32768, 32767},
      {"no gain at the same place", Axis(-32768, 32767, true, 0), 10000, true, false, 183, -22938, 22937},
      {"dead band when not calibrating", Axis(0, 1000, true, 500), 505, false, false, 127, 0, 1000},
      {"below the dead band", Axis(0, 1000, true, 500), 245, false, false, 63, 0, 1000},
      {"no centre, stored bounds", Axis(0, 1000, false, 0), 500, false, false, 127, 0, 1000},
      {"no centre, clamped", Axis(0, 1000, false, 0), 1200, false, false, 255, 0, 1000},
  };
  // Each case is copied because the function writes new calibration ends into the element, and the
  // table is const.
  for (auto c : cases) {
    // Each half is scaled separately. For 325 between 150 and a centre of 700, 175/550 of the
    // lower half gives 40. With gain, 10000 is multiplied by 1.4, and 14000/32767 of the upper
    // half gives 181; without it, 10000/22937 gives 183. When not calibrating, the lower half ends
    // at the dead band, so 245 of 490 gives 63. Fractions are cut off.
    EXPECT_EQ(AutoCalibrateAndScaleAxis(c.value, &c.element, c.calibrate, &record, c.gain), c.expected) << c.name;
    EXPECT_EQ(c.element.calMin, c.calMin) << c.name;
    EXPECT_EQ(c.element.calMax, c.calMax) << c.name;
  }
}

TEST(HatSwitch, EightPositionsAndCentred) {
  recElement hat{};
  hat.min = 0;
  hat.max = 7;
  // Each step is 45 degrees in hundredths, so position 2 is 9000 and position 7 is 31500.
  for (long position = 0; position < 8; ++position) EXPECT_EQ(HatAngle(position, hat), DWORD(position * 4500));
  // Values outside min to max, on either side, mean centred and are reported with all bits set.
  EXPECT_EQ(HatAngle(8, hat), 0xFFFFFFFFu);
  EXPECT_EQ(HatAngle(-1, hat), 0xFFFFFFFFu);
}

TEST_F(HIDTest, StateShowsScaledAxesButtonsAndTheHat) {
  hidhost::VirtualController stick(TestJoystick(0x4004, 1, "State"));
  Root root = MakeRoot();
  const auto offered = Controllers(*root);
  ASSERT_EQ(offered.size(), 1u);
  Device device = OpenJoystick(*root, offered[0].guidInstance);
  // Full deflection lies beyond the automatic ends of -22938 and 22937, so the axes clamp to 255
  // and 0. Z is left alone and should read as the middle, 127.
  stick.SetAxis(0, 32767);
  stick.SetAxis(1, -32768);
  stick.SetButton(0, true);
  stick.SetButton(11, true);
  stick.SetHat(0, 2);
  DIJOYSTATE state{};
  ASSERT_EQ(device->Poll(), DI_OK);
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 255);
  EXPECT_EQ(state.lY, 0);
  EXPECT_EQ(state.lZ, 127);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  EXPECT_EQ(state.rgbButtons[1], 0);
  EXPECT_EQ(state.rgbButtons[11], 0x80);
  // Hat position 2 times 4500.
  EXPECT_EQ(state.rgdwPOV[0], 9000u);
  stick.SetHat(0, 8);
  // No Poll comes between the hat's move and this read, so GetDeviceState fetches fresh values by
  // itself.
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
  // A record too small for the format is refused.
  BYTE small[40];
  // The format needs 80 bytes and this record has 40.
  EXPECT_EQ(device->GetDeviceState(sizeof small, small), static_cast<HRESULT>(0x80000003));
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 3u);
  EXPECT_EQ(caps.dwButtons, 12u);
  EXPECT_EQ(caps.dwPOVs, 1u);
  EXPECT_EQ(caps.dwFlags, 11u);
}

TEST_F(HIDTest, BufferedDataIsTheChangeBetweenPolls) {
  hidhost::VirtualController stick(TestJoystick(0x5005, 1, "Buffered"));
  Root root = MakeRoot();
  Device device = OpenJoystick(*root, Controllers(*root).at(0).guidInstance);
  // Two polls without movement leave nothing pending, so the axes' first readings do not count as
  // changes later.
  ASSERT_EQ(device->Poll(), DI_OK);
  ASSERT_EQ(device->Poll(), DI_OK);
  stick.SetAxis(0, 32767);
  stick.SetButton(0, true);
  ASSERT_EQ(device->Poll(), DI_OK);
  DIDEVICEOBJECTDATA records[4]{};
  DWORD count = 4;
  ASSERT_EQ(device->GetDeviceData(sizeof records[0], records, &count, 0), DI_OK);
  // Just the moved axis and the pressed button are reported, in order of offset: X at 0, then the
  // first button at 48.
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[0].dwOfs, 0u);
  EXPECT_EQ(records[0].dwData, 255u);
  EXPECT_EQ(records[1].dwOfs, 48u);
  EXPECT_EQ(records[1].dwData, 0x80u);
  // The last poll's two changes are still there after being read once. Room for one record fills
  // that one and reports the overflow.
  count = 1;
  EXPECT_EQ(device->GetDeviceData(sizeof records[0], records, &count, 0), DI_BUFFEROVERFLOW);
  EXPECT_EQ(count, 1u);
  // The buffered read is refused for a device opened with the second joystick format.
  Device wide = OpenJoystick(*root, Controllers(*root).at(0).guidInstance, c_dfDIJoystick2);
  count = 4;
  EXPECT_EQ(wide->GetDeviceData(sizeof records[0], records, &count, 0), DIERR_NOTBUFFERED);
}

TEST_F(HIDTest, RangeChangesTheOutputButIsAlwaysReportedAsTheDefault) {
  hidhost::VirtualController stick(TestJoystick(0x6006, 1, "Range"));
  Root root = MakeRoot();
  Device device = OpenJoystick(*root, Controllers(*root).at(0).guidInstance);
  // With DIPH_BYOFFSET, object 0 is the X axis at offset 0.
  DIPROPRANGE range{{sizeof range, sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET}, -1000, 1000};
  ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  stick.SetAxis(0, 32767);
  DIJOYSTATE state{};
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 1000);
  // The 5s are placeholders that the call must overwrite; it answers 0 to 255 although -1000 to
  // 1000 is in force.
  DIPROPRANGE asked{{sizeof asked, sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET}, 5, 5};
  ASSERT_EQ(device->GetProperty(DIPROP_RANGE, &asked.diph), DI_OK);
  EXPECT_EQ(asked.lMin, 0);
  EXPECT_EQ(asked.lMax, 255);
  // Offset 60 is 48 + 12. The format has an object there but the controller does not, hence
  // DIERR_NOTFOUND.
  range.diph.dwObj = 60;  // button 13: the controller has twelve
  EXPECT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DIERR_NOTFOUND);
}

TEST_F(HIDTest, AControllerUnpluggedAfterEnumerationIsNotAcquired) {
  auto stick = std::make_unique<hidhost::VirtualController>(TestJoystick(0x7007, 1, "Unplugged"));
  Root root = MakeRoot();
  Device device = OpenJoystick(*root, Controllers(*root).at(0).guidInstance);
  stick->Unplug();
  EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
  DIJOYSTATE state{};
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  // Acquire still succeeds after the unplugging, so its result does not show that the controller
  // is there; the next read does.
  EXPECT_EQ(device->Acquire(), DI_OK);
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
}

TEST_F(HIDTest, ActionMapsAreKeptPerUser) {
  hidhost::VirtualController stick(TestJoystick(0x0808, 0x0909, "Mapped"));
  Root root = MakeRoot();
  const GUID instance = Controllers(*root).at(0).guidInstance;
  DIACTIONA actions[2]{};
  // The first field is the caller's own tag, which later comes back as uAppData; the last two name
  // the object and how it was mapped.
  actions[0] = {0x11, 0, 0, nullptr, {}, 0x3003, 1};  // X axis
  actions[1] = {0x22, 0, 0, nullptr, {}, 0x000C, 1};  // button 1
  DIACTIONFORMATA format{};
  format.dwSize = kActionFormatSize;
  format.dwNumActions = 2;
  format.rgoAction = actions;
  {
    Device device = OpenJoystick(*root, instance);
    ASSERT_EQ(device->SetActionMap(&format, "A", 0), DI_OK);
    stick.SetButton(0, true);
    ASSERT_EQ(device->Poll(), DI_OK);
    DIDEVICEOBJECTDATA records[4]{};
    DWORD count = 4;
    ASSERT_EQ(device->GetDeviceData(sizeof records[0], records, &count, 0), DI_OK);
    // After a single poll both mapped objects count as changed, though just the button was
    // pressed. The order follows the layout, so the button is second.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[1].uAppData, 0x22u);
    EXPECT_EQ(records[1].dwData, 0x80u);
  }
  // The key is the vendor and product in decimal: 0x0808 is 2056 and 0x0909 is 2313.
  EXPECT_EQ(Wyndle::GetRegistryString(HKEY_CURRENT_USER, "Software\\Vexilon\\DirectInput\\ActionMaps\\2056-2313",
                                      "CurrentUser"),
            CString("A"));
  // Same tags, no objects: BuildActionMap has to fill in the object and how from the saved map.
  DIACTIONA fresh[2] = {{0x11, 0, 0, nullptr, {}, 0, 0}, {0x22, 0, 0, nullptr, {}, 0, 0}};
  format.rgoAction = fresh;
  Device device = OpenJoystick(*root, instance);
  ASSERT_EQ(device->BuildActionMap(&format, "A", 0), DI_OK);
  EXPECT_EQ(fresh[0].dwObjID, 0x3003u);
  EXPECT_EQ(fresh[0].dwHow, 1u);
  EXPECT_EQ(fresh[1].dwObjID, 0x000Cu);
  DIACTIONA other[1] = {{0x11, 0, 0, nullptr, {}, 0, 0}};
  format.rgoAction = other;
  format.dwNumActions = 1;
  ASSERT_EQ(device->BuildActionMap(&format, "B", 0), DI_OK);
  // User B has no saved map. The call still returns DI_OK and leaves the action unmapped, so
  // callers must look at dwHow.
  EXPECT_EQ(other[0].dwHow, 0u);

  // A map set without a user's name is read back without one.
  format.rgoAction = actions;
  format.dwNumActions = 2;
  ASSERT_EQ(device->SetActionMap(&format, nullptr, 0), DI_OK);
  // This is the second action of the saved map placed first, so finding the button shows that
  // actions are matched by tag, not by position.
  DIACTIONA unnamed[1] = {{0x22, 0, 0, nullptr, {}, 0, 0}};
  format.rgoAction = unnamed;
  format.dwNumActions = 1;
  ASSERT_EQ(device->BuildActionMap(&format, nullptr, 0), DI_OK);
  EXPECT_EQ(unnamed[0].dwObjID, 0x000Cu);
}

// A backslash separates registry keys, so each one in a user's name becomes an underscore;
// otherwise the name would reach into other keys. Null and empty names share the Default key.
TEST(ActionMapUserKeys, AUsersNameStaysOneKeyBelowTheDevice) {
  const struct {
    const char* name;
    const char* user;
    const char* key;
  } cases[] = {
      {"plain name", "Alice", "Dev\\Alice"},
      {"no name", nullptr, "Dev\\Default"},
      {"empty name", "", "Dev\\Default"},
      {"backslashes", "..\\..\\Software", "Dev\\.._.._Software"},
  };
  for (const auto& c : cases) EXPECT_EQ(ActionMapUserKey("Dev", c.user), c.key) << c.name;
}

TEST(CalibrationKeys, TheInstancePartUsesOneDigitForTheSecondByteAndIsCutAt31) {
  const GUID instance{0x48494444, 1, 1, {0x00, 0x00, 0x04, 0x6D, 0x00, 0x00, 0xC2, 0x15}};
  // The parts run together as 48494444, 0001, 0001, 00, 0, 046d0000c215. With the backslash that
  // is 32 characters, so the cut at 31 drops the last digit.
  EXPECT_EQ(Calibration2DevicePart(instance), "\\4849444400010001000046d0000c21");
  const GUID high{0x48494444, 1, 2, {0x00, 0x1A, 0x04, 0x6D, 0x00, 0x00, 0xC2, 0x15}};
  // One digit is a minimum: 0x1A still takes two. The text grows to 33 characters and the cut
  // drops both digits of the last byte.
  EXPECT_EQ(Calibration2DevicePart(high), "\\484944440001000200" "1a046d0000c2");
  recElement element{};
  element.cookie = 0xAB;
  // The element's part is its cookie as eight upper-case hex digits, unlike the lower-case device
  // part.
  EXPECT_EQ(CalibrationElementPart(element), "\\000000AB");
}

TEST_F(HIDTest, CalibrationsAreSavedUnderBothKeysAndReadBackFromTheSecond) {
  hidhost::VirtualController stick(TestJoystick(0x0A0A, 0x0B0B, "Calibrated"));
  GUID instance{};
  std::string device2;
  {
    // The inner scope releases the root, and that release is what writes the changed calibration
    // to the registry.
    Root root = MakeRoot();
    instance = Controllers(*root).at(0).guidInstance;
    device2 = kCalibrations2Key + Calibration2DevicePart(instance);
    VxnDIHIDDevInfo* record = FindHIDRecord(instance);
    ASSERT_NE(record, nullptr);
    recElement* x = HIDGetFirstDeviceElement(record->mDevice, kHIDElementTypeInput);
    // rfind with position 0 tests the start of the string alone. The numbers are vendor 0x0A0A and
    // product 0x0B0B in decimal.
    EXPECT_EQ(CalibrationDevicePart(*record).rfind("\\2570-2827-", 0), 0u);
    // Changes the live record directly, as calibrating would; the calibrated mark is saved along
    // with the value.
    x->calMin = -20000;
    x->calibrated = true;
  }
  // The X axis has cookie 1 on the virtual controller.
  const std::string xKey = device2 + "\\00000001";
  // The registry stores the negative end as an unsigned DWORD, so the comparison casts -20000 the
  // same way.
  EXPECT_EQ(Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, xKey.c_str(), "CalMin"), static_cast<DWORD>(-20000));
  EXPECT_TRUE(Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, xKey.c_str(), "CalIsCalibrated"));
  // Only the second key is altered, so reading 12345 back below shows which of the two is used.
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, xKey.c_str(), "CalMax", 12345);
  Root root = MakeRoot();
  // The result is discarded: the enumeration is needed so that the new root's records exist before
  // FindHIDRecord looks one up.
  Controllers(*root);
  const recElement* x = HIDGetFirstDeviceElement(FindHIDRecord(instance)->mDevice, kHIDElementTypeInput);
  EXPECT_EQ(x->calMin, -20000);
  EXPECT_EQ(x->calMax, 12345);
  EXPECT_TRUE(x->calibrated);
  // A calibration loaded from the registry turns automatic calibration off, which would otherwise
  // move the saved ends.
  EXPECT_FALSE(x->autoCalibrate);
}

}  // namespace

namespace {

TEST_F(HIDTest, ADeviceOutlivingItsRootWaitsForTheNextDeviceList) {
  hidhost::VirtualController stick(TestJoystick(0x0F0F, 1, "Outliving"));
  Root root = MakeRoot();
  const GUID instance = Controllers(*root).at(0).guidInstance;
  Device device = OpenJoystick(*root, instance);
  // Releasing the root takes the controller away from the device, but the device object stays
  // valid and answers DIERR_NOTACQUIRED.
  root.reset();
  DIJOYSTATE state{};
  EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  Root again = MakeRoot();
  // Enumerating with the new root lists the controller again under the same GUID, and so must come
  // before Acquire for the device to find it.
  ASSERT_TRUE(SameGuid(Controllers(*again).at(0).guidInstance, instance));
  stick.SetButton(2, true);
  // Acquire connects the old device to the newly listed controller; its data format, set under the
  // first root, is still in force.
  ASSERT_EQ(device->Acquire(), DI_OK);
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[2], 0x80);
}

}  // namespace
