// Virtual devices: objects of two controllers polled into one joystick,
// mappings that must fit the joystick state, renaming, and definitions
// exported as the calibration tool's registry files and merged back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CFileUtilities.h"
#include "CRegistry.h"
#include "VxnDIVirtualDevInfo.h"
#include "dinput_test_support.h"
#include "registry_test_support.h"

namespace {

using namespace Vexilon;
using namespace dinputtest;
namespace fs = std::filesystem;

// Builds virtual joysticks out of simulated controllers and checks how they are mapped, polled,
// enumerated, renamed, deleted, exported and reloaded. A test makes a root, has it create a named
// definition, opens a device on the returned GUID and adds mappings through custom properties;
// acquiring and polling then bring controller values into a joystick state. Definitions outlive
// the device objects that edit them, in a shared map and in the registry, so some tests write the
// registry first or reset the layer to see what is read back. Action maps and semantic enumeration
// are tested on the same definitions.
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80000003);

// The header carries kUninitialisedMappingOffset instead of a real offset, so the device picks the
// place in the virtual state from the usage: X lands at 0 and a hat at 32 in the tests below. The
// offset argument is where the value sits in the physical device's state. The ID follows
// DirectInput's layout, type in the low byte and instance above it: 0x3003 is an axis (3) with
// instance 0x30.
DIPROPMAPPING Mapping(WORD page, WORD usage, const GUID& physical, DWORD offset, DWORD id, const char* name) {
  DIPROPMAPPING mapping{};
  mapping.diph = {sizeof mapping, sizeof(DIPROPHEADER), kUninitialisedMappingOffset, DIPH_BYOFFSET};
  mapping.virtualUsagePage = page;
  mapping.virtualUsage = usage;
  mapping.physicalDevice = physical;
  mapping.physicalObjectOffset = offset;
  mapping.physicalObjectID = id;
  // Copies at most one byte less than the field; the zeroed struct supplies the terminator for a
  // longer name.
  std::strncpy(mapping.name, name, sizeof mapping.name - 1);
  return mapping;
}

// The vendor and product go into the last eight bytes, high byte first: 0x1A1A and 2 give 0, 0,
// 1A, 1A, 0, 0, 0, 2. This must equal the GUID the layer gives a simulated controller, or a
// mapping would not find it.
GUID ControllerGuid(std::uint16_t vendor, std::uint16_t product) {
  return GUID{0x48494444, 1, 1,
              {0, 0, static_cast<std::uint8_t>(vendor >> 8), static_cast<std::uint8_t>(vendor), 0, 0,
               static_cast<std::uint8_t>(product >> 8), static_cast<std::uint8_t>(product)}};
}

class VirtualDeviceTest : public LayerTest {
 protected:
  // A new, empty virtual device of that name.
  static GUID NewDevice(IDirectInput8A& root, const char* name) {
    DIDEVICEINSTANCEA instance{};
    // The flag decides how the second argument is read: 0x10000 takes a name and creates an empty
    // device, while later tests use 0x20000 with a request struct to mirror a device and 0x40000
    // with null to export.
    EXPECT_EQ(root.ConfigureDevices(nullptr, const_cast<char*>(name), 0x10000, &instance), DI_OK);
    EXPECT_EQ(instance.dwSize, sizeof instance);
    return instance.guidInstance;
  }
  // The two folder names are spelled out here, so they must be kept in step with the constants the
  // export uses.
  static fs::path ExportFolder() {
    const CFile preferences = CFileUtilities::FindFolder(kOnSystemDisk, kPreferencesFolderType, true, CString());
    return fs::path(preferences.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8()) / "Oskerel" / "Virtual Devices";
  }
  // The stored definitions as text, or "(none)".
  static std::string DumpDefinitions() {
    CRegistryKey* key = Wyndle::GetRegistryKey(HKEY_CURRENT_USER, kVirtualDevicesKey);
    return key != nullptr ? registrytest::Dump(*key) : std::string("(none)");
  }
};

TEST_F(VirtualDeviceTest, ObjectsOfTwoControllersArePolledIntoOneState) {
  hidhost::VirtualController a(TestJoystick(0x1A1A, 1, "Stick A"));
  hidhost::VirtualController b(TestJoystick(0x1A1A, 2, "Pad B"));
  Root root = MakeRoot();
  Enumerate(*root, DI8DEVCLASS_ALL, 0);
  const GUID guid = NewDevice(*root, "Combined");
  Device device = MakeDevice(*root, guid);
  DIPROPMAPPING x = Mapping(1, 0x30, ControllerGuid(0x1A1A, 1), 0, 0x3003, "Steer");
  // Offset 48 is the first button in DIJOYSTATE, after six axes, two sliders and four hats of 4
  // bytes each.
  DIPROPMAPPING fire = Mapping(9, 1, ControllerGuid(0x1A1A, 2), 48, 0x000C, "Fire");
  ASSERT_EQ(device->SetProperty(kPropertyMapping, &x.diph), DI_OK);
  ASSERT_EQ(device->SetProperty(kPropertyMapping, &fire.diph), DI_OK);
  a.SetAxis(0, 32767);
  b.SetButton(0, true);
  ASSERT_EQ(device->Acquire(), DI_OK);
  // The controllers were moved before Acquire; this one Poll gathers the values of both into the
  // virtual state.
  ASSERT_EQ(device->Poll(), DI_OK);
  DIJOYSTATE state{};
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  // The raw 32767 arrives as 255, so the axis is scaled on its way into the state.
  EXPECT_EQ(state.lX, 255);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
  // The capabilities count what is mapped, one axis and one button, not all that the two
  // controllers have.
  EXPECT_EQ(caps.dwAxes, 1u);
  EXPECT_EQ(caps.dwButtons, 1u);
  char names[sizeof(DIPROPHEADER) + kNameLength] = {};
  auto* header = reinterpret_cast<DIPROPHEADER*>(names);
  *header = {sizeof names, sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  ASSERT_EQ(device->GetProperty(kPropertyPhysicalNames, header), DI_OK);
  // The names come in alphabetical order, although Stick A was attached and mapped first.
  EXPECT_STREQ(names + sizeof(DIPROPHEADER), "Pad B, Stick A");
  EXPECT_EQ(root->GetDeviceStatus(guid), DI_OK);
}

TEST_F(VirtualDeviceTest, ADefinitionWithAnUnpluggedControllerIsNotAttached) {
  // The definition is written straight to the registry, before the root exists, with one subkey
  // per mapping under the device's name.
  const std::string base = std::string(kVirtualDevicesKey) + "\\Half\\Mappings\\";
  const GUID a = ControllerGuid(0x2B2B, 1);
  const GUID b = ControllerGuid(0x2B2B, 2);
  for (const auto& [name, guid, page, usage, offset] :
       {std::tuple{"X", a, 1, 0x30, 0}, std::tuple{"Fire", b, 9, 1, 48}}) {
    const std::string key = base + name;
    Wyndle::SetRegistryGUID(HKEY_CURRENT_USER, key.c_str(), "PhysicalDevice", guid);
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), "PhysicalObjectOffset", offset);
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), "VirtualObjectUsagePage", page);
    Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, key.c_str(), "VirtualObjectUsage", usage);
  }
  hidhost::VirtualController onlyA(TestJoystick(0x2B2B, 1, "A"));
  Root root = MakeRoot();
  const auto offered = Enumerate(*root, DI8DEVCLASS_GAMECTRL, 0);
  // The attached controller comes first and the virtual device second, so index 1 is the
  // definition that lacks its second controller.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(root->GetDeviceStatus(offered[1].guidInstance), DI_NOTATTACHED);
  // With the attached-only flag just the controller is left: one missing controller is enough to
  // leave the virtual device out.
  EXPECT_EQ(Enumerate(*root, DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY).size(), 1u);
}

TEST_F(VirtualDeviceTest, MappingsOutsideTheJoystickStateAreRefused) {
  Root root = MakeRoot();
  Device device = MakeDevice(*root, NewDevice(*root, "Bounds"));
  // No such controller is attached. The mappings are judged by their numbers alone, which is why
  // the sliders below are accepted.
  const GUID physical = ControllerGuid(0x3C3C, 1);
  // DIJOYSTATE is 80 bytes with 32 buttons from offset 48, and button usages count from 1. So
  // button 40 and button 0 have no slot, 200 lies past the end, and 46 is not a multiple of 4.
  const struct {
    const char* name;
    DIPROPMAPPING mapping;
  } refused[] = {
      {"button 40", Mapping(9, 40, physical, 48, 0x270C, "b")},
      {"button 0", Mapping(9, 0, physical, 48, 0x000C, "b")},
      {"physical offset past the state", Mapping(1, 0x30, physical, 200, 0x3003, "x")},
      {"physical offset inside a word", Mapping(1, 0x30, physical, 46, 0x3003, "x")},
      {"axis onto a button", Mapping(9, 1, physical, 0, 0x3003, "b")},
      {"unknown usage", Mapping(1, 0x40, physical, 0, 0x4003, "u")},
  };
  for (auto c : refused) EXPECT_EQ(device->SetProperty(kPropertyMapping, &c.mapping.diph), kInvalid) << c.name;
  DIPROPMAPPING slider = Mapping(1, 0x36, physical, 24, 0x3603, "s");
  // The same mapping is set again and again, and each time takes the next free 4-byte slot: 24 and
  // 28 are the sliders, 32 to 44 the hat fields.
  for (DWORD expected : {24u, 28u, 32u, 36u, 40u, 44u}) {
    ASSERT_EQ(device->SetProperty(kPropertyMapping, &slider.diph), DI_OK);
    DIPROPMAPPING back{};
    back.diph = {sizeof back, sizeof(DIPROPHEADER), expected, DIPH_BYOFFSET};
    EXPECT_EQ(device->GetProperty(kPropertyMapping, &back.diph), DI_OK) << expected;
  }
  // The seventh finds no free slot before the buttons at 48 and is refused.
  EXPECT_EQ(device->SetProperty(kPropertyMapping, &slider.diph), kInvalid);
}

TEST_F(VirtualDeviceTest, RenamingKeepsTheGuidAndTwoOfOneNameDifferInData3) {
  Root root = MakeRoot();
  const GUID first = NewDevice(*root, "Twin");
  const GUID second = NewDevice(*root, "Twin");
  // Data3 tells devices of the same name apart, counting up from 0.
  EXPECT_EQ(first.Data3, 0);
  EXPECT_EQ(second.Data3, 1);
  Device device = MakeDevice(*root, first);
  // The property is a header followed directly by the text, and dwSize covers both.
  char rename[sizeof(DIPROPHEADER) + 16] = {};
  *reinterpret_cast<DIPROPHEADER*>(rename) = {sizeof rename, sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  std::strcpy(rename + sizeof(DIPROPHEADER), "Renamed");
  ASSERT_EQ(device->SetProperty(kPropertyRename, reinterpret_cast<DIPROPHEADER*>(rename)), DI_OK);
  DIDEVICEINSTANCEA instance{};
  instance.dwSize = sizeof instance;
  ASSERT_EQ(device->GetDeviceInfo(&instance), DI_OK);
  EXPECT_STREQ(instance.tszProductName, "Renamed");
  // The GUID stays that of the first "Twin", so callers who stored it still find the device after
  // a rename.
  EXPECT_TRUE(SameGuid(instance.guidInstance, first));
  DIPROPDWORD buffer = DwordProperty(0);
  // A virtual device answers for a buffer size that was never set with the invalid code.
  EXPECT_EQ(device->GetProperty(DIPROP_BUFFERSIZE, &buffer.diph), kInvalid);
}

TEST_F(VirtualDeviceTest, DeletingTheDefinitionWhileADeviceUsesItIsSafe) {
  Root root = MakeRoot();
  const GUID guid = NewDevice(*root, "Short-lived");
  Device device = MakeDevice(*root, guid);
  DIPROPHEADER remove{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  // The delete request goes through a device opened on the very definition it removes.
  ASSERT_EQ(device->SetProperty(kPropertyDeleteDevice, &remove), DI_OK);
  EXPECT_EQ(gVxnVirtualDeviceMap.count(guid), 0u);
  EXPECT_EQ(root->GetDeviceStatus(guid), DI_NOTATTACHED);
  DIJOYSTATE state{};
  // The definition has left the map, yet the open device still answers. It must therefore not
  // depend on the map entry for as long as it lives.
  EXPECT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
}

TEST_F(VirtualDeviceTest, AnExportedDefinitionMergedBackIsTheSame) {
  Root root = MakeRoot();
  Device device = MakeDevice(*root, NewDevice(*root, "Exported"));
  DIPROPMAPPING x = Mapping(1, 0x30, ControllerGuid(0x4D4D, 1), 0, 0x3003, "Steer");
  DIPROPMAPPING hat = Mapping(1, 0x39, ControllerGuid(0x4D4D, 2), 32, 0x3910, "Look");
  ASSERT_EQ(device->SetProperty(kPropertyMapping, &x.diph), DI_OK);
  ASSERT_EQ(device->SetProperty(kPropertyMapping, &hat.diph), DI_OK);
  // A stale file from an earlier export goes; a hostile name stays inside.
  fs::create_directories(ExportFolder());
  // The temporary stream closes at the end of this statement, so the stale file is complete on
  // disk before the export runs.
  std::ofstream(ExportFolder() / "Stale") << "old";
  NewDevice(*root, "../../escape/na:me");
  ASSERT_EQ(root->ConfigureDevices(nullptr, nullptr, 0x40000, nullptr), DI_OK);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(ExportFolder())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  // Each slash and the colon turn into an underscore, giving ".._.._escape_na_me"; as that starts
  // with a dot, another underscore goes in front. The list is sorted first because directory order
  // is not defined.
  EXPECT_EQ(files, (std::vector<std::string>{"Exported", "_.._.._escape_na_me"}));
  // Two levels above the export folder is where "../../escape" would have led if the name had been
  // used as it was.
  EXPECT_FALSE(fs::exists(ExportFolder().parent_path().parent_path() / "escape"));
  EXPECT_EQ(registrytest::XmlLint((ExportFolder() / "Exported").string()), 0);

  // Into an empty registry, as the layer's start-up merges the tool's files.
  CRegistry file;
  ASSERT_EQ(file.Open(CFile(CString((ExportFolder() / "Exported").c_str()), kCFURLPOSIXPathStyle)), 0);
  file.SetMutable(false);
  // The device is let go before the layer is reset. The "(none)" check then shows that whatever is
  // found later can only come from the file.
  device.reset();
  ResetLayerState();
  ASSERT_EQ(DumpDefinitions(), "(none)");
  // The merge happens before the new root is made and enumerated, so the definition is in the
  // registry when the layer looks for it.
  Wyndle::GetRegistryKey(nullptr, "")->CopyFromKey(file.GetRoot(), true);
  Root again = MakeRoot();
  Enumerate(*again, DI8DEVCLASS_ALL, 0);
  // The oddly named device was exported to its own file, which is not merged, so one definition is
  // expected.
  ASSERT_EQ(gVxnVirtualDeviceMap.size(), 1u);
  Device reloaded = MakeDevice(*again, gVxnVirtualDeviceMap.begin()->first);
  for (const DIPROPMAPPING& original : {x, hat}) {
    DIPROPMAPPING back{};
    // Each mapping is looked up by its place in the virtual state: usage 0x30, the X axis, at 0
    // and the hat at 32.
    const DWORD offset = original.virtualUsage == 0x30 ? 0 : 32;
    back.diph = {sizeof back, sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET};
    ASSERT_EQ(reloaded->GetProperty(kPropertyMapping, &back.diph), DI_OK);
    EXPECT_EQ(back.virtualUsage, original.virtualUsage);
    EXPECT_EQ(back.physicalObjectOffset, original.physicalObjectOffset);
    EXPECT_TRUE(SameGuid(back.physicalDevice, original.physicalDevice));
    EXPECT_STREQ(back.name, original.name);
  }
  DIDEVICEINSTANCEA instance{};
  instance.dwSize = sizeof instance;
  ASSERT_EQ(reloaded->GetDeviceInfo(&instance), DI_OK);
  EXPECT_STREQ(instance.tszProductName, "Exported");
}

}  // namespace

namespace {

TEST_F(VirtualDeviceTest, AMirrorOfAControllerMapsEachOfItsObjects) {
  hidhost::VirtualController stick(TestJoystick(0x5E5E, 1, "Mirrored"));
  Root root = MakeRoot();
  const GUID physical = Enumerate(*root, DI8DEVCLASS_GAMECTRL, 0).at(0).guidInstance;
  Device source = MakeDevice(*root, physical);
  // This format gives the source's objects their DIJOYSTATE offsets, the same layout in which the
  // mirror is read below.
  ASSERT_EQ(source->SetDataFormat(&c_dfDIJoystick), DI_OK);
  // The request is passed as an untyped pointer, so the name's length and the order of the two
  // members must match what ConfigureDevices reads. The device pointer is borrowed; source remains
  // the owner.
  struct {
    char name[kNameLength];
    IDirectInputDevice8A* device;
  } request{"Mirror", source.get()};
  DIDEVICEINSTANCEA instance{};
  ASSERT_EQ(root->ConfigureDevices(nullptr, &request, 0x20000, &instance), DI_OK);
  EXPECT_STREQ(instance.tszProductName, "Mirror");
  Device mirror = MakeDevice(*root, instance.guidInstance);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(mirror->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 3u);
  EXPECT_EQ(caps.dwButtons, 12u);
  EXPECT_EQ(caps.dwPOVs, 1u);
  // Button 11 is the last of the twelve, so it also shows that the mirror reaches the end of the
  // list.
  stick.SetButton(11, true);
  stick.SetHat(0, 4);
  ASSERT_EQ(mirror->Acquire(), DI_OK);
  ASSERT_EQ(mirror->Poll(), DI_OK);
  DIJOYSTATE state{};
  ASSERT_EQ(mirror->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[11], 0x80);
  // Hats are reported in hundredths of a degree: position 4 in steps of 45 degrees is 180 degrees,
  // or 18000.
  EXPECT_EQ(state.rgdwPOV[0], 18000u);
  DIPROPELEMENTINFO info{};
  info.diph = {sizeof info, sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET};
  // The controller describes its elements by ID only.
  ASSERT_EQ(mirror->GetProperty(kPropertyElementInfo, &info.diph), kInvalid);
  info.diph = {sizeof info, sizeof(DIPROPHEADER), 0x3003, DIPH_BYID};
  ASSERT_EQ(mirror->GetProperty(kPropertyElementInfo, &info.diph), DI_OK);
  EXPECT_EQ(info.isVirtual, 1u);
  EXPECT_EQ(info.isMapped, 1u);
  // The element names the physical controller it comes from, not the mirror.
  EXPECT_TRUE(SameGuid(info.deviceInstance, physical));
}

TEST_F(VirtualDeviceTest, SemanticEnumerationOffersAttachedDevicesForAMappableFormat) {
  Root root = MakeRoot();
  NewDevice(*root, "Semantic");
  // One action with application value 7 and no flags, tied to the object ID 0x3003.
  DIACTIONA actions[1] = {{7, 0, 0, nullptr, {}, 0x3003, 1}};
  DIACTIONFORMATA format{};
  format.dwSize = kActionFormatSize;
  format.dwNumActions = 1;
  format.rgoAction = actions;
  struct Offer {
    std::string name;
    DWORD flags;
    DWORD remaining;
  };
  std::vector<Offer> offers;
  ASSERT_EQ(root->EnumDevicesBySemantics(
                nullptr, &format,
                [](const DIDEVICEINSTANCEA* instance, IDirectInputDevice8A* device, DWORD flags, DWORD remaining,
                   void* list) -> BOOL {
                  EXPECT_NE(device, nullptr);
                  static_cast<std::vector<Offer>*>(list)->push_back({instance->tszProductName, flags, remaining});
                  return 1;
                },
                &offers, 0),
            DI_OK);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].name, "Semantic");
  EXPECT_EQ(offers[0].flags, DIEDBS_MAPPEDPRI2 | DIEDBS_NEWDEVICE);
  EXPECT_EQ(offers[0].remaining, 0u);
  // The only action may no longer be mapped, so the format has nothing to offer a device for and
  // the callback is not called.
  actions[0].dwFlags = DIA_APPNOMAP;
  offers.clear();
  root->EnumDevicesBySemantics(
      nullptr, &format,
      [](const DIDEVICEINSTANCEA*, IDirectInputDevice8A*, DWORD, DWORD, void* list) -> BOOL {
        static_cast<std::vector<Offer>*>(list)->push_back({});
        return 1;
      },
      &offers, 0);
  EXPECT_TRUE(offers.empty());
}

}  // namespace

namespace {

TEST_F(VirtualDeviceTest, AUsersOwnMappedDeviceIsOfferedFirstAndAlone) {
  Root root = MakeRoot();
  const GUID mapped = NewDevice(*root, "Mapped for A");
  NewDevice(*root, "Unmapped");
  DIACTIONA actions[1] = {{7, 0, 0, nullptr, {}, 0x3003, 1}};
  DIACTIONFORMATA format{};
  format.dwSize = kActionFormatSize;
  format.dwNumActions = 1;
  format.rgoAction = actions;
  {
    // The device lives only in this block. The action map for user A must therefore be kept with
    // the definition for the enumeration below to see it.
    Device device = MakeDevice(*root, mapped);
    ASSERT_EQ(device->SetActionMap(&format, "A", 0), DI_OK);
  }
  std::vector<std::pair<std::string, DWORD>> offers;
  const auto collect = [](const DIDEVICEINSTANCEA* instance, IDirectInputDevice8A*, DWORD flags, DWORD,
                          void* list) -> BOOL {
    static_cast<std::vector<std::pair<std::string, DWORD>>*>(list)->emplace_back(instance->tszProductName, flags);
    return 1;
  };
  ASSERT_EQ(root->EnumDevicesBySemantics("A", &format, collect, &offers, DIEDBSFL_THISUSER), DI_OK);
  // With the this-user flag, the unmapped device is left out altogether, and the flags mark the
  // offered one as mapped and recently used.
  EXPECT_EQ(offers, (std::vector<std::pair<std::string, DWORD>>{{"Mapped for A", DIEDBS_MAPPEDPRI1 | DIEDBS_RECENTDEVICE}}));
  offers.clear();
  ASSERT_EQ(root->EnumDevicesBySemantics("B", &format, collect, &offers, DIEDBSFL_THISUSER), DI_OK);
  // User B has mapped nothing, so the call succeeds without offering a device.
  EXPECT_TRUE(offers.empty());
}

}  // namespace

namespace {

TEST_F(VirtualDeviceTest, AnActionFormatBuffersEachMappedActionOnEveryPoll) {
  hidhost::VirtualController stick(TestJoystick(0x6F6F, 1, "Actions"));
  Root root = MakeRoot();
  Enumerate(*root, DI8DEVCLASS_ALL, 0);
  Device device = MakeDevice(*root, NewDevice(*root, "With actions"));
  DIPROPMAPPING x = Mapping(1, 0x30, ControllerGuid(0x6F6F, 1), 0, 0x3003, "Steer");
  ASSERT_EQ(device->SetProperty(kPropertyMapping, &x.diph), DI_OK);
  const DIPROPDWORD buffer = DwordProperty(8);
  ASSERT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph), DI_OK);
  // Both actions name the same axis, but the second is marked as not to be mapped, so only
  // application value 9 can appear in the records.
  DIACTIONA actions[2] = {{9, 0, 0, nullptr, {}, 0x3003, 1}, {10, 0, DIA_APPNOMAP, nullptr, {}, 0x3003, 1}};
  DIACTIONFORMATA format{};
  format.dwSize = kActionFormatSize;
  format.dwNumActions = 2;
  format.rgoAction = actions;
  ASSERT_EQ(device->SetActionMap(&format, "A", 0), DI_OK);
  // One byte short is refused, and the map set just before stays in force, as the records below
  // show.
  format.dwSize = kActionFormatSize - 1;
  EXPECT_EQ(device->SetActionMap(&format, "A", 0), kInvalid);
  stick.SetAxis(0, 32767);
  ASSERT_EQ(device->Acquire(), DI_OK);
  ASSERT_EQ(device->Poll(), DI_OK);
  // The axis has not moved since the first poll, yet this one adds a record too: two polls with
  // one mapped action give two records.
  ASSERT_EQ(device->Poll(), DI_OK);
  DIDEVICEOBJECTDATA records[4]{};
  DWORD count = 4;
  ASSERT_EQ(device->GetDeviceData(sizeof records[0], records, &count, 0), DI_OK);
  ASSERT_EQ(count, 2u);
  for (DWORD i = 0; i < count; ++i) {
    // Records carry the application's own value, by which the caller recognises the action without
    // knowing the offset.
    EXPECT_EQ(records[i].uAppData, 9u);
    EXPECT_EQ(records[i].dwData, 255u);
  }
}

}  // namespace
