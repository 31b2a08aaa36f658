// The type, name or language of a Windows resource as Win32 sees it: a
// number or a string. An ID is named exactly when its name is not empty; a
// new ID is the number 0.
#pragma once

#include <cstdint>

#include "CString.h"

class CWinResourceID {
 public:
  CWinResourceID() = default;
  CWinResourceID(CWinResourceID const& other) = default;
  CWinResourceID& operator=(CWinResourceID const& other) = default;
  // As SetID with the narrow (8-bit) or the wide (UTF-16) form.
  explicit CWinResourceID(char const* id);
  explicit CWinResourceID(unsigned short const* id);
  virtual ~CWinResourceID() = default;

  // A Win32 resource argument: a pointer value up to 65,535 is a number;
  // above it, the NUL-terminated UTF-16 (wide) or 8-bit text in the default
  // text encoding (narrow) becomes the name.
  void SetID(void const* id, bool wide);
  // The string becomes the name and the number 0 (an empty string gives
  // the number 0).
  void SetID(CString const& name);
  void SetID(unsigned long number);

  bool IsNameID() const { return mName.IsNotEmpty(); }
  bool IsNumericID() const { return mName.IsEmpty(); }
  CString GetNameID() const { return mName; }
  unsigned long GetNumericID() const { return mNumber; }
  // The ID as a Win32 resource argument: a number's low 16 bits as a
  // pointer-sized value, or a name's UTF-16 (wide) or 8-bit text in the
  // default text encoding (narrow), valid while the ID is unchanged.
  void const* GetIdOrName(bool wide) const;

  // Two names are equal when they differ at most in letter case, two
  // numbers when their values are; a name never equals a number.
  bool operator==(CWinResourceID const& other) const;
  bool operator!=(CWinResourceID const& other) const { return !(*this == other); }
  // Numbers by value, before every name; names by case-sensitive
  // comparison.
  bool operator<(CWinResourceID const& other) const;

 private:
  CString mName;
  uint32_t mNumber = 0;
};
