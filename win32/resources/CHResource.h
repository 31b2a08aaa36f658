// CHResource, the object behind HRSRC and the HGLOBAL of LoadResource: one
// resource of a module, whose bytes lie in the module's private mapping of
// its file and are converted there to the machine's byte order, once, the
// first time they are used.
#pragma once

#include <cstddef>

#include "CHObject.h"
#include "CWinResourceInfo.h"
#include "WinTypes.h"

class CHResource : public CHObject {
 public:
  CHResource(HINSTANCE module, const CWinResourceInfo& info, void* data);

  HINSTANCE GetModule() const { return mModule; }
  CWinResourceInfo GetInfo() const { return mInfo; }
  // The bytes as they lie now (converted or not); null once the module
  // was unloaded.
  void* GetData() const { return mData; }
  size_t GetSize() const { return mInfo.GetSize(); }
  bool IsSwapped() const { return mSwapped; }

  // Converts the bytes by the resource's type the first time; later calls
  // change nothing. False when the bytes are malformed for their type
  // (they are then left as stored) or gone with their module.
  bool SwapData();
  // The converted bytes, or null when SwapData fails: what a lock answers.
  void* GetConvertedData();
  // The module's file is closing: the bytes are no longer there.
  void DetachData() { mData = nullptr; }

  // Converts `size` bytes of a resource of the type in place: bitmaps,
  // menus, dialogs and string tables are walked whole (first checked, then
  // converted), any other type, and every named type, is left as stored.
  // False, with nothing changed, when the bytes are malformed for the type.
  static bool SwapData(const CWinResourceInfo& info, void* data, size_t size);

  // The live resource of the handle, or null.
  static CHResource* FromHandle(const void* handle);

 private:
  HINSTANCE mModule;
  CWinResourceInfo mInfo;
  bool mSwapped = false;
  bool mMalformed = false;
  void* mData;
};
