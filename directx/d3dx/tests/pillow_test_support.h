// Pillow, the outside reader and writer of the image fixtures, runs under
// the system's Python (where Debian's python3-pil lives).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace imagetest {

inline std::string DebianPython() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// What the Python script prints.
inline std::string PythonOutput(const std::string& script) {
  std::string output;
  FILE* pipe = ::popen((DebianPython() + " -c \"" + script + "\" 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  ::pclose(pipe);
  return output;
}

}  // namespace imagetest
