// The steps of start-up, the pump and shut-down as the step trace names
// them, for the tests of WinMain in the test's process and in the program.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace frametest {

// The steps of a whole run, as the trace names them.
inline const std::vector<std::string> kStartSteps = {
    "initCheck16BitVideo", "splashCreate", "timeInitGameTime", "initApp", "initInstance", "ImmDisableIME",
    "initPalette", "curInit", "registerAppWindow", "registerRoomWindow", "registerNavigationWindow", "srand",
    "mwInitWindowManagement", "initGUI", "createAppWindow", "centerWindowInParent"};
inline const std::vector<std::string> kDataSteps = {
    "initAppData", "CoCreateInstance", "envNoSound", "soundInit", "dataFileFreeAll", "cdCreateDriveMap",
    "initAppEnvironment", "initUserData", "initRoomData", "dataFileInit", "dataFileInit", "initLoadSets",
    "dataFileInit", "dataFileInit", "dataFileInit", "dataFileInit", "dataFileInit", "dataFileInit", "dataFileInit",
    "dataFileInit", "resLibraryInit", "LoadMessageUnit", "SetMessageUnit", "eInitializeNLAGlobals",
    "eSetActiveBookNumber", "eLoadBookData"};
inline const std::vector<std::string> kRunSteps = {"Display3D::Init", "inetroom_GetBrevaneLoginNameFromCommandLine",
                                            "moviePlayIntroMovie", "taskListCreate", "taskListCreate",
                                            "createRoomWindow", "createNavigationWindow", "CreateStatusWindowA",
                                            "createChildWindows", "DB_Init", "selectRoom", "splashDestroy",
                                            "displayApp", "mainExecutionLoop", "PeekMessageA",
                                            "CreateNewPort"};
inline const std::vector<std::string> kShutdownSteps = {
    "YieldMask", "destroyChildWindows", "DB_Destroy", "destroyAllRoomData", "soundShutdown",
    "unloadPieceSetSoundSet", "clearGameList", "destroyUserData", "freeSets", "eUnloadBookData", "eUnloadBookData",
    "eUnloadBookData", "eUnloadBookData", "eUnloadBookData", "UnloadMessageUnits", "unregisterAppWindow",
    "unregisterRoomWindow", "curTerminate", "DeleteObject", "dataFileFreeAll", "shutdownGUI", "cdDestroyDriveMap",
    "Display3D::Quit", "terminateAppEnvironment", "CloseHandle", "CloseHandle"};

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}


// A whole run: start-up, the pump, shut-down and the task lists last.
inline std::vector<std::string> WholeRun() {
  return Join({kStartSteps, kDataSteps, kRunSteps, kShutdownSteps, {"taskListDestroy", "taskListDestroy"}});
}

// Where two step lists part: the index and the steps from there on each
// side; empty when they are equal.
inline std::string FirstDifference(const std::vector<std::string>& seen, const std::vector<std::string>& expected) {
  std::size_t index = 0;
  while (index < seen.size() && index < expected.size() && seen[index] == expected[index]) ++index;
  if (index == seen.size() && index == expected.size()) return {};
  const auto from = [index](const std::vector<std::string>& steps) {
    std::string text;
    for (std::size_t i = index; i < steps.size() && i < index + 4; ++i) text += steps[i] + " ";
    return text.empty() ? std::string("(the end)") : text;
  };
  return "step " + std::to_string(index) + ": seen " + from(seen) + "| expected " + from(expected);
}

}  // namespace frametest
