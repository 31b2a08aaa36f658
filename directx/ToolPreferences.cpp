/*
 * Loads the tool's preference files into temporary registry trees and copies keys from them into
 * the application's registry. The trees are opened immutable; only MergeOlderToolConfiguration
 * makes one mutable again, to have it saved on Close. That merge must run before
 * ImportCalibrations, which reads the same current file.
 */
#include "ToolPreferences.h"

#include <filesystem>
#include <string>

#include "CFileList.h"
#include "CFileUtilities.h"
#include "CRegistry.h"
#include "Folders.h"
#include "VxnSystem.h"
#include "WinRegistry.h"

namespace Vexilon {

namespace {

CFile PreferencesItem(const char* name) {
  return CFileUtilities::FindFolder(kOnSystemDisk, kPreferencesFolderType, false, CString(name));
}

// A tool file that may be read: missing (an empty registry) or not larger
// than the limit.
bool IsReadableSize(const CFile& file) {
  if (!file.FileExists()) return true;
  std::error_code error;
  // With the error_code argument a failure does not throw; the file then counts as unreadable.
  const auto size = std::filesystem::file_size(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(), error);
  return !error && size <= kMostToolFileBytes;
}

CFile ToolRegistryFile() { return PreferencesItem(kOskerelPreferencesName).GetChild(CString("Preferences Data")); }

// Opens the tool's registry file without writing it back; false when it
// cannot be read (it is then left as it is).
bool OpenToolRegistry(CRegistry& registry) {
  if (!IsReadableSize(ToolRegistryFile())) return false;
  registry.SetMutable(false);
  const OSStatus opened =
      registry.Open(CString(kOskerelRegistryPath), kOnSystemDisk, kPreferencesFolderType, 0, 0);
  return opened == noErr && registry.GetRoot() != nullptr;
}

// Opens a tool file read-only; false when it is too large or unreadable.
bool OpenReadOnly(CRegistry& registry, const CFile& file) {
  if (!file.FileExists() || !IsReadableSize(file)) return false;
  registry.SetMutable(false);
  return registry.Open(file) == noErr && registry.GetRoot() != nullptr;
}

// Serialises the whole tree so that its states before and after a merge can be compared as
// strings.
std::string TreeText(CRegistry& registry) {
  std::string text;
  registry.WriteRegistryKey(text, registry.GetRoot(), 0);
  return text;
}

}  // namespace

void MergeOlderToolConfiguration() {
  if (!PreferencesItem(kPelloryConfigFolderName).DirectoryExists()) return;
  CRegistry tool;
  if (!OpenToolRegistry(tool)) return;
  CRegistry older;
  if (!OpenReadOnly(older, PreferencesItem(kPelloryConfigFolderName).GetChild(CString("Preferences Data")))) return;
  const std::string before = TreeText(tool);
  // false keeps the values the current file already has; ImportVirtualDevices passes true so that
  // later files win.
  tool.GetRoot()->CopyFromKey(older.GetRoot(), false);
  // Returns with tool still immutable, so a merge that changed nothing writes no file.
  if (TreeText(tool) == before) return;
  tool.SetMutable(true);
  tool.Close();
}

void ImportCalibrations() {
  CRegistry tool;
  if (!OpenToolRegistry(tool)) return;
  // In the file's tree the user key is a named child of the root, so its name goes before the path
  // that RegCreateKeyA takes relative to HKEY_CURRENT_USER.
  const CString path = CString(Wyndle::kNameCurrentUser) + CString("\\") + CString(kCalibrationsKey);
  const CRegistryKey* calibrations = tool.GetRoot()->FindSubKey(path, '\\');
  if (calibrations == nullptr) return;
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kCalibrationsKey, &key) != ERROR_SUCCESS) return;
  // An HKEY here is a CRegistryKey pointer. Creating the key first makes sure that it has a parent
  // to insert the tool's key into.
  reinterpret_cast<CRegistryKey*>(key)->GetParent()->InsertSubKey(calibrations);
}

void ImportVirtualDevices() {
  // Deleted before the folder is checked, so devices imported earlier do not remain when their
  // files are gone.
  RegDeleteKeyA(HKEY_CURRENT_USER, kVirtualDevicesKey);
  const CFile folder = PreferencesItem(kOskerelPreferencesName).GetChild(CString(kVirtualDevicePreferencesName));
  if (!folder.DirectoryExists()) return;
  CRegistryKey* applicationRoot = Wyndle::GetRegistryKey(nullptr, "");
  if (applicationRoot == nullptr) return;
  const CFileList files(folder, false, nullptr, nullptr);
  for (const CFile& file : files) {
    CRegistry devices;
    if (OpenReadOnly(devices, file)) applicationRoot->CopyFromKey(devices.GetRoot(), true);
  }
}

}  // namespace Vexilon
