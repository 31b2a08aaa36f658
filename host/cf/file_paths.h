// POSIX paths and their HFS and Windows forms, shared by the URL calls and
// the File Manager.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cfhost {

// The name of the boot volume ("/") in HFS paths.
inline constexpr std::string_view kBootVolumeName = "Macintosh HD";
// The folder in which every other volume appears, by its name.
inline constexpr std::string_view kVolumesFolder = "/media";

// The absolute path with "." and ".." components resolved, repeated and
// trailing "/" removed ("/" stays). A relative path is joined to `base`
// (an absolute folder path) first.
std::string NormalisePosixPath(std::string_view path, std::string_view base);
// The process's working folder; "/" when it cannot be read.
std::string WorkingFolder();

// The POSIX form of an HFS path (UTF-8, not yet normalised); relative
// paths (beginning with ":") give a relative POSIX path.
std::string HFSPathToPosix(std::string_view hfsPath);
// The HFS form of a normalised absolute POSIX path.
std::string PosixPathToHFS(std::string_view posixPath);
std::string WindowsPathToPosix(std::string_view windowsPath);
std::string PosixPathToWindows(std::string_view posixPath);

// A name between separators: "/" in an HFS name is ":" in the POSIX name.
std::string HFSNameToPosixName(std::string_view hfsName);
std::string PosixNameToHFSName(std::string_view posixName);

// The parent folder and the last component of a normalised absolute path.
std::string ParentPath(std::string_view path);
std::string LastComponent(std::string_view path);
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace cfhost
