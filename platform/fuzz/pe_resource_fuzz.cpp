// Bytes from outside as a PE resource module: loaded through a private
// mapping of a file, every listed resource looked up again and its bytes
// read. A loaded module's resources must lie inside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CWinResourceFile.h"

namespace {

// One scratch file per fuzzing process, removed when it ends.
const std::string& ModulePath() {
  static const std::string path = "/tmp/pe_resource_fuzz-" + std::to_string(getpid()) + ".dll";
  static const bool removedAtExit = std::atexit([] { std::remove(ModulePath().c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

// Where the resource bytes are summed, so that every byte is read.
volatile unsigned gByteSum = 0;

void WriteModule(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(ModulePath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteModule(data, size);
  CWinResourceFile module;
  const CFile file(CString(ModulePath().c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  if (module.LoadFile(file) != noErr) {
    if (!module.GetResources().empty()) std::abort();
    return 0;
  }
  for (const CWinResourceInfo& info : module.GetResources()) {
    CWinResourceInfo found;
    if (!module.GetResourceInfo(info.GetID(), info.GetType(), found)) std::abort();
    const auto* bytes = static_cast<const unsigned char*>(module.GetResourceData(info));
    if (bytes == nullptr) continue;
    if (uint64_t{info.GetOffset()} + info.GetSize() > size) std::abort();
    for (uint32_t i = 0; i < info.GetSize(); ++i) gByteSum = gByteSum + bytes[i];
  }
  return 0;
}
