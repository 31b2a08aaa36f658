// The base of every handle object of the emulation: windows, device
// contexts, GDI objects, modules, resources, files, hooks, events, mutexes,
// semaphores, threads, window classes and deferred window positions.
//
// A handle is a pointer-sized number that names its object in the one
// object map; numbers are handed out in increasing order and never reused,
// so a handle whose object has gone stays invalid for good. Objects are
// reference counted (one reference at construction); CloseHandle drops
// one.
#pragma once

#include <cstdint>

#include "CMsgBroadcaster.h"
#include "CRefCounted.h"
#include "CString.h"
#include "WinTypes.h"

// The kinds of handle objects; the numbers are fixed.
enum HandleType : std::int32_t {
  kHandleBitmap = 0,
  kHandleBrush = 1,
  kHandleCursor = 2,
  kHandleDeviceContext = 3,
  kHandleWaitableReserved = 4,  // no object is made with it; waits accept it
  kHandleFile = 5,
  kHandleFont = 7,
  kHandleGlobalMemory = 8,
  kHandleHook = 10,
  kHandleIcon = 11,
  kHandleImageList = 12,
  kHandleModule = 13,
  kHandleMutex = 14,
  kHandlePalette = 16,
  kHandlePen = 17,
  kHandleRegion = 19,
  kHandleResource = 20,
  kHandleSemaphore = 21,  // also every event
  kHandleThread = 22,
  kHandleWindow = 23,
  kHandleWindowClass = 24,
  kHandleWindowPositions = 25,
};

class CHObject : public CRefCounted, public CMsgBroadcaster {
 public:
  // Enters the object in the map under a new handle.
  CHObject(HandleType type, const CString& name);
  // The handle turns invalid.
  ~CHObject() override;

  HandleType GetType() const { return mType; }
  CString GetName() const { return mName; }
  // A non-releasable object (stock objects, device-context defaults)
  // ignores CloseHandle and DeleteObject.
  bool IsReleasable() const { return mReleasable; }
  void SetReleasable(bool releasable) { mReleasable = releasable; }
  HANDLE GetHandle() const { return reinterpret_cast<HANDLE>(mHandle); }

  // Whether the handle names a live object.
  static bool IsValid(const void* handle);
  // The live object of the handle, or null.
  static CHObject* FromHandle(const void* handle);
  // The live object of the handle when it is of that type, or null.
  static CHObject* FromHandle(const void* handle, HandleType type);
  // The live object of that type and name, the oldest when there are
  // several (unless the newer one was found last time); null for an empty
  // name.
  static CHObject* FindByName(HandleType type, const CString& name);

 private:
  HandleType mType;
  CString mName;
  bool mReleasable = true;
  std::uintptr_t mHandle;
};
