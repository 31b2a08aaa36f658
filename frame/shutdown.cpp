// The end of the game: shutdownApp tears down what start-up made, in the
// order start-up's counterparts must go, each step coping with what was
// never made (a start stopped part-way).
#include "CProcessUtilities.h"
#include "Display3D.h"
#include "WinGDIObjects.h"
#include "WinKernel.h"
#include "app_window.h"
#include "book_reader.h"
#include "child_windows.h"
#include "cursors.h"
#include "data_slots.h"
#include "environment.h"
#include "game_list.h"
#include "gui_setup.h"
#include "message_boxes.h"
#include "message_units.h"
#include "rooms.h"
#include "sound.h"
#include "chess_sets.h"
#include "startup_standins.h"
#include "user_profiles.h"
#include "step_trace.h"
#include "win_main.h"

namespace {

constexpr int kBookSlots = 5;

}  // namespace

// Returns the result of closing the instance mutex, the last step. The results of the other steps
// are not used.
int shutdownApp() {
  traced("YieldMask", [] { return CProcessUtilities::YieldMask(0, CProcessUtilities::kYieldMovies); });
  traced("destroyChildWindows", destroyChildWindows);
  traced("DB_Destroy", DB_Destroy);
  traced("destroyAllRoomData", destroyAllRoomData);
  if (bSoundStarted) traced("soundShutdown", soundShutdown);
  // Cleared so that a second call would not shut the sound down again.
  bSoundStarted = false;
  traced("unloadPieceSetSoundSet", unloadPieceSetSoundSet);
  // Without the environment there is no game list to clear.
  if (pAppEnv != nullptr && pAppEnv->gameList != nullptr) traced("clearGameList", clearGameList);
  traced("destroyUserData", destroyUserData);
  traced("freeSets", freeSets);
  for (int slot = 0; slot < kBookSlots; ++slot) {
    // eUnloadBookData takes no slot number and works on the active book, so slots 0 to 4 are made
    // active in turn.
    eSetActiveBookNumber(slot);
    traced("eUnloadBookData", eUnloadBookData);
  }
  traced("UnloadMessageUnits", UnloadMessageUnits);
  traced("unregisterAppWindow", unregisterAppWindow);
  traced("unregisterRoomWindow", unregisterRoomWindow);
  msgboxShutdown();
  traced("curTerminate", curTerminate);
  // The shortcut dialogs select this palette when they paint, so it goes after the steps that take
  // down windows.
  traced("DeleteObject", [] { return DeleteObject(hPalApp); });
  hPalApp = nullptr;
  traced("dataFileFreeAll", dataFileFreeAll);
  traced("shutdownGUI", [] { return shutdownGUI(hInstApp); });
  traced("cdDestroyDriveMap", [] { cdDestroyDriveMap(pCDDriveMap); });
  traced("Display3D::Quit", Display3D::Quit);
  // The game list is reached through the environment, so clearGameList has to run before this.
  traced("terminateAppEnvironment", terminateAppEnvironment);
  traced("CloseHandle", [] { return CloseHandle(hQuorvinSemaphore); });
  hQuorvinSemaphore = nullptr;
  // CloseHandle fails on a null handle, so the function returns 0 when the mutex was never made.
  const BOOL closed = traced("CloseHandle", [] { return CloseHandle(hMutexInstance); });
  hMutexInstance = nullptr;
  return closed;
}
