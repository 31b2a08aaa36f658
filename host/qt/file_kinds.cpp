// Which importer can open a file, by its name's extension.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "Movies.h"

namespace {

// Judges by a path's extension whether a graphics importer or the movie reader suits the file;
// stat confirms that the path exists, but the contents are not read. The extension is cut out and
// lowered, then looked up in two fixed lists that share no entry, so at most one of the two
// answers is true.
std::string LowerExtension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "/a.b/file" has no extension, while
  // "/a/file.PNG" gives "png".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string extension(path.substr(dot + 1));
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return extension == name; });
}

}  // namespace

OSErr CanQuickTimeOpenFile(std::string_view posixPath, OSType, OSType, bool* outCanOpenWithGraphicsImporter,
                           bool* outCanOpenAsMovie, bool* outPreferGraphicsImporter, std::uint32_t) {
  struct stat status {};
  const std::string path(posixPath);
  // On this return the outputs are left untouched.
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return fnfErr;
  const std::string extension = LowerExtension(posixPath);
  const bool picture = IsOneOf(extension, {"png", "jpg", "jpeg", "bmp", "tif", "tiff"});
  const bool movie = IsOneOf(extension, {"mov", "qt", "mp4", "m4v", "avi", "mpg", "mpeg", "wav", "aif", "aiff",
                                         "aifc", "mp3"});
  if (outCanOpenWithGraphicsImporter != nullptr) *outCanOpenWithGraphicsImporter = picture;
  if (outCanOpenAsMovie != nullptr) *outCanOpenAsMovie = movie;
  if (outPreferGraphicsImporter != nullptr) *outPreferGraphicsImporter = picture;
  return noErr;
}
