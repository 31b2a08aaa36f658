// The Win32 registry calls and the emulation's typed helpers over the
// process's registry, which lives in one XML file in the user's Preferences
// folder (its path is the application's 'STR ' resource "Registry Path", or
// the bundle's "PLRegistryPath"). The file is opened by the first registry
// call, tried again by each call until that succeeds, written by
// RegFlushKey and once more when the process ends.
//
// Below the file's root the predefined keys are children named after them;
// a null HKEY stands for the root itself, any other value for a key of the
// registry, valid until that key is deleted. Key and value names compare
// without regard to case; a null or empty value name is the key's default
// value. No call sets the last error.
#pragma once

#include "CRegistryKey.h"
#include "CString.h"
#include "Files.h"
#include "WinCOM.h"
#include "WinKernel.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

// The predefined keys, as the 64-bit interface writes them.
#define WYNDLE_PREDEFINED_KEY(value) (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value))))
#define HKEY_CLASSES_ROOT WYNDLE_PREDEFINED_KEY(0x80000000)
#define HKEY_CURRENT_USER WYNDLE_PREDEFINED_KEY(0x80000001)
#define HKEY_LOCAL_MACHINE WYNDLE_PREDEFINED_KEY(0x80000002)
#define HKEY_USERS WYNDLE_PREDEFINED_KEY(0x80000003)
#define HKEY_CURRENT_CONFIG WYNDLE_PREDEFINED_KEY(0x80000005)

// Value types. Integers read as REG_DWORD, doubles as REG_DOUBLE, strings
// as REG_SZ, binary values as REG_BINARY; booleans cannot be read. Any
// other type given to RegSetValueExA stores nothing.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
// A native double of 8 bytes.
constexpr DWORD REG_DOUBLE = 1000;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results.
constexpr LONG ERROR_CANNOT_MAKE = 82;  // a key could not be made
constexpr LONG ERROR_MORE_DATA = 234;   // the buffer is too small; the size needed is stored
constexpr LONG ERROR_CANTOPEN = 1011;   // no such key or value, or no registry file
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // the registry file could not be written
constexpr LONG ERROR_ROOT_KEY_UNDELETABLE = 8329;  // the file's root key cannot be deleted

// Options and access rights are not looked at; nothing is created. A null
// or empty subkey opens the key itself.
LONG RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyA(HKEY key, LPCSTR subkey, PHKEY result);
// Creates every missing key along the subkey path (an empty component, as
// a null or empty subkey, stands for the key it starts from); the
// disposition tells of the last one.
LONG RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyA(HKEY key, LPCSTR subkey, PHKEY result);
// Nothing to do: keys belong to the registry.
LONG RegCloseKey(HKEY key);
// Removes the key with everything below it.
LONG RegDeleteKeyA(HKEY key, LPCSTR subkey);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// REG_DWORD and REG_DOUBLE need their 4 and 8 bytes (ERROR_INVALID_PARAMETER
// otherwise); REG_SZ stores the text up to its first NUL within size bytes.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// A null data pointer asks for the type and size (a string's length + 1).
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// The default value of key\subkey.
LONG RegQueryValueA(HKEY key, LPCSTR subkey, LPSTR data, PLONG size);
// Writes the registry file, then closes every cached ini file so that each
// is read again; ERROR_REGISTRY_IO_FAILED when the file could not be
// written.
LONG RegFlushKey(HKEY key);

namespace Wyndle {

// The names of the file's keys.
inline constexpr const char* kNameClassesRoot = "HKEY_CLASSES_ROOT";
inline constexpr const char* kNameCurrentConfig = "HKEY_CURRENT_CONFIG";
inline constexpr const char* kNameCurrentUser = "HKEY_CURRENT_USER";
inline constexpr const char* kNameLocalMachine = "HKEY_LOCAL_MACHINE";
inline constexpr const char* kNameUsers = "HKEY_USERS";
inline constexpr const char* kNameSoftware = "Software";
inline constexpr const char* kNameDefault = "(Default)";
// Where the registry file's path is found.
inline constexpr const char* kRegistryPathResource = "Registry Path";
inline constexpr const char* kRegistryPathBundle = "PLRegistryPath";

// The root key of the registry file; null until it has been opened.
extern CRegistryKey* gRootKey;

// Opens the registry file at the ':'-separated path below the folder of
// that type on the volume (made when missing). The Mac status: 0; the
// folder's or the file's error; -108 when no tree could be had. When a tree
// is had (also with -50 for an unreadable file, which is then kept aside)
// the five predefined keys and HKEY_LOCAL_MACHINE\Software exist and the
// registry is open.
OSStatus InitialiseRegistry(const char* path, short volume, OSType folderType);
// InitialiseRegistry in the Preferences folder of the system disk with the
// path the application names; -43 when it names none.
OSStatus DoAutoInitialise();
// The existing key at the '\'-separated path below the key (an empty
// component stands for the key it starts from); null when missing or when
// the registry cannot be opened.
CRegistryKey* LocateKey(HKEY key, const CString& path);
// The folder that holds the registry file; the volume, parent and name
// length cleared when the registry cannot be opened.
void GetRegistryLocation(FSSpec* location);

// Typed helpers: the value `name` of the key at key\path (a null or empty
// path: the key itself).
CRegistryKey* GetRegistryKey(HKEY key, LPCSTR path);
// RegQueryValueExA; true when it succeeded (a size query with a null
// buffer).
bool GetRegistryData(HKEY key, LPCSTR path, LPCSTR name, void* buffer, DWORD& size);
// Whether the value exists with a type that can be read.
bool HaveRegistryValue(HKEY key, LPCSTR path, LPCSTR name);
bool GetRegistryDWord(HKEY key, LPCSTR path, LPCSTR name, DWORD& value);
DWORD GetRegistryDWord(HKEY key, LPCSTR path, LPCSTR name);  // 0 when missing
bool GetRegistryFlag(HKEY key, LPCSTR path, LPCSTR name, bool& flag);
bool GetRegistryFlag(HKEY key, LPCSTR path, LPCSTR name);  // false when missing
// Reads a double stored as one or as 8 binary bytes.
bool GetRegistryDouble(HKEY key, LPCSTR path, LPCSTR name, double& value);
bool GetRegistryGUID(HKEY key, LPCSTR path, LPCSTR name, GUID& guid);
GUID GetRegistryGUID(HKEY key, LPCSTR path, LPCSTR name);  // GUID_NULL when missing
// Empties the string first; true also for an empty value.
bool GetRegistryString(HKEY key, LPCSTR path, LPCSTR name, CString& text);
CString GetRegistryString(HKEY key, LPCSTR path, LPCSTR name);  // empty when missing
// The setters make the key first: its error, else RegSetValueExA's.
LONG SetRegistryDWord(HKEY key, LPCSTR path, LPCSTR name, DWORD value);
LONG SetRegistryFlag(HKEY key, LPCSTR path, LPCSTR name, bool flag);  // 0 or 1
LONG SetRegistryDouble(HKEY key, LPCSTR path, LPCSTR name, double value);  // 8 binary bytes
LONG SetRegistryGUID(HKEY key, LPCSTR path, LPCSTR name, const GUID& guid);  // 16 binary bytes
LONG SetRegistryString(HKEY key, LPCSTR path, LPCSTR name, const CString& text);
LONG SetRegistryData(HKEY key, LPCSTR path, LPCSTR name, const void* data, DWORD size, DWORD type);

// The emulation's own settings, under kConfigKey of HKEY_CURRENT_USER.
inline constexpr const char* kConfigKey = "Software\\Wyndle\\Config";
// Flags (false when missing).
inline constexpr const char* kConfigSwapOKCancel = "SwapOKCancel";  // swap the OK and Cancel buttons of dialogs
inline constexpr const char* kConfigUseFileBuffering = "UseFileBuffering";  // files through a cached buffer
inline constexpr const char* kConfigRemapVirtualKeys = "RemapWinVirtKeysByLocale";  // virtual keys by keyboard locale
inline constexpr const char* kConfigNoWndProcEvents = "NoWndProcEvents";  // no Carbon handler on new windows
// Numbers (0 when missing, unless said).
inline constexpr const char* kConfigNumOpenFiles = "NumOpenFiles";  // most files open at once, when present
// Carbon modifier masks with which a click counts as the middle, right or
// both buttons.
inline constexpr const char* kConfigMouseModifierMiddle = "MouseModifierMiddle";
inline constexpr const char* kConfigMouseModifierRight = "MouseModifierRight";
inline constexpr const char* kConfigMouseModifierLeftAndRight = "MouseModifierLeftAndRight";
// 0x00RRGGBB of a new window's content; white (0xFFFFFFFF) when missing.
inline constexpr const char* kConfigInitialWindowBackgroundColor = "InitialWindowBackgroundColor";
inline constexpr DWORD kDefaultWindowBackgroundColor = 0xFFFFFFFF;

bool GetConfigFlag(const char* name);
DWORD GetConfigNumber(const char* name, DWORD missing = 0);

}  // namespace Wyndle
