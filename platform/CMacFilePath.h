// Windows paths of the game turned into HFS paths (":" separators, a full
// path beginning with a volume name), with the path, folder and file-name
// mappings that the application installs at start-up.
//
// Searches and comparisons ignore case. Prefixes and mapped folders match
// whole path components only. ".." never climbs above a path's volume.
// The class-wide tables are written at start-up and by SetCurrentDir, and
// not locked; translation may run on any thread.
#pragma once

#include <map>
#include <vector>

#include "CFile.h"
#include "CString.h"

class CMacFilePath {
 public:
  enum ConvertPathMode {
    kDontConvertPath = 0,
    kConvertPath = 1,
    kLibraryDefault = 2,  // as SetLibraryConvertsPaths says
  };

  // A folder mapping: a folder name or relative folder path (":"
  // separators) under the application folder, and the folder it maps to
  // (ending with ":"; the rest of a mapped path follows it directly).
  struct DirNames {
    CString mSourceName;
    CString mMacPath;
  };

  using FileNameMap = std::map<CString, CString, CString_NoCaseLess>;

  CMacFilePath(CString const& path, ConvertPathMode mode);
  virtual ~CMacFilePath();

  void SetPath(CString const& path, ConvertPathMode mode);
  CString const& GetPath() const { return mPath; }
  // The translated path in UTF-8, valid until the next conversion.
  char const* GetMacPath() const;
  static unsigned long GetPathEncoding();
  // The translated path as a file, aliases along it resolved.
  CFile GetFile() const;
  OSStatus GetFSSpec(FSSpec* spec) const;
  CString GetFilename() const;
  bool IsADirectory() const;
  // The translation, or the path unchanged when this object does not
  // convert.
  CString TranslatePath(CString const& path) const;

  static void SetLibraryConvertsPaths(bool converts);
  static bool GetLibraryConvertsPaths();
  static void SetMapAllFilenames(bool mapAll);
  static CString GetCurrentDir();
  // raw stores the path as it is; otherwise "." changes nothing and any
  // other path must translate to an existing folder. Whether it was stored.
  static bool SetCurrentDir(CString const& path, bool raw);
  static void SetAppFolderMapping(CString const& windowsFolder, CString const& macFolder);
  static CString GetAppFolderMapsTo();
  static void AddAbsolutePath(CString const& path);
  static void AddShieldedFolder(CString const& path);
  static void SetFileMappings(FileNameMap const& map);
  static void AppendToCurrentFileMappings(CString const& windowsName, CString const& macName);
  static void SetDirectoryMappings(FileNameMap const& map);
  static void UpdateVolumeList(bool force);
  // Forgets every table and switch: as at the start of the program.
  static void ResetTables();

  // The steps of the translation.
  static CString NormalisePath(CString const& path, long start, bool trailingColon);
  static long FindPathInList(CString const& path, std::vector<CString> const& list);
  static CString ApplyMappingsToPath(CString const& path, CString const& separator);
  static bool MapDirectoryName(CString& text);
  static CString MapFileName(CString const& leaf);
  static bool CompareDirNames(DirNames a, DirNames b);

 private:
  static void AddMappedPathsAsAbsolutePaths();

  CString mPath;
  bool mConvert = true;
};
