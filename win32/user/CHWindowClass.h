// A registered window class: the values given at registration, the class
// values set since, and the class's procedure record. Classes are handle
// objects; a class lives while its registration or a window holds it.
#pragma once

#include <list>
#include <map>

#include "CHObject.h"
#include "CWinResourceID.h"
#include "CWindowProcedure.h"
#include "WinClasses.h"

class CHWindowClass : public CHObject {
 public:
  // Null when the record is null or every atom has been handed out.
  static CHWindowClass* Register(const WNDCLASSEXA& windowClass);
  static CHWindowClass* Register(const WNDCLASSEXW& windowClass);
  ~CHWindowClass() override;

  // The first registered class of that name (letter case ignored), number
  // or atom;
  // the instance is not compared. Null when none matches.
  static CHWindowClass* FindClass(HINSTANCE instance, const CWinResourceID& className);
  // Drops the registration's reference once; the class stays alive while
  // windows hold it, but is no longer found.
  void Unregister();

  // The procedure index stores a new procedure record (its address is the
  // value); the menu name index takes text (at 0x10000 and above, UTF-16
  // when unicode) or a number; other indices are stored as given.
  void SetValue(int index, LONG_PTR value, bool unicode);
  // 0 for an index never set.
  LONG_PTR GetValue(int index) const;

  ATOM GetAtom() const { return mAtom; }
  UINT GetClassStyle() const { return mStyle; }
  HBRUSH GetBackgroundBrush() const { return mBackground; }
  CWindowProcedure* GetWindowProcedure() const { return mProcedure; }
  // Empty for a class named by a number.
  CString GetClassNameA() const { return mClassName.GetNameID(); }
  // Fills every field but cbSize; the names point into the class.
  void GetClassInfoA(WNDCLASSEXA* windowClass) const;

 private:
  template <typename ClassRecord>
  CHWindowClass(const ClassRecord& windowClass, bool unicode, ATOM atom);
  template <typename ClassRecord>
  static CHWindowClass* Make(const ClassRecord& windowClass, bool unicode);
  void InitialiseSelf(LONG_PTR menuName, bool unicode);
  // Its name, or its atom given as a number.
  bool IsNamed(const CWinResourceID& className) const;

  ATOM mAtom;
  UINT mStyle;
  int mClassExtra;
  int mWindowExtra;
  HINSTANCE mInstance;
  HICON mIcon;
  HCURSOR mCursor;
  HBRUSH mBackground;  // or a system colour index + 1
  HICON mSmallIcon;
  std::map<int, LONG_PTR> mValues;
  CWinResourceID mMenuName;
  CWinResourceID mClassName;
  CWindowProcedure* mProcedure = nullptr;
  bool mRegistered = true;

  static ATOM mAtomCount;
  static std::list<CHWindowClass*>& ClassList();
};
