// Stand-ins for what the menu commands call in parts that are not built
// yet: dialogs and windows of other owners. Each records its call in
// standinCalls() (startup_standins.h) as "<name>" or "<name> <number>" and
// answers as a cancelled dialog does (IDCANCEL, 0 or nothing); each goes
// when its owner lands. Owners:
//   the player statistics window ..................... its own window
//   game information ................................. game dialogs
//   the board picture on the clipboard
//   advice, analysis, drills, mentor settings, lessons,
//   curriculum, spoken texts ......................... teaching
//   the kids room's new games ........................ that room
#pragma once

#include "WinTypes.h"

struct tag_GAME;
struct CHESSMOVE;
struct _ROOM;
class ChessBoard;

// Dialogs of other owners.
INT_PTR doGameInfoDialog(tag_GAME* game, int flag);
void clipboardCopyBoardPicture(HWND boardWindow);
void advice(tag_GAME* game, int flag);
INT_PTR analyzeGameDlg();
INT_PTR doDrillResultsDialog(HWND owner);
// Lessons: the open lesson window of the room (null: none), the curriculum.
HWND currentLessonWindow(int room);
void showCurriculum(int show);
void kidsRoomForceCloseChildWindows();
void adviceIVAStop();
void annotationIVAStop();
void blunderIVAStop();
// The rooms' new games from a template the caller keeps.
int kidsGameChange(tag_GAME* templateGame);
