// The options dialog's first tab: the application's icon, its name and
// version, a second line, two credit lines, and two buttons that open the
// product's web pages. It has no settings.
#pragma once

#include "COptionsPanel.h"

class CPushButton;

class CAboutPanel : public COptionsPanel {
 public:
  CAboutPanel(OpaqueWindowPtr* window, const CRect& bounds);
  void CopyFromControls(CControl* control, UInt32 value) override;

 private:
  // The address of the web-format item, with the product key and the
  // platform's name.
  static CString WebAddress(short formatItem);

  CPushButton* mProductButton = nullptr;  // sub-controls of the group
  CPushButton* mWebButton = nullptr;
};
