// The game's numbered data slots and the product discs. Thirteen slots (0
// to 12) hold the bulk data every subsystem reaches: packed archives (an
// ".idx" index with its ".dat" data), the 256-colour resource library and
// single data files. Each slot's file is found in the data folder (or its
// sub-folder), then in the user base, then on the product disc that holds
// it; a required file on a disc that is absent makes the game ask for the
// disc (strings 81 and 82) until it is there or the user cancels. A loose
// file in the data folder wins over an archive item of the same name.
//
// Product discs are drives whose volume label begins with "QVXK_FR" and
// holds "_1" or "_2", or drives declared in the application ini: [debug]
// FakeCD lists debug drive letters, and a key named by a letter with the
// value 1 or 2 says that the drive holds that disc.
#pragma once

#include <cstdint>

#include "WinBitmap.h"
#include "WinTypes.h"

inline constexpr int kDataSlotCount = 13;

// Slots the game names.
namespace dataslot {
inline constexpr int kSets = 0;
inline constexpr int kFaces = 1;
inline constexpr int kTutorial = 2;
inline constexpr int kLessonAudio = 3;
inline constexpr int kAdviceVoice = 4;
inline constexpr int kSpokenMoves = 5;
inline constexpr int kAbout = 6;
inline constexpr int k256ColourLibrary = 7;
inline constexpr int kIntroMovie = 8;
inline constexpr int kKidsIntroMovie = 9;
inline constexpr int kNewBaseTemplate = 11;
inline constexpr int kDefaultBase = 12;
}  // namespace dataslot

// One file with a fixed home.
struct DiscFileEntry {
  char name[32];
  char folder[32];         // below the data folder, the user base and the disc root; "" for none
  std::int32_t slot;
  std::uint32_t discMask;  // bit 0 on disc 1, bit 1 on disc 2; 0 always installed
};

// A drive that may hold a product disc.
struct CDDrive {
  int number;          // 0 = A
  char letter;
  int identifiedBy;    // 2 declared in the debug settings, 5 by its label, -1 not a product disc
  int disc;            // 1, 2 or -1

  // Identifies the drive afresh; the disc it holds, or -1.
  int IdentifyProductCD();
};

inline constexpr int kMostDrives = 31;

struct CDDriveMap {
  int count;
  int discDrive[2];            // list index of the drive holding disc 1 and disc 2; -1 absent
  CDDrive* drives[kMostDrives];

  // The path of the entry's file on the disc that holds it, as a new
  // allocator block; null when no drive holds it (after asking, with ask).
  char* FindFile(const DiscFileEntry& entry, int ask);
  // Identifies every drive again and records the disc drives.
  void IdentifyAll();
};

extern CDDriveMap* pCDDriveMap;
// The module of the 256-colour library, once slot 7 is open.
extern HINSTANCE hInst256Res;

// Slots.
int dataFileInit(const char* name, int slot, int required);
int dataFileReady(int slot);
char* requireDatFile(int slot, int ask);
char* dataFileFind(const char* name, char* buffer, int size, int ask);
int loadDataFileItem(const char* name, int slot, void** data, std::uint32_t* tag, std::uint32_t* storedSize,
                     std::uint32_t* unpackedSize, int flag);
int resLibraryInit(const char* name, int slot);
HINSTANCE resLibraryHandle(int slot);
int loadResourceLibraryImage(const char* name, int slot, BITMAPINFOHEADER** dib);
int dataFileCheckAll();
int dataFileFreeAll();

// Drives.
CDDriveMap* cdCreateDriveMap();
void cdDestroyDriveMap(CDDriveMap* map);
int cdGetVolumeDrives(CDDriveMap* map, char* letter1, char* letter2);
int cdRequestVolume(CDDriveMap* map, int disc);
char* cdFindFile(CDDriveMap* map, const DiscFileEntry& entry, int ask);
// The media-change notice of the application window.
inline constexpr WPARAM kDeviceArrival = 0x8000;
inline constexpr WPARAM kDeviceRemoveComplete = 0x8004;
struct DEV_BROADCAST_VOLUME {
  DWORD dbcv_size;
  DWORD dbcv_devicetype;  // 2 a volume
  DWORD dbcv_reserved;
  DWORD dbcv_unitmask;    // bit n: drive n (A = 0)
  WORD dbcv_flags;        // 1 media
};
int cdHandleCDChange(CDDriveMap* map, WPARAM event, LPARAM info);
void GetIniFile(char* buffer);

// The question "insert disc n" with retry and cancel: answers IDRETRY or
// IDCANCEL. A game message box unless a test or tool installs its own (null
// restores the message box).
using DiscRequestHandler = int (*)(int disc, const char* text);
void setDiscRequestHandler(DiscRequestHandler handler);
