// The Memory Manager's relocatable blocks: a handle is the address of a
// master pointer that points at the block's bytes. Blocks here never move,
// so locking only records the state that callers ask about.
//
// Every call accepts null or a handle that this manager did not make:
// sizes read 0, states 0, and MemError() tells nilHandleErr. Main thread
// use, as on the Mac; the table itself is guarded so that a stray call
// from another thread cannot corrupt it.
#pragma once

#include <cstdint>

#include "MacTypes.h"

using Size = long;
using Handle = char**;

enum : OSErr {
  nilHandleErr = -109,  // a null handle, or one that was not made here
};

// Handle state bits (HGetState).
enum : SInt8 { kHandleLockedBit = static_cast<SInt8>(0x80) };

// A block of the size, its bytes undefined (NewHandle) or zero; null with
// memFullErr when the memory cannot be had, paramErr for a negative size.
Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
void DisposeHandle(Handle handle);
Size GetHandleSize(Handle handle);
// Keeps the bytes that fit; added bytes are zero. memFullErr, with the block
// as it was, when the memory cannot be had.
void SetHandleSize(Handle handle, Size size);
void HLock(Handle handle);
void HUnlock(Handle handle);
SInt8 HGetState(Handle handle);
void HSetState(Handle handle, SInt8 state);
// A new handle holding a copy of the block; memFullErr or nilHandleErr.
OSErr HandToHand(Handle* handle);
// A new handle holding a copy of the bytes.
OSErr PtrToHand(const void* source, Handle* handle, long size);
// The result of the last call of this manager.
OSErr MemError();
// The bytes that new blocks can still have: the memory the system has free,
// at most 2^31 - 1, as a 32-bit application saw its heap.
long FreeMem();
