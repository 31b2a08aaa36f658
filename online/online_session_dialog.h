// The session dialog of the internet room: before the user is logged in he
// chooses how to reach the other players (the local network, TCP/IP to a
// given address, or the online service when the service started the
// program), names a session to host or picks one to join. Command-line
// starts ("-server"/"-client") and a start by a DirectPlay lobby host or
// join by themselves. Also the launcher of the service's own client and
// the members-only notice.
#pragma once

#include <cstddef>

#include "WinTypes.h"

namespace sessiondlg {
inline constexpr int kTemplate = 5016;
inline constexpr int kLocalNetwork = 30105;
inline constexpr int kTcpIp = 30100;
inline constexpr int kService = 30120;
inline constexpr int kNameLabel = 5005;
inline constexpr int kName = 5006;
inline constexpr int kHost = 5004;
inline constexpr int kAddressLabel = 5008;
inline constexpr int kAddress = 5009;
inline constexpr int kJoin = 5007;
inline constexpr int kSessionsLabel = 5014;
inline constexpr int kSessions = 5015;
inline constexpr int kStartOver = 2;
inline constexpr int kBrowser = 3;
inline constexpr int kLobby = 110;
// The local list is enumerated again every three seconds.
inline constexpr UINT_PTR kRefreshTimer = 1;
inline constexpr UINT kRefreshMilliseconds = 3000;
// The application's command that goes back to the lobby.
inline constexpr WPARAM kGoToLobbyCommand = 40207;
// Strings.
inline constexpr UINT kAskServiceDisc = 711;
inline constexpr UINT kServiceNotInstalled = 712;
inline constexpr UINT kLooking = 1191;
inline constexpr UINT kNotFound = 1192;
inline constexpr UINT kJoining = 1193;
inline constexpr UINT kNameTaken = 1208;
inline constexpr UINT kPageNotOpened = 1244;
inline constexpr UINT kMembersOnly = 1247;
}  // namespace sessiondlg

// Creates the modeless dialog; parameter 0 on the room's first entry (the
// command line's and the matchmaker's actions run), 1 after a disconnect,
// 2 when the user starts over (neither).
HWND CreateQvlSessionDlg(HINSTANCE instance, HWND parent, LPARAM parameter);
void DestroyQvlSessionDlg(HWND window, int ignored);
INT_PTR CALLBACK qvlsdDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts the service's client program from its registry entries (an
// argument vector, no shell), else offers its installer from the disc; 1.
int qvlsdLaunchServiceClient();
int MembersOnlyDialog(const char* name);
void MembersOnlyCallback(int answer, void* ignored);

// For tests: the session GUID copies the list holds now (each freed once
// when the list is emptied).
std::size_t qvlsdSessionCopies();
// The text after a command-line key ("roomname=") up to the next blank;
// the fallback when the key is missing.
const char* qvlsdCommandLineValue(const char* commandLine, const char* key, const char* fallback, char* buffer,
                                  std::size_t size);
