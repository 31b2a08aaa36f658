// The wrapper of a window's root view: it follows the window's content
// (resize options 27), reports the content's bounds, and in a window
// without compositing erases its bounds when drawn.
//
// It stands on CHIView until the control classes exist; their CControl
// will come between the two.
#pragma once

#include "CHIView.h"

class CRootControl : public CHIView {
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
