// Stand-ins for the steps of start-up, shut-down and the environment whose
// owners are not built yet. Each is named as the game calls it, records
// its call (its name, and its first text or number where that tells calls
// apart) and answers success; each goes when its owner lands. Owners:
//   tool windows ................................... their own windows
//   piece-set sounds, the 3D device ............... board display
//   game database .................................. database
//   online play .................................... online play
//
#pragma once

#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinResources.h"
#include "WinTypes.h"
#include "iva.h"


// The calls the stand-ins recorded, oldest first.
std::vector<std::string>& standinCalls();
// The stand-in call recorded as `call` ("dataFileInit faces", "initUserData"
// ...) answers failure from now on; standinsReset forgets the calls and
// makes every stand-in answer success again.
void standinRefuse(const std::string& call);
// The refused call answers success again.
void standinAccept(const std::string& call);
void standinsReset();
// Records the call; 1, or 0 when it was refused (for the stand-ins of
// other files).
int standinRecord(const std::string& call);


// What the application window calls of later owners: the online room's
// disconnection ("internetRoomDisconnect N") and the database room's
// message hook ("DB_ForwardMessage": 0, not taken).
int internetRoomDisconnect(int quiet);
// The login dialog asks whether the online room is connected
// ("internetRoomIsConnected": 0).
int internetRoomIsConnected();
int DB_ForwardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);


// The tool windows.
int annotationDlgCreate(void* info);
int annotationDlgDestroy();
int coachDlgCreate(HWND parent, HINSTANCE module);
int coachDlgDestroy();
int curriculumDlgCreate(HWND parent, HINSTANCE module);
int curriculumDlgDestroy(HWND window);

// The game database.
int DB_Init(HWND window, HINSTANCE module);
int DB_Destroy();

// Online play.
int qvoLaunchGSA();
// The text after "playername=" when the command line holds "-server" or
// "-client"; null otherwise.
const char* inetroom_GetBrevaneLoginNameFromCommandLine(const char* commandLine);
