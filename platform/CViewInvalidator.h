// A timer task that marks a view as needing display; a one-shot one deletes
// itself after firing.
#pragma once

#include "CTimerTask.h"
#include "HIView.h"

class CViewInvalidator : public CTimerTask {
 public:
  explicit CViewInvalidator(OpaqueControlRef* view) : mView(view) {}
  ~CViewInvalidator() override = default;

  void DoTask() override;

 private:
  OpaqueControlRef* mView;
};
