/*
 * Keeps the window classes that windows are created from: registering one copies an ANSI or wide
 * class record into a new object, gives it an atom and puts it on one process-wide list, which
 * lookups by name or atom walk. Each setting lives twice, as a typed member that GetClassInfoA
 * reads and as an entry in mValues that GetValue reads, so changes have to go through SetValue to
 * keep the two alike. Unregistering hides a class from lookup at once, while the object stays
 * listed until it is destroyed.
 */
#include "CHWindowClass.h"

#include <limits>

ATOM CHWindowClass::mAtomCount = 0;

// Built on the first call and never deleted, so the list outlasts static destruction and does not
// depend on initialisation order.
std::list<CHWindowClass*>& CHWindowClass::ClassList() {
  static auto* classes = new std::list<CHWindowClass*>;
  return *classes;
}

template <typename ClassRecord>
CHWindowClass::CHWindowClass(const ClassRecord& windowClass, bool unicode, ATOM atom)
    : CHObject(kHandleWindowClass, CString()),
      mAtom(atom),
      mStyle(windowClass.style),
      mClassExtra(windowClass.cbClsExtra),
      mWindowExtra(windowClass.cbWndExtra),
      mInstance(windowClass.hInstance),
      mIcon(windowClass.hIcon),
      mCursor(windowClass.hCursor),
      mBackground(windowClass.hbrBackground),
      mSmallIcon(windowClass.hIconSm) {
  mClassName.SetID(windowClass.lpszClassName, unicode);
  // Has to come before InitialiseSelf, which reads the procedure's value back through mProcedure.
  mProcedure = CWindowProcedure::Make(GCL_WNDPROC, windowClass.lpfnWndProc, unicode);
  // The menu name travels as a plain integer, so one InitialiseSelf serves both record types;
  // unicode tells which kind of pointer it was.
  InitialiseSelf(reinterpret_cast<LONG_PTR>(windowClass.lpszMenuName), unicode);
}

template <typename ClassRecord>
CHWindowClass* CHWindowClass::Make(const ClassRecord& windowClass, bool unicode) {
  // Atoms are never reused: once the last one is out, nothing registers.
  if (mAtomCount == std::numeric_limits<ATOM>::max()) return nullptr;
  // The increment comes first: the first class gets atom 1, the last 65535, and 0 is never handed
  // out.
  return new CHWindowClass(windowClass, unicode, ++mAtomCount);
}

CHWindowClass* CHWindowClass::Register(const WNDCLASSEXA& windowClass) { return Make(windowClass, false); }
CHWindowClass* CHWindowClass::Register(const WNDCLASSEXW& windowClass) { return Make(windowClass, true); }

CHWindowClass::~CHWindowClass() { ClassList().remove(this); }

void CHWindowClass::InitialiseSelf(LONG_PTR menuName, bool unicode) {
  const auto handleValue = [](const void* handle) { return reinterpret_cast<LONG_PTR>(handle); };
  SetValue(GCW_ATOM, mAtom, unicode);
  SetValue(GCL_CBCLSEXTRA, mClassExtra, unicode);
  SetValue(GCL_CBWNDEXTRA, mWindowExtra, unicode);
  SetValue(GCL_HBRBACKGROUND, handleValue(mBackground), unicode);
  SetValue(GCL_HCURSOR, handleValue(mCursor), unicode);
  SetValue(GCL_HICON, handleValue(mIcon), unicode);
  SetValue(GCL_HICONSM, handleValue(mSmallIcon), unicode);
  SetValue(GCL_HMODULE, handleValue(mInstance), unicode);
  SetValue(GCL_STYLE, mStyle, unicode);
  SetValue(GCL_MENUNAME, menuName, unicode);
  SetValue(GCL_WNDPROC, reinterpret_cast<LONG_PTR>(mProcedure->GetValue()), unicode);
  // Listed last, once every value is in place.
  ClassList().push_back(this);
}

void CHWindowClass::SetValue(int index, LONG_PTR value, bool unicode) {
  switch (index) {
    case GCL_WNDPROC:
      mProcedure = CWindowProcedure::Make(index, reinterpret_cast<WNDPROC>(value), unicode);
      // The map keeps the value the new record answers with, not the pointer passed in.
      value = reinterpret_cast<LONG_PTR>(mProcedure->GetValue());
      break;
    case GCL_MENUNAME:
      mMenuName.SetID(reinterpret_cast<const void*>(value), unicode);
      value = reinterpret_cast<LONG_PTR>(mMenuName.GetIdOrName(unicode));
      break;
    case GCL_HICONSM: mSmallIcon = reinterpret_cast<HICON>(value); break;
    case GCL_STYLE: mStyle = static_cast<UINT>(value); break;
    case GCL_CBCLSEXTRA: mClassExtra = static_cast<int>(value); break;
    case GCL_CBWNDEXTRA: mWindowExtra = static_cast<int>(value); break;
    case GCL_HMODULE: mInstance = reinterpret_cast<HINSTANCE>(value); break;
    case GCL_HICON: mIcon = reinterpret_cast<HICON>(value); break;
    case GCL_HCURSOR: mCursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HBRBACKGROUND: mBackground = reinterpret_cast<HBRUSH>(value); break;
    // An index without a member, such as GCW_ATOM, changes only the map: IsNamed goes on comparing
    // with mAtom.
    default: break;
  }
  mValues[index] = value;
}

LONG_PTR CHWindowClass::GetValue(int index) const {
  const auto found = mValues.find(index);
  return found == mValues.end() ? 0 : found->second;
}

// Leaves cbSize as the caller set it. Both names are asked for in their ANSI form, whichever way
// the class was registered.
void CHWindowClass::GetClassInfoA(WNDCLASSEXA* windowClass) const {
  windowClass->style = mStyle;
  windowClass->lpfnWndProc = mProcedure->GetValue();
  windowClass->cbClsExtra = mClassExtra;
  windowClass->cbWndExtra = mWindowExtra;
  windowClass->hInstance = mInstance;
  windowClass->hIcon = mIcon;
  windowClass->hCursor = mCursor;
  windowClass->hbrBackground = mBackground;
  windowClass->lpszMenuName = static_cast<LPCSTR>(mMenuName.GetIdOrName(false));
  windowClass->lpszClassName = static_cast<LPCSTR>(mClassName.GetIdOrName(false));
  windowClass->hIconSm = mSmallIcon;
}

CHWindowClass* CHWindowClass::FindClass(HINSTANCE, const CWinResourceID& className) {
  for (CHWindowClass* windowClass : ClassList()) {
    // A class that was unregistered but is still listed is passed over; among several matches the
    // one registered first wins.
    if (windowClass->mRegistered && windowClass->IsNamed(className)) return windowClass;
  }
  return nullptr;
}

bool CHWindowClass::IsNamed(const CWinResourceID& className) const {
  // A class can be named by its atom: the third one registered answers to the numeric ID 3.
  if (className.IsNumericID() && className.GetNumericID() == mAtom) return true;
  return mClassName == className;
}

void CHWindowClass::Unregister() {
  if (!mRegistered) return;
  // Cleared before the release, so a second call returns early and gives up no further reference.
  // Release stays last because the object may be gone after it.
  mRegistered = false;
  Release();
}
