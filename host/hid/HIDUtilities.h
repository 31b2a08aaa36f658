// The HID device list: one record per game controller, each with its input
// elements. Every element carries the axis calibration record that the
// input layer keeps for it; the list sets it up when the device is listed.
#pragma once

#include <cstdint>

// Element kinds and the mask of every input kind.
enum : std::uint32_t {
  kIOHIDElementTypeInput_Misc = 1,
  kIOHIDElementTypeInput_Button = 2,
  kIOHIDElementTypeInput_Axis = 3,
};
enum HIDElementTypeMask : std::uint32_t {
  kHIDElementTypeInput = 2,
  kHIDElementTypeAll = 0xFFFFFFFF,
};

// Usage pages and usages of the generic desktop page that the list uses.
enum : std::uint32_t {
  kHIDPage_GenericDesktop = 1,
  kHIDPage_KeyboardOrKeypad = 7,
  kHIDPage_Button = 9,
  kHIDUsage_GD_Pointer = 1,
  kHIDUsage_GD_Mouse = 2,
  kHIDUsage_GD_Joystick = 4,
  kHIDUsage_GD_GamePad = 5,
  kHIDUsage_GD_Keyboard = 6,
  kHIDUsage_GD_X = 0x30,
  kHIDUsage_GD_Slider = 0x36,
  kHIDUsage_GD_Hatswitch = 0x39,
};

struct recElement {
  std::uint32_t type;  // kIOHIDElementTypeInput_*
  std::uint32_t usagePage;
  std::uint32_t usage;
  std::uint32_t cookie;  // unique within its device, from 1
  std::int32_t min;      // logical range
  std::int32_t max;
  bool hasPreferredState;
  char name[256];
  // The calibration record.
  std::int32_t calMin;
  std::int32_t calMax;
  bool hasCentre;
  std::int32_t calCentre;
  std::int32_t calCentreMin;
  std::int32_t calCentreMax;
  std::int32_t userMin;  // the application's output range
  std::int32_t userMax;
  bool calibrated;
  bool autoCalibrate;
  recElement* pNext;
};

struct recDevice {
  std::uint32_t vendorID;
  std::uint32_t productID;
  std::uint32_t version;
  std::uint32_t locID;
  std::uint32_t usagePage;
  std::uint32_t usage;
  char manufacturer[256];
  char product[256];
  char serial[256];
  std::uint32_t totalElements;
  std::uint32_t features;
  std::uint32_t inputs;
  std::uint32_t outputs;
  std::uint32_t collections;
  std::uint32_t axis;
  std::uint32_t buttons;
  std::uint32_t hats;
  std::uint32_t sliders;
  std::uint32_t dials;
  std::uint32_t wheels;
  recElement* pListElements;
  void* hostDevice;  // the host's own record of the open controller
  recDevice* pNext;
};

// Builds the list of the controllers whose (usage page, usage) is one of
// the pairs given; true when the list holds at least one device. A second
// call keeps the devices already listed and adds the new ones at the end.
bool HIDBuildMultiDeviceList(const std::uint32_t* usagePages, const std::uint32_t* usages, int count);
// Frees the list with its devices and elements.
void HIDReleaseDeviceList();
bool HIDHaveDeviceList();
recDevice* HIDGetFirstDevice();
recDevice* HIDGetNextDevice(const recDevice* device);
recElement* HIDGetFirstDeviceElement(const recDevice* device, HIDElementTypeMask mask);
recElement* HIDGetNextDeviceElement(const recElement* element, HIDElementTypeMask mask);
// The element's current value; 0 for a device that has gone.
std::int32_t HIDGetElementValue(const recDevice* device, const recElement* element);
// Whether the device is in the list and still plugged in.
bool HIDIsValidDevice(const recDevice* device);

// The device's service object for the force-feedback calls (null when the
// device has gone); released with IOObjectRelease-like HIDReleaseHIDObject.
using HIDServiceRef = struct HIDServiceObject*;
HIDServiceRef AllocateHIDObjectFromRecDevice(const recDevice* device);
void FreeHIDObject(HIDServiceRef service);
