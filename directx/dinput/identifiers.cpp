// The published DirectInput identifiers and the joystick data formats.
#include <iterator>

#include "DirectInput.h"

namespace Vexilon {

namespace {
// Defines the GUID constants DirectInput callers pass for devices, interfaces, object types and
// effects, and the data formats that lay out joystick state. Two constexpr helpers supply the part
// that a family of GUIDs shares, so each constant gives just what differs. The object table stores
// addresses of the axis and hat GUIDs, and both joystick formats point to that one table.
constexpr GUID DirectInputGuid(DWORD data1, WORD data2, WORD data3) {
  return GUID{data1, data2, data3, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
}
constexpr GUID EffectGuid(DWORD data1) {
  return GUID{data1, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
}
}  // namespace

const GUID GUID_SysMouse = DirectInputGuid(0x6F1D2B60, 0xD5A0, 0x11CF);
const GUID GUID_SysKeyboard = DirectInputGuid(0x6F1D2B61, 0xD5A0, 0x11CF);
const GUID GUID_Joystick = DirectInputGuid(0x6F1D2B70, 0xD5A0, 0x11CF);
const GUID IID_IDirectInput8A{0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8A{0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID IID_IDirectInputEffect{0xE7E1F7C0, 0x88D2, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
const GUID GUID_XAxis = DirectInputGuid(0xA36D02E0, 0xC9F3, 0x11CF);
const GUID GUID_YAxis = DirectInputGuid(0xA36D02E1, 0xC9F3, 0x11CF);
const GUID GUID_ZAxis = DirectInputGuid(0xA36D02E2, 0xC9F3, 0x11CF);
const GUID GUID_RxAxis = DirectInputGuid(0xA36D02F4, 0xC9F3, 0x11CF);
const GUID GUID_RyAxis = DirectInputGuid(0xA36D02F5, 0xC9F3, 0x11CF);
const GUID GUID_RzAxis = DirectInputGuid(0xA36D02E3, 0xC9F3, 0x11CF);
const GUID GUID_Slider = DirectInputGuid(0xA36D02E4, 0xC9F3, 0x11CF);
const GUID GUID_Button = DirectInputGuid(0xA36D02F0, 0xC9F3, 0x11CF);
const GUID GUID_Key = DirectInputGuid(0x55728220, 0xD33C, 0x11CF);
const GUID GUID_POV = DirectInputGuid(0xA36D02F2, 0xC9F3, 0x11CF);
const GUID GUID_Unknown = DirectInputGuid(0xA36D02F3, 0xC9F3, 0x11CF);
const GUID GUID_ConstantForce = EffectGuid(0x13541C20);
const GUID GUID_RampForce = EffectGuid(0x13541C21);
const GUID GUID_Square = EffectGuid(0x13541C22);
const GUID GUID_Sine = EffectGuid(0x13541C23);
const GUID GUID_Triangle = EffectGuid(0x13541C24);
const GUID GUID_SawtoothUp = EffectGuid(0x13541C25);
const GUID GUID_SawtoothDown = EffectGuid(0x13541C26);
const GUID GUID_Spring = EffectGuid(0x13541C27);
const GUID GUID_Damper = EffectGuid(0x13541C28);
const GUID GUID_Inertia = EffectGuid(0x13541C29);
const GUID GUID_Friction = EffectGuid(0x13541C2A);
const GUID GUID_CustomForce = EffectGuid(0x13541C2B);

namespace {

// In these masks the low byte names the object type, the middle 0xFFFF accepts any instance and
// the top bit makes the object optional, so a stick without it still fits the format.
constexpr DWORD kAnyAxis = 0x80FFFF03;
constexpr DWORD kAnyButton = 0x80FFFF0C;
constexpr DWORD kAnyPOV = 0x80FFFF10;
constexpr DWORD kAspectPosition = 0x100;

// The struct wraps the array because a function cannot return a bare array. 44 is 8 axes, 4 hats
// and 32 buttons.
struct JoystickObjects {
  DIOBJECTDATAFORMAT entries[44];
};

constexpr JoystickObjects MakeJoystickObjects() {
  JoystickObjects table{};
  const GUID* axes[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis,
                        &GUID_Slider, &GUID_Slider};
  int n = 0;
  // Axes are four bytes each: X at 0, Rz at 20, the two sliders at 24 and 28.
  for (int i = 0; i < 8; ++i) table.entries[n++] = {axes[i], DWORD(4 * i), kAnyAxis, kAspectPosition};
  for (int i = 0; i < 4; ++i) table.entries[n++] = {&GUID_POV, DWORD(32 + 4 * i), kAnyPOV, 0};
  // A button takes one byte, so offsets run from 48 to 79 without a factor of 4. The null GUID
  // leaves matching to the type mask.
  for (int i = 0; i < 32; ++i) table.entries[n++] = {nullptr, DWORD(48 + i), kAnyButton, 0};
  return table;
}

const JoystickObjects kJoystickObjects = MakeJoystickObjects();

}  // namespace

const DIDATAFORMAT c_dfDIJoystick{24, 16, 0, sizeof(DIJOYSTATE), 44, kJoystickObjects.entries};
const DIDATAFORMAT c_dfDIJoystick2{24, 16, 0, sizeof(DIJOYSTATE2), 44, kJoystickObjects.entries};

// Compares addresses, so a copy with the same contents is not recognised.
bool IsJoystickFormat(const DIDATAFORMAT* format) { return format == &c_dfDIJoystick || format == &c_dfDIJoystick2; }

}  // namespace Vexilon
