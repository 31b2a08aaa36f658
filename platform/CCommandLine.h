// The application's arguments; argument 0 is the application's name.
#pragma once

#include "CString.h"

class CCommandLine {
 public:
  static CCommandLine& GetDefaultCommandLine();

  unsigned long GetCount() const { return static_cast<unsigned long>(mArguments.size()); }
  // A shared empty string when there is no argument n.
  const CString& GetArgument(unsigned long n) const;
  // Arguments first to first + count - 1 (count -1: to the last) joined
  // with single spaces; an index beyond the list adds an empty text.
  CString GetArguments(unsigned long first, long count) const;
  void ClearArguments() { mArguments.clear(); }
  void AddArgument(const CString& argument) { mArguments.push_back(argument); }
  // Puts the name in place of argument 0 (appends it to an empty list); an
  // empty name stands for the process name with spaces made "_".
  void AddApplicationNameArgument(const CString& name);
  // Appends every non-empty part between spaces; there is no quoting.
  void AddMultipleArguments(const CString& text);
  bool HasArgument(const CString& text) const;  // case-sensitive
  // The argument after the first one equal to flag; empty when the flag is
  // absent or last.
  CString GetFlagValueAsString(const CString& flag) const;
  // That value as a number: decimal, else hexadecimal; 0 when empty.
  SInt32 GetFlagValueAsInteger(const CString& flag) const;

 private:
  CStringList mArguments;
};
