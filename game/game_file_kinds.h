// File kinds of the open and save commands: by extension, Mac file type and
// content; the listing kinds of the program's file browsers; and the folder
// remembered for the next common file dialog.
#pragma once

#include <cstdint>
#include <string>

// File kind codes.
namespace filekind {
inline constexpr int kUnknown = 0;
inline constexpr int kSavedGame = 2;
inline constexpr int kText = 3;
inline constexpr int kPGN = 4;
inline constexpr int kTournament = 5;
inline constexpr int kPersonality = 7;
inline constexpr int kASCIIBoard = 9;
inline constexpr int kFEN = 10;
inline constexpr int kOpeningBook = 11;
inline constexpr int kLayout = 12;
inline constexpr int kGameDatabase = 14;
inline constexpr int kBitmap = 15;
inline constexpr int kProgram = 16;
}  // namespace filekind

// Listing kinds of GetDirFileType.
namespace listingkind {
inline constexpr int kNone = 0;  // missing, hidden, a "." folder, or an unreadable saved game
inline constexpr int kOther = 1;
// 4-9: a saved game of that version.
inline constexpr int kGameDatabase = 10;
inline constexpr int kBitmap = 11;
inline constexpr int kText = 12;
inline constexpr int kPGN = 13;
inline constexpr int kTutorial = 14;
inline constexpr int kPersonality = 15;
inline constexpr int kTournament = 16;
inline constexpr int kOpeningBook = 17;
inline constexpr int kFolder = 18;
inline constexpr int kLayout = 24;
inline constexpr int kProgram = 25;
}  // namespace listingkind

// The Mac file type of four characters, as a number.
constexpr std::uint32_t macFileType(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// kind when it is not 0; otherwise the file's kind by its extension (case
// ignored), then by its Mac file type; 0 when neither is known.
int GetGameFileType(int kind, const std::string& name);
// The kind, and for text the content: shorter than 4 characters stays
// text; two characters that are not white space and a third that is make
// an ASCII board; any other text is FEN.
int GetGameFileFormat(int kind, const std::string& name);
// The listing kind of an item (the game's name of it).
int GetDirFileType(const std::string& path);

void SetCommonFileDlgPath(const std::string& path);
const std::string& GetCommonFileDlgPath();
