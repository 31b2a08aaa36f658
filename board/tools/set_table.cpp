/*
 * Turns the readable set table into records, and the records into little-endian bytes.
 * parseSetTable splits each line at its tabs into a map of fields, and the reader for the line's
 * kind fills one zeroed record from that map through small helpers that return false on bad input.
 * setTableItems then writes the records in the layout of their structs, copying text as it stands
 * and storing numbers word by word. A missing field mostly gives zeros or empty text rather than
 * an error, but boards and pieces must have a class.
 */
#include "set_table.h"

#include <cstring>
#include <map>
#include <sstream>

#include "game_text.h"
#include "stored_numbers.h"

namespace {

using Fields = std::map<std::string, std::string>;

// Empty parts in the middle are kept, but nothing follows a final separator: "a,,b" gives three
// parts, "a,b," gives two and an empty text gives none. The callers' count checks rest on this.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// N includes the closing zero, so a field of 16 bytes takes at most 15 characters. Longer text is
// refused, not cut. The rest is zeroed because the whole field is later written out byte for byte.
template <std::size_t N>
bool Put(char (&field)[N], const std::string& text) {
  if (text.size() >= N) return false;
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
  return true;
}

// A missing key succeeds with count zeros, so after true the caller can index out up to count. A
// key that is present must have exactly count numbers, and an empty value therefore fails.
bool Numbers(const Fields& fields, const char* key, std::size_t count, std::vector<std::int32_t>& out) {
  out.assign(count, 0);
  const auto found = fields.find(key);
  if (found == fields.end()) return true;
  const std::vector<std::string> parts = Split(found->second, ',');
  if (parts.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = static_cast<std::int32_t>(std::strtol(parts[i].c_str(), &end, 10));
    // The first test catches a part without digits, the second one with something after them, such
    // as "12x".
    if (end == parts[i].c_str() || *end != '\0') return false;
  }
  return true;
}

std::string Field(const Fields& fields, const char* key) {
  const auto found = fields.find(key);
  return found != fields.end() ? found->second : "";
}

// The empty name in kBits lets size and category be left out as 0. kClasses has no such entry, so
// a missing class fails. A small, classic 2D set gets 2 in its low bits, a small, classic 3D set
// gets 4.
bool Flags(const Fields& fields, std::uint32_t& flags) {
  static const std::map<std::string, std::uint32_t> kClasses = {{"2D", setclass::k2D}, {"fixed", setclass::kFixed},
                                                                {"3D", setclass::k3D}};
  static const std::map<std::string, std::uint32_t> kBits = {{"large", 4}, {"small", 2}, {"micro", 1},  {"classic", 4},
                                                             {"flat", 2},  {"fancy", 1}, {"", 0}};
  const auto kind = kClasses.find(Field(fields, "class"));
  const auto size = kBits.find(Field(fields, "size"));
  const auto category = kBits.find(Field(fields, "category"));
  if (kind == kClasses.end() || size == kBits.end() || category == kBits.end()) return false;
  // Size and category share the low bits: a 2D set keeps its size (the
  // chess-set dialog groups 2D boards by size), the others their category
  // (3D and "fixed" sets are grouped by category). Both together would
  // list a small board among the large ones.
  flags = kind->second << 16 | (kind->second == setclass::k2D ? size->second : category->second);
  return true;
}

// All bits set means every room here, but from parse_Rooms the same value counts as a failure.
// That is why "all" and a missing field are handled before it is called.
bool Rooms(const Fields& fields, std::uint32_t& rooms) {
  const std::string value = Field(fields, "rooms");
  if (value.empty() || value == "all") {
    rooms = 0xFFFFFFFFu;
    return true;
  }
  rooms = parse_Rooms(value.c_str());
  return rooms != 0xFFFFFFFFu;
}

// Unlike Numbers, an empty value is accepted like a missing one and gives count empty names. A
// single name can be left empty between commas, as in "a,,c,d".
bool Names(const Fields& fields, const char* key, std::size_t count, std::vector<std::string>& out) {
  out.assign(count, "");
  const std::string value = Field(fields, key);
  if (value.empty()) return true;
  out = Split(value, ',');
  return out.size() == count;
}

// The chain stops at the first bad field, and the vectors are indexed only after all of it has
// succeeded, when each has its full count. A failure can leave the record partly filled.
bool Board(const Fields& fields, tag_BOARD& board) {
  std::vector<std::int32_t> view, centre, square, highlight, offsets, light;
  std::vector<std::string> coordinates, lights;
  if (!Put(board.name, Field(fields, "name")) || !Put(board.mainItem, Field(fields, "main")) ||
      !Put(board.preview, Field(fields, "preview")) || !Flags(fields, board.flags) || !Rooms(fields, board.rooms) ||
      !Numbers(fields, "view", 3, view) || !Numbers(fields, "centre", 2, centre) ||
      !Numbers(fields, "square", 1, square) || !Numbers(fields, "highlight", 2, highlight) ||
      !Numbers(fields, "coordinate_offsets", 4, offsets) || !Numbers(fields, "light_offset", 2, light) ||
      !Names(fields, "coordinates", 4, coordinates) || !Names(fields, "lights", 4, lights) ||
      !Put(board.preferredPieces, Field(fields, "pieces")))
    return false;
  board.rotation = view[0];
  board.tilt = view[1];
  board.distance = view[2];
  board.centreX = centre[0];
  board.centreY = centre[1];
  board.boardSize = square[0];
  board.highlightLight = static_cast<std::uint32_t>(highlight[0]);
  board.highlightDark = static_cast<std::uint32_t>(highlight[1]);
  board.coordinateOffset[0] = {offsets[0], offsets[1]};
  board.coordinateOffset[1] = {offsets[2], offsets[3]};
  board.turnLightOffset = {light[0], light[1]};
  for (int i = 0; i < 4; ++i) {
    if (!Put(board.coordinates[i], coordinates[i]) || !Put(board.turnLights[i], lights[i])) return false;
  }
  return true;
}

bool Pieces(const Fields& fields, tag_PIECE_SET& pieces) {
  std::vector<std::int32_t> cell, cursor, perspective;
  if (!Put(pieces.name, Field(fields, "name")) || !Put(pieces.mainItem, Field(fields, "main")) ||
      !Put(pieces.preview, Field(fields, "preview")) || !Flags(fields, pieces.flags) || !Rooms(fields, pieces.rooms) ||
      !Numbers(fields, "cell", 2, cell) || !Numbers(fields, "cursor", 1, cursor) ||
      !Numbers(fields, "perspective", 1, perspective) || !Put(pieces.preferredBoard, Field(fields, "board")) ||
      !Put(pieces.soundSet, Field(fields, "sounds")))
    return false;
  pieces.cellWidth = static_cast<std::uint32_t>(cell[0]);
  pieces.cellHeight = static_cast<std::uint32_t>(cell[1]);
  pieces.handCursor = static_cast<std::uint32_t>(cursor[0]);
  // Only a perspective of exactly 1 selects kind 1; a missing field or another number gives 0.
  pieces.pictureKind = perspective[0] == 1 ? 1 : 0;
  return true;
}

bool Sounds(const Fields& fields, tag_SOUNDSET& sounds) {
  std::vector<std::string> names;
  if (!Put(sounds.name, Field(fields, "name")) || !Names(fields, "sounds", kSetSoundCount, names)) return false;
  for (int i = 0; i < kSetSoundCount; ++i) {
    if (!Put(sounds.sounds[i], names[i])) return false;
  }
  return true;
}

// Writes the low byte first whatever the byte order of the machine running the tool.
void Store(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  storeLittle32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

// The size may reach past one field into the text fields that follow it, so a run of neighbouring
// names goes out in one call.
void StoreText(std::vector<std::uint8_t>& out, const char* field, std::size_t size) {
  out.insert(out.end(), field, field + size);
}

// Covers the bytes from "from" up to but not including "to", in steps of four, so the distance
// must be a multiple of 4. The copy through memcpy reads the record's bytes without breaking the
// aliasing rules.
template <class Record>
void StoreWords(std::vector<std::uint8_t>& out, const Record& record, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; at += 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + at, 4);
    Store(out, value);
  }
}

}  // namespace

// Stops at the first bad line. The table may by then hold records of earlier lines and of the bad
// one, so use it only after true.
bool parseSetTable(const std::string& text, SetTable& table, std::string& error) {
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line in an
  // editor.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The table is UTF-8; the set names in the records are the game's 8-bit text.
    std::string text;
    if (!gameTextFromUtf8(line, text)) {
      error = "line " + std::to_string(number) + " is not UTF-8 or holds a character the game cannot show: " + line;
      return false;
    }
    const std::vector<std::string> parts = Split(text, '\t');
    Fields fields;
    bool understood = !parts.empty();
    for (std::size_t i = 1; i < parts.size() && understood; ++i) {
      const std::size_t equals = parts[i].find('=');
      // The first "=" divides key from value, so a value may contain more of them. emplace reports
      // false for a key already present, which makes a repeated field an error.
      understood = equals != std::string::npos && fields.emplace(parts[i].substr(0, equals), parts[i].substr(equals + 1)).second;
    }
    if (understood && parts[0] == "board") {
      tag_BOARD board{};
      understood = Board(fields, board);
      table.boards.push_back(board);
    } else if (understood && parts[0] == "pieces") {
      tag_PIECE_SET pieces{};
      understood = Pieces(fields, pieces);
      table.pieces.push_back(pieces);
    } else if (understood && parts[0] == "sounds") {
      tag_SOUNDSET sounds{};
      understood = Sounds(fields, sounds);
      table.sounds.push_back(sounds);
    } else {
      understood = false;
    }
    if (!understood) {
      error = "line " + std::to_string(number) + " is not understood: " + line;
      return false;
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> setTableItems(const SetTable& table) {
  std::vector<std::uint8_t> header, boards, pieces, sounds;
  Store(header, static_cast<std::uint32_t>(table.boards.size()));
  Store(header, static_cast<std::uint32_t>(table.pieces.size()));
  Store(header, static_cast<std::uint32_t>(table.sounds.size()));
  header.resize(kStoredChessSetHeaderSize, 0);
  for (const tag_BOARD& board : table.boards) {
    // These calls follow the member order of tag_BOARD, each starting where the one before ended,
    // with name at the start of the record. A member added or moved there needs the same change
    // here, and text must not go through StoreWords, which would reverse it in fours on a
    // big-endian machine.
    StoreText(boards, board.name, offsetof(tag_BOARD, flags));
    StoreWords(boards, board, offsetof(tag_BOARD, flags), offsetof(tag_BOARD, coordinates));
    StoreText(boards, board.coordinates[0], offsetof(tag_BOARD, coordinateOffset) - offsetof(tag_BOARD, coordinates));
    StoreWords(boards, board, offsetof(tag_BOARD, coordinateOffset), offsetof(tag_BOARD, notRead3));
    StoreText(boards, reinterpret_cast<const char*>(board.notRead3), sizeof board.notRead3);
    StoreWords(boards, board, offsetof(tag_BOARD, notRead4), sizeof(tag_BOARD));
  }
  for (const tag_PIECE_SET& set : table.pieces) {
    StoreText(pieces, set.name, offsetof(tag_PIECE_SET, userSet));
    StoreWords(pieces, set, offsetof(tag_PIECE_SET, userSet), offsetof(tag_PIECE_SET, preferredBoard));
    StoreText(pieces, set.preferredBoard, offsetof(tag_PIECE_SET, rooms) - offsetof(tag_PIECE_SET, preferredBoard));
    StoreWords(pieces, set, offsetof(tag_PIECE_SET, rooms), sizeof(tag_PIECE_SET));
  }
  // A sound record is written as one run of text, which holds only while it has no number fields.
  for (const tag_SOUNDSET& set : table.sounds) StoreText(sounds, set.name, sizeof set);
  return {{"ChessSetHeader.bin", header}, {"BoardData.bin", boards}, {"PieceData.bin", pieces}, {"SoundData.bin", sounds}};
}

// The high half of flags is the class word and the low half the size or category bits: 0x20004 is
// printed as 2 and 4.
std::string setListLine(const char* kind, int index, std::uint32_t flags, std::uint32_t rooms, const char* name) {
  return std::string(kind) + "\t" + std::to_string(index) + "\t" + std::to_string(flags >> 16) + "\t" +
         std::to_string(flags & 0xFFFF) + "\t" + std::to_string(rooms) + "\t" + utf8OfGameText(name);
}
