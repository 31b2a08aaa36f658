// Ending a dialog, and the tab walk among a dialog's controls.
#include <algorithm>
#include <vector>

#include "CHWindow.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

HWND Wyndle::StepThroughWindowList(const std::vector<HWND>& list, HWND place, bool backwards) {
  if (list.empty()) return nullptr;
  const auto found = std::find(list.begin(), list.end(), place);
  if (found == list.end()) return backwards ? list.back() : list.front();
  const auto index = static_cast<std::size_t>(found - list.begin());
  if (backwards) return list[index == 0 ? list.size() - 1 : index - 1];
  return list[(index + 1) % list.size()];
}

namespace {

// The dialog's direct children the tab walk may stop at, in child order.
std::vector<HWND> TabStops(const CHWindow& dialog) {
  std::vector<HWND> children;
  for (std::size_t i = 0; i < dialog.GetNumChildren(); ++i) children.push_back(dialog.GetChildByIndex(i)->GetHWND());
  std::vector<HWND> stops;
  for (HWND handle : children) {
    const CHWindow* child = CHWindow::FromHandle(handle);
    if (child == nullptr || (child->GetValue(GWL_STYLE) & WS_TABSTOP) == 0 || !child->IsEnabled() ||
        !child->IsVisible(false)) {
      continue;
    }
    if (SendMessageW(handle, WMX_CANTABSTOP, 0, 0) != 0) stops.push_back(handle);
  }
  return stops;
}

// The group the control belongs to among the dialog's direct children: a
// WS_GROUP child starts a group (and ends the walk once the control has
// been passed); other children join while visible and enabled. Empty when
// the control is not a child.
std::vector<HWND> GroupOf(const CHWindow& dialog, HWND control) {
  std::vector<HWND> group;
  bool passed = false;
  for (std::size_t i = 0; i < dialog.GetNumChildren(); ++i) {
    const CHWindow* child = dialog.GetChildByIndex(i);
    if ((child->GetValue(GWL_STYLE) & WS_GROUP) != 0) {
      if (passed) break;
      group.clear();
      group.push_back(child->GetHWND());
    } else if (child->IsVisible(false) && child->IsEnabled()) {
      group.push_back(child->GetHWND());
    }
    if (child->GetHWND() == control) passed = true;
  }
  if (!passed) group.clear();
  return group;
}

}  // namespace

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const CHWindow* object = CHWindow::FromHandle(dialog);
  if (object == nullptr) return control;
  const std::vector<HWND> group = GroupOf(*object, control);
  if (group.empty()) return control;
  return Wyndle::StepThroughWindowList(group, control, previous != FALSE);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  CHWindow* object = CHWindow::FromHandle(dialog);
  if (object == nullptr) return TRUE;
  if (object->GetValue(GWLX_MODALLOOP) != 0) {
    object->SetValue(GWLX_MODALENDED, 1, false);
    object->SetValue(GWLX_MODALRESULT, result, false);
  } else {
    DestroyWindow(dialog);
  }
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const CHWindow* object = CHWindow::FromHandle(dialog);
  if (object == nullptr) return nullptr;
  const std::vector<HWND> stops = TabStops(*object);
  if (stops.empty()) return control;
  if (control == nullptr) return previous != FALSE ? stops.back() : stops.front();
  return Wyndle::StepThroughWindowList(stops, control, previous != FALSE);
}
