// Options board_tool's subcommands share.
#pragma once

#include <filesystem>
#include <string>

// The data folder: the value of "--data DIR" when the arguments hold it,
// else the built program's data folder.
std::filesystem::path boardToolDataFolder(int argc, char** argv);
// The value after the option name, or null.
const char* boardToolOption(int argc, char** argv, const char* name);
