// Catalog entries: looking items up, their information, creating,
// deleting, renaming and exchanging them, aliases, volumes, URLs.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RegularFiles.h"
#include "file_nodes.h"
#include "file_paths.h"
#include "url_object.h"

using fmhost::ErrorOfErrno;

namespace {

// The path of the item of that name inside the folder that parentRef
// names; the status tells why there is none.
OSErr ChildPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string& path) {
  // Only the parent has to exist. The child is not looked up, which lets the same function serve
  // both creating an item and finding one.
  std::string parent;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(parentRef, parent, status);
  if (error != noErr) return error;
  if (!S_ISDIR(status.st_mode)) return dirNFErr;
  std::string posixName;
  if (!fmhost::PosixNameOfHFSName(name, nameLength, posixName)) return bdNamErr;
  path = cfhost::JoinPath(parent, posixName);
  return noErr;
}

void StoreRefAndSpec(const std::string& path, FSRef* ref, FSSpec* spec) {
  // Either output may be null when the caller does not want it.
  if (ref != nullptr) fmhost::MakeRef(path, ref);
  if (spec != nullptr) fmhost::FillSpec(path, spec);
}

// Creates the item with `make` (which sets errno on failure), then applies
// the catalog information; an item whose information cannot be set is
// removed again.
template <class Make>
OSErr CreateItem(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, FSCatalogInfoBitmap whichInfo,
                 const FSCatalogInfo* catalogInfo, FSRef* newRef, FSSpec* newSpec, Make make) {
  std::string path;
  OSErr error = ChildPath(parentRef, nameLength, name, path);
  if (error != noErr) return error;
  // errno is read straight after `make`, before another call can change it.
  if (!make(path)) return ErrorOfErrno(errno);
  error = fmhost::ApplyCatalogInfo(path, whichInfo, catalogInfo);
  if (error != noErr) {
    // remove(3) deletes a file or an empty folder, so it suits both kinds of item made here. The
    // caller gets the error from setting the information, whatever the removal returns.
    remove(path.c_str());
    return error;
  }
  // The outputs are filled only once the item and its information are both in place.
  StoreRefAndSpec(path, newRef, newSpec);
  return noErr;
}

// rename(2) that refuses to replace an item; where the file system cannot
// refuse in the same step, the name is checked just before.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL is how a file system says it does not support the flag. Other errors, EEXIST among
  // them, are final.
  if (errno != EINVAL) return -1;
  struct stat status {};
  // lstat does not follow links, so a symbolic link whose target is gone still counts as a name in
  // use.
  if (lstat(to.c_str(), &status) == 0) {
    // The lstat succeeded and left no error, so errno is set to match what renameat2 would have
    // reported.
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

OSErr Rename(const FSRef* ref, UniCharCount nameLength, const UniChar* name, FSRef* newRef, bool replacing) {
  std::string path;
  struct stat status {};
  OSErr error = fmhost::ExistingPathOfRef(ref, path, status);
  if (error != noErr) return error;
  std::string posixName;
  if (!fmhost::PosixNameOfHFSName(name, nameLength, posixName)) return bdNamErr;
  // The new name is joined to the item's present folder, so this never moves an item elsewhere.
  const std::string newPath = cfhost::JoinPath(cfhost::ParentPath(path), posixName);
  // Renaming an item to the name it has skips both branches and succeeds, still filling newRef.
  if (newPath != path && replacing && S_ISREG(status.st_mode)) {
    // A file replaces only a regular file: a device, a pipe or a folder in
    // the way is left as it is (a folder may still replace an empty folder).
    switch (replaceRegularFile(path.c_str(), newPath.c_str())) {
      case FileSave::kSaved: break;
      case FileSave::kNotARegularFile: return notAFileErr;
      case FileSave::kFailed: return ErrorOfErrno(errno);
    }
  } else if (newPath != path) {
    // Reached with `replacing` only for items that are not regular files, where rename(2) applies
    // its own rules on what may be replaced.
    const int result = replacing ? rename(path.c_str(), newPath.c_str()) : RenameWithoutReplacing(path, newPath);
    if (result != 0) return ErrorOfErrno(errno);
  }
  if (newRef != nullptr) fmhost::MakeRef(newPath, newRef);
  return noErr;
}

// The target of a symbolic link, one step; false when it cannot be read.
bool ReadLink(const std::string& path, std::string& target) {
  std::string text(4096, '\0');
  const ssize_t length = readlink(path.c_str(), text.data(), text.size());
  // readlink neither terminates the text nor reports that it was cut, so a result that fills the
  // buffer is refused: 4095 bytes pass, 4096 do not.
  if (length < 0 || static_cast<size_t>(length) >= text.size()) return false;
  text.resize(static_cast<size_t>(length));
  // A relative target is taken from the link's own folder. `target` is assigned last, so it may be
  // the same string as `path`, as in FSResolveAliasFile.
  target = cfhost::NormalisePosixPath(text, cfhost::ParentPath(path));
  return true;
}

}  // namespace

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* newRef) {
  std::string path;
  const OSErr error = ChildPath(parentRef, nameLength, name, path);
  if (error != noErr) return error;
  struct stat status {};
  // Looks at the item itself, so a reference can be made to a symbolic link even when its target
  // is missing.
  if (lstat(path.c_str(), &status) != 0) return ErrorOfErrno(errno);
  if (newRef != nullptr) fmhost::MakeRef(path, newRef);
  return noErr;
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
  std::string path1;
  std::string path2;
  struct stat status1 {};
  struct stat status2 {};
  // Both items must exist; otherwise the answer is a bad reference and not a difference.
  if (fmhost::ExistingPathOfRef(ref1, path1, status1) != noErr ||
      fmhost::ExistingPathOfRef(ref2, path2, status2) != noErr) {
    return errFSBadFSRef;
  }
  // Identity goes by path, so two hard links to one file count as different.
  return path1 == path2 ? noErr : errFSRefsDifferent;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
  std::string path;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(ref, path, status);
  if (error != noErr) return error;
  if (catalogInfo != nullptr) fmhost::FillCatalogInfo(path, status, whichInfo, catalogInfo);
  if (outName != nullptr) {
    // The root path has no last component to use as a name, so the boot volume's name is given
    // instead.
    const bool bootRoot = path == "/";
    fmhost::HFSNameOfPosixName(bootRoot ? std::string(cfhost::kBootVolumeName) : cfhost::LastComponent(path),
                               outName);
  }
  if (fsSpec != nullptr) fmhost::FillSpec(path, fsSpec);
  if (parentRef != nullptr) {
    // A volume's root is either "/" or an item directly inside the volumes folder. It has no
    // parent in the catalog, so parentRef is zeroed and does not name the folder that holds the
    // volumes.
    const bool volumeRoot = path == "/" || cfhost::ParentPath(path) == cfhost::kVolumesFolder;
    if (volumeRoot) {
      std::memset(parentRef, 0, sizeof *parentRef);
    } else {
      fmhost::MakeRef(cfhost::ParentPath(path), parentRef);
    }
  }
  return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo) {
  std::string path;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(ref, path, status);
  return error != noErr ? error : fmhost::ApplyCatalogInfo(path, whichInfo, catalogInfo);
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec) {
  return CreateItem(parentRef, nameLength, name, whichInfo, catalogInfo, newRef, newSpec, [](const std::string& path) {
    // O_EXCL makes an existing item an error, so creation never opens or empties a file that is
    // already there. The mode is narrowed by the process's umask.
    const int file = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    // The file is left empty, and close is skipped after a failed open so that errno keeps the
    // reason.
    return file >= 0 && close(file) == 0;
  });
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID) {
  // A local reference is used because the folder's ID is derived from it even when the caller
  // passes no newRef.
  FSRef made;
  const OSErr error = CreateItem(parentRef, nameLength, name, whichInfo, catalogInfo, &made, newSpec,
                                 [](const std::string& path) { return mkdir(path.c_str(), 0777) == 0; });
  if (error != noErr) return error;
  if (newRef != nullptr) *newRef = made;
  if (newDirID != nullptr) {
    std::string path;
    fmhost::PathOfRef(&made, path);
    *newDirID = fmhost::NodeIDOfPath(path);
  }
  return noErr;
}

OSErr FSDeleteObject(const FSRef* ref) {
  std::string path;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(ref, path, status);
  if (error != noErr) return error;
  // rmdir removes only empty folders, so a folder's contents are never deleted along with it.
  const int result = S_ISDIR(status.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
  if (result == 0) return noErr;
  // rmdir may report a folder that still holds items as EEXIST, which elsewhere means a name
  // already taken; here it becomes the busy error.
  return errno == EEXIST ? OSErr{fBsyErr} : ErrorOfErrno(errno);
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef) {
  // Fails when another item has the new name, whereas HostFSRenameUnicodeReplacing may replace it.
  return Rename(ref, nameLength, name, newRef, false);
}

OSErr HostFSRenameUnicodeReplacing(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                                   FSRef* newRef) {
  return Rename(ref, nameLength, name, newRef, true);
}

OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef) {
  std::string path1;
  std::string path2;
  struct stat status {};
  OSErr error = fmhost::ExistingPathOfRef(ref, path1, status);
  // The second lookup runs only when the first succeeds, so the first error is the one returned.
  if (error == noErr) error = fmhost::ExistingPathOfRef(destRef, path2, status);
  if (error != noErr) return error;
  // Swaps the two items in one step, so neither name is missing at any moment. There is no
  // fallback where the file system lacks the operation.
  if (renameat2(AT_FDCWD, path1.c_str(), AT_FDCWD, path2.c_str(), RENAME_EXCHANGE) != 0) return ErrorOfErrno(errno);
  return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  if (ref == nullptr || path == nullptr) return paramErr;
  std::string posixPath;
  struct stat status {};
  if (const OSErr error = fmhost::ExistingPathOfRef(ref, posixPath, status); error != noErr) return error;
  // The terminating zero needs room too: a path of 10 bytes is refused with a buffer of 10 and
  // fits in 11.
  if (posixPath.size() >= maxPathSize) return buffersTooSmall;
  std::memcpy(path, posixPath.c_str(), posixPath.size() + 1);
  return noErr;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  if (source == nullptr) return paramErr;
  std::string folder;
  struct stat status {};
  // stat follows links, so a symbolic link to a folder is accepted as the parent.
  if (!fmhost::PathOfNodeID(static_cast<UInt32>(source->parID), folder) || stat(folder.c_str(), &status) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return dirNFErr;
  }
  CFStringRef name = CFStringCreateWithPascalString(source->name, kCFStringEncodingMacRoman);
  if (name == nullptr) return bdNamErr;
  // The length is in UTF-16 units, which is what the buffer holds and the name functions expect.
  const CFIndex length = CFStringGetLength(name);
  std::u16string units(static_cast<size_t>(length), u'\0');
  CFStringGetCharacters(name, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
  CFRelease(name);
  // An empty name stands for the folder itself; HostFSpCreateResFile relies on this to get the
  // parent's reference.
  if (units.empty()) {
    if (newRef != nullptr) fmhost::MakeRef(folder, newRef);
    return noErr;
  }
  // The colon separates folders in HFS paths, so only a single name is accepted and not a partial
  // path.
  if (units.find(u':') != std::u16string::npos) return bdNamErr;
  FSRef folderRef;
  fmhost::MakeRef(folder, &folderRef);
  return FSMakeFSRefUnicode(&folderRef, units.size(), reinterpret_cast<const UniChar*>(units.data()), 0, newRef);
}

OSErr HostFSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode) {
  FSRef ref;
  const OSErr error = FSpMakeFSRef(spec, &ref);
  // Only a missing item leads on to creation. An item that exists returns noErr and is left
  // unchanged, and a null spec has been turned away by now.
  if (error != fnfErr) return error;
  FSRef folder;
  FSSpec folderSpec = *spec;
  // With the name emptied, the next call yields the folder, which the first call has already found
  // to exist.
  folderSpec.name[0] = 0;
  FSpMakeFSRef(&folderSpec, &folder);
  // The same conversion succeeded inside FSpMakeFSRef, or the error would not have been fnfErr.
  CFStringRef name = CFStringCreateWithPascalString(spec->name, kCFStringEncodingMacRoman);
  const CFIndex length = CFStringGetLength(name);
  std::u16string units(static_cast<size_t>(length), u'\0');
  CFStringGetCharacters(name, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
  CFRelease(name);
  FSCatalogInfo info{};
  FileInfo finderInfo{};
  finderInfo.fileType = fileType;
  finderInfo.fileCreator = creator;
  // The type and creator travel as raw Finder bytes, and the bitmap passed below limits the change
  // to that part. If they cannot be applied, CreateItem removes the new file.
  std::memcpy(info.finderInfo, &finderInfo, sizeof finderInfo);
  return FSCreateFileUnicode(&folder, units.size(), reinterpret_cast<const UniChar*>(units.data()),
                             kFSCatInfoFinderInfo, &info, nullptr, nullptr);
}

OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag) {
  std::string path;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(fileRef, path, status);
  if (error != noErr) return error;
  // Symbolic links play the part of alias files.
  if (aliasFileFlag != nullptr) *aliasFileFlag = S_ISLNK(status.st_mode);
  // Describes the item itself, so a link that leads to a folder is flagged as an alias and not as
  // a folder.
  if (folderFlag != nullptr) *folderFlag = S_ISDIR(status.st_mode);
  return noErr;
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased) {
  std::string path;
  struct stat status {};
  const OSErr error = fmhost::ExistingPathOfRef(theRef, path, status);
  if (error != noErr) return error;
  const bool alias = S_ISLNK(status.st_mode);
  constexpr int kMostLinksFollowed = 40;
  for (int step = 0; S_ISLNK(status.st_mode); ++step) {
    // The limit ends circular links: up to 40 are followed, and a 41st gives fnfErr. Each step
    // overwrites `path` with the link's target.
    if (step == kMostLinksFollowed || !ReadLink(path, path)) return fnfErr;
    // lstat shows whether the target is itself a link, which decides if the loop goes on. A
    // missing target ends in fnfErr with theRef unchanged.
    if (lstat(path.c_str(), &status) != 0) return fnfErr;
    // Without chains, one link is followed and the result may be another link, which then does not
    // count as a folder.
    if (!resolveAliasChains) break;
  }
  // An item that was no link keeps its reference as it was.
  if (alias) fmhost::MakeRef(path, theRef);
  if (wasAliased != nullptr) *wasAliased = alias;
  if (targetIsFolder != nullptr) *targetIsFolder = S_ISDIR(status.st_mode);
  return noErr;
}

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume, UInt32,
                      void*, HFSUniStr255* volumeName, FSRef* rootDirectory) {
  const std::vector<fmhost::Volume> volumes = fmhost::MountedVolumes();
  const fmhost::Volume* found = nullptr;
  // An index above zero counts from 1 and takes precedence over the reference number. One past the
  // last volume finds nothing and returns nsvErr, so a caller can count upwards until then.
  if (volumeIndex > 0) {
    if (volumeIndex <= volumes.size()) found = &volumes[volumeIndex - 1];
  } else {
    for (const fmhost::Volume& candidate : volumes) {
      if (candidate.refNum == volume) found = &candidate;
    }
  }
  if (found == nullptr) return nsvErr;
  if (actualVolume != nullptr) *actualVolume = found->refNum;
  // The stored name is in HFS form while the output function takes a POSIX name, so it is
  // converted there and back.
  if (volumeName != nullptr) fmhost::HFSNameOfPosixName(cfhost::HFSNameToPosixName(found->name), volumeName);
  if (rootDirectory != nullptr) fmhost::MakeRef(found->root, rootDirectory);
  return noErr;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  struct stat status {};
  // A link whose target is missing still gets a reference; a null URL or a path that leads to
  // nothing returns false.
  if (url == nullptr || lstat(url->path.c_str(), &status) != 0) return false;
  if (fsRef != nullptr) fmhost::MakeRef(url->path, fsRef);
  return true;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* fsRef) {
  std::string path;
  struct stat status {};
  if (fmhost::ExistingPathOfRef(fsRef, path, status) != noErr) return nullptr;
  // The path is already absolute, and the item's status supplies whether the URL names a folder.
  return cfhost::NewFileURL(path, "/", S_ISDIR(status.st_mode));
}
