/*
 * Tells how this run takes part in network play by asking the GameRanger SDK first and the command
 * line second. IsHost and IsClient keep their first answer in static flags shared by all objects,
 * so ForgetStartQueries must run before either asks again; the other getters ask afresh at each
 * call. CMacGame initialises the bridge in its first startup step and later copies the answers
 * into the lobby information.
 */
#include "CGameRanger.h"

#include "CCommandLine.h"
#include "CMacGame.h"
#include "GameRangerSDK.h"

const CString CGameRanger::kDefaultGameName("My Game");
bool CGameRanger::sHostTestDone = false;
bool CGameRanger::sHostTestResult = false;
bool CGameRanger::sClientTestDone = false;
bool CGameRanger::sClientTestResult = false;

namespace {

CCommandLine& Arguments() { return CCommandLine::GetDefaultCommandLine(); }

// The SDK's text in the default text encoding; empty for none.
CString SdkText(const char* text) { return CString(text != nullptr ? text : ""); }

}  // namespace

bool CGameRanger::InitialiseSelf() {
  CMacGame* game = CMacGame::GetMacGame();
  // Without a game object the number is 0, which is also the base CMacGame's answer for 'grid'.
  const long gameNumber = game != nullptr ? game->GetPropertyNumber(ShellCode("grid")) : 0;
  GRInitOptions options;
  GR_GetDefaultInitOptions(&options);
  return GR_Init(gameNumber, &options);
}

bool CGameRanger::IsHost() {
  if (!sHostTestDone) {
    // The switch is looked up only when the SDK reports no host command, so it can add a host
    // start but not cancel one.
    sHostTestResult = GR_Ext_IsHostCmd() || Arguments().HasArgument(CString(kCmdLineHost));
    sHostTestDone = true;
  }
  return sHostTestResult;
}

bool CGameRanger::IsClient() {
  if (!sClientTestDone) {
    sClientTestResult = GR_Ext_IsJoinCmd() || Arguments().HasArgument(CString(kCmdLineClient));
    sClientTestDone = true;
  }
  return sClientTestResult;
}

OSStatus CGameRanger::LaunchBrowser() { return GR_Ext_OpenGameRanger() ? 0 : -50; }

void CGameRanger::HostStart() { GR_Ext_HostReady(); }

void CGameRanger::ClientEnd() {
  // Uses the kept answer, so a run that did not start as a client leaves the SDK's command alone.
  if (IsClient()) GR_Ext_ClearCmd();
}

unsigned long CGameRanger::GetHostMaxPlayers() {
  // Zero counts as no answer at both stages: 0 from the SDK and 8 from the switch give 8, while
  // two zeros give 5.
  if (const unsigned long players = GR_Ext_GetHostMaxPlayers(); players != 0) return players;
  if (const SInt32 players = Arguments().GetFlagValueAsInteger(CString(kCmdLineMaxPlayers)); players != 0) {
    return static_cast<unsigned long>(players);
  }
  return kDefaultMaxPlayers;
}

CString CGameRanger::GetHostGameName() {
  if (CString name = SdkText(GR_Ext_GetHostGameName()); !name.IsEmpty()) return name;
  if (CString name = Arguments().GetFlagValueAsString(CString(kCmdLineTitle)); !name.IsEmpty()) return name;
  return kDefaultGameName;
}

CString CGameRanger::GetGamePlayerName() {
  if (CString name = SdkText(GR_Ext_GetPlayerName()); !name.IsEmpty()) return name;
  return Arguments().GetFlagValueAsString(CString(kCmdLineName));
}

CString CGameRanger::GetGameServerAddress() {
  if (CString address = SdkText(GR_Ext_GetJoinIPAddressStr()); !address.IsEmpty()) return address;
  return Arguments().GetFlagValueAsString(CString(kCmdLineAddress));
}

UInt16 CGameRanger::GetGameServerPort() {
  if (const unsigned long port = GR_Ext_GetJoinPort(); port != 0) return static_cast<UInt16>(port);
  return static_cast<UInt16>(static_cast<UInt32>(Arguments().GetFlagValueAsInteger(CString(kCmdLinePort))) & 0xFFFF);
}

void CGameRanger::ForgetStartQueries() {
  // Clearing the done flags is what makes the next query ask again.
  sHostTestDone = sClientTestDone = false;
  sHostTestResult = sClientTestResult = false;
}
