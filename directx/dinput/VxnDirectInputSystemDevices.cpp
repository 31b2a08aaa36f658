/*
 * Presents the emulated Win32 keyboard and mouse as DirectInput devices, along two separate paths.
 * Buffered records come from the hook procedures, which turn each key or mouse message into an
 * object offset and a value and push them to the device in mDevice. Immediate state is read afresh
 * from the platform in GetDeviceState and takes nothing from the buffer. The mouse's axis mode
 * chooses whether buffered movement carries motion or pointer position. Buffered data needs a
 * successful SetCooperativeLevel first, as that installs the hook.
 */
#include "VxnDirectInputSystemDevices.h"

#include <cmath>
#include <cstring>

#include "CCarbonEvent.h"
#include "CKeyboardTranslation.h"
#include "KeyRemapFlag.h"
#include "WinInput.h"
#include "WinMessages.h"

namespace Vexilon {

namespace {

constexpr DWORD kKeyDown = 0x80;
constexpr DWORD kKeyRepeatBit = 1;
constexpr DWORD kKeyReleaseBit = 0x80000000;
// These match the layout of DIMOUSESTATE: three 4-byte axes, then one byte for each button. The
// middle button is therefore 12 + 2 = 14.
constexpr DWORD kMouseX = 0;
constexpr DWORD kMouseY = 4;
constexpr DWORD kMouseZ = 8;
constexpr DWORD kMouseButton0 = 12;

KeyRemapFlag gKeyRemap;

void Clear(void* data, DWORD size) {
  if (data != nullptr) std::memset(data, 0, size);
}

void FillCapabilities(DIDEVCAPS* caps, DWORD type, DWORD axes, DWORD buttons) {
  *caps = DIDEVCAPS{};
  caps->dwSize = sizeof(DIDEVCAPS);
  caps->dwFlags = DIDC_ATTACHED;
  caps->dwDevType = type;
  caps->dwAxes = axes;
  caps->dwButtons = buttons;
}

// The DirectInput key of a key message: Return goes by its scan code, so
// that the keypad's Enter stays apart; every other key by its virtual key.
unsigned long DirectInputKey(WPARAM virtualKey, DWORD keyData) {
  if (virtualKey == VK_RETURN)
    return CKeyboardTranslation::TranslateKey(kKeyTypeWinScanCode, kKeyTypeDirectInput, (keyData >> 16) & 0xFF);
  return CKeyboardTranslation::TranslateKeyValue(kKeyTypeWinVirtualKey, kKeyTypeDirectInput, virtualKey,
                                                 gKeyRemap.Mode());
}

// The cast goes through LONG because converting a negative float straight to an unsigned type is
// undefined. A motion of -2.7 becomes -2 and is stored as 0xFFFFFFFE, which reads back as -2 when
// taken as a LONG.
DWORD Truncated(float motion) { return static_cast<DWORD>(static_cast<LONG>(std::trunc(motion))); }

}  // namespace

LRESULT CALLBACK VxnDirectInputDeviceKeyboard::EventHook(int code, WPARAM virtualKey, LPARAM keyData) {
  const auto bits = static_cast<DWORD>(keyData);
  if (mDevice != nullptr && (bits & kKeyRepeatBit) == 0) {
    const unsigned long key = DirectInputKey(virtualKey, bits);
    // A key with no DirectInput counterpart is left out of the buffer, though its message still
    // goes on to the next hook.
    if (key != CKeyboardTranslation::kNoKey) {
      mDevice->PushDeviceData(static_cast<DWORD>(key), (bits & kKeyReleaseBit) == 0 ? kKeyDown : 0, 0);
    }
  }
  return CallNextHookEx(mEventHook, code, virtualKey, keyData);
}

HRESULT VxnDirectInputDeviceKeyboard::GetDeviceState(DWORD size, void* data) {
  if (data == nullptr) return kResultInvalidArgument;
  Wyndle::KeyboardState keys{};
  Wyndle::GetKeyboardState(&keys);
  Clear(data, size);
  auto* table = static_cast<BYTE*>(data);
  for (unsigned long macKey = 0; macKey < keys.size(); ++macKey) {
    if (keys[macKey] == 0) continue;
    const unsigned long key = CKeyboardTranslation::TranslateKey(kKeyTypeMacKeyCode, kKeyTypeDirectInput, macKey);
    // The bound follows the caller's buffer: with 256 bytes a key of 0xC8 is stored, with 128 it
    // is dropped. Unpressed keys keep the zero that Clear wrote.
    if (key != CKeyboardTranslation::kNoKey && key < size) table[key] = kKeyDown;
  }
  return DI_OK;
}

HRESULT VxnDirectInputDeviceKeyboard::GetCapabilities(DIDEVCAPS* caps) {
  if (caps == nullptr) return kResultInvalidArgument;
  FillCapabilities(caps, DI8DEVTYPE_KEYBOARD_SYSTEM, 0, 256);
  return DI_OK;
}

LRESULT CALLBACK VxnDirectInputDeviceMouse::EventHook(int code, WPARAM message, LPARAM hookRecord) {
  const auto* record = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(hookRecord);
  if (mDevice != nullptr && record != nullptr) {
    switch (message) {
      case WM_MOUSEMOVE: {
        // The motion comes from the native event carried in dwExtraInfo; without one there is no
        // delta to read, and nothing is pushed.
        if (record->dwExtraInfo == 0) break;
        const CCarbonEvent event(reinterpret_cast<EventRef>(record->dwExtraInfo));
        const CGPoint delta = event.GetMouseDelta();
        // Relative mode reports the motion; absolute mode the pointer's
        // place on the screen, which the hook record gives.
        const bool relative = mDevice->mAxisMode == DIPROPAXISMODE_REL;
        // Each axis gets its own record, and an axis that did not move gets none, in absolute mode
        // too. A purely horizontal move therefore pushes only kMouseX.
        if (delta.x != 0)
          mDevice->PushDeviceData(kMouseX, relative ? Truncated(static_cast<float>(delta.x)) : DWORD(record->pt.x), 0);
        if (delta.y != 0)
          mDevice->PushDeviceData(kMouseY, relative ? Truncated(static_cast<float>(delta.y)) : DWORD(record->pt.y), 0);
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
        mDevice->PushDeviceData(kMouseButton0, message == WM_LBUTTONDOWN ? kKeyDown : 0, 0);
        break;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        mDevice->PushDeviceData(kMouseButton0 + 1, message == WM_RBUTTONDOWN ? kKeyDown : 0, 0);
        break;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
        mDevice->PushDeviceData(kMouseButton0 + 2, message == WM_MBUTTONDOWN ? kKeyDown : 0, 0);
        break;
      case WM_MOUSEWHEEL:
        // The wheel distance is the signed high word of mouseData. It must pass through a 16-bit
        // signed type to keep its sign: 0xFF880000 gives 0xFF88, which is -120, where a plain
        // shift would give 65416.
        mDevice->PushDeviceData(kMouseZ, static_cast<DWORD>(static_cast<LONG>(static_cast<std::int16_t>(record->mouseData >> 16))), 0);
        break;
      default:
        break;
    }
  }
  return CallNextHookEx(mEventHook, code, message, hookRecord);
}

HRESULT VxnDirectInputDeviceMouse::GetDeviceState(DWORD size, void* data) {
  // A buffer longer than DIMOUSESTATE is accepted, and the part beyond it stays zero. The fourth
  // button byte is also zero, since only three buttons are read.
  if (data == nullptr || size < sizeof(DIMOUSESTATE)) return kResultInvalidArgument;
  Wyndle::MouseState mouse{};
  Wyndle::GetMouseState(&mouse, true, true);
  Clear(data, size);
  DIMOUSESTATE state{};
  state.lX = static_cast<LONG>(Truncated(mouse.motionX));
  state.lY = static_cast<LONG>(Truncated(mouse.motionY));
  state.lZ = mouse.wheel;
  state.rgbButtons[0] = static_cast<BYTE>(mouse.left);
  state.rgbButtons[1] = static_cast<BYTE>(mouse.right);
  state.rgbButtons[2] = static_cast<BYTE>(mouse.middle);
  std::memcpy(data, &state, sizeof state);
  return DI_OK;
}

HRESULT VxnDirectInputDeviceMouse::GetCapabilities(DIDEVCAPS* caps) {
  if (caps == nullptr) return kResultInvalidArgument;
  FillCapabilities(caps, DI8DEVTYPE_MOUSE_SYSTEM, 3, 3);
  return DI_OK;
}

HRESULT VxnDirectInputDeviceMouse::GetProperty(PropertyKey property, DIPROPHEADER* record) {
  if (PropertyNumber(property) != DIPROP_AXISMODE) return VxnDirectInputDevice::GetProperty(property, record);
  if (record == nullptr || record->dwSize < sizeof(DIPROPDWORD)) return kResultInvalidArgument;
  reinterpret_cast<DIPROPDWORD*>(record)->dwData = mAxisMode;
  return DI_OK;
}

HRESULT VxnDirectInputDeviceMouse::SetProperty(PropertyKey property, const DIPROPHEADER* record) {
  if (PropertyNumber(property) != DIPROP_AXISMODE) return VxnDirectInputDevice::SetProperty(property, record);
  if (record == nullptr || record->dwSize < sizeof(DIPROPDWORD)) return kResultInvalidArgument;
  // Any value other than DIPROPAXISMODE_REL selects absolute mode, so mAxisMode holds one of two
  // values. Records already in the buffer keep the form they were pushed in.
  mAxisMode = reinterpret_cast<const DIPROPDWORD*>(record)->dwData == DIPROPAXISMODE_REL ? DIPROPAXISMODE_REL
                                                                                       : DIPROPAXISMODE_ABS;
  return DI_OK;
}

}  // namespace Vexilon
