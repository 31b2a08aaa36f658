/*
 * Derives the running program's path, and its last component as the process name, from
 * /proc/self/exe; both are empty when the link cannot be read.
 */
#include <filesystem>
#include <system_error>

#include "ProgramRunner.h"

namespace {

std::filesystem::path ProgramPath() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}

}  // namespace

std::string processhost::CurrentProcessName() { return ProgramPath().filename().string(); }

std::string processhost::CurrentProgramPath() { return ProgramPath().string(); }
