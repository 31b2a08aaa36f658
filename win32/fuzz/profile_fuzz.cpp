// Any bytes as an ini file, read through the profile calls into buffers of
// exactly the size they are told (the first byte chooses it, 0 to 23), so
// that a byte written past one is caught.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "CMacFilePath.h"
#include "WinProfile.h"

namespace {

// A folder of its own that relative Windows paths start from.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/profile-fuzz-XXXXXX";
    const std::string made = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    const CFile file(CString(made.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    CMacFilePath::SetCurrentDir(file.GetFullPath(kCFURLHFSPathStyle), true);
    return made;
  }();
  return folder;
}

constexpr const char* kFileName = "fuzz.ini";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DWORD bufferSize = data[0] % 24;
  const std::string path = Folder() + "/" + kFileName;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
  }
  Wyndle::FlushIniFiles();
  const std::unique_ptr<char[]> buffer(new char[bufferSize]);
  GetPrivateProfileSectionNamesA(buffer.get(), bufferSize, kFileName);
  GetPrivateProfileStringA(nullptr, nullptr, "default", buffer.get(), bufferSize, kFileName);
  CWinIniFile* ini = Wyndle::LocateIniFile(kFileName);
  if (ini == nullptr) return 0;
  const CStringList sections = ini->GetSections();
  for (std::size_t s = 0; s < sections.size() && s < 4; ++s) {
    const std::string section = sections[s].GetNarrow();
    GetPrivateProfileStringA(section.c_str(), nullptr, "default", buffer.get(), bufferSize, kFileName);
    const CStringList keys = ini->GetKeys(sections[s]);
    for (std::size_t k = 0; k < keys.size() && k < 4; ++k) {
      const std::string key = keys[k].GetNarrow();
      GetPrivateProfileStringA(section.c_str(), key.c_str(), "default", buffer.get(), bufferSize, kFileName);
      GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, kFileName);
    }
  }
  WritePrivateProfileStringA("Fuzz", "key", "value", kFileName);
  WritePrivateProfileStringA("Fuzz", nullptr, nullptr, kFileName);
  return 0;
}
