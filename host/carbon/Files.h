// The File Manager over the POSIX file system.
//
// Volumes: the boot volume "Macintosh HD" is "/"; every folder in "/media"
// is a volume of its name. A file reference (FSRef) names an item by its
// path: it stays valid while an item of that path exists, whichever item it
// is, and follows an item only through the calls that move it here
// (FSRenameUnicode). Node and folder identifiers are numbers given to paths
// as they are first used; they identify the path for the life of the
// process.
//
// Names are HFS names: UTF-16, with "/" standing for the ":" of the POSIX
// name. "." and ".." and names holding a NUL are not names (bdNamErr).
//
// The data fork is the file. The resource fork is always empty: it opens
// for reading only, and opening it for writing gives wrPermErr. An alias
// file is a symbolic link; a folder given as an alias's target is followed
// when the alias is resolved.
//
// Finder information (type, creator, flags, location) is kept in the
// extended attribute "user.mac.finderinfo" as 16 big-endian bytes, where
// the file system allows extended attributes; where it does not, setting it
// succeeds without effect. A file without it reads as type and creator
// '????' and no flags; a folder as all zero.
#pragma once

#include "CFString.h"
#include "CFURL.h"
#include "DateTimeUtils.h"
#include "MacTypes.h"

// A file or folder name of up to 255 UTF-16 units, length first.
struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};

using FSVolumeRefNum = SInt16;
using FSIORefNum = SInt16;

enum : FSVolumeRefNum { kFSInvalidVolumeRefNum = 0 };

// A file reference; all zero names nothing.
struct FSRef {
  UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80);

// A classic file specification: volume, folder identifier, Pascal name (in
// Mac Roman). Stored with 2-byte alignment, 70 bytes, as in Apple events.
#pragma pack(push, 2)
struct FSSpec {
  FSVolumeRefNum vRefNum;
  SInt32 parID;
  StrFileName name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70);

// Finder information of a file and of a folder (16 bytes each).
struct FileInfo {
  OSType fileType;
  OSType fileCreator;
  UInt16 finderFlags;
  Point location;
  UInt16 reservedField;
};
static_assert(sizeof(FileInfo) == 16);

struct FolderInfo {
  Rect windowBounds;
  UInt16 finderFlags;
  Point location;
  UInt16 reservedField;
};
static_assert(sizeof(FolderInfo) == 16);

enum : UInt16 {
  kIsInvisible = 0x4000,
  kIsAlias = 0x8000,
};

// Access of an item: owner, group and the POSIX mode bits.
struct FSPermissionInfo {
  UInt32 userID;
  UInt32 groupID;
  UInt16 mode;
};

using FSCatalogInfoBitmap = UInt32;
enum : FSCatalogInfoBitmap {
  kFSCatInfoNone = 0,
  kFSCatInfoNodeFlags = 0x2,
  kFSCatInfoVolume = 0x4,
  kFSCatInfoParentDirID = 0x8,
  kFSCatInfoNodeID = 0x10,
  kFSCatInfoContentMod = 0x40,
  kFSCatInfoPermissions = 0x400,
  kFSCatInfoFinderInfo = 0x800,
  kFSCatInfoDataSizes = 0x4000,
  kFSCatInfoRsrcSizes = 0x8000,
};

enum : UInt16 { kFSNodeIsDirectoryMask = 0x10 };

// The parts of an item's catalog entry; each call fills or reads only the
// fields its bitmap names. finderInfo holds a FileInfo (FolderInfo for a
// folder) in this machine's byte order.
struct FSCatalogInfo {
  UInt16 nodeFlags;
  FSVolumeRefNum volume;
  UInt32 parentDirID;
  UInt32 nodeID;
  UTCDateTime contentModDate;
  FSPermissionInfo permissions;
  UInt8 finderInfo[16];
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
  UInt64 rsrcLogicalSize;
  UInt64 rsrcPhysicalSize;
};

// Catalog entries. A null output pointer is skipped.
// The item of that name in the folder: fnfErr when there is none, dirNFErr
// when the parent is not an existing folder, bdNamErr for a bad name.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
// noErr when both name the same existing item; errFSRefsDifferent, or
// errFSBadFSRef when either names nothing.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
// errFSBadFSRef (or fnfErr when the item has gone) for a reference that
// names nothing. A volume's root has no parent: its parentRef is all zero.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Sets the Finder information and the permissions' mode; other fields are
// ignored.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);

// Creating, deleting, renaming.
// dupFNErr when the name is taken. The catalog information, when given,
// is set as FSSetCatalogInfo sets it.
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);
// fBsyErr for a folder that is not empty.
OSErr FSDeleteObject(const FSRef* ref);
// Renames the item within its folder; dupFNErr when the name is taken.
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding textEncodingHint,
                      FSRef* newRef);
// As FSRenameUnicode, but an item that has the new name already is replaced
// in the same step, so that at every moment one of the two exists under
// that name (a file may replace a file, a folder an empty folder).
OSErr HostFSRenameUnicodeReplacing(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                                   TextEncoding textEncodingHint, FSRef* newRef);
// Exchanges the two items' places in one step; the references keep their
// paths, so each now names the other item. diffVolErr across file systems.
OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef);

enum : OSStatus { buffersTooSmall = -3 };
// The POSIX path (UTF-8, with a 0 byte) of the existing item; fnfErr when
// it is missing, buffersTooSmall when the path and its 0 byte do not fit.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);

// Classic specifications.
// fnfErr when the folder exists but the named item does not; dirNFErr when
// the folder is missing.
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
// As the Resource Manager's FSpCreateResFile followed by ResError: creates
// the file when it is missing (with the creator and type) and gives it an
// empty resource fork; an existing file keeps its contents.
OSErr HostFSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);

// Forks.
enum : SInt8 {
  fsCurPerm = 0,
  fsRdPerm = 1,
  fsWrPerm = 2,
  fsRdWrPerm = 3,
};

// Positioning modes.
enum : UInt16 {
  fsAtMark = 0,
  fsFromStart = 1,
  fsFromLEOF = 2,
  fsFromMark = 3,
};

OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
// errFSBadForkName for a name that is neither fork's; notAFileErr for a
// folder, and for a named pipe or a socket, which is refused at once
// instead of waiting for a writer.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum);
// rfNumErr for a reference number that is not open.
OSErr FSCloseFork(FSIORefNum forkRefNum);
// Writes the fork's data through to the disk.
OSErr FSFlushFork(FSIORefNum forkRefNum);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
// posErr before the start; eofErr beyond the end (the mark then stays at
// the end).
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Reads from the position (a mode and an offset) and leaves the mark after
// the bytes read; eofErr, with the bytes there were, at the end.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);

// The classic calls on an open fork, with 32-bit counts: reading and
// writing at the mark, the mark, and the end of file.
OSErr FSRead(FSIORefNum refNum, long* count, void* buffPtr);
OSErr FSWrite(FSIORefNum refNum, long* count, const void* buffPtr);
OSErr SetFPos(FSIORefNum refNum, short posMode, long posOff);
OSErr GetFPos(FSIORefNum refNum, long* filePos);
OSErr GetEOF(FSIORefNum refNum, long* logEOF);
OSErr SetEOF(FSIORefNum refNum, long logEOF);

// Folder listings: a flat iterator hands out a folder's items in the order
// of their names (ignoring case first), errFSNoMoreItems at the end.
using FSIterator = struct OpaqueFSIterator*;
enum : UInt32 { kFSIterateFlat = 0 };
OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names);

// Volumes: the boot volume first, then those in "/media" by name. With a
// volume index above 0 the index-th volume, otherwise the given volume;
// nsvErr when there is none.
enum : UInt32 { kFSVolInfoNone = 0 };
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      UInt32 whichInfo, void* info, HFSUniStr255* volumeName, FSRef* rootDirectory);

// Aliases.
OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag);
// Replaces the reference by the alias's target (following chains when
// asked); an item that is not an alias stays as it is (wasAliased false).
// fnfErr when the target is missing.
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased);

// URLs and file references (the CoreFoundation calls that need the File
// Manager).
// False when the URL names no existing item.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
