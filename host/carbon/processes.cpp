#include "Processes.h"

#include <sys/resource.h>

#include "bundle_layout.h"
#include "file_nodes.h"

OSErr GetCurrentProcess(ProcessSerialNumber* process) {
  if (process == nullptr) return paramErr;
  *process = {0, kCurrentProcess};
  return noErr;
}

OSStatus GetProcessBundleLocation(const ProcessSerialNumber* process, FSRef* location) {
  if (process == nullptr || location == nullptr) return paramErr;
  if (process->highLongOfPSN != 0 || process->lowLongOfPSN != kCurrentProcess) return procNotFound;
  const std::string program = cfhost::RunningProgramPath();
  if (program.empty()) return fnfErr;
  const std::string bundle = cfhost::BundleFolderOfProgram(program);
  fmhost::MakeRef(bundle.empty() ? program : bundle, location);
  return noErr;
}

OSErr HostSetOpenFileLimit(UInt32 count) {
  const rlimit limit{count, count};
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 ? OSErr{noErr} : OSErr{paramErr};
}
