// File kinds by extension, Mac file type and content.
#include "game_file_kinds.h"

#include <strings.h>

#include <cstring>

#include "game_files.h"

namespace {

// The kind answers GetGameFileType and the listing answers GetDirFileType. A listing of -1 means
// that savedGameListing must read it from the file.
struct ExtensionKind {
  const char* extension;
  int kind;
  int listing;
};

// In the order of testing.
constexpr ExtensionKind kExtensions[] = {
    {".QVG", filekind::kSavedGame, -1},
    {".qvgame", filekind::kSavedGame, -1},
    {".PGN", filekind::kPGN, listingkind::kPGN},
    {".TXT", filekind::kText, listingkind::kText},
    {".QVT", filekind::kTournament, listingkind::kTournament},
    {".OBK", filekind::kOpeningBook, listingkind::kOpeningBook},
    {".QVP", filekind::kPersonality, listingkind::kPersonality},
    {".LAY", filekind::kLayout, listingkind::kLayout},
    {".BMP", filekind::kBitmap, listingkind::kBitmap},
    {".DBG", filekind::kGameDatabase, listingkind::kGameDatabase},
    {".EXE", filekind::kProgram, listingkind::kProgram},
    {".TUT", filekind::kUnknown, listingkind::kTutorial},
};

// The same pair keyed by Mac file type, consulted only where the extension has not settled the
// answer.
struct TypeKind {
  std::uint32_t type;
  int kind;
  int listing;
};

constexpr TypeKind kMacTypes[] = {
    {macFileType("Cqvt"), filekind::kTournament, listingkind::kTournament},
    {macFileType("Cqvg"), filekind::kSavedGame, -1},
    {macFileType("BMPf"), filekind::kBitmap, listingkind::kBitmap},
    {macFileType("BMP "), filekind::kBitmap, listingkind::kBitmap},
    {macFileType("Cpgn"), filekind::kPGN, listingkind::kPGN},
    {macFileType("TEXT"), filekind::kText, listingkind::kText},
    {macFileType("Cobk"), filekind::kOpeningBook, listingkind::kOpeningBook},
};

// The extension of the name's leaf, with its dot; empty when none.
std::string extensionOf(const std::string& name) {
  // A dot in a folder name does not count: "/games.old/readme" has its last dot before the last
  // separator and gives an empty extension.
  const std::size_t leaf = name.find_last_of("\\/:");
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (leaf != std::string::npos && dot < leaf)) return {};
  return name.substr(dot);
}

const ExtensionKind* byExtension(const std::string& name) {
  const std::string extension = extensionOf(name);
  // Letter case is ignored, so ".pgn" finds ".PGN". An empty extension matches no entry.
  for (const ExtensionKind& entry : kExtensions)
    if (strcasecmp(entry.extension, extension.c_str()) == 0) return &entry;
  return nullptr;
}

const TypeKind* byMacType(std::uint32_t type) {
  // Type 0 stands for no type and never matches.
  for (const TypeKind& entry : kMacTypes)
    if (type != 0 && entry.type == type) return &entry;
  return nullptr;
}

// strchr also finds the terminator, so a zero byte counts as white space.
bool whiteSpace(char c) { return std::strchr(" \t\r\n", c) != nullptr; }

// A saved game lists as its version: byte 32 is 26 and byte 33 4 to 9.
int savedGameListing(const std::string& path) {
  // Files shorter than 34 bytes list as none. Otherwise the version byte itself is the listing: a
  // 7 at byte 33 gives 7.
  std::uint8_t start[34] = {};
  std::size_t got = 0;
  if (!gameReadFileStart(path, start, sizeof start, got) || got < sizeof start) return listingkind::kNone;
  return start[32] == 26 && start[33] >= 4 && start[33] <= 9 ? start[33] : listingkind::kNone;
}

std::string commonFileDlgPath;

}  // namespace

int GetGameFileType(int kind, const std::string& name) {
  // A kind the caller already knows is returned without looking at the file. ".TUT" has an unknown
  // kind, so such a name goes on to the Mac type.
  if (kind != filekind::kUnknown) return kind;
  if (const ExtensionKind* entry = byExtension(name); entry && entry->kind != filekind::kUnknown) return entry->kind;
  const TypeKind* entry = byMacType(gameFileFacts(name).macType);
  return entry ? entry->kind : filekind::kUnknown;
}

int GetGameFileFormat(int kind, const std::string& name) {
  const int type = GetGameFileType(kind, name);
  if (type != filekind::kText) return type;
  std::uint8_t start[4] = {};
  std::size_t got = 0;
  // Text that cannot be read or has under four bytes stays plain text.
  if (!gameReadFileStart(name, start, sizeof start, got) || got < 4) return filekind::kText;
  const char* text = reinterpret_cast<const char*>(start);
  // Two printed characters and then a blank, as in "BR BN", mean a board drawn in text; "rnbq" is
  // taken as FEN.
  if (!whiteSpace(text[0]) && !whiteSpace(text[1]) && whiteSpace(text[2])) return filekind::kASCIIBoard;
  return filekind::kFEN;
}

int GetDirFileType(const std::string& path) {
  const GameFileFacts facts = gameFileFacts(path);
  if (!facts.exists || facts.hidden) return listingkind::kNone;
  // Only the first character of the path as given is tested, so ".." lists as none.
  if (facts.folder) return !path.empty() && path[0] == '.' ? listingkind::kNone : listingkind::kFolder;
  // A known extension decides alone, and the Mac type is not asked, even when a saved game's
  // version proves unreadable.
  if (const ExtensionKind* entry = byExtension(path))
    return entry->listing >= 0 ? entry->listing : savedGameListing(path);
  if (const TypeKind* entry = byMacType(facts.macType))
    return entry->listing >= 0 ? entry->listing : savedGameListing(path);
  return listingkind::kOther;
}

// Keeps at most 259 bytes; a shorter path is kept whole.
void SetCommonFileDlgPath(const std::string& path) { commonFileDlgPath = path.substr(0, 259); }

// The reference is to the shared string, so a later SetCommonFileDlgPath changes what it shows.
const std::string& GetCommonFileDlgPath() { return commonFileDlgPath; }
