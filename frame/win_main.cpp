#include "win_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CGameRanger.h"
#include "CMacGame.h"
#include "CProcessUtilities.h"
#include "CQuorvinGame.h"
#include "CString.h"
#include "DirectSound.h"
#include "Display3D.h"
#include "QuickDraw.h"
#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinFixedAnswers.h"
#include "WinGDIObjects.h"
#include "WinInput.h"
#include "WinKernel.h"
#include "WinProfile.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "app_window.h"
#include "book_reader.h"
#include "child_windows.h"
#include "cursors.h"
#include "data_slots.h"
#include "environment.h"
#include "frame_services.h"
#include "game_files.h"
#include "game_memory.h"
#include "game_time.h"
#include "gui_setup.h"
#include "main_loop.h"
#include "intro_movies.h"
#include "navigation_bar.h"
#include "message_boxes.h"
#include "message_units.h"
#include "nla_globals.h"
#include "pal.h"
#include "registry_keys.h"
#include "chess_sets.h"
#include "rooms.h"
#include "splash_window.h"
#include "sound.h"
#include "startup_standins.h"
#include "user_profiles.h"
#include "step_trace.h"
#include "task_lists.h"
#include "teaching_services.h"
#include "win32_helpers.h"
#include "window_manager.h"

HINSTANCE hInstApp = nullptr;
HWND hWndApp = nullptr;
HANDLE hMutexInstance = nullptr;
HANDLE hQuorvinSemaphore = nullptr;
HPALETTE hPalApp = nullptr;
HWND hWndVideoMessage = nullptr;
bool bSoundStarted = false;

namespace {

// String resources of start-up.
namespace startstring {
constexpr UINT kTitle = 1;
constexpr UINT kDisplaySettingsCommand = 94;
constexpr UINT kAlreadyRunning = 99;
constexpr UINT kDataMissing = 314;
constexpr UINT kBookMissing = 316;
constexpr UINT kSoundFailed = 317;
constexpr UINT kSoundOff = 1405;
}  // namespace startstring

constexpr const char* kMutexName = "QUORVIN_MUTEX";
constexpr const char* kSemaphoreName = "QUORVIN_SEMAPHORE";
constexpr const char* kSplashBitmap = "SPLASH";
constexpr const char* kIniFileName = "fr_qv.ini";
constexpr const char* kDefaultMessageUnit = "ENGMESS";
constexpr const char* kDefaultMentorBook = "mentorfrench.obk";
constexpr UINT kSoundFailureFlags = 0x50030;
constexpr UINT kStartFailureFlags = 0x51030;
constexpr int kRestoreShowCode = 9;
constexpr int kPaletteEntries = 256;
constexpr int kPaintWaitTests = 2000;
constexpr int kOnlineRoom = 7;
constexpr int kLobby = 0;
constexpr int kLastRoom = 7;
constexpr int kNewUserRating = 1500;
constexpr std::size_t kUserNameSize = 32;
constexpr std::size_t kMessageUnitNameSize = 20;
constexpr WORD kVideoMessageDialog = 162;
constexpr int kVideoSettingsButton = 1;
constexpr int kVideoQuitButton = 8;
constexpr UINT kShowNormal = 5;

// The optional archives: slot and name (none for the slots the data set
// names itself).
struct OptionalArchive {
  int slot;
  const char* name;
};
constexpr OptionalArchive kOptionalArchives[] = {{5, "fr_moves"}, {2, "fr_tutorial"}, {3, "fr_kvaudio"},
                                                 {4, "fr_nla"},   {8, nullptr},       {9, nullptr},
                                                 {10, nullptr},   {11, "NewBase.dat"}};

// A copy of string resource id (the loaders share their buffers).
std::string Text(UINT id) { return getStringResource(id); }

// A start-up failure: the string in a game message box; 0.
int Refuse(UINT id, UINT flags) {
  // The splash goes first, so that nothing covers the message.
  splashDestroy();
  std::fprintf(stderr, "Quorvin: %s\n", CString(Text(id).c_str()).GetUTF8());
  QVMessageBox(Text(id).c_str(), flags);
  return 0;
}

std::string ApplicationIni() { return envGetQuorvinProfile(); }

// A user name as the login takes it: the text before the first blank, at
// most 31 characters.
std::string UserName(const char* text) {
  std::string name(text, std::strcspn(text, " "));
  if (name.size() >= kUserNameSize) name.resize(kUserNameSize - 1);
  return name;
}

void LogIn(const std::string& name) {
  if (traced("userExists", [&] { return userExists(name.c_str()); }) == 0) {
    traced("createUser", [&] { return createUser(name.c_str(), nullptr, nullptr, kNewUserRating, hWndApp); });
  }
  traced("loginUserFromName", [&] { return loginUserFromName(name.c_str(), hWndApp); });
}

// [debug] auto_login_user: "TestUser" when the key is missing, empty when
// it is there without a value (the profile calls answer both with the
// default, so the key's presence is asked of the section's key list).
std::string AutoLoginUser(const std::string& ini) {
  char user[kUserNameSize] = "";
  GetPrivateProfileStringA("debug", "auto_login_user", "", user, sizeof user, ini.c_str());
  if (user[0] != '\0') return user;
  char keys[4096] = "";
  const DWORD length = GetPrivateProfileStringA("debug", nullptr, "", keys, sizeof keys, ini.c_str());
  for (const char* key = keys; key < keys + length && *key != '\0'; key += std::strlen(key) + 1) {
    if (lstrcmpiA(key, "auto_login_user") == 0) return {};
  }
  return "TestUser";
}

// The room [debug] auto_room_select names; the lobby for a number that
// names no room.
int FirstRoom(const std::string& ini) {
  const auto room = static_cast<int>(GetPrivateProfileIntA("debug", "auto_room_select", kLobby, ini.c_str()));
  if (room >= kLobby && room <= kLastRoom) return room;
  std::fprintf(stderr, "Quorvin: [debug] auto_room_select=%d names no room; the lobby is shown.\n", room);
  return kLobby;
}

// Step 11: the command line's online user, or the [debug] auto-login user,
// and the first room.
void LogInAndSelectFirstRoom(const char* onlineName) {
  if (onlineName != nullptr) {
    // An empty name logs nobody in, as an empty auto-login name does.
    if (const std::string name = UserName(onlineName); !name.empty()) LogIn(name);
    traced("selectRoom", [] { return selectRoom(kOnlineRoom); });
    return;
  }
  const std::string ini = ApplicationIni();
  if (GetPrivateProfileIntA("debug", "auto_login", 0, ini.c_str()) != 0) {
    const std::string user = AutoLoginUser(ini);
    if (!user.empty()) LogIn(UserName(user.c_str()));
  }
  const int room = FirstRoom(ini);
  traced("selectRoom", [room] { return selectRoom(room); });
}

// Step 6: the 3D switches of the command line, then the 3D device unless
// the application ini turns it off.
void ChooseThreeD(const char* commandLine) {
  const std::string ini = ApplicationIni();
  if (std::strstr(commandLine, "-disable3D") != nullptr) {
    WritePrivateProfileStringA("settings", "Disable3D", "1", ini.c_str());
  } else if (std::strstr(commandLine, "-enable3D") != nullptr) {
    WritePrivateProfileStringA("settings", "Disable3D", "0", ini.c_str());
  }
  if (GetPrivateProfileIntA("settings", "Disable3D", 0, ini.c_str()) == 0) {
    traced("Display3D::Init", [] { return Display3D::Init(); });
  }
}

// Step 8: the intro movie, unless an online login or a matchmaking game
// starts the program or the application ini turns it off.
void PlayIntroMovie(bool onlineLogin) {
  CGameRanger* matchmaking = CMacGame::GetGameRanger();
  const bool matchmade = matchmaking != nullptr && matchmaking->IsHostOrClient();
  if (onlineLogin || matchmade || GetPrivateProfileIntA("settings", "IntroMovie", 1, ApplicationIni().c_str()) == 0) {
    return;
  }
  traced("moviePlayIntroMovie", [] { return moviePlayIntroMovie(hWndApp, 0); });
}

// Step 13: the message that followed WM_QUIT, if one waits, then the
// application window and everything else. That message's wParam.
int EndAfterThePump() {
  MSG msg{};
  if (traced("PeekMessageA", [&] { return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); }) &&
      msg.message != WM_QUIT) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (IsWindow(hWndApp)) traced("DestroyWindow", [] { return DestroyWindow(hWndApp); });
  hWndApp = nullptr;
  // A current port for the tear-down, once no window has one.
  const CGrafPtr port = traced("CreateNewPort", CreateNewPort);
  shutdownApp();
  DisposePort(port);
  traced("taskListDestroy", [] { return taskListDestroy(0); });
  traced("taskListDestroy", [] { return taskListDestroy(1); });
  // The result is the process's exit status: a quit's code, never the
  // word of whatever else was waiting (a timer's number, say).
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

// The active window is shown and painted: what the palette waits for.
bool ActiveWindowPainted() {
  const HWND active = GetActiveWindow();
  return active == nullptr || (Wyndle::IsWindowVisible(active) && !GetUpdateRect(active, nullptr, FALSE));
}

bool LoadsMessageUnit(const std::string& dataIni) {
  char unit[kMessageUnitNameSize] = "";
  GetPrivateProfileStringA("language", "NLA", kDefaultMessageUnit, unit, sizeof unit, dataIni.c_str());
  if (traced("LoadMessageUnit", [&] { return LoadMessageUnit(unit); }) == 0) return false;
  traced("SetMessageUnit", [&] { SetMessageUnit(unit); });
  return true;
}

bool LoadsMentorBook(const std::string& dataIni) {
  traced("eInitializeNLAGlobals", eInitializeNLAGlobals);
  traced("eSetActiveBookNumber", [] { return eSetActiveBookNumber(0); });
  char book[MAX_PATH] = "";
  GetPrivateProfileStringA("engine", "book", kDefaultMentorBook, book, sizeof book, dataIni.c_str());
  // The chess library reads this machine's paths.
  const std::string path = gameHostPath(std::string(envGetOpeningBooksPath()) + "\\" + book);
  if (traced("eLoadBookData", [&] { return eLoadBookData(path.c_str()); }) != 0) return true;
  std::fprintf(stderr, "Quorvin: the mentor's opening book %s cannot be read.\n", path.c_str());
  return false;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int) {
  const StepTraceScope trace;
  installFrameServices();
  const char* arguments = commandLine != nullptr ? commandLine : "";
  if (traced("initCheck16BitVideo", initCheck16BitVideo) == 0) {
    Show16BitVideoMessage(nullptr);
    return 0;
  }
  hInstApp = instance;
  traced("splashCreate", [] { return splashCreate(kSplashBitmap); });
  traced("timeInitGameTime", timeInitGameTime);
  if (traced("initApp", [&] { return initApp(instance, previous); }) == 0) {
    splashDestroy();
    return 0;
  }
  traced("createAppWindow", createAppWindow);
  traced("centerWindowInParent", [] { centerWindowInParent(hWndApp, GetDesktopWindow()); });
  if (traced("initAppData", initAppData) == 0) {
    // The window goes before its class, as at the end of a run.
    if (IsWindow(hWndApp)) DestroyWindow(hWndApp);
    hWndApp = nullptr;
    splashDestroy();
    shutdownApp();
    return kStartFailed;
  }
  ChooseThreeD(arguments);
  if (std::strstr(arguments, "-brevnetstart") != nullptr) {
    splashDestroy();
    traced("qvoLaunchGSA", qvoLaunchGSA);
    return 0;
  }
  const char* online = traced("inetroom_GetBrevaneLoginNameFromCommandLine",
                              [] { return inetroom_GetBrevaneLoginNameFromCommandLine(GetCommandLineA()); });
  const std::string onlineName = online != nullptr ? online : "";
  PlayIntroMovie(online != nullptr);
  traced("taskListCreate", [] { return taskListCreate(0, 0); });
  traced("taskListCreate", [] { return taskListCreate(1, 0); });
  traced("createRoomWindow", createRoomWindow);
  traced("createNavigationWindow", createNavigationWindow);
  traced("CreateStatusWindowA", [] { return CQuorvinGame::CreateStatusWindowA(); });
  traced("createChildWindows", createChildWindows);
  traced("DB_Init", [] { return DB_Init(hWndApp, hInstApp); });
  LogInAndSelectFirstRoom(online != nullptr ? onlineName.c_str() : nullptr);
  traced("splashDestroy", splashDestroy);
  traced("displayApp", [] { return displayApp(1); });
  traced("mainExecutionLoop", mainExecutionLoop);
  return EndAfterThePump();
}

int initApp(HINSTANCE, HINSTANCE) {
  if (traced("initInstance", initInstance) == 0) return 0;
  traced("ImmDisableIME", [] { return ImmDisableIME(static_cast<DWORD>(-1)); });
  traced("initPalette", initPalette);
  traced("curInit", curInit);
  if (traced("registerAppWindow", registerAppWindow) != 0 &&
      traced("registerRoomWindow", registerRoomWindow) != 0) {
    traced("registerNavigationWindow", registerNavigationWindow);
  }
  traced("srand", [] { std::srand(timeGetTime()); });
  traced("mwInitWindowManagement", mwInitWindowManagement);
  traced("initGUI", initGUI);
  return 1;
}

int initInstance() {
  hMutexInstance = CreateMutexA(nullptr, FALSE, kMutexName);
  if (hMutexInstance != nullptr) {
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(hMutexInstance);
      hMutexInstance = nullptr;
      if (const HWND running = findAppWindow(); running != nullptr) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(running, &placement);
        placement.showCmd = kRestoreShowCode;
        SetWindowPlacement(running, &placement);
        SetForegroundWindow(running);
      } else {
        const std::string title = Text(startstring::kTitle);
        MessageBoxA(nullptr, Text(startstring::kAlreadyRunning).c_str(), title.c_str(), MB_OK);
      }
      return 0;
    }
    hQuorvinSemaphore = CreateSemaphoreA(nullptr, 0, 1, kSemaphoreName);
    if (hQuorvinSemaphore != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  }
  regInitKeys("Brevane", "Quorvin");
  return 1;
}

int initCheck16BitVideo() { return 1; }

int initPalette() {
  RGBQUAD* table = palCopySystemPalette(kPaletteEntries);
  if (table == nullptr) return 0;
  const HGLOBAL resource = memResourceLoad(hInstApp, "PAL", RT_BITMAP);
  if (const auto* colours = static_cast<const BITMAPINFOHEADER*>(memResourceLock(resource)); colours != nullptr) {
    palColorsFromDIB(colours, table, kGamePaletteFirst, kGamePaletteLast);
  }
  FreeResource(resource);
  hPalApp = palCreateCustomPalette(table, kGamePaletteFirst, kGamePaletteLast);
  memFree_rel(table);
  // The splash window, on its own thread, gets a turn to show itself; its
  // painting is waited for, a millisecond a test, two seconds at most.
  // Without an active window there is nothing to wait for.
  Wyndle::Sleep(0);
  for (int test = 0; test < kPaintWaitTests && !ActiveWindowPainted(); ++test) Wyndle::Sleep(1);
  return 1;
}

int initAppData() {
  traced("CoCreateInstance", [] {
    void* sound = nullptr;
    const HRESULT result = CoCreateInstance(CLSID{}, nullptr, 0, IID_IDirectSound, &sound);
    if (sound != nullptr) static_cast<Wyndle::IUnknown*>(sound)->Release();
    return result;
  });
  if (traced("envNoSound", envNoSound) != 0) {
    QVMessageBox(Text(startstring::kSoundOff).c_str(), 0);
  } else if (traced("soundInit", [] { return soundInit(1); }) == 0) {
    return Refuse(startstring::kSoundFailed, kSoundFailureFlags);
  } else {
    bSoundStarted = true;
  }
  traced("dataFileFreeAll", dataFileFreeAll);
  traced("cdCreateDriveMap", [] { return cdCreateDriveMap() != nullptr; });
  if (traced("initAppEnvironment", initAppEnvironment) == 0 ||
      traced("initUserData", initUserData) == 0 ||
      traced("initRoomData", initRoomData) == 0 ||
      traced("dataFileInit", [] { return dataFileInit("faces", 1, 1); }) == 0 ||
      traced("dataFileInit", [] { return dataFileInit("fr_qvsets", 0, 1); }) == 0 ||
      traced("initLoadSets", initLoadSets) == 0) {
    return Refuse(startstring::kDataMissing, kStartFailureFlags);
  }
  for (const OptionalArchive& archive : kOptionalArchives) {
    traced("dataFileInit", [&] { return dataFileInit(archive.name, archive.slot, 0); });
  }
  if (traced("resLibraryInit", [] { return resLibraryInit("QV256FR.dll", 7); }) == 0) {
    return Refuse(startstring::kDataMissing, kStartFailureFlags);
  }
  const std::string dataIni = std::string(envGetExePath()) + "\\" + kIniFileName;
  if (!LoadsMessageUnit(dataIni)) return Refuse(startstring::kDataMissing, kStartFailureFlags);
  if (!LoadsMentorBook(dataIni)) return Refuse(startstring::kBookMissing, kStartFailureFlags);
  return 1;
}

void Show16BitVideoMessage(HWND parent) {
  if (hWndVideoMessage != nullptr) return;
  hWndVideoMessage =
      CreateDialogParamA(hInstApp, MAKEINTRESOURCE(kVideoMessageDialog), parent, &VideoMessageDlgProc, 0);
  if (parent != nullptr || hWndVideoMessage == nullptr) return;
  MSG msg{};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageA(hWndVideoMessage, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  hWndVideoMessage = nullptr;
}

void Hide16BitVideoMessage() {
  if (hWndVideoMessage != nullptr) DestroyWindow(hWndVideoMessage);
  hWndVideoMessage = nullptr;
}

INT_PTR CALLBACK VideoMessageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return 1;
  if (message != WM_COMMAND) return 0;
  if (LOWORD(wParam) == kVideoSettingsButton) {
    char windows[MAX_PATH] = "";
    char system[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    GetSystemDirectoryA(system, sizeof system);
    const std::string command = formatText(Text(startstring::kDisplaySettingsCommand), {windows, system});
    WinExec(command.c_str(), kShowNormal);
  } else if (LOWORD(wParam) == kVideoQuitButton) {
    PostQuitMessage(0);
    EndDialog(dialog, 0);
  }
  return 0;
}
