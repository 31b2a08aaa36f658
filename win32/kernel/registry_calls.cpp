// The Win32 registry calls on the process's registry.
#include <cstring>
#include <string>

#include "CRegistryValue.h"
#include "CTextUtilities.h"
#include "WinKernel.h"
#include "WinRegistry.h"

namespace {

// A null sub-key becomes the empty path, which LocateKey resolves to the key itself.
CString PathOf(LPCSTR subkey) { return subkey != nullptr ? CString(subkey) : CString(""); }

// A null or empty name means the key's default value, which is stored under a name of its own.
// Setting, querying and deleting must all go through here to reach the same value.
CString ValueName(LPCSTR name) {
  return name != nullptr && name[0] != '\0' ? CString(name) : CString(Wyndle::kNameDefault);
}

// The sub-key of that name (ignoring case) of the key, made when missing;
// an empty name stands for the key itself. The disposition of the step.
CRegistryKey* OpenOrCreate(CRegistryKey* key, const CString& name, DWORD& disposition) {
  disposition = REG_OPENED_EXISTING_KEY;
  if (name.IsEmpty()) return key;
  if (CRegistryKey* existing = key->GetSubKey(name)) return existing;
  disposition = REG_CREATED_NEW_KEY;
  return key->CreateSubKey(name);
}

// What a stored value reads as: its Win32 type and the bytes it needs.
struct ValueFace {
  // These defaults describe a missing value; RegQueryValueExA takes REG_NONE as the sign that
  // there is nothing to read.
  DWORD type = REG_NONE;
  DWORD size = 0;
};

ValueFace FaceOf(const CRegistryKey& key, const CString& name) {
  switch (key.GetValueType(name)) {
    case CRegistryValue::kTypeInteger: return {REG_DWORD, sizeof(DWORD)};
    case CRegistryValue::kTypeDouble: return {REG_DOUBLE, sizeof(double)};
    case CRegistryValue::kTypeString:
      // The extra byte is for the NUL. CopyValue writes the text in this same encoding; were the
      // two to differ, the size checked would not be the size written.
      return {REG_SZ, static_cast<DWORD>(
                          key.GetString(name, CString("")).GetSizeForEncoding(CTextUtilities::GetSourceCodeTextEncoding()) + 1)};
    case CRegistryValue::kTypeBinary: {
      unsigned long size = 0;
      // Called only for the size; the bytes are fetched again in CopyValue.
      key.GetBinary(name, size);
      return {REG_BINARY, static_cast<DWORD>(size)};
    }
    default: return {};
  }
}

// Expects data to have at least the bytes FaceOf reported for this type. RegQueryValueExA checks
// that first; here only the string case looks at room.
void CopyValue(const CRegistryKey& key, const CString& name, DWORD type, LPBYTE data, DWORD room) {
  switch (type) {
    case REG_DWORD: {
      // Undoes the signed storing in RegSetValueExA: a stored -1 reads as 0xFFFFFFFF.
      const auto value = static_cast<DWORD>(key.GetInteger(name, 0));
      std::memcpy(data, &value, sizeof value);
      break;
    }
    case REG_DOUBLE: {
      const double value = key.GetDouble(name, 0.0);
      std::memcpy(data, &value, sizeof value);
      break;
    }
    case REG_SZ:
      key.GetString(name, CString(""))
          .GetNarrowInBuffer(reinterpret_cast<char*>(data), room, CTextUtilities::GetSourceCodeTextEncoding());
      break;
    case REG_BINARY: {
      unsigned long size = 0;
      const void* bytes = key.GetBinary(name, size);
      // An empty value may come without bytes, and memcpy must not be given a null pointer even
      // for no bytes.
      if (size > 0) std::memcpy(data, bytes, size);
      break;
    }
    default: break;
  }
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  // The handle is passed back as it is, without a lookup. A predefined one stays predefined and is
  // resolved by LocateKey in the call that uses it.
  if (subkey == nullptr || subkey[0] == '\0') {
    *result = key;
    return ERROR_SUCCESS;
  }
  // Opening never makes a key. The handle given out is the address of the registry's own key
  // object, which is why RegCloseKey has nothing to release.
  CRegistryKey* found = Wyndle::LocateKey(key, CString(subkey));
  if (found == nullptr) return ERROR_CANTOPEN;
  *result = reinterpret_cast<HKEY>(found);
  return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY key, LPCSTR subkey, PHKEY result) { return RegOpenKeyExA(key, subkey, 0, 0, result); }

LONG RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  if (result != nullptr) *result = nullptr;
  CString path = PathOf(subkey);
  // A trailing backslash names no further key. An empty last component would pass through
  // OpenOrCreate as "opened existing" and hide that the key before it was new.
  if (path.GetLength() > 0 && path.GetAt(path.GetLength() - 1) == '\\') path.TrimRightCount(1);
  // The empty path turns any kind of handle into its key object, and opens the registry if this is
  // the first use.
  CRegistryKey* made = Wyndle::LocateKey(key, CString(""));
  if (made == nullptr) return ERROR_CANTOPEN;
  DWORD lastDisposition = REG_OPENED_EXISTING_KEY;
  for (const CString& component : CTextUtilities::SplitString(path, CString("\\"))) {
    // Each step overwrites the disposition, so the caller gets that of the last component: for
    // "A\B" with A present and B missing, "created". Keys made before a failing step stay.
    made = OpenOrCreate(made, component, lastDisposition);
    if (made == nullptr) return ERROR_CANNOT_MAKE;
  }
  if (result != nullptr) *result = reinterpret_cast<HKEY>(made);
  if (disposition != nullptr) *disposition = lastDisposition;
  return ERROR_SUCCESS;
}

LONG RegCreateKeyA(HKEY key, LPCSTR subkey, PHKEY result) {
  return RegCreateKeyExA(key, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, result, nullptr);
}

LONG RegCloseKey(HKEY) { return ERROR_SUCCESS; }

LONG RegDeleteKeyA(HKEY key, LPCSTR subkey) {
  CRegistryKey* found = Wyndle::LocateKey(key, PathOf(subkey));
  if (found == nullptr) return ERROR_CANTOPEN;
  CRegistryKey* parent = found->GetParent();
  // A key is deleted by name through its parent, so one without a parent cannot be deleted. An
  // empty sub-key means the key itself.
  if (parent == nullptr) return ERROR_ROOT_KEY_UNDELETABLE;
  parent->DeleteSubKey(found->GetName());
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  CRegistryKey* found = Wyndle::LocateKey(key, CString(""));
  if (found == nullptr) return ERROR_CANTOPEN;
  // Success is reported whether or not the value existed.
  found->DeleteValue(ValueName(name));
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  CRegistryKey* found = Wyndle::LocateKey(key, CString(""));
  if (found == nullptr) return ERROR_CANTOPEN;
  const CString valueName = ValueName(name);
  // Numbers need at least their full width, since the copies below read a fixed count of bytes;
  // bytes beyond it are ignored. Null data passes only with size 0, which these two types have
  // already ruled out.
  const bool enough = (type != REG_DWORD || size >= sizeof(DWORD)) && (type != REG_DOUBLE || size >= sizeof(double));
  if (!enough || (data == nullptr && size > 0)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  switch (type) {
    case REG_DWORD: {
      DWORD value = 0;
      // Copied rather than read through a cast pointer, as the caller's bytes need not be aligned.
      std::memcpy(&value, data, sizeof value);
      // As the 32-bit signed number the file has always held.
      found->SetInteger(valueName, static_cast<std::int32_t>(value));
      break;
    }
    case REG_DOUBLE: {
      double value = 0;
      std::memcpy(&value, data, sizeof value);
      found->SetDouble(valueName, value);
      break;
    }
    case REG_SZ: {
      const char* text = reinterpret_cast<const char*>(data);
      // The text ends at the first NUL or at size, whichever comes first: "abc" with size 3, or
      // with size 4 counting the NUL, stores the same three characters.
      found->SetString(valueName, CString(text, size > 0 ? static_cast<long>(strnlen(text, size)) : 0));
      break;
    }
    case REG_BINARY: found->SetBinary(valueName, size, data); break;
    default: break;
  }
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  const CRegistryKey* found = Wyndle::LocateKey(key, CString(""));
  if (found == nullptr) return ERROR_CANTOPEN;
  // The caller's room must be saved here, because *size is overwritten with the needed size before
  // the two are compared.
  const DWORD room = size != nullptr ? *size : 0;
  const CString valueName = ValueName(name);
  const ValueFace face = FaceOf(*found, valueName);
  if (type != nullptr) *type = face.type;
  if (size != nullptr) *size = face.size;
  if (face.type == REG_NONE) return ERROR_CANTOPEN;
  if (data == nullptr || size == nullptr) return ERROR_SUCCESS;
  // For "abc" in a single-byte encoding 4 bytes are needed: with room 3 nothing is copied and
  // *size says 4, so the caller can try again with enough.
  if (room < face.size) return ERROR_MORE_DATA;
  CopyValue(*found, valueName, face.type, data, room);
  return ERROR_SUCCESS;
}

LONG RegQueryValueA(HKEY key, LPCSTR subkey, LPSTR data, PLONG size) {
  CRegistryKey* found = Wyndle::LocateKey(key, PathOf(subkey));
  if (found == nullptr) return ERROR_CANTOPEN;
  DWORD room = size != nullptr ? static_cast<DWORD>(*size) : 0;
  // The null name selects the default value. The size goes through a DWORD of its own because this
  // call's pointer is to a LONG, and it is handed back even when the query fails, to tell the room
  // needed.
  const LONG result = RegQueryValueExA(reinterpret_cast<HKEY>(found), nullptr, nullptr, nullptr,
                                       reinterpret_cast<LPBYTE>(data), size != nullptr ? &room : nullptr);
  if (size != nullptr) *size = static_cast<LONG>(room);
  return result;
}
