/*
 * Runs the dialog in which the user picks a kind of connection and then hosts or joins an online
 * session. Picking a kind resets the controls and restarts the transport, whose findings return as
 * owner messages and fill the session list; a timer repeats the search until a login starts. The
 * command line, the profile's debug keys and a lobby start drive the same transport calls without
 * a click. The dialog's state lives in file-wide variables, so only one such dialog can be open at
 * a time.
 */
#include "online_session_dialog.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinDeviceContexts.h"
#include "WinDialogs.h"
#include "WinGDIObjects.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinRegistry.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "data_slots.h"
#include "dib.h"
#include "dib_display.h"
#include "environment.h"
#include "message_boxes.h"
#include "online_client.h"
#include "online_events.h"
#include "status_panes.h"
#include "win32_helpers.h"
#include "win_main.h"
#include "window_manager.h"

extern char** environ;

namespace {

using namespace sessiondlg;

constexpr INT_PTR kMovableModal = 4;
constexpr uint32_t kConnectIpx = 1;
constexpr uint32_t kConnectTcpIp = 2;
constexpr uint32_t kConnectLobby = 5;
constexpr uint32_t kDefaultMaxPlayers = 1000;
// Where the four-byte connection kind lies in the data of a session-found block.
constexpr std::size_t kSessionKindOffset = 80;
constexpr int kMembersBoxTimeout = 900;
constexpr const char* kDefaultRoomName = "QVLIVE";
constexpr const char* kServiceKey = "Software\\Brevane\\Game Service";
constexpr const char* kMembersPage = "https://www.quorvin.example/online/members";

enum class Kind { kNone, kLocal, kTcpIp, kService };

struct DialogState {
  // The chosen session is kept by GUID and not by list position, because each refresh empties the
  // list and fills it again.
  GUID selected{};
  // While set, OnBlock ignores what the transport finds and only releases the blocks.
  bool lobbyStart = false;
  // Makes AddSession join the first session that arrives, without a click.
  bool autoJoin = false;
  Kind kind = Kind::kNone;
  // A command-line client joins the first session of this name found at
  // its address (lower-cased; empty: none wanted).
  std::string joinNamed;
};

DialogState gState;
BITMAPINFOHEADER* gBackground = nullptr;
// The list's items hold a number (the list keeps 32 bits of item data);
// the number names the item's own allocated copy of its session GUID.
std::map<LPARAM, GUID*> gSessionCopies;
// Raised before use, so the first copy gets 1 and 0 never names one; EmptySessionList writes 0
// into items whose copy is gone.
LPARAM gLastCopyNumber = 0;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void Show(HWND dialog, int id, bool show) { Wyndle::ShowWindow(Item(dialog, id), show ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(Item(dialog, id), on ? TRUE : FALSE); }
std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

bool HasText(HWND dialog, int id) { return !ItemText(dialog, id).empty(); }

const char* UserName() {
  const char* name = envGetCurrentUserName();
  return name != nullptr ? name : "";
}

void StatusText(UINT id) { statSetPaneText(0, qvlString(id)); }

HWND RoomWindow() { return mwGetWindow(kMwRoom); }

// The command line's login: the text after "playername=" when the line
// holds "-server" or "-client".
bool CommandLineLogin() {
  const char* line = GetCommandLineA();
  if (line == nullptr) return false;
  if (std::strstr(line, "-server") == nullptr && std::strstr(line, "-client") == nullptr) return false;
  // Only the presence of the key is tested here; the name after it is not read.
  return std::strstr(line, "playername=") != nullptr;
}

void StartInit(HWND dialog, uint32_t service) { qvlInit(dialog, kQvlOwnerMessage, 0, UserName(), service); }

// ---- The session list: each item holds its own copy of the session's GUID.

void EmptySessionList(HWND dialog) {
  const HWND list = Item(dialog, kSessions);
  if (list == nullptr) return;
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT index = 0; index < count; ++index) {
    const LRESULT number = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    const auto copy = gSessionCopies.find(number);
    if (copy == gSessionCopies.end()) continue;
    GlobalFree(copy->second);
    gSessionCopies.erase(copy);
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), 0);
  }
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

// Returns null for an item without a copy, and also when the list answers LB_ERR, since no copy
// has that number. The pointer is good only until the list is next emptied.
const GUID* SessionOfItem(HWND dialog, LRESULT index) {
  const LRESULT number = SendMessageA(Item(dialog, kSessions), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  const auto copy = gSessionCopies.find(number);
  return copy == gSessionCopies.end() ? nullptr : copy->second;
}

// Gives the common starting state: name and Host button visible, session list and address hidden,
// the action buttons disabled. Each Select function calls this first and then turns on its own
// part; calling it later would undo that.
void ResetControls(HWND dialog) {
  statClearPane(0);
  for (int id : {kStartOver, kHost, kJoin}) Enable(dialog, id, false);
  for (int id : {kLocalNetwork, kTcpIp, kService}) CheckDlgButton(dialog, id, BST_UNCHECKED);
  for (int id : {kSessionsLabel, kSessions, kAddressLabel, kAddress}) Show(dialog, id, false);
  for (int id : {kNameLabel, kName, kHost}) Show(dialog, id, true);
  Show(dialog, kBrowser, false);
  Enable(dialog, kBrowser, false);
}

// The old search must end before the new one begins. SelectTcpIp and SelectService set no timer of
// their own, so one left over from the local network would go on enumerating under the new kind.
// Clearing the selection keeps a session of the old kind from being chosen again.
void Restart(HWND dialog, uint32_t service) {
  KillTimer(dialog, kRefreshTimer);
  qvlClose();
  StartInit(dialog, service);
  EmptySessionList(dialog);
  gState.selected = GUID{};
}

void SelectLocalNetwork(HWND dialog) {
  ResetControls(dialog);
  Show(dialog, kSessionsLabel, true);
  Show(dialog, kSessions, true);
  CheckDlgButton(dialog, kLocalNetwork, BST_CHECKED);
  Enable(dialog, kHost, HasText(dialog, kName));
  gState.kind = Kind::kLocal;
  Restart(dialog, 0);
  // The result 0 means the search began; only then is there anything for the timer to repeat.
  if (qvlConnect(dialog, kQvlOwnerMessage, kConnectTcpIp, 0, nullptr, nullptr, nullptr) == 0) {
    SetTimer(dialog, kRefreshTimer, kRefreshMilliseconds, nullptr);
  }
}

void SelectTcpIp(HWND dialog) {
  ResetControls(dialog);
  Show(dialog, kAddressLabel, true);
  Show(dialog, kAddress, true);
  CheckDlgButton(dialog, kTcpIp, BST_CHECKED);
  // The matchmaker's browser does not exist here: button 3 stays hidden.
  Enable(dialog, kHost, HasText(dialog, kName));
  Enable(dialog, kJoin, HasText(dialog, kAddress));
  gState.kind = Kind::kTcpIp;
  Restart(dialog, 0);
}

// With a login on the command line the Join button is off, because CommandLineActions posts the
// command itself. Without one the button is on, and pressing it starts the separate service
// client.
void SelectService(HWND dialog) {
  ResetControls(dialog);
  for (int id : {kNameLabel, kName, kHost}) Show(dialog, id, false);
  const bool login = CommandLineLogin();
  Enable(dialog, kJoin, !login);
  Enable(dialog, kStartOver, login);
  CheckDlgButton(dialog, kService, BST_CHECKED);
  gState.kind = Kind::kService;
  Restart(dialog, 1);
}

// ---- Hosting and joining

std::string Lowered(std::string text) {
  // The cast matters: tolower is undefined for negative values, which a signed char gives for
  // bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool NameIsListed(HWND dialog, const std::string& name) {
  const HWND list = Item(dialog, kSessions);
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  const std::string wanted = Lowered(name);
  for (LRESULT index = 0; index < count; ++index) {
    char text[256] = {};
    // LB_GETTEXT takes no buffer size, so the length is asked first. A name of 255 bytes still
    // fits with its NUL; longer ones are skipped.
    if (SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof text)) continue;
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    if (Lowered(text) == wanted) return true;
  }
  return false;
}

uint32_t MaxPlayersOf(const char* text) {
  // A count that is not a positive number keeps the default.
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // "50" gives 50 and "50abc" also gives 50, as parsing stops at the letter. "1", "1500" and an
  // empty text all give the default of 1000.
  if (end == text || value < 2 || value > static_cast<long>(kDefaultMaxPlayers)) return kDefaultMaxPlayers;
  return static_cast<uint32_t>(value);
}

// The transport is opened for hosting first, then the name is compared with the sessions now
// listed, and only then does the login start. A failure at any step leaves the dialog open with
// its timer as it was, so the user can try again.
void Host(HWND dialog) {
  if (qvlConnect(dialog, kQvlOwnerMessage, kConnectTcpIp, 1, nullptr, nullptr, nullptr) != 0) return;
  std::string name, password;
  uint32_t maxPlayers = kDefaultMaxPlayers;
  if (gState.kind == Kind::kService) {
    if (CommandLineLogin()) {
      char buffer[256];
      const char* line = GetCommandLineA();
      // The one buffer serves three values in turn, so each must be copied into a string or parsed
      // before the next call overwrites it.
      name = qvlsdCommandLineValue(line, "roomname=", kDefaultRoomName, buffer, sizeof buffer);
      password = qvlsdCommandLineValue(line, "roompassword=", "", buffer, sizeof buffer);
      maxPlayers = MaxPlayersOf(qvlsdCommandLineValue(line, "maxplayers=", "", buffer, sizeof buffer));
    }
  } else {
    name = ItemText(dialog, kName);
  }
  if (NameIsListed(dialog, name)) {
    qvlShowModalBox(kNameTaken, qvlString(kNameTaken), MB_OK);
    return;
  }
  // The login is given the room's window, not this dialog, as the owner for its messages.
  if (qvlLogin(RoomWindow(), kQvlOwnerMessage, nullptr, TRUE, name.c_str(), password.c_str(), maxPlayers) != 0) return;
  KillTimer(dialog, kRefreshTimer);
}

// Has three outcomes: the service kind without a command-line login starts the service client, a
// missing selection starts a search at the typed address, and a selected session starts the login.
void Join(HWND dialog) {
  std::string name, password;
  if (gState.kind == Kind::kService) {
    if (!CommandLineLogin()) {
      qvlsdLaunchServiceClient();
      return;
    }
    char buffer[256];
    const char* line = GetCommandLineA();
    name = qvlsdCommandLineValue(line, "roomname=", kDefaultRoomName, buffer, sizeof buffer);
    password = qvlsdCommandLineValue(line, "password=", "", buffer, sizeof buffer);
  }
  const LRESULT index = SendMessageA(Item(dialog, kSessions), LB_GETCURSEL, 0, 0);
  const GUID* session = index == LB_ERR ? nullptr : SessionOfItem(dialog, index);
  // A search only begins here; nothing is joined yet. When a wanted session arrives, AddSession
  // selects it and calls Join again, and that second call takes the login path below.
  if (session == nullptr) {
    StatusText(kLooking);
    const std::string address = ItemText(dialog, kAddress);
    if (qvlConnect(dialog, kQvlOwnerMessage, kConnectTcpIp, 0, address.c_str(), nullptr, nullptr) == 0) {
      StatusText(kLooking);
      SetTimer(dialog, kRefreshTimer, kRefreshMilliseconds, nullptr);
      // While the search runs, Join is off so that it is not started twice, and Start Over gives
      // the user a way out.
      Enable(dialog, kStartOver, true);
      Enable(dialog, kJoin, false);
    } else {
      StatusText(kNotFound);
    }
    return;
  }
  StatusText(kJoining);
  if (qvlLogin(RoomWindow(), kQvlOwnerMessage, session, FALSE, name.c_str(), password.c_str(), kDefaultMaxPlayers) == 0) {
    KillTimer(dialog, kRefreshTimer);
  }
}

// ---- Blocks from the transport

void AddSession(HWND dialog, const MPG_HDR* block) {
  const HWND list = Item(dialog, kSessions);
  auto* copy = static_cast<GUID*>(GlobalAlloc(GPTR, sizeof(GUID)));
  if (copy == nullptr) return;
  std::memcpy(copy, MPG_Data(block), sizeof(GUID));
  // One byte longer than the name area and zeroed, so a name that fills the area still ends with a
  // NUL.
  char name[kMpgSessionNameBytes + 1] = {};
  std::memcpy(name, MPG_Data(block) + sizeof(GUID), kMpgSessionNameBytes);
  const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  const LPARAM number = ++gLastCopyNumber;
  // If the row or its number cannot be stored, both row and copy are removed, so no row stays
  // without a GUID and no copy without a row.
  if (index == LB_ERR || index == LB_ERRSPACE ||
      SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), number) == LB_ERR) {
    if (index >= 0) SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    GlobalFree(copy);
    return;
  }
  gSessionCopies[number] = copy;
  // For a command-line client, sessions with other names stay listed but are passed over. The
  // wanted name is cleared before joining, so a later session of that name does not start a second
  // join.
  if (!gState.joinNamed.empty()) {
    if (Lowered(name) != gState.joinNamed) return;
    gState.joinNamed.clear();
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    gState.selected = *copy;
    Join(dialog);
    return;
  }
  // On the local network nothing is joined by itself. The first session found is selected; after
  // that only the same GUID is. If A was selected and a refresh delivers B first, B is merely
  // listed and A is selected again when it arrives.
  if (!gState.autoJoin && gState.kind != Kind::kTcpIp) {
    if (!IsNullGuid(&gState.selected) && !IsEqualGuid(&gState.selected, copy)) return;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    gState.selected = *copy;
    Enable(dialog, kJoin, true);
    return;
  }
  // A typed address or the automatic join already says what the user wants, so the session is
  // joined as soon as it is found.
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  gState.selected = *copy;
  Join(dialog);
}

// The block belongs to this function, which releases it at the end on every path except null.
// Whatever must outlive the call, such as the session's GUID, has to be copied.
void OnBlock(HWND dialog, MPG_HDR* block) {
  if (block == nullptr) return;
  if (!gState.lobbyStart) {
    if (block->kind == kMpgConnectionFound && block->size >= 4) {
      uint32_t provider = 0;
      std::memcpy(&provider, MPG_Data(block), 4);
      if (provider == kConnectIpx) Enable(dialog, kLocalNetwork, true);
      // TCP/IP enables the local-network choice as well, because SelectLocalNetwork also searches
      // over TCP/IP.
      if (provider == kConnectTcpIp) {
        Enable(dialog, kTcpIp, true);
        qvlEnumAddresses(dialog, kQvlOwnerMessage, kConnectTcpIp);
        Enable(dialog, kLocalNetwork, true);
      }
    } else if (block->kind == kMpgSessionFound && block->size >= kMpgSessionFoundSize) {
      uint32_t kind = 0;
      std::memcpy(&kind, MPG_Data(block) + kSessionKindOffset, 4);
      if (kind == kConnectTcpIp) AddSession(dialog, block);
    }
  }
  qvlReleaseData(block);
}

// Enumerates again: on the local network, or at the address being joined.
void RefreshSessions(HWND dialog) {
  // Emptying the list drops sessions that no longer answer. The selected GUID is left alone so
  // that AddSession can find it again.
  EmptySessionList(dialog);
  const std::string address = gState.kind == Kind::kLocal ? std::string() : ItemText(dialog, kAddress);
  qvlConnect(dialog, kQvlOwnerMessage, kConnectTcpIp, 0, address.empty() ? nullptr : address.c_str(), nullptr, nullptr);
}

// ---- Initialisation

void LoadBackground() {
  // The picture is loaded once and kept for later dialogs. The colour conversion is applied to a
  // duplicate, not to the resource itself.
  if (gBackground != nullptr) return;
  BITMAPINFOHEADER* resource = loadDIBResource(hInst256Res, "QVLIVE_BACKGROUND");
  if (resource == nullptr) return;
  gBackground = dibDuplicate(resource);
  if (gBackground != nullptr) dibColorsToIndices(gBackground);
}

void SizeAndCentre(HWND dialog) {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (gBackground != nullptr) {
    RECT client{};
    GetClientRect(dialog, &client);
    // The window grows by the difference between picture and client area, so that the client area
    // fits the picture. A 406 x 330 window with a 400 x 300 client area and a 640 x 480 picture
    // becomes 646 x 510. The height is taken without its sign because a top-down bitmap stores it
    // as negative.
    width += gBackground->biWidth - (client.right - client.left);
    height += std::abs(gBackground->biHeight) - (client.bottom - client.top);
  }
  RECT parent{};
  GetWindowRect(hWndApp != nullptr ? hWndApp : GetDesktopWindow(), &parent);
  const int x = parent.left + (parent.right - parent.left - width) / 2;
  const int y = parent.top + (parent.bottom - parent.top - height) / 2;
  SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Connects and logs in at once, passing no name or password. The flag is set first so that blocks
// arriving meanwhile do not fill the list.
void LobbyStart(HWND dialog) {
  gState.lobbyStart = true;
  StartInit(dialog, 0);
  if (qvlConnect(dialog, kQvlOwnerMessage, kConnectLobby, 1, nullptr, nullptr, nullptr) == 0) {
    qvlLogin(RoomWindow(), kQvlOwnerMessage, nullptr, TRUE, nullptr, nullptr, kDefaultMaxPlayers);
  }
}

void CommandLineActions(HWND dialog) {
  if (!CommandLineLogin()) return;
  const char* line = GetCommandLineA();
  char buffer[256];
  // "-server" is tested first and wins if both are given. A "-client" line without "serverip="
  // does nothing here, and OnInitDialog goes on to its usual choice.
  if (std::strstr(line, "-server") != nullptr) {
    SelectService(dialog);
    SetDlgItemTextA(dialog, kName, qvlsdCommandLineValue(line, "roomname=", kDefaultRoomName, buffer, sizeof buffer));
    // Posted and not called, so that hosting starts only after the dialog has finished
    // initialising.
    PostMessageA(dialog, WM_COMMAND, kHost, 0);
  } else if (std::strstr(line, "serverip=") != nullptr) {
    SelectService(dialog);
    SetDlgItemTextA(dialog, kAddress, qvlsdCommandLineValue(line, "serverip=", "", buffer, sizeof buffer));
    // Stored in lower case because AddSession compares it with the lowered name of each session.
    gState.joinNamed = Lowered(qvlsdCommandLineValue(line, "roomname=", kDefaultRoomName, buffer, sizeof buffer));
    PostMessageA(dialog, WM_COMMAND, kJoin, 0);
  }
}

// Runs when the dialog opens and again for Start Over, which passes 2. Any parameter other than 0
// skips the command line, so starting over does not repeat the automatic login.
BOOL OnInitDialog(HWND dialog, LPARAM parameter) {
  LoadBackground();
  SizeAndCentre(dialog);
  SendMessageA(Item(dialog, kName), EM_LIMITTEXT, 255, 0);
  ResetControls(dialog);
  // Both choices stay off until OnBlock hears that their connection exists.
  Enable(dialog, kLocalNetwork, false);
  Enable(dialog, kTcpIp, false);
  char lobbyName[64] = {};
  if (qvlGetLobbyLoginName(lobbyName) == 0) {
    LobbyStart(dialog);
    return TRUE;
  }
  StartInit(dialog, 0);
  Enable(dialog, kService, true);
  if (parameter == 0) CommandLineActions(dialog);
  // The command line has already chosen the service; going on would replace that choice with
  // another kind.
  if (gState.kind == Kind::kService) return TRUE;
  const std::string ini = envGetQuorvinProfile();
  if (GetPrivateProfileIntA("debug", "auto_ipx_host", 0, ini.c_str()) != 0) {
    SelectLocalNetwork(dialog);
    if (!HasText(dialog, kName)) SetDlgItemTextA(dialog, kName, kDefaultRoomName);
    Host(dialog);
  } else if (GetPrivateProfileIntA("debug", "auto_ipx_join", 0, ini.c_str()) != 0) {
    SelectLocalNetwork(dialog);
    // Setting this after the selection is early enough, since sessions arrive later as messages to
    // the dialog.
    gState.autoJoin = true;
  } else {
    SelectTcpIp(dialog);
  }
  return TRUE;
}

void OnSessionsNotice(HWND dialog, int code) {
  const HWND list = Item(dialog, kSessions);
  if (code == LBN_SELCHANGE) {
    const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
    const GUID* session = index == LB_ERR ? nullptr : SessionOfItem(dialog, index);
    // Remembered here so that the user's choice survives the next refresh.
    gState.selected = session != nullptr ? *session : GUID{};
    Enable(dialog, kJoin, session != nullptr);
  } else if (code == LBN_DBLCLK && SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) {
    Join(dialog);
  }
}

BOOL OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case kLocalNetwork: SelectLocalNetwork(dialog); return TRUE;
    case kTcpIp: SelectTcpIp(dialog); return TRUE;
    case kService: SelectService(dialog); return TRUE;
    case kHost: Host(dialog); return TRUE;
    case kJoin: Join(dialog); return TRUE;
    case kSessions: OnSessionsNotice(dialog, code); return TRUE;
    case kAddress: Enable(dialog, kJoin, HasText(dialog, kAddress)); return TRUE;
    case kName:
      if (code == EN_CHANGE) Enable(dialog, kHost, HasText(dialog, kName));
      return TRUE;
    case kStartOver:
      qvlClose();
      // The state must be cleared before initialising again: a leftover service kind would make
      // OnInitDialog return before it selects TCP/IP.
      gState = DialogState{};
      OnInitDialog(dialog, 2);
      return TRUE;
    case kLobby:
      qvlClose();
      PostMessageA(hWndApp, WM_COMMAND, kGoToLobbyCommand, 0);
      return TRUE;
    default: return FALSE;
  }
}

// WM_DESTROY reaches the dialog while its child windows still exist, so the list can still be
// asked for the numbers of its copies.
void OnDestroy(HWND dialog) {
  gState.autoJoin = false;
  gState.lobbyStart = false;
  EmptySessionList(dialog);
  KillTimer(dialog, kRefreshTimer);
}

void PaintBackground(HDC dc) {
  if (gBackground == nullptr) return;
  // The palette must be selected and realized before drawing, because the picture's colours were
  // turned into palette indices when it was loaded.
  SelectPalette(dc, hPalApp, FALSE);
  RealizePalette(dc);
  dibDisplay(dc, 0, 0, gBackground->biWidth, std::abs(gBackground->biHeight), 0, 0, gBackground);
}

// Runs the program with its arguments, without a shell; true when it
// started.
bool Spawn(const std::string& program, const std::vector<std::string>& arguments) {
  // The array only points into the caller's strings, which must live until the call returns. The
  // program's path serves as argument 0, and a null pointer ends the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  return posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

std::string RegistryText(HKEY key, const char* name) {
  char text[261] = {};
  // One byte is held back and stays zero, because a registry text may be stored without its NUL. A
  // value longer than 260 bytes fails the query and gives an empty text.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) != ERROR_SUCCESS) return {};
  return std::string(text, strnlen(text, sizeof text - 1));
}

// The service's installer from the product disc (the program's drive map
// asks for the disc); true when it started.
bool RunInstallerFromDisc() {
  if (cdRequestVolume(nullptr, 1) == 0) return false;
  DiscFileEntry entry{};
  std::snprintf(entry.name, sizeof entry.name, "DidiDivodire.exe");
  std::snprintf(entry.folder, sizeof entry.folder, "Redist\\Brevnet");
  entry.discMask = 1;
  const char* path = cdFindFile(nullptr, entry, 0);
  return path != nullptr && Spawn(path, {});
}

}  // namespace

HWND CreateQvlSessionDlg(HINSTANCE instance, HWND parent, LPARAM parameter) {
  return CreateDialogParamA(instance, MAKEINTRESOURCEA(kTemplate), parent, &qvlsdDlgProc, parameter);
}

void DestroyQvlSessionDlg(HWND window, int) {
  // The check allows a call with a handle whose window is already gone.
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
}

INT_PTR CALLBACK qvlsdDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The state outlives the dialog, so a new one must begin by clearing what the last one left.
      gState = DialogState{};
      return OnInitDialog(dialog, lParam);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case kQvlOwnerMessage: OnBlock(dialog, reinterpret_cast<MPG_HDR*>(lParam)); return TRUE;
    case WM_TIMER:
      if (wParam != kRefreshTimer) return FALSE;
      RefreshSessions(dialog);
      return TRUE;
    case WM_ERASEBKGND:
      // Returning FALSE without a picture leaves the erasing to the default handling.
      if (gBackground == nullptr) return FALSE;
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_CTLCOLOREDIT: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SelectPalette(dc, hPalApp, FALSE);
      RealizePalette(dc);
      // For this message a dialog procedure returns the brush itself as its result. A stock brush
      // needs no deleting.
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case kWindowClassQuery: return kMovableModal;
    case WM_DESTROY: OnDestroy(dialog); return TRUE;
    default: return FALSE;
  }
}

// The client is started only if the registry holds both its folder and its program name; otherwise
// the user is offered the installer from the disc. The result is 1 on every path, so it does not
// tell whether anything started.
int qvlsdLaunchServiceClient() {
  HKEY key = nullptr;
  std::string folder, program;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    folder = RegistryText(key, "Directory");
    program = RegistryText(key, "Exe");
    RegCloseKey(key);
  }
  if (!folder.empty() && !program.empty()) {
    // The program asks its own main window to close only once the client has started.
    if (Spawn(folder + "/" + program, {"-f", "-l", "+sg", "Quorvin"})) PostMessageA(hWndApp, WM_CLOSE, 0, 0);
    return 1;
  }
  if (qvlAskYesNo(kAskServiceDisc, qvlString(kAskServiceDisc)) != IDYES) return 1;
  if (!RunInstallerFromDisc()) qvlShowModalBox(kServiceNotInstalled, qvlString(kServiceNotInstalled), MB_OK);
  return 1;
}

int MembersOnlyDialog(const char* name) {
  char text[512];
  std::snprintf(text, sizeof text, qvlString(kMembersOnly), name != nullptr ? name : "");
  // The event sink is offered the text first; only if it does not take it does the timed box
  // appear, whose answer goes to MembersOnlyCallback.
  if (!qvlEvents().Box(kMembersOnly, text, false)) {
    QVOModelessMessageBoxTimeout(text, MB_YESNO, &MembersOnlyCallback, nullptr, kMembersBoxTimeout);
  }
  return 1;
}

void MembersOnlyCallback(int answer, void*) {
  if (answer != IDYES) return;
  // ShellExecute reports success with a value above 32; anything up to 32 is an error.
  if (reinterpret_cast<INT_PTR>(ShellExecuteA(hWndApp, "open", kMembersPage, nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
    qvlShowModalBox(kPageNotOpened, qvlString(kPageNotOpened), MB_OK);
  }
}

std::size_t qvlsdSessionCopies() { return gSessionCopies.size(); }

// From "-client roomname=Club serverip=x" the key "roomname=" gives "Club": the value runs from
// the key to the next space or the end, so it cannot contain spaces. A missing key or an empty
// value gives the fallback. The result points to the fallback or into the caller's buffer and
// lasts no longer than they do.
const char* qvlsdCommandLineValue(const char* commandLine, const char* key, const char* fallback, char* buffer,
                                  std::size_t size) {
  const char* found = commandLine != nullptr ? std::strstr(commandLine, key) : nullptr;
  // A buffer of size 0 is refused because the NUL below needs one byte. With size 4, "Club" would
  // be cut to "Clu".
  if (found == nullptr || size == 0) return fallback;
  found += std::strlen(key);
  std::size_t length = 0;
  while (found[length] != '\0' && found[length] != ' ' && length + 1 < size) ++length;
  std::memcpy(buffer, found, length);
  buffer[length] = '\0';
  return length == 0 ? fallback : buffer;
}
