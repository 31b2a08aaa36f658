// The bridge to the matchmaking service: whether this run was started to
// host or to join a network game, and the hosted game's settings and the
// address to join. Every answer falls back on a command-line switch, so a
// host or client start can be made by hand.
#pragma once

#include "CString.h"
#include "MacTypes.h"

class CGameRanger {
 public:
  static constexpr const char* kCmdLineHost = "-grhost";
  static constexpr const char* kCmdLineClient = "-grclient";
  static constexpr const char* kCmdLineMaxPlayers = "-grmaxplayers";
  static constexpr const char* kCmdLineTitle = "-grtitle";
  static constexpr const char* kCmdLineName = "-grname";
  static constexpr const char* kCmdLineAddress = "-grip";
  static constexpr const char* kCmdLinePort = "-grport";
  static constexpr unsigned long kDefaultMaxPlayers = 5;
  static const CString kDefaultGameName;

  virtual ~CGameRanger() = default;

  // Initialises the SDK with the game number (property 'grid'); whether it
  // is ready.
  bool InitialiseSelf();
  // Both fixed at their first query for the rest of the run.
  bool IsHost();
  bool IsClient();
  bool IsHostOrClient() { return IsHost() || IsClient(); }
  bool IsBrowserAvailable() { return true; }
  // 0, or -50 when the service's client cannot be opened.
  OSStatus LaunchBrowser();
  void HostStart();
  bool HostEnd() { return IsHost(); }
  void ClientEnd();
  void GameStart() {}
  void GameEnd(bool) {}
  void SetMyPlayerID(unsigned long) {}
  void SetScore(long, unsigned long) {}

  unsigned long GetHostMaxPlayers();
  CString GetHostGameName();
  CString GetGamePlayerName();
  CString GetGameServerAddress();
  UInt16 GetGameServerPort();

  // Forgets the first answers of IsHost and IsClient, as at the start of a
  // run (for a process that starts the shell more than once).
  static void ForgetStartQueries();

 private:
  static bool sHostTestDone;
  static bool sHostTestResult;
  static bool sClientTestDone;
  static bool sClientTestResult;
};
