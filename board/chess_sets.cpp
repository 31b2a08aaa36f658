/*
 * Keeps the tables of boards, piece sets and sound sets behind g_pSetHeader and answers lookups in
 * them. initLoadSets reads the archive's records, appends the user's descriptions and then sorts
 * boards and pieces. Appending can move a table and sorting moves records, so indexes and record
 * pointers are meaningful only once it has returned, and freeSets ends them. The remaining
 * functions load bitmaps for a record and write a piece set's sounds as event sound files, with
 * gWrittenSounds remembering which ones to delete.
 */
#include "chess_sets.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Display3D.h"
#include "WinFiles.h"
#include "WinKernel.h"
#include "WinServices.h"
#include "chess_set_files.h"
#include "dat_archive.h"
#include "data_slots.h"
#include "dib.h"
#include "environment.h"
#include "event_sounds.h"
#include "game_memory.h"
#include "stored_numbers.h"
#include "CQuorvinGame.h"
#include "wave_files.h"

_CHESS_SET_HEADER* g_pSetHeader = nullptr;

namespace {

constexpr unsigned int kZeroedBlock = 0x40;
constexpr const char* kSoundFolder = "Sounds";

// These three accessors give null without a header, which lets the counts below report 0 before
// loading. Sound sets live in the header fields called names and nameCount.
tag_BOARD* Boards() { return g_pSetHeader ? static_cast<tag_BOARD*>(g_pSetHeader->boards) : nullptr; }
tag_PIECE_SET* Pieces() { return g_pSetHeader ? static_cast<tag_PIECE_SET*>(g_pSetHeader->pieceSets) : nullptr; }
tag_SOUNDSET* Sounds() { return g_pSetHeader ? static_cast<tag_SOUNDSET*>(g_pSetHeader->names) : nullptr; }

// For example, flags 0x00200004 give 0x20, the 3D class.
std::uint32_t ClassWord(std::uint32_t flags) { return flags >> 16; }

// Copies text into a fixed field, cut to fit and NUL-terminated.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text, std::size_t most = N - 1) {
  // strncpy writes no NUL when the text fills its limit, so the cleared field supplies it. The
  // limit can be tighter than the field: with 31, a 128-byte preview field takes at most 31
  // characters.
  std::memset(field, 0, N);
  if (text != nullptr) std::strncpy(field, text, std::min(most, N - 1));
}

// A stored name without a NUL in its field ends at the field's last byte.
template <std::size_t N>
void EndField(char (&field)[N]) {
  field[N - 1] = '\0';
}

// Archive records are copied in as raw bytes, so a name may fill its field. Ending them here keeps
// the later string comparisons and copies inside the field.
void EndNames(tag_BOARD& board) {
  EndField(board.name);
  EndField(board.mainItem);
  EndField(board.preview);
  for (auto& name : board.coordinates) EndField(name);
  for (auto& name : board.turnLights) EndField(name);
  EndField(board.preferredPieces);
}

void EndNames(tag_PIECE_SET& pieces) {
  EndField(pieces.name);
  EndField(pieces.mainItem);
  EndField(pieces.preview);
  EndField(pieces.preferredBoard);
  EndField(pieces.soundSet);
}

void EndNames(tag_SOUNDSET& sounds) {
  EndField(sounds.name);
  for (auto& name : sounds.sounds) EndField(name);
}

// An archive item copied into a new game-allocator block of at least
// `least` bytes; null when it is missing or shorter.
void* LoadTable(const char* name, std::size_t least) {
  void* item = nullptr;
  std::uint32_t unpacked = 0;
  if (!loadDataFileItem(name, dataslot::kSets, &item, nullptr, nullptr, &unpacked, 0) || item == nullptr) return nullptr;
  void* block = nullptr;
  if (unpacked >= least) {
    // A table of zero records still gets a one-byte block, so that null keeps meaning failure and
    // an archive without, say, sound sets loads.
    block = memAlloc_rel(least > 0 ? least : 1, kZeroedBlock);
    if (block != nullptr) std::memcpy(block, item, least);
  }
  datUnloadItem(item);
  return block;
}

bool LoadArchiveTables() {
  auto* header = static_cast<_CHESS_SET_HEADER*>(memAlloc_rel(sizeof(_CHESS_SET_HEADER), kZeroedBlock));
  if (header == nullptr) return false;
  void* stored = LoadTable("ChessSetHeader.bin", kStoredChessSetHeaderSize);
  if (stored == nullptr) {
    memFree_rel(header);
    return false;
  }
  std::memcpy(header, stored, kStoredChessSetHeaderSize);
  memFree_rel(stored);
  // Set before the tables are loaded because Boards() and its siblings read it below. It also
  // means that a failure from here on leaves a partly filled header, which initLoadSets releases
  // through freeSets.
  g_pSetHeader = header;
  // The counts are read as stored (little-endian) before the conversion.
  const std::uint32_t counts[3] = {loadLittle32(reinterpret_cast<const std::uint8_t*>(&header->boardCount)),
                                   loadLittle32(reinterpret_cast<const std::uint8_t*>(&header->pieceSetCount)),
                                   loadLittle32(reinterpret_cast<const std::uint8_t*>(&header->nameCount))};
  const char* items[3] = {"BoardData.bin", "PieceData.bin", "SoundData.bin"};
  const std::size_t sizes[3] = {sizeof(tag_BOARD), sizeof(tag_PIECE_SET), sizeof(tag_SOUNDSET)};
  void** tables[3] = {&header->boards, &header->pieceSets, &header->names};
  // The limit is divided rather than the count multiplied, so a huge count cannot overflow the
  // test. A sound set record takes 32 + 8 * 16 = 160 bytes, so at most 67108864 / 160 = 419430 of
  // them are accepted.
  for (int t = 0; t < 3; ++t) {
    // A table that does not hold its count of records refuses the archive.
    if (counts[t] > kMostSetFileSize / sizes[t]) return false;
    *tables[t] = LoadTable(items[t], counts[t] * sizes[t]);
    if (*tables[t] == nullptr) return false;
  }
  // Runs once all three tables hang on the header; after it the counts are used directly as native
  // numbers.
  _CHESS_SET_HEADER_ByteSwapFunc(header, 1);
  for (std::uint32_t i = 0; i < header->boardCount; ++i) {
    EndNames(Boards()[i]);
    // Overwrites whatever the archive stored, so that 1 marks just the sets read from user
    // descriptions.
    Boards()[i].userSet = 0;
  }
  for (std::uint32_t i = 0; i < header->pieceSetCount; ++i) {
    EndNames(Pieces()[i]);
    Pieces()[i].userSet = 0;
  }
  for (std::uint32_t i = 0; i < header->nameCount; ++i) EndNames(Sounds()[i]);
  return true;
}

template <class Record>
bool AppendRecord(void*& table, std::uint32_t& count, const Record& record) {
  // The new block goes to a separate pointer first, so on failure table and count keep their
  // values. The readers below ignore the result: a set that does not fit is left out and loading
  // goes on.
  void* grown = memReAlloc_rel(table, (count + 1) * sizeof(Record), kZeroedBlock);
  if (grown == nullptr) return false;
  table = grown;
  static_cast<Record*>(table)[count++] = record;
  return true;
}

// A missing or unknown word gives class 0, which matches none of the setclass values, so a search
// for one of those classes passes the set over.
std::uint32_t ClassOf(const char* text) {
  if (text == nullptr) return 0;
  if (lstrcmpiA(text, "3D") == 0) return setclass::k3D;
  if (lstrcmpiA(text, "2D") == 0) return setclass::k2D;
  if (lstrcmpiA(text, "fixed") == 0) return setclass::kFixed;
  return 0;
}

std::uint32_t BitOf(const char* text, const char* four, const char* two, const char* one) {
  if (text == nullptr) return 0;
  if (lstrcmpiA(text, four) == 0) return 4;
  if (lstrcmpiA(text, two) == 0) return 2;
  if (lstrcmpiA(text, one) == 0) return 1;
  return 0;
}

std::uint32_t FlagsOf(tConfigData& config, const char* section) {
  return ClassOf(config.GetString(section, "class", nullptr)) << 16 |
         BitOf(config.GetString(section, "size", nullptr), "large", "small", "micro") |
         BitOf(config.GetString(section, "category", nullptr), "classic", "flat", "fancy");
}

std::uint32_t NumberOf(const char* text) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // Parsing stops at the first character that is no digit: "64 px" gives 64, while "px" moves end
  // nowhere and gives 0. The range test matters where unsigned long is wider than 32 bits.
  return end != text && value <= 0xFFFFFFFFul ? static_cast<std::uint32_t>(value) : 0;
}

// The set name that a partner description (preferred, else alternate) holds.
template <std::size_t N>
void PartnerName(char (&field)[N], tConfigData& config, const char* section, const char* preferredKey,
                 const char* alternateKey, tConfigData* (*load)(const char*), const char* partnerSection) {
  std::memset(field, 0, N);
  // The alternate is tried when the preferred key is missing or its file does not load. A partner
  // that loads ends the search even if it has no name, which leaves the field empty.
  for (const char* key : {preferredKey, alternateKey}) {
    const char* file = config.GetString(section, key, nullptr);
    if (file == nullptr) continue;
    tConfigData* partner = load(file);
    if (partner == nullptr) continue;
    // The name is copied before the delete because GetString points into the partner's own text.
    // The set's name is stored, not its file name, since the preferred-set lookups search by name.
    CopyField(field, partner->GetString(partnerSection, "name", ""), 31);
    delete partner;
    return;
  }
}

// Calls read(config, file name) for every "#*.ini" file of a sets folder.
template <class Read>
void ForEachUserSet(const char* folder, Read read) {
  // The wildcard passes the plain-name test, which refuses separators, colons and ".." but not
  // "*".
  const std::string pattern = setFilePath(folder, "#*.ini");
  if (pattern.empty()) return;
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE || find == nullptr) return;
  // FindFirstFileA has already delivered one match, so the body runs before the first
  // FindNextFileA.
  do {
    found.cFileName[sizeof found.cFileName - 1] = '\0';
    if (tRawData* raw = loadRawData(found.cFileName, folder)) {
      // The config owns raw and frees it at the end of this pass, so read must copy whatever text
      // it keeps.
      tConfigData config(raw);
      read(config, found.cFileName);
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

void ReadUserBoard(tConfigData& config, const char* file) {
  const char* name = config.GetString("Board", "name", nullptr);
  // The name is what lookups go by, so a description without one adds no board.
  if (name == nullptr) return;
  // Starts zeroed because the description fills just some fields: rotation, tilt, distance and the
  // highlight colours stay 0 in the table.
  tag_BOARD board{};
  CopyField(board.name, name, 31);
  CopyField(board.mainItem, file, 127);
  CopyField(board.preview, config.GetString("Board", "preview", nullptr), 31);
  board.flags = FlagsOf(config, "Board");
  board.userSet = 1;
  board.rooms = parse_Rooms(config.GetString("Board", "rooms", nullptr));
  // Opens a second description while this one is still in use; each has its own text, so the
  // pointers into this one stay valid.
  PartnerName(board.preferredPieces, config, "Board", "preferred_pieces", "alternate_pieces", loadPiecesData, "Pieces");
  AppendRecord(g_pSetHeader->boards, g_pSetHeader->boardCount, board);
}

// Follows the same steps as ReadUserBoard, with "Pieces" as the section. A missing width or height
// is stored as 0, the record's mark for the default cell size.
void ReadUserPieces(tConfigData& config, const char* file) {
  const char* name = config.GetString("Pieces", "name", nullptr);
  if (name == nullptr) return;
  tag_PIECE_SET pieces{};
  CopyField(pieces.name, name, 31);
  CopyField(pieces.mainItem, file, 127);
  CopyField(pieces.preview, config.GetString("Pieces", "preview", nullptr), 31);
  CopyField(pieces.soundSet, config.GetString("Pieces", "sound_set", nullptr), 31);
  pieces.flags = FlagsOf(config, "Pieces");
  pieces.userSet = 1;
  pieces.cellWidth = NumberOf(config.GetString("Pieces", "width", nullptr));
  pieces.cellHeight = NumberOf(config.GetString("Pieces", "height", nullptr));
  pieces.rooms = parse_Rooms(config.GetString("Pieces", "rooms", nullptr));
  PartnerName(pieces.preferredBoard, config, "Pieces", "preferred_board", "alternate_board", loadBoardData, "Board");
  AppendRecord(g_pSetHeader->pieceSets, g_pSetHeader->pieceSetCount, pieces);
}

// The file name goes unused, but the parameter has to stay because ForEachUserSet passes it to
// each reader.
void ReadUserSounds(tConfigData& config, const char*) {
  const char* name = config.GetString("Sounds", "name", nullptr);
  if (name == nullptr) return;
  // The order is fixed: a key's place here is the index into sounds, and loadPieceSetSoundSet uses
  // the same index to pick the event sound file.
  static const char* const kKeys[kSetSoundCount] = {"White_Move", "Black_Move", "Check", "Checkmate",
                                                    "Capture",    "Castle",     "Promote", "Draw"};
  tag_SOUNDSET sounds{};
  CopyField(sounds.name, name, 31);
  // The fields hold 16 bytes, so an item name is cut after 15 characters.
  for (int i = 0; i < kSetSoundCount; ++i) CopyField(sounds.sounds[i], config.GetString("Sounds", kKeys[i], nullptr), 15);
  AppendRecord(g_pSetHeader->names, g_pSetHeader->nameCount, sounds);
}

// Everything up to the first '>' is skipped: "<a>Oak" gives "Oak", and a name without '>' is
// returned whole.
const char* Untagged(const char* name) {
  const char* tag = std::strchr(name, '>');
  return tag != nullptr ? tag + 1 : name;
}

// Missing caps and a zero first entry both count as no device. The caps are asked for anew at each
// 3D lookup, not remembered.
bool NoDevice3D() {
  const std::int32_t* caps = Display3D::GetCaps();
  return caps == nullptr || caps[0] == 0;
}

template <class Record>
int IndexOf(const Record* table, std::uint32_t count, const char* name, long classWord, std::uint32_t Record::*flags) {
  if (table == nullptr || name == nullptr) return -1;
  if (classWord == static_cast<long>(setclass::k3D) && NoDevice3D()) return -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The name is compared whole, tag included, although the sort order skips the tag. Sets of
    // different classes may share a name, so both tests must hold; among equal ones the first in
    // the table wins.
    if (static_cast<long>(ClassWord(table[i].*flags)) == classWord && lstrcmpiA(table[i].name, name) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// The event sound files a sound set wrote: only those are deleted again,
// so the data folder's own event sounds stay when no set replaced them.
bool gWrittenSounds[kSetSoundCount] = {};

// The event sound file of place n of a sound set: the places follow the
// first eight event sounds.
std::string SoundFilePath(int n) {
  const char* folder = envGetExePath();
  const char* file = eventSoundFileName(n);
  // Either part can be missing; both callers test for the empty path and then leave the file
  // alone.
  if (folder == nullptr || file == nullptr) return {};
  return std::string(folder) + "\\" + kSoundFolder + "\\" + file;
}

// A wave image whose samples are PCM (format tag 1), or raw samples.
bool IsPcmSound(const void* data, std::uint32_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Data that does not begin with "RIFF" is taken as raw samples, provided there is any.
  if (size < 4 || std::memcmp(bytes, "RIFF", 4) != 0) return size > 0;
  // Just the plain layout is accepted: 12 bytes of RIFF header, 8 of chunk header and 16 of format
  // data put "data" at offset 36. A wave with another chunk in between is refused.
  return size >= kWaveHeaderSize && std::memcmp(bytes + 8, "WAVEfmt ", 8) == 0 && loadLittle16(bytes + 20) == 1 &&
         std::memcmp(bytes + 36, "data", 4) == 0;
}

}  // namespace

int initLoadSets() {
  // A repeated call starts afresh, so the old tables are released before new ones replace the
  // pointer.
  if (g_pSetHeader != nullptr) freeSets();
  if (!dataFileReady(dataslot::kSets)) return 0;
  if (!LoadArchiveTables()) {
    freeSets();
    return 0;
  }
  // The readers append to the archive's tables, so those must be loaded first.
  ForEachUserSet(setfolder::kBoards, ReadUserBoard);
  ForEachUserSet(setfolder::kPieces, ReadUserPieces);
  ForEachUserSet(setfolder::kSounds, ReadUserSounds);
  // Sorting waits until the user sets are in. qsort promises no order for records that compare
  // equal. The sound sets stay unsorted, archive records ahead of the user's, so on equal names
  // the archive's is found first.
  if (g_pSetHeader->boardCount > 1) std::qsort(Boards(), g_pSetHeader->boardCount, sizeof(tag_BOARD), boardSort);
  if (g_pSetHeader->pieceSetCount > 1)
    std::qsort(Pieces(), g_pSetHeader->pieceSetCount, sizeof(tag_PIECE_SET), pieceSort);
  return 1;
}

int freeSets() {
  if (g_pSetHeader == nullptr) return 0;
  // The table pointers live in the header, so the header goes last.
  memFree_rel(g_pSetHeader->boards);
  memFree_rel(g_pSetHeader->pieceSets);
  memFree_rel(g_pSetHeader->names);
  memFree_rel(g_pSetHeader);
  g_pSetHeader = nullptr;
  return 1;
}

// Each count is 0 while its table is missing, and the range checks of the getters rely on that to
// keep from indexing a null table.
int boardSetCount() { return Boards() ? static_cast<int>(g_pSetHeader->boardCount) : 0; }
int pieceSetCount() { return Pieces() ? static_cast<int>(g_pSetHeader->pieceSetCount) : 0; }
int soundSetCount() { return Sounds() ? static_cast<int>(g_pSetHeader->nameCount) : 0; }

int getBoardData(tag_BOARD* out, int index) {
  if (out == nullptr || index < 0 || index >= boardSetCount()) return 0;
  *out = Boards()[index];
  return 1;
}

int getPieceSetData(tag_PIECE_SET* out, int index) {
  if (out == nullptr || index < 0 || index >= pieceSetCount()) return 0;
  *out = Pieces()[index];
  return 1;
}

int getSoundSetData(tag_SOUNDSET* out, int index) {
  if (out == nullptr || index < 0 || index >= soundSetCount()) return 0;
  *out = Sounds()[index];
  return 1;
}

int getBoardIndex(const char* name, long classWord) {
  return IndexOf(Boards(), static_cast<std::uint32_t>(boardSetCount()), name, classWord, &tag_BOARD::flags);
}

int getPieceIndex(const char* name, long classWord) {
  return IndexOf(Pieces(), static_cast<std::uint32_t>(pieceSetCount()), name, classWord, &tag_PIECE_SET::flags);
}

int getPreferredPieceSet(int boardIndex) {
  if (boardIndex < 0 || boardIndex >= boardSetCount()) return -1;
  const tag_BOARD& board = Boards()[boardIndex];
  // No preference ends here; an empty name would otherwise be compared with the table and could
  // match a nameless record.
  if (board.preferredPieces[0] == '\0') return -1;
  // The board's own class word is passed on, so a 3D board asks for 3D pieces and gets -1 while
  // there is no 3D device.
  return IndexOf(Pieces(), g_pSetHeader->pieceSetCount, board.preferredPieces, ClassWord(board.flags),
                 &tag_PIECE_SET::flags);
}

int getPreferredBoard(int pieceIndex) {
  if (pieceIndex < 0 || pieceIndex >= pieceSetCount()) return -1;
  const tag_PIECE_SET& pieces = Pieces()[pieceIndex];
  if (pieces.preferredBoard[0] == '\0') return -1;
  return IndexOf(Boards(), g_pSetHeader->boardCount, pieces.preferredBoard, ClassWord(pieces.flags), &tag_BOARD::flags);
}

BITMAPINFOHEADER* loadBoardBitmap(const char* name, const char* folder) {
  // Repeats setFilePath's name test because an empty path alone would still let the name reach the
  // archive.
  if (!isPlainSetName(name)) return nullptr;
  const std::string path = setFilePath(folder, name);
  if (!path.empty()) {
    if (BITMAPINFOHEADER* loose = dibReadFile(path.c_str())) return loose;
  }
  void* item = nullptr;
  std::uint32_t size = 0;
  if (!loadDataFileItem(name, dataslot::kSets, &item, nullptr, nullptr, &size, 0) || item == nullptr) return nullptr;
  // The header must fit before the item is treated as a bitmap. The conversion works on the item
  // itself, and if it fails the item is released, not returned.
  if (size < sizeof(BITMAPINFOHEADER) ||
      !CQuorvinGame::SwapBitmapByName(name, static_cast<BITMAPINFO*>(item), size)) {
    datUnloadItem(item);
    return nullptr;
  }
  // The item is handed over still loaded; the caller gives it back through unloadBoardBitmap.
  return static_cast<BITMAPINFOHEADER*>(item);
}

BITMAPINFOHEADER* loadPieceSetBitmap(const char* name, const char* folder) { return loadBoardBitmap(name, folder); }

bool loadBoardBitmap(const tag_BOARD* board, BITMAPINFOHEADER** bitmap, int which) {
  if (bitmap == nullptr) return false;
  *bitmap = nullptr;
  if (board == nullptr) return false;
  // Kinds 4 to 7 and 8 to 11 index the two arrays of four: 5 loads coordinates[1] and 9 loads
  // turnLights[1]. Another kind leaves the bitmap null and so gives false.
  if (which == setbitmap::kBoard) {
    *bitmap = loadBoardBitmap(board->mainItem, setfolder::kBoardBitmaps);
  } else if (which == setbitmap::kBoardPreview) {
    *bitmap = loadBoardBitmap(board->preview, setfolder::kBoardPreviews);
  } else if (which >= setbitmap::kFirstCoordinates && which < setbitmap::kFirstTurnLight) {
    *bitmap = loadBoardBitmap(board->coordinates[which - setbitmap::kFirstCoordinates], setfolder::kBoardCoordinates);
  } else if (which >= setbitmap::kFirstTurnLight && which <= setbitmap::kLastTurnLight) {
    *bitmap = loadBoardBitmap(board->turnLights[which - setbitmap::kFirstTurnLight], setfolder::kBoardTurnLights);
  }
  return *bitmap != nullptr;
}

bool loadPieceSetBitmap(const tag_PIECE_SET* pieces, BITMAPINFOHEADER** bitmap, int which) {
  if (bitmap == nullptr) return false;
  *bitmap = nullptr;
  if (pieces == nullptr) return false;
  if (which == setbitmap::kPieces) *bitmap = loadPieceSetBitmap(pieces->mainItem, setfolder::kPieceBitmaps);
  if (which == setbitmap::kPiecesPreview) *bitmap = loadPieceSetBitmap(pieces->preview, setfolder::kPiecePreviews);
  return *bitmap != nullptr;
}

// datUnloadItem receives archive items and loose bitmaps alike, so whatever dibReadFile returns
// has to be releasable by it.
void unloadBoardBitmap(BITMAPINFOHEADER* bitmap) { datUnloadItem(bitmap); }
void unloadPieceSetBitmap(BITMAPINFOHEADER* bitmap) { datUnloadItem(bitmap); }

int loadPieceSetSoundSet(const tag_PIECE_SET* pieces, tag_SOUNDSET* out) {
  if (pieces == nullptr || out == nullptr) return 0;
  const tag_SOUNDSET* found = nullptr;
  for (int i = 0; i < soundSetCount() && found == nullptr; ++i) {
    if (lstrcmpiA(Sounds()[i].name, pieces->soundSet) == 0) found = &Sounds()[i];
  }
  // Leaves before out or a sound file has been touched.
  if (found == nullptr) return 0;
  *out = *found;
  for (int n = 0; n < kSetSoundCount; ++n) {
    void* item = nullptr;
    std::uint32_t size = 0;
    // An empty name fails this test too, so a set may leave places open. Such a place is passed
    // over and its event sound file stays as it was.
    if (!isPlainSetName(out->sounds[n]) ||
        !loadDataFileItem(out->sounds[n], dataslot::kSets, &item, nullptr, nullptr, &size, 0) || item == nullptr)
      continue;
    const std::string path = SoundFilePath(n);
    // The mark is set only after a successful write, so unloading deletes no file that was not
    // written here. Marks are not cleared in this function: those of an earlier set last until
    // unloadPieceSetSoundSet runs.
    if (!path.empty() && !envNoSound() && IsPcmSound(item, size) &&
        soundAppendRawToWaveFile(item, size, path.c_str(), 1) != 0)
      gWrittenSounds[n] = true;
    datUnloadItem(item);
  }
  // Reports that the sound set was found and copied, even if no sound file was written.
  return 1;
}

int unloadPieceSetSoundSet() {
  for (int n = 0; n < kSetSoundCount; ++n) {
    const std::string path = SoundFilePath(n);
    if (gWrittenSounds[n] && !path.empty()) DeleteFileA(path.c_str());
    // Cleared whether or not the delete succeeded, so a second call deletes nothing.
    gWrittenSounds[n] = false;
  }
  return 1;
}

std::uint32_t parse_Rooms(const char* text) {
  if (text == nullptr) return 0xFFFFFFFFu;
  static const char* const kRooms[] = {"lobby",   "game",     "kids",       "classroom",
                                       "library", "database", "tournament", "internet"};
  std::string lowered = text;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::uint32_t mask = 0;
  // A room's place in the list is its bit number, so reordering the list would change what the
  // masks mean.
  for (std::uint32_t bit = 0; bit < std::size(kRooms); ++bit) {
    // Searching inside the text makes the separator irrelevant: "Game, Library" sets bits 1 and 4,
    // which is 0x12.
    if (lowered.find(kRooms[bit]) != std::string::npos) mask |= 1u << bit;
  }
  return mask != 0 ? mask : 0xFFFFFFFFu;
}

int boardSort(const void* a, const void* b) {
  // strcmp orders by byte, so "Zebra" comes before "apple", whereas lookups by name ignore case.
  return std::strcmp(Untagged(static_cast<const tag_BOARD*>(a)->name), Untagged(static_cast<const tag_BOARD*>(b)->name));
}

int pieceSort(const void* a, const void* b) {
  // Reads its arguments as piece set records, so it fits only a table sorted with that record
  // size.
  return std::strcmp(Untagged(static_cast<const tag_PIECE_SET*>(a)->name),
                     Untagged(static_cast<const tag_PIECE_SET*>(b)->name));
}
