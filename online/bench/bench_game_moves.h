// A seeded random game for the game benchmark: legal moves one after the
// other from the initial position, in coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class RandomGameMoves {
 public:
  explicit RandomGameMoves(uint32_t seed);
  ~RandomGameMoves();
  // The next move (played on the game's own board); "" when the side to
  // move has none.
  std::string Next();

 private:
  struct State;
  std::unique_ptr<State> mState;
};
