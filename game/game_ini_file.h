// An ini file named as the game names files (Windows style), read and
// written through the platform's ini files: the user's private profile and
// the tournament room's test scripts.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CWinIniFile;

class GameIniFile {
 public:
  // Reads the file; a missing one reads as empty and is made when first
  // written.
  explicit GameIniFile(const std::string& windowsPath);
  ~GameIniFile();
  GameIniFile(const GameIniFile&) = delete;
  GameIniFile& operator=(const GameIniFile&) = delete;

  // False when the path names no file that can be read or made.
  bool usable() const { return ini_ != nullptr; }
  bool hasKey(const std::string& section, const std::string& key) const;
  std::string text(const std::string& section, const std::string& key, const std::string& fallback) const;
  // The number at the start of the value (as GetPrivateProfileInt reads
  // it); the fallback when the key is missing or holds no number.
  int number(const std::string& section, const std::string& key, int fallback) const;
  // Sets values; write puts them into the file (false when that failed).
  void set(const std::string& section, const std::string& key, const std::string& value);
  bool write();
  // Removes the section with its keys (written by write).
  void removeSection(const std::string& section);

 private:
  std::unique_ptr<CWinIniFile> ini_;
};
