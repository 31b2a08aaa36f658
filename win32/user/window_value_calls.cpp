// The Win32 calls on a window's values, text and named properties, and
// the emulation's links between windows, the window system and the input
// state.
#include <cstring>
#include <vector>

#include "CHWindow.h"
#include "Events.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

namespace {

// A property is found again only under the same creator and tag, so the calls below that read and
// write share these constants.
constexpr PropertyCreator kPropertyCreator = 0x77796E64;  // 'wynd'
constexpr OSType kWindowHandleTag = 0x77686E64;           // 'whnd'

// The title as a button shows it: "&&" is a literal ampersand, any other
// "&" marks the mnemonic and goes.
std::vector<WCHAR> WithoutMnemonicMarks(const WCHAR* text) {
  std::vector<WCHAR> stripped;
  for (const WCHAR* c = text; *c != 0; ++c) {
    if (*c != '&') {
      stripped.push_back(*c);
    } else if (c[1] == '&') {
      // "Save && E&xit" becomes "Save & Exit". A single mark at the very end is dropped as well,
      // since the character after it is the terminator.
      stripped.push_back('&');
      ++c;
    }
  }
  // The result is handed on as a plain pointer, so it needs its own terminator.
  stripped.push_back(0);
  return stripped;
}

}  // namespace

LONG_PTR GetWindowLongA(HWND window, int index) {
  const CHWindow* object = CHWindow::FromHandle(window);
  return object != nullptr ? object->GetValue(index) : 0;
}

// The old value is read before it is overwritten. A result of 0 may mean an unknown window or an
// old value of 0.
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr) return 0;
  const LONG_PTR old = object->GetValue(index);
  object->SetValue(index, value, false);
  return old;
}

WORD GetWindowWord(HWND window, int index) { return static_cast<WORD>(GetWindowLongA(window, index) & 0xFFFF); }

WORD SetWindowWord(HWND window, int index, WORD value) {
  // The word widens without a sign, so 0xFFFF is passed on as 65535, not -1.
  return static_cast<WORD>(SetWindowLongA(window, index, value) & 0xFFFF);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (CHWindow::FromHandle(window) == nullptr) return FALSE;
  // The window's procedure decides through its answer whether marks are stripped. A null text
  // skips the question and is sent on as null.
  if (text != nullptr && SendMessageW(window, WMX_STRIPAMPERSANDS, 0, 0) != 0) {
    // The stripped text lives until the message has returned, so a procedure that wants to keep it
    // must copy it.
    const std::vector<WCHAR> stripped = WithoutMnemonicMarks(text);
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(stripped.data()));
  } else {
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (text == nullptr) return SetWindowTextW(window, nullptr);
  const CString wide(text);
  return SetWindowTextW(window, wide.GetWide());
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // The buffer is ended first, so an unknown window or a procedure that writes nothing leaves an
  // empty string.
  buffer[0] = 0;
  if (CHWindow::FromHandle(window) == nullptr) return 0;
  SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
  // The length is counted in the buffer and not taken from the message's answer; it can't exceed
  // size even without a terminator.
  return static_cast<int>(strnlen(buffer, static_cast<std::size_t>(size)));
}

BOOL SetPropA(HWND window, LPCSTR name, HANDLE value) {
  CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr) return FALSE;
  object->SetProperty(CWinResourceID(name), reinterpret_cast<LONG_PTR>(value));
  return TRUE;
}

HANDLE GetPropA(HWND window, LPCSTR name) {
  const CHWindow* object = CHWindow::FromHandle(window);
  return object != nullptr ? reinterpret_cast<HANDLE>(object->GetProperty(CWinResourceID(name))) : nullptr;
}

HANDLE RemovePropA(HWND window, LPCSTR name) {
  CHWindow* object = CHWindow::FromHandle(window);
  if (object == nullptr) return nullptr;
  const CWinResourceID id(name);
  const LONG_PTR value = object->GetProperty(id);
  // Removing a property means setting it to 0, so the value has to be read first.
  object->SetProperty(id, 0);
  return reinterpret_cast<HANDLE>(value);
}

// Child windows answer null here, even though they belong to a root that has a window.
WindowRef Wyndle::GetWindowRef(HWND window) {
  const CHWindow* object = CHWindow::FromHandle(window);
  return object != nullptr && object->IsRoot() ? object->GetWindowRef() : nullptr;
}

// A missing property and a stored 0 look the same to the caller. The leading :: picks the system's
// function, as this one has the same name.
std::uintptr_t Wyndle::GetWindowProperty(WindowRef window, OSType tag) {
  std::uintptr_t value = 0;
  if (window == nullptr ||
      ::GetWindowProperty(window, kPropertyCreator, tag, sizeof value, nullptr, &value) != noErr) {
    return 0;
  }
  return value;
}

void Wyndle::SetWindowProperty(WindowRef window, OSType tag, std::uintptr_t value) {
  // The size written must equal the size read above, so both take it from a std::uintptr_t.
  if (window != nullptr) ::SetWindowProperty(window, kPropertyCreator, tag, sizeof value, &value);
}

HWND Wyndle::GetWindowHandle(WindowRef window) {
  return reinterpret_cast<HWND>(GetWindowProperty(window, kWindowHandleTag));
}

void Wyndle::SetWindowThemeCursor(HWND window, std::int32_t cursor) {
  if (CHWindow* object = CHWindow::FromHandle(window)) object->SetDefaultThemeCursor(cursor);
}

void Wyndle::GetMouseState(MouseState* state, bool buttonsOnly, bool clear) {
  if (state == nullptr) return;
  *state = CHWindow::GetMouseState(clear);
  // With buttonsOnly the state stays as CHWindow gave it. Otherwise the motion fields receive the
  // pointer's global position, not a distance, and the wheel is set to 0.
  if (buttonsOnly) return;
  Point mouse{};
  GetGlobalMouse(&mouse);
  state->motionX = static_cast<float>(mouse.h);
  state->motionY = static_cast<float>(mouse.v);
  state->wheel = 0;
}

void Wyndle::GetKeyboardState(KeyboardState* state) {
  if (state != nullptr) *state = CHWindow::GetKeyboardState();
}
