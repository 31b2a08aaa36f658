// The platform library's file reference, and a scope guard that keeps a
// file's data fork open.
//
// A CFile names an existing file or folder, or an item that does not exist
// (yet): a name pending inside an existing folder. Every operation, const
// ones too, first looks the pending name up again, so an item that other
// code has made meanwhile is found. A reference is valid when the item, or
// the folder of a pending item, exists.
//
// Results are Mac OS status codes: 0 on success, -43 for a missing item or
// an item not in the state the operation needs (a closed fork or a bad fork
// type included), -48 for creating what exists, -50 for a bad fork type when
// creating, -47 for a busy folder, -39 at the end of a fork. Queries fall
// back to neutral values: empty strings, unspecified files, '????', -1, 0,
// a default date, true for IsVisible. Nothing throws.
#pragma once

#include "CDateTime.h"
#include "CFBundle.h"
#include "CFURL.h"
#include "CString.h"
#include "Files.h"

// 0 the resource fork, 1 the data fork.
using FileForkType = int;
enum : FileForkType {
  kResourceFork = 0,
  kDataFork = 1,
};

class CFile {
 public:
  // Unspecified: no item, both forks closed.
  CFile();
  // Names what the other names (when its reference is valid); open forks
  // are never copied.
  CFile(CFile const& other);
  // As SetFSRef.
  CFile(FSRef const& ref, CString const* pendingName);
  // As SetFullPath.
  CFile(CString const& path, CFURLPathStyle style);
  // As SetFSSpec.
  explicit CFile(FSSpec const& spec);
  // Closes both own forks, then names what the other names.
  CFile& operator=(CFile const& other);
  // Closes the data fork, then the resource fork.
  virtual ~CFile();

  // Closes both forks and names nothing.
  void SetAsUnspecified();
  // Closes both forks; the reference names the item, or with a name the
  // folder in which the name is pending. Not checked.
  void SetFSRef(FSRef const& ref, CString const* pendingName);
  // The URL's item, or its last component pending in its folder; -43 when
  // neither the item nor its folder exists. With release the URL is released
  // afterwards.
  OSStatus SetCFURL(CFURLRef url, bool release);
  // A full path in the style. A relative path (HFS: beginning with ":";
  // POSIX: not beginning with "/") starts in the folder that holds the
  // application bundle. 0 or -43.
  OSStatus SetFullPath(CString const& path, CFURLPathStyle style);
  // The item, or its name pending in its folder; the File Manager's status.
  OSStatus SetFSSpec(FSSpec const& spec);

  bool IsSpecified() const;
  bool Exists() const;
  bool FileExists() const;
  bool DirectoryExists() const;
  // Same reference and same pending name (compared case-sensitively).
  bool IsSameFile(CFile const& other) const;
  void GetFSRef(FSRef& ref) const;
  // A new absolute URL (the caller releases it), or null.
  CFURLRef GetCFURL(CFAllocatorRef allocator) const;
  // A new bundle of the folder (the caller releases it), or null.
  CFBundleRef GetCFBundle(CFAllocatorRef allocator) const;
  // The path in the style; a folder's path ends with the separator.
  CString GetFullPath(CFURLPathStyle style) const;
  CString GetFileName() const;
  // After the last "." of the name, without the dot.
  CString GetExtension() const;
  OSStatus GetFSSpec(FSSpec& spec) const;
  short GetVolRefNum() const;
  unsigned long GetDirectoryID() const;
  CDateTime GetModificationDate() const;
  OSStatus GetFileInfo(FileInfo& info) const;
  OSStatus SetFileInfo(FileInfo const& info) const;
  OSStatus SetFileCreatorAndType(OSType creator, OSType type) const;
  OSType GetFileType() const;
  OSType GetFileCreator() const;
  bool IsVisible() const;
  bool IsAlias() const;
  CFile GetParent() const;
  // The item of that name in this folder, existing or pending; unspecified
  // unless this is an existing folder.
  CFile GetChild(CString const& name) const;

  // Forks.
  bool IsForkOpen(FileForkType fork) const;
  short GetForkRefNum(FileForkType fork) const;
  // The new reference number, or -1 (also when the fork is open already).
  // With create, a missing file (or an empty fork of the kind) is made
  // first.
  short OpenFork(FileForkType fork, short permission, bool create);
  OSStatus CloseFork(FileForkType fork);
  // A closed fork is opened for the call.
  long long GetForkSize(FileForkType fork);
  OSStatus SetForkSize(FileForkType fork, long long size, unsigned short mode);
  long long GetForkPosition(FileForkType fork) const;
  OSStatus SetForkPosition(FileForkType fork, long long offset, unsigned short mode);
  // On the open data fork: count in, bytes done out.
  OSStatus ReadData(void* buffer, long long* count, long long offset, unsigned short mode) const;
  // With truncate the fork ends after the written bytes.
  OSStatus WriteData(void const* buffer, long long* count, long long offset, unsigned short mode, bool truncate);
  OSStatus AppendData(void const* buffer, long long* count);
  OSStatus CreateNewFile(OSType creator, OSType type, FileForkType fork, short script);

  // Folders, deletion, renaming.
  OSStatus CreateNewDirectory();
  // Afterwards the object names the deleted item as pending.
  OSStatus Delete(bool recursive);
  OSStatus DeleteDirectoryContents();
  // With replace, an item of the new name is replaced in the same step as
  // the rename, so that it is never lost when the rename fails.
  OSStatus Rename(CString const& newName, bool replace);

 private:
  // Looks the pending name up; on success the reference names the item.
  void ResolvePendingName() const;
  bool IsReferenceValid() const;
  // The catalog fields of the item (not of a pending one).
  OSStatus GetCatalogInfo(FSCatalogInfoBitmap which, FSCatalogInfo& info) const;
  short& ForkRefNum(FileForkType fork);
  void CloseForks();

  mutable FSRef mFSRef;
  mutable CString mPendingName;
  short mDataForkRefNum = -1;
  short mResourceForkRefNum = -1;
};

// Keeps the data fork of a file open for a scope. With a write permission
// (2 or 3) a missing file is made first. A fork that was open before stays
// open afterwards.
class StOpenDataFile {
 public:
  StOpenDataFile(CFile& file, short permission);
  ~StOpenDataFile();
  StOpenDataFile(StOpenDataFile const&) = delete;
  StOpenDataFile& operator=(StOpenDataFile const&) = delete;

 private:
  CFile* mFile;
  bool mOpenedHere = false;
};
