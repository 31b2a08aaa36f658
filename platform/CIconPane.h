// A pane that shows an icon (retained for the pane's life).
#pragma once

#include "CControl.h"
#include "Icons.h"

class CIconPane : public CUserPane {
 public:
  CIconPane(OpaqueWindowPtr* window, const CRect& bounds, IconRef icon, SInt16 alignment, SInt16 transform);
  ~CIconPane() override;

  // Erases the bounds and plots the icon.
  void HandleControlUserPaneDraw(SInt16 part) override;

 private:
  IconRef mIcon;
  SInt16 mAlignment;
  SInt16 mTransform;
};
