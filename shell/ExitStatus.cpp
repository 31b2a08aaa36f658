/*
 * Reduces a run's outcomes to 0 or 1, with failures taking precedence over an end by the user.
 */
#include "ExitStatus.h"

#include "ShellSettings.h"

namespace shell {

int ExitStatusOfRun(int runResult, bool moduleMissing, bool endedByUser, int gameResult) {
  if (moduleMissing || gameResult != 0) return 1;
  if (endedByUser) return 0;
  return runResult == 0 || runResult == kResultUserCancelled ? 0 : 1;
}

}  // namespace shell
