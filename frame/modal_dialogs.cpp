// The game's modal dialogs and boxes: the interface frozen while any runs,
// and the current game's clocks and the room move queue held on request.
// (Kept apart from the window code: the game's records and the Win32 COM
// headers both name a GUID.)
#include <cstring>

#include "app_window.h"
#include "dialog_utilities.h"
#include "game_clock.h"
#include "game_flow.h"
#include "game_list.h"
#include "room_move_queue.h"
#include "app_window.h"
#include "startup_standins.h"

namespace {

int gModalDepth = 0;

tag_GAME* GameOf(const PausedGameClocks& paused) {
  GUID id{};
  std::memcpy(&id, paused.game, sizeof id);
  return getGameFromID(&id);
}

}  // namespace

MoveQueueHold::MoveQueueHold() : wasHeld_(roomMoveQueueHeld()) { roomMoveQueueHold(1); }

void MoveQueueHold::Release() {
  if (!held_) return;
  held_ = false;
  if (!wasHeld_) roomMoveQueueHold(0);
}

ModalInterfaceHold::ModalInterfaceHold() {
  if (gModalDepth++ == 0) enableAppInterface(0);
}

void ModalInterfaceHold::Release() {
  if (!held_) return;
  held_ = false;
  if (--gModalDepth == 0) enableAppInterface(1);
}

int modalDialogDepth() { return gModalDepth; }

PausedGameClocks pauseCurrentGameClocks() {
  tag_GAME* game = getCurrentGame();
  if (game == nullptr || GTCAreClocksStopped(game) || (game->flags & gameflag::kOnline) != 0) return {};
  GTCtimeOutStart(game);
  PausedGameClocks paused{true, {}};
  std::memcpy(paused.game, &game->id, sizeof paused.game);
  return paused;
}

void resumeGameClocks(const PausedGameClocks& paused) {
  if (!paused.paused) return;
  if (tag_GAME* game = GameOf(paused)) GTCtimeOutEnd(game);
}

INT_PTR qvDialogBoxParam(HINSTANCE module, LPCSTR dialogTemplate, HWND parent, DLGPROC procedure, LPARAM lParam,
                         int pauseClocks) {
  const PausedGameClocks paused = pauseClocks != 0 ? pauseCurrentGameClocks() : PausedGameClocks{};
  if (paused.paused) roomMoveQueueHold(1);
  INT_PTR result = 0;
  {
    ModalInterfaceHold interfaceHold;
    result = DialogBoxParamA(module, dialogTemplate, parent, procedure, lParam);
  }
  // The queue this call held is released even when the game went while
  // the dialog was up: a queue left held would stop every later game.
  if (paused.paused) {
    resumeGameClocks(paused);
    roomMoveQueueHold(0);
  }
  return result;
}

