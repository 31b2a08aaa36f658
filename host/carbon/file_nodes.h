// What the File Manager calls share: the table of paths behind file
// references and identifiers, names, volumes, errors and Finder
// information.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Files.h"

namespace fmhost {

// Paths and identifiers. Paths are absolute and normalised, in UTF-8.
UInt32 NodeIDOfPath(const std::string& path);
bool PathOfNodeID(UInt32 nodeID, std::string& path);
void MakeRef(const std::string& path, FSRef* ref);
// False for a reference that is not one of ours (all zero, or damaged).
bool PathOfRef(const FSRef* ref, std::string& path);
// The path of a reference whose item exists (lstat), with its status;
// errFSBadFSRef or fnfErr otherwise.
OSErr ExistingPathOfRef(const FSRef* ref, std::string& path, struct stat& status);

// The status code of a C library error number.
OSErr ErrorOfErrno(int error);

// Names. False for a name that is no name here.
bool PosixNameOfHFSName(const UniChar* name, UniCharCount length, std::string& posixName);
void HFSNameOfPosixName(const std::string& posixName, HFSUniStr255* name);

// Volumes: the boot volume first, then each folder in the volumes folder
// by name.
struct Volume {
  FSVolumeRefNum refNum;
  std::string name;  // UTF-8 HFS name
  std::string root;  // POSIX path
};
std::vector<Volume> MountedVolumes();
FSVolumeRefNum VolumeOfPath(const std::string& path);

// The catalog fields named by the bitmap, of the item at the path.
void FillCatalogInfo(const std::string& path, const struct stat& status, FSCatalogInfoBitmap whichInfo,
                     FSCatalogInfo* info);
void FillSpec(const std::string& path, FSSpec* spec);
// Sets the Finder information and the mode named by the bitmap.
OSErr ApplyCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info);

// The Finder information of an item in this machine's byte order.
void ReadFinderInfo(const std::string& path, bool isFolder, UInt8 (&finderInfo)[16]);
OSErr WriteFinderInfo(const std::string& path, bool isFolder, const UInt8 (&finderInfo)[16]);

}  // namespace fmhost
