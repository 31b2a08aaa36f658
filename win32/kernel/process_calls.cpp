// The process, other programs and documents, and system facts.
#include <cstring>

#include "CCommandLine.h"
#include "CDisplayManager.h"
#include "CGraphicsUtilities.h"
#include "CInternetUtilities.h"
#include "MacWindows.h"
#include "Processes.h"
#include "WinModules.h"
#include "WinServices.h"

namespace {

// What ShellExecuteA answers when nothing could be opened.
constexpr std::uintptr_t kShellExecuteFailed = 29;
// What WinExec answers: a failure (success would be above 31).
constexpr UINT kWinExecStartsNothing = 11;

// Mac OS gives the area left free for windows as a Rect of 16-bit fields in another order, so it
// has to be converted to a RECT. The caller's rectangle is written only on success.
bool GetWorkArea(PVOID rectangle) {
  if (rectangle == nullptr) return false;
  Rect bounds{};
  const GDHandle device = CDisplayManager::GetScreenDevice().GetGDHandle();
  if (GetAvailableWindowPositioningBounds(device, &bounds) != noErr) return false;
  CGraphicsUtilities::ConvertRect(bounds, *static_cast<RECT*>(rectangle));
  return true;
}

}  // namespace

DWORD GetCurrentProcessId() {
  ProcessSerialNumber process{};
  if (GetCurrentProcess(&process) != noErr) return 0;
  // The two 32-bit halves of the process serial number are folded into one DWORD: halves 0 and 5
  // give 5. An answer of 0 also reports that the Process Manager call failed.
  return process.highLongOfPSN ^ process.lowLongOfPSN;
}

// The value equals Win32's pseudo-handle for the current process, (HANDLE)-1. It is qualified
// because the Process Manager has a function of the same name, used above.
HANDLE Wyndle::GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

BOOL CreateProcessA(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION processInfo) {
  // Cleared even though the call fails, so that a caller reading the structure finds null handles
  // and zero ids.
  if (processInfo != nullptr) *processInfo = PROCESS_INFORMATION{};
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

UINT WinExec(LPCSTR, UINT) { return kWinExecStartsNothing; }

BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info) {
  // Only the verb "open", compared with case, goes on to the launch; ShellExecuteA passes through
  // this same check.
  if (info == nullptr || info->lpVerb == nullptr || std::strcmp(info->lpVerb, "open") != 0) return FALSE;
  if (CInternetUtilities::LaunchURL(CString(info->lpFile)) != noErr) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return FALSE;
  }
  return TRUE;
}

HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = window;
  info.lpVerb = verb;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  info.nShow = show;
  // Win32 callers take a result above 32 as success, so 29 reads as a failure.
  if (!ShellExecuteExA(&info)) return reinterpret_cast<HINSTANCE>(kShellExecuteFailed);
  return GetModuleHandleA(nullptr);
}

LPSTR GetCommandLineA() {
  // Static because the caller receives a pointer into this string. Each call assigns it anew, so
  // an earlier pointer must not be relied on after another call.
  static CString commandLine;
  commandLine = CCommandLine::GetDefaultCommandLine().GetArguments(0, -1);
  return const_cast<LPSTR>(commandLine.GetNarrow());
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  // The length 0 reports failure; the buffer is still terminated for callers that use it without
  // looking at the result.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return 0;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr) return FALSE;
  *info = OSVERSIONINFOA{};
  info->dwOSVersionInfoSize = sizeof *info;
  // The structure is cleared and given its size, but FALSE tells the caller that it holds no
  // version.
  return FALSE;
}

BOOL SystemParametersInfoA(UINT action, UINT, PVOID pvParam, UINT) {
  switch (action) {
    case SPI_GETWORKAREA: return GetWorkArea(pvParam) ? TRUE : FALSE;
    case SPI_GETSCREENSAVEACTIVE:
      if (pvParam == nullptr) return FALSE;
      *static_cast<BOOL*>(pvParam) = FALSE;
      return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
    case SPI_GETFILTERKEYS:
    case SPI_SETFILTERKEYS:
    case SPI_GETTOGGLEKEYS:
    case SPI_SETTOGGLEKEYS:
    case SPI_GETSTICKYKEYS:
    // These settings are accepted without effect: nothing is stored, and nothing is written
    // through pvParam.
    case SPI_SETSTICKYKEYS: return TRUE;
    default: return FALSE;
  }
}

unsigned int Wyndle::_controlfp(unsigned int, unsigned int) { return 0; }
