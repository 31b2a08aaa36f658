// The library's window: it holds one reference to a Carbon window, receives
// its events, wraps its root view in a CRootControl and lays the views out
// again when the window's size changes.
//
// Window properties of the library ("CWin", tag) hold pointer-sized values
// here, as the print dialog keeps an address in one; the 32-bit system
// kept 4 bytes.
#pragma once

#include "CCarbonEventHandler.h"
#include "CGGeometry.h"
#include "CRect.h"
#include "CString.h"
#include "MacWindows.h"

class CRootControl;

constexpr std::uint32_t kWindowPropertyCreator = 0x4357696E;  // "CWin"

class CMacWindow : public CCarbonEventHandler {
 public:
  explicit CMacWindow(OpaqueWindowPtr* window);
  CMacWindow(unsigned long windowClass, unsigned long attributes, const CRect& bounds, short themeBrush);
  ~CMacWindow() override;

  OpaqueWindowPtr* GetWindowRef() const { return mWindow; }
  CRootControl* GetRootControl() const { return mRootControl; }
  bool IsSheetOpen() const { return mSheetOpen; }

  CRect GetWindowBounds(unsigned short regionCode) const;
  OSStatus SetWindowBounds(const CRect& bounds, unsigned short regionCode, unsigned long transition);
  OSStatus SetResizeLimits(const CGSize* minimum, const CGSize* maximum);
  OSStatus Reposition(OpaqueWindowPtr* parent, unsigned long method);
  OSStatus SetTitle(const CString& title);
  OSStatus SetVisible(bool visible);
  OSStatus RunModalEventLoop();
  OSStatus QuitModalEventLoop();

  unsigned long GetPropertyInteger(unsigned long tag);
  OSStatus SetPropertyInteger(unsigned long tag, unsigned long value);

  OSStatus DoEventWindowBoundsChanged(CCarbonEvent& event) override;
  OSStatus DoEventWindowSheetOpening(CCarbonEvent& event) override;
  OSStatus DoEventWindowSheetClosing(CCarbonEvent& event) override;

 private:
  void Initialise(short themeBrush);

  OpaqueWindowPtr* mWindow = nullptr;
  CRootControl* mRootControl = nullptr;
  bool mSheetOpen = false;
};
