/*
 * Takes one snapshot of the process table, picks this user's processes running the engine program,
 * and kills those whose parent is this process or does not run the application.
 */
#include "EngineCleanup.h"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "ProcessTable.h"

namespace shell {

namespace {

std::string CanonicalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  // A path that cannot be resolved, for example because the file is missing, is compared as given.
  return error ? path : canonical.string();
}

}  // namespace

int KillStrayEngines(const std::string& engineFile, const std::string& applicationFile) {
  const std::string engine = CanonicalPath(engineFile);
  const std::string application = CanonicalPath(applicationFile);
  const std::vector<processhost::ProcessEntry> processes = processhost::ListProcesses();
  // Maps each process id to its program, so a parent can be looked up whatever the order of the
  // list.
  std::map<pid_t, std::string> programs;
  for (const processhost::ProcessEntry& process : processes) programs[process.id] = process.programPath;
  const uid_t user = getuid();
  const pid_t self = getpid();
  int ended = 0;
  for (const processhost::ProcessEntry& process : processes) {
    if (process.userId != user || process.programPath != engine) continue;
    const bool ours = process.parentId == self;
    const auto parent = programs.find(process.parentId);
    // A parent missing from the snapshot has ended, which makes the engine an orphan.
    const bool orphan = parent == programs.end() || parent->second != application;
    if ((ours || orphan) && processhost::KillProcess(process.id)) ++ended;
  }
  return ended;
}

}  // namespace shell
