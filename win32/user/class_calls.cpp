// The Win32 calls over window classes and procedure values.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "CHWindow.h"
#include "CHWindowClass.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinModules.h"

namespace {

// The key that UnregisterClassA and GetClassInfoExA both hand to CHWindowClass::FindClass, so the
// two look a class up in the same way.
CWinResourceID ClassId(LPCSTR className) {
  CWinResourceID id;
  id.SetID(className, false);
  return id;
}

// WM_SETTEXT's text in the callee's width; the callee reads it before the
// string goes.
LRESULT SetTextAcross(const CWindowProcedure& callee, HWND window, WPARAM wParam, LPARAM lParam) {
  // A null text has nothing to convert and goes through as it is.
  if (lParam == 0) return callee.Execute(window, WM_SETTEXT, wParam, lParam);
  // CallProcedure comes here only when the widths differ, so a Unicode callee means that the
  // caller's text is narrow, and the reverse.
  const CString text = callee.IsUnicode() ? CString(reinterpret_cast<const char*>(lParam))
                                          : CString(reinterpret_cast<const WCHAR*>(lParam));
  const LPARAM converted = callee.IsUnicode() ? reinterpret_cast<LPARAM>(text.GetWide())
                                              : reinterpret_cast<LPARAM>(text.GetNarrow());
  return callee.Execute(window, WM_SETTEXT, wParam, converted);
}

// More characters than any window text buffer can be had for.
constexpr std::size_t kLargestTextBuffer = std::size_t{1} << 30;

// WM_GETTEXT through a buffer of the callee's width, whose first n
// characters (the callee's answer, never more than the buffer holds) are
// converted into the caller's buffer of wParam characters with a
// terminator. A zero size writes nothing.
LRESULT GetTextAcross(const CWindowProcedure& callee, HWND window, WPARAM wParam, LPARAM lParam) {
  const std::size_t capacity = wParam;
  // Checked before any allocation: for the largest WPARAM, capacity + 1 would wrap to 0. The
  // callee is not called at all then.
  if (capacity >= kLargestTextBuffer) return 0;
  std::vector<WCHAR> wide;
  std::vector<char> narrow;
  LPARAM buffer = 0;
  try {
    if (callee.IsUnicode()) {
      // One zeroed character beyond the size the callee is told, so the address is usable even for
      // a capacity of 0.
      wide.assign(capacity + 1, 0);
      buffer = reinterpret_cast<LPARAM>(wide.data());
    } else {
      narrow.assign(capacity + 1, 0);
      buffer = reinterpret_cast<LPARAM>(narrow.data());
    }
  } catch (const std::bad_alloc&) {
    // A failed allocation answers 0 characters, so the exception does not leave through the
    // message call.
    return 0;
  }
  const LRESULT answer = callee.Execute(window, WM_GETTEXT, wParam, buffer);
  if (capacity == 0 || lParam == 0) return answer;
  // The answer is whatever the callee chose to return. With a capacity of 10, an answer of 25
  // becomes 10 and -1 becomes 0, so the conversion stays inside the buffer.
  const long written = static_cast<long>(std::clamp<LRESULT>(answer, 0, static_cast<LRESULT>(capacity)));
  const CString text = callee.IsUnicode() ? CString(wide.data(), written) : CString(narrow.data(), written);
  if (callee.IsUnicode()) {
    text.GetNarrowInBuffer(reinterpret_cast<char*>(lParam), static_cast<unsigned long>(capacity));
  } else {
    auto* out = reinterpret_cast<WCHAR*>(lParam);
    // A text of 10 characters for a capacity of 10 keeps 9, with the terminator in out[9]. A
    // capacity of 0 has already returned, so the subtraction cannot wrap.
    const std::size_t kept = std::min<std::size_t>(text.GetLength(), capacity - 1);
    text.GetWideInBuffer(out, static_cast<unsigned long>(kept));
    out[kept] = 0;
  }
  return answer;
}

// A WNDPROC value is either that of a CWindowProcedure record or a plain function address. Only a
// record knows its width, so a plain function gets its parameters untouched. Where the widths of
// caller and record differ, WM_SETTEXT and WM_GETTEXT are converted and other messages pass
// unchanged.
LRESULT CallProcedure(WNDPROC procedure, bool unicodeCaller, HWND window, UINT message, WPARAM wParam,
                      LPARAM lParam) {
  if (procedure == nullptr) return 0;
  const CWindowProcedure* record = CWindowProcedure::FromValue(procedure);
  if (record == nullptr) return procedure(window, message, wParam, lParam);
  if (record->IsUnicode() == unicodeCaller) return record->Execute(window, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: return SetTextAcross(*record, window, wParam, lParam);
    case WM_GETTEXT: return GetTextAcross(*record, window, wParam, lParam);
    default: return record->Execute(window, message, wParam, lParam);
  }
}

// One body for both record widths. A null record and a failed registration both answer atom 0.
template <typename ClassRecord>
ATOM RegisterRecord(const ClassRecord* windowClass) {
  if (windowClass == nullptr) return 0;
  const CHWindowClass* made = CHWindowClass::Register(*windowClass);
  return made == nullptr ? 0 : made->GetAtom();
}

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) { return RegisterRecord(windowClass); }
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) { return RegisterRecord(windowClass); }

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr) return 0;
  // The values follow the field order of WNDCLASSEXA. WNDCLASSA has neither the leading size nor
  // the closing small icon, so the size is filled in here and the icon is null.
  const WNDCLASSEXA extended = {sizeof(WNDCLASSEXA),      windowClass->style,        windowClass->lpfnWndProc,
                                windowClass->cbClsExtra,  windowClass->cbWndExtra,   windowClass->hInstance,
                                windowClass->hIcon,       windowClass->hCursor,      windowClass->hbrBackground,
                                windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
  return RegisterClassExA(&extended);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  CHWindowClass* found = CHWindowClass::FindClass(instance, ClassId(className));
  if (found == nullptr) return FALSE;
  found->Unregister();
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* windowClass) {
  // The system classes are there for every lookup.
  InitCommonControls();
  // A null instance stands for the module of the program itself.
  if (instance == nullptr) instance = GetModuleHandleA(nullptr);
  const CHWindowClass* found = CHWindowClass::FindClass(instance, ClassId(className));
  if (found == nullptr) return FALSE;
  // A caller may pass a null record just to ask whether the class exists.
  if (windowClass != nullptr) found->GetClassInfoA(windowClass);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass) {
  WNDCLASSEXA extended{};
  extended.cbSize = sizeof(extended);
  // On failure the caller's record is left as it was, since the answer is gathered in a local one
  // first.
  if (!GetClassInfoExA(instance, className, &extended)) return FALSE;
  if (windowClass != nullptr) {
    *windowClass = {extended.style,     extended.lpfnWndProc, extended.cbClsExtra,    extended.cbWndExtra,
                    extended.hInstance, extended.hIcon,       extended.hCursor,       extended.hbrBackground,
                    extended.lpszMenuName, extended.lpszClassName};
  }
  return TRUE;
}

namespace {

// Null for a handle that names no window, which the calls below turn into 0.
CHWindowClass* ClassOfWindow(HWND window) {
  const CHWindow* found = CHWindow::FromHandle(window);
  return found != nullptr ? found->GetWindowClass() : nullptr;
}

}  // namespace

int GetClassNameA(HWND window, LPSTR buffer, int size) {
  const CHWindowClass* windowClass = ClassOfWindow(window);
  // A size of zero or less has to stop here: cast to unsigned long, -1 would become a huge buffer
  // size.
  if (windowClass == nullptr || buffer == nullptr || size <= 0) return 0;
  windowClass->GetClassNameA().GetNarrowInBuffer(buffer, static_cast<unsigned long>(size));
  // Measured in the buffer and not on the class's name, so a name cut to fit is counted as cut,
  // without its terminator.
  return static_cast<int>(std::strlen(buffer));
}

ULONG_PTR GetClassLongA(HWND window, int index) {
  const CHWindowClass* windowClass = ClassOfWindow(window);
  return windowClass != nullptr ? static_cast<ULONG_PTR>(windowClass->GetValue(index)) : 0;
}

ULONG_PTR SetClassLongA(HWND window, int index, LONG_PTR value) {
  CHWindowClass* windowClass = ClassOfWindow(window);
  if (windowClass == nullptr) return 0;
  // Read before the write, because the call answers the value that was replaced.
  const LONG_PTR old = windowClass->GetValue(index);
  windowClass->SetValue(index, value, false);
  return static_cast<ULONG_PTR>(old);
}

// The flag tells CallProcedure the width of the caller's text: false here for narrow, true in
// CallWindowProcW for wide.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProcedure(procedure, false, window, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallProcedure(procedure, true, window, message, wParam, lParam);
}
