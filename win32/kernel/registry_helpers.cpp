// The emulation's typed registry helpers and its own settings.
#include <string>
#include <vector>

#include "WinRegistry.h"

namespace {

CString PathOf(LPCSTR path) { return path != nullptr ? CString(path) : CString(""); }

// Reads exactly `size` bytes of the value into `out`.
template <typename T>
bool ReadFixed(HKEY key, LPCSTR path, LPCSTR name, T& out) {
  // Goes in as the room available, so a value larger than T is refused. The stored type is not
  // checked.
  DWORD size = sizeof out;
  return Wyndle::GetRegistryData(key, path, name, &out, size);
}

}  // namespace

CRegistryKey* Wyndle::GetRegistryKey(HKEY key, LPCSTR path) { return LocateKey(key, PathOf(path)); }

// With a null buffer only the needed size is fetched. Size is in and out: room on entry, the
// value's size afterwards, also when the room was too small. A missing key leaves it alone.
bool Wyndle::GetRegistryData(HKEY key, LPCSTR path, LPCSTR name, void* buffer, DWORD& size) {
  CRegistryKey* found = GetRegistryKey(key, path);
  if (found == nullptr) return false;
  return RegQueryValueExA(reinterpret_cast<HKEY>(found), name, nullptr, nullptr, static_cast<LPBYTE>(buffer), &size) ==
         ERROR_SUCCESS;
}

// A query without a buffer succeeds for a value of any size, so the room of 0 does not matter.
bool Wyndle::HaveRegistryValue(HKEY key, LPCSTR path, LPCSTR name) {
  DWORD size = 0;
  return GetRegistryData(key, path, name, nullptr, size);
}

bool Wyndle::GetRegistryDWord(HKEY key, LPCSTR path, LPCSTR name, DWORD& value) {
  return ReadFixed(key, path, name, value);
}

// A missing value and a stored 0 look alike here; the overload with a bool result tells them
// apart.
DWORD Wyndle::GetRegistryDWord(HKEY key, LPCSTR path, LPCSTR name) {
  DWORD value = 0;
  return GetRegistryDWord(key, path, name, value) ? value : 0;
}

bool Wyndle::GetRegistryFlag(HKEY key, LPCSTR path, LPCSTR name, bool& flag) {
  DWORD value = 0;
  if (!GetRegistryDWord(key, path, name, value)) return false;
  // Reached only when the value was read, so a caller can preset the flag with its own default.
  // Any number but 0 counts as true.
  flag = value != 0;
  return true;
}

bool Wyndle::GetRegistryFlag(HKEY key, LPCSTR path, LPCSTR name) {
  bool flag = false;
  return GetRegistryFlag(key, path, name, flag) && flag;
}

bool Wyndle::GetRegistryDouble(HKEY key, LPCSTR path, LPCSTR name, double& value) {
  return ReadFixed(key, path, name, value);
}

bool Wyndle::GetRegistryGUID(HKEY key, LPCSTR path, LPCSTR name, GUID& guid) { return ReadFixed(key, path, name, guid); }

GUID Wyndle::GetRegistryGUID(HKEY key, LPCSTR path, LPCSTR name) {
  GUID guid = GUID_NULL;
  return GetRegistryGUID(key, path, name, guid) ? guid : GUID_NULL;
}

bool Wyndle::GetRegistryString(HKEY key, LPCSTR path, LPCSTR name, CString& text) {
  // Emptied first, so every failure leaves an empty text, which the overload returning a CString
  // relies on.
  text.Empty();
  DWORD size = 0;
  if (!GetRegistryData(key, path, name, nullptr, size)) return false;
  // One byte more than needed, so that the buffer pointer is not null even for size 0; a null one
  // would turn the second call into another size query.
  std::vector<char> bytes(size + 1, '\0');
  if (!GetRegistryData(key, path, name, bytes.data(), size)) return false;
  // The size counts the NUL, which is not part of the text: "abc" reports 4 and yields 3
  // characters.
  text = CString(bytes.data(), size > 0 ? static_cast<long>(size) - 1 : 0);
  return true;
}

CString Wyndle::GetRegistryString(HKEY key, LPCSTR path, LPCSTR name) {
  CString text;
  GetRegistryString(key, path, name, text);
  return text;
}

LONG Wyndle::SetRegistryData(HKEY key, LPCSTR path, LPCSTR name, const void* data, DWORD size, DWORD type) {
  HKEY made = nullptr;
  // Missing keys along the path are made first; a null path writes to the key itself. The handle
  // needs no closing.
  const LONG created = RegCreateKeyExA(key, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &made, nullptr);
  if (created != ERROR_SUCCESS) return created;
  return RegSetValueExA(made, name, 0, type, static_cast<const BYTE*>(data), size);
}

LONG Wyndle::SetRegistryDWord(HKEY key, LPCSTR path, LPCSTR name, DWORD value) {
  return SetRegistryData(key, path, name, &value, sizeof value, REG_DWORD);
}

LONG Wyndle::SetRegistryFlag(HKEY key, LPCSTR path, LPCSTR name, bool flag) {
  return SetRegistryDWord(key, path, name, flag ? 1 : 0);
}

LONG Wyndle::SetRegistryDouble(HKEY key, LPCSTR path, LPCSTR name, double value) {
  // Stored as raw bytes. GetRegistryDouble copies eight bytes whether the value is binary or
  // REG_DOUBLE, so it reads back the same number.
  return SetRegistryData(key, path, name, &value, sizeof value, REG_BINARY);
}

LONG Wyndle::SetRegistryGUID(HKEY key, LPCSTR path, LPCSTR name, const GUID& guid) {
  return SetRegistryData(key, path, name, &guid, sizeof guid, REG_BINARY);
}

LONG Wyndle::SetRegistryString(HKEY key, LPCSTR path, LPCSTR name, const CString& text) {
  const std::string bytes = text.GetNarrow();
  // The size leaves out the NUL; RegSetValueExA bounds the text by size, and the NUL is counted
  // again on reading.
  return SetRegistryData(key, path, name, bytes.data(), static_cast<DWORD>(bytes.size()), REG_SZ);
}

// A missing setting reads as false.
bool Wyndle::GetConfigFlag(const char* name) { return GetRegistryFlag(HKEY_CURRENT_USER, kConfigKey, name); }

DWORD Wyndle::GetConfigNumber(const char* name, DWORD missing) {
  DWORD value = 0;
  // The fallback is used only when the read fails; a stored 0 is returned as 0.
  return GetRegistryDWord(HKEY_CURRENT_USER, kConfigKey, name, value) ? value : missing;
}
