#include "Processes.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstring>

#include "CFBundle.h"
#include "bundle_layout.h"
#include "file_nodes.h"
#include "file_paths.h"

namespace {

constexpr OSType kApplicationType = 0x4150504C;  // 'APPL'
constexpr OSType kUnknownSignature = 0x3F3F3F3F;  // '????'

bool IsCurrentProcess(const ProcessSerialNumber& process) {
  return process.highLongOfPSN == 0 && process.lowLongOfPSN == kCurrentProcess;
}

// The application file: the bundle folder, or the program file itself.
std::string ApplicationPath() {
  const std::string program = cfhost::RunningProgramPath();
  if (program.empty()) return {};
  const std::string bundle = cfhost::BundleFolderOfProgram(program);
  return bundle.empty() ? program : bundle;
}

OSType BundleSignature() {
  CFBundleRef bundle = CFBundleGetMainBundle();
  const auto signature = static_cast<CFStringRef>(
      bundle != nullptr ? CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleSignature")) : nullptr);
  UInt8 bytes[4];
  CFIndex used = 0;
  if (CFStringGetLength(signature) != 4 ||
      CFStringGetBytes(signature, CFRangeMake(0, 4), kCFStringEncodingMacRoman, 0, false, bytes, 4, &used) != 4) {
    return kUnknownSignature;
  }
  return OSType{bytes[0]} << 24 | OSType{bytes[1]} << 16 | OSType{bytes[2]} << 8 | bytes[3];
}

void FillProcessName(StringPtr name) {
  const std::string program = cfhost::LastComponent(cfhost::RunningProgramPath());
  CFStringRef text = CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(program.data()),
                                             static_cast<CFIndex>(program.size()), kCFStringEncodingUTF8, false);
  CFIndex used = 0;
  CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingMacRoman, '?', false, name + 1,
                   255, &used);
  name[0] = static_cast<UInt8>(used);
  CFRelease(text);
}

}  // namespace

OSErr GetCurrentProcess(ProcessSerialNumber* process) {
  if (process == nullptr) return paramErr;
  *process = {0, kCurrentProcess};
  return noErr;
}

OSErr GetNextProcess(ProcessSerialNumber* process) {
  if (process == nullptr) return paramErr;
  if (process->highLongOfPSN == 0 && process->lowLongOfPSN == kNoProcess) {
    *process = {0, kCurrentProcess};
    return noErr;
  }
  *process = {0, kNoProcess};
  return procNotFound;
}

OSStatus GetProcessBundleLocation(const ProcessSerialNumber* process, FSRef* location) {
  if (process == nullptr || location == nullptr) return paramErr;
  if (!IsCurrentProcess(*process)) return procNotFound;
  const std::string application = ApplicationPath();
  if (application.empty()) return fnfErr;
  fmhost::MakeRef(application, location);
  return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info) {
  if (process == nullptr || info == nullptr) return paramErr;
  if (!IsCurrentProcess(*process)) return procNotFound;
  const std::string application = ApplicationPath();
  if (application.empty()) return fnfErr;
  info->processNumber = *process;
  info->processType = kApplicationType;
  info->processSignature = BundleSignature();
  if (info->processName != nullptr) FillProcessName(info->processName);
  if (info->processAppSpec != nullptr) fmhost::FillSpec(application, info->processAppSpec);
  return noErr;
}

OSErr HostSetOpenFileLimit(UInt32 count) {
  const rlimit limit{count, count};
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 ? OSErr{noErr} : OSErr{paramErr};
}
