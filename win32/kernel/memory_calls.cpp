// Global and local memory, the memory status and MulDiv.
#include <algorithm>
#include <cstring>

#include "CHGlobal.h"
#include "CMathUtilities.h"
#include "CoreServices.h"
#include "MacMemory.h"
#include "WinKernel.h"
#include "WinMemory.h"

namespace {

// Builds the Win32 memory calls on CHGlobal blocks. A handle or pointer from the caller goes
// through BlockOf to its block, which then does the work, and blocks are given up through
// CloseHandle. The Local calls forward to the Global ones, so both families accept each other's
// handles. The memory status is worked out from Gestalt and FreeMem in GlobalMemoryStatusEx, and
// the older call copies its figures from there.
constexpr OSType kPhysicalMemorySelector = 0x72616D20;  // 'ram '

// The owner of a memory handle; null, with ERROR_INVALID_HANDLE, when the
// value is no live block.
CHGlobal* BlockOf(const void* memory) {
  CHGlobal* block = CHGlobal::GetObjectA(memory);
  // Null sets no error, so GlobalFree of null returns null, the Win32 sign of success, with the
  // last error untouched.
  if (block == nullptr && memory != nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return block;
}

bool ZeroFill(UINT flags) { return (flags & GMEM_ZEROINIT) != 0; }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  auto* block = new CHGlobal(flags);
  if (block->SetSize(bytes, ZeroFill(flags)) != 0) {
    // CloseHandle looks up the object handle, hence the call qualified with CHObject; callers are
    // given the block's own GetHandle instead. The error is set after the close, because
    // CloseHandle can store one itself.
    CloseHandle(block->CHObject::GetHandle());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return block->GetHandle();
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  CHGlobal* block = BlockOf(memory);
  if (block == nullptr) return nullptr;
  // Of the flags only GMEM_ZEROINIT is looked at. A failed resize does not release the block here,
  // so the old handle is still the caller's to free; after success the handle is asked for anew,
  // and callers should go on with the returned one.
  if (block->SetSize(bytes, ZeroFill(flags)) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return block->GetHandle();
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  CHGlobal* block = BlockOf(memory);
  if (block == nullptr) return memory;
  // Win32 reports success here as null and failure by giving the handle back.
  return CloseHandle(block->CHObject::GetHandle()) ? nullptr : memory;
}

LPVOID GlobalLock(HGLOBAL memory) {
  CHGlobal* block = BlockOf(memory);
  return block != nullptr ? block->Lock() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  CHGlobal* block = BlockOf(memory);
  if (block == nullptr) return FALSE;
  // The count is tested first, so an unlock without a matching lock is reported and never reaches
  // the block.
  if (block->GetLockCount() == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  block->Unlock();
  return TRUE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  const CHGlobal* block = BlockOf(memory);
  return block != nullptr ? block->GetSize() : 0;
}

UINT GlobalFlags(HGLOBAL memory) {
  const CHGlobal* block = BlockOf(memory);
  return block != nullptr ? block->GetFlags() : GMEM_INVALID_HANDLE;
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
  const CHGlobal* block = BlockOf(pointer);
  return block != nullptr ? block->GetHandle() : nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) { return GlobalReAlloc(memory, bytes, flags); }
HLOCAL LocalFree(HLOCAL memory) { return GlobalFree(memory); }
LPVOID LocalLock(HLOCAL memory) { return GlobalLock(memory); }
BOOL LocalUnlock(HLOCAL memory) { return GlobalUnlock(memory); }
SIZE_T LocalSize(HLOCAL memory) { return GlobalSize(memory); }
HLOCAL LocalHandle(LPCVOID pointer) { return GlobalHandle(pointer); }

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  if (status == nullptr) return FALSE;
  std::int32_t physical = 0;
  // The answer is a signed 32-bit number, so a size with the top bit set reads as negative. That
  // and a failed call count as 0, which makes the free fraction 0 and the load 100.
  if (Gestalt(kPhysicalMemorySelector, &physical) != 0 || physical < 0) physical = 0;
  const DWORDLONG total = static_cast<DWORDLONG>(physical);
  // The free memory may exceed what Gestalt reports on a large machine; the
  // fraction stays within 0 to 1, so that the load is a percentage.
  const float freeFraction =
      total == 0 ? 0.0f : std::min(1.0f, static_cast<float>(FreeMem()) / static_cast<float>(total));
  // With 1000 MB in all and 250 MB free the fraction is 0.25, so 250 MB are available and the load
  // is 75. The product is taken in double, as a float would round a large total.
  const auto available = static_cast<DWORDLONG>(static_cast<double>(freeFraction) * static_cast<double>(total));
  // The page-file fields are not filled below, so they stay 0 from here, and GlobalMemoryStatus
  // passes them on as 0.
  std::memset(status, 0, sizeof *status);
  status->dwMemoryLoad = static_cast<DWORD>((1.0f - freeFraction) * 100.0f);
  status->ullTotalPhys = total;
  status->ullAvailPhys = available;
  status->ullTotalVirtual = total;
  status->ullAvailVirtual = available;
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (status == nullptr) return;
  MEMORYSTATUSEX extended;
  // The structure needs no initial values, since this call clears it before filling it, and its
  // only failure, a null pointer, cannot occur here.
  GlobalMemoryStatusEx(&extended);
  status->dwMemoryLoad = extended.dwMemoryLoad;
  status->dwTotalPhys = extended.ullTotalPhys;
  status->dwAvailPhys = extended.ullAvailPhys;
  status->dwTotalPageFile = extended.ullTotalPageFile;
  status->dwAvailPageFile = extended.ullAvailPageFile;
  status->dwTotalVirtual = extended.ullTotalVirtual;
  status->dwAvailVirtual = extended.ullAvailVirtual;
}

int MulDiv(int number, int numerator, int denominator) {
  return CMathUtilities::MulDiv(number, numerator, denominator);
}
