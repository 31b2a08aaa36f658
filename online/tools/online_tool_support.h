// What online_tool runs: the client (an online client whose events are
// printed) and the raw peer (a bare DirectPlay player sending bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WinClasses.h"
#include "WinWindowCalls.h"
#include "WinTypes.h"

namespace onlinetool {

// The bytes a text of hexadecimal digit pairs names.
std::vector<uint8_t> BytesFromHex(const std::string& hex);

// The owner window's procedure: transport blocks reach the client here.
LRESULT OwnerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the client is started with.
struct ClientSettings {
  bool host = false;
  std::string name, session, password, address;
  // The user's profile (a Windows path), which holds his buddy and ignore
  // lists.
  std::string profile;
  // A session through the service, where rated games count.
  bool service = false;
  // The answer to every question of the game (true: yes).
  bool answerYes = false;
  // Where the game is written as PGN when it ends (empty: nowhere).
  std::string pgn;
  // The engine, the personalities' folder and the personality that plays
  // the user's side (empty: he types his moves).
  std::string engine, personalities, personality;
  // A folder that keeps the user's stored data as the service would
  // (stored games, statistics); empty: none, as over DirectPlay.
  std::string userData;
};

// Hosts or joins; false when the client cannot start.
bool StartClient(HWND owner, const ClientSettings& settings);
void ClientCommand(const std::string& line);

// The raw peer's owner window procedure (it joins from there).
WNDPROC RawPeerProcedure();
bool StartRawPeer(HWND owner, const std::string& address);
void RawPeerCommand(const std::string& line);

}  // namespace onlinetool
