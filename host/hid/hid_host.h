// What the force-feedback calls need of the HID list's service objects.
#pragma once

#include <SDL.h>

#include "HIDUtilities.h"

namespace hidhost {
SDL_Joystick* JoystickOf(HIDServiceRef service);
const recDevice* DeviceOf(HIDServiceRef service);
}  // namespace hidhost
