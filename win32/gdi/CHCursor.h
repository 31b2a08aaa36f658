// CHCursor, the object behind HCURSOR: a Win32 cursor id mapped to a Mac
// system cursor or to the application's cursor resource of that id, and
// the cursor currently shown.
#pragma once

#include "CHObject.h"
#include "CWinResourceID.h"
#include "QDCursors.h"

class CHCursor : public CHObject {
 public:
  // The arrow.
  CHCursor();
  // Loads a numeric id (LoadFromResource); a named one keeps no handle.
  explicit CHCursor(const CWinResourceID& id);
  ~CHCursor() override;

  // Maps the id's low 16 bits: the Win32 wait and start-up cursors to the
  // watch, the cross to the cross-hair, the I-beam to the I-beam, the
  // sizing cursors to the plus; the arrow, icon, no and up-arrow cursors
  // (and 0) to the arrow (no handle, true). Other ids are the application's
  // colour cursor resource of that id, else its black-and-white one.
  // Whether a handle was found.
  bool LoadFromResource(unsigned long id);
  bool HasHandle() const { return mColourCursor != nullptr || mCursor != nullptr; }
  bool IsColour() const { return mColour; }

  // The cursor shown; null when it is hidden or none was set.
  static CHCursor* GetCursor() { return mCursorCurrent; }
  // Null hides the cursor; another cursor than the current one shows the
  // arrow, then its own image when it has one. Setting the current cursor
  // again changes nothing on the screen.
  static void SetCursor(CHCursor* cursor);
  static int GetVisibleCount() { return mCursorVisCount; }

  static CHCursor* mCursorCurrent;
  static int mCursorVisCount;

 private:
  void DisposeHandle();

  CWinResourceID mID;
  CCrsrHandle mColourCursor = nullptr;
  CursHandle mCursor = nullptr;
  bool mColour = true;
};
