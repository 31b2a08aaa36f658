// One game between two players that speak the xboard protocol, refereed
// with the engine's chess core: every move must be legal, and the game ends
// by the rules (mate, stalemate, the draws) or at a move cap.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A player: a line out, a line in.
class XboardPlayer {
 public:
  virtual ~XboardPlayer() = default;
  virtual bool SendLine(const std::string& line) = 0;
  // The next line from the player; none when it sent nothing in time.
  virtual std::optional<std::string> ReadLine(double timeout) = 0;
};

struct GameOptions {
  std::string fen;                 // the start position (White to move); empty: the initial position
  std::vector<std::string> setup;  // lines sent to both players after "new" (the level, ...)
  int max_plies = 200;             // the game is stopped, unfinished, after this many half-moves
  double move_timeout = 60;        // seconds a player may take for a move
};

struct GameReport {
  std::vector<std::string> moves;  // the moves in coordinate notation
  std::string result;              // the referee's result line ("1-0 {Checkmate}"), empty when unfinished
  std::string white_result;        // the result line each player sent after the end, if any
  std::string black_result;
  std::string error;  // empty when the players kept to the rules and the protocol
};

// Called after each move: the half-move's number from 1, the move in short
// algebraic notation and in coordinate notation.
using MoveListener = std::function<void(int ply, const std::string& san, const std::string& coordinate)>;

// Plays the game: both players get "xboard", "new", the set-up lines and the
// position; White gets "go"; then each move is passed to the other player,
// who answers it with its own.
GameReport PlayGame(XboardPlayer& white, XboardPlayer& black, const GameOptions& options,
                    const MoveListener& listener = {});

// Whether a line is a result line ("1-0 ...", "0-1 ...", "1/2-1/2 ...").
bool IsResultLine(const std::string& line);
