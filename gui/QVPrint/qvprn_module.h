// The print module "QVPrnFR.dll": its one module object, its entry point
// and its seven exports, which the game finds by name with GetProcAddress.
// Its resources (the certificate backgrounds) come from the module's file
// in the data folder.
#pragma once

#include <memory>

#include "WinModules.h"
#include "WinTypes.h"
#include "qv_print_wrappers.h"
#include "sbu_print.h"

// The module's file name, under which its entries are registered.
inline constexpr const char* kPrintModuleName = "QVPrnFR.dll";

// The language of the program's texts, from [language] "program" of
// "FR_QV.INI" beside the application.
enum PrintLanguage : int { kLanguageEnglish = 0, kLanguageGerman = 1, kLanguageFrench = 2 };
extern int m_eLanguage;
// The word of the ini value as a language (compared without regard to case).
int LanguageFromWord(const char* word);
// The certificate background of the language: 404 English, 405 French,
// 406 German.
int CertificateBackgroundOf(int language);

// The game's page function for jobs of kind 1: draws a page on the DC and
// answers non-zero when another page follows.
using PrintPageCallback = int(WINAPI*)(HDC dc);

class CPRNDLL {
 public:
  virtual ~CPRNDLL() = default;
  // Forgets the page callback, makes the master palette and reads the
  // language; 1.
  virtual BOOL InitInstance();
  // Deletes the master palette and the job builder; 0.
  virtual int ExitInstance();
  // Copies the game's palette when it is another one, and makes the job
  // builder the first time.
  void LoadPalette(HPALETTE palette);

  HINSTANCE instance = nullptr;
  std::unique_ptr<QvPal> masterPalette;
  std::unique_ptr<CSBUPrint> builder;
  PrintPageCallback pageCallback = nullptr;
};
extern CPRNDLL prnDLL;

// The module instance given at attach.
HINSTANCE GetAppInstance();
// The page function of kind-1 jobs: the stored callback's answer with the
// job's output DC, 0 without a callback.
int FuncPtrConverter(QvCDC* job);

BOOL WINAPI DllMain_QVPrn(HINSTANCE module, DWORD reason, LPVOID reserved);

// The exports. Each answers 0 when the job builder does not exist yet (the
// game's first LoadPalette makes it) or when something inside failed.
BOOL WINAPI InitSBUPrint();
BOOL WINAPI SetQVMoveList(LPCSTR text, BOOL reset);
BOOL WINAPI SetQVCertBGId(int bitmapId);
BOOL WINAPI SetQVCertValue(LPCSTR text, int index);
// 1 whatever the job's outcome.
BOOL WINAPI StartPrint(LPCSTR documentName, PrintPageCallback callback, int whatToPrint);
void WINAPI LoadPalette(HPALETTE palette);
BOOL WINAPI LoadQVCertBackGround();

// The exports' types, as the game looks them up.
using InitSBUPrintProc = BOOL(WINAPI*)();
using SetQVMoveListProc = BOOL(WINAPI*)(LPCSTR, BOOL);
using SetQVCertBGIdProc = BOOL(WINAPI*)(int);
using SetQVCertValueProc = BOOL(WINAPI*)(LPCSTR, int);
using StartPrintProc = BOOL(WINAPI*)(LPCSTR, PrintPageCallback, int);
using LoadPaletteProc = void(WINAPI*)(HPALETTE);
using LoadQVCertBackGroundProc = BOOL(WINAPI*)();
