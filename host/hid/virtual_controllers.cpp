// Virtual controllers over SDL2's virtual joysticks.
#include "VirtualControllers.h"

#include <SDL.h>

namespace hidhost {

namespace {

// Device indices shift as joysticks come and go, so the index is looked up afresh from the lasting
// instance ID; -1 means it is gone.
int DeviceIndexOf(SDL_JoystickID instance) {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (SDL_JoystickGetDeviceInstanceID(index) == instance) return index;
  }
  return -1;
}

SDL_Joystick* Joystick(void* handle) { return static_cast<SDL_Joystick*>(handle); }

}  // namespace

ControllerSession::ControllerSession() : mRunning(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {}

// Quits only after a successful start, keeping SDL's count of subsystem starts balanced.
ControllerSession::~ControllerSession() {
  if (mRunning) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

VirtualController::VirtualController(const VirtualControllerDescription& description) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = description.gamePad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = static_cast<Uint16>(description.axes);
  desc.nbuttons = static_cast<Uint16>(description.buttons);
  desc.nhats = static_cast<Uint16>(description.hats);
  desc.vendor_id = description.vendor;
  desc.product_id = description.product;
  desc.name = description.name.c_str();
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  // A failed attach returns before mJoystick is set, and the setters do nothing while that is
  // null.
  if (index < 0) return;
  mInstance = SDL_JoystickGetDeviceInstanceID(index);
  mJoystick = SDL_JoystickOpen(index);
}

VirtualController::~VirtualController() {
  Unplug();
}

bool VirtualController::IsPlugged() const { return mJoystick != nullptr; }

// The value reaches readers at SDL's next joystick update, which HIDGetElementValue runs itself.
void VirtualController::SetAxis(int axis, std::int16_t value) {
  if (mJoystick != nullptr) SDL_JoystickSetVirtualAxis(Joystick(mJoystick), axis, value);
}

void VirtualController::SetButton(int button, bool down) {
  if (mJoystick != nullptr) SDL_JoystickSetVirtualButton(Joystick(mJoystick), button, down ? 1 : 0);
}

// The inverse of HatPosition: position 2 becomes SDL_HAT_RIGHT, which reads back as 2. Anything
// outside 0 to 7 centres the hat.
void VirtualController::SetHat(int hat, int position) {
  static const Uint8 kBits[] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};
  const Uint8 bits = position >= 0 && position < 8 ? kBits[position] : Uint8{SDL_HAT_CENTERED};
  if (mJoystick != nullptr) SDL_JoystickSetVirtualHat(Joystick(mJoystick), hat, bits);
}

void VirtualController::Unplug() {
  // Makes a repeated call harmless, so the destructor can follow an explicit Unplug.
  if (mJoystick == nullptr) return;
  SDL_JoystickClose(Joystick(mJoystick));
  mJoystick = nullptr;
  // The detach call takes a device index, found here from the instance ID because other joysticks
  // may have changed the numbering since the attach.
  const int index = DeviceIndexOf(mInstance);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  SDL_JoystickUpdate();
}

}  // namespace hidhost
