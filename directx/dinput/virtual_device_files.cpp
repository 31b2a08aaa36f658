// Exporting the virtual devices as the calibration tool's files: one
// registry file per device in "Oskerel:Virtual Devices". The files are
// written into a fresh folder beside the old one, which is swapped in only
// when every file was written, so neither a failure nor a device's name can
// lose files or write outside the folder.
#include <filesystem>
#include <set>
#include <system_error>

#include "CFileUtilities.h"
#include "Folders.h"
#include "VxnDIVirtualDevInfo.h"
#include "VxnDirectInput8.h"

namespace Vexilon {

namespace {

constexpr std::size_t kMaxFileNameBytes = 31;
constexpr const char* kStagingSuffix = ".new";
constexpr const char* kRetiredSuffix = ".old";

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUTF8(std::string text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// A name not yet used in the folder being written (names that differ only
// by what was made safe get a number).
std::string UniqueName(const std::string& name, std::set<std::string>& used) {
  std::string candidate = name;
  for (int n = 2; used.count(candidate) != 0; ++n) {
    const std::string suffix = " " + std::to_string(n);
    candidate = CutUTF8(name, kMaxFileNameBytes - suffix.size()) + suffix;
  }
  used.insert(candidate);
  return candidate;
}

}  // namespace

std::string SafeFileName(const CString& name) {
  std::string safe;
  for (const char* c = name.GetUTF8(); *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    safe += (byte < 0x20 || byte == '/' || byte == ':' || byte == '\\') ? '_' : *c;
  }
  safe = CutUTF8(safe, kMaxFileNameBytes);
  if (safe.empty() || safe == "." || safe == ".." || safe.front() == '.') safe = "_" + CutUTF8(safe, kMaxFileNameBytes - 1);
  return safe;
}

HRESULT ExportVirtualDeviceFiles() {
  namespace fs = std::filesystem;
  const CFile preferences = CFileUtilities::FindFolder(kOnSystemDisk, kPreferencesFolderType, true, CString());
  if (!preferences.Exists()) return kResultFailure;
  const fs::path tool = fs::path(preferences.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8()) / kOskerelPreferencesName;
  const fs::path target = tool / kVirtualDevicePreferencesName;
  const fs::path staging = tool / (std::string(kVirtualDevicePreferencesName) + kStagingSuffix);
  const fs::path retired = tool / (std::string(kVirtualDevicePreferencesName) + kRetiredSuffix);
  std::error_code error;
  fs::create_directories(tool, error);
  fs::remove_all(staging, error);
  if (!fs::create_directory(staging, error)) return kResultFailure;
  std::set<std::string> used;
  for (const auto& [guid, definition] : gVxnVirtualDeviceMap) {
    const fs::path file = staging / UniqueName(SafeFileName(definition->GetName()), used);
    if (definition->WriteToFile(CFile(CString(file.c_str()), kCFURLPOSIXPathStyle)) != 0) {
      fs::remove_all(staging, error);
      return kResultFailure;
    }
  }
  fs::remove_all(retired, error);
  if (fs::exists(target) && (fs::rename(target, retired, error), error)) return kResultFailure;
  fs::rename(staging, target, error);
  if (error) {
    fs::rename(retired, target, error);
    return kResultFailure;
  }
  fs::remove_all(retired, error);
  return DI_OK;
}

}  // namespace Vexilon
