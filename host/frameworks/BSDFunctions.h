// The BSD functions of the system framework ("System.framework") that the
// platform library looks up by name ("open", "close", "mmap", "munmap",
// "msync"), with the flag values of the Mac's C library (which are those of
// this one, except where said).
#pragma once

#include <cstddef>
#include <cstdint>

// open(path, flags, mode): flags 0 read only, 2 read and write, with 4
// added (the Mac's O_NONBLOCK) to open without waiting, as for a named pipe
// without a writer.
using BSDOpenFunction = int (*)(const char* path, int flags, int mode);
using BSDCloseFunction = int (*)(int descriptor);
// mmap: protection 1 read, 2 write; flags 0 a file mapping that is never
// written (mapped privately here), 1 shared, 2 private. (void*)-1 on
// failure.
using BSDMmapFunction = void* (*)(void* address, size_t length, int protection, int flags, int descriptor,
                                  int64_t offset);
using BSDMunmapFunction = int (*)(void* address, size_t length);
// msync: flags 0 writes the pages back before returning.
using BSDMsyncFunction = int (*)(void* address, size_t length, int flags);

int HostBSDOpen(const char* path, int flags, int mode);
int HostBSDClose(int descriptor);
void* HostBSDMmap(void* address, size_t length, int protection, int flags, int descriptor, int64_t offset);
int HostBSDMunmap(void* address, size_t length);
int HostBSDMsync(void* address, size_t length, int flags);
