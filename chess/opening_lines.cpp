// The table of named opening lines.
#include "opening_lines.h"

#include <map>

#include "chess_rules.h"
#include "move_notation.h"

namespace {

// Turns the tab-separated table into checked OpeningLine values, one row at a time. The table is
// cut into rows and each row into columns, which are checked in a fixed order: column count, code,
// names, moves, weights. Moves are replayed on a board from the initial position, so each word is
// matched against the legal moves of the position that the words before it reach. The first fault
// ends the reading, with an error that starts with the row's label. The code selection stands
// apart from the table and shares only the check of a single code with it.
constexpr int kColumnsWithoutComment = 7;
constexpr int kColumnsWithComment = 8;
constexpr int kHighestWeightClass = 3;

// Empty parts are kept, because readRow tells columns by their position: "a\t\tb" gives three
// parts with an empty one in the middle, and an empty text gives one empty part. The parts are
// views into text, so text has to outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  // Two spaces in a row make an empty part in split; dropping it lets moves stand any number of
  // spaces apart.
  for (std::string_view part : split(text, ' '))
    if (!part.empty()) found.push_back(part);
  return found;
}

std::string coordinateText(const CHESSMOVE& move) {
  char from[3], to[3];
  eSquareName(move.from, from);
  eSquareName(move.to, to);
  std::string text = std::string(from) + to;
  // The kind bits index the string directly, so kind 1 adds "q" and kind 4 adds "n".
  if (move.flags & moveflags::kPromotion) text += "?qrbn"[move.flags & moveflags::kPromotionKindMask];
  return text;
}

// Plays the moves of the row; false, with error, at the first that is not
// legal.
bool readMoves(std::string_view text, OpeningLine& line, std::string& error) {
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  for (std::string_view word : words(text)) {
    CHESSMOVE move;
    if (!findCoordinateMove(board, side, word, move)) {
      // line.moves holds the words accepted so far, so a fault in the fifth word is reported as
      // "after 4 moves".
      error = line.label() + ": " + std::string(word) + " is not a legal move after " +
              std::to_string(line.moves.size()) + " moves";
      return false;
    }
    // The move is played before the side changes, so that the next word is looked up for the other
    // side in the position this one leaves.
    eMakeMove(move, board);
    line.moves.push_back(move);
    side ^= board88::kColourMask;
  }
  if (line.moves.empty()) error = line.label() + ": no moves";
  return !line.moves.empty();
}

// Needs line.moves already filled, since the number of digits is checked against it.
bool readWeights(std::string_view text, OpeningLine& line, std::string& error) {
  for (char digit : text) {
    if (digit < '0' || digit > '0' + kHighestWeightClass) {
      error = line.label() + ": the weights are classes 0 to 3, one digit a move";
      return false;
    }
    line.weights.push_back(digit - '0');
  }
  if (line.weights.size() == line.moves.size()) return true;
  error = line.label() + ": " + std::to_string(line.weights.size()) + " weights for " +
          std::to_string(line.moves.size()) + " moves";
  return false;
}

bool readRow(std::string_view text, int row, OpeningLine& line, std::string& error) {
  const std::vector<std::string_view> columns = split(text, '\t');
  line.row = row;
  // The code and the name are stored before the column count is checked, so that label() can name
  // even a row with too few columns.
  if (!columns.empty()) line.code = columns[0];
  if (columns.size() > 1) line.name = columns[1];
  if (columns.size() != kColumnsWithoutComment && columns.size() != kColumnsWithComment) {
    error = line.label() + ": " + std::to_string(columns.size()) + " columns, 7 or 8 expected";
    return false;
  }
  if (!isOpeningCode(line.code)) {
    error = line.label() + ": \"" + line.code + "\" is not an opening code (A00 to E99)";
    return false;
  }
  line.variation = columns[2];
  line.englishName = columns[3];
  line.englishVariation = columns[4];
  // Only the two names are required; an empty variation is accepted, and fullName then gives the
  // name alone.
  if (line.name.empty() || line.englishName.empty()) {
    error = line.label() + ": the line needs its French and its English name";
    return false;
  }
  if (columns.size() == kColumnsWithComment) line.comment = columns[7];
  // The order matters: readWeights compares its count with the moves that readMoves has stored,
  // and it does not run when a move was refused.
  return readMoves(columns[5], line, error) && readWeights(columns[6], line, error);
}

}  // namespace

std::string OpeningLine::fullName(bool english) const {
  const std::string& first = english ? englishName : name;
  const std::string& second = english ? englishVariation : variation;
  return second.empty() ? first : first + ", " + second;
}

std::string OpeningLine::label() const {
  return "line " + std::to_string(row) + " (" + code + (name.empty() ? "" : " " + name) + ")";
}

bool readOpeningLines(std::string_view table, std::vector<OpeningLine>& lines, std::string& error) {
  // After a failure, lines still holds the rows accepted before the faulty one.
  lines.clear();
  std::map<std::string, int> rowOfMoves;
  int row = 0;
  for (std::string_view text : split(table, '\n')) {
    // Counted before blank and "#" rows are skipped, so the number in an error is the real line
    // number in the table.
    ++row;
    // The table is split at LF alone, so a CR LF file leaves a CR here that would otherwise end up
    // in the last column.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty() || text.front() == '#') continue;
    OpeningLine line;
    if (!readRow(text, row, line, error)) return false;
    std::string key;
    // The whole move sequence is the key: a line that merely continues another one has a different
    // key and is accepted.
    for (const CHESSMOVE& move : line.moves) key += coordinateText(move) + " ";
    // emplace does not replace an existing entry, so at->second is still the earlier row when the
    // moves are a duplicate.
    const auto [at, added] = rowOfMoves.emplace(key, row);
    if (!added) {
      error = line.label() + ": the same moves as line " + std::to_string(at->second);
      return false;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

bool findCoordinateMove(const Board88Type& board, std::uint8_t side, std::string_view text, CHESSMOVE& move) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
  for (int i = 0; i < count; ++i) {
    const std::string coordinates = coordinateText(list[i]);
    // A promotion without its letter means the queen: "e7e8" equals the first four characters of
    // "e7e8q", while the other three pieces match only with their letter.
    const bool queening = (list[i].flags & moveflags::kPromotion) != 0 && coordinates.back() == 'q';
    if (text == coordinates || (queening && text == std::string_view(coordinates).substr(0, 4))) {
      move = list[i];
      return true;
    }
  }
  return false;
}

bool isOpeningCode(std::string_view text) {
  return text.size() == 3 && text[0] >= 'A' && text[0] <= 'E' && text[1] >= '0' && text[1] <= '9' &&
         text[2] >= '0' && text[2] <= '9';
}

bool OpeningCodeSelection::parse(std::string_view text, std::string& error) {
  ranges_.clear();
  // An empty range list is how "every code" is stored, and contains() relies on it.
  if (text.empty() || text == "*") return true;
  for (std::string_view part : split(text, ',')) {
    const std::size_t dash = part.find('-');
    const std::string_view first = part.substr(0, dash);
    // Without a dash, first is the whole part, and a single code becomes a range from itself to
    // itself.
    const std::string_view last = dash == std::string_view::npos ? first : part.substr(dash + 1);
    // Codes have one shape, a letter and two digits, so comparing them as text puts them in order.
    // "C99-C60" is refused as reversed, and "A10-A20-A30" because "A20-A30" is no code.
    if (!isOpeningCode(first) || !isOpeningCode(last) || last < first) {
      error = "\"" + std::string(part) + "\" is neither an opening code nor a range of them (C60, C60-C99)";
      // A failed parse also leaves the list empty, which contains() takes for every code, so
      // callers must look at the result first.
      ranges_.clear();
      return false;
    }
    ranges_.push_back({std::string(first), std::string(last)});
  }
  return true;
}

bool OpeningCodeSelection::contains(std::string_view code) const {
  if (ranges_.empty()) return true;
  // Both ends belong to the range: "C60-C99" takes in C60 and C99.
  for (const Range& range : ranges_)
    if (code >= range.first && code <= range.last) return true;
  return false;
}
