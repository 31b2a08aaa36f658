/*
 * Translates paths between POSIX, HFS and Windows forms by splitting them at separators and
 * rewriting each name. These are text operations: only the working folder is asked of the system,
 * and nothing checks that a path exists. HFS conversion to POSIX may leave ".." components or a
 * relative path, which the normalising function then resolves against a base. The way back to HFS,
 * and the parent and last-component helpers, expect that normalised form.
 */
#include "file_paths.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

namespace cfhost {

namespace {

// Empty parts are kept, so "/a" gives "" and "a", and an empty text gives one empty part. The
// views point into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string Replaced(std::string_view text, char from, char to) {
  std::string result(text);
  for (char& c : result) {
    if (c == from) c = to;
  }
  return result;
}

// The components of an HFS path after its volume (or after the leading ":"
// of a relative path), as POSIX components: an empty component between two
// others climbs to the parent; a trailing separator adds nothing.
std::string HFSComponentsToPosix(const std::vector<std::string_view>& components, size_t first) {
  std::string path;
  for (size_t i = first; i < components.size(); ++i) {
    const bool trailing = i + 1 == components.size();
    // For ":a::b" the components after the first are "a", "" and "b", giving "a/../b"; for ":a:"
    // the last one is empty and the result is "a".
    if (components[i].empty() && trailing) break;
    if (!path.empty()) path += '/';
    path += components[i].empty() ? std::string("..") : HFSNameToPosixName(components[i]);
  }
  return path;
}

}  // namespace

std::string WorkingFolder() {
  std::string folder(4096, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    // Only a buffer that is too small is worth another try; the size limit ends the doubling.
    if (errno != ERANGE || folder.size() > (1U << 20)) return "/";
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  return folder;
}

std::string NormalisePosixPath(std::string_view path, std::string_view base) {
  std::string joined;
  if (path.empty() || path.front() != '/') {
    joined.assign(base);
    joined += '/';
  }
  joined += path;
  // These views point into `joined`, which must not change from here on.
  std::vector<std::string_view> kept;
  for (std::string_view component : Split(joined, '/')) {
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // At the root there is nothing to drop, so ".." stays there: "../../b" on base "/x" gives
      // "/b".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(component);
  }
  std::string result;
  for (std::string_view component : kept) {
    result += '/';
    result += component;
  }
  return result.empty() ? std::string("/") : result;
}

std::string HFSNameToPosixName(std::string_view hfsName) { return Replaced(hfsName, '/', ':'); }
std::string PosixNameToHFSName(std::string_view posixName) { return Replaced(posixName, ':', '/'); }

std::string HFSPathToPosix(std::string_view hfsPath) {
  // Without a colon the text is a single relative name, even if it equals the boot volume's name.
  if (hfsPath.find(':') == std::string_view::npos) return HFSNameToPosixName(hfsPath);
  const std::vector<std::string_view> components = Split(hfsPath, ':');
  if (components.front().empty()) return HFSComponentsToPosix(components, 1);
  std::string path;
  // "Macintosh HD:a" becomes "/a", while "Disk:a" becomes "/media/Disk/a".
  if (components.front() != kBootVolumeName) {
    path.assign(kVolumesFolder);
    path += '/';
    path += HFSNameToPosixName(components.front());
  }
  path += '/';
  path += HFSComponentsToPosix(components, 1);
  return path;
}

std::string PosixPathToHFS(std::string_view posixPath) {
  std::vector<std::string_view> components = Split(posixPath, '/');
  components.erase(components.begin());  // before the leading "/"
  // The root "/" splits into two empty parts; clearing the one left gives "Macintosh HD:" with no
  // components.
  if (components.size() == 1 && components.front().empty()) components.clear();
  std::string volume(kBootVolumeName);
  size_t first = 0;
  // "/media/Disk/a" becomes "Disk:a", but "/media" alone names no volume and stays a folder of the
  // boot volume.
  if (components.size() >= 2 && components.front() == kVolumesFolder.substr(1) && !components[1].empty()) {
    volume = PosixNameToHFSName(components[1]);
    first = 2;
  }
  std::string path = volume + ":";
  for (size_t i = first; i < components.size(); ++i) {
    if (i > first) path += ':';
    path += PosixNameToHFSName(components[i]);
  }
  return path;
}

std::string WindowsPathToPosix(std::string_view windowsPath) {
  std::string path = Replaced(windowsPath, '\\', '/');
  // The added slash makes a drive path absolute: "C:\a" becomes "/C:/a".
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

std::string PosixPathToWindows(std::string_view posixPath) {
  std::string path = Replaced(posixPath, '/', '\\');
  // Recognises "\C:" alone or followed by a backslash, and drops the first character, so "/C:/a"
  // returns to "C:\a".
  const bool drive = path.size() >= 3 && path[0] == '\\' && path[2] == ':' && (path.size() == 3 || path[3] == '\\');
  if (drive) path.erase(path.begin());
  return path;
}

std::string ParentPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  // A slash at position 0 means the parent is the root, which is also its own parent.
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string LastComponent(std::string_view path) {
  if (path == "/") return "/";
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace cfhost
