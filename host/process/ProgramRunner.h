// Running other programs: with an argument vector, never through a shell
// command line, so no argument can change what runs.
#pragma once

#include <string>
#include <vector>

namespace processhost {

// Runs the program (searched on PATH when its name has no "/") with the
// arguments (the first is the program's own name), its standard input
// empty, and waits for it to end. What it writes to standard output lands
// in `output`. False when it could not be started.
bool RunAndCapture(const std::vector<std::string>& arguments, std::string& output);

// Starts the program in a session of its own and does not wait for it; it
// goes on when this process ends. False when it could not be started.
bool StartDetached(const std::vector<std::string>& arguments);

// Opens a document (a POSIX path) or an address with the user's preferred
// application, through xdg-open. False when the opener could not be
// started.
bool OpenWithPreferredApplication(const std::string& pathOrAddress);

}  // namespace processhost

namespace processhost {

// The name of this process: its program file's name.
std::string CurrentProcessName();

}  // namespace processhost
