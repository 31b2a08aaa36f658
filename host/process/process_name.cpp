#include <filesystem>
#include <system_error>

#include "ProgramRunner.h"

std::string processhost::CurrentProcessName() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.filename().string();
}
