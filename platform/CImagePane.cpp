/*
 * Draws an owned image into a control's bounds, taking its CGImage once at construction and
 * opening a CoreGraphics context on the window's port for each draw.
 */
#include "CImagePane.h"

#include "CCoreGraphicsUtilities.h"
#include "CImage.h"
#include "StSaveQD.h"

CImagePane::CImagePane(OpaqueWindowPtr* window, const CRect& bounds, CImage* image)
    : CUserPane(window, bounds, 2), mImage(image), mCGImage(image != nullptr ? image->GetAsCGImageRef(nullptr) : nullptr) {}

CImagePane::~CImagePane() {
  CCoreGraphicsUtilities::CGImageRelease(mCGImage);
  delete mImage;
}

void CImagePane::HandleControlUserPaneDraw(SInt16) {
  StSaveQDPort savePort(GetWindowRef());
  StSaveQDColours saveColours(nullptr, nullptr);
  GrafPtr port = nullptr;
  GetPort(&port);
  Rect portBounds{};
  GetPortBounds(port, &portBounds);
  EraseRect(&portBounds);
  const CRect bounds = GetControlBounds();
  // QuickDraw measures down from the top and CoreGraphics up from the bottom: in a port 200 high,
  // a control whose bottom is 150 gets y = 50.
  const int portHeight = portBounds.bottom - portBounds.top;
  const CGRect rect = CGRectMake(bounds.left, static_cast<CGFloat>(portHeight - bounds.bottom),
                                 bounds.right - bounds.left, bounds.bottom - bounds.top);
  CGContextRef context = nullptr;
  // Without a context there is nothing to end, and the port stays erased.
  if (CCoreGraphicsUtilities::QDBeginCGContext(port, &context) != noErr) return;
  CCoreGraphicsUtilities::CGContextDrawImage(context, rect, mCGImage);
  CCoreGraphicsUtilities::CGContextFlush(context);
  CCoreGraphicsUtilities::QDEndCGContext(port, &context);
}
