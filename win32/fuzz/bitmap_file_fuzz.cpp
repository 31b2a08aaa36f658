// Any bytes as a bitmap file loaded with LoadImageW(LR_LOADFROMFILE): the
// file header is skipped, the rest converted in a private copy and made
// into a bitmap when its rows fit. No read may leave the file's bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "CFile.h"
#include "WinGDIObjects.h"
#include "WinResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quorvin-bitmap-file-fuzz-" + std::to_string(getpid()) + ".bmp";
  static const CString hfsPath =
      CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const HANDLE bitmap = LoadImageW(nullptr, hfsPath.GetWide(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  unlink(path.c_str());
  if (bitmap != nullptr) DeleteObject(bitmap);
  return 0;
}
