// A window or dialog procedure as the emulation hands it out: a record
// that remembers whether the procedure expects UTF-16 text. Records are
// kept for the life of the process, so a procedure value stays valid as
// long as anyone holds it.
#pragma once

#include <cstdint>

#include "WinClasses.h"

class CWindowProcedure {
 public:
  // The record for a procedure value set at that window or class value
  // index. A value that already is a record is copied as it stands (records
  // never nest, and the copy keeps the width of the one it copies); a
  // record made for DWL_DLGPROC is a dialog procedure.
  static CWindowProcedure* Make(int index, WNDPROC procedure, bool unicode);
  // The record at that procedure value, or null when the value is a bare
  // procedure (or null).
  static CWindowProcedure* FromValue(WNDPROC value);

  // The value that stands for the record where a procedure is expected.
  WNDPROC GetValue() const { return reinterpret_cast<WNDPROC>(const_cast<CWindowProcedure*>(this)); }
  bool IsValid() const;
  bool IsUnicode() const { return mUnicode != 0; }
  bool IsDialog() const { return mDialog != 0; }
  // 0 for a record made of a null procedure.
  LRESULT Execute(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    return mProcedure != nullptr ? mProcedure(window, message, wParam, lParam) : 0;
  }

 private:
  CWindowProcedure(bool unicode, bool dialog, WNDPROC procedure);

  std::uint32_t mTag;
  std::uint32_t mUnicode;
  std::uint32_t mDialog;
  WNDPROC mProcedure;
};
