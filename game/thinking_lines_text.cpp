/*
 * Turns the raw figures and move words of an engine's search into display text, and orders such
 * lines. Move text takes one path: the hint and the line are joined, read as moves from the game's
 * current board and side, then written out as numbered notation. The current-move text first cuts
 * its input and then goes the same way. The functions keep no state between calls, so a result
 * depends on the arguments and on where the game stands.
 */
#include "thinking_lines_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine_records.h"
#include "game_and_player_records.h"
#include "game_engine.h"
#include "move_notation.h"
#include "move_tree.h"

namespace {

// Bounds both the part of an incoming line that is read and the buffer for the written notation.
constexpr std::size_t kLineTextSize = 2048;
// Copied line texts longer than this are broken into pieces; a piece ends
// at the first blank from its 31st character on.
constexpr std::size_t kCopyLineWidth = 35;
constexpr std::size_t kCopyPieceStart = 30;

// The values are passed as long long, so a format must use %lld; values it doesn't name are
// ignored.
std::string Formatted(const char* format, long long a, long long b = 0, long long c = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Plies played before the game's current position, for the move numbers.
int PliesBefore(tag_GAME* game) {
  // A first move number below 1 counts as 1. Starting at move 10 with index 3 gives 2 * 9 + 3 = 21
  // plies.
  const int firstMove = std::max<int>(1, static_cast<int>(game->firstMoveNumber));
  return 2 * (firstMove - 1) + std::max(0, MLgetCurMoveIndex(game->moveList));
}

// The line must not be null; a null or empty hint adds nothing, not even a blank.
std::string Joined(const char* hint, const char* line) {
  std::string text = hint != nullptr && hint[0] != '\0' ? std::string(hint) + " " : std::string();
  return text + std::string(line, strnlen(line, kLineTextSize));
}

}  // namespace

std::string thinkTimeText(std::int32_t hundredths) {
  const long long seconds = std::max<std::int32_t>(0, hundredths) / 100;
  if (seconds < 60) return Formatted("0:%02lld", seconds);
  // Negative times have already returned above, so the raw value can be compared here.
  if (hundredths < 360000) return Formatted("%lld:%02lld", seconds / 60, seconds % 60);
  return Formatted("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string thinkDepthText(std::int32_t ply) { return Formatted("%lld/%lld", ply % 1000, ply / 1000); }

std::string thinkScoreText(std::int32_t score, bool mates) {
  // Integer division turns -5 / 100 into 0 and would lose the minus sign, so it is written here.
  if (score > -100 && score < 0) return Formatted("-0.%02lld", -score % 100);
  if (mates && thinkIsMateScore(score))
    return std::string(score < 0 ? "-" : "") + Formatted("Mate%02lld", thinkMovesToMate(score));
  return Formatted("%lld.%02lld", score / 100, std::llabs(score % 100));
}

int thinkLineMoves(tag_GAME* game, const char* hint, const char* line, CHESSMOVE* moves, int capacity) {
  if (game == nullptr || line == nullptr || moves == nullptr || capacity <= 0) return 0;
  const std::string text = Joined(hint, line);
  // Carries the room for moves into the call and the number read back out.
  int count = std::min(capacity, kThinkLineMoves);
  if (gameEngineConvPostToArray(moves, &count, text.c_str(), &game->board, game->side, 0) == nullptr) return 0;
  return count;
}

std::string thinkLineText(tag_GAME* game, const char* hint, const char* line, int notation) {
  CHESSMOVE moves[kThinkLineMoves];
  const int count = thinkLineMoves(game, hint, line, moves, kThinkLineMoves);
  if (count == 0) return {};
  char text[kLineTextSize];
  eMoveHistoryStr(game->board, moves, count, 0, PliesBefore(game), game->side, game->startSide, notation, true, false,
                  text, sizeof text);
  // Without a CR this only rewrites the existing end of the text.
  text[std::strcspn(text, "\r")] = '\0';
  return text;
}

std::string thinkCurrentMoveText(tag_GAME* game, const char* hint, const char* text, int notation) {
  if (text == nullptr) return "----";
  std::string moves = Joined(hint, text);
  // The search covers the hint too, as it is already joined; that is why no hint is passed on
  // below.
  if (const std::size_t null = moves.find("null"); null != std::string::npos)
    moves.erase(null > 0 && moves[null - 1] == ' ' ? null - 1 : null);
  const std::string written = thinkLineText(game, nullptr, moves.c_str(), notation);
  return written.empty() ? "----" : written;
}

std::string thinkCopyText(const std::string& heading, const std::vector<ThinkRow>& rows) {
  std::string text = heading + "\r\n";
  for (const ThinkRow& row : rows) {
    for (int column = 0; column < 4; ++column) text += row[column] + "\t";
    // A node count of up to 7 characters ends before an eight-column tab stop, so a second tab
    // keeps the line column aligned.
    if (row[3].size() <= 7) text += "\t";
    std::string rest = row[4];
    while (rest.size() > kCopyLineWidth) {
      const std::size_t blank = rest.find(' ', kCopyPieceStart);
      // Without a later blank the rest stays whole, however long.
      if (blank == std::string::npos) break;
      text += rest.substr(0, blank) + "\r\n\t\t\t\t\t";
      // The blank at the break is dropped, and each pass removes at least 31 characters, so the
      // loop ends.
      rest.erase(0, blank + 1);
    }
    text += rest + "\r\n";
  }
  return text;
}

int thinkCompareLines(std::int32_t plyA, std::int32_t scoreA, std::int32_t plyB, std::int32_t scoreB,
                      std::uint8_t side) {
  if (plyA != plyB) return plyB > plyA ? 1 : -1;
  if (scoreA == scoreB) return 0;
  // Higher scores favour side 0x10, lower ones the other side.
  const bool aBetter = side == 0x10 ? scoreA > scoreB : scoreA < scoreB;
  return aBetter ? -1 : 1;
}
