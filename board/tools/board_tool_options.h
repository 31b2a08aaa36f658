// The options every board_tool subcommand reads: "--name VALUE" pairs among
// the subcommand's words, the rest kept in order. "--data DIR" names the
// data folder (by default the build's own), taken as a shell user gives it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct BoardToolOptions {
  std::filesystem::path data;
  std::map<std::string, std::string> values;  // other "--name VALUE" pairs, by name
  std::vector<std::string> words;             // the words that are no option
};

// Reads argv[1..argc) (argv[0] is the subcommand's name); valueOptions
// names the options that take a value besides "--data". False, with the
// reason in error, for an unknown option or one without its value.
bool ReadBoardToolOptions(int argc, char** argv, const std::vector<std::string>& valueOptions,
                          BoardToolOptions& options, std::string& error);

// The data folder: the value of "--data DIR" when the arguments hold it,
// else the built program's data folder.
std::filesystem::path boardToolDataFolder(int argc, char** argv);
// The value after the option name, or null.
const char* boardToolOption(int argc, char** argv, const char* name);
