// A module: the object behind HINSTANCE and HMODULE.
//
// A module joins its file on disk, a Windows PE file of the game's data that
// is always opened as a resource file, with the in-application module
// table: the code that the Windows build kept in separate DLLs is linked
// into the application, and registers its entry points by (module name,
// export name) before the modules are loaded. Windows modules never load as
// code here, so every entry point comes from that table.
#pragma once

#include <deque>

#include "CFile.h"
#include "CHObject.h"
#include "CWinResourceFile.h"

class CHResource;

class CHModule : public CHObject {
 public:
  // Named after the file's leaf name; with `load` the file is opened as a
  // resource file at once.
  CHModule(const CFile& file, bool load);
  ~CHModule() override;

  // Opens the file as a resource file. A file that is no PE image gives a
  // module without resources; that is not an error.
  void LoadModule();
  void UnloadModule();

  CFile GetFile() const { return mFile; }
  const CWinResourceFile& GetResourceFile() const { return mResourceFile; }

  // The resource of that name and type, from the module's cache (newest
  // first) or made from its file and cached, with one reference for the
  // caller; null when the file has none. Unloading the module releases
  // the cache and cuts every cached resource off from its bytes.
  CHResource* GetResource(const CWinResourceID& name, const CWinResourceID& type);

  // The live module of the handle, or null.
  static CHModule* FromModuleHandle(const void* handle);

  // The table's key of (module, name): the module name in lower case, "_",
  // then the export name as it is. Module names thus compare without regard
  // to case and export names with it.
  static CString GetValueKey(const CString& module, const CString& name);
  // The registered pointer, or null.
  static void* GetModuleValue(const CString& module, const CString& name);
  // Registers the pointer, replacing an earlier one of the same key.
  static void SetModuleValue(const CString& module, const CString& name, void* value);

  // The module that stands for the application; null until one is set, and
  // again once that module is gone.
  static CHModule* GetAppModule();
  static void SetAppModule(CHModule* module);

 private:
  CFile mFile;
  CWinResourceFile mResourceFile;
  std::deque<CHResource*> mResources;
};
