/*
 * Builds a snapshot of the running processes from /proc and can kill one by id. A process may end
 * while it is being read, so incomplete entries are dropped.
 */
#include "ProcessTable.h"

#include <signal.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace processhost {

namespace {

// The parent id and real user id from /proc/<id>/status.
bool ReadStatus(const std::filesystem::path& folder, ProcessEntry& entry) {
  std::ifstream status(folder / "status");
  std::string line;
  bool haveParent = false, haveUser = false;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "PPid:") haveParent = static_cast<bool>(fields >> entry.parentId);
    if (key == "Uid:") haveUser = static_cast<bool>(fields >> entry.userId);
  }
  return haveParent && haveUser;
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = item.path().filename().string();
    ProcessEntry entry;
    const auto [end, parseError] = std::from_chars(name.data(), name.data() + name.size(), entry.id);
    // The whole name must be a number: "self" fails to parse, and "12ab" stops before its end.
    if (parseError != std::errc() || end != name.data() + name.size()) continue;
    if (!ReadStatus(item.path(), entry)) continue;
    std::error_code linkError;
    // An unreadable link leaves the path empty, but the process is still listed.
    entry.programPath = std::filesystem::read_symlink(item.path() / "exe", linkError).string();
    processes.push_back(std::move(entry));
  }
  return processes;
}

// Zero and negative ids are refused because kill would take them as process groups or, for -1, as
// every process it may signal.
bool KillProcess(pid_t id) { return id > 0 && kill(id, SIGKILL) == 0; }

}  // namespace processhost
