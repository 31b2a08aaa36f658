// Any bytes as an ini file: read, looked up, changed and written back, then
// read again; nothing may fail hard. (What is read back need not match: a
// key that begins with "[" is written as a line that reads as a section.)
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CWinIniFile.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/ini-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/game.ini";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  const CFile iniFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  {
    CWinIniFile ini(iniFile, true);
    for (const CString& section : ini.GetSections()) {
      for (const CString& key : ini.GetKeys(section)) ini.GetString(section, key);
    }
    const CStringList names = ini.GetSections();
    if (!names.empty()) ini.SetString(names.front(), CString("fuzz"), CString("1"), true);
    ini.RemoveSection(CString("Removed"), true);
  }
  CWinIniFile again(iniFile, false);
  again.GetString(CString("Game"), CString("fuzz"));
  unlink(path.c_str());
  return 0;
}
