/*
 * Wraps the platform's ini file class behind standard strings. The constructor turns the Windows
 * path into a platform file and leaves ini_ null when that fails; the other methods then give the
 * fallback, false or no effect. Changes made by set and removeSection reach the file through
 * write.
 */
#include "game_ini_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "CMacFilePath.h"
#include "CWinIniFile.h"

GameIniFile::GameIniFile(const std::string& windowsPath) {
  if (windowsPath.empty()) return;
  CFile file = CMacFilePath(CString(windowsPath.c_str()), CMacFilePath::kConvertPath).GetFile();
  if (!file.IsSpecified()) return;
  ini_ = std::make_unique<CWinIniFile>(file, false);
}

// Defined here, where CWinIniFile is a complete type, as the unique_ptr needs to delete it.
GameIniFile::~GameIniFile() = default;

bool GameIniFile::hasKey(const std::string& section, const std::string& key) const {
  return ini_ != nullptr && ini_->HasKey(CString(section.c_str()), CString(key.c_str()));
}

std::string GameIniFile::text(const std::string& section, const std::string& key, const std::string& fallback) const {
  if (!hasKey(section, key)) return fallback;
  return ini_->GetString(CString(section.c_str()), CString(key.c_str())).GetNarrow();
}

int GameIniFile::number(const std::string& section, const std::string& key, int fallback) const {
  // An empty fallback makes a missing key and an empty value look alike; both give the caller's
  // fallback.
  const std::string value = text(section, key, "");
  if (value.empty()) return fallback;
  char* end = nullptr;
  const long parsed = std::strtol(value.c_str(), &end, 10);
  if (end == value.c_str()) return fallback;
  // "12abc" gives 12; a long wider than int is held to int's range.
  return static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
}

void GameIniFile::set(const std::string& section, const std::string& key, const std::string& value) {
  if (ini_ != nullptr) ini_->SetString(CString(section.c_str()), CString(key.c_str()), CString(value.c_str()), true);
}

bool GameIniFile::write() { return ini_ != nullptr && ini_->Flush(true) == 0; }

void GameIniFile::removeSection(const std::string& section) {
  if (ini_ != nullptr) ini_->RemoveSection(CString(section.c_str()), true);
}
