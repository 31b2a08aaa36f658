// Game controllers that exist only in this process, for tests and tools:
// each is listed by the HID device list like a plugged-in controller, and
// its axes, buttons and hats take the values it is given.
#pragma once

#include <cstdint>
#include <string>

namespace hidhost {

struct VirtualControllerDescription {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  int axes = 0;
  int buttons = 0;
  int hats = 0;
  bool gamePad = false;  // else a joystick
  std::string name;
};

// Keeps the controller machinery running between device lists (virtual
// controllers live only while it runs).
class ControllerSession {
 public:
  ControllerSession();
  ~ControllerSession();
  ControllerSession(const ControllerSession&) = delete;
  ControllerSession& operator=(const ControllerSession&) = delete;
  bool IsRunning() const { return mRunning; }

 private:
  bool mRunning;
};

class VirtualController {
 public:
  explicit VirtualController(const VirtualControllerDescription& description);
  ~VirtualController();
  VirtualController(const VirtualController&) = delete;
  VirtualController& operator=(const VirtualController&) = delete;

  bool IsPlugged() const;
  void SetAxis(int axis, std::int16_t value);
  void SetButton(int button, bool down);
  // Positions 0 (up) to 7 clockwise; 8 centred.
  void SetHat(int hat, int position);
  // Takes the controller away, as pulling its cable would.
  void Unplug();

 private:
  std::int32_t mInstance = -1;
  void* mJoystick = nullptr;
};

}  // namespace hidhost
