// The application: one application object, run once.
#include <cstdio>

#include "CQuorvinGame.h"
#include "ExitStatus.h"

int main() {
  int status = 0;
  {
    CQuorvinGame game;
    const int result = game.Run();
    status = shell::ExitStatusOfRun(result, !game.GetMissingModule().IsEmpty());
    if (status != 0 && game.GetMissingModule().IsEmpty()) {
      std::fprintf(stderr, "Quorvin: the start stopped with error %d.\n", result);
    }
  }
  return status;
}
