// The start-up steps that prepare the toolbox and the path translation,
// check the machine, and take the extras settings, and the default
// directory map of the folders beside the application.
#include <filesystem>
#include <vector>

#include "CCommandLine.h"
#include "CFileUtilities.h"
#include "CMacFilePath.h"
#include "CDisplayManager.h"
#include "CMacGame.h"
#include "CProcessUtilities.h"
#include "CSessionManager.h"
#include "CSystemUtilities.h"
#include "CTimeUtilities.h"
#include "QDCursors.h"
#include "ShellSettings.h"
#include "WinFiles.h"
#include "WinRegistry.h"

namespace {

// These codes choose the alert: CheckSystemRequirements hands the first two to CheckVersion and
// the other three to DoErrorDialog.
constexpr unsigned long kErrorSystemVersion = 3;
constexpr unsigned long kErrorQuickTimeVersion = 6;
constexpr unsigned long kErrorClassic = 27;
constexpr unsigned long kErrorProcessorSpeed = 29;
constexpr unsigned long kErrorPhysicalMemory = 30;

// The path goes in as UTF-8 POSIX text and comes out in HFS form, the form InitialiseToolbox also
// uses for the folders it registers with CMacFilePath.
CString HfsPath(const std::filesystem::path& path) {
  return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
}

std::filesystem::path PosixPath(const CFile& file) {
  return std::filesystem::path(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
}

CString DecimalText(unsigned long number) {
  CString text;
  text.Format("%lu", number);
  return text;
}

// The application events the shell handles (the update framework's class
// has no counterpart here: there is no such framework).
std::vector<EventTypeSpec> ApplicationEventTypes() {
  std::vector<EventTypeSpec> types = {
      {kEventClassCommand, kEventCommandProcess}, {kEventClassApplication, kEventAppActivated},
      {kEventClassApplication, kEventAppDeactivated}, {kEventClassApplication, kEventAppQuit},
      {kEventClassMouse, kEventMouseMoved}, {kEventClassMouse, kEventMouseDragged},
      {kEventClassPause, kEventPauseApplication}, {kEventClassPause, kEventResumeApplication},
  };
  if (CDisplayManager::AppHandlesMouseEvents()) {
    // Offset 6 is the count of entries before the pause pair, so the mouse events land between
    // kEventMouseDragged and kEventPauseApplication, making 11 entries instead of 8. An entry
    // added to or removed from the list above that pair must change the offset too.
    types.insert(types.begin() + 6, {{kEventClassMouse, kEventMouseWheelMoved},
                                     {kEventClassMouse, kEventMouseDown},
                                     {kEventClassMouse, kEventMouseUp}});
  }
  return types;
}

}  // namespace

int CMacGame::InitialiseToolbox() {
  InitCursor();
  CSessionManager::EnterSession(1);
  InitialiseMenuBar();
  // The null test keeps a second call from installing a second handler. The event list is built
  // here, so a later change of AppHandlesMouseEvents does not by itself alter what was registered.
  if (mAppEventHandler == nullptr) {
    const std::vector<EventTypeSpec> types = ApplicationEventTypes();
    InstallEventHandler(GetApplicationEventTarget(), &CMacGame::CallbackAppEvent,
                        static_cast<std::uint32_t>(types.size()), types.data(), this, &mAppEventHandler);
  }
  Wyndle::SetDefaultTypeCreator(static_cast<OSType>(GetPropertyNumber(ShellCode("doct"))),
                                static_cast<OSType>(GetPropertyNumber(ShellCode("appt"))));

  CMacFilePath::SetLibraryConvertsPaths(true);
  const CFile applicationFolder = CFileUtilities::GetApplicationFile().GetParent();
  CFile dataFolder;
  if (const CString dataName = GetPropertyText(ShellCode("afan")); !dataName.IsEmpty()) {
    // The data folder may be an alias, so it is resolved before the directory test. dataFolder is
    // assigned only when that test passes; otherwise it stays unspecified and dataPath below is
    // empty.
    CFile candidate = applicationFolder.GetChild(dataName);
    CFileUtilities::ResolveAlias(candidate);
    if (candidate.DirectoryExists()) dataFolder = candidate;
  }
  const CString applicationPath = applicationFolder.GetFullPath(kCFURLHFSPathStyle);
  const CString dataPath = dataFolder.IsSpecified() ? dataFolder.GetFullPath(kCFURLHFSPathStyle) : CString();
  CMacFilePath::AddAbsolutePath(applicationPath);
  CMacFilePath::AddAbsolutePath(dataPath);
  CMacFilePath::AddAbsolutePath(GetGamePreferences(CString(), false).GetFullPath(kCFURLHFSPathStyle));
  if (const CString extra = GetPropertyText(ShellCode("cdpt")); !extra.IsEmpty()) CMacFilePath::AddAbsolutePath(extra);
  // Both map getters are virtual and start from an empty map; a false result leaves CMacFilePath's
  // mappings as they were.
  if (FileMap files; GetFileMappings(files)) CMacFilePath::SetFileMappings(files);
  if (FileMap folders; GetDirectoryMappings(folders)) CMacFilePath::SetDirectoryMappings(folders);
  CMacFilePath::SetAppFolderMapping(applicationPath, dataPath);
  if (dataFolder.IsSpecified()) {
    // CQuorvinGame builds its list of shipped personalities from CMacFilePath::GetCurrentDir, so
    // its editable files map depends on this having run first.
    CMacFilePath::SetCurrentDir(dataPath, false);
    CMacFilePath::AddShieldedFolder(dataPath);
  }

  // The preset 1 selects kTimeUtilUpTime; any other value, such as 0, selects
  // kTimeUtilMicroseconds.
  DWORD timer = 1;
  Wyndle::GetRegistryDWord(HKEY_CURRENT_USER, GetPropertyText(ShellCode("regk")).GetNarrow(), shell::kRegValueTimer,
                           timer);
  CTimeUtilities::InitialiseTimeUtils(timer == 1 ? kTimeUtilUpTime : kTimeUtilMicroseconds);
  return 0;
}

// Maps folders reached through symbolic links beside the application. If the folder cannot be
// opened, the iterator starts at its end, nothing is added, and an empty map gives false.
bool CMacGame::GetDirectoryMappings(FileMap& map) {
  const CString dataName = GetPropertyText(ShellCode("afan"));
  std::error_code error;
  const std::filesystem::path folder = PosixPath(CFileUtilities::GetApplicationFile().GetParent());
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    if (!item.is_symlink(error)) continue;
    const CString name(item.path().filename().c_str(), -1, kCFStringEncodingUTF8);
    // The data folder's own link is left out because InitialiseToolbox resolves and registers that
    // folder itself.
    if (name.EqualNoCase(dataName)) continue;
    // Canonical follows the whole chain of links and reports an error for a dangling one, which is
    // skipped like a link to a plain file.
    const std::filesystem::path target = std::filesystem::canonical(item.path(), error);
    if (error || !std::filesystem::is_directory(target, error)) continue;
    // The key is the target's name, not the link's: a link "Extra" to a folder "Sounds" is entered
    // as "Sounds". Two targets with the same name share one entry, and the one visited last wins.
    map[CString(target.filename().c_str(), -1, kCFStringEncodingUTF8)] = HfsPath(target);
  }
  return !map.empty();
}

// The checks run in order and the first failure ends them, so later requirements go unreported
// until the earlier one is met.
int CMacGame::CheckSystemRequirements() {
  CCommandLine& commandLine = CCommandLine::GetDefaultCommandLine();
  if (CSystemUtilities::IsRunningOnX()) {
    if (!CheckVersion(CSystemUtilities::GetSystemVersion(), static_cast<unsigned long>(GetPropertyNumber(ShellCode("rosx"))),
                      kErrorSystemVersion, true) ||
        !CheckVersion(CSystemUtilities::GetQuickTimeVersion(),
                      static_cast<unsigned long>(GetPropertyNumber(ShellCode("rqtm"))), kErrorQuickTimeVersion, true)) {
      return shell::kResultRequirementFailed;
    }
    // A property of 0, as CQuorvinGame answers, skips the Classic test without asking whether it
    // is running.
    if (GetPropertyNumber(ShellCode("nocl")) != 0 && CSystemUtilities::IsClassicRunning()) {
      DoErrorDialog(kErrorClassic, CString(), CString());
      return shell::kResultRequirementFailed;
    }
  }
  const unsigned long speed = static_cast<unsigned long>(GetPropertyNumber(ShellCode("cpum")));
  // A required speed of 0 or the command-line switch turns the check off; a machine exactly at the
  // required speed passes.
  if (!commandLine.HasArgument(CString(shell::kCmdLineNoCPUCheck)) && speed != 0 &&
      CSystemUtilities::GetCPUSpeed() < speed) {
    DoErrorDialog(kErrorProcessorSpeed, CString(), DecimalText(speed));
    return shell::kResultRequirementFailed;
  }
  const unsigned long memory = static_cast<unsigned long>(GetPropertyNumber(ShellCode("pram")));
  if (!commandLine.HasArgument(CString(shell::kCmdLineNoMemoryCheck)) && memory != 0 &&
      CSystemUtilities::GetPhysicalMemory() < memory) {
    // The requirement is compared in bytes but shown in units of 1,048,576 bytes: 268435456 >> 20
    // displays as 256, any remainder being dropped.
    DoErrorDialog(kErrorPhysicalMemory, CString(), DecimalText(memory >> 20));
    return shell::kResultRequirementFailed;
  }
  return 0;
}

// The flag is stored for other code to read; its value does not affect the result, which is 0
// either way.
int CMacGame::CheckUpgrader() {
  // No software-update framework exists on this system: it never checks,
  // so the start goes on.
  mUseUpgrader = GetGameFlag(shell::kRegValueUseUpgrader, mUseUpgrader);
  return 0;
}

int CMacGame::InitializeExtras() {
  const std::string gameKey = GetPropertyText(ShellCode("regk")).GetNarrow();
  bool flag = false;
  // Reading into a local lets the member keep its earlier value when GetRegistryFlag returns
  // false.
  if (Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, gameKey.c_str(), shell::kRegValuePauseiTunes, flag)) {
    mPauseiTunes = flag;
  }
  if (Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, gameKey.c_str(), shell::kRegValueSetiChatAway, flag)) {
    mSetiChatAway = flag;
  }
  // Unlike the two flags, the message is assigned without a test, so each call replaces the
  // earlier text.
  miChatAwayMessage = Wyndle::GetRegistryString(HKEY_CURRENT_USER, gameKey.c_str(), shell::kRegValueSetiChatAwayMessage);
  return 0;
}
