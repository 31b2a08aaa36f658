// online_tool: a headless online client. It hosts a session or joins one,
// takes commands on standard input and prints one event a line on
// standard output; "rawpeer" instead joins a session as a bare DirectPlay
// player that sends whatever its input says.
//
//   online_tool --home DIR --name NICK [--port P] [--discovery P] [--service]
//               [--answer yes|no] [--pgn FILE]
//               [--engine PATH --personalities DIR --personality NAME]
//               [--user-data DIR]
//               host --session NAME [--password W] | join --address HOST[:PORT]
//
// The user's profile (buddy and ignore lists) is DIR/qv.ini; his
// statistics start at the first rating. With --service the session goes
// through the service (rated games count). Commands: users, chat KIND
// NICKS|*|- TEXT, send TYPE HEX, buddy add|del NICK, ignore NICK, lists,
// stats [NICK] (the dropped blocks, or asks NICK for his statistics), quit.
// Games: challenge NICK MINUTES INCREMENT white|black|random [rated]
// [noviewers] [notakebacks] [unchecked: sent without the window's rules]
// (answers "sent 0|-1"), post MINUTES INCREMENT
// COLOUR LOW HIGH [rated] ("posted 0|-1"), withdraw, ignore-all (toggles),
// answer-post NICK, accept, decline (the challenge shown; "sent 0|-1"),
// stored (the stored games), examine NICK GUID, resume NICK GUID,
// move UCI, takeback, draw,
// resign, adjourn, abort, watch NICK, unwatch, pgn FILE; the others answer
// "COMMAND-result 0|-1". Events: challenged-by NICK, challenge-matches-post NICK,
// declined NICK REASON, sound N, examined GUID WHITE BLACK MOVES,
// game-start GUID WHITE BLACK, move UCI, takeback N, question ID (answered
// as --answer says, no by default), game-end STATUS, rating CLASS OLD NEW.
// With --personality the personality plays the user's side through the
// engine; with --pgn the game is written there as it ends; with
// --user-data the user's stored games and statistics are kept in DIR as the
// service keeps them (adjourned games can then be resumed).
//   online_tool --home DIR [--port P] [--discovery P] rawpeer --address A
//   online_tool filter [--file FILTER] TEXT...
// "filter" prints "banned" or "passed" for each text through the chat
// filter: the built-in words and FILTER (else "filter.txt" here).
// Client commands of the chat window: say NICKS|*|- TEXT (the players
// selected, then the send button: "said cleared|kept"), ignore-shouts;
// event chat-dropped NICK KIND REASON.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CFRunLoopDescriptorSource.h"
#include "CFile.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "DirectPlay4Interfaces.h"
#include "Folders.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"
#include "online_chat_filter.h"
#include "online_tool_support.h"
#include "win_main.h"

namespace {

// The run-loop source over standard input: complete lines go to the
// handler; the end of input ends the program.
class InputLines {
 public:
  using Handler = void (*)(const std::string& line);
  explicit InputLines(Handler handler) : mHandler(handler) {
    mSource = CFRunLoopDescriptorSourceCreate({this, &Watch, &Perform});
    CFRunLoopAddSource(CFRunLoopGetCurrent(), mSource);
  }
  ~InputLines() {
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), mSource);
    CFRelease(mSource);
  }

 private:
  // While a line is being handled (its command may wait in a nested run of
  // the loop) and after the end of input, the input is not watched.
  static void Watch(void* info, std::vector<pollfd>& fds, CFTimeInterval&) {
    const auto* self = static_cast<InputLines*>(info);
    if (!self->mBusy && !self->mEnded) fds.push_back({STDIN_FILENO, POLLIN, 0});
  }
  static void Perform(void* info) { static_cast<InputLines*>(info)->Read(); }
  void Read() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (mBusy || mEnded || poll(&input, 1, 0) <= 0) return;
    mBusy = true;
    char buffer[65536];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      mEnded = true;
      mHandler("quit");
      return;
    }
    mPending.append(buffer, static_cast<size_t>(got));
    for (size_t end = mPending.find('\n'); end != std::string::npos; end = mPending.find('\n')) {
      const std::string line = mPending.substr(0, end);
      mPending.erase(0, end + 1);
      mHandler(line);
    }
    mBusy = false;
  }

  Handler mHandler;
  CFRunLoopSourceRef mSource = nullptr;
  std::string mPending;
  bool mBusy = false;
  bool mEnded = false;
};

struct Options {
  std::string home, name, session, password, address, command;
  std::string answer = "no", pgn, engine, personalities, personality, userData;
  long port = -1, discovery = -1;
  bool service = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "host" || word == "join" || word == "rawpeer") {
      options.command = word;
    } else if (word == "--service") {
      options.service = true;
    } else if (hasValue && word == "--home") {
      options.home = argv[++i];
    } else if (hasValue && word == "--name") {
      options.name = argv[++i];
    } else if (hasValue && word == "--port") {
      options.port = std::strtol(argv[++i], nullptr, 10);
    } else if (hasValue && word == "--discovery") {
      options.discovery = std::strtol(argv[++i], nullptr, 10);
    } else if (hasValue && word == "--session") {
      options.session = argv[++i];
    } else if (hasValue && word == "--password") {
      options.password = argv[++i];
    } else if (hasValue && word == "--address") {
      options.address = argv[++i];
    } else if (hasValue && word == "--answer") {
      options.answer = argv[++i];
    } else if (hasValue && word == "--pgn") {
      options.pgn = argv[++i];
    } else if (hasValue && word == "--engine") {
      options.engine = argv[++i];
    } else if (hasValue && word == "--personalities") {
      options.personalities = argv[++i];
    } else if (hasValue && word == "--personality") {
      options.personality = argv[++i];
    } else if (hasValue && word == "--user-data") {
      options.userData = argv[++i];
    } else {
      return false;
    }
  }
  if (options.home.empty() || options.command.empty()) return false;
  if (options.answer != "yes" && options.answer != "no") return false;
  if (options.command != "rawpeer" && options.name.empty()) return false;
  if (options.command == "host") return !options.session.empty();
  return !options.address.empty();
}

// The registry file lies in the home's preferences folder, which must be
// named before the first static initialiser opens the registry: the
// program starts again with it when the environment does not name it.
void EnterHome(const std::string& home, char** argv) {
  const std::string preferences = home + "/Preferences";
  const char* current = std::getenv("XDG_CONFIG_HOME");
  if (current != nullptr && preferences == current) return;
  setenv("XDG_CONFIG_HOME", preferences.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  execv("/proc/self/exe", argv);
  std::perror("online_tool: restart");
  std::exit(2);
}

bool IsLoopback(const std::string& address) { return address.rfind("127.", 0) == 0 || address.rfind("localhost", 0) == 0; }

// The tool's own registry file in the home's preferences folder, holding
// the session settings.
void StorePortSettings(const Options& options) {
  Wyndle::InitialiseRegistry("Quorvin Online:Registry", kOnSystemDisk, kPreferencesFolderType);
  using Wyndle::SetRegistryDWord;
  using Wyndle::SetRegistryFlag;
  using namespace Vexilon;
  if (options.port > 0) {
    SetRegistryDWord(HKEY_CURRENT_USER, kDirectPlayConfigKey, kConfigSessionPort, static_cast<DWORD>(options.port));
  }
  if (options.discovery > 0) {
    SetRegistryDWord(HKEY_CURRENT_USER, kDirectPlayConfigKey, kConfigDiscoveryPort,
                     static_cast<DWORD>(options.discovery));
  }
  SetRegistryFlag(HKEY_CURRENT_USER, kDirectPlayConfigKey, kConfigDiscoveryLoopbackOnly,
                  options.address.empty() || IsLoopback(options.address));
}

// The strings of the program's main resource module, when it is built:
// its texts are Windows Latin 1, and the game names modules from its data
// folder, as the program does.
void LoadStrings() {
  CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
  CMacFilePath::SetLibraryConvertsPaths(true);
  const CString data(QUORVIN_DATA_FOLDER, -1, kCFStringEncodingUTF8);
  CMacFilePath::SetCurrentDir(CFile(data, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle), false);
  if (HMODULE loaded = LoadLibraryA("QuorvinFR.dll")) hInstApp = loaded;
}

HWND CreateOwnerWindow(WNDPROC procedure) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = "QvOnlineTool";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "QvOnlineTool", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// The user's profile is "qv.ini" in the home folder, named as the program
// names files beside it.
std::string ProfileIn(const std::string& home) {
  const CString posix(home.c_str(), -1, kCFStringEncodingUTF8);
  std::string folder = CFile(posix, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle).GetNarrow();
  if (!folder.empty() && folder.back() == ':') folder.pop_back();
  return folder + "\\qv.ini";
}

onlinetool::ClientSettings ClientSettingsOf(const Options& options) {
  onlinetool::ClientSettings settings;
  settings.host = options.command == "host";
  settings.name = options.name;
  settings.session = options.session;
  settings.password = options.password;
  settings.address = options.address;
  settings.profile = ProfileIn(options.home);
  settings.service = options.service;
  settings.answerYes = options.answer == "yes";
  settings.pgn = options.pgn;
  settings.engine = options.engine;
  settings.personalities = options.personalities;
  settings.personality = options.personality;
  settings.userData = options.userData;
  return settings;
}

// The chat filter's verdict on each text.
int RunFilter(int argc, char** argv) {
  int first = 2;
  const char* file = nullptr;
  if (argc > 3 && std::strcmp(argv[2], "--file") == 0) {
    file = argv[3];
    first = 4;
  }
  // Paths as a shell user gives them: relative ones from the current
  // folder, which is also where "filter.txt" is looked for without one.
  CMacFilePath::SetLibraryConvertsPaths(true);
  const CString here(std::filesystem::current_path().c_str(), -1, kCFStringEncodingUTF8);
  CMacFilePath::SetCurrentDir(CFile(here, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle), true);
  if (file != nullptr) {
    const CString posix(std::filesystem::absolute(file).c_str(), -1, kCFStringEncodingUTF8);
    const std::string path = CFile(posix, kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle).GetNarrow();
    if (LoadWordList(path.c_str()) == 0) std::fprintf(stderr, "online_tool: %s: not read\n", file);
  } else {
    LoadWordList();
  }
  for (int i = first; i < argc; ++i) {
    std::printf("%s\n", BannedString(argv[i], std::strlen(argv[i])) != 0 ? "banned" : "passed");
  }
  return 0;
}

int RunMessageLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return static_cast<int>(message.wParam);
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc > 1 && std::strcmp(argv[1], "filter") == 0) return RunFilter(argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: online_tool --home DIR --name NICK [--port P] [--discovery P] [--service]\n"
                 "         [--answer yes|no] [--pgn FILE] [--engine PATH --personalities DIR --personality NAME]\n"
                 "         [--user-data DIR]\n"
                 "         host --session NAME [--password W] | join --address HOST[:PORT]\n"
                 "       online_tool --home DIR [--port P] [--discovery P] rawpeer --address A\n");
    return 2;
  }
  EnterHome(options.home, argv);
  StorePortSettings(options);
  LoadStrings();
  const bool rawPeer = options.command == "rawpeer";
  const HWND owner = CreateOwnerWindow(rawPeer ? onlinetool::RawPeerProcedure() : &onlinetool::OwnerWindowProc);
  if (owner == nullptr) return 3;
  const bool started = rawPeer ? onlinetool::StartRawPeer(owner, options.address)
                               : onlinetool::StartClient(owner, ClientSettingsOf(options));
  if (!started) return 4;
  InputLines input(rawPeer ? &onlinetool::RawPeerCommand : &onlinetool::ClientCommand);
  return RunMessageLoop();
}
