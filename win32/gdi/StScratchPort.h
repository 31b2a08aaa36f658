// A new QuickDraw port, current for the length of a scope: the place where
// a font is selected to be measured, or to lay out text drawn elsewhere.
#pragma once

#include "QuickDraw.h"

class StScratchPort {
 public:
  StScratchPort() : mPort(CreateNewPort()) {
    GetGWorld(&mOldPort, &mOldDevice);
    if (mPort != nullptr) SetGWorld(mPort, nullptr);
  }
  ~StScratchPort() {
    SetGWorld(mOldPort, mOldDevice);
    DisposePort(mPort);
  }
  StScratchPort(const StScratchPort&) = delete;
  StScratchPort& operator=(const StScratchPort&) = delete;
  bool IsReady() const { return mPort != nullptr; }

 private:
  CGrafPtr mPort;
  CGrafPtr mOldPort = nullptr;
  GDHandle mOldDevice = nullptr;
};
