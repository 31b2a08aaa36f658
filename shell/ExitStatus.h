// The program's exit status after the application object's run.
#pragma once

namespace shell {

// 0 after a normal run, when the user cancelled the start (-128) or ended
// it from the options dialog (Cancel, or OK with a relaunch to come); 1
// when a start-up step failed, a module the game needs was missing or the
// game's own start failed (its WinMain answered non-zero).
int ExitStatusOfRun(int runResult, bool moduleMissing, bool endedByUser = false, int gameResult = 0);

}  // namespace shell
