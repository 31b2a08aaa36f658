/*
 * Answers most start-up, shut-down and tool-window calls by adding a text for the call to a shared
 * list and reporting success, unless that text is in a set of refusals. Three online-room calls
 * first look for an installed entry table and hand the call on to it; nothing is recorded here
 * then. The list and the set keep their contents from call to call until standinsReset empties
 * them.
 */
#include "startup_standins.h"

#include <cstring>
#include <set>

#include "CMacGame.h"
#include "WinClasses.h"
#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "internet_room_entries.h"
#include "environment.h"
#include "main_loop.h"
#include "room_record.h"
#include "room_standins.h"
#include "win32_helpers.h"
#include "win_main.h"

namespace {


// A function-local static is built on first use, so it exists even for a call made while other
// static objects are still being set up.
std::set<std::string>& RefusedCalls() {
  static std::set<std::string> refused;
  return refused;
}

// Records the call; 1, or 0 when a test asked for it to be refused.
int Record(const std::string& call) {
  // The call is logged before the refusal is looked up, so a refused call still shows in the list.
  // The whole text must match: refusing "internetRoomDisconnect 1" leaves "internetRoomDisconnect
  // 0" accepted.
  standinCalls().push_back(call);
  return RefusedCalls().count(call) != 0 ? 0 : 1;
}


std::string Named(const char* name, long long number) { return std::string(name) + " " + std::to_string(number); }


}  // namespace

std::vector<std::string>& standinCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void standinRefuse(const std::string& call) { RefusedCalls().insert(call); }
void standinAccept(const std::string& call) { RefusedCalls().erase(call); }

int standinRecord(const std::string& call) { return Record(call); }

void standinsReset() {
  standinCalls().clear();
  RefusedCalls().clear();
  roomStandinsReset();
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Logout, online room and database room as the application window calls
// them

int internetRoomDisconnect(int quiet) {
  if (const InternetRoomEntries* entries = installedInternetRoom()) return entries->disconnect(quiet);
  return Record(Named("internetRoomDisconnect", quiet));
}
int DB_ForwardMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
int internetRoomIsConnected() {
  if (const InternetRoomEntries* entries = installedInternetRoom()) return entries->isConnected();
  // The result of Record is dropped: the answer is 0 whether or not the call was refused.
  Record("internetRoomIsConnected");
  return 0;
}


// ---------------------------------------------------------------------------
// Tool windows

int annotationDlgCreate(void*) { return Record("annotationDlgCreate"); }
int annotationDlgDestroy() { return Record("annotationDlgDestroy"); }
int coachDlgCreate(HWND, HINSTANCE) { return Record("coachDlgCreate"); }
int coachDlgDestroy() { return Record("coachDlgDestroy"); }
int curriculumDlgCreate(HWND, HINSTANCE) {
  Record("curriculumDlgCreate");
  return 0;
}
int curriculumDlgDestroy(HWND) { return Record("curriculumDlgDestroy"); }

// ---------------------------------------------------------------------------
// Game database

int DB_Init(HWND, HINSTANCE) { return Record("DB_Init"); }
int DB_Destroy() { return Record("DB_Destroy"); }

// ---------------------------------------------------------------------------
// Online play

int qvoLaunchGSA() {
  if (const InternetRoomEntries* entries = installedInternetRoom()) return entries->launchService();
  return Record("qvoLaunchGSA");
}

const char* inetroom_GetBrevaneLoginNameFromCommandLine(const char* commandLine) {
  Record("inetroom_GetBrevaneLoginNameFromCommandLine");
  if (commandLine == nullptr) return nullptr;
  if (std::strstr(commandLine, "-server") == nullptr && std::strstr(commandLine, "-client") == nullptr) return nullptr;
  // The result points into commandLine, so it lives only as long as that buffer, and it runs to
  // the end of the line: "-client playername=Ann -x" gives "Ann -x".
  const char* name = std::strstr(commandLine, "playername=");
  return name != nullptr ? name + std::strlen("playername=") : nullptr;
}
