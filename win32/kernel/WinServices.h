// The small kernel, user and shell services of the Win32 interface: string
// functions and formatting, messages of the system, character conversion,
// the process and its command line, starting programs and documents, and
// system facts. 8-bit text is in the library's default text encoding
// unless a call says otherwise.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "WinKernel.h"

// Strings.
// -1, 0 or 1. A null string sorts first. At the first difference a word
// character (a letter, a digit, '-' or an apostrophe) sorts after any other
// byte; otherwise the larger signed byte sorts after.
int lstrcmpA(LPCSTR a, LPCSTR b);
// lstrcmpA of both strings lower-cased.
int lstrcmpiA(LPCSTR a, LPCSTR b);
// These return the destination; NULL (writing nothing) for a null argument.
LPSTR lstrcpyA(LPSTR destination, LPCSTR source);
LPSTR lstrcatA(LPSTR destination, LPCSTR source);
// At most size - 1 bytes and a NUL; nothing for size 0.
LPSTR lstrcpynA(LPSTR destination, LPCSTR source, int size);
int lstrlenA(LPCSTR text);  // 0 for null
// A value below 0x10000 is a character: it comes back lower-cased. Otherwise
// the string is lower-cased in place and returned.
LPSTR CharLowerA(LPSTR text);
// Windows formats (%[-][#][0][width][.precision][size]type: d i u x X p,
// c s narrow and C S wide characters and strings, sizes h, l, w and I as
// Windows reads them, so %ld takes a 32-bit LONG) into the buffer, which
// must hold 1,024 bytes: never more are written. The number of characters
// stored, terminator not counted.
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments);

// Messages of the system. No message tables exist: a system message is
// "System (id)", a module's "Module (id)", the application's "App (id)".
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x0100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x0200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x0400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x0800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x2000;
// The text, its inserts ("%1", "%2!d!" ...) filled from the arguments (a
// va_list, or with FORMAT_MESSAGE_ARGUMENT_ARRAY an array of pointer-sized
// words; a bare insert takes a string), into the buffer: at most size - 1
// bytes and a NUL. With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument
// receives a new local block (freed with LocalFree) of at least size bytes
// holding the whole text. The length of the stored text.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
// Nothing: there is no debugger to tell.
void OutputDebugStringA(LPCSTR text);

// Character conversion, from the script's Mac encoding (Mac Roman, or Mac
// Japanese for the Japanese script) to UTF-16; the code page and the flags
// are not used.
constexpr UINT CP_ACP = 0;
// The script flag (0 Roman, 1 Japanese), not a code-page number.
UINT GetACP();
// Output size 0: the units needed at most (the source's length + 1). Source
// length -1 converts the whole string and adds a terminator (counted; it
// overwrites the last unit when the output is full). The units written.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR output,
                        int outputSize);

// The process, other programs and documents.
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

DWORD GetCurrentProcessId();
// Starts nothing: FALSE with ERROR_NOT_SUPPORTED, the process record zeroed.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                    LPSECURITY_ATTRIBUTES threadSecurity, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInfo);
// Starts nothing: 11 (a failure; success would be above 31).
UINT WinExec(LPCSTR commandLine, UINT show);

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
using LPSHELLEXECUTEINFOA = SHELLEXECUTEINFOA*;
// The verb "open" hands the file (a document path or an address) to the
// user's preferred application: TRUE when the opener started, else FALSE
// with ERROR_NO_ASSOCIATION. Any other verb: FALSE.
BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info);
// ShellExecuteExA: the application's module handle on success, 29 on
// failure.
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
// Every argument of the application's command line joined by spaces; valid
// until the next call.
LPSTR GetCommandLineA();
// No Windows folder: an empty string (when size allows), 0.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
// No Windows version: the record zeroed but for its size member, FALSE.
BOOL GetVersionExA(LPOSVERSIONINFOA info);

constexpr UINT SPI_GETSCREENSAVEACTIVE = 16;
constexpr UINT SPI_SETSCREENSAVEACTIVE = 17;
constexpr UINT SPI_GETWORKAREA = 48;
constexpr UINT SPI_GETFILTERKEYS = 50;
constexpr UINT SPI_SETFILTERKEYS = 51;
constexpr UINT SPI_GETTOGGLEKEYS = 52;
constexpr UINT SPI_SETTOGGLEKEYS = 53;
constexpr UINT SPI_GETSTICKYKEYS = 58;
constexpr UINT SPI_SETSTICKYKEYS = 59;
constexpr UINT SPI_GETWHEELSCROLLLINES = 104;
// SPI_GETWORKAREA: where windows may go on the display manager's screen
// (menu bar excluded) as a RECT; SPI_GETSCREENSAVEACTIVE: 0 as a BOOL; the
// accessibility key actions: TRUE, nothing changed or written; everything
// else: FALSE.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

namespace Wyndle {

// The script flag: 0 Roman, 1 Japanese.
extern DWORD gWyndleScriptCode;
// Sets the script flag from the region of the application's 'vers'
// resource: 1 for Japan (region 14), else 0.
void SetWyndleScriptCodeFromVers();
// Converts the whole NUL-terminated source into the output, which has room
// for its length + 1 units, and terminates it.
void MultiByteToWideString(const char* source, WCHAR* output);
// A new malloc'ed zero-terminated copy of 32-bit characters as 16-bit ones
// (the low 16 bits of each), freed by the caller; for a null or empty
// source, or without memory, a shared empty string that must not be freed.
WCHAR* WyndleGet2ByteFor4ByteString(const std::uint32_t* source);

// The pseudo handle of the current process, -1.
HANDLE GetCurrentProcess();
// 0; the floating-point control word is left as it is.
unsigned int _controlfp(unsigned int newControl, unsigned int mask);
// In place with tolower/toupper of each byte; the string is returned.
char* strlwr(char* text);
char* strupr(char* text);
// The difference of the first differing pair of lower-cased bytes; 0 when
// equal.
int stricmp(const char* a, const char* b);
// The value's decimal text, whatever the radix; the buffer is returned.
char* itoa(int value, char* buffer, int radix);

}  // namespace Wyndle
