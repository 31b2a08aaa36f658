// Files named as the game names them, found whatever the case of the name
// on disk: the data set's files were named on a file system that ignores
// case ("FR_QV.INI" is "fr_qv.ini" on disk).
#pragma once

#include <string>

// The path (Windows or HFS form) with its last name spelled as the file
// in that folder spells it, when the file exists only in another case;
// the path unchanged otherwise.
std::string OnDiskSpelling(const std::string& path);
// Whether the file at the path (Windows or HFS form) exists.
bool FileExistsAt(const std::string& path);
