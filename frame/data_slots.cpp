/*
 * Keeps the table of data slots and the map of disc drives, and turns a slot number or file name
 * into a path, a loaded index or an item's bytes. dataFileInit names and opens a slot through
 * dataFileFind, which tries the installed folder, then the user base, then the drive map.
 * loadDataFileItem reads from an opened archive slot after trying a loose file. cdCreateDriveMap
 * has to run before a file can be found on a disc; cdHandleCDChange updates the map when media
 * comes or goes and then opens slots again. The names and paths in a slot are allocator blocks it
 * owns.
 */
#include "data_slots.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinModules.h"
#include "WinProfile.h"
#include "dat_archive.h"
#include "environment.h"
#include "game_memory.h"
#include "message_boxes.h"
#include "startup_standins.h"
#include "win32_helpers.h"

CDDriveMap* pCDDriveMap = nullptr;
HINSTANCE hInst256Res = nullptr;

namespace {

// One slot: six words, all zero while closed.
struct DataSlot {
  // 1 once the slot can be used: an archive with its index loaded, a library with its module
  // loaded, or a file whose path was found.
  int ready;
  _DATFILE_HEADER* index;  // archives
  HINSTANCE module;        // resource libraries
  char* name;              // owned: the archive's base name or the file's name
  char* dataPath;          // the ".dat" file or the slot's file
  char* indexPath;         // the ".idx" file
};

DataSlot gSlots[kDataSlotCount];
// Set while a slot is being opened. The disc question may run a message loop, and a device change
// arriving then leads through dataFileCheckAll back into dataFileInit, which returns 0 instead of
// freeing the paths in use.
bool gInitRunning = false;

constexpr int kLastArchiveSlot = 6;
constexpr int kFirstFileSlot = 8;
constexpr UINT kInsertDisc1 = 81;
constexpr UINT kInsertDisc2 = 82;
constexpr UINT kDiscRequestFlags = MB_RETRYCANCEL | MB_ICONEXCLAMATION;
constexpr UINT kCdRomDrive = 5;
constexpr std::size_t kFakeCdLetters = 32;
constexpr int kDeclared = 2;
constexpr int kByLabel = 5;
constexpr DWORD kVolumeDevice = 2;
constexpr WORD kMediaFlag = 1;
constexpr std::uint32_t kLooseFileTag = 0x30303030;  // "0000"

// The entry with an empty name ends the table. Index files are not listed, so they are looked for
// only in the installed folder. A mask of 3 lets either disc serve the file. The folder name with
// the byte E9 is split into two literals because the following e would otherwise be taken as
// another digit of the hex escape.
const DiscFileEntry kDiscFiles[] = {
    {"fr_qvsets.dat", "", 0, 0},    {"faces.dat", "", 1, 0},     {"fr_tutorial.dat", "", 2, 1},
    {"fr_kvaudio.dat", "", 3, 2},   {"fr_nla.dat", "", 4, 3},    {"fr_moves.dat", "", 5, 0},
    {"about.dat", "", 6, 0},        {"qv256.dll", "", 7, 0},     {"qvxk.bik", "", 8, 1},
    {"Newbase.dat", "", 11, 0},     {"QVXKDBase.dbg", "Base de donn\xE9" "es", 12, 0},
    {"", "", 0, 0}};

DiscRequestHandler gDiscRequestHandler = nullptr;

int AskForDisc(int disc) {
  const char* text = getStringResource(disc == 2 ? kInsertDisc2 : kInsertDisc1);
  if (gDiscRequestHandler != nullptr) return gDiscRequestHandler(disc, text);
  return QVMessageBox(text, kDiscRequestFlags);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kDataSlotCount; }

void Drop(char*& text) {
  memFree_rel(text);
  text = nullptr;
}

char* Copy(const std::string& text) { return memStrdup_rel(text.c_str(), kGameMemoryFlags); }

// The first table entry whose name begins with the given one, any case.
const DiscFileEntry* EntryNamed(const char* name) {
  const std::size_t length = std::strlen(name);
  for (const DiscFileEntry* entry = kDiscFiles; entry->name[0] != '\0'; ++entry) {
    if (strncasecmp(entry->name, name, length) == 0) return entry;
  }
  return nullptr;
}

const DiscFileEntry* EntryOfSlot(int slot) {
  for (const DiscFileEntry* entry = kDiscFiles; entry->name[0] != '\0'; ++entry) {
    if (entry->slot == slot) return entry;
  }
  return nullptr;
}

std::string Joined(const char* folder, const char* sub, const char* name) {
  std::string path = folder != nullptr ? folder : "";
  if (sub != nullptr && *sub != '\0') path += std::string("\\") + sub;
  return path + "\\" + name;
}

char* Answer(const std::string& path, char* buffer, int size) {
  // Without a buffer the answer is a new allocator block that the caller frees; with one, the path
  // is cut to size - 1 characters and the buffer itself is returned.
  if (size == 0 || buffer == nullptr) return Copy(path);
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", path.c_str());
  return buffer;
}

// The module is left alone; dataFileFreeAll releases it first. The name goes too, so an archive
// slot must be given its name again before it can reopen, while a file slot listed in kDiscFiles
// gets it back through NameSlot.
void CloseSlot(DataSlot& slot) {
  datUnloadFileIndex(slot.index);
  slot.index = nullptr;
  Drop(slot.name);
  Drop(slot.dataPath);
  Drop(slot.indexPath);
  slot.ready = 0;
}

// The slot's file name: its name with ".dat" for an archive slot.
std::string SlotFileName(int slot) {
  const std::string name = gSlots[slot].name;
  return slot <= kLastArchiveSlot ? name + ".dat" : name;
}

// A loose file's bytes in a block one byte longer than the file; false
// when the name may not be a loose file or the file is not read whole.
bool ReadLooseFile(const char* name, void** data, std::uint32_t& size) {
  // Separators and ".." are refused so that the name stays inside the data folder; such a name is
  // then looked for in the archive alone.
  if (std::strstr(name, "..") != nullptr || std::strchr(name, '\\') != nullptr || std::strchr(name, '/') != nullptr) {
    return false;
  }
  const char* folder = envGetExePath();
  if (folder == nullptr) return false;
  HANDLE file = openFile(Joined(folder, nullptr, name).c_str(), GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD length = Wyndle::GetFileSize(file, nullptr);
  void* block = length != INVALID_FILE_SIZE ? memAlloc_rel(std::size_t{length} + 1, kGameMemoryFlags) : nullptr;
  DWORD read = 0;
  const bool whole = block != nullptr && ReadFile(file, block, length, &read, nullptr) && read == length;
  CloseHandle(file);
  if (!whole) {
    memFree_rel(block);
    return false;
  }
  *data = block;
  size = length;
  return true;
}

int InitArchiveSlot(int slot, int required) {
  DataSlot& record = gSlots[slot];
  char* indexPath = dataFileFind((std::string(record.name) + ".idx").c_str(), nullptr, 0, 0);
  // Without an index file the paths and the loaded index are still untouched, so an archive opened
  // earlier stays in use.
  if (indexPath == nullptr) return record.ready;
  memFree_rel(record.indexPath);
  record.indexPath = indexPath;
  Drop(record.dataPath);
  record.dataPath = dataFileFind((std::string(record.name) + ".dat").c_str(), nullptr, 0, 0);
  // The first search is silent. Only a required archive goes on to requireDatFile, which may ask
  // for the disc and stores the path it finds in the record, so the test below then passes.
  if (record.dataPath == nullptr && required != 0 && requireDatFile(slot, 1) == nullptr) {
    CloseSlot(record);
    return 0;
  }
  if (record.dataPath == nullptr) {
    CloseSlot(record);
    return 0;
  }
  datUnloadFileIndex(record.index);
  record.index = datLoadFileIndex(record.indexPath);
  // A damaged index leaves the slot not ready but keeps its name and paths, so a later
  // dataFileInit with a null name can try again.
  record.ready = record.index != nullptr ? 1 : 0;
  return record.ready;
}

int InitFileSlot(int slot, int required) {
  DataSlot& record = gSlots[slot];
  // Path and ready are cleared first because requireDatFile would otherwise return the old path
  // without searching, and a removed disc would go unnoticed.
  Drop(record.dataPath);
  record.ready = 0;
  if (requireDatFile(slot, required) == nullptr) {
    CloseSlot(record);
    return 0;
  }
  return record.ready;
}

// The slot's name: the one given, else its stored one, else (files only)
// that of its disc-table entry; false when it has none.
bool NameSlot(int slot, const char* name) {
  DataSlot& record = gSlots[slot];
  if (name == nullptr && record.name == nullptr && slot >= kFirstFileSlot) {
    if (const DiscFileEntry* entry = EntryOfSlot(slot)) name = entry->name;
  }
  if (name == nullptr) return record.name != nullptr;
  if (record.name == nullptr || std::strcmp(record.name, name) != 0) {
    char* copy = Copy(name);
    if (copy == nullptr) return false;
    memFree_rel(record.name);
    record.name = copy;
  }
  return true;
}

}  // namespace

void setDiscRequestHandler(DiscRequestHandler handler) { gDiscRequestHandler = handler; }

// ---------------------------------------------------------------------------
// Slots

int dataFileInit(const char* name, int slot, int required) {
  if (!ValidSlot(slot) || gInitRunning) return 0;
  if (slot == dataslot::k256ColourLibrary) return resLibraryInit(name, slot);
  gInitRunning = true;
  int ready = gSlots[slot].ready;
  if (NameSlot(slot, name)) {
    ready = slot <= kLastArchiveSlot ? InitArchiveSlot(slot, required) : InitFileSlot(slot, required);
  }
  gInitRunning = false;
  return ready;
}

int dataFileReady(int slot) { return ValidSlot(slot) ? gSlots[slot].ready : 0; }

// The path returned belongs to the slot and must not be freed by the caller, unlike the block
// dataFileFind returns when it has no buffer.
char* requireDatFile(int slot, int ask) {
  if (!ValidSlot(slot) || gSlots[slot].name == nullptr) return nullptr;
  DataSlot& record = gSlots[slot];
  if (record.ready != 0 && record.dataPath != nullptr) return record.dataPath;
  Drop(record.dataPath);
  record.dataPath = dataFileFind(SlotFileName(slot).c_str(), nullptr, 0, ask);
  if (record.dataPath == nullptr) return nullptr;
  // An archive is ready once its index is loaded as well.
  if (slot > kLastArchiveSlot) record.ready = 1;
  return record.dataPath;
}

char* dataFileFind(const char* name, char* buffer, int size, int ask) {
  if (name == nullptr || *name == '\0') return nullptr;
  const DiscFileEntry* entry = EntryNamed(name);
  const char* folder = entry != nullptr ? entry->folder : nullptr;
  const std::string installed = Joined(envGetExePath(), folder, name);
  if (fileExists(installed.c_str())) return Answer(installed, buffer, size);
  // The user base is searched only for an entry with a sub-folder; an unlisted name ends after the
  // installed folder.
  const std::string inUserBase = folder != nullptr && *folder != '\0' ? Joined(envGetDataPath(), folder, name) : "";
  if (!inUserBase.empty() && fileExists(inUserBase.c_str())) return Answer(inUserBase, buffer, size);
  if (entry == nullptr) return nullptr;
  char* onDisc = cdFindFile(nullptr, *entry, ask);
  if (onDisc == nullptr || size == 0 || buffer == nullptr) return onDisc;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", onDisc);
  memFree_rel(onDisc);
  return buffer;
}

int loadDataFileItem(const char* name, int slot, void** data, std::uint32_t* tag, std::uint32_t* storedSize,
                     std::uint32_t* unpackedSize, int /*flag*/) {
  if (data == nullptr || name == nullptr) return 0;
  *data = nullptr;
  std::uint32_t looseSize = 0;
  // A loose file is tried before the slot is checked, so it is served even when the archive is
  // closed.
  if (ReadLooseFile(name, data, looseSize)) {
    if (tag != nullptr) *tag = kLooseFileTag;
    if (storedSize != nullptr) *storedSize = looseSize;
    if (unpackedSize != nullptr) *unpackedSize = looseSize;
    return 1;
  }
  if (!ValidSlot(slot) || gSlots[slot].ready == 0 || slot > kLastArchiveSlot) return 0;
  DataSlot& record = gSlots[slot];
  std::string lowered = name;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  _DATFILE_ITEM item{};
  *data = lowered.find(".bmp") != std::string::npos
              ? static_cast<void*>(datLoadBitmap(record.indexPath, record.dataPath, name, record.index, &item))
              : datLoadItem(record.indexPath, record.dataPath, name, record.index, &item);
  if (*data == nullptr) {
    // A disc may have changed: find the data file again for a later call.
    if (char* path = dataFileFind(SlotFileName(slot).c_str(), nullptr, 0, 0)) {
      // The old path is replaced only when a new one was found. This call still fails; the next
      // one uses the new path.
      memFree_rel(record.dataPath);
      record.dataPath = path;
    }
    return 0;
  }
  // The tag is copied in file order, so "PKZP" reads as 0x505A4B50 on a little-endian machine.
  // When datLoadBitmap returned the platform's own image the record was not filled, and the tag
  // and both sizes are 0.
  if (tag != nullptr) std::memcpy(tag, item.tag, sizeof *tag);
  if (storedSize != nullptr) *storedSize = item.storedSize;
  if (unpackedSize != nullptr) *unpackedSize = item.unpackedSize;
  return 1;
}

int resLibraryInit(const char* name, int slot) {
  if (slot != dataslot::k256ColourLibrary || !NameSlot(slot, name)) return 0;
  DataSlot& record = gSlots[slot];
  char* path = dataFileFind(record.name, nullptr, 0, 0);
  if (path == nullptr) return 0;
  // The new module is loaded before the old one is freed, so a failure leaves the open library and
  // hInst256Res as they were.
  HINSTANCE module = LoadLibraryA(path);
  if (module == nullptr) {
    memFree_rel(path);
    return 0;
  }
  if (record.module != nullptr) FreeLibrary(record.module);
  memFree_rel(record.dataPath);
  record.dataPath = path;
  record.module = module;
  hInst256Res = module;
  record.ready = 1;
  return 1;
}

HINSTANCE resLibraryHandle(int slot) {
  return ValidSlot(slot) && gSlots[slot].ready != 0 ? gSlots[slot].module : nullptr;
}

int loadResourceLibraryImage(const char* name, int slot, BITMAPINFOHEADER** dib) {
  if (dib == nullptr) return 0;
  *dib = nullptr;
  // Slot 7 is served from its own module and slot 8 from its own; any other number tries slot 8
  // and then slot 7.
  if (slot != dataslot::k256ColourLibrary && gSlots[dataslot::kIntroMovie].module != nullptr) {
    *dib = loadDIBResource(gSlots[dataslot::kIntroMovie].module, name);
  }
  if (*dib == nullptr && slot != dataslot::kIntroMovie && gSlots[dataslot::k256ColourLibrary].module != nullptr) {
    *dib = loadDIBResource(gSlots[dataslot::k256ColourLibrary].module, name);
  }
  return *dib != nullptr ? 1 : 0;
}

int dataFileCheckAll() {
  const struct {
    int slot;
    int required;
  } order[] = {{8, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {11, 0}, {0, 1}, {5, 1}};
  // Null names reuse what each slot already has; of these slots only 8 and 11 can take one from
  // the disc table. Results are ignored, so one missing file does not stop the rest.
  for (const auto& entry : order) dataFileInit(nullptr, entry.slot, entry.required);
  return 1;
}

int dataFileFreeAll() {
  for (int slot = 0; slot < kDataSlotCount; ++slot) {
    DataSlot& record = gSlots[slot];
    if (record.module != nullptr) FreeLibrary(record.module);
    if (slot == dataslot::k256ColourLibrary) hInst256Res = nullptr;
    CloseSlot(record);
    // CloseSlot does not clear the module, so the whole record is reset; a second call then finds
    // nothing to free.
    record = DataSlot{};
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Drives

int CDDrive::IdentifyProductCD() {
  const char key[2] = {letter, '\0'};
  char ini[1024] = "";
  GetIniFile(ini);
  const int declared = static_cast<int>(GetPrivateProfileIntA("debug", key, 0, ini));
  if (declared == 1 || declared == 2) {
    identifiedBy = kDeclared;
    disc = declared;
    return disc;
  }
  identifiedBy = -1;
  disc = -1;
  char root[8];
  std::snprintf(root, sizeof root, "%c:\\", letter);
  char label[32] = "";
  if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) return -1;
  label[sizeof label - 1] = '\0';
  if (strncasecmp(label, "QVXK_FR", 7) != 0) return -1;
  // A label such as QVXK_FR_2 passes the seven-character test, holds no "_1" and gives disc 2; one
  // holding both marks counts as disc 1.
  if (std::strstr(label, "_1") != nullptr) disc = 1;
  if (disc < 0 && std::strstr(label, "_2") != nullptr) disc = 2;
  if (disc > 0) identifiedBy = kByLabel;
  return disc;
}

void CDDriveMap::IdentifyAll() {
  discDrive[0] = discDrive[1] = -1;
  for (int i = 0; i < count; ++i) {
    const int disc = drives[i]->IdentifyProductCD();
    if (disc == 1 || disc == 2) discDrive[disc - 1] = i;
  }
}

char* CDDriveMap::FindFile(const DiscFileEntry& entry, int ask) {
  for (;;) {
    for (int disc = 1; disc <= 2; ++disc) {
      const int drive = discDrive[disc - 1];
      // With a mask of 2, disc 1 fails the test (2 & 1 is 0) and disc 2 passes (2 & 2 is 2). A
      // mask of 3 prefers disc 1 when both are in.
      if (drive < 0 || (entry.discMask & (1u << (disc - 1))) == 0) continue;
      char path[128];
      if (entry.folder[0] != '\0') {
        std::snprintf(path, sizeof path, "%c:\\%s\\%s", drives[drive]->letter, entry.folder, entry.name);
      } else {
        std::snprintf(path, sizeof path, "%c:\\%s", drives[drive]->letter, entry.name);
      }
      return Copy(path);
    }
    if (ask == 0) return nullptr;
    if (AskForDisc(entry.discMask == 2 ? 2 : 1) == IDCANCEL) return nullptr;
    // The user may have changed the disc, so the drives are identified again before the next
    // round; without this the loop would keep asking.
    IdentifyAll();
  }
}

CDDriveMap* cdCreateDriveMap() {
  cdDestroyDriveMap(pCDDriveMap);
  auto* map = new CDDriveMap{};
  auto add = [map](int number, char letter) {
    // Drives past the 31st are dropped: 26 real letters plus a long FakeCD list could exceed the
    // array.
    if (map->count < kMostDrives) map->drives[map->count++] = new CDDrive{number, letter, -1, -1};
  };
  for (int number = 0; number < 26; ++number) {
    const char root[4] = {static_cast<char>('A' + number), ':', '\\', '\0'};
    if (GetDriveTypeA(root) == kCdRomDrive) add(number, root[0]);
  }
  char ini[1024] = "";
  GetIniFile(ini);
  char letters[kFakeCdLetters + 1] = "";
  GetPrivateProfileStringA("debug", "FakeCD", "", letters, sizeof letters, ini);
  for (const char* at = letters; *at != '\0'; ++at) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
    if (letter >= 'a' && letter <= 'z') add(letter - 'a', letter);
  }
  map->IdentifyAll();
  pCDDriveMap = map;
  return map;
}

void cdDestroyDriveMap(CDDriveMap* map) {
  if (map == nullptr) return;
  for (int i = 0; i < map->count; ++i) delete map->drives[i];
  delete map;
  if (map == pCDDriveMap) pCDDriveMap = nullptr;
}

int cdGetVolumeDrives(CDDriveMap* map, char* letter1, char* letter2) {
  if (map == nullptr) map = pCDDriveMap;
  if (map == nullptr) return 0;
  char* letters[2] = {letter1, letter2};
  for (int disc = 0; disc < 2; ++disc) {
    const int drive = map->discDrive[disc];
    if (letters[disc] != nullptr) *letters[disc] = drive >= 0 ? map->drives[drive]->letter : '\0';
  }
  return map->discDrive[0] >= 0 || map->discDrive[1] >= 0 ? 1 : 0;
}

int cdRequestVolume(CDDriveMap* map, int disc) {
  if (map == nullptr) map = pCDDriveMap;
  if (AskForDisc(disc) == IDCANCEL) return 0;
  if (map != nullptr) map->IdentifyAll();
  // 1 means the user did not cancel, not that the disc is now in; cdGetVolumeDrives tells that.
  return 1;
}

char* cdFindFile(CDDriveMap* map, const DiscFileEntry& entry, int ask) {
  if (map == nullptr) map = pCDDriveMap;
  return map != nullptr ? map->FindFile(entry, ask) : nullptr;
}

int cdHandleCDChange(CDDriveMap* map, WPARAM event, LPARAM info) {
  if (event != kDeviceArrival && event != kDeviceRemoveComplete) return 0;
  if (map == nullptr) return 0;
  const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(info);
  if (volume == nullptr || volume->dbcv_devicetype != kVolumeDevice || (volume->dbcv_flags & kMediaFlag) == 0) {
    return 1;
  }
  for (int i = 0; i < map->count; ++i) {
    CDDrive& drive = *map->drives[i];
    // The range check comes first because shifting by 32 or more is undefined. Drive D has number
    // 3 and so matches a mask of 8.
    if (drive.number < 0 || drive.number > 31 || (volume->dbcv_unitmask & (1u << drive.number)) == 0) continue;
    if (event == kDeviceArrival) {
      const int disc = drive.IdentifyProductCD();
      if (disc == 1 || disc == 2) map->discDrive[disc - 1] = i;
    } else {
      for (int& holder : map->discDrive) {
        if (holder == i) holder = -1;
      }
      drive.identifiedBy = -1;
      drive.disc = -1;
    }
  }
  // Runs after the map is up to date, because reopening the slots looks for files through it.
  dataFileCheckAll();
  return 1;
}

void GetIniFile(char* buffer) {
  if (buffer != nullptr) std::strcpy(buffer, envGetQuorvinProfile());
}
