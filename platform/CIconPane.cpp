/*
 * Draws an icon over the erased bounds of a control, holding a reference to it from construction
 * to destruction; with a null icon the draw just erases.
 */
#include "CIconPane.h"

#include "StSaveQD.h"

CIconPane::CIconPane(OpaqueWindowPtr* window, const CRect& bounds, IconRef icon, SInt16 alignment, SInt16 transform)
    : CUserPane(window, bounds, 2), mIcon(icon), mAlignment(alignment), mTransform(transform) {
  if (mIcon != nullptr) AcquireIconRef(mIcon);
}

CIconPane::~CIconPane() {
  // Balances the constructor's AcquireIconRef, under the same null test.
  if (mIcon != nullptr) ReleaseIconRef(mIcon);
}

void CIconPane::HandleControlUserPaneDraw(SInt16) {
  const CRect bounds = GetControlBounds();
  StSaveQDColours saveColours(nullptr, nullptr);
  StSaveQDPort savePort(GetWindowRef());
  EraseRect(&bounds);
  if (mIcon != nullptr) PlotIconRef(&bounds, mAlignment, mTransform, kIconServicesNormalUsageFlag, mIcon);
}
