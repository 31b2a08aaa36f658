/*
 * Answers each call with a fixed value and keeps no state, so the calls may come in any order,
 * even before GR_Init.
 */
#include "GameRangerSDK.h"

void GR_GetDefaultInitOptions(GRInitOptions* options) {
  if (options != nullptr) *options = GRInitOptions{};
}

bool GR_Init(long, const GRInitOptions*) { return true; }
bool GR_Ext_IsHostCmd() { return false; }
bool GR_Ext_IsJoinCmd() { return false; }
void GR_Ext_HostReady() {}
void GR_Ext_ClearCmd() {}
bool GR_Ext_OpenGameRanger() { return false; }
unsigned long GR_Ext_GetHostMaxPlayers() { return 0; }
unsigned long GR_Ext_GetJoinPort() { return 0; }
// The text is a literal, never null, and the caller must not free it.
const char* GR_Ext_GetHostGameName() { return ""; }
const char* GR_Ext_GetPlayerName() { return ""; }
const char* GR_Ext_GetJoinIPAddressStr() { return ""; }
