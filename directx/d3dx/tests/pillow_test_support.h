// Pillow, the outside reader and writer of the image fixtures, runs under
// the system's Python (where Debian's python3-pil lives).
#pragma once

#include <cstdio>
#include <cstdlib>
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

// Saves a width x height picture of the mode ('RGB', 'RGBA') filled with the
// colour (a Python expression) to the path, the file kind by its name; true
// when Pillow did.
inline bool SavePillowImage(const std::string& path, const std::string& mode, int width, int height,
                            const std::string& colour) {
  const std::string script = "from PIL import Image; Image.new('" + mode + "', (" + std::to_string(width) + ", " +
                             std::to_string(height) + "), " + colour + ").save('" + path + "')";
  return std::system((DebianPython() + " -c \"" + script + "\" >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace imagetest
