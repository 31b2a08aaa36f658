/*
 * Registers the window classes of the custom controls when the library is set up and removes them
 * when it is torn down. CustomControlsLibraryInit walks the kControlClassNames table and hands
 * each name either to the control's own registrar or to a plain class with the default window
 * procedure. CustomControlsLibraryTerminate walks the same table to unregister, then detaches the
 * control data of the process. Both set hInstDll, which MakeDefaults takes as its first image
 * module, so Init has to come before ccInit.
 */
#include <cstring>

#include "WinWindowCalls.h"
#include "anim_button.h"
#include "bmp_button.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "color_text.h"
#include "combo_box.h"
#include "tab_control.h"
#include "trackbar.h"
#include "list_box.h"
#include "list_view.h"
#include "scroll_bars.h"
#include "skinned_edit.h"
#include "spin_list.h"
#include "tree_view.h"
#include "spin_edit.h"
#include "splitter.h"

HINSTANCE hInstDll = nullptr;

namespace {

constexpr UINT kControlClassStyle = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
// Room for a control's state record: its words are read and written by
// getWindowLongOffset and setWindowLongOffset.
constexpr int kControlExtraBytes = 32;

// The class under its name with the library's instance. A control class
// answers with the default window procedure until its own procedure is
// installed by the control's registrar.
ATOM RegisterControlClass(HINSTANCE instance, const char* name) {
  WNDCLASSEXA record{};
  record.cbSize = sizeof record;
  record.style = kControlClassStyle;
  record.lpfnWndProc = DefWindowProcA;
  record.cbWndExtra = kControlExtraBytes;
  record.hInstance = instance;
  record.lpszClassName = name;
  return RegisterClassExA(&record);
}

}  // namespace

// The table decides which classes exist: a name without a branch here still gets a class through
// RegisterControlClass, so a control with its own procedure needs both a table entry and a branch.
ATOM CustomControlsLibraryInit(HINSTANCE instance) {
  hInstDll = instance;
  ATOM last = 0;
  for (const char* name : kControlClassNames) {
    if (std::strcmp(name, "CGUIBMPButton") == 0) last = RegisterButton(instance);
    else if (std::strcmp(name, "CGUIHotButton") == 0) last = RegisterHotButton(instance);
    else if (std::strcmp(name, "CGUIScrollBar") == 0) last = RegisterScroll(instance);
    else if (std::strcmp(name, "CGUIStatic") == 0) last = RegisterStatic(instance);
    else if (std::strcmp(name, "CGUIEdit") == 0) last = RegisterEditBox(instance);
    else if (std::strcmp(name, "CGUIListWnd") == 0) last = RegisterListWnd(instance);
    else if (std::strcmp(name, "CGUIColorText") == 0) last = RegisterColorText(instance);
    else if (std::strcmp(name, "CGUIListViewWnd") == 0) last = RegisterLVWnd(instance);
    else if (std::strcmp(name, "CGUIComboBox") == 0) last = RegisterComboBox(instance);
    else if (std::strcmp(name, "CGUITabWnd") == 0) last = RegisterTabWnd(instance);
    else if (std::strcmp(name, "CGUITrackbar") == 0) last = RegisterTrackbar(instance);
    else if (std::strcmp(name, "CGUITreeViewWnd") == 0) last = RegisterTVWnd(instance);
    else if (std::strcmp(name, "CGUISpinEdit") == 0) last = RegisterSpinEdit(instance);
    else if (std::strcmp(name, "CGUISplitter") == 0) last = RegisterSplitter(instance);
    else if (std::strcmp(name, "AnimButton") == 0) last = RegisterAnimButton(instance);
    else if (std::strcmp(name, kSpinListClassName) == 0) last = RegisterSpinList(instance);
    else last = RegisterControlClass(instance, name);
  }
  // The atom is that of the last name in the table; each pass overwrites the result of the one
  // before.
  return last;
}

int CustomControlsLibraryTerminate(HINSTANCE instance) {
  // Every class goes, so that a later first attach registers them afresh.
  UnRegisterColorText(instance);
  UnRegisterSplitter(instance);
  UnRegisterAnimButton(instance);
  // UnregisterClassA just returns zero for a name that is no longer registered, so a class already
  // removed above does no harm here.
  for (const char* name : kControlClassNames) UnregisterClassA(name, instance);
  UnRegisterEditBox(instance);
  int detached = 0;
  // Detaching is tried only when there is a control data block; without one the result stays 0.
  if (cguiDataFromProcessId(nullptr, kCguiControlData) != nullptr) {
    detached = cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
  }
  hInstDll = nullptr;
  return detached;
}
