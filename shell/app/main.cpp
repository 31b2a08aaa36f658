// The application: one application object, run once.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "CQuorvinGame.h"
#include "ExitStatus.h"
#include "ForwardRequests.h"
#include "InstanceLock.h"
#include "ScreenSession.h"

namespace {

// The files named on the command line; its switches are not read here (the
// game's command line comes from the registry).
std::vector<CFile> NamedFiles(int count, char** arguments) {
  std::vector<CFile> files;
  for (int n = 1; n < count; ++n) {
    if (arguments[n][0] == '-') continue;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(arguments[n], error);
    if (!error) files.emplace_back(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  {
    CQuorvinGame game;
    // A second copy would rewrite the same registry and ini files.
    const std::filesystem::path preferences(
        game.GetGamePreferences(CString(), false).GetFullPath(kCFURLPOSIXPathStyle).GetUTF8());
    const shell::InstanceLock lock(preferences / "Quorvin.lock");
    if (lock.IsHeldElsewhere()) {
      const pid_t first = lock.Holder();
      const bool broughtForward = first > 0 && shell::AskToComeForward(first);
      std::fprintf(stderr, "Quorvin: Quorvin is already running (process %d)%s; this copy ends.\n",
                   static_cast<int>(first), broughtForward ? " and is brought forward" : "");
      return 0;
    }
    if (!lock.IsHeld()) std::fprintf(stderr, "Quorvin: the lock file in %s cannot be made.\n", preferences.c_str());
    // Later starts by the same user bring this copy forward.
    const shell::ForwardListener forwardRequests;
    // The program's screen on the X display; without one the windows exist
    // off screen only.
    const std::unique_ptr<sdlhost::ScreenSession> screen = sdlhost::ScreenSession::Open("Quorvin");
    if (screen == nullptr) std::fprintf(stderr, "Quorvin: no display can be opened; nothing will be seen.\n");
    game.SetDocumentsToOpen(NamedFiles(argc, argv));
    const int result = game.Run();
    status = shell::ExitStatusOfRun(result, !game.GetMissingModule().IsEmpty(), game.WasStartEndedInDialog(),
                                    game.GetGameResult());
    if (status != 0 && result != 0 && game.GetMissingModule().IsEmpty()) {
      std::fprintf(stderr, "Quorvin: the start stopped with error %d.\n", result);
    }
  }
  return status;
}
