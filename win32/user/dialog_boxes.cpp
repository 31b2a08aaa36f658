// Modal dialogs: the modal loop, EndDialog's counterpart, and the keys a
// dialog handles itself.
#include "CHWindow.h"
#include "CWindowManager.h"
#include "WinDialogs.h"
#include "WinWindowCalls.h"

namespace {

// Carbon modifier bits in a key message's Mac extension.
constexpr std::uint32_t kCommandKeyBit = 0x100;
constexpr std::uint32_t kShiftKeyBits = 0x200 | 0x2000;
constexpr WPARAM kVirtualKeyCancel = 0x03;
constexpr WPARAM kVirtualKeyPeriod = 0xBE;

bool LoopGoesOn(const CHWindow& dialog) {
  return dialog.GetValue(GWLX_MODALENDED) == 0 && IsWindow(dialog.GetHWND()) && !dialog.IsBeingDestroyed();
}

// Hands messages out until the dialog ends, sleeping while none comes. A
// quit request ends the loop too and is posted again, so that the loop
// around the dialog ends the program as it asked.
void PumpUntilEnded(const CHWindow& dialog) {
  const HWND handle = dialog.GetHWND();
  MSG msg{};
  while (LoopGoesOn(dialog)) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      if (msg.message == WM_QUIT) {
        PostMessageA(msg.hwnd, WM_QUIT, msg.wParam, msg.lParam);
        return;
      }
      if (IsDialogMessageW(handle, &msg) == FALSE) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    } else if (LoopGoesOn(dialog)) {
      Wyndle::WaitForMessage();
    }
  }
}

INT_PTR RunLoop(CHWindow& dialog, HWND owner) {
  if (dialog.GetValue(GWLX_MODALENDED) != 0) return dialog.GetValue(GWLX_MODALRESULT);
  if (owner != nullptr) EnableWindow(owner, FALSE);
  dialog.SetValue(GWLX_MODALLOOP, 1, false);
  CWindowManager& manager = CWindowManager::GetWindowManager();
  manager.BeginAppModal(&dialog);
  PumpUntilEnded(dialog);
  const INT_PTR result = dialog.GetValue(GWLX_MODALRESULT);
  dialog.SetValue(GWLX_MODALLOOP, 0, false);
  manager.EndAppModal(&dialog);
  if (owner != nullptr) EnableWindow(owner, TRUE);
  return result;
}

LPARAM ItemHandle(HWND dialog, int id) { return reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)); }

void PressDefaultButton(HWND dialog) {
  const auto answer = static_cast<DWORD>(SendMessageW(dialog, DM_GETDEFID, 0, 0));
  if ((answer >> 16) == DC_HASDEFID) {
    const WORD id = answer & 0xFFFF;
    SendMessageW(dialog, WM_COMMAND, id, ItemHandle(dialog, id));
  } else {
    SendMessageW(dialog, WM_COMMAND, IDOK, ItemHandle(dialog, IDOK));
  }
}

bool IsCancelKey(const MSG& msg) {
  if (msg.wParam == VK_ESCAPE || msg.wParam == kVirtualKeyCancel) return true;
  return msg.wParam == kVirtualKeyPeriod && (msg.mac.modifiers & kCommandKeyBit) != 0;
}

// True when the window the key goes to takes Tab itself (it answers
// WM_GETDLGCODE with DLGC_WANTTAB or DLGC_WANTALLKEYS): the dialog then
// leaves the key to it, so that the focus moves once.
bool WantsTab(const MSG& msg) {
  if (msg.hwnd == nullptr) return false;
  const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
  return (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0;
}

}  // namespace

INT_PTR Wyndle::RunDialogBox(HWND dialog, HWND owner) {
  CHWindow* object = CHWindow::FromHandle(dialog);
  if (object == nullptr) return 0;
  object->Retain();
  if (HWND active = GetActiveWindow()) SendMessageA(active, WM_CANCELMODE, 0, 0);
  const INT_PTR result = RunLoop(*object, owner);
  object->Release();
  DestroyWindow(dialog);
  return result;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE module, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParameter) {
  const HWND dialog = CreateDialogIndirectParamA(module, dialogTemplate, parent, procedure, initParameter);
  return dialog != nullptr ? Wyndle::RunDialogBox(dialog, parent) : 0;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  if (msg->wParam == VK_RETURN) {
    PressDefaultButton(dialog);
  } else if (IsCancelKey(*msg)) {
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, ItemHandle(dialog, IDCANCEL));
  } else if (msg->wParam == VK_TAB && !WantsTab(*msg)) {
    // The dialog moves the focus and the key goes no further: a control
    // that also moves the focus on Tab would move it a second time.
    SendMessageW(dialog, WM_NEXTDLGCTL, (msg->mac.modifiers & kShiftKeyBits) != 0 ? 1 : 0, 0);
    return TRUE;
  }
  return FALSE;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) { return IsDialogMessageW(dialog, msg); }
