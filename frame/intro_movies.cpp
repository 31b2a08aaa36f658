#include "intro_movies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "CMacFilePath.h"
#include "CQuickTimeUtilities.h"
#include "MacWindows.h"
#include "QDCursors.h"
#include "QuickDraw.h"
#include "WinFiles.h"
#include "WinInput.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "cursors.h"
#include "data_slots.h"
#include "environment.h"
#include "splash_window.h"
#include "startup_standins.h"
#include "sound.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {

constexpr const char* kIntroMovies[] = {"quillon.mov", "qvxk.mov"};
constexpr const char* kPlayerProgram = "QvMovie.exe";
constexpr int kKidsIntroMode = 2;
constexpr DWORD kStartupInfoSize = 68;
// Room for the switches around a path of MAX_PATH characters.
constexpr std::size_t kCommandLineSize = 2 * MAX_PATH + 64;

bool gCursorShown = false;

constexpr UINT kLastKeyMessage = 0x0109;
constexpr UINT kLastNonClientButtonMessage = 0x00A9;

bool ControlHeld() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

std::string Lowered(const char* text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

std::string InDataFolder(const char* name) {
  const char* folder = envGetExePath();
  return std::string(folder != nullptr ? folder : "") + "\\" + name;
}

// The player's command line: two blanks, /u /u /c /a, the mode, the file
// and, for a movie file, /q.
void BuildCommandLine(char* line, const char* path, int mode) {
  std::strcpy(line, "  ");
  for (char letter : {'u', 'u', 'c', 'a'}) movieAddParam(line, letter, nullptr, nullptr);
  movieAddParam(line, 's', &mode, nullptr);
  const std::string quoted = std::string("\"") + path + "\"";
  movieAddParam(line, 'f', nullptr, quoted.c_str());
  if (Lowered(path).find(".mov") != std::string::npos) movieAddParam(line, 'q', nullptr, nullptr);
}

}  // namespace

// Whether a key or a mouse button went down since the last look, even if
// it came up again before it (a quick click or tap between two looks):
// such input waits in the queue as Win32 messages. The keyboard's and the
// mouse's messages are taken off the queue, so that what ended the movie
// does nothing else.
bool InputArrived() {
  bool arrived = false;
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, kLastKeyMessage, PM_REMOVE)) {
    arrived = arrived || msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  }
  while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    arrived = arrived || msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN;
  }
  while (PeekMessageA(&msg, nullptr, WM_NCLBUTTONDOWN, kLastNonClientButtonMessage, PM_REMOVE)) arrived = true;
  return arrived;
}

bool ContinueMovieCallback() {
  if (!gCursorShown) {
    InitCursor();
    gCursorShown = true;
  }
  return !InputArrived() && CQuickTimeUtilities::StopMovieOnMouseOrKeyboard();
}

void PlayMovie(const char* path, int redraw) {
  const HWND active = GetActiveWindow();
  if (active == nullptr) return;
  const WindowRef window = Wyndle::GetWindowRef(active);
  if (window == nullptr) return;
  if (path != nullptr && *path != '\0') {
    gCursorShown = false;
    const CMacFilePath file(CString(path), CMacFilePath::kConvertPath);
    Rect bounds{};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    const Rect content{0, 0, static_cast<short>(bounds.bottom - bounds.top), static_cast<short>(bounds.right - bounds.left)};
    CQuickTimeUtilities::PlayMovie(file.GetFile(), window, content, false, &ContinueMovieCallback, nullptr);
  }
  if (redraw == 0) return;
  RedrawWindow(active, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN);
  QDFlushPortBuffer(GetWindowPort(window), nullptr);
  InitCursor();
}

int moviePlayIntroMovie(HWND window, int) {
  bool any = false;
  for (const char* name : kIntroMovies) any = any || fileExists(InDataFolder(name).c_str()) != 0;
  // The movies fill the application window: the splash, which stands over
  // its middle, goes first, and the window shows for them.
  if (any && window != nullptr) {
    splashDestroy();
    Wyndle::ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
  }
  for (const char* name : kIntroMovies) PlayMovie(InDataFolder(name).c_str(), 0);
  PlayMovie("", 1);
  return 1;
}

char* movieAddParam(char* line, char letter, const int* number, const char* text) {
  char* end = line + std::strlen(line);
  end += std::sprintf(end, "/%c", letter);
  if (number != nullptr) {
    std::sprintf(end, ":%d ", *number);
  } else if (text != nullptr) {
    std::sprintf(end, ":%s ", text);
  } else {
    std::strcpy(end, " ");
  }
  return line;
}

int movieWaitThread(PROCESS_INFORMATION* process) {
  const int cursor = curGetCursorId(hWndApp);
  curSetCursor(hWndApp, 0);
  WaitForSingleObject(process->hProcess, INFINITE);
  CloseHandle(process->hProcess);
  CloseHandle(process->hThread);
  curSetCursor(hWndApp, cursor);
  return 0;
}

int moviePlayWindowed(const char* path, int mode) {
  if (ControlHeld() || path == nullptr || std::strlen(path) > MAX_PATH || fileExists(path) == 0) return 0;
  char line[kCommandLineSize] = "";
  BuildCommandLine(line, path, mode);
  const std::string player = InDataFolder(kPlayerProgram);
  if (fileExists(player.c_str()) != 0) {
    soundReleaseControl();
    STARTUPINFOA startup{};
    startup.cb = kStartupInfoSize;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(player.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) != FALSE) {
      movieWaitThread(&process);
    } else {
      soundReacquireControl();
    }
  }
  PostMessageA(hWndApp, kRetakeSoundMessage, 0, 0);
  return 1;
}

int moviePlayKidsIntro(HWND, int) {
  const char* path = requireDatFile(dataslot::kKidsIntroMovie, 0);
  if (path == nullptr || *path == '\0') return 0;
  return moviePlayWindowed(path, kKidsIntroMode);
}
