// The Win32 calls that answer fixed results.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "WinFixedAnswers.h"
#include "WinKernel.h"

namespace {

// Gives fixed answers to window, scrolling, printing and system calls, in general without looking
// at their arguments. A few do more: CharNextA steps through text, GetProfileStringA copies out a
// device string, and EnumPrintersA describes a single printer by the names below. Those names are
// writable arrays because the record's fields are LPSTR, and they have static storage so that the
// pointers placed in a caller's record outlive the call.
char kPrinterName[] = "PRINTER";
char kPortName[] = "PORT";
char kDriverName[] = "DRIVER";
constexpr char kPrinterDevice[] = "PRINTER,DRIVER,OUTPUT";

}  // namespace

BOOL GetScrollInfo(HWND, int, LPSCROLLINFO) { return FALSE; }
BOOL OpenIcon(HWND) { return FALSE; }
BOOL CloseWindow(HWND) { return FALSE; }
BOOL EnumWindows(WNDENUMPROC, LPARAM) { return FALSE; }
BOOL GetWindowPlacement(HWND, WINDOWPLACEMENT*) { return FALSE; }
BOOL SetWindowPlacement(HWND, const WINDOWPLACEMENT*) { return FALSE; }
int GetWindowTextLengthA(HWND) { return 0; }
UINT GetSystemDirectoryA(LPSTR, UINT) { return 0; }
BOOL SetBrushOrgEx(HDC, int, int, LPPOINT) { return FALSE; }
BOOL ScrollDC(HDC, int, int, LPCRECT, LPCRECT, HRGN, LPRECT) { return FALSE; }
BOOL ScrollWindow(HWND, int, int, LPCRECT, LPCRECT) { return FALSE; }
int AbortDoc(HDC) { return 0; }
int Escape(HDC, int, int, LPCSTR, LPVOID) { return 0; }
int GetClipBox(HDC, LPRECT) { return 0; }
BOOL ClosePrinter(HANDLE) { return FALSE; }
LONG DocumentPropertiesA(HWND, HANDLE, LPSTR, DEVMODEA*, DEVMODEA*, DWORD) { return 0; }

LPSTR CharNextA(LPCSTR text) {
  if (text == nullptr) return nullptr;
  // The step stops at the terminator: in "ab" the pointer moves to b, then to the NUL, and stays
  // there, so a loop cannot run past the end.
  return const_cast<LPSTR>(*text != '\0' ? text + 1 : text);
}

DWORD GetProfileStringA(LPCSTR, LPCSTR, LPCSTR, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  // One byte is kept for the NUL: a size of 8 yields PRINTER, and 22 or more yields the whole
  // string. Size 0 has to be turned away first, or size - 1 would wrap round.
  const std::size_t copied = std::min<std::size_t>(sizeof kPrinterDevice - 1, size - 1);
  std::memcpy(buffer, kPrinterDevice, copied);
  buffer[copied] = '\0';
  return 1;
}

BOOL OpenPrinterA(LPSTR, LPHANDLE, PRINTER_DEFAULTSA*) { return TRUE; }

BOOL EnumPrintersA(DWORD, LPSTR, DWORD, LPBYTE buffer, DWORD bufferSize, LPDWORD bytesNeeded, LPDWORD returned) {
  // The record alone is counted, as the strings stay in this file and the buffer receives only
  // pointers to them.
  constexpr DWORD kRecordSize = sizeof(PRINTER_INFO_2A);
  // Cleared first, so that the size query and the failure both report no records.
  if (returned != nullptr) *returned = 0;
  // Both cases report the size needed, but a null buffer is a plain query and succeeds, while a
  // short one fails with ERROR_INSUFFICIENT_BUFFER.
  if (buffer == nullptr || bufferSize < kRecordSize) {
    if (bytesNeeded != nullptr) *bytesNeeded = kRecordSize;
    if (buffer == nullptr) return TRUE;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (bytesNeeded != nullptr) *bytesNeeded = 0;
  // Field by field, as the caller's buffer need not be aligned for the
  // record.
  const auto store = [buffer](std::size_t offset, LPSTR text) { std::memcpy(buffer + offset, &text, sizeof text); };
  store(offsetof(PRINTER_INFO_2A, pPrinterName), kPrinterName);
  store(offsetof(PRINTER_INFO_2A, pPortName), kPortName);
  store(offsetof(PRINTER_INFO_2A, pDriverName), kDriverName);
  if (returned != nullptr) *returned = 1;
  return TRUE;
}
