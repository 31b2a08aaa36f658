// sox, an independent reader of raw audio, as a referee of what the sound
// output recorded.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace soxtest {

// sox's statistics of a raw 16-bit stereo file at 44,100 Hz, after the
// given effects (empty: none); empty when sox fails.
inline std::string SoxStatistics(const std::filesystem::path& file, const std::string& effects = "") {
  const std::string command = "sox -t raw -r 44100 -e signed-integer -b 16 -c 2 '" + file.string() + "' -n " +
                              effects + (effects.empty() ? "" : " ") + "stat 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char line[256];
  while (fgets(line, sizeof line, pipe) != nullptr) output += line;
  return pclose(pipe) == 0 ? output : std::string();
}

// One value of the statistics by its name ("Maximum amplitude"); NaN when
// missing.
inline double StatisticValue(const std::string& statistics, const std::string& name) {
  const size_t at = statistics.find(name);
  if (at == std::string::npos) return NAN;
  return std::strtod(statistics.c_str() + statistics.find(':', at) + 1, nullptr);
}

}  // namespace soxtest
