#include "CViewInvalidator.h"

void CViewInvalidator::DoTask() {
  HIViewSetNeedsDisplay(mView, true);  // a view disposed of meanwhile is refused, not touched
  if (!IsRepeating()) delete this;
}
