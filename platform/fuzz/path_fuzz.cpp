// Paths from outside (data files, the game's own path texts) through the
// Windows path translation and the path-string operations; and bytes
// through the line reader. The first byte chooses the tables and the line
// buffer size.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "CFileUtilities.h"
#include "CMacFilePath.h"

namespace {

CString U(const char* text) { return CString(text, -1, kCFStringEncodingUTF8); }

// Each low bit of the choice turns one table on: 11 is 1 + 2 + 8, so it adds the absolute path,
// the shielded folder and the directory mappings but leaves the map-all flag off. The reset comes
// first because the tables are static: an input's result must not depend on the inputs before it.
void InstallTables(uint8_t choice) {
  CMacFilePath::ResetTables();
  CMacFilePath::SetCurrentDir(U("Macintosh HD:Game:Data"), true);
  if (choice & 1) CMacFilePath::AddAbsolutePath(U("Macintosh HD:Game"));
  if (choice & 2) CMacFilePath::AddShieldedFolder(U("Macintosh HD:Game:Data"));
  CMacFilePath::SetMapAllFilenames(choice & 4);
  CMacFilePath::FileNameMap files;
  files[U("x.dat")] = U("Sub:y.dat");
  CMacFilePath::SetFileMappings(files);
  if (choice & 8) {
    CMacFilePath::FileNameMap folders;
    folders[U("Data")] = U("Macintosh HD:Maps:D:");
    // This key extends the one above, so a path under Data:Sets has two candidate mappings.
    folders[U("Data:Sets")] = U("Macintosh HD:Maps:S:");
    CMacFilePath::SetDirectoryMappings(folders);
    CMacFilePath::SetAppFolderMapping(U("C:Game"), U("Macintosh HD:Game"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no choice, and size - 1 would wrap round.
  if (size == 0) return 0;
  InstallTables(data[0]);
  const CString path(reinterpret_cast<const char*>(data + 1), static_cast<long>(size - 1), kCFStringEncodingUTF8);
  CMacFilePath translated(path, CMacFilePath::kConvertPath);
  translated.GetMacPath();
  CMacFilePath::NormalisePath(path, data[0] % 8, data[0] & 16);
  CMacFilePath::ApplyMappingsToPath(path, U(":"));
  for (CFURLPathStyle style : {kCFURLPOSIXPathStyle, kCFURLHFSPathStyle, kCFURLWindowsPathStyle}) {
    // The calls below edit in place, so each style starts from a fresh copy.
    CString edited = path;
    CFileUtilities::SetPathExtension(edited, U("e"), style);
    CFileUtilities::StripTrailingSeparator(edited, style);
    CFileUtilities::AddTrailingSeparator(edited, style);
    CFileUtilities::GetFileNameFromPath(path, style);
  }
  FILE* stream = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r");
  // Some C libraries refuse an empty buffer, which a one-byte input gives.
  if (stream != nullptr) {
    char line[64];
    // Ranges from 1 to 63 and so stays within the 64-byte buffer: a first byte of 200 leaves 11
    // and gives 12.
    const int lineSize = 1 + data[0] % 63;
    while (CFileUtilities::ReadLine(line, lineSize, stream) != nullptr) {
    }
    std::fclose(stream);
  }
  return 0;
}
