/*
 * Holds the arguments as a plain list of strings and answers lookups by index, by text and by the
 * flag that precedes a value. Lookups that find nothing give an empty string or 0.
 */
#include "CCommandLine.h"

#include <string>

#include "ProgramRunner.h"

CCommandLine& CCommandLine::GetDefaultCommandLine() {
  static CCommandLine commandLine;
  return commandLine;
}

// The reference points into the list, so it holds only until the list changes.
const CString& CCommandLine::GetArgument(unsigned long n) const {
  static const CString kEmpty("");
  return n < mArguments.size() ? mArguments[n] : kEmpty;
}

CString CCommandLine::GetArguments(unsigned long first, long count) const {
  // With three arguments, first 1 and count -1 join arguments 1 and 2. A first beyond the end then
  // gives an empty text.
  const unsigned long end = count < 0 ? GetCount() : first + static_cast<unsigned long>(count);
  CString joined("");
  for (unsigned long n = first; n < end; ++n) {
    if (n > first) joined += CString(" ");
    joined += GetArgument(n);
  }
  return joined;
}

void CCommandLine::AddApplicationNameArgument(const CString& name) {
  CString argument = name;
  if (argument.IsEmpty()) {
    argument = CString(processhost::CurrentProcessName().c_str(), -1, kCFStringEncodingUTF8);
    argument.ReplaceAll(CString(" "), CString("_"));
  }
  if (mArguments.empty()) {
    mArguments.push_back(argument);
  } else {
    mArguments[0] = argument;
  }
}

void CCommandLine::AddMultipleArguments(const CString& text) {
  const unsigned long length = text.GetLength();
  unsigned long start = 0;
  // The position after the last character acts as a closing space, so "a  b" adds "a" at 1,
  // nothing at 2 and "b" at 4.
  for (unsigned long i = 0; i <= length; ++i) {
    if (i < length && text.GetAt(i) != ' ') continue;
    if (i > start) mArguments.push_back(text.Mid(start, static_cast<long>(i - start)));
    start = i + 1;
  }
}

bool CCommandLine::HasArgument(const CString& text) const {
  for (const CString& argument : mArguments) {
    if (argument.Compare(text) == 0) return true;
  }
  return false;
}

CString CCommandLine::GetFlagValueAsString(const CString& flag) const {
  for (size_t n = 0; n < mArguments.size(); ++n) {
    // The first match decides, even when it is last.
    if (mArguments[n].Compare(flag) == 0) return n + 1 < mArguments.size() ? mArguments[n + 1] : CString("");
  }
  return CString("");
}

SInt32 CCommandLine::GetFlagValueAsInteger(const CString& flag) const {
  const CString value = GetFlagValueAsString(flag);
  return value.IsEmpty() ? 0 : value.GetSInt32Value();
}
