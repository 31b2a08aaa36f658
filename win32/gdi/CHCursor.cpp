// Cursors: Win32 ids to Mac cursors, and the current cursor.
#include "CHCursor.h"

#include "CMouseUtilities.h"

CHCursor* CHCursor::mCursorCurrent = nullptr;
int CHCursor::mCursorVisCount = 0;

namespace {

enum : uint16_t {
  kIDArrow = 32512,
  kIDIBeam = 32513,
  kIDWait = 32514,
  kIDCross = 32515,
  kIDUpArrow = 32516,
  kIDSize = 32640,
  kIDIcon = 32641,
  kIDSizeNWSE = 32642,
  kIDSizeNESW = 32643,
  kIDSizeWE = 32644,
  kIDSizeNS = 32645,
  kIDSizeAll = 32646,
  kIDNo = 32648,
  kIDAppStarting = 32650,
};

// The Mac system cursor of a Win32 id; 0 for the arrow; -1 for an id that
// names an application cursor.
int SystemCursorOf(uint16_t id) {
  switch (id) {
    case kIDAppStarting:
    case kIDWait: return watchCursor;
    case kIDCross: return crossCursor;
    case kIDIBeam: return iBeamCursor;
    case kIDSize:
    case kIDSizeAll:
    case kIDSizeNESW:
    case kIDSizeNS:
    case kIDSizeNWSE:
    case kIDSizeWE: return plusCursor;
    case kIDIcon:
    case kIDNo:
    case kIDUpArrow:
    case kIDArrow:
    case 0: return 0;
    default: return -1;
  }
}

}  // namespace

CHCursor::CHCursor() : CHObject(kHandleCursor, CString()) {}

CHCursor::CHCursor(const CWinResourceID& id) : CHObject(kHandleCursor, CString()), mID(id) {
  if (id.IsNumericID()) LoadFromResource(id.GetNumericID());
}

CHCursor::~CHCursor() {
  if (mCursorCurrent == this) {
    InitCursor();
    mCursorCurrent = nullptr;
  }
  DisposeHandle();
}

void CHCursor::DisposeHandle() {
  if (mColourCursor != nullptr) DisposeCCursor(mColourCursor);
  // Black-and-white cursors stay loaded for the whole run and are shared by
  // every cursor object of the same id, so none is released here.
  mColourCursor = nullptr;
  mCursor = nullptr;
}

bool CHCursor::LoadFromResource(unsigned long id) {
  if (mCursorCurrent == this) {
    InitCursor();
    mCursorCurrent = nullptr;
  }
  DisposeHandle();
  const auto low = static_cast<uint16_t>(id);
  const int system = SystemCursorOf(low);
  if (system == 0) return true;
  if (system > 0) {
    mCursor = ::GetCursor(static_cast<int16_t>(system));
    mColour = false;
    return mCursor != nullptr;
  }
  mColourCursor = GetCCursor(static_cast<int16_t>(low));
  mColour = mColourCursor != nullptr;
  if (!mColour) mCursor = ::GetCursor(static_cast<int16_t>(low));
  return HasHandle();
}

void CHCursor::SetCursor(CHCursor* cursor) {
  if (cursor == nullptr) {
    CMouseUtilities::HideCursor();
    mCursorCurrent = nullptr;
    return;
  }
  if (cursor == mCursorCurrent) return;
  InitCursor();
  if (cursor->mColourCursor != nullptr) {
    SetCCursor(cursor->mColourCursor);
  } else if (cursor->mCursor != nullptr) {
    ::SetCursor(*cursor->mCursor);
  }
  mCursorCurrent = cursor;
}
