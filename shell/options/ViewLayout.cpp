/*
 * Resizes a control around its title, taking the width from the control's own proposal or, failing
 * that, from the measured text.
 */
#include "ViewLayout.h"

#include "Appearance.h"
#include "CControl.h"
#include "CString.h"

namespace shell {

void FitToBestSize(CControl* control, const CString& title, short extraWidth) {
  CRect bounds = control->GetControlBounds();
  const CRect best = control->GetBestControlBounds();
  short width = static_cast<short>(best.right - best.left);
  const short height = static_cast<short>(bounds.bottom - bounds.top);
  // Best bounds equal to the current ones count as no proposal. If measuring the title then fails
  // too, the control keeps its present width.
  const bool proposed = best.left != bounds.left || best.top != bounds.top || best.right != bounds.right ||
                        best.bottom != bounds.bottom;
  if (!proposed) {
    Point size{0, 0};
    CFStringRef text = title.GetCFString();
    if (text != nullptr && GetThemeTextDimensions(text, kThemeSystemFont, 0, false, &size, nullptr) == noErr) {
      width = static_cast<short>(size.h + extraWidth);
    }
  }
  bounds.ResizeTo(width, height);
  control->SetControlBounds(bounds);
}

}  // namespace shell
