// Conversion of the script's 8-bit text to UTF-16, and the script flag.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CFString.h"
#include "CString.h"
#include "CVersionInfo.h"
#include "WinServices.h"

DWORD Wyndle::gWyndleScriptCode = 0;

namespace {

constexpr std::uint16_t kRegionJapan = 14;

// The encoding MultiByteToWideChar converts from, chosen by the script flag
// at its first use and kept for the life of the process.
unsigned long ScriptEncoding() {
  static const unsigned long encoding =
      Wyndle::gWyndleScriptCode == 1 ? kCFStringEncodingMacJapanese : kCFStringEncodingMacRoman;
  return encoding;
}

}  // namespace

void Wyndle::SetWyndleScriptCodeFromVers() {
  CVersionInfo version;
  version.InitFromVersResource(0);
  gWyndleScriptCode = version.GetRegion() == kRegionJapan ? 1 : 0;
}

UINT GetACP() { return Wyndle::gWyndleScriptCode; }

int MultiByteToWideChar(UINT, DWORD, LPCSTR source, int sourceLength, LPWSTR output, int outputSize) {
  if (source == nullptr || sourceLength < -1 || outputSize < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A source with a length need not be terminated: it is read no further.
  const std::size_t converted = sourceLength == -1 ? std::strlen(source) : static_cast<std::size_t>(sourceLength);
  const CString text(source, static_cast<long>(converted), ScriptEncoding());
  // A size query answers what a conversion would write: the terminator
  // counts only for a source without a length.
  if (outputSize == 0) return static_cast<int>(text.GetLength()) + (sourceLength == -1 ? 1 : 0);
  if (output == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int written = static_cast<int>(std::min<unsigned long>(text.GetLength(), static_cast<unsigned long>(outputSize)));
  text.GetWideInBuffer(output, static_cast<unsigned long>(written));
  if (sourceLength == -1) {
    if (written < outputSize) {
      output[written++] = 0;
    } else {
      output[outputSize - 1] = 0;
    }
  }
  return written;
}

void Wyndle::MultiByteToWideString(const char* source, WCHAR* output) {
  if (source == nullptr || output == nullptr) return;
  MultiByteToWideChar(CP_ACP, 0, source, -1, output, static_cast<int>(std::strlen(source)) + 1);
}

WCHAR* Wyndle::WyndleGet2ByteFor4ByteString(const std::uint32_t* source) {
  static WCHAR empty[1] = {0};
  if (source == nullptr || source[0] == 0) return empty;
  std::size_t length = 0;
  while (source[length] != 0) ++length;
  auto* copy = static_cast<WCHAR*>(std::malloc((length + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return empty;
  for (std::size_t i = 0; i < length; ++i) copy[i] = static_cast<WCHAR>(source[i] & 0xFFFF);
  copy[length] = 0;
  return copy;
}
