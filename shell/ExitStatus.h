// The program's exit status after the application object's run.
#pragma once

namespace shell {

// 0 after a normal run or when the user cancelled the start (-128); 1 when
// a start-up step failed or a module the game needs was missing.
int ExitStatusOfRun(int runResult, bool moduleMissing);

}  // namespace shell
