/*
 * Keeps a tabs control and its panes in step: the control's maximum value is the tab count, its
 * current value the chosen tab, and sub-control i is the pane shown for tab i. Clicks and program
 * calls both end in SelectTab.
 */
#include "CTabsControl.h"

#include "CSystemUtilities.h"
#include "CTextUtilities.h"
#include "Controls.h"

CTabsControl::CTabsControl(OpaqueWindowPtr* window, const CRect& bounds, UInt16 size, UInt16 direction,
                           UInt16 numTabs, const ControlTabEntry* entries) {
  ControlRef control = nullptr;
  CreateTabsControl(window, &bounds, size, direction, numTabs, entries, &control);
  SetControlRef(control);
}

void CTabsControl::AddTab(const CString& title, CControl* pane, SInt16 iconSuiteID) {
  const SInt32 tab = GetMaximumValue() + 1;
  // The maximum is raised first so that the new tab exists when its title and icon are set.
  SetMaximumValue(tab);
  ControlTabInfoRec info{};
  info.version = 0;
  info.iconSuiteID = iconSuiteID;
  CTextUtilities::CopyStringToStr255(title, info.name, CTextUtilities::GetDefaultTextEncoding());
  SetControlData(static_cast<short>(tab), kControlTabInfoTag, sizeof info, &info);
  if (pane != nullptr) AddSubControl(pane);
}

OSStatus CTabsControl::SelectTab(UInt32 tab) {
  // Only the low 16 bits count: 0x10000 becomes 0 and, like a number past the last tab, selects
  // tab 1.
  SInt32 chosen = static_cast<UInt16>(tab);
  const SInt32 count = GetMaximumValue();
  if (chosen == 0 || chosen > count) chosen = 1;
  SetCurrentValue(chosen);
  for (SInt32 i = 1; i <= count; ++i) {
    if (CControl* pane = GetSubControl(static_cast<UInt16>(i))) pane->SetVisible(i == chosen);
  }
  return noErr;
}

OSStatus CTabsControl::DoEventControlHit(CCarbonEvent&) {
  SelectTab(static_cast<UInt32>(GetCurrentValue()));
  return eventNotHandledErr;
}

void CTabsControl::HandleSuperResize(const CRect& delta) {
  CControl::HandleSuperResize(delta);
  constexpr unsigned long kLastVersionNeedingLayout = 0x102F;
  if (CSystemUtilities::GetSystemVersion() > kLastVersionNeedingLayout) return;
  CGRect frame = GetFrame();
  // Widening by one and back leaves the frame unchanged but sets it twice, on 10.2.x and earlier.
  frame.size.width += 1;
  SetFrame(frame);
  frame.size.width -= 1;
  SetFrame(frame);
}
