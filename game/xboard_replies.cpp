// Reading the engine's lines: moves, thinking lines and statistics lines,
// each word and the rest of a line read into bounded buffers (cut where
// longer), word boundaries kept.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "engine_link_strings.h"
#include "xboard_internal.h"

namespace {

constexpr char kBell = '\a';

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Copies text into a buffer of N bytes, cut to N - 1 and NUL-terminated.
template <std::size_t N>
void CopyCut(char (&buffer)[N], std::string_view text) {
  const std::size_t kept = std::min(text.size(), N - 1);
  std::memcpy(buffer, text.data(), kept);
  buffer[kept] = '\0';
}

// Reads a line field by field as the scanf conversions %s, %d, %u and
// %[^\n] would, with values saturated instead of overflowing.
class LineReader {
 public:
  explicit LineReader(const char* text) : at_(text) {}

  // A word ("%s"): the run of non-blank characters after the blanks.
  bool Word(std::string_view& word) {
    SkipBlanks();
    const char* start = at_;
    while (*at_ != '\0' && !IsBlank(*at_)) ++at_;
    word = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return !word.empty();
  }

  bool Signed(std::int32_t& value) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!Number(negative, magnitude, std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1)) return false;
    if (negative) {
      value = static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    } else {
      value = static_cast<std::int32_t>(std::min<std::uint64_t>(magnitude, std::numeric_limits<std::int32_t>::max()));
    }
    return true;
  }

  // "%u" takes a sign too: a negative count wraps, as it does there.
  bool Unsigned(std::uint32_t& value) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!Number(negative, magnitude, std::numeric_limits<std::uint32_t>::max())) return false;
    value = negative ? 0u - static_cast<std::uint32_t>(magnitude) : static_cast<std::uint32_t>(magnitude);
    return true;
  }

  // " %[^\n]": the rest of the line after the blanks, at least one character.
  bool Rest(std::string_view& rest) {
    SkipBlanks();
    const char* start = at_;
    while (*at_ != '\0' && *at_ != '\n') ++at_;
    rest = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return !rest.empty();
  }

  // " %[0-9.:]": a run of digits, dots and colons.
  bool PlyToken(std::string_view& token) {
    SkipBlanks();
    const char* start = at_;
    while (IsDigit(*at_) || *at_ == '.' || *at_ == ':') ++at_;
    token = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return !token.empty();
  }

  // The literal text after the blanks.
  bool Literal(std::string_view text) {
    SkipBlanks();
    if (std::string_view(at_).substr(0, text.size()) != text) return false;
    at_ += text.size();
    return true;
  }

 private:
  void SkipBlanks() {
    while (*at_ != '\0' && IsBlank(*at_)) ++at_;
  }

  // Blanks, an optional sign and at least one digit; the magnitude stops
  // growing at `limit`.
  bool Number(bool& negative, std::uint64_t& magnitude, std::uint64_t limit) {
    SkipBlanks();
    const char* start = at_;
    negative = *at_ == '-';
    if (*at_ == '-' || *at_ == '+') ++at_;
    if (!IsDigit(*at_)) {
      at_ = start;
      return false;
    }
    magnitude = 0;
    for (; IsDigit(*at_); ++at_) magnitude = std::min(magnitude * 10 + static_cast<std::uint64_t>(*at_ - '0'), limit);
    return true;
  }

  const char* at_;
};

// The move text of a move line: the third word after "..." ("1. ... e7e5")
// or the second after "move" (any case); empty for other lines.
std::string_view MoveText(const char* line) {
  LineReader reader(line);
  std::string_view first, second, third;
  const bool two = reader.Word(first) && reader.Word(second);
  if (two && reader.Word(third) && EqualsIgnoringCase(second, "...")) return third;
  if (two && EqualsIgnoringCase(first, "move")) return second;
  return {};
}

// " %d %d %d %u %[^\n]", or the same with a first word of digits, dots and
// colons (the integer ply then holds its leading digits).
bool ReadThinking(const char* line, WB_THINKING& thinking) {
  LineReader plain(line);
  std::string_view variation;
  const bool hasPly = plain.Signed(thinking.ply);
  if (hasPly && plain.Signed(thinking.score) && plain.Signed(thinking.time) && plain.Unsigned(thinking.nodes) &&
      plain.Rest(variation)) {
    CopyCut(thinking.variation, variation);
    return true;
  }
  if (!hasPly) thinking.ply = 0;
  LineReader dotted(line);
  std::string_view plyText;
  if (dotted.PlyToken(plyText) && dotted.Signed(thinking.score) && dotted.Signed(thinking.time) &&
      dotted.Unsigned(thinking.nodes) && dotted.Rest(variation)) {
    CopyCut(thinking.plyText, plyText);
    CopyCut(thinking.variation, variation);
    return true;
  }
  return false;
}

// " stat01: %d %u %d %d %d" and, when there is more, the current move.
bool ReadStat(const char* line, WB_STAT& stat) {
  LineReader reader(line);
  if (!(reader.Literal("stat01:") && reader.Signed(stat.time) && reader.Unsigned(stat.nodes) &&
        reader.Signed(stat.ply) && reader.Signed(stat.movesLeft) && reader.Signed(stat.totalMoves))) {
    return false;
  }
  std::string_view move;
  if (reader.Rest(move)) CopyCut(stat.currentMove, move);
  return true;
}

// Reads a move line with the coordinate reader, then the driver's parser;
// whether either read it.
bool ReadMove(const WB_ENGINE& engine, std::string_view text, WB_MOVE& move) {
  char word[kWbWordSize];
  CopyCut(word, text);
  const int white = engine.identity.side == kWbSideWhite ? 1 : 0;
  if (wbStringToMove(&move, word, white) != nullptr) return true;
  return engine.parser != nullptr && engine.parser(&move, word, white) != 0;
}

// "-> " and the line without its line end, cut to leave room for the note
// and the final line feed within the log line's size.
void LogReceived(const WB_ENGINE& engine, std::string_view line, const char* note) {
  constexpr std::string_view kPrefix = "-> ";
  std::string_view kept = line.substr(0, line.find_first_of("\r\n"));
  const std::size_t room = kWbLogLineSize - 1 - kPrefix.size() - std::strlen(note) - 1;
  kept = kept.substr(0, room);
  std::string log(kPrefix);
  log.append(kept).append(note).push_back('\n');
  wbLog(&engine, log.c_str());
}

}  // namespace

char* wbMoveToString(char* buffer, const WB_MOVE* move) {
  if (buffer == nullptr || move == nullptr) return nullptr;
  static constexpr char kPromotionLetters[] = "qrbn";
  char* end = buffer;
  for (const std::int32_t square : {move->fromFile, move->fromRank, move->toFile, move->toRank}) {
    *end++ = static_cast<char>(square);
  }
  if (move->promotion >= 1 && move->promotion <= 4) *end++ = kPromotionLetters[move->promotion - 1];
  *end = '\0';
  return buffer;
}

WB_MOVE* wbStringToMove(WB_MOVE* move, const char* text, int white) {
  if (move == nullptr || text == nullptr) return nullptr;
  *move = WB_MOVE{};
  const std::string_view word(text);
  const std::int32_t homeRank = white != 0 ? '1' : '8';
  if (EqualsIgnoringCase(word, "o-o") || word == "0-0") {
    *move = WB_MOVE{'e', homeRank, 'g', homeRank, 0};
    return move;
  }
  if (EqualsIgnoringCase(word, "o-o-o") || word == "0-0-0") {
    *move = WB_MOVE{'e', homeRank, 'c', homeRank, 0};
    return move;
  }
  // Past the end every character reads as the terminator.
  std::size_t at = 0;
  const auto next = [&]() { return at < word.size() ? word[at++] : '\0'; };
  const auto peek = [&]() { return at < word.size() ? word[at] : '\0'; };
  move->fromFile = Lower(next());
  move->fromRank = next();
  if (peek() == 'x' || peek() == 'X' || peek() == '-') ++at;
  move->toFile = Lower(next());
  move->toRank = next();
  if (peek() == '=' || peek() == '/' || peek() == '\\' || peek() == '(') ++at;
  static constexpr std::string_view kPromotionLetters = "qrbn";
  const std::size_t promotion = kPromotionLetters.find(Lower(peek()));
  move->promotion = promotion != std::string_view::npos ? static_cast<std::int32_t>(promotion) + 1 : 0;
  const auto onBoard = [](std::int32_t file, std::int32_t rank) {
    return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8';
  };
  return onBoard(move->fromFile, move->fromRank) && onBoard(move->toFile, move->toRank) ? move : nullptr;
}

void wbHandleMessage(const char* line, void* context) {
  auto* engine = static_cast<WB_ENGINE*>(context);
  if (engine == nullptr || engine->callback == nullptr || line == nullptr) return;
  while (*line == kBell) ++line;
  engine->identity.lineArrival = pipeLineArrival(engine->pipe);
  const WB_ENGINEID* identity = &engine->identity;
  const char* note = "";
  std::string unreadable;
  WB_MOVE move{};
  WB_THINKING thinking{};
  WB_STAT stat{};
  if (const std::string_view text = MoveText(line); !text.empty()) {
    if (ReadMove(*engine, text, move)) {
      engine->callback(identity, &move, nullptr, nullptr, line, 0);
    } else {
      unreadable = std::string(" <- ") + engineLinkString(kStringUnreadableMove);
      note = unreadable.c_str();
    }
  } else if (ReadThinking(line, thinking)) {
    engine->callback(identity, nullptr, &thinking, nullptr, line, 0);
  } else if (ReadStat(line, stat)) {
    engine->callback(identity, nullptr, nullptr, &stat, line, 0);
  } else {
    engine->callback(identity, nullptr, nullptr, nullptr, line, 0);
  }
  LogReceived(*engine, line, note);
}
