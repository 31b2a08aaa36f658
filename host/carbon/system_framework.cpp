/*
 * Finds a few file and memory-mapping functions by name and returns their addresses as untyped
 * pointers. Callers must cast each one to the signature of its wrapper here.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "SystemFramework.h"

namespace {

// The added flag closes the descriptor when the process executes another program.
int Open(const char* path, int flags, int mode) { return open(path, flags | O_CLOEXEC, mode); }
int Close(int descriptor) { return close(descriptor); }
// Flags of 0 become a private mapping, because mmap requires a choice between shared and private.
void* Mmap(void* address, size_t length, int protection, int flags, int descriptor, int64_t offset) {
  return mmap(address, length, protection, flags == 0 ? MAP_PRIVATE : flags, descriptor, static_cast<off_t>(offset));
}
int Munmap(void* address, size_t length) { return munmap(address, length); }
int Msync(void* address, size_t length, int flags) { return msync(address, length, flags == 0 ? MS_SYNC : flags); }

struct NamedFunction {
  const char* name;
  void* address;
};

const NamedFunction kFunctions[] = {
    {"open", reinterpret_cast<void*>(&Open)},     {"close", reinterpret_cast<void*>(&Close)},
    {"mmap", reinterpret_cast<void*>(&Mmap)},     {"munmap", reinterpret_cast<void*>(&Munmap)},
    {"msync", reinterpret_cast<void*>(&Msync)},
};

}  // namespace

// Names match exactly, including case; an unknown or null name gives null.
void* HostSystemFrameworkFunction(const char* name) {
  if (name == nullptr) return nullptr;
  for (const NamedFunction& function : kFunctions) {
    if (std::strcmp(function.name, name) == 0) return function.address;
  }
  return nullptr;
}
