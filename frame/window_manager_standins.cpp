/*
 * Keeps a table of room layouts and the index of the current one, and records the calls that would
 * otherwise act on windows, cursors or menus. Applying a layout only logs the call and changes the
 * index, which mwSetRoomLayout compares with its argument to decide whether a layout just copied
 * in has to be applied.
 */
#include "window_manager_standins.h"

#include <string>

#include "environment.h"
#include "startup_standins.h"

int gMacHideFloaters = 0;

namespace {

constexpr int kNoLayout = 0;
int gCurrentLayout = kNoLayout;
RoomLayout gRoomLayouts[kRoomCount];

}  // namespace

RoomLayout* mwGetRoomLayout(int room) { return room >= 0 && room < kRoomCount ? &gRoomLayouts[room] : nullptr; }

int mwSetRoomLayout(int layout, const RoomLayout* record, int apply) {
  RoomLayout* stored = mwGetRoomLayout(layout);
  if (stored == nullptr || record == nullptr) return 0;
  *stored = *record;
  if (apply != 0 && layout == gCurrentLayout) mwApplyRoomLayout(layout);
  return 1;
}

int mwApplyRoomLayout(int layout) {
  // An index outside the table comes straight back, with nothing recorded and the current layout
  // kept.
  if (layout < 0 || layout >= kRoomCount) return layout;
  standinRecord("mwApplyRoomLayout " + std::to_string(layout) + " " + std::to_string(gMacHideFloaters));
  const int previous = gCurrentLayout;
  gCurrentLayout = layout;
  return previous;
}

int mwGetCurrentLayout() { return gCurrentLayout; }
int mwGetSafe() { return 0; }
int mwGetVisibility(int) { return 0; }
int curSetCursor(HWND, int id) { return standinRecord("curSetCursor " + std::to_string(id)); }
void setRoomSpecificMenu(HMENU, RoomMenuHandler) { standinRecord("setRoomSpecificMenu"); }
void syncWindowMenuChecks() { standinRecord("syncWindowMenuChecks"); }
