// Stand-ins for the steps of start-up, shut-down and the environment whose
// owners are not built yet. Each is named as the game calls it, records
// its call (its name, and its first text or number where that tells calls
// apart) and answers success; each goes when its owner lands. Owners:
//   GUI set-up, cursors, application window, window manager, message boxes
//                                                    ........ application window
//   room window, rooms, room switch ................ room framework
//   users, login ................................... users and login
//   splash, sound, navigation bar, benchmark, intro movie, shortcut dialog
//                                                    ........ navigation and splash
//   tool windows ................................... their own windows
//   sets, piece-set sounds, the 3D device, the board  board display
//   game database .................................. database
//   online play .................................... online play
//   voiced instructions ............................ teaching
//
// Until the application window lands, the application window is a plain
// window that closes without asking, and game message boxes are the Win32
// message box. Until the login dialog lands, quitting is allowed once the
// first room is selected.
#pragma once

#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinResources.h"
#include "WinTypes.h"

struct _BOARD_SETTINGS;
class ChessBoard;

// The calls the stand-ins recorded, oldest first.
std::vector<std::string>& standinCalls();
// The stand-in call recorded as `call` ("dataFileInit faces", "initUserData"
// ...) answers failure from now on; standinsReset forgets the calls and
// makes every stand-in answer success again.
void standinRefuse(const std::string& call);
void standinsReset();

// GUI set-up, cursors, the application window, the window manager and the
// game message boxes.
int initGUI();
int shutdownGUI(HINSTANCE module);
int curInit();
int curTerminate();
int registerAppWindow();
int unregisterAppWindow();
// The plain application window (800 x 600, titled string 1), hidden, made
// the shell's game window; null when it cannot be made.
HWND createAppWindow();
// Shows (non-zero) or hides the application window.
int displayApp(int show);
// The running copy's application window; always null.
HWND findAppWindow();
int mwInitWindowManagement();
// No tool window is managed yet: null.
HWND mwGetWindow(int id);
int mwWindowInfo(int operation, int id, LONG_PTR value);
int mwGetTempHiddenStatus(int room);
void mwSetTempHiddenStatus(int room, int hidden);
int mwNotifyWindows(UINT message, WPARAM wParam, LPARAM lParam, int post);
// The Win32 message box on the application window, titled string 1.
int QVMessageBox(const char* text, UINT flags);
// No modeless game message box exists yet: 0.
int IsQVOMsgboxMessage(const MSG* msg);
int enableAppInterface(int enable);

// The room window, the rooms and the room switch.
int registerRoomWindow();
int unregisterRoomWindow();
HWND createRoomWindow();
int initRoomData();
int destroyAllRoomData();
// Records the room selected; the first selection runs the login.
int selectRoom(int id);
// The room last selected; 9999 before the first.
int roomGetMode();

// Users and the login.
int initUserData();
int destroyUserData();
int userExists(const char* name);
int createUser(const char* name, const char* password, const char* picture, int rating, HWND owner);
int loginUserFromName(const char* name, HWND owner);
// Logs nobody in, but allows quitting from now on, as the login dialog does
// when it closes; 1.
int loginDialog(HWND owner);

// Splash window, sound, navigation bar, CPU benchmark, intro movie.
int splashCreate(const char* bitmapName);
int splashDestroy();
int soundInit(int flag);
int soundShutdown();
int registerNavigationWindow();
HWND createNavigationWindow();
int CPUBenchmark(int repetitions, char* text);
int moviePlayIntroMovie(HWND window, int flag);

// The tool windows.
int mldCreate(HWND parent, HINSTANCE module);
int mldDestroy(HWND window);
int PlayerStatsDlgCreate(const char* userName);
int PlayerStatsDlgDestroy();
int capturedCreate(HWND parent, HINSTANCE module);
int capturedDestroy(HWND window);
int annotationDlgCreate(void* info);
int annotationDlgDestroy();
int dbgwinCreateMonitorWindows();
int dbgwinDestroyMonitorWindows();
int shortcutDlgCreate(HWND parent, HINSTANCE module);
int shortcutDlgDestroy();
int coachDlgCreate(HWND parent, HINSTANCE module);
int coachDlgDestroy();
int thinkLinesDlgCreate(HWND parent, HINSTANCE module);
int thinkLinesDlgDestroy(HWND window);
int visualThinkingDlgCreate(HWND parent, HINSTANCE module);
int visualThinkingDlgDestroy(HWND window);
int curriculumDlgCreate(HWND parent, HINSTANCE module);
int curriculumDlgDestroy(HWND window);
int mentorLinesCreate(HWND parent, HINSTANCE module);
int mentorLinesDestroy(HWND window);

// The board (ChessBoard::GetBoardRect, GetBoardWindow and the turned flag
// of GetSettings).
RECT boardGetBoardRect(ChessBoard* board);
HWND boardGetBoardWindow(ChessBoard* board);
bool boardIsTurned(ChessBoard* board);
// The board's settings; null until the board display lands.
_BOARD_SETTINGS* boardGetSettings(ChessBoard* board);

// The game database.
int DB_Init(HWND window, HINSTANCE module);
int DB_Destroy();

// The voiced-instruction player: records what it would speak.
// "startIVAWithoutHook <kind> <text>"; a handle that is not null.
void* startIVAWithoutHook(int kind, const char* text);
// "stopIVAImmediately"; 0 (none was running).
int stopIVAImmediately();

// Online play.
int regInitKeys(const char* company, const char* product);
int qvoLaunchGSA();
// The text after "playername=" when the command line holds "-server" or
// "-client"; null otherwise.
const char* inetroom_GetBrevaneLoginNameFromCommandLine(const char* commandLine);
