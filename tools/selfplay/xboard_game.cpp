/*
 * Referees a game between two players that speak the xboard protocol. Each move a player announces
 * is looked up among the legal moves of the referee's own board, played there and passed on to the
 * opponent. The referee's board, not the players' claims, decides when the game is over; only then
 * are the players' own result lines collected. Failures end the game early with a text in the
 * report's error.
 */
#include "xboard_game.h"

#include <chrono>

#include "ccc.h"
#include "gamefile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds to wait for a player's result line after the game has ended.
constexpr double kResultWait = 5.0;

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The referee's game, kept with the engine's chess core.
class Referee {
 public:
  // With this handler in place a bad FEN throws CccFailure, which PlayGame turns into an error
  // report.
  explicit Referee(const std::string& fen) {
    CccNewGame(&game_);
    if (!fen.empty()) {
      StOutErrorHandler errors_return(OutErrorThrowHandler);
      CccFenToPos(fen.c_str(), &game_.start);
    }
    game_.pos = game_.start;
  }
  // The legal move written so, or 0.
  CccMoveCode Find(const std::string& text) const {
    CccMoveCode moves[kCccMoveListSize];
    CccGenLegal(&game_.pos, moves);
    // The move list ends with a 0 code, which is why 0 can also stand for "not found".
    for (const CccMoveCode* move = moves; *move != 0; ++move)
      if (text == CccSMoveXboard(*move)) return *move;
    return 0;
  }
  // Must be called before Play, since the notation is worked out from the position the move is
  // made in.
  std::string Short(CccMoveCode move) const { return CccSMoveShort(move, &game_.pos); }
  void Play(CccMoveCode move) {
    // The move goes in at the old `cur`, then both counters step past it: after the first move it
    // is in moves[0] and both are 1. Result needs this list as well as the position.
    game_.moves[game_.cur] = move;
    game_.total = ++game_.cur;
    CccMove(&game_.pos, move, nullptr);
  }
  // The result line once the game is over, else empty.
  std::string Result() const {
    int sign = 0;
    const char* end = CccEndOfGame(&game_, &sign);
    if (end == nullptr) return "";
    return std::string(sign > 0 ? "1-0" : sign < 0 ? "0-1" : "1/2-1/2") + " {" + end + "}";
  }
  bool WhiteToMove() const { return game_.pos.side != 0; }

 private:
  cccgame game_;
};

// Reads the player's lines until its move. Result lines, "Illegal move"
// and "Error" lines instead of a move end the game with that line as the
// error.
std::optional<std::string> AwaitMove(XboardPlayer& player, double timeout, std::string* error) {
  // One deadline covers all the lines read, so a player that keeps sending other output gains no
  // time.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    const std::optional<std::string> line = left > 0 ? player.ReadLine(left) : std::nullopt;
    if (!line) {
      *error = "no move in time";
      return std::nullopt;
    }
    // Drops the five characters of "move ", so "move e2e4" gives "e2e4". Lines that match neither
    // test are skipped.
    if (StartsWith(*line, "move ")) return line->substr(5);
    if (IsResultLine(*line) || StartsWith(*line, "Illegal move") || StartsWith(*line, "Error") ||
        StartsWith(*line, "resign")) {
      *error = *line;
      return std::nullopt;
    }
  }
}

// Skips other lines until a result line comes; empty when none arrives within kResultWait.
std::string AwaitResult(XboardPlayer& player) {
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kResultWait));
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    const std::optional<std::string> line = left > 0 ? player.ReadLine(left) : std::nullopt;
    if (!line) return "";
    if (IsResultLine(*line)) return *line;
  }
}

// "new" sets up the initial position, so "setboard" has to come after it.
void Prepare(XboardPlayer& player, const GameOptions& options) {
  player.SendLine("xboard");
  player.SendLine("new");
  for (const std::string& line : options.setup) player.SendLine(line);
  if (!options.fen.empty()) player.SendLine("setboard " + options.fen);
}

}  // namespace

// Only the start is compared, so a line with a reason after the score, such as "1-0 {...}", counts
// too.
bool IsResultLine(const std::string& line) {
  return StartsWith(line, "1-0") || StartsWith(line, "0-1") || StartsWith(line, "1/2-1/2");
}

GameReport PlayGame(XboardPlayer& white, XboardPlayer& black, const GameOptions& options,
                    const MoveListener& listener) {
  GameReport report;
  std::optional<Referee> referee;
  try {
    referee.emplace(options.fen);
  } catch (const CccFailure& failure) {
    report.error = std::string("bad start position: ") + failure.what();
    return report;
  }
  // White is the one told to start below, so a position with Black to move cannot be played.
  if (!referee->WhiteToMove()) {
    report.error = "the start position must have White to move";
    return report;
  }
  Prepare(white, options);
  Prepare(black, options);
  // Only White gets "go"; after "new" the other engine plays Black and answers when White's first
  // move reaches it.
  white.SendLine("go");
  XboardPlayer* mover = &white;
  XboardPlayer* other = &black;
  for (int ply = 1; ply <= options.max_plies; ++ply) {
    const std::optional<std::string> text = AwaitMove(*mover, options.move_timeout, &report.error);
    // AwaitMove has already put the reason in report.error.
    if (!text) return report;
    const CccMoveCode move = referee->Find(*text);
    if (move == 0) {
      report.error = "illegal move " + *text;
      return report;
    }
    const std::string san = referee->Short(move);
    referee->Play(move);
    report.moves.push_back(*text);
    if (listener) listener(ply, san, *text);
    // Sent before the result is checked, so that the opponent also learns of the final move and
    // can report the result.
    other->SendLine(*text);
    report.result = referee->Result();
    if (!report.result.empty()) {
      const std::string mover_result = AwaitResult(*mover);
      const std::string other_result = AwaitResult(*other);
      // After an odd ply the mover is White, after an even one Black, so the two lines are put
      // back by colour.
      report.white_result = mover == &white ? mover_result : other_result;
      report.black_result = mover == &white ? other_result : mover_result;
      return report;
    }
    std::swap(mover, other);
  }
  // Reached when max_plies runs out: both the result and the error are empty, which marks an
  // unfinished game.
  return report;
}
