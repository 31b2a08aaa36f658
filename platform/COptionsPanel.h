// The base of every page of a settings dialog: a pane with a title through
// which a host dialog loads the page's settings, shows them in its
// controls, keeps them in step while the user works and saves them.
//
// The host's protocol: adding a panel makes a tab titled GetTextValue()
// with the panel as its pane, then LoadSettings and CopyToControls; each
// hit of a control inside the panel calls CopyFromControls(control, its
// value); OK calls SaveSettings on every panel in the order they were
// added (a panel's true asks the host to relaunch the application);
// Cancel calls nothing.
#pragma once

#include "CControl.h"

class COptionsPanel : public CUserPane {
 public:
  COptionsPanel(OpaqueWindowPtr* window, const CRect& bounds, const CString& title);

  // The title, as the tab's.
  CString GetTextValue() const override { return mTitle; }
  // Hits of the panel's controls go to CopyFromControls, then on.
  OSStatus DoEventControlHit(CCarbonEvent& event) override;

  virtual void LoadSettings() {}
  virtual bool SaveSettings() { return false; }
  virtual void RevertSettings() { LoadSettings(); }
  virtual void DefaultSettings() {}
  virtual bool HaveChanged() { return false; }
  virtual bool AreDefault() { return false; }
  virtual void CopyToControls() {}
  virtual void CopyFromControls(CControl* control, UInt32 value) {
    (void)control;
    (void)value;
  }

 private:
  CString mTitle;
};
