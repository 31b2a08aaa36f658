/*
 * Counts process attaches so that only the first sets up the control, window and menu libraries,
 * and only the last detach runs the control and menu teardown, with the instance remembered from
 * that first attach.
 */
#include "ccdefaults.h"
#include "cgui.h"
#include "cmenu.h"
#include "cwframe.h"

namespace {

int nClients = 0;
HINSTANCE hInstCGUI = nullptr;

}  // namespace

BOOL WINAPI DllMain_CustomGUI(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (nClients++ == 0) {
      hInstCGUI = instance;
      CustomControlsLibraryInit(instance);
      CustomWindowsLibraryInit(instance);
      cmMenuLibraryInit(instance);
    }
  } else if (reason == DLL_PROCESS_DETACH && nClients > 0) {
    if (--nClients == 0) {
      CustomControlsLibraryTerminate(hInstCGUI);
      cmMenuLibraryDestroy(hInstCGUI);
      hInstCGUI = nullptr;
    }
  }
  return TRUE;
}
