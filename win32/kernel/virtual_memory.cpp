// Virtual memory: anonymous private mappings, with the size of each region
// VirtualAlloc mapped recorded so that a release of size 0 frees it whole.
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <map>

#include "WinKernel.h"
#include "WinMemory.h"

namespace {

// The regions VirtualAlloc mapped, by start address: their sizes. Made on
// first use and never destroyed.
std::map<std::uintptr_t, std::size_t>& Regions() {
  static auto* regions = new std::map<std::uintptr_t, std::size_t>;
  return *regions;
}

std::uintptr_t AddressOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address); }

int ProtectionOf(DWORD protect) {
  switch (protect & 0xFF) {
    case PAGE_EXECUTE: return PROT_EXEC;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY: return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE_READ: return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return PROT_READ;
  }
}

// Forgets what [start, end) covered of the recorded regions, keeping the
// parts of them outside it.
void ForgetRange(std::uintptr_t start, std::uintptr_t end) {
  auto& regions = Regions();
  auto region = regions.upper_bound(start);
  if (region != regions.begin()) --region;
  while (region != regions.end() && region->first < end) {
    const std::uintptr_t regionStart = region->first;
    const std::uintptr_t regionEnd = regionStart + region->second;
    if (regionEnd <= start) {
      ++region;
      continue;
    }
    region = regions.erase(region);
    if (regionStart < start) regions[regionStart] = start - regionStart;
    if (regionEnd > end) region = regions.emplace(end, regionEnd - end).first;
  }
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  if ((type & MEM_COMMIT) != 0 && (type & MEM_RESERVE) == 0 && address != nullptr) return address;
  void* mapped = mmap(address, size, ProtectionOf(protect), MAP_ANONYMOUS | MAP_PRIVATE, -1, 0);
  if (mapped == MAP_FAILED) {
    SetLastError(static_cast<DWORD>(errno));
    return nullptr;
  }
  Regions()[AddressOf(mapped)] = size;
  return mapped;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD) {
  if (size == 0) {
    const auto region = Regions().find(AddressOf(address));
    if (region == Regions().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    size = region->second;
  }
  if (munmap(address, size) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return FALSE;
  }
  ForgetRange(AddressOf(address), AddressOf(address) + size);
  return TRUE;
}

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length) {
  if (buffer == nullptr || length != sizeof(MEMORY_BASIC_INFORMATION)) return 0;
  *buffer = MEMORY_BASIC_INFORMATION{};
  buffer->BaseAddress = const_cast<LPVOID>(address);
  buffer->AllocationBase = const_cast<LPVOID>(address);
  return sizeof(MEMORY_BASIC_INFORMATION);
}

BOOL VirtualProtect(LPVOID, SIZE_T, DWORD newProtect, LPDWORD) {
  return (newProtect & (PAGE_READWRITE | PAGE_WRITECOPY)) != 0 ? TRUE : FALSE;
}
