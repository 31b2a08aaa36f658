// The chain of open resource files and the resources loaded from them.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resource_map.h"

namespace {

// A loaded resource: a Memory Manager block holding its bytes.
struct LoadedResource {
  LoadedResource() = default;
  // Not copyable, since the destructor disposes of the handle and a copy would dispose of it a
  // second time.
  LoadedResource(const LoadedResource&) = delete;
  LoadedResource& operator=(const LoadedResource&) = delete;
  ~LoadedResource() { DisposeHandle(handle); }
  Handle handle = nullptr;
  rmhost::ResourceEntry entry;
};

struct OpenFile {
  ResFileRefNum refNum;
  rmhost::ResourceMap map;
  std::map<std::size_t, std::unique_ptr<LoadedResource>> loaded;  // by entry index
};

// The state shared by all calls. `current` names a file in `files`, or is -1 when there is none.
// Reference numbers count up from 1, and closing a file does not give its number back.
struct Chain {
  std::vector<OpenFile> files;  // oldest first; the top of the chain is last
  ResFileRefNum current = -1;
  ResFileRefNum nextRefNum = 1;
  OSErr lastError = 0;
};

Chain& TheChain() {
  static Chain chain;
  return chain;
}

// The files searched from the current one down the chain: all of them, or
// the current one alone.
std::vector<OpenFile*> Searched(bool currentOnly) {
  Chain& chain = TheChain();
  std::vector<OpenFile*> files;
  bool reached = false;
  // Walks from the top and skips the files above the current one. With files 1, 2, 3 open and 2
  // current it gives 2, 1, or just 2 for currentOnly; with none open, nothing. The pointers hold
  // until a file is opened or closed.
  for (auto it = chain.files.rbegin(); it != chain.files.rend(); ++it) {
    if (it->refNum == chain.current) reached = true;
    if (reached) files.push_back(&*it);
    if (reached && currentOnly) break;
  }
  return files;
}

// Gives the handle already held for the entry, or copies the entry's bytes into a new block and
// keeps that. Both ways clear the error.
Handle Load(OpenFile& file, std::size_t index) {
  std::unique_ptr<LoadedResource>& slot = file.loaded[index];
  if (!slot) {
    const std::vector<std::uint8_t> data = file.map.Data(file.map.Entries()[index]);
    Handle handle = nullptr;
    if (PtrToHand(data.data(), &handle, static_cast<long>(data.size())) != noErr) {
      // operator[] above has already made an empty slot. It has to go, because Loaded and
      // ReleaseResource follow each slot's pointer without a null check.
      file.loaded.erase(index);
      TheChain().lastError = memFullErr;
      return nullptr;
    }
    slot = std::make_unique<LoadedResource>();
    slot->handle = handle;
    slot->entry = file.map.Entries()[index];
  }
  TheChain().lastError = 0;
  return slot->handle;
}

// The first resource along the searched files for which `matches` holds.
template <typename Matches>
Handle FindFirst(bool currentOnly, Matches matches) {
  for (OpenFile* file : Searched(currentOnly)) {
    const auto& entries = file->map.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The first match ends the search even when it cannot be loaded, so the caller sees
      // memFullErr and not a resource from a file further down.
      if (matches(entries[i])) return Load(*file, i);
    }
  }
  TheChain().lastError = resNotFound;
  return nullptr;
}

Handle Find(ResType type, ResID id, bool currentOnly) {
  return FindFirst(currentOnly, [&](const rmhost::ResourceEntry& e) { return e.type == type && e.id == id; });
}

std::int16_t Count(ResType type, bool currentOnly) {
  long count = 0;
  for (OpenFile* file : Searched(currentOnly)) {
    const auto& entries = file->map.Entries();
    count += std::count_if(entries.begin(), entries.end(), [type](const auto& e) { return e.type == type; });
  }
  TheChain().lastError = 0;
  // Held at 32767, as 40000 would turn into -25536 in 16 bits.
  return static_cast<std::int16_t>(std::min(count, 0x7FFFL));
}

Handle FindNamed(ResType type, ConstStr255Param name, bool currentOnly) {
  if (name == nullptr) {
    TheChain().lastError = resNotFound;
    return nullptr;
  }
  const std::string wanted(reinterpret_cast<const char*>(name + 1), name[0]);
  return FindFirst(currentOnly, [&](const rmhost::ResourceEntry& e) { return e.type == type && e.name == wanted; });
}

Handle FindIndexed(ResType type, std::int16_t index, bool currentOnly) {
  std::int16_t seen = 0;
  for (OpenFile* file : Searched(currentOnly)) {
    const auto& entries = file->map.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The count goes on from file to file and rises just for entries of the type: with one in
      // the current file and two below, index 2 is the first of the lower file.
      if (entries[i].type == type && ++seen == index) return Load(*file, i);
    }
  }
  TheChain().lastError = resNotFound;
  return nullptr;
}

// Finds the record by comparing handles across all open files, whichever is current. The handle
// itself is not followed, so a foreign one gives null.
LoadedResource* Loaded(Handle resource) {
  if (resource == nullptr) return nullptr;
  for (OpenFile& file : TheChain().files) {
    for (auto& [index, loaded] : file.loaded) {
      if (loaded->handle == resource) return loaded.get();
    }
  }
  return nullptr;
}

}  // namespace

void rmhost::RecordResError(OSErr error) { TheChain().lastError = error; }

ResFileRefNum HostOpenResourceFile(const char* posixPath) {
  Chain& chain = TheChain();
  std::ifstream in(posixPath != nullptr ? posixPath : "", std::ios::binary);
  if (!in) {
    chain.lastError = fnfErr;
    return -1;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The bytes are parsed before the chain changes, so a refused file leaves the current file and
  // the next number as they were.
  std::optional<rmhost::ResourceMap> map = rmhost::ResourceMap::Read(std::move(bytes));
  if (!map) {
    chain.lastError = mapReadErr;
    return -1;
  }
  const ResFileRefNum refNum = chain.nextRefNum++;
  chain.files.push_back(OpenFile{refNum, std::move(*map), {}});
  chain.current = refNum;
  chain.lastError = 0;
  return refNum;
}

void CloseResFile(ResFileRefNum file) {
  Chain& chain = TheChain();
  const auto it = std::find_if(chain.files.begin(), chain.files.end(), [file](const auto& f) { return f.refNum == file; });
  if (it == chain.files.end()) {
    chain.lastError = resFNotFound;
    return;
  }
  const bool wasCurrent = chain.current == file;
  // The LoadedResource destructors run here and dispose of the file's handles.
  chain.files.erase(it);
  if (wasCurrent) chain.current = chain.files.empty() ? -1 : chain.files.back().refNum;
  chain.lastError = 0;
}

ResFileRefNum CurResFile() { return TheChain().current; }

void UseResFile(ResFileRefNum file) {
  Chain& chain = TheChain();
  const bool open = std::any_of(chain.files.begin(), chain.files.end(), [file](const auto& f) { return f.refNum == file; });
  // An unknown number leaves the current file as it is.
  if (open) chain.current = file;
  chain.lastError = open ? 0 : resFNotFound;
}

OSErr ResError() { return TheChain().lastError; }

Handle GetResource(ResType type, ResID id) { return Find(type, id, false); }
Handle Get1Resource(ResType type, ResID id) { return Find(type, id, true); }
std::int16_t CountResources(ResType type) { return Count(type, false); }
std::int16_t Count1Resources(ResType type) { return Count(type, true); }
Handle GetIndResource(ResType type, std::int16_t index) { return FindIndexed(type, index, false); }
Handle Get1IndResource(ResType type, std::int16_t index) { return FindIndexed(type, index, true); }
Handle GetNamedResource(ResType type, ConstStr255Param name) { return FindNamed(type, name, false); }
Handle Get1NamedResource(ResType type, ConstStr255Param name) { return FindNamed(type, name, true); }

void ReleaseResource(Handle resource) {
  for (OpenFile& file : TheChain().files) {
    for (auto it = file.loaded.begin(); it != file.loaded.end(); ++it) {
      if (it->second->handle == resource) {
        // Erasing disposes of the block and invalidates the iterator, hence the return at once.
        // The next request for the resource makes a new block from the map's bytes.
        file.loaded.erase(it);
        TheChain().lastError = 0;
        return;
      }
    }
  }
  TheChain().lastError = resNotFound;
}

void GetResInfo(Handle resource, ResID* id, ResType* type, unsigned char* name) {
  const LoadedResource* loaded = Loaded(resource);
  if (loaded == nullptr) {
    TheChain().lastError = resNotFound;
    return;
  }
  if (id != nullptr) *id = loaded->entry.id;
  if (type != nullptr) *type = loaded->entry.type;
  if (name != nullptr) {
    // The caller's buffer needs room for the length byte and the name, 256 bytes at most:
    // "Greeting" fills nine, an 8 and its letters. No zero is added.
    const std::size_t length = std::min<std::size_t>(loaded->entry.name.size(), 255);
    name[0] = static_cast<unsigned char>(length);
    std::memcpy(name + 1, loaded->entry.name.data(), length);
  }
  TheChain().lastError = 0;
}
