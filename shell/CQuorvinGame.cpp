#include "CQuorvinGame.h"

#include <cstdio>

#include "CDebugLog.h"
#include "CDisplayManager.h"
#include "CFileUtilities.h"
#include "COpenGLUtilities.h"
#include "CTextUtilities.h"
#include "EngineCleanup.h"
#include "GameEntries.h"
#include "online_internet_room.h"
#include "ProgramRunner.h"
#include "ShellSettings.h"
#include "Sound.h"
#include "WinFiles.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "menu_bar.h"
#include "pipe.h"

CFile CQuorvinGame::mOpenFile;

namespace {

constexpr UINT kMessageCommand = 0x0111;
constexpr UINT kMessageSysCommand = 0x0112;
constexpr UINT kMessageClose = 0x0010;
constexpr UINT kMessageQuit = 0x0012;
constexpr LPARAM kCloseWithoutAsking = 1;
constexpr WPARAM kSysCommandClose = 0xF060;
constexpr short kBeepTicks = 30;
constexpr unsigned long kErrorMissingFile = 1;

struct ModuleEntry {
  const char* module;
  const char* name;
  void* function;
};

// The in-application entries, registered in this order before the game runs.
const ModuleEntry kModuleEntries[] = {
    {"QV256FR.dll", Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_QV256)},
    {"GUIResourceFR.dll", Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_GUIResource)},
    {kPrintModuleName, Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_QVPrn)},
    {kPrintModuleName, "InitSBUPrint", reinterpret_cast<void*>(&InitSBUPrint)},
    {kPrintModuleName, "LoadQVCertBackGround", reinterpret_cast<void*>(&LoadQVCertBackGround)},
    {kPrintModuleName, "LoadPalette", reinterpret_cast<void*>(&LoadPalette)},
    {kPrintModuleName, "SetQVCertBGId", reinterpret_cast<void*>(&SetQVCertBGId)},
    {kPrintModuleName, "SetQVCertValue", reinterpret_cast<void*>(&SetQVCertValue)},
    {kPrintModuleName, "SetQVMoveList", reinterpret_cast<void*>(&SetQVMoveList)},
    {kPrintModuleName, "StartPrint", reinterpret_cast<void*>(static_cast<StartPrintProc>(&StartPrint))},
    {CQuorvinGame::kSoundModule, Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_ChessSnd)},
    {CQuorvinGame::kTextModule, Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_CTTMain)},
    {CQuorvinGame::kGUIModule, Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_CustomGUI)},
    {CQuorvinGame::kMemoryModule, Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_MemManage)},
};

struct TypeByExtension {
  const char* extension;
  OSType type;
  bool anyCreator;  // the creator becomes '????'
};

const TypeByExtension kTypesByExtension[] = {
    {"qvg", ShellCode("Cqvg"), false}, {"qvt", ShellCode("Cqvt"), false}, {"obk", ShellCode("Cobk"), false},
    {"pgn", ShellCode("Cpgn"), false}, {"txt", ShellCode("TEXT"), true},  {"bmp", ShellCode("BMPf"), true},
};

void SetConfigFlag(const char* key, const char* name, bool value) {
  Wyndle::SetRegistryFlag(HKEY_CURRENT_USER, key, name, value);
}

}  // namespace

CQuorvinGame::CQuorvinGame() {
  SetCanQuit(false);
  // Room 7 is the online library's internet room.
  installInternetRoomEntries();
}

void* CQuorvinGame::GetPropertyData(unsigned long code) {
  if (code == ShellCode("main")) return reinterpret_cast<void*>(&WinMain);
  return CMacGame::GetPropertyData(code);
}

const char* CQuorvinGame::GetPropertyString(unsigned long code) {
  switch (code) {
    case ShellCode("cnam"): return "Brevane";
    case ShellCode("pnam"): return "Quorvin";
    case ShellCode("afan"): return "Data";
    case ShellCode("dreg"): return "Mac/Mac Defaults";
    case ShellCode("mspt"): return "Mac/Language/%s/Mac Strings";
    case ShellCode("fnfe"): return "quorvin";
    case ShellCode("fnfu"): return "quorvin";
    case ShellCode("pcod"): return "QVRS";
    default: return CMacGame::GetPropertyString(code);
  }
}

long CQuorvinGame::GetPropertyNumber(unsigned long code) {
  switch (code) {
    case ShellCode("appt"): return static_cast<long>(ShellCode("Qvrs"));
    case ShellCode("isfs"): return 0;
    case ShellCode("itun"): return 0;
    case ShellCode("nocl"): return 0;
    case ShellCode("rosx"): return 0x1040;
    case ShellCode("stfe"): return 6;
    case ShellCode("texo"): return 0x500;
    case ShellCode("rprm"): return 0;
    case ShellCode("grid"): return 22;
    case ShellCode("abou"): return 41;
    case ShellCode("sbar"): return 16;
    // No software-update framework exists here: no start-up panel offers
    // an update check the program would never make.
    case ShellCode("upda"): return 0;
    default: return CMacGame::GetPropertyNumber(code);
  }
}

int CQuorvinGame::StartInitialiseSelf() {
  CDebugLog::GetDebugLog().SetLogOutputs(1);
  SetGameFlag(shell::kRegValueRestoreResOnSuspend, false);
  SetGameFlag(shell::kRegValueRestoreMouseOnSuspend, false);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, shell::kDirect3DConfigKey, shell::kD3DUseCorrectTransformations, 1);
  SetConfigFlag(Wyndle::kConfigKey, Wyndle::kConfigSwapOKCancel, true);
  COpenGLUtilities::SetAllowRectangleTextures(false);
  RegFlushKey(HKEY_CURRENT_USER);
  Wyndle::SetCallbackTypeCreator(&CQuorvinGame::TypeCreatorProc);
  SetFullScreen(false);
  CTextUtilities::SetForceMacRomanOnStr255(true);
  KillEngines();
  return CMacGame::StartInitialiseSelf();
}

int CQuorvinGame::InitialiseMouse() {
  if (const int result = CMacGame::InitialiseMouse(); result != 0) return result;
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigMouseModifierMiddle, 0);
  Wyndle::SetRegistryDWord(HKEY_CURRENT_USER, Wyndle::kConfigKey, Wyndle::kConfigMouseModifierLeftAndRight, 0);
  return 0;
}

int CQuorvinGame::InitialiseDisplayManagerModules() {
  const int result = CMacGame::InitialiseDisplayManagerModules();
  CDisplayManager::SetAppHandlesMouseEvents(false);
  return result;
}

HMODULE CQuorvinGame::LoadModule(const char* name) {
  HMODULE module = LoadLibraryA(name);
  if (module == nullptr && mMissingModule.IsEmpty()) {
    mMissingModule = CString(name);
    std::fprintf(stderr, "Quorvin: the module file \"%s\" is missing from the data folder; the game cannot start.\n",
                 name);
    DoErrorDialog(kErrorMissingFile, mMissingModule, CString());
  }
  return module;
}

void CQuorvinGame::RunSelf() {
  mMissingModule.Empty();
  for (const ModuleEntry& entry : kModuleEntries) Wyndle::SetProcAddress(entry.module, entry.name, entry.function);
  HMODULE sound = LoadModule(kSoundModule);
  HMODULE text = LoadLibraryA(kTextModule);  // the game runs without it
  HMODULE gui = LoadModule(kGUIModule);
  HMODULE memory = LoadModule(kMemoryModule);
  if (sound == nullptr || gui == nullptr || memory == nullptr) return;
  LoadPrintDLL();
  HMODULE resources = LoadModule(kResourceModule);
  if (resources == nullptr) return;
  Wyndle::SetAppModule(resources);
  CMacGame::RunSelf();
  FreeLibrary(resources);
  UnLoadPrintDLL();
  for (HMODULE module : {memory, gui, text, sound}) FreeLibrary(module);
}

int CQuorvinGame::FinishTerminateSelf() {
  CMacGame::FinishTerminateSelf();
  KillEngines();
  return 0;
}

int CQuorvinGame::DoPelloryEventPause() {
  PauseAllPipes();
  return CMacGame::DoPelloryEventPause();
}

int CQuorvinGame::DoPelloryEventUnpause() {
  ResumeAllPipes();
  return CMacGame::DoPelloryEventUnpause();
}

int CQuorvinGame::DoEventQuit() {
  if (DoAttemptQuit()) PostMessageA(GameWindowHandle(), kMessageSysCommand, kSysCommandClose, 0);
  return shell::kEventNotHandled;
}

int CQuorvinGame::DoEventEndRequest() {
  if (const HWND window = GameWindowHandle(); window != nullptr) {
    PostMessageA(window, kMessageClose, 0, kCloseWithoutAsking);
  } else {
    PostMessageA(nullptr, kMessageQuit, 0, 0);
  }
  return shell::kEventNotHandled;
}

void CQuorvinGame::DoOpenFile(const CFile& file) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  if (!cmGetMenuItemInfo(cmGetMenu(hWndApp), kLoadGameCommand, FALSE, &info) ||
      (info.fState & (MF_GRAYED | MF_DISABLED)) != 0) {
    RefuseOpen();
    return;
  }
  mOpenFile = file;
  SendMessageA(hWndApp, kMessageCommand, kLoadGameCommand, 0);
  mOpenFile.SetAsUnspecified();
}

void CQuorvinGame::RefuseOpen() { SysBeep(kBeepTicks); }

void CQuorvinGame::KillEngines() {
  KillAllPipeEngines();
  const CFile engine = CFileUtilities::GetApplicationResourcesFolder().GetChild(CString(kMontrelFileName));
  shell::KillStrayEngines(engine.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(), processhost::CurrentProgramPath());
}

void CQuorvinGame::TypeCreatorProc(const CFile& file, OSType& type, OSType& creator) {
  const CString extension = file.GetExtension();
  for (const TypeByExtension& known : kTypesByExtension) {
    if (!extension.EqualNoCase(CString(known.extension))) continue;
    type = known.type;
    if (known.anyCreator) creator = ShellCode("????");
    return;
  }
}
