// The options dialog of the start, the update check's time stamp, and the
// two steps that make the game's data usable by a user who may not write
// into the application's folder: editable copies in the preferences folder
// and the user's own write right on the data folders.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "CCommandLine.h"
#include "CDisplayManager.h"
#include "CFileUtilities.h"
#include "CAdvancedOptionsPanel.h"
#include "CGameOptionsDialog.h"
#include "CMacFilePath.h"
#include "CMacGame.h"
#include "CSystemUtilities.h"
#include "Displays.h"
#include "Folders.h"
#include "RegularFiles.h"
#include "ShellSettings.h"
#include "WinRegistry.h"

namespace {

constexpr unsigned long kErrorFolderNotWritable = 33;
constexpr unsigned long kErrorPermissionsFailed = 34;
constexpr int kCancelButton = 2;
constexpr OSType kDisplayGUIDTag = ShellCode("dmid");
constexpr unsigned long kFirstDisplayOptionString = 45;

std::filesystem::path PosixPath(const CFile& file) {
  return std::filesystem::path(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
}

CFile HfsFile(const CString& path) { return CFile(path, kCFURLHFSPathStyle); }

// The POSIX path of an item given by its ':'-form path relative to the
// folder; the item need not exist yet.
std::filesystem::path ItemOf(const CFile& folder, const CString& relative) {
  std::string path = relative.GetUTF8();
  std::replace(path.begin(), path.end(), ':', '/');
  return PosixPath(folder) / path;
}

// The display the registry's "PickedDevice" names, when it is still
// attached and listed; an unusable value is reported and ignored.
bool PickedScreen(CDisplayRef& screen) {
  std::uint32_t words[4] = {};
  DWORD size = sizeof words;
  if (!Wyndle::HaveRegistryValue(HKEY_CURRENT_USER, shell::kDirectDrawConfigKey, shell::kDDrawPickedDevice)) {
    return false;
  }
  if (!Wyndle::GetRegistryData(HKEY_CURRENT_USER, shell::kDirectDrawConfigKey, shell::kDDrawPickedDevice, words, size) ||
      size != sizeof words) {
    std::fprintf(stderr, "Quorvin: the stored display choice (\"PickedDevice\") is not a 16-byte display name; "
                         "the options dialog asks again.\n");
    return false;
  }
  const std::uint32_t displayID = words[1];
  GDHandle device = nullptr;
  if (displayID == 0 || DMGetGDeviceByDisplayID(displayID, &device, false) != noErr || device == nullptr) return false;
  screen = CDisplayRef(device);
  return CDisplayManager::IsInDeviceList(screen);
}

void StorePickedScreen(const CDisplayRef& screen) {
  const std::uint32_t words[4] = {kDisplayGUIDTag, screen.GetDisplayID(), 0, 0};
  static_assert(sizeof words == 16, "a display is named by 16 bytes");
  Wyndle::SetRegistryData(HKEY_CURRENT_USER, shell::kDirectDrawConfigKey, shell::kDDrawPickedDevice, words,
                          sizeof words, REG_BINARY);
}

// Copies the file through a temporary name beside the copy, so that an
// interrupted copy never stands under the final name.
bool CopyThroughTemporary(const std::filesystem::path& source, const std::filesystem::path& copy) {
  std::error_code error;
  std::filesystem::create_directories(copy.parent_path(), error);
  const std::filesystem::path partial = copy.parent_path() / (copy.filename().string() + ".partial");
  std::filesystem::remove(partial, error);
  if (!std::filesystem::copy_file(source, partial, error)) return false;
  // What is no regular file (a device, a FIFO) is never replaced.
  if (replaceRegularFile(partial.c_str(), copy.c_str()) == FileSave::kSaved) return true;
  std::filesystem::remove(partial, error);
  return false;
}

// Every file below the folder (and the folder) can be written by this
// process.
bool AllWritable(const std::filesystem::path& folder) {
  if (access(folder.c_str(), W_OK) != 0) return false;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (access(it->path().c_str(), W_OK) != 0) return false;
  }
  return !error;
}

// Adds the owner's write right (and search right on folders) to the folder
// and what it holds, for items this user owns; others' rights are never
// widened. False when some item is not the user's or refuses the change.
bool AddOwnerWriteRight(const std::filesystem::path& folder) {
  auto grant = [](const std::filesystem::path& item) {
    struct stat status {};
    if (lstat(item.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return S_ISLNK(status.st_mode);
    if (status.st_uid != geteuid()) return false;
    mode_t mode = status.st_mode | S_IWUSR | S_IRUSR;
    if (S_ISDIR(status.st_mode)) mode |= S_IXUSR;
    return (mode == status.st_mode || chmod(item.c_str(), mode & 07777) == 0);
  };
  bool granted = grant(folder);
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    granted = grant(it->path()) && granted;
  }
  return granted && !error;
}

}  // namespace

// ---------------------------------------------------------------------------
// The options dialog

void CMacGame::InitialiseDisplayCaptions(CDisplayRef screen) {
  const auto strings = static_cast<unsigned long>(GetPropertyNumber(ShellCode("spst")));
  CDisplayManager::InitialiseDisplayOptions(screen, strings, kFirstDisplayOptionString, kFirstDisplayOptionString + 1,
                                            kFirstDisplayOptionString + 2, kFirstDisplayOptionString + 3,
                                            kFirstDisplayOptionString + 4, kFirstDisplayOptionString + 5,
                                            kFirstDisplayOptionString + 6);
}

int CMacGame::DoStartupDialog() {
  SaveDefaultDisplayOptions(false);
  CDisplayRef screen;
  const bool validChoice = PickedScreen(screen);
  if (!validChoice) screen = CDisplayRef(GetMainDevice());
  InitialiseDisplayCaptions(screen);
  VideoOptions options;
  LoadDisplayOptions(options);
  CDisplayManager::SetOptions(options);
  if (mVersionChanged) ReEvaluatePrefs();

  const std::string key = GetPropertyText(ShellCode("regk")).GetNarrow();
  const bool show = !Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueGameOptionsDialogShown) ||
                    Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueGameOptionsDialogShouldShow) ||
                    mCommandKeyDown || !validChoice;
  if (!show) return 0;

  CGameOptionsDialog* dialog = CreateStartupDialog();
  const bool confirmed = dialog->DoDialog();
  delete dialog;
  if (!confirmed) {
    mStartEndedInDialog = true;
    return shell::kResultRequirementFailed;
  }
  StorePickedScreen(CDisplayManager::GetScreenDevice());
  if (mUseGameGamma) Wyndle::SetRegistryDouble(HKEY_CURRENT_USER, key.c_str(), shell::kRegValueScreenGamma, mGameGamma);
  CDisplayManager::GetOptions(options);
  SaveDisplayOptions(options);
  InitialiseCommandLine();
  RegFlushKey(HKEY_CURRENT_USER);
  return 0;
}

CGameOptionsDialog* CMacGame::CreateStartupDialog() {
  auto* dialog = new CGameOptionsDialog();
  dialog->Initialise();
  dialog->AddAboutPanel();
  if (CDisplayManager::CountPickableDisplays() > 1) {
    dialog->AddDisplayPickerPanel(reinterpret_cast<CDisplayPicker::Validator>(GetPropertyData(ShellCode("dclb"))),
                                  nullptr);
  }
  if (const unsigned long parts = static_cast<unsigned long>(GetPropertyNumber(ShellCode("stfe"))); (parts & 7) != 0) {
    dialog->AddVideoOptionsPanel(parts, static_cast<unsigned long>(GetPropertyNumber(ShellCode("rtvr"))),
                                 GetPropertyNumber(ShellCode("rtts")) != 0, &CallbackValidateResolution,
                                 &CallbackValidateDepth);
  }
  if (GetPropertyNumber(ShellCode("upda")) != 0) dialog->AddStartupOptionsPanel();
  dialog->AddExtrasOptionsPanel();
  dialog->AddSupportOptionsPanel();
  dialog->AddAdvancedOptionsPanel();
  if (GetPropertyNumber(ShellCode("test")) != 0) dialog->AddTestingOptionsPanel();
  return dialog;
}

CAdvancedOptionsPanel* CMacGame::CreateAdvancedOptionsPanel(WindowRef window, const CRect& bounds) {
  return new CAdvancedOptionsPanel(window, bounds, 0, false, false);
}

CStringList CMacGame::GetPrefsFilesToReport() {
  CStringList files;
  const CFile preferences = CFileUtilities::FindFolder(kUserDomain, kPreferencesFolderType, true, CString());
  const CString folder = preferences.GetFullPath(kCFURLHFSPathStyle);
  const CString separator(":");
  const CString base = folder.Right(1) == separator ? folder : folder + separator;
  files.push_back(base + GetPropertyText(ShellCode("cnam")) + separator + GetPropertyText(ShellCode("pnam")) +
                  CString(":Preferences Data"));
  files.push_back(base + CString("PelloryConfig:Preferences Data"));
  return files;
}

// No software-update framework exists on this system, so nothing is ever
// checked and no check time is recorded (a time stamp would claim a check
// that did not happen); the registry is written out as after a check.
int CMacGame::CheckForUpdates(bool) {
  RegFlushKey(HKEY_CURRENT_USER);
  return 0;
}

// ---------------------------------------------------------------------------
// Editable copies and access rights

int CMacGame::CopyRequiredDataFilesToPrefs() {
  FileMap map;
  if (!GetEditableDataFilesMap(map)) return 0;
  CFile data = HfsFile(CMacFilePath::GetCurrentDir());
  CFileUtilities::ResolveAlias(data);
  const CFile resources = CFileUtilities::GetApplicationResourcesFolder();
  const CFile preferences = GetGamePreferences(CString(), false);
  for (const auto& [key, value] : map) {
    std::error_code error;
    std::filesystem::path source = ItemOf(data, key);
    if (!std::filesystem::exists(source, error)) source = ItemOf(resources, key);
    if (!std::filesystem::is_regular_file(source, error)) continue;
    const std::filesystem::path copy = ItemOf(preferences, value);
    if (!std::filesystem::exists(copy, error)) CopyThroughTemporary(source, copy);
    if (std::filesystem::exists(copy, error)) CMacFilePath::AppendToCurrentFileMappings(key, value);
  }
  return 0;
}

int CMacGame::ChangePermissionsOfDataFiles() {
  FileMap map;
  if (!GetChangePermissionsFilesMap(map) || !CSystemUtilities::IsRunningOnX() ||
      CCommandLine::GetDefaultCommandLine().HasArgument(CString(shell::kCmdLineNoPermissionsCheck))) {
    return 0;
  }
  const CFile dataFolder = HfsFile(CMacFilePath::GetCurrentDir());
  int result = 0;
  for (const auto& [key, mode] : map) {
    (void)mode;  // others' rights are never widened: only the owner's write right is added
    const std::filesystem::path folder = ItemOf(dataFolder, key);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || AllWritable(folder)) continue;
    if (DoErrorDialog(kErrorFolderNotWritable, GetPropertyText(ShellCode("afan")) + CString(":") + key, CString()) ==
        kCancelButton) {
      result = shell::kResultUserCancelled;
      continue;
    }
    if (!AddOwnerWriteRight(folder) || !AllWritable(folder)) {
      DoErrorDialog(kErrorPermissionsFailed, CString(), CString());
      result = shell::kResultPermissionFailed;
    }
  }
  return result;
}
