// Running other programs: with an argument vector, never through a shell
// command line, so no argument can change what runs.
#pragma once

#include <string>
#include <vector>

namespace processhost {

// Runs the program (searched on PATH when its name has no "/") with the
// arguments (the first is the program's own name), its standard input
// empty, and waits for it to end. What it writes to standard output lands
// in `output`, and its exit status in `exitStatus` when given (-1 when it
// did not exit normally). False when it could not be started.
bool RunAndCapture(const std::vector<std::string>& arguments, std::string& output, int* exitStatus = nullptr);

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

namespace processhost {

// The full path of this process's program file; empty when unknown.
std::string CurrentProgramPath();

// Writes the shell script to a new private file in the temporary folder
// ($TMPDIR, else /tmp), readable, writable and runnable by this user alone,
// and starts /bin/sh on it detached, with the arguments after the script's
// path ("$0" in the script, which may delete it; "$1" on are the
// arguments). The name starts with `namePrefix`. False when the script
// could not be written or started; nothing is left behind then.
bool StartPrivateScript(const std::string& namePrefix, const std::string& scriptText,
                        const std::vector<std::string>& arguments);

}  // namespace processhost
