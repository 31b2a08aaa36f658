/*
 * Answers the calls the menu commands make without opening a window: nearly every function writes
 * its name, and its number where it has one, through standinRecord. Dialog functions then return
 * IDCANCEL, so their callers go the way of a cancelled dialog.
 */
#include "menu_standins.h"

#include <string>

#include "WinDialogs.h"
#include "game_and_player_records.h"
#include "rooms.h"
#include "startup_standins.h"

namespace {

void Record(const char* name) { standinRecord(name); }
void Record(const char* name, long long number) { standinRecord(std::string(name) + " " + std::to_string(number)); }

}  // namespace

INT_PTR doGameInfoDialog(tag_GAME*, int flag) {
  Record("doGameInfoDialog", flag);
  return IDCANCEL;
}
void clipboardCopyBoardPicture(HWND) { Record("clipboardCopyBoardPicture"); }
void advice(tag_GAME*, int flag) { Record("advice", flag); }
INT_PTR analyzeGameDlg() {
  Record("analyzeGameDlg");
  return IDCANCEL;
}
INT_PTR doDrillResultsDialog(HWND) {
  Record("doDrillResultsDialog");
  return IDCANCEL;
}
HWND currentLessonWindow(int) { return nullptr; }
void showCurriculum(int show) { Record("showCurriculum", show); }
void kidsRoomForceCloseChildWindows() { Record("kidsRoomForceCloseChildWindows"); }
void adviceIVAStop() { Record("adviceIVAStop"); }
void annotationIVAStop() { Record("annotationIVAStop"); }
void blunderIVAStop() { Record("blunderIVAStop"); }
// The template is read for both players' names, so it must not be null; the answer 1 differs from
// the cancelled dialogs.
int kidsGameChange(tag_GAME* templateGame) {
  standinRecord(std::string("kidsGameChange ") + templateGame->white.name + " - " + templateGame->black.name);
  return 1;
}
