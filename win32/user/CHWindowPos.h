// The object behind HDWP: window positions deferred until they are applied
// together, in the order they were deferred.
#pragma once

#include <vector>

#include "CHObject.h"
#include "WinWindows.h"

class CHWindowPos : public CHObject {
 public:
  // One request: the window, where it goes in the order, its place and
  // size, and the SetWindowPos flags.
  using WindowPos = WINDOWPOS;

  CHWindowPos() : CHObject(kHandleWindowPositions, CString()) {}

  static CHWindowPos* FromHandle(HDWP positions);
  void DeferPosition(const WindowPos& position) { mPositions.push_back(position); }
  // SetWindowPos for each, screen updates held meanwhile; the list is
  // emptied.
  void ApplyPositions();

 private:
  std::vector<WindowPos> mPositions;
};
