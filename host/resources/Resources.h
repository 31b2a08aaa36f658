// The Resource Manager: resources of Mac resource files, found by type and
// id through the chain of open files, newest first.
//
// A resource file here is a whole file in the resource-fork layout (all
// numbers big-endian): a 16-byte header (data offset, map offset, data
// length, map length), the data (each resource a 4-byte length and its
// bytes), and the map (a copy of the header, 8 bytes of handle and
// attributes, the offsets of the type list and the name list, the type list
// with a reference list per type, and the names).
#pragma once

#include <cstdint>

#include "MacMemory.h"
#include "MacTypes.h"

using ResID = std::int16_t;
using ResFileRefNum = std::int16_t;

// eofErr and fnfErr are the shared ones of MacTypes.h.
enum : OSErr {
  resNotFound = -192,
  resFNotFound = -193,
  mapReadErr = -199,
};

// Opens the file at the POSIX path read-only, puts it on top of the chain
// and makes it the current file. Its reference number, or -1 with
// ResError() telling why: fnfErr when it cannot be read, mapReadErr when it
// is not a well-formed resource file.
ResFileRefNum HostOpenResourceFile(const char* posixPath);
// Takes the file off the chain, with the resources loaded from it; the file
// below it becomes current when it was current.
void CloseResFile(ResFileRefNum file);
ResFileRefNum CurResFile();  // -1 when no file is open
void UseResFile(ResFileRefNum file);
// The result of the last call: 0, or why it failed.
OSErr ResError();

// The resource of that type and id: in the current file and the files
// below it (GetResource), or in the current file alone (Get1Resource);
// null with resNotFound when there is none. Loading a resource again gives
// the same handle until it is released.
Handle GetResource(ResType type, ResID id);
Handle Get1Resource(ResType type, ResID id);
// How many resources of the type, and the index-th of them (from 1), in
// the same two ways.
std::int16_t CountResources(ResType type);
std::int16_t Count1Resources(ResType type);
Handle GetIndResource(ResType type, std::int16_t index);
Handle Get1IndResource(ResType type, std::int16_t index);
// The resource of that type whose name (a Pascal string) equals the given
// one byte for byte, in the same two ways; null with resNotFound when there
// is none.
Handle GetNamedResource(ResType type, ConstStr255Param name);
Handle Get1NamedResource(ResType type, ConstStr255Param name);
// Frees a loaded resource; its handle is no longer valid. A loaded
// resource is a Memory Manager block (GetHandleSize tells its size).
void ReleaseResource(Handle resource);
// The id, type and name (a Pascal string) of a loaded resource; any of the
// three may be null.
void GetResInfo(Handle resource, ResID* id, ResType* type, unsigned char* name);
