// The application: one application object, run once.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "CQuorvinGame.h"
#include "ExitStatus.h"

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
    game.SetDocumentsToOpen(NamedFiles(argc, argv));
    const int result = game.Run();
    status = shell::ExitStatusOfRun(result, !game.GetMissingModule().IsEmpty());
    if (status != 0 && game.GetMissingModule().IsEmpty()) {
      std::fprintf(stderr, "Quorvin: the start stopped with error %d.\n", result);
    }
  }
  return status;
}
