#include "text_move_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "chess_rules.h"
#include "game_info.h"
#include "game_moves.h"
#include "game_notation.h"
#include "game_services.h"
#include "game_status.h"
#include "move_notation.h"
#include "pgn_export.h"

namespace {

using namespace board88;

// String resources: tag names, the word between the players of a made-up
// title, and the phrases that name a result.
constexpr int kWhiteTagName = 10105;
constexpr int kBlackTagName = 10106;
constexpr int kSiteTagName = 10107;
constexpr int kEventTagName = 10108;
constexpr int kDateTagName = 10109;
constexpr int kResultTagName = 10111;
constexpr int kRoundTagName = 10112;
constexpr int kAnnotatorTagName = 10122;
constexpr int kPlayersJoiner = 394;
constexpr int kDrawPhrases[] = {386, 387};
constexpr int kBlackWinPhrases[] = {388, 389, 390};
constexpr int kWhiteWinPhrases[] = {391, 392, 393};

constexpr std::size_t kTitleLimit = 259;
constexpr std::size_t kResultCommentLimit = 1047;
constexpr long kHeaderEstimate = 472;
constexpr long kMoveEstimate = 40;
constexpr long kAnnotationEstimate = 4;
constexpr long kEstimateStop = 65535;

constexpr std::size_t kWhiteColumnWidth = 20;
constexpr std::size_t kBlackColumnWidth = 14;
const std::string kCRLF = "\r\n";
// Blank indents of the column layout without tabs: an annotation after a
// White move, and a Black move after a White move's annotation.
const std::string kAnnotationIndent(35, ' ');
const std::string kBlackMoveFiller = "     ...            ";

// How one kind of annotation is wrapped.
struct WrapStyle {
  int wrapWidth;
  int minimumColumn;
  int hardLimit;
  std::string lineBreak;     // written where the text is wrapped
  std::string continuation;  // written after a line end of the text itself
};

WrapStyle rootStyle(bool pgn) {
  if (pgn) return {75, 40, 78, kCRLF, ""};
  return {75, 40, 78, kCRLF + ";", ";"};
}

WrapStyle moveStyle(bool tabs, bool pgn) {
  if (pgn) return {40, 25, 42, kCRLF, ""};
  const std::string prefix = tabs ? "\t\t\t;" : kAnnotationIndent + ";";
  return {40, 25, 42, kCRLF + prefix, prefix};
}

bool isWordEnd(char c) { return c == '\0' || c == ' ' || c == '\r' || c == '\n'; }

// The annotation as the lists show it: control bytes other than line ends
// become blanks, and in the PGN-like layout braces and brackets become
// parentheses so that a comment can neither end early nor hold a line that
// reads as a tag.
std::string listText(const char* text, bool pgn) {
  std::string clean;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (pgn && (*c == '{' || *c == '[')) clean += '(';
    else if (pgn && (*c == '}' || *c == ']')) clean += ')';
    else if ((byte < 0x20 && *c != '\r' && *c != '\n') || byte == 0x7F) clean += ' ';
    else clean += *c;
  }
  return clean;
}

// Copies the text word by word: a word that would pass the wrap width
// once the column is past the minimum starts a new line; a word that
// passes the hard limit is broken with "-"; each line end of the text (CR,
// LF or both) becomes CR LF and the continuation.
void copyWrapped(const std::string& text, const WrapStyle& style, std::string& out) {
  int column = 0;
  const char* p = text.c_str();
  while (*p != '\0') {
    int length = 0;
    while (!isWordEnd(p[length])) ++length;
    if (column + length > style.wrapWidth && column > style.minimumColumn) {
      out += style.lineBreak;
      column = 0;
    }
    for (int i = 0; i < length; ++i) {
      out += p[i];
      if (++column > style.hardLimit && i + 1 < length) {
        out += "-" + style.lineBreak;
        column = 0;
      }
    }
    p += length;
    if (*p == ' ') {
      out += ' ';
      ++column;
      ++p;
    } else if (*p == '\r' || *p == '\n') {
      out += kCRLF + style.continuation;
      column = 0;
      p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
    }
  }
}

const char* annotationText(char* const (&annotations)[kMoveAnnotationCount], int annotation) {
  if (annotation < 0 || annotation >= kMoveAnnotationCount) return nullptr;
  const char* text = annotations[annotation];
  return text != nullptr && text[0] != '\0' ? text : nullptr;
}

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A tag line; in the PGN-like layout the value is written as PGN writes
// it, otherwise only its control bytes become blanks.
void appendTagLine(std::string& text, int nameId, const std::string& value, bool pgn) {
  text += "[" + gameServices().stringResource(nameId) + " \"";
  if (pgn) {
    text += PGNTagValueText(value);
  } else {
    for (char c : value) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  }
  text += "\"]" + kCRLF;
}

void appendFixedTags(tag_GAME& game, std::string& text, bool pgn) {
  char result[kPGNResultSize];
  appendTagLine(text, kEventTagName, fieldText(game.info.event), pgn);
  appendTagLine(text, kSiteTagName, fieldText(game.info.site), pgn);
  appendTagLine(text, kDateTagName, fieldText(game.info.date), pgn);
  appendTagLine(text, kRoundTagName, fieldText(game.info.round), pgn);
  appendTagLine(text, kWhiteTagName, fieldText(game.white.name), pgn);
  appendTagLine(text, kBlackTagName, fieldText(game.black.name), pgn);
  appendTagLine(text, kResultTagName, GameResultToPGNResult(game.result, result), pgn);
}

// "White vs. Black, Site date" for a game without a title.
void makeUpTitle(tag_GAME& game) {
  if (!fieldText(game.info.title).empty()) return;
  std::string title = fieldText(game.white.name) + " " + gameServices().stringResource(kPlayersJoiner) + " " +
                      fieldText(game.black.name);
  const std::string site = fieldText(game.info.site);
  if (!site.empty()) title += ", " + site;
  title += " " + fieldText(game.info.date);
  setGameInfoTitle(&game, title.substr(0, kTitleLimit).c_str());
}

// A move in its column, padded with blanks.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string moveEntry(int index, const char* move, bool tabs, bool pgn) {
  const std::string number = std::to_string(index / 2 + 1);
  if (index % 2 == 0) {
    if (pgn) return number + ". " + move + " ";
    if (tabs) return number + ".\t" + move + "\t";
    const std::string rightAligned = std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number;
    return padded(rightAligned + ". " + move, kWhiteColumnWidth);
  }
  if (pgn) return std::string(move) + " ";
  if (tabs) return std::string(move) + "\t";
  return padded(move, kBlackColumnWidth);
}

// The PGN-like layout's last touch: tabs become blanks and no line starts
// or ends with a blank.
std::string trimLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] == '\t' ? ' ' : text[i];
    const bool atLineStart = out.empty() || out.back() == '\n';
    if (c == ' ' && atLineStart) continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    out += c;
  }
  return out;
}

std::string upperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

template <std::size_t N>
bool namesPhrase(const std::string& comment, const int (&phrases)[N]) {
  for (int id : phrases) {
    const std::string phrase = upperCase(gameServices().stringResource(id));
    if (!phrase.empty() && comment.find(phrase) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

char* ASCIIFromBoard(const Board88Type* board, char* text) {
  if (board == nullptr || text == nullptr) return nullptr;
  char* out = text;
  for (int row = 0; row < 8; ++row) {
    for (int file = 0; file < 8; ++file) {
      const std::uint8_t piece = (*board)[squareAt(row, file)];
      const std::uint8_t kind = piece & kKindMask;
      const std::uint8_t colour = piece & kColourMask;
      if (piece == 0) {
        *out++ = '-';
        *out++ = '-';
      } else {
        *out++ = colour == kWhite ? 'W' : colour == kBlack ? 'B' : '?';
        *out++ = kind <= kPawn ? ePieceLabel[kind] : '?';
      }
      *out++ = ' ';
      *out++ = ' ';
    }
    *out++ = '\r';
    *out++ = '\n';
  }
  *out = '\0';
  return text;
}

void MakePageHeader(tag_GAME* game, std::string& text) {
  if (game == nullptr) return;
  appendFixedTags(*game, text, false);
  const GAME_INFO& info = game->info;
  const std::string optional[] = {fieldText(info.annotator),   fieldText(info.eco),          fieldText(info.whiteElo),
                                  fieldText(info.blackElo),    fieldText(info.whiteTitle),   fieldText(info.blackTitle),
                                  fieldText(info.whiteCountry), fieldText(info.blackCountry)};
  for (int i = 0; i < 8; ++i)
    if (!optional[i].empty()) appendTagLine(text, kAnnotatorTagName + i, optional[i], false);
}

void ASCIIRootMoveAnno(tag_GAME* game, std::string& text, int pgn, int annotation) {
  if (game == nullptr) return;
  const char* comment = annotationText(game->info.annotations, annotation);
  if (comment == nullptr) return;
  text += pgn ? "{" : ";";
  copyWrapped(listText(comment, pgn), rootStyle(pgn), text);
  text += pgn ? "}" + kCRLF : kCRLF;
}

void ASCIIMoveAnno(const CHESSMOVE* move, std::string& text, int ply, int tabs, int pgn, int last, int annotation) {
  if (move == nullptr) return;
  const bool white = ply % 2 == 1;
  const char* comment = annotationText(move->annotations, annotation);
  if (comment == nullptr) {
    if (!white) text += kCRLF;
    return;
  }
  if (pgn) text += "{";
  else if (!white) text += ";";
  else text += tabs ? "...\t;" : "...           ;";
  copyWrapped(listText(comment, pgn), moveStyle(tabs, pgn), text);
  text += pgn ? "}" + kCRLF : kCRLF;
  if (!white || last) return;
  if (pgn) text += std::to_string((ply - 1) / 2 + 1) + "... ";
  else text += tabs ? "\t...\t" : kBlackMoveFiller;
}

bool GenerateASCIIMoveList(tag_GAME* game, std::string& text, int tabs, int pgn, int annotation) {
  text.clear();
  if (game == nullptr) return false;
  int count = 0;
  CHESSMOVE* moves = gameMoveListArrayCreate(game, &count);
  if (moves == nullptr) return false;
  if (pgn) {
    makeUpTitle(*game);
    appendFixedTags(*game, text, true);
    text += kCRLF;
  } else {
    MakePageHeader(game, text);
  }
  ASCIIRootMoveAnno(game, text, pgn, annotation);
  if (!pgn) text += kCRLF;
  {
    // The PGN-like layout always writes English piece letters.
    const EnglishPieceLetters english(pgn != 0);
    Board88Type board = game->startBoard;
    std::uint8_t side = game->startSide;
    const int notation = gameServices().notation();
    for (int i = 0; i < count; ++i) {
      char move[kMoveTextSize];
      eNotateMove(board, moves[i], side, notation, move);
      text += moveEntry(i, move, tabs, pgn);
      ASCIIMoveAnno(&moves[i], text, i + 1, tabs, pgn, i == count - 1, annotation);
      eMakeMove(moves[i], board);
      side ^= kColourMask;
    }
  }
  gameMoveListArrayDestroy(&moves);
  char result[kPGNResultSize];
  text += std::string(" ") + GameResultToPGNResult(game->result, result) + kCRLF + kCRLF;
  if (pgn) text = trimLines(text);
  return true;
}

long SizeofMoveList(tag_GAME* game, int annotation) {
  if (game == nullptr) return -1;
  int count = 0;
  CHESSMOVE* moves = gameMoveListArrayCreate(game, &count);
  std::string root;
  ASCIIRootMoveAnno(game, root, 1, annotation);
  long size = kMoveEstimate * count + kHeaderEstimate + static_cast<long>(root.size()) + kAnnotationEstimate;
  for (int i = 0; moves != nullptr && i < count && size <= kEstimateStop; ++i) {
    if (annotationText(moves[i].annotations, annotation) == nullptr) continue;
    std::string written;
    ASCIIMoveAnno(&moves[i], written, i + 1, 0, 0, i == count - 1, annotation);
    size += static_cast<long>(written.size()) + kAnnotationEstimate;
  }
  gameMoveListArrayDestroy(&moves);
  return size;
}

void ConvertAnnotationToResult(tag_GAME* game, _LLIST* /*tree*/) {
  if (game == nullptr) return;
  const int count = gameMoveCount(game);
  if (count < 1) return;
  const CHESSMOVE* last = gameMoveSetByIndex(game, count);
  if (last == nullptr || last->annotations[0] == nullptr) return;
  const std::string comment = upperCase(std::string(last->annotations[0], strnlen(last->annotations[0], kResultCommentLimit)));
  if (namesPhrase(comment, kDrawPhrases)) game->result = gamestatus::kDrawAgreed;
  else if (namesPhrase(comment, kBlackWinPhrases)) game->result = gamestatus::kWhiteLost;
  else if (namesPhrase(comment, kWhiteWinPhrases)) game->result = gamestatus::kBlackLost;
}
