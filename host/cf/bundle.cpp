// Bundles: their folders, resources and information lists.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <new>
#include <pugixml.hpp>

#include "CFBundle.h"
#include "bundle_layout.h"
#include "cf_object.h"
#include "cf_string.h"
#include "file_paths.h"
#include "url_object.h"

namespace {

// Finds a bundle's resources and information values by looking at folders on disk. A bundle
// settles its layout when it is made, with or without a Contents folder, and later paths follow
// from that. The information list is read at the first lookup and kept for the object's life. The
// main bundle is derived from the path of the running program; others come from a folder URL.
bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// A bundle; handed out as a CFBundleRef, which points at it.
class Bundle final : public cfhost::Object {
 public:
  explicit Bundle(std::string folder)
      : folder_(std::move(folder)), contents_(IsFolder(cfhost::JoinPath(folder_, "Contents"))) {}

  // A bundle reference is the address of the object's reference count, as
  // for every object that CFRelease accepts.
  static Bundle* From(CFBundleRef bundle) { return static_cast<Bundle*>(reinterpret_cast<cfhost::Object*>(bundle)); }
  CFBundleRef AsRef() { return reinterpret_cast<CFBundleRef>(static_cast<cfhost::Object*>(this)); }

  const std::string& Folder() const { return folder_; }
  std::string ResourcesFolder() const {
    return contents_ ? cfhost::JoinPath(folder_, "Contents/Resources") : folder_;
  }
  std::string InfoListPath() const {
    return cfhost::JoinPath(folder_, contents_ ? "Contents/Info.plist" : "Info.plist");
  }

  // The string stays owned by the bundle, so a caller who needs it beyond the bundle's life must
  // retain it. Null when the key is absent.
  CFStringRef InfoValue(const std::string& key) {
    // Runs the read once even when several threads ask together. A file that cannot be loaded also
    // counts as read: the map stays empty and later lookups do not try again.
    std::call_once(infoRead_, [this] { ReadInfoList(); });
    const auto found = info_.find(key);
    return found == info_.end() ? nullptr : found->second.get();
  }

 private:
  void ReadInfoList() {
    pugi::xml_document document;
    if (!document.load_file(InfoListPath().c_str())) return;
    const pugi::xml_node dictionary = document.child("plist").child("dict");
    for (pugi::xml_node key = dictionary.child("key"); key; key = key.next_sibling("key")) {
      // In a property list the value is the element right after its key. Values other than strings
      // are skipped, so their keys look absent.
      const pugi::xml_node value = key.next_sibling();
      if (std::string_view(value.name()) != "string") continue;
      CFStringRef text = cfhost::Utf8ToString(value.child_value());
      // Adopt takes over the new string's reference, so the map releases it. A repeated key
      // replaces the earlier value.
      if (text != nullptr) info_[key.child_value()] = cfhost::Ref<CFString>::Adopt(const_cast<CFString*>(text));
    }
  }

  // Must stay declared before contents_, whose initialiser reads it.
  std::string folder_;
  bool contents_;
  std::once_flag infoRead_;
  std::map<std::string, cfhost::Ref<CFString>> info_;
};

}  // namespace

namespace cfhost {

std::string RunningProgramPath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no NUL and cuts a long path silently, so a result that fills all 4096 bytes is
  // treated as cut and refused.
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

// For "/opt/A.app/Contents/MacOS/A" gives "/opt/A.app"; empty when the program does not lie in
// Contents/MacOS.
std::string BundleFolderOfProgram(const std::string& programPath) {
  const std::string macOS = ParentPath(programPath);
  const std::string contents = ParentPath(macOS);
  if (LastComponent(macOS) != "MacOS" || LastComponent(contents) != "Contents" || contents == "/") return {};
  return ParentPath(contents);
}

}  // namespace cfhost

CFBundleRef CFBundleGetMainBundle() {
  // Made once and kept for the life of the process; a null result is kept too.
  static Bundle* const mainBundle = []() -> Bundle* {
    const std::string program = cfhost::RunningProgramPath();
    if (program.empty()) return nullptr;
    std::string folder = cfhost::BundleFolderOfProgram(program);
    // A program outside a bundle layout uses its own folder as the bundle.
    if (folder.empty()) folder = cfhost::ParentPath(program);
    return new (std::nothrow) Bundle(folder);
  }();
  return mainBundle != nullptr ? mainBundle->AsRef() : nullptr;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (bundleURL == nullptr || !IsFolder(bundleURL->path)) return nullptr;
  Bundle* bundle = new (std::nothrow) Bundle(bundleURL->path);
  return bundle != nullptr ? bundle->AsRef() : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  return bundle != nullptr ? cfhost::NewFileURL(Bundle::From(bundle)->Folder(), "/", true) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  return bundle != nullptr ? cfhost::NewFileURL(Bundle::From(bundle)->ResourcesFolder(), "/", true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
  if (bundle == nullptr || CFStringGetLength(resourceName) == 0) return nullptr;
  std::string leaf = cfhost::StringToUtf8(resourceName);
  if (CFStringGetLength(resourceType) > 0) {
    leaf += '.';
    leaf += cfhost::StringToUtf8(resourceType);
  }
  std::string folder = Bundle::From(bundle)->ResourcesFolder();
  if (CFStringGetLength(subDirName) > 0) folder = cfhost::JoinPath(folder, cfhost::StringToUtf8(subDirName));
  // The unlocalised place wins, then English.lproj, then en.lproj. With name "a", type "png" and
  // subfolder "img", the tries are img/a.png, img/English.lproj/a.png and img/en.lproj/a.png under
  // the resources folder.
  for (const char* localisation : {"", "English.lproj", "en.lproj"}) {
    const std::string place = *localisation != '\0' ? cfhost::JoinPath(folder, localisation) : folder;
    const std::string path = cfhost::NormalisePosixPath(cfhost::JoinPath(place, leaf), "/");
    if (Exists(path)) return cfhost::NewFileURL(path, "/", IsFolder(path));
  }
  return nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  if (bundle == nullptr || key == nullptr) return nullptr;
  return Bundle::From(bundle)->InfoValue(cfhost::StringToUtf8(key));
}
