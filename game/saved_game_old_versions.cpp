// Saved games of versions 4 to 6: a fixed header of text fields, then the
// start position, the moves in a packed form and their comments.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "chess_font_diagrams.h"
#include "chess_rules.h"
#include "game_info.h"
#include "game_moves.h"
#include "game_services.h"
#include "saved_game.h"
#include "saved_game_image.h"
#include "stored_numbers.h"

namespace savedgame {

namespace {

constexpr int kAbsent = -1;

// Where a version keeps its header fields (kAbsent: not stored, or not
// read).
struct HeaderLayout {
  int title;
  int whiteName;
  int whiteType;
  int blackName;
  int blackType;
  int site;
  int event;
  int date;
  int scoring;
  int round;
  int result;
  int whiteClock;
  int blackClock;
  int bodyStart;
};

constexpr HeaderLayout kVersion4{34, 114, 146, 147, 179, 180, 230, 280, 300, kAbsent, 380, kAbsent, kAbsent, 382};
constexpr HeaderLayout kVersion5{kAbsent, 34, 66, 67, kAbsent, 100, 150, 200, 220, kAbsent, 300, kAbsent, kAbsent, 302};
constexpr HeaderLayout kVersion6{kAbsent, 34, 66, 67, 99, 100, 150, 200, 220, 300, 312, 316, 352, 388};

const HeaderLayout& layoutOf(std::uint8_t version) {
  return version == 4 ? kVersion4 : version == 5 ? kVersion5 : kVersion6;
}

// Side argument of the information block's player setters for Black.
constexpr int kInfoBlack = 0;

// Widths of the stored text fields.
constexpr std::size_t kTitleWidth = 80;
constexpr std::size_t kNameWidth = 32;
constexpr std::size_t kSiteWidth = 50;
constexpr std::size_t kEventWidth = 50;
constexpr std::size_t kDateWidth = 20;
constexpr std::size_t kScoringWidth = 79;
constexpr std::size_t kRoundWidth = 12;

constexpr std::uint32_t kVersion4And5Flags = 0x20000100;
constexpr std::uint32_t kVersion6Flags = 0x100;

// The start position byte of the body.
constexpr std::uint8_t kStandardStart = 255;

// Comments of versions 4 and 5 hold at most this many characters; the rest
// of a longer one is skipped.
constexpr std::size_t kOldCommentLimit = 8191;

// The comment blocks of version 6, in stored order, with the annotation
// each fills.
struct CommentBlock {
  char tag[5];
  int annotation;
};
constexpr CommentBlock kCommentBlocks[] = {{"USER", 0}, {"ANAL", 2}, {"AUTO", 1}, {"HIDE", 3}};

// A fixed-width text field, ended at its first NUL or at its width.
std::string fieldText(const std::uint8_t* header, int offset, std::size_t width) {
  const auto* text = reinterpret_cast<const char*>(header + offset);
  return std::string(text, strnlen(text, width));
}

auto storedType(const std::uint8_t* header, int offset) { return static_cast<std::int8_t>(header[offset]); }

// Versions 5 and 6 keep a stored kind below 2; anything else is a human.
std::int32_t knownType(std::int8_t stored) { return stored < 2 ? stored : kPlayerHuman; }

std::int32_t resultOf(char first) {
  switch (first) {
    case '1': return kResultWhiteWon;
    case '2': return kResultBlackWon;
    case '0': return kResultDraw;
    default: return kResultNone;
  }
}

// A version-6 clock (nine words) into a player's clock fields: the kind,
// then the words that kind keeps its time and moves in.
void takeClock(const std::uint8_t* stored, tag_PLAYER& player) {
  const auto word = [stored](int i) { return loadLittle32(stored + 4 * i); };
  const std::uint32_t kind = word(0);
  player.clockType = kind;
  switch (kind) {
    case 0:
    case 1:
      player.clockTime = word(2);
      player.clockMoves = word(1);
      break;
    case 2: player.clockTime = word(3); break;
    case 3:
    case 4: player.clockTime = word(2); break;
    case 5:
      player.clockTime = word(5);
      player.clockMoves = word(8);
      break;
    case 6: player.clockTime = word(6); break;
    case 9: player.clockTime = word(7); break;
    default: break;
  }
}

void readPlayerFields(const std::uint8_t* header, const HeaderLayout& layout, std::uint8_t version, tag_GAME& game) {
  setGameInfoPlayerName(&game, kInfoWhite, fieldText(header, layout.whiteName, kNameWidth).c_str());
  const std::int8_t whiteType = storedType(header, layout.whiteType);
  game.white.type = version == 4 ? whiteType : knownType(whiteType);
  game.white.role = kRoleWhite;
  setGameInfoPlayerName(&game, kInfoBlack, fieldText(header, layout.blackName, kNameWidth).c_str());
  if (layout.blackType == kAbsent) game.black.type = kPlayerHuman;
  else if (version == 4) game.black.type = storedType(header, layout.blackType);
  else game.black.type = knownType(storedType(header, layout.blackType));
  game.black.role = kRoleBlack;
}

// The header into the game's information block and players.
void readHeader(const std::uint8_t* header, std::uint8_t version, tag_GAME& game) {
  const HeaderLayout& layout = layoutOf(version);
  gameInfoAnnotationFree(&game);
  gameInfoInit(&game);
  if (layout.title != kAbsent) setGameInfoTitle(&game, fieldText(header, layout.title, kTitleWidth).c_str());
  readPlayerFields(header, layout, version, game);
  setGameInfoPlace(&game, fieldText(header, layout.site, kSiteWidth).c_str());
  setGameInfoEvent(&game, fieldText(header, layout.event, kEventWidth).c_str());
  setGameInfoDate(&game, fieldText(header, layout.date, kDateWidth).c_str());
  setGameInfoScoring(&game, fieldText(header, layout.scoring, kScoringWidth).c_str());
  if (layout.round != kAbsent) setGameInfoRound(&game, fieldText(header, layout.round, kRoundWidth).c_str());
  game.flags = version == 6 ? kVersion6Flags : kVersion4And5Flags;
  game.result = resultOf(static_cast<char>(header[layout.result]));
  if (layout.whiteClock != kAbsent) {
    takeClock(header + layout.whiteClock, game.white);
    takeClock(header + layout.blackClock, game.black);
  }
}

// The file's name without its folders: cut before ".QVG" (in any case)
// where it holds it, otherwise in capitals; the title setter cuts it to its
// field.
std::string titleFromFileName(const char* fileName) {
  std::string title = fileName;
  title.erase(0, title.find_last_of('\\') + 1);
  std::string upper = title;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::size_t extension = upper.find(".QVG");
  return extension != std::string::npos ? title.substr(0, extension) : upper;
}

// The brace groups of a comment: the text without them, or only them
// (braces included). True when the text holds at least one.
bool splitEmbeddedCommands(const char* text, std::string& outside, std::string& commands) {
  int depth = 0;
  bool found = false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '{') {
      ++depth;
      found = true;
    }
    (depth > 0 ? commands : outside) += *c;
    if (*c == '}' && depth > 0) --depth;
  }
  return found;
}

// Reads the game and its moves.
class OldGameReader {
 public:
  OldGameReader(ImageReader& reader, tag_GAME& game, std::uint8_t version)
      : reader_(reader), game_(game), version_(version) {}

  int readBody() {
    const bool hasComment = reader_.u8() == 1;
    if (!readStartPosition()) return -1;
    const auto count = static_cast<std::int16_t>(reader_.u16());
    const auto index = static_cast<std::int16_t>(reader_.u16());
    if (hasComment) readGameComment();
    if (count >= 0) {
      for (int i = 0; i < count && !reader_.failed(); ++i) addPackedMove();
    } else {
      readMoveStream();
    }
    return reader_.failed() ? -1 : index;
  }

 private:
  bool readStartPosition() {
    gameBoardInit(&game_.board);
    gameBoardInit(&game_.startBoard);
    const std::uint8_t position = reader_.u8();
    if (position == kStandardStart) {
      game_.side = game_.startSide = board88::kWhite;
      game_.firstMoveNumber = 1;
      return !reader_.failed();
    }
    if (position != board88::kWhite && position != board88::kBlack) return fail();
    game_.side = game_.startSide = position;
    const std::uint8_t* squares = reader_.take(64);
    if (squares == nullptr) return false;
    for (int i = 0; i < 64; ++i) game_.startBoard[board88::squareAt(i / 8, i % 8)] = squares[i];
    // The stored squares alone: the kings' cells and the castling rights
    // follow from them.
    eCharacterizeBoard(game_.startBoard);
    if (!isPlayableStartBoard(game_.startBoard)) return fail();
    game_.board = game_.startBoard;
    return true;
  }

  bool fail() {
    reader_.fail(ReadError::kDamaged);
    return false;
  }

  // Stores a text read for annotation `index` of the game or a move.
  bool keep(char*& slot, char* text) {
    if (reader_.failed()) return false;
    gameRelease(slot);
    slot = text;
    return true;
  }

  // The four comment blocks of version 6, each text into its annotation.
  template <class Keep>
  void readCommentBlocks(Keep keepText) {
    for (const CommentBlock& block : kCommentBlocks) {
      const std::uint8_t* tag = reader_.take(4);
      if (tag == nullptr) return;
      if (std::memcmp(tag, block.tag, 4) != 0) {
        fail();
        return;
      }
      if (reader_.u32() == 0) continue;
      char* text = reader_.terminatedText(static_cast<std::size_t>(-1));
      if (!keepText(block.annotation, text)) return;
    }
  }

  void readGameComment() {
    if (version_ == 6) {
      readCommentBlocks([this](int index, char* text) { return keep(game_.info.annotations[index], text); });
      return;
    }
    keep(game_.info.annotations[0], reader_.terminatedText(kOldCommentLimit));
  }

  // A move's comment of versions 4 and 5: a text with embedded commands
  // becomes the automatic annotation and its hidden text; any other the
  // user comment.
  void readOldMoveComment(CHESSMOVE& move) {
    char* text = reader_.terminatedText(kOldCommentLimit);
    if (text == nullptr) return;
    eMaybeCorrectOldChessFontInAnnotation(text);
    std::string outside;
    std::string commands;
    bool stored = true;
    if (splitEmbeddedCommands(text, outside, commands)) {
      stored = MVaddAnno(&move, outside.c_str(), 1) != nullptr && MVaddAnno(&move, commands.c_str(), 3) != nullptr;
      gameRelease(text);
    } else {
      keep(move.annotations[0], text);
    }
    if (!stored) reader_.fail(ReadError::kNoMemory);
  }

  void readMoveComment(CHESSMOVE& move) {
    if (version_ != 6) {
      readOldMoveComment(move);
      return;
    }
    readCommentBlocks([this, &move](int index, char* text) {
      if (!keep(move.annotations[index], text)) return false;
      if (index <= 1 && text != nullptr) eMaybeCorrectOldChessFontInAnnotation(text);
      return true;
    });
  }

  static int sideSlot(std::uint8_t side) { return side == board88::kBlack ? 1 : 0; }

  // A packed move: squares, promotion and time, then its comment; the
  // move's flags come from the position it is played in.
  void addPackedMove() {
    const std::uint16_t packed = reader_.u16();
    const std::uint16_t time = reader_.u16();
    if (reader_.failed()) return;
    CHESSMOVE move{};
    move.to = static_cast<std::uint8_t>(board88::squareAt((packed >> 3) & 7, packed & 7));
    move.from = static_cast<std::uint8_t>(board88::squareAt((packed >> 9) & 7, (packed >> 6) & 7));
    const int promotion = (packed >> 12) & 7;
    move.flags = static_cast<std::uint16_t>(promotion == 7 ? 0 : promotion);
    // Times are kept per side as running totals from each side's second move on.
    const int slot = sideSlot(game_.side);
    move.moveTime = time + (movesRead_ >= 2 ? lastTime_[slot] : 0);
    lastTime_[slot] = move.moveTime;
    ++movesRead_;
    if (packed & 0x8000) readMoveComment(move);
    if (!reader_.failed()) {
      eValidateMoveFlags(game_.board, game_.side, &move, 1);
      if (gameMoveAdd(&game_, &move) == nullptr) reader_.fail(ReadError::kNoMemory);
    }
    MVfreeAnnotations(move);
  }

  void takeBack() {
    reader_.skip(2);
    if (const CHESSMOVE* back = gameMoveBack(&game_)) lastTime_[sideSlot(game_.side)] = back->moveTime;
  }

  // "M" a move, "T" a take-back, "X" the end; other bytes are skipped.
  void readMoveStream() {
    while (!reader_.failed()) {
      switch (reader_.u8()) {
        case 'M': addPackedMove(); break;
        case 'T': takeBack(); break;
        case 'X': return;
        default: break;
      }
    }
  }

  ImageReader& reader_;
  tag_GAME& game_;
  std::uint8_t version_;
  int movesRead_ = 0;
  std::uint32_t lastTime_[2] = {0, 0};
};

}  // namespace

int readOldVersionGame(ImageReader& reader, tag_GAME& game, std::uint8_t version, const char* fileName) {
  const std::uint8_t* header = reader.take(static_cast<std::size_t>(layoutOf(version).bodyStart));
  if (header == nullptr) return -1;
  readHeader(header, version, game);
  setGameInfoTitle(&game, titleFromFileName(fileName).c_str());
  return OldGameReader(reader, game, version).readBody();
}

}  // namespace savedgame
