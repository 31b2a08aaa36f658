// The processes of the system as the process table shows them, and ending
// one of them by its id.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace processhost {

struct ProcessEntry {
  pid_t id = 0;
  pid_t parentId = 0;
  uid_t userId = 0;
  std::string programPath;  // the program file's full path; empty when it cannot be read
};

// Every process whose entry could be read, in no particular order.
std::vector<ProcessEntry> ListProcesses();
// Ends the process with SIGKILL; whether the signal was sent.
bool KillProcess(pid_t id);

}  // namespace processhost
