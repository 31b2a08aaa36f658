#include "file_nodes.h"

#include <dirent.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "file_paths.h"
#include "utf.h"

namespace fmhost {

namespace {

constexpr UInt8 kRefMagic[4] = {'Q', 'v', 'F', 'r'};
// The root of the boot volume has the folder identifier the Mac gives it.
constexpr UInt32 kRootFolderID = 2;
constexpr UInt32 kRootParentID = 1;
constexpr FSVolumeRefNum kBootVolumeRefNum = -100;
constexpr const char* kFinderInfoAttribute = "user.mac.finderinfo";
constexpr OSType kUnknownCode = 0x3F3F3F3F;  // '????'

// Every path ever named by a reference or identifier, by number. Paths are
// few (those the program touches) and never forgotten, so that an
// identifier stays good for the life of the process.
class PathTable {
 public:
  PathTable() : paths_(kRootFolderID) { Add("/"); }

  UInt32 IdOf(const std::string& path) {
    {
      std::shared_lock lock(mutex_);
      const auto found = ids_.find(path);
      if (found != ids_.end()) return found->second;
    }
    std::unique_lock lock(mutex_);
    const auto found = ids_.find(path);
    return found != ids_.end() ? found->second : Add(path);
  }

  bool PathOf(UInt32 id, std::string& path) {
    std::shared_lock lock(mutex_);
    if (id < kRootFolderID || id >= paths_.size()) return false;
    path = paths_[id];
    return true;
  }

 private:
  UInt32 Add(const std::string& path) {
    const auto id = static_cast<UInt32>(paths_.size());
    paths_.push_back(path);
    ids_.emplace(path, id);
    return id;
  }

  std::shared_mutex mutex_;
  std::vector<std::string> paths_;
  std::unordered_map<std::string, UInt32> ids_;
};

PathTable& Paths() {
  static PathTable* const table = new PathTable;  // used until the process ends
  return *table;
}

// Volume reference numbers of the other volumes, given as they are met.
FSVolumeRefNum VolumeRefNumOfName(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, FSVolumeRefNum> numbers;
  std::lock_guard lock(mutex);
  const auto found = numbers.find(name);
  if (found != numbers.end()) return found->second;
  const auto number = static_cast<FSVolumeRefNum>(kBootVolumeRefNum - 1 - static_cast<int>(numbers.size()));
  numbers.emplace(name, number);
  return number;
}

void StoreBigEndian16(UInt8* bytes, UInt16 value) {
  bytes[0] = static_cast<UInt8>(value >> 8);
  bytes[1] = static_cast<UInt8>(value);
}
void StoreBigEndian32(UInt8* bytes, UInt32 value) {
  StoreBigEndian16(bytes, static_cast<UInt16>(value >> 16));
  StoreBigEndian16(bytes + 2, static_cast<UInt16>(value));
}
UInt16 LoadBigEndian16(const UInt8* bytes) { return static_cast<UInt16>(bytes[0] << 8 | bytes[1]); }
UInt32 LoadBigEndian32(const UInt8* bytes) {
  return static_cast<UInt32>(LoadBigEndian16(bytes)) << 16 | LoadBigEndian16(bytes + 2);
}

// The stored form of Finder information: the record's fields big-endian.
// A file's record begins with two 32-bit codes (type, creator), a folder's
// with four 16-bit coordinates (its window bounds); both end with four
// 16-bit fields.
void FinderInfoToBytes(const UInt8 (&finderInfo)[16], bool isFolder, UInt8 (&bytes)[16]) {
  for (int offset = 0; offset < 16;) {
    if (!isFolder && offset < 8) {
      UInt32 value;
      std::memcpy(&value, finderInfo + offset, 4);
      StoreBigEndian32(bytes + offset, value);
      offset += 4;
    } else {
      UInt16 value;
      std::memcpy(&value, finderInfo + offset, 2);
      StoreBigEndian16(bytes + offset, value);
      offset += 2;
    }
  }
}
void BytesToFinderInfo(const UInt8 (&bytes)[16], bool isFolder, UInt8 (&finderInfo)[16]) {
  for (int offset = 0; offset < 16;) {
    if (!isFolder && offset < 8) {
      const UInt32 value = LoadBigEndian32(bytes + offset);
      std::memcpy(finderInfo + offset, &value, 4);
      offset += 4;
    } else {
      const UInt16 value = LoadBigEndian16(bytes + offset);
      std::memcpy(finderInfo + offset, &value, 2);
      offset += 2;
    }
  }
}

UTCDateTime DateOfTime(const struct timespec& time) {
  constexpr SInt64 kSecondsFrom1904To1970 = 2082844800;
  const SInt64 seconds = std::max<SInt64>(0, time.tv_sec + kSecondsFrom1904To1970);
  UTCDateTime date{};
  date.highSeconds = static_cast<UInt16>(seconds >> 32);
  date.lowSeconds = static_cast<UInt32>(seconds);
  date.fraction = static_cast<UInt16>((static_cast<UInt64>(time.tv_nsec) << 16) / 1000000000ULL);
  return date;
}

}  // namespace

UInt32 NodeIDOfPath(const std::string& path) { return Paths().IdOf(path); }

bool PathOfNodeID(UInt32 nodeID, std::string& path) { return Paths().PathOf(nodeID, path); }

void MakeRef(const std::string& path, FSRef* ref) {
  std::memset(ref, 0, sizeof *ref);
  std::memcpy(ref->hidden, kRefMagic, sizeof kRefMagic);
  const UInt32 id = NodeIDOfPath(path);
  std::memcpy(ref->hidden + sizeof kRefMagic, &id, sizeof id);
}

bool PathOfRef(const FSRef* ref, std::string& path) {
  if (ref == nullptr || std::memcmp(ref->hidden, kRefMagic, sizeof kRefMagic) != 0) return false;
  UInt32 id;
  std::memcpy(&id, ref->hidden + sizeof kRefMagic, sizeof id);
  return PathOfNodeID(id, path);
}

OSErr ExistingPathOfRef(const FSRef* ref, std::string& path, struct stat& status) {
  if (!PathOfRef(ref, path)) return errFSBadFSRef;
  return lstat(path.c_str(), &status) == 0 ? OSErr{noErr} : ErrorOfErrno(errno);
}

OSErr ErrorOfErrno(int error) {
  switch (error) {
    case 0:
      return noErr;
    case ENOENT:
      return fnfErr;
    case ENOTDIR:
      return dirNFErr;
    case EEXIST:
      return dupFNErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return fBsyErr;
    case EACCES:
    case EPERM:
    case EROFS:
      return permErr;
    case ENOSPC:
    case EDQUOT:
      return dskFulErr;
    case EXDEV:
      return diffVolErr;
    case ENAMETOOLONG:
      return bdNamErr;
    case EISDIR:
      return notAFileErr;
    case ENOMEM:
      return memFullErr;
    case EINVAL:
      return paramErr;
    default:
      return ioErr;
  }
}

bool PosixNameOfHFSName(const UniChar* name, UniCharCount length, std::string& posixName) {
  if (name == nullptr || length == 0 || length > 255) return false;
  const std::u16string_view units(reinterpret_cast<const char16_t*>(name), length);
  if (units.find(u'\0') != std::u16string_view::npos) return false;
  posixName = cfhost::HFSNameToPosixName(cfhost::Utf16ToUtf8(units));
  return posixName != "." && posixName != "..";
}

void HFSNameOfPosixName(const std::string& posixName, HFSUniStr255* name) {
  const std::u16string units = cfhost::Utf8ToUtf16(cfhost::PosixNameToHFSName(posixName)).value_or(u"");
  name->length = static_cast<UInt16>(std::min<size_t>(units.size(), 255));
  std::memcpy(name->unicode, units.data(), name->length * sizeof(UniChar));
}

std::vector<Volume> MountedVolumes() {
  std::vector<Volume> volumes{{kBootVolumeRefNum, std::string(cfhost::kBootVolumeName), "/"}};
  const std::string folder(cfhost::kVolumesFolder);
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return volumes;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    struct stat status {};
    if (name == "." || name == ".." || stat(cfhost::JoinPath(folder, name).c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) names.push_back(name);
  }
  closedir(directory);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    volumes.push_back({VolumeRefNumOfName(name), cfhost::PosixNameToHFSName(name), cfhost::JoinPath(folder, name)});
  }
  return volumes;
}

FSVolumeRefNum VolumeOfPath(const std::string& path) {
  const std::string prefix = std::string(cfhost::kVolumesFolder) + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return kBootVolumeRefNum;
  const size_t end = path.find('/', prefix.size());
  return VolumeRefNumOfName(path.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size()));
}

namespace {

bool IsVolumeRoot(const std::string& path) {
  return path == "/" || (cfhost::ParentPath(path) == cfhost::kVolumesFolder);
}

}  // namespace

void FillCatalogInfo(const std::string& path, const struct stat& status, FSCatalogInfoBitmap whichInfo,
                     FSCatalogInfo* info) {
  const bool folder = S_ISDIR(status.st_mode);
  if (whichInfo & kFSCatInfoNodeFlags) info->nodeFlags = folder ? kFSNodeIsDirectoryMask : 0;
  if (whichInfo & kFSCatInfoVolume) info->volume = VolumeOfPath(path);
  if (whichInfo & kFSCatInfoParentDirID) {
    info->parentDirID = IsVolumeRoot(path) ? kRootParentID : NodeIDOfPath(cfhost::ParentPath(path));
  }
  if (whichInfo & kFSCatInfoNodeID) info->nodeID = NodeIDOfPath(path);
  if (whichInfo & kFSCatInfoContentMod) info->contentModDate = DateOfTime(status.st_mtim);
  if (whichInfo & kFSCatInfoPermissions) {
    info->permissions = {status.st_uid, status.st_gid, static_cast<UInt16>(status.st_mode & 07777)};
  }
  if (whichInfo & kFSCatInfoFinderInfo) ReadFinderInfo(path, folder, info->finderInfo);
  if (whichInfo & kFSCatInfoDataSizes) {
    info->dataLogicalSize = folder ? 0 : static_cast<UInt64>(status.st_size);
    info->dataPhysicalSize = folder ? 0 : static_cast<UInt64>(status.st_blocks) * 512;
  }
  if (whichInfo & kFSCatInfoRsrcSizes) info->rsrcLogicalSize = info->rsrcPhysicalSize = 0;
}

void FillSpec(const std::string& path, FSSpec* spec) {
  std::memset(spec, 0, sizeof *spec);
  spec->vRefNum = VolumeOfPath(path);
  std::string name;
  if (IsVolumeRoot(path)) {
    spec->parID = static_cast<SInt32>(kRootParentID);
    name = path == "/" ? std::string(cfhost::kBootVolumeName) : cfhost::LastComponent(path);
  } else {
    spec->parID = static_cast<SInt32>(NodeIDOfPath(cfhost::ParentPath(path)));
    name = cfhost::LastComponent(path);
  }
  HFSUniStr255 unicode;
  HFSNameOfPosixName(name, &unicode);
  CFStringRef text = CFStringCreateWithCharacters(unicode.unicode, unicode.length);
  CFIndex used = 0;
  CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingMacRoman, '?', false,
                   spec->name + 1, 63, &used);
  spec->name[0] = static_cast<UInt8>(used);
  CFRelease(text);
}

OSErr ApplyCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info) {
  if (info == nullptr) return whichInfo == kFSCatInfoNone ? noErr : paramErr;
  if (whichInfo & kFSCatInfoFinderInfo) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return ErrorOfErrno(errno);
    const OSErr error = WriteFinderInfo(path, S_ISDIR(status.st_mode), info->finderInfo);
    if (error != noErr) return error;
  }
  if ((whichInfo & kFSCatInfoPermissions) && chmod(path.c_str(), info->permissions.mode & 07777) != 0) {
    return ErrorOfErrno(errno);
  }
  return noErr;
}

void ReadFinderInfo(const std::string& path, bool isFolder, UInt8 (&finderInfo)[16]) {
  UInt8 bytes[16];
  if (lgetxattr(path.c_str(), kFinderInfoAttribute, bytes, sizeof bytes) == sizeof bytes) {
    BytesToFinderInfo(bytes, isFolder, finderInfo);
    return;
  }
  std::memset(finderInfo, 0, sizeof finderInfo);
  if (isFolder) return;
  FileInfo unknown{};
  unknown.fileType = unknown.fileCreator = kUnknownCode;
  std::memcpy(finderInfo, &unknown, sizeof unknown);
}

OSErr WriteFinderInfo(const std::string& path, bool isFolder, const UInt8 (&finderInfo)[16]) {
  UInt8 bytes[16];
  FinderInfoToBytes(finderInfo, isFolder, bytes);
  if (lsetxattr(path.c_str(), kFinderInfoAttribute, bytes, sizeof bytes, 0) == 0) return noErr;
  // File systems (and symbolic links) without user attributes keep none.
  if (errno == ENOTSUP || errno == EPERM) return noErr;
  return ErrorOfErrno(errno);
}

}  // namespace fmhost
