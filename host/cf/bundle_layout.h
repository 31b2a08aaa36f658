// Where a bundle keeps its parts, and where the running program lies.
#pragma once

#include <string>

namespace cfhost {

// The POSIX path of the running program's file; empty when unknown.
std::string RunningProgramPath();
// The folder of the bundle whose "Contents/MacOS" folder holds the program
// file; empty when the program does not lie in such a folder.
std::string BundleFolderOfProgram(const std::string& programPath);

}  // namespace cfhost
