// The HID device list over SDL2's joysticks: each controller's axes are
// generic-desktop axes (X, Y, Z, Rx, Ry, Rz, then sliders) with SDL's
// logical range, its hats hat switches of eight positions (logical 0 to 7,
// 8 when centred), its buttons buttons 1 to n.
#include "HIDUtilities.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hid_host.h"

namespace {

// Every axis is listed with this full signed 16-bit range, whatever the hardware's own resolution,
// because that is the range SDL reports.
constexpr std::int32_t kAxisMinimum = -32768;
constexpr std::int32_t kAxisMaximum = 32767;
constexpr std::int32_t kHatPositions = 8;

// The SDL side of one listed controller. It has no destructor that closes the joystick, so whoever
// drops it must close the joystick first, as AddDevice does for unwanted devices and
// HIDReleaseDeviceList for listed ones.
struct HostDevice {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID instance = -1;
  // An element's cookie is its index here plus one, so the order must stay as built. Holding the
  // elements by pointer keeps the addresses handed to callers valid while the vector grows.
  std::vector<std::unique_ptr<recElement>> elements;
};

// Both vectors are filled in step by AddDevice. Each recDevice points to its host through
// hostDevice, and the pNext chain follows the order of devices.
struct DeviceList {
  std::vector<std::unique_ptr<recDevice>> devices;
  std::vector<std::unique_ptr<HostDevice>> hosts;
};

// Null until the first build and again after a release. It may also exist and be empty, when no
// controller matched, so test both.
DeviceList* gList = nullptr;
bool gJoysticksStarted = false;

// Keeps at most 255 bytes. strncpy leaves out the terminator when the source fills its limit,
// hence the explicit one; a null source is stored as empty text.
void CopyText(char (&to)[256], const char* from) {
  std::strncpy(to, from != nullptr ? from : "", sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

// Gives a repeatable number for a text, so a device's locID stays the same as long as SDL reports
// the same path. Devices with no path all share one value.
std::uint32_t HashText(const char* text) {
  std::uint32_t hash = 2166136261u;
  // The cast keeps bytes above 127 from being sign-extended, which would disturb the upper bits of
  // the hash.
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  return hash;
}

// Relies on the six usages X to Rz being consecutive: axis 0 is X, axis 5 is Rz, and axis 6 and
// later all share the slider usage.
std::uint32_t AxisUsage(int axis) {
  return axis < 6 ? kHIDUsage_GD_X + static_cast<std::uint32_t>(axis) : std::uint32_t{kHIDUsage_GD_Slider};
}

// SDL's hat bits as the eight HID positions, clockwise from up; 8 when
// centred.
std::int32_t HatPosition(Uint8 bits) {
  switch (bits) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 1;
    case SDL_HAT_RIGHT: return 2;
    case SDL_HAT_RIGHTDOWN: return 3;
    case SDL_HAT_DOWN: return 4;
    case SDL_HAT_LEFTDOWN: return 5;
    case SDL_HAT_LEFT: return 6;
    case SDL_HAT_LEFTUP: return 7;
    default: return kHatPositions;
  }
}

// An axis rests at a centre when its value as listed lies well inside its
// range; the dead band is 10 either side.
void SetUpCalibration(recElement& element, std::int32_t value) {
  element.calMin = element.min;
  element.calMax = element.max;
  element.userMin = 0;
  element.userMax = 255;
  element.autoCalibrate = true;
  // Computed in double, so the subtraction cannot overflow for any 32-bit limits.
  const double range = static_cast<double>(element.max) - element.min;
  const bool centredUsage = element.usagePage == kHIDPage_GenericDesktop && element.usage >= kHIDUsage_GD_X &&
                            element.usage <= kHIDUsage_GD_Hatswitch;
  // The value must lie in the middle half of the range. For an axis that is between -16384.25 and
  // 16383.25: a stick listed at 0 gets a centre with a band of -10 to 10, while a trigger resting
  // at -32768 gets none.
  element.hasCentre = element.hasPreferredState && centredUsage && value > element.min + 0.25 * range &&
                      value < element.max - 0.25 * range;
  if (element.hasCentre) {
    element.calCentre = value;
    element.calCentreMin = value - 10;
    element.calCentreMax = value + 10;
  }
}

// Appends to the host's elements and links the previous last one to the new one. The returned
// pointer is owned by the host.
recElement* AddElement(HostDevice& host, std::uint32_t type, std::uint32_t page, std::uint32_t usage,
                       std::int32_t min, std::int32_t max, const std::string& name) {
  auto element = std::make_unique<recElement>();
  *element = recElement{};
  element->type = type;
  element->usagePage = page;
  element->usage = usage;
  // Cookies start at 1, so HIDGetElementValue subtracts 1 to get back to the index.
  element->cookie = static_cast<std::uint32_t>(host.elements.size() + 1);
  element->min = min;
  element->max = max;
  element->hasPreferredState = type != kIOHIDElementTypeInput_Button;
  CopyText(element->name, name.c_str());
  if (!host.elements.empty()) host.elements.back()->pNext = element.get();
  host.elements.push_back(std::move(element));
  return host.elements.back().get();
}

// Lists axes, then hats, then buttons, each in SDL's index order. HIDGetElementValue recovers the
// SDL index by counting earlier elements of the same kind, so that order within a kind must be
// kept.
void ListElements(recDevice& device, HostDevice& host) {
  SDL_Joystick* joystick = host.joystick;
  // SDL returns a negative count on failure; it is treated as none, which also keeps the unsigned
  // totals below from wrapping.
  const int axes = std::max(SDL_JoystickNumAxes(joystick), 0);
  for (int i = 0; i < axes; ++i) {
    const std::uint32_t usage = AxisUsage(i);
    recElement* element = AddElement(host, kIOHIDElementTypeInput_Misc, kHIDPage_GenericDesktop, usage, kAxisMinimum,
                                     kAxisMaximum, "Axis " + std::to_string(i + 1));
    SetUpCalibration(*element, SDL_JoystickGetAxis(joystick, i));
    if (usage == kHIDUsage_GD_Slider) ++device.sliders;
  }
  const int hats = std::max(SDL_JoystickNumHats(joystick), 0);
  for (int i = 0; i < hats; ++i) {
    recElement* element = AddElement(host, kIOHIDElementTypeInput_Misc, kHIDPage_GenericDesktop, kHIDUsage_GD_Hatswitch,
                                     0, kHatPositions - 1, "Hat " + std::to_string(i + 1));
    // AddElement sets this for anything but a button. A hat's usage passes the centre test's usage
    // range, so clearing it before the calibration is what keeps a hat from getting a centre.
    element->hasPreferredState = false;
    SetUpCalibration(*element, kHatPositions);
  }
  const int buttons = std::max(SDL_JoystickNumButtons(joystick), 0);
  for (int i = 0; i < buttons; ++i) {
    recElement* element = AddElement(host, kIOHIDElementTypeInput_Button, kHIDPage_Button, static_cast<std::uint32_t>(i + 1),
                                     0, 1, "Button " + std::to_string(i + 1));
    SetUpCalibration(*element, 0);
  }
  device.axis = static_cast<std::uint32_t>(axes);
  device.hats = static_cast<std::uint32_t>(hats);
  device.buttons = static_cast<std::uint32_t>(buttons);
  device.totalElements = device.inputs = static_cast<std::uint32_t>(host.elements.size());
  device.pListElements = host.elements.empty() ? nullptr : host.elements.front().get();
}

// Only SDL's game controller type counts as a game pad; every other type, wheels and unknown ones
// included, is listed as a joystick.
std::uint32_t DeviceUsage(SDL_Joystick* joystick) {
  return SDL_JoystickGetType(joystick) == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? std::uint32_t{kHIDUsage_GD_GamePad}
                                                                           : std::uint32_t{kHIDUsage_GD_Joystick};
}

bool Listed(SDL_JoystickID instance) {
  return std::any_of(gList->hosts.begin(), gList->hosts.end(),
                     [instance](const auto& host) { return host->instance == instance; });
}

// The two arrays are read in parallel, one page and usage pair per index. A count of 0 matches
// nothing.
bool Wanted(std::uint32_t usage, const std::uint32_t* usagePages, const std::uint32_t* usages, int count) {
  for (int i = 0; i < count; ++i) {
    if (usagePages[i] == kHIDPage_GenericDesktop && usages[i] == usage) return true;
  }
  return false;
}

void AddDevice(int index, const std::uint32_t* usagePages, const std::uint32_t* usages, int count) {
  // Instance IDs stay with a connected device while indices shift, so a repeated build adds only
  // newcomers and leaves existing device pointers valid.
  if (Listed(SDL_JoystickGetDeviceInstanceID(index))) return;
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (joystick == nullptr) return;
  const std::uint32_t usage = DeviceUsage(joystick);
  // The usage is taken from the opened joystick, so one that is not wanted has been opened already
  // and must be closed again.
  if (!Wanted(usage, usagePages, usages, count)) {
    SDL_JoystickClose(joystick);
    return;
  }
  auto host = std::make_unique<HostDevice>();
  host->joystick = joystick;
  host->instance = SDL_JoystickInstanceID(joystick);
  auto device = std::make_unique<recDevice>();
  *device = recDevice{};
  device->vendorID = SDL_JoystickGetVendor(joystick);
  device->productID = SDL_JoystickGetProduct(joystick);
  device->version = SDL_JoystickGetProductVersion(joystick);
  device->locID = HashText(SDL_JoystickPath(joystick));
  device->usagePage = kHIDPage_GenericDesktop;
  device->usage = usage;
  CopyText(device->product, SDL_JoystickName(joystick));
  const char* serial = SDL_JoystickGetSerial(joystick);
  CopyText(device->serial, serial);
  ListElements(*device, *host);
  device->hostDevice = host.get();
  if (!gList->devices.empty()) gList->devices.back()->pNext = device.get();
  gList->devices.push_back(std::move(device));
  gList->hosts.push_back(std::move(host));
}

// Looks the pointer up in the list before reading through it, so a pointer that is not listed
// gives null without being dereferenced.
HostDevice* HostOf(const recDevice* device) {
  if (gList == nullptr || device == nullptr) return nullptr;
  for (const auto& listed : gList->devices) {
    if (listed.get() == device) return static_cast<HostDevice*>(device->hostDevice);
  }
  return nullptr;
}

}  // namespace

// Can be called again to pick up more controllers; the result tells whether the list holds any
// device, including those from earlier calls.
bool HIDBuildMultiDeviceList(const std::uint32_t* usagePages, const std::uint32_t* usages, int count) {
  // SDL counts subsystem starts, so the flag takes just one, matched by the single quit in
  // HIDReleaseDeviceList.
  if (!gJoysticksStarted) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    gJoysticksStarted = true;
  }
  if (gList == nullptr) gList = new DeviceList;
  // Lets SDL notice connected and removed devices before they are counted.
  SDL_JoystickUpdate();
  const int joysticks = SDL_NumJoysticks();
  for (int index = 0; index < joysticks; ++index) AddDevice(index, usagePages, usages, count);
  return !gList->devices.empty();
}

// Ends the life of every device and element pointer handed out. Joysticks are closed before the
// subsystem is shut down; a second call does nothing.
void HIDReleaseDeviceList() {
  if (gList != nullptr) {
    for (const auto& host : gList->hosts) SDL_JoystickClose(host->joystick);
    delete gList;
    gList = nullptr;
  }
  if (gJoysticksStarted) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    gJoysticksStarted = false;
  }
}

bool HIDHaveDeviceList() { return gList != nullptr && !gList->devices.empty(); }

recDevice* HIDGetFirstDevice() { return HIDHaveDeviceList() ? gList->devices.front().get() : nullptr; }

recDevice* HIDGetNextDevice(const recDevice* device) { return device != nullptr ? device->pNext : nullptr; }

namespace {
bool MatchesMask(const recElement* element, HIDElementTypeMask mask) {
  if (mask == kHIDElementTypeAll) return true;
  return (mask & kHIDElementTypeInput) != 0 && element->type >= kIOHIDElementTypeInput_Misc &&
         element->type <= kIOHIDElementTypeInput_Axis;
}
// Tests the given element itself first, so the next-element call passes pNext to avoid returning
// the same one again.
recElement* FirstMatching(recElement* element, HIDElementTypeMask mask) {
  while (element != nullptr && !MatchesMask(element, mask)) element = element->pNext;
  return element;
}
}  // namespace

recElement* HIDGetFirstDeviceElement(const recDevice* device, HIDElementTypeMask mask) {
  return device != nullptr ? FirstMatching(device->pListElements, mask) : nullptr;
}

recElement* HIDGetNextDeviceElement(const recElement* element, HIDElementTypeMask mask) {
  return element != nullptr ? FirstMatching(element->pNext, mask) : nullptr;
}

// Returns 0 for an unlisted device, a null element or a detached controller. That is also a valid
// reading, such as a hat pointing up, so use HIDIsValidDevice to tell them apart.
std::int32_t HIDGetElementValue(const recDevice* device, const recElement* element) {
  HostDevice* host = HostOf(device);
  if (host == nullptr || element == nullptr || !SDL_JoystickGetAttached(host->joystick)) return 0;
  SDL_JoystickUpdate();
  const int index = static_cast<int>(element->cookie) - 1;
  int ordinal = 0;  // the element's place among those of its kind
  for (int i = 0; i < index; ++i) {
    const recElement& before = *host->elements[static_cast<std::size_t>(i)];
    // Axes and hats share the Misc type, so the hat usage separates them. With two axes, one hat
    // and three buttons, the second button has cookie 5; of the four elements before it only one
    // is a button, giving SDL button 1.
    if (before.type == element->type && (before.usage == kHIDUsage_GD_Hatswitch) == (element->usage == kHIDUsage_GD_Hatswitch))
      ++ordinal;
  }
  if (element->type == kIOHIDElementTypeInput_Button) return SDL_JoystickGetButton(host->joystick, ordinal);
  if (element->usage == kHIDUsage_GD_Hatswitch) return HatPosition(SDL_JoystickGetHat(host->joystick, ordinal));
  return SDL_JoystickGetAxis(host->joystick, ordinal);
}

bool HIDIsValidDevice(const recDevice* device) {
  HostDevice* host = HostOf(device);
  return host != nullptr && SDL_JoystickGetAttached(host->joystick) == SDL_TRUE;
}

// Borrows both pointers from the device list without taking a joystick reference of its own, so it
// must not be used after HIDReleaseDeviceList.
struct HIDServiceObject {
  SDL_Joystick* joystick;
  const recDevice* device;
};

// The caller owns the result and gives it back through FreeHIDObject. Null means the device is
// unlisted or detached.
HIDServiceRef AllocateHIDObjectFromRecDevice(const recDevice* device) {
  HostDevice* host = HostOf(device);
  if (host == nullptr || !SDL_JoystickGetAttached(host->joystick)) return nullptr;
  return new HIDServiceObject{host->joystick, device};
}

void FreeHIDObject(HIDServiceRef service) { delete service; }

namespace hidhost {
SDL_Joystick* JoystickOf(HIDServiceRef service) { return service != nullptr ? service->joystick : nullptr; }
const recDevice* DeviceOf(HIDServiceRef service) { return service != nullptr ? service->device : nullptr; }
}  // namespace hidhost
