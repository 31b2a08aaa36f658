/*
 * Holds a resource ID as either a name or a number and converts it from and to the single
 * pointer-sized argument Win32 uses for both. Each setter resets the other half, because the name
 * alone decides which kind the ID is.
 */
#include "CWinResourceID.h"

namespace {

// Win32 passes resource numbers up to this value in place of a pointer.
constexpr uintptr_t kLargestIntegerResource = 65535;

}  // namespace

CWinResourceID::CWinResourceID(char const* id) { SetID(id, false); }

CWinResourceID::CWinResourceID(unsigned short const* id) { SetID(id, true); }

void CWinResourceID::SetID(void const* id, bool wide) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(id);
  // The value is tested before it is read as text, so a small number is never dereferenced; null
  // gives the number 0.
  if (value <= kLargestIntegerResource) {
    SetID(static_cast<unsigned long>(value));
  } else if (wide) {
    SetID(CString(static_cast<unsigned short const*>(id)));
  } else {
    SetID(CString(static_cast<char const*>(id)));
  }
}

void CWinResourceID::SetID(CString const& name) {
  mName = name;
  mNumber = 0;
}

void CWinResourceID::SetID(unsigned long number) {
  mName.Empty();
  mNumber = static_cast<uint32_t>(number);
}

void const* CWinResourceID::GetIdOrName(bool wide) const {
  // Only 16 bits survive: 0x12345 comes back as 0x2345, which SetID again takes as a number.
  if (IsNumericID()) return reinterpret_cast<void const*>(static_cast<uintptr_t>(mNumber & 0xFFFF));
  if (wide) return mName.GetWide();
  return mName.GetNarrow();
}

bool CWinResourceID::operator==(CWinResourceID const& other) const {
  if (IsNameID() != other.IsNameID()) return false;
  if (IsNameID()) return mName.CompareNoCase(other.mName) == 0;
  return mNumber == other.mNumber;
}

bool CWinResourceID::operator<(CWinResourceID const& other) const {
  if (IsNumericID() && other.IsNumericID()) return mNumber < other.mNumber;
  if (IsNumericID() != other.IsNumericID()) return IsNumericID();
  return mName.Compare(other.mName) == -1;
}
