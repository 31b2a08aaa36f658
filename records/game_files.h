// Files of the game model, named as the game names them: Windows-style paths
// ("\" between names) made from the folders of the game's services, turned
// into this machine's paths by the platform's path translation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// This machine's path of a Windows-style path; empty when it cannot name a
// file.
std::string gameHostPath(const std::string& windowsPath);

// The form in which the game names a folder of this machine (for tools and
// tests that hand the game such folders): the folder, made absolute from the
// working folder when it is relative, is registered with the path
// translation so that paths below it are taken as they are.
std::string gameFolderForHostFolder(const std::string& hostFolder);
// The game's name of a file of this machine (as a command line gives it,
// relative to the working folder or absolute): its folder as above, a
// backslash and its leaf name.
std::string gameNameOfHostPath(const std::string& hostPath);

// Reads the first size bytes of the file (fewer when it is shorter) into
// buffer; false when the file does not open for reading.
bool gameReadFileStart(const std::string& windowsPath, std::uint8_t* buffer, std::size_t size, std::size_t& got);

// The size of the file in bytes; -1 when it does not open for reading.
long long gameFileSize(const std::string& windowsPath);

// Writes the whole file: the bytes go to a new file in the same folder,
// which then replaces the old one, so that a failure never loses the file
// that was there. False when anything fails.
bool gameWriteFileWhole(const std::string& windowsPath, const std::uint8_t* bytes, std::size_t size);

// The same, telling a file that cannot be made from a write that failed.
enum class GameFileWrite { kWritten, kNotCreated, kWriteFailed };
GameFileWrite gameWriteFileWholeChecked(const std::string& windowsPath, const std::uint8_t* bytes, std::size_t size);

// What the open and save commands need to know of an item on disk.
struct GameFileFacts {
  bool exists = false;
  bool folder = false;
  bool hidden = false;          // the Finder's invisible flag, or a leaf name beginning with "."
  std::uint32_t macType = 0;    // the Mac file type, 0 when none
};
GameFileFacts gameFileFacts(const std::string& windowsPath);
