// The print module object, its entry point and its exports.
#include "qvprn_module.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "WinProfile.h"
#include "file_spelling.h"

CPRNDLL prnDLL;
int m_eLanguage = kLanguageEnglish;

namespace {

constexpr DWORD kPathSize = 260;
constexpr DWORD kLanguageSize = 51;
constexpr char kIniName[] = "FR_QV.INI";

bool SameWord(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

void ReportToUser(const char* message) { QvMessageBox(kQvMessageStop, message, 0); }

// The folder of the application's file, with its separator.
std::string ApplicationFolder() {
  char path[kPathSize] = {};
  // A null module names the application's own file, not this module's.
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  const std::size_t cut = folder.find_last_of("\\/:");
  // "C:\Game\app.exe" becomes "C:\Game\"; a path without a separator gives an empty folder, and
  // the ini name then stands alone.
  folder.erase(cut == std::string::npos ? 0 : cut + 1);
  return folder;
}

// Runs the export's work; 0 when there is no job builder or the work
// raised an exception.
template <typename Work>
BOOL WithBuilder(Work work) {
  // Catching everything here keeps C++ exceptions from crossing the WINAPI boundary into the
  // caller.
  if (!prnDLL.builder) return 0;
  try {
    return work(*prnDLL.builder);
  } catch (...) {
    return 0;
  }
}

}  // namespace

int LanguageFromWord(const char* word) {
  // The cedilla is listed in both cases because strcasecmp need not fold bytes outside ASCII. That
  // literal is split in two since the hex escape would otherwise take the following A as another
  // digit.
  if (SameWord(word, "GERMAN") || SameWord(word, "DEUTSCH")) return kLanguageGerman;
  // "FRANÇAIS" with the C cedilla of the Windows code page.
  if (SameWord(word, "FRENCH") || SameWord(word, "FRANCAIS") || SameWord(word, "FRAN\xC7" "AIS") ||
      SameWord(word, "fran\xE7" "ais"))
    return kLanguageFrench;
  return kLanguageEnglish;
}

int CertificateBackgroundOf(int language) {
  switch (language) {
    case kLanguageFrench: return 405;
    case kLanguageGerman: return 406;
    default: return 404;
  }
}

BOOL CPRNDLL::InitInstance() {
  pageCallback = nullptr;
  masterPalette = std::make_unique<QvPal>();
  const std::string ini = OnDiskSpelling(ApplicationFolder() + kIniName);
  // The initial value stands when there is no ini file.
  char language[kLanguageSize] = "english";
  // Reading a missing ini file would make it, empty.
  if (FileExistsAt(ini)) GetPrivateProfileStringA("language", "program", "english", language, sizeof language, ini.c_str());
  m_eLanguage = LanguageFromWord(language);
  return 1;
}

int CPRNDLL::ExitInstance() {
  builder.reset();
  masterPalette.reset();
  return 0;
}

void CPRNDLL::LoadPalette(HPALETTE palette) {
  if (!masterPalette) masterPalette = std::make_unique<QvPal>();
  // Handle() is the module's own copy, so a palette of the game's is copied again on each call.
  // Load deletes the old copy before reading, so it must not be given that copy's handle; two
  // nulls also skip it.
  if (masterPalette->Handle() != palette) masterPalette->Load(palette);
  // Later calls refresh only the palette; the builder keeps its texts and settings.
  if (builder) return;
  builder = std::make_unique<CSBUPrint>(&ReportToUser);
  // The language and the instance come from the attach call, which has to run before this.
  builder->SetQVCertBGId(CertificateBackgroundOf(m_eLanguage));
  builder->SetResourceModule(instance);
}

HINSTANCE GetAppInstance() { return prnDLL.instance; }

int FuncPtrConverter(QvCDC* job) {
  if (prnDLL.pageCallback == nullptr) return 0;
  return prnDLL.pageCallback(job != nullptr ? job->OutputDC() : nullptr);
}

BOOL WINAPI DllMain_QVPrn(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      prnDLL.instance = module;
      // Windows heeds the entry point's answer only on process attach, where 0 would make the load
      // fail; the 0 of the other cases signals nothing.
      return prnDLL.InitInstance();
    case DLL_PROCESS_DETACH:
      prnDLL.ExitInstance();
      return 0;
    default: return 0;
  }
}

BOOL WINAPI InitSBUPrint() {
  return WithBuilder([](CSBUPrint& builder) { return builder.InitSBUPrint(); });
}

BOOL WINAPI SetQVMoveList(LPCSTR text, BOOL reset) {
  return WithBuilder([&](CSBUPrint& builder) { return builder.SetQVMoveList(text, reset != 0); });
}

BOOL WINAPI SetQVCertBGId(int bitmapId) {
  if (!prnDLL.builder) return 0;
  return prnDLL.builder->SetQVCertBGId(bitmapId);
}

BOOL WINAPI SetQVCertValue(LPCSTR text, int index) {
  return WithBuilder([&](CSBUPrint& builder) { return builder.SetQVCertValue(text, index); });
}

BOOL WINAPI StartPrint(LPCSTR documentName, PrintPageCallback callback, int whatToPrint) {
  return WithBuilder([&](CSBUPrint& builder) {
    // A null callback leaves an earlier one stored, but the page function below then stays empty,
    // so a job of kind 1 prints nothing.
    if (callback != nullptr) prnDLL.pageCallback = callback;
    CSBUPrint::PageFunction pages;
    // The lambda holds no callback itself: FuncPtrConverter reads the stored one anew for each
    // page.
    if (callback != nullptr) pages = [](QvCDC& job) { return FuncPtrConverter(&job); };
    builder.StartPrint(documentName, pages, whatToPrint);
    return 1;
  });
}

// This bypasses WithBuilder, which would refuse the very call that makes the builder.
void WINAPI LoadPalette(HPALETTE palette) { prnDLL.LoadPalette(palette); }

BOOL WINAPI LoadQVCertBackGround() {
  return WithBuilder([](CSBUPrint& builder) { return builder.LoadQVCertBackGround(prnDLL.instance); });
}
