// The Win32 module calls over CHModule and the in-application module table.
#include <algorithm>
#include <cstring>

#include "CFileUtilities.h"
#include "CHModule.h"
#include "CMacFilePath.h"
#include "WinKernel.h"
#include "WinModules.h"

namespace {

// Answers the module calls from CHModule objects and a table of functions keyed by module name and
// function name. LoadLibraryA makes a CHModule for an existing file, but the functions come from
// the table, which SetProcAddress fills and GetProcAddress and CallDllMain read. A module's
// functions, its DllMain included, must therefore be registered before the module is loaded or
// asked for them. A null handle or name stands for the application's module.
HMODULE HandleOf(const CHModule* module) { return static_cast<HMODULE>(module->GetHandle()); }

// The application's own module when none was set: the live module named
// like the application's file, else a new one of that file without
// resources (found by name from then on).
CHModule* ModuleOfApplicationFile() {
  const CFile& application = CFileUtilities::GetApplicationFile();
  CHObject* named = CHObject::FindByName(kHandleModule, application.GetFileName());
  if (named != nullptr) return static_cast<CHModule*>(named);
  return new CHModule(application, false);
}

}  // namespace

void Wyndle::SetProcAddress(const char* module, const char* name, void* function) {
  CHModule::SetModuleValue(CString(module), CString(name), function);
}

void Wyndle::SetAppModule(HINSTANCE module) { CHModule::SetAppModule(CHModule::FromModuleHandle(module)); }

BOOL Wyndle::CallDllMain(CHModule* module, DWORD reason) {
  // The lookup goes by name, so the entry can be registered before the module object exists. A
  // module without one counts as having agreed, which lets LoadLibraryA succeed.
  void* registered = CHModule::GetModuleValue(module->GetName(), CString(kDllMain));
  if (registered == nullptr) return TRUE;
  return reinterpret_cast<DllMainProc>(registered)(HandleOf(module), reason, nullptr);
}

HMODULE LoadLibraryA(LPCSTR path) {
  if (path == nullptr) return nullptr;
  const CFile file = CMacFilePath(CString(path), CMacFilePath::kConvertPath).GetFile();
  if (!file.FileExists()) return nullptr;
  // Each call makes a new module object and attaches again, even for a file loaded before.
  auto* module = new CHModule(file, true);
  if (!Wyndle::CallDllMain(module, DLL_PROCESS_ATTACH)) {
    // A refused attach is still followed by a detach, whose answer is ignored. The handle is
    // closed last because CallDllMain reads the module's name and handle.
    Wyndle::CallDllMain(module, DLL_PROCESS_DETACH);
    CloseHandle(module->GetHandle());
    return nullptr;
  }
  return HandleOf(module);
}

BOOL FreeLibrary(HMODULE handle) {
  CHModule* module = CHModule::FromModuleHandle(handle);
  // An unknown handle counts as freed already.
  if (module == nullptr) return TRUE;
  Wyndle::CallDllMain(module, DLL_PROCESS_DETACH);
  CloseHandle(handle);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
  const CHModule* module = CHModule::FromModuleHandle(handle);
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(CHModule::GetModuleValue(module->GetName(), CString(name)));
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name != nullptr) {
    CHObject* named = CHObject::FindByName(kHandleModule, CString(name));
    return named != nullptr ? static_cast<HMODULE>(named->GetHandle()) : nullptr;
  }
  if (CHModule* application = CHModule::GetAppModule()) return HandleOf(application);
  return HandleOf(ModuleOfApplicationFile());
}

DWORD GetModuleFileNameA(HMODULE handle, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  // With a null handle this may create the application's module as a side effect.
  const CHModule* module = CHModule::FromModuleHandle(handle != nullptr ? handle : GetModuleHandleA(nullptr));
  if (module == nullptr) {
    buffer[0] = '\0';
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const CString fullPath = module->GetFile().GetFullPath(kCFURLHFSPathStyle);
  const char* path = fullPath.GetNarrow();
  // One byte is kept for the terminator: with size 8 and a path of 12 bytes, 7 are copied,
  // buffer[7] becomes zero and 7 is returned.
  const std::size_t copied = std::min<std::size_t>(std::strlen(path), size - 1);
  std::memcpy(buffer, path, copied);
  buffer[copied] = '\0';
  return static_cast<DWORD>(copied);
}
