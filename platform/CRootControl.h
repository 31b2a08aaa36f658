// The wrapper of a window's root view: it follows the window's content
// (resize options 27), reports the content's bounds, and in a window
// without compositing erases its bounds when drawn.
#pragma once

#include "CControl.h"

class CRootControl : public CControl {
 public:
  explicit CRootControl(OpaqueWindowPtr* window);
  ~CRootControl() override = default;

  virtual void SetWindowRef(OpaqueWindowPtr* window) { mWindow = window; }
  OpaqueWindowPtr* GetWindowRef() const override { return mWindow; }
  // The content's bounds, moved to (0, 0).
  CRect GetControlBounds() const override;
  // Moves nothing: only invalidates the rectangle.
  void SetControlBounds(const CRect& bounds) override;
  CHIView* GetSuperHIView() const override { return nullptr; }
  OSStatus DoEventControlDraw(CCarbonEvent& event) override;

  bool IsCompositing() const { return mCompositing; }

 private:
  bool mCompositing = false;
  OpaqueWindowPtr* mWindow = nullptr;
};
