// A pane that shows an image scaled into its bounds; it owns the image.
#pragma once

#include "CControl.h"
#include "CGContext.h"

class CImage;

class CImagePane : public CUserPane {
 public:
  // Ownership of the image passes to the pane.
  CImagePane(OpaqueWindowPtr* window, const CRect& bounds, CImage* image);
  ~CImagePane() override;

  // Erases and draws the image through CoreGraphics on the window's port.
  void HandleControlUserPaneDraw(SInt16 part) override;

 private:
  CImage* mImage;
  CGImageRef mCGImage;
};
