// Creating fonts, activating font files, and the font calls answered with
// fixed results.
#include <cstring>

#include "ATSFont.h"
#include "CHFont.h"
#include "CMacFilePath.h"
#include "WinFonts.h"
#include "WinKernel.h"

namespace {

// Builds CHFont objects from Win32 descriptions and activates font files through ATS. The ANSI
// creation calls meet in CreateFontA, which fills a wide LOGFONTW for NewFont. AddFontResourceA
// records each activated container in a shared map under its file name, and RemoveFontResourceA
// finds it there to deactivate it. Font enumeration and the font dialog do not consult any
// installed fonts.
constexpr DWORD kFileNotFound = static_cast<DWORD>(-43);
// Leaves the last unit of the face name for the terminating zero.
constexpr int kFaceCharacters = LF_FACESIZE - 1;

void CopyFace(LPCSTR face, WCHAR* faceName) {
  // Clearing first makes a null face an empty name and keeps the end of a cut one terminated.
  std::memset(faceName, 0, LF_FACESIZE * sizeof(WCHAR));
  if (face != nullptr) CString(face).GetWideInBuffer(faceName, kFaceCharacters);
}

HFONT NewFont(const LOGFONTW& logicalFont) { return reinterpret_cast<HFONT>((new CHFont(&logicalFont))->GetHandle()); }

}  // namespace

std::map<CString, uint32_t>& Wyndle::GetFontContainerMap() {
  // Made on first use and never destroyed, so it can still be used while other static objects are
  // torn down at exit.
  static auto* containers = new std::map<CString, uint32_t>;
  return *containers;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  // The values follow the field order of LOGFONTW. The DWORD arguments keep only their low 8 bits,
  // so 0x100 becomes 0.
  LOGFONTW logicalFont{height,
                       width,
                       escapement,
                       orientation,
                       weight,
                       static_cast<BYTE>(italic),
                       static_cast<BYTE>(underline),
                       static_cast<BYTE>(strikeOut),
                       static_cast<BYTE>(charSet),
                       static_cast<BYTE>(outPrecision),
                       static_cast<BYTE>(clipPrecision),
                       static_cast<BYTE>(quality),
                       static_cast<BYTE>(pitchAndFamily),
                       {}};
  CopyFace(face, logicalFont.lfFaceName);
  return NewFont(logicalFont);
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) return nullptr;
  // One byte longer than the field, whose name may fill it without a NUL.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, font->lfFaceName, LF_FACESIZE);
  return CreateFontA(font->lfHeight, font->lfWidth, font->lfEscapement, font->lfOrientation, font->lfWeight,
                     font->lfItalic, font->lfUnderline, font->lfStrikeOut, font->lfCharSet, font->lfOutPrecision,
                     font->lfClipPrecision, font->lfQuality, font->lfPitchAndFamily, face);
}

int AddFontResourceA(LPCSTR path) {
  if (path == nullptr) return 0;
  const CMacFilePath file(CString(path), CMacFilePath::kConvertPath);
  FSSpec spec;
  if (file.GetFSSpec(&spec) != 0) return 0;
  ATSFontContainerRef container = 0;
  if (ATSFontActivateFromFileSpecification(&spec, kATSFontContextLocal, kATSFontFormatUnspecified, nullptr,
                                           kATSOptionFlagsDefault, &container) != 0) {
    return 0;
  }
  // The key is the file name without its folder, so a later file of the same name replaces the
  // entry.
  Wyndle::GetFontContainerMap()[file.GetFilename()] = container;
  return 1;
}

BOOL RemoveFontResourceA(LPCSTR path) {
  if (path == nullptr) return FALSE;
  const CMacFilePath file(CString(path), CMacFilePath::kConvertPath);
  const auto& containers = Wyndle::GetFontContainerMap();
  const auto found = containers.find(file.GetFilename());
  if (found == containers.end()) {
    // The error code is set only when the file was not added before; a failed deactivation returns
    // FALSE without it.
    SetLastError(kFileNotFound);
    return FALSE;
  }
  return ATSFontDeactivate(found->second, nullptr, kATSOptionFlagsDefault) == 0 ? TRUE : FALSE;
}

int EnumFontFamiliesA(HDC, LPCSTR family, FONTENUMPROCA callback, LPARAM value) {
  if (callback == nullptr) return 0;
  LOGFONTA logicalFont{};
  TEXTMETRICA metrics{};
  if (family != nullptr) {
    const CString name(family);
    // At most LF_FACESIZE - 1 bytes are copied into a zeroed record, so the name stays terminated.
    std::strncpy(logicalFont.lfFaceName, name.GetUTF8(), LF_FACESIZE - 1);
  }
  // Called once, with the requested name echoed back and the other fields zero, whether or not
  // such a font exists; its result is the answer.
  return callback(&logicalFont, &metrics, 0, value);
}

// Callers see the same result as when the user cancels the dialog.
BOOL ChooseFontA(tagCHOOSEFONTA*) { return FALSE; }
