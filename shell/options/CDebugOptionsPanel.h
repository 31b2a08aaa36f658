// The options dialog's debug tab: ten check boxes bound to the settings of
// full screen, suspension and assertion alerts. Saving it makes the
// running program follow the assertion-alerts box at once.
#pragma once

#include "CRegistryOptionsPanel.h"

class CDebugOptionsPanel : public CRegistryOptionsPanel {
 public:
  CDebugOptionsPanel(OpaqueWindowPtr* window, const CRect& bounds);

  bool SaveSettings() override;
};
