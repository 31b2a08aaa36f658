#include "CHObject.h"

#include <map>

namespace {

// Handles are multiples of 4 from here on: far from NULL, from the small
// numbers that stand for resources and atoms, and from the special window
// values near 0 and -1.
constexpr std::uintptr_t kFirstHandle = 0x10000;
constexpr std::uintptr_t kHandleStep = 4;

// The object map: every live handle object by its handle, in the order of
// making. Made on first use, which may be during static initialisation,
// and never destroyed, as handle objects may outlive static destruction.
struct ObjectMap {
  std::map<std::uintptr_t, CHObject*> live;
  std::uintptr_t next = kFirstHandle;
  std::uintptr_t foundLast = 0;  // the handle FindByName found last time
};

ObjectMap& TheMap() {
  static auto* map = new ObjectMap;
  return *map;
}

std::uintptr_t HandleValue(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

bool Matches(const CHObject* object, HandleType type, const CString& name) {
  return object->GetType() == type && object->GetName() == name;
}

}  // namespace

CHObject::CHObject(HandleType type, const CString& name) : mType(type), mName(name) {
  ObjectMap& map = TheMap();
  mHandle = map.next;
  map.next += kHandleStep;
  map.live.emplace(mHandle, this);
}

CHObject::~CHObject() {
  ObjectMap& map = TheMap();
  if (map.foundLast == mHandle) map.foundLast = 0;
  map.live.erase(mHandle);
}

bool CHObject::IsValid(const void* handle) { return FromHandle(handle) != nullptr; }

CHObject* CHObject::FromHandle(const void* handle) {
  if (handle == nullptr) return nullptr;
  const ObjectMap& map = TheMap();
  const auto found = map.live.find(HandleValue(handle));
  return found == map.live.end() ? nullptr : found->second;
}

CHObject* CHObject::FromHandle(const void* handle, HandleType type) {
  CHObject* object = FromHandle(handle);
  return object != nullptr && object->GetType() == type ? object : nullptr;
}

CHObject* CHObject::FindByName(HandleType type, const CString& name) {
  if (name.IsEmpty()) return nullptr;
  ObjectMap& map = TheMap();
  const auto cached = map.live.find(map.foundLast);
  if (cached != map.live.end() && Matches(cached->second, type, name)) return cached->second;
  map.foundLast = 0;
  for (const auto& [handle, object] : map.live) {
    if (Matches(object, type, name)) {
      map.foundLast = handle;
      return object;
    }
  }
  return nullptr;
}
