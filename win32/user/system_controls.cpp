// Registration of the system control classes, and the controls that only
// stand in for their classes (static text, list box, scroll bar, combo
// box, tab control).
#include "CControlButton.h"
#include "CControlEditField.h"
#include "CControlHeader.h"
#include "CControlTrackBar.h"
#include "CString.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinWindowCalls.h"

// Guards the registration in InitCommonControlsEx: once it is true, further calls return TRUE
// without touching the class table.
bool Wyndle::gRegisteredControls = false;

namespace {

class CControlStaticText {
 public:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class CControlListBox {
 public:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

LRESULT CALLBACK CControlStaticText::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WindowFromPoint in window_api.cpp sends this message to the window it hits and, on this very
  // answer, returns the parent, so a static text does not catch the mouse for itself.
  if (message == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CControlListBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The one message the list box answers itself; all others get the default handling.
  if (message == WMX_CANTABSTOP) return 1;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A row with both a name and an atom is registered twice, as two classes that share style, extra
// bytes and procedure. The button row gives two classes, the track bar row (atom 0) only one.
struct SystemClass {
  const char* name;  // null: the class goes by its atom alone
  WORD atom;         // 0: the class goes by its name alone
  UINT style;
  int windowExtra;
  WNDPROC procedure;
};

constexpr UINT kPlaceholderStyle = 0x20808;
constexpr int kDialogWindowExtra = 30;

// Each named class before its atom.
const SystemClass kSystemClasses[] = {
    {Wyndle::kSystemClassNameButton, Wyndle::kSystemClassIntegerButton, 0x8B, 4, CControlButton::WindowProc},
    {Wyndle::kSystemClassNameEditField, Wyndle::kSystemClassIntegerEditField, 0x88, 6, CControlEditField::WindowProc},
    {Wyndle::kSystemClassNameStaticText, Wyndle::kSystemClassIntegerStaticText, 0x88, 4, CControlStaticText::WindowProc},
    {Wyndle::kSystemClassNameTrackBar, 0, CS_GLOBALCLASS, 4, CControlTrackBar::WindowProc},
    {Wyndle::kSystemClassNameHeader, 0, 0x4008, 4, CControlHeader::WindowProc},
    {Wyndle::kSystemClassNameTab, 0, 0x400B, 4, DefWindowProcW},
    {nullptr, Wyndle::kSystemClassIntegerListBox, kPlaceholderStyle, 4, CControlListBox::WindowProc},
    {nullptr, Wyndle::kSystemClassIntegerScrollBar, kPlaceholderStyle, 4, DefWindowProcW},
    {nullptr, Wyndle::kSystemClassIntegerComboBox, kPlaceholderStyle, 4, DefWindowProcW},
};

// The name is either wide text or an atom carried in the pointer value, so it must not be read as
// a string here; it is only passed on in the record.
void RegisterUnicodeClass(const SystemClass& entry, LPCWSTR name) {
  WNDCLASSEXW record{};
  record.cbSize = sizeof(record);
  record.style = entry.style;
  record.lpfnWndProc = entry.procedure;
  record.cbWndExtra = entry.windowExtra;
  record.hInstance = GetModuleHandleA(nullptr);
  record.lpszClassName = name;
  RegisterClassExW(&record);
}

// The dialog class's record is an ANSI one, as its procedure expects
// narrow text.
void RegisterDialogClass() {
  WNDCLASSEXA record{};
  record.cbSize = sizeof(record);
  record.style = CS_SAVEBITS | CS_DBLCLKS;
  record.lpfnWndProc = DefDlgProcA;
  record.cbWndExtra = kDialogWindowExtra;
  record.hInstance = GetModuleHandleA(nullptr);
  record.lpszClassName = Wyndle::kSystemClassNameDialog;
  RegisterClassExA(&record);
}

}  // namespace

// The argument is ignored: whatever classes the caller asks for, the whole table is registered at
// the first call.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
  if (Wyndle::gRegisteredControls) return TRUE;
  // Set before the loop, so that a call arriving while the classes are being registered returns at
  // once instead of starting over.
  Wyndle::gRegisteredControls = true;
  for (const SystemClass& entry : kSystemClasses) {
    // The temporary CString lives until the end of this statement, which keeps its wide text valid
    // for the whole registration call but no longer.
    if (entry.name != nullptr) RegisterUnicodeClass(entry, CString(entry.name).GetWide());
    // Win32 tells an atom from a string by the pointer's upper bits being zero, which widening the
    // 16-bit value ensures.
    if (entry.atom != 0) RegisterUnicodeClass(entry, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(entry.atom)));
  }
  RegisterDialogClass();
  return TRUE;
}

void InitCommonControls() {
  // The class mask can stay 0 because InitCommonControlsEx does not read it.
  const INITCOMMONCONTROLSEX info{sizeof(INITCOMMONCONTROLSEX), 0};
  InitCommonControlsEx(&info);
}
