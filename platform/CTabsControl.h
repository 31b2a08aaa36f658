// A tab control whose panes are its sub-views in tab order: choosing a tab
// shows its pane and hides the others.
#pragma once

#include "CControl.h"

struct ControlTabEntry;

class CTabsControl : public CControl {
 public:
  CTabsControl(OpaqueWindowPtr* window, const CRect& bounds, UInt16 size, UInt16 direction, UInt16 numTabs,
               const ControlTabEntry* entries);
  explicit CTabsControl(OpaqueHIObjectRef* object) : CControl(object) {}

  // The clicked tab is selected; the hit goes on to the window.
  OSStatus DoEventControlHit(CCarbonEvent& event) override;
  // On systems up to 10.2 the tabs are laid out again after a resize.
  void HandleSuperResize(const CRect& delta) override;

  // Adds a tab with the title after the last one; the pane, when given, is
  // embedded as the tab's pane.
  void AddTab(const CString& title, CControl* pane, SInt16 iconSuiteID);
  // Selects the tab (tab 1 for 0 or one past the last) and shows its pane.
  OSStatus SelectTab(UInt32 tab);
};
