#include "startup_standins.h"

#include <cstring>
#include <set>

#include "CMacGame.h"
#include "WinClasses.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "main_loop.h"
#include "room_record.h"
#include "user_profile.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

constexpr const char* kAppWindowClass = "QVXK_APP_CLASS";
constexpr UINT kTitleString = 1;
constexpr int kAppWindowWidth = 800;
constexpr int kAppWindowHeight = 600;
constexpr DWORD kAppWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kClosingGame = -1;

std::set<std::string>& RefusedCalls() {
  static std::set<std::string> refused;
  return refused;
}

// Records the call; 1, or 0 when a test asked for it to be refused.
int Record(const std::string& call) {
  standinCalls().push_back(call);
  return RefusedCalls().count(call) != 0 ? 0 : 1;
}

std::string Named(const char* name, const char* text) { return std::string(name) + " " + (text != nullptr ? text : ""); }

std::string Named(const char* name, long long number) { return std::string(name) + " " + std::to_string(number); }

int gSelectedRoom = kNoRoom;
bool gLoginShown = false;

// Until the application window lands: closing asks nothing, stops the game
// loop and ends the pump.
LRESULT CALLBACK PlainAppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      setGameExecution(kClosingGame);
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (window == hWndApp) {
        CMacGame::SetGameWindow(nullptr, false);
        hWndApp = nullptr;
      }
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND: {
      // The application menu's About item asks the game for its about box.
      CMacGame* game = CMacGame::GetMacGame();
      if (game != nullptr && static_cast<long>(wParam & 0xFFFF) == game->GetPropertyNumber(ShellCode("abou"))) {
        game->ShowAboutBox();
        return 0;
      }
      return DefWindowProcA(window, message, wParam, lParam);
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

std::vector<std::string>& standinCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void standinRefuse(const std::string& call) { RefusedCalls().insert(call); }

void standinsReset() {
  standinCalls().clear();
  RefusedCalls().clear();
  gSelectedRoom = kNoRoom;
  gLoginShown = false;
}

// ---------------------------------------------------------------------------
// GUI set-up, cursors, application window, window manager, message boxes

int initGUI() { return Record("initGUI"); }
int shutdownGUI(HINSTANCE) { return Record("shutdownGUI"); }
int curInit() { return Record("curInit"); }
int curTerminate() { return Record("curTerminate"); }

int registerAppWindow() {
  if (Record("registerAppWindow") == 0) return 0;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &PlainAppWindowProc;
  windowClass.hInstance = hInstApp;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = kAppWindowClass;
  return RegisterClassA(&windowClass) != 0 ? 1 : 0;
}

int unregisterAppWindow() {
  Record("unregisterAppWindow");
  return UnregisterClassA(kAppWindowClass, hInstApp) ? 1 : 0;
}

HWND createAppWindow() {
  if (Record("createAppWindow") == 0) return nullptr;
  hWndApp = CreateWindowExA(0, kAppWindowClass, getStringResource(kTitleString), kAppWindowStyle, 0, 0,
                            kAppWindowWidth, kAppWindowHeight, nullptr, nullptr, hInstApp, nullptr);
  if (hWndApp != nullptr) CMacGame::SetGameWindow(Wyndle::GetWindowRef(hWndApp), false);
  return hWndApp;
}

int displayApp(int show) {
  Record(Named("displayApp", show));
  if (hWndApp == nullptr) return 0;
  Wyndle::ShowWindow(hWndApp, show != 0 ? SW_SHOW : SW_HIDE);
  return 1;
}

HWND findAppWindow() {
  Record("findAppWindow");
  return nullptr;
}

int mwInitWindowManagement() { return Record("mwInitWindowManagement"); }
HWND mwGetWindow(int) { return nullptr; }
int mwWindowInfo(int operation, int id, LONG_PTR) { return Record(Named("mwWindowInfo", operation * 100 + id)); }
int mwGetTempHiddenStatus(int) { return 0; }
void mwSetTempHiddenStatus(int room, int hidden) { Record(Named("mwSetTempHiddenStatus", room * 10 + hidden)); }

int mwNotifyWindows(UINT message, WPARAM wParam, LPARAM, int post) {
  return Record("mwNotifyWindows " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                std::to_string(post));
}

int QVMessageBox(const char* text, UINT flags) {
  Record(Named("QVMessageBox", text));
  return MessageBoxA(hWndApp, text, getStringResource(kTitleString), flags);
}

int IsQVOMsgboxMessage(const MSG*) { return 0; }
int enableAppInterface(int enable) { return Record(Named("enableAppInterface", enable)); }

// ---------------------------------------------------------------------------
// Room window, rooms, room switch

int registerRoomWindow() { return Record("registerRoomWindow"); }
int unregisterRoomWindow() { return Record("unregisterRoomWindow"); }
HWND createRoomWindow() {
  Record("createRoomWindow");
  return nullptr;
}
int initRoomData() { return Record("initRoomData"); }
int destroyAllRoomData() { return Record("destroyAllRoomData"); }

int selectRoom(int id) {
  if (Record(Named("selectRoom", id)) == 0) return gSelectedRoom;
  gSelectedRoom = id;
  if (!gLoginShown) {
    gLoginShown = true;
    loginDialog(hWndApp);
  }
  return gSelectedRoom;
}

int roomGetMode() { return gSelectedRoom; }

// ---------------------------------------------------------------------------
// Users and login

int initUserData() {
  if (Record("initUserData") == 0) return 0;
  if (pAppEnv != nullptr && pAppEnv->currentUser == nullptr) pAppEnv->currentUser = new _USER_PROFILE{};
  return 1;
}

int destroyUserData() {
  Record("destroyUserData");
  if (pAppEnv == nullptr) return 0;
  delete pAppEnv->currentUser;
  pAppEnv->currentUser = nullptr;
  return 1;
}

int userExists(const char* name) {
  Record(Named("userExists", name));
  return 0;
}

int createUser(const char* name, const char*, const char*, int, HWND) { return Record(Named("createUser", name)); }

int loginUserFromName(const char* name, HWND) {
  if (Record(Named("loginUserFromName", name)) == 0) return 0;
  _USER_PROFILE profile{};
  std::snprintf(profile.name, sizeof profile.name, "%s", name != nullptr ? name : "");
  envSetCurrentUser(&profile);
  return 1;
}

int loginDialog(HWND) {
  Record("loginDialog");
  if (CMacGame* game = CMacGame::GetMacGame()) game->SetCanQuit(true);
  return 1;
}

// ---------------------------------------------------------------------------
// Splash, sound, navigation bar, benchmark, intro movie

int splashCreate(const char* bitmapName) { return Record(Named("splashCreate", bitmapName)); }
int splashDestroy() { return Record("splashDestroy"); }
int soundInit(int) { return Record("soundInit"); }
int soundShutdown() { return Record("soundShutdown"); }
int registerNavigationWindow() { return Record("registerNavigationWindow"); }
HWND createNavigationWindow() {
  Record("createNavigationWindow");
  return nullptr;
}
int CPUBenchmark(int repetitions, char*) {
  Record(Named("CPUBenchmark", repetitions));
  return 0;
}
int moviePlayIntroMovie(HWND, int) { return Record("moviePlayIntroMovie"); }

// ---------------------------------------------------------------------------
// Tool windows

int mldCreate(HWND, HINSTANCE) {
  Record("mldCreate");
  return 0;
}
int mldDestroy(HWND) { return Record("mldDestroy"); }
int PlayerStatsDlgCreate(const char*) { return Record("PlayerStatsDlgCreate"); }
int PlayerStatsDlgDestroy() { return Record("PlayerStatsDlgDestroy"); }
int capturedCreate(HWND, HINSTANCE) {
  Record("capturedCreate");
  return 0;
}
int capturedDestroy(HWND) { return Record("capturedDestroy"); }
int annotationDlgCreate(void*) { return Record("annotationDlgCreate"); }
int annotationDlgDestroy() { return Record("annotationDlgDestroy"); }
int dbgwinCreateMonitorWindows() { return Record("dbgwinCreateMonitorWindows"); }
int dbgwinDestroyMonitorWindows() { return Record("dbgwinDestroyMonitorWindows"); }
int shortcutDlgCreate(HWND, HINSTANCE) { return Record("shortcutDlgCreate"); }
int shortcutDlgDestroy() { return Record("shortcutDlgDestroy"); }
int coachDlgCreate(HWND, HINSTANCE) { return Record("coachDlgCreate"); }
int coachDlgDestroy() { return Record("coachDlgDestroy"); }
int thinkLinesDlgCreate(HWND, HINSTANCE) {
  Record("thinkLinesDlgCreate");
  return 0;
}
int thinkLinesDlgDestroy(HWND) { return Record("thinkLinesDlgDestroy"); }
int visualThinkingDlgCreate(HWND, HINSTANCE) {
  Record("visualThinkingDlgCreate");
  return 0;
}
int visualThinkingDlgDestroy(HWND) { return Record("visualThinkingDlgDestroy"); }
int curriculumDlgCreate(HWND, HINSTANCE) {
  Record("curriculumDlgCreate");
  return 0;
}
int curriculumDlgDestroy(HWND) { return Record("curriculumDlgDestroy"); }
int mentorLinesCreate(HWND, HINSTANCE) { return Record("mentorLinesCreate"); }
int mentorLinesDestroy(HWND) { return Record("mentorLinesDestroy"); }

// ---------------------------------------------------------------------------
// Chess sets and the board

RECT boardGetBoardRect(ChessBoard*) { return RECT{}; }
HWND boardGetBoardWindow(ChessBoard*) { return nullptr; }
bool boardIsTurned(ChessBoard*) { return false; }
_BOARD_SETTINGS* boardGetSettings(ChessBoard*) { return nullptr; }

// ---------------------------------------------------------------------------
// Game database

int DB_Init(HWND, HINSTANCE) { return Record("DB_Init"); }
int DB_Destroy() { return Record("DB_Destroy"); }

// ---------------------------------------------------------------------------
// Voiced instructions

void* startIVAWithoutHook(int kind, const char* text) {
  Record("startIVAWithoutHook " + std::to_string(kind) + " " + (text != nullptr ? text : ""));
  static int instruction = 0;
  return &instruction;
}

int stopIVAImmediately() {
  Record("stopIVAImmediately");
  return 0;
}

// ---------------------------------------------------------------------------
// Online play

int regInitKeys(const char* company, const char* product) {
  return Record(Named("regInitKeys", (std::string(company) + " " + product).c_str()));
}

int qvoLaunchGSA() { return Record("qvoLaunchGSA"); }

const char* inetroom_GetBrevaneLoginNameFromCommandLine(const char* commandLine) {
  Record("inetroom_GetBrevaneLoginNameFromCommandLine");
  if (commandLine == nullptr) return nullptr;
  if (std::strstr(commandLine, "-server") == nullptr && std::strstr(commandLine, "-client") == nullptr) return nullptr;
  const char* name = std::strstr(commandLine, "playername=");
  return name != nullptr ? name + std::strlen("playername=") : nullptr;
}
