// The matchmaking service's SDK as the application calls it. The service
// never starts the application on this system, so there is never a start
// command: the queries answer false, 0 or an empty text, and opening the
// service's client fails.
#pragma once

struct GRInitOptions {
  unsigned long flags = 0;
};

void GR_GetDefaultInitOptions(GRInitOptions* options);
// True: the SDK is ready (also when it was already initialised).
bool GR_Init(long gameNumber, const GRInitOptions* options);
bool GR_Ext_IsHostCmd();
bool GR_Ext_IsJoinCmd();
void GR_Ext_HostReady();
void GR_Ext_ClearCmd();
bool GR_Ext_OpenGameRanger();
unsigned long GR_Ext_GetHostMaxPlayers();
unsigned long GR_Ext_GetJoinPort();
const char* GR_Ext_GetHostGameName();
const char* GR_Ext_GetPlayerName();
const char* GR_Ext_GetJoinIPAddressStr();
