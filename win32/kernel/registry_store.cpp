// The process's registry: finding, opening and writing its file, and
// finding keys by path.
#include <algorithm>
#include <string>

#include "CFileUtilities.h"
#include "CRegistry.h"
#include "CSystemUtilities.h"
#include "Folders.h"
#include "Resources.h"
#include "WinProfile.h"
#include "WinRegistry.h"

CRegistryKey* Wyndle::gRootKey = nullptr;

namespace {

constexpr ResType kStringResourceType = 0x53545220;  // 'STR '
constexpr OSType kUnknownCreator = 0x3F3F3F3F;       // '????'
constexpr OSType kPreferencesFileType = 0x70726566;  // 'pref'

// Made on first use, which may be a static initialiser, and never
// destroyed, so that late callers still find it.
CRegistry& TheRegistry() {
  static auto* registry = new CRegistry;
  return *registry;
}

// Writes the registry once more when the thread that opened it ends, the
// main thread's at process exit. It is a thread-local object made after the
// registry has read its file, so it ends before the text conversions that
// writing needs, which are made on first use per thread too.
struct ExitWriter {
  ~ExitWriter() {
    if (Wyndle::gRootKey != nullptr) TheRegistry().Flush();
  }
};

void WriteAtExit() {
  // A conversion first, so that the conversions' thread-local state exists
  // before the writer and thus outlives it.
  static_cast<void>(CString(Wyndle::kNameSoftware).GetUTF8());
  thread_local ExitWriter writer;
  static_cast<void>(writer);
}

// The text of the application's "Registry Path" 'STR ' resource: every
// byte after its length byte; empty when it is missing.
CString PathFromResource() {
  CSystemUtilities::GetAppResFile();
  const CString name(Wyndle::kRegistryPathResource);
  unsigned char pascalName[256] = {};
  const std::string bytes = name.GetNarrow();
  pascalName[0] = static_cast<unsigned char>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), pascalName + 1);
  Handle resource = GetNamedResource(kStringResourceType, pascalName);
  const long size = resource != nullptr ? GetHandleSize(resource) : 0;
  if (size < 2) return CString();
  return CString(*resource + 1, size - 1);
}

CString RegistryPath() {
  const CString fromResource = PathFromResource();
  if (fromResource.IsNotEmpty()) return fromResource;
  return CFileUtilities::GetBundleInfoPListKeyValue(nullptr, CString(Wyndle::kRegistryPathBundle));
}

// The key a predefined HKEY stands for, by name; null for any other value.
const char* PredefinedKeyName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return Wyndle::kNameClassesRoot;
  if (key == HKEY_CURRENT_USER) return Wyndle::kNameCurrentUser;
  if (key == HKEY_LOCAL_MACHINE) return Wyndle::kNameLocalMachine;
  if (key == HKEY_USERS) return Wyndle::kNameUsers;
  if (key == HKEY_CURRENT_CONFIG) return Wyndle::kNameCurrentConfig;
  return nullptr;
}

// The key the handle stands for, before any path.
CRegistryKey* BaseKey(HKEY key) {
  if (key == nullptr) return Wyndle::gRootKey;
  if (const char* name = PredefinedKeyName(key)) return Wyndle::gRootKey->GetSubKey(CString(name));
  return reinterpret_cast<CRegistryKey*>(key);
}

CRegistryKey* FindPath(CRegistryKey* from, const CString& path) {
  const CString separator("\\");
  CRegistryKey* key = from;
  unsigned long start = 0;
  while (key != nullptr && start < path.GetLength()) {
    const int found = path.Find(separator, static_cast<int>(start));
    const unsigned long end = found < 0 ? path.GetLength() : static_cast<unsigned long>(found);
    if (end > start) key = key->GetSubKey(path.Mid(start, static_cast<long>(end - start)));
    start = end + 1;
  }
  return key;
}

}  // namespace

OSStatus Wyndle::InitialiseRegistry(const char* path, short volume, OSType folderType) {
  CRegistry& registry = TheRegistry();
  const OSStatus opened = registry.Open(CString(path), volume, folderType, kUnknownCreator, kPreferencesFileType);
  CRegistryKey* root = registry.GetRoot();
  if (root == nullptr) return opened != noErr ? opened : OSStatus{memFullErr};
  for (const char* name : {kNameClassesRoot, kNameCurrentConfig, kNameCurrentUser, kNameLocalMachine, kNameUsers}) {
    if (!root->HasSubKey(CString(name))) root->CreateSubKey(CString(name));
  }
  if (CRegistryKey* machine = root->GetSubKey(CString(kNameLocalMachine))) machine->CreateSubKey(CString(kNameSoftware));
  gRootKey = root;
  WriteAtExit();
  return opened;
}

OSStatus Wyndle::DoAutoInitialise() {
  const CString path = RegistryPath();
  if (path.IsEmpty()) return fnfErr;
  return InitialiseRegistry(path.GetNarrow(), kOnSystemDisk, kPreferencesFolderType);
}

CRegistryKey* Wyndle::LocateKey(HKEY key, const CString& path) {
  if (gRootKey == nullptr) DoAutoInitialise();
  if (gRootKey == nullptr) return nullptr;
  return FindPath(BaseKey(key), path);
}

void Wyndle::GetRegistryLocation(FSSpec* location) {
  if (location == nullptr) return;
  location->vRefNum = 0;
  location->parID = 0;
  location->name[0] = 0;
  if (gRootKey == nullptr) DoAutoInitialise();
  if (gRootKey == nullptr) return;
  TheRegistry().GetParentFolder().GetFSSpec(*location);
}

LONG RegFlushKey(HKEY) {
  const OSStatus written = Wyndle::gRootKey != nullptr ? TheRegistry().Flush() : OSStatus{noErr};
  Wyndle::FlushIniFiles();
  return written == noErr ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}
