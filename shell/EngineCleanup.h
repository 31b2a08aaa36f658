// Ending engine processes left behind: the engine program is a separate
// process that cannot tell that the application has gone, so the
// application ends stray engines at start and at the end.
#pragma once

#include <string>

namespace shell {

// Ends, with SIGKILL, the processes of this user that run the engine
// program file and that no running copy of the application owns: those
// this process started and orphans, whose parent no longer runs the
// application's program file. Engines of another running copy are left
// alone. The number of processes ended.
int KillStrayEngines(const std::string& engineFile, const std::string& applicationFile);

}  // namespace shell
