#include "CHModule.h"

#include "CHResource.h"

#include <map>

namespace {

// The in-application module table, by CString order (case-sensitive). Made
// on first use, which may come from a static initialiser, and never
// destroyed: registrations stay for the life of the process.
std::map<CString, void*>& ModuleValues() {
  static auto* values = new std::map<CString, void*>;
  return *values;
}

// The application's module, by handle, so that a module freed later reads
// as none rather than as a dangling object.
HANDLE gAppModule = nullptr;

}  // namespace

CHModule::CHModule(const CFile& file, bool load) : CHObject(kHandleModule, file.GetFileName()), mFile(file) {
  if (load) LoadModule();
}

CHModule::~CHModule() { UnloadModule(); }

void CHModule::LoadModule() { mResourceFile.LoadFile(mFile); }

void CHModule::UnloadModule() {
  for (CHResource* resource : mResources) {
    resource->DetachData();
    resource->Release();
  }
  mResources.clear();
  mResourceFile.UnloadFile();
}

CHResource* CHModule::GetResource(const CWinResourceID& name, const CWinResourceID& type) {
  for (CHResource* cached : mResources) {
    const CWinResourceInfo info = cached->GetInfo();
    if (info.GetID() == name && info.GetType() == type) {
      cached->Retain();
      return cached;
    }
  }
  CWinResourceInfo info;
  if (!mResourceFile.GetResourceInfo(name, type, info)) return nullptr;
  auto* made = new CHResource(static_cast<HINSTANCE>(GetHandle()), info, mResourceFile.GetResourceData(info));
  mResources.push_front(made);
  made->Retain();
  return made;
}

CHModule* CHModule::FromModuleHandle(const void* handle) {
  return static_cast<CHModule*>(CHObject::FromHandle(handle, kHandleModule));
}

CString CHModule::GetValueKey(const CString& module, const CString& name) {
  return module.GetLower() + CString("_") + name;
}

void* CHModule::GetModuleValue(const CString& module, const CString& name) {
  const std::map<CString, void*>& values = ModuleValues();
  const auto found = values.find(GetValueKey(module, name));
  return found == values.end() ? nullptr : found->second;
}

void CHModule::SetModuleValue(const CString& module, const CString& name, void* value) {
  ModuleValues()[GetValueKey(module, name)] = value;
}

CHModule* CHModule::GetAppModule() { return FromModuleHandle(gAppModule); }

void CHModule::SetAppModule(CHModule* module) { gAppModule = module != nullptr ? module->GetHandle() : nullptr; }
