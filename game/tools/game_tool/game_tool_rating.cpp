// game_tool rating: the new rating after one rated game.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game_tool.h"
#include "rated_play.h"

namespace {

constexpr char kUsage[] =
    "  game_tool rating RATING OPPONENT GAMES K OUTCOME\n"
    "      prints the new rating after a game against an opponent of that rating, with GAMES\n"
    "      rated games played before and the factor K; OUTCOME 0 loss, 1 win, 2 draw\n";

// Accepts a whole decimal number up to 4294967295 and leaves value untouched on failure. Text
// without digits stops at its start, and "12x" stops before its end; both are refused.
bool parseUnsigned(const char* text, std::uint32_t& value) {
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  // The minus sign needs its own test because strtoull accepts it and negates the result in
  // unsigned arithmetic.
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || parsed > UINT32_MAX) return false;
  value = static_cast<std::uint32_t>(parsed);
  return true;
}

int runRating(int argc, char** argv) {
  std::uint32_t numbers[5] = {};
  if (argc != 5) {
    std::fprintf(stderr, "usage:\n%s", kUsage);
    return 2;
  }
  for (int i = 0; i < 5; ++i) {
    if (!parseUnsigned(argv[i], numbers[i])) {
      std::fprintf(stderr, "game_tool: \"%s\" is not a number from 0 to 4294967295\n", argv[i]);
      return 2;
    }
  }
  // The values are unsigned, so an upper bound is enough.
  if (numbers[4] > 2) {
    std::fprintf(stderr, "game_tool: the outcome is 0 (loss), 1 (win) or 2 (draw)\n");
    return 2;
  }
  std::printf("%u\n", CalcNewRating(numbers[0], numbers[1], numbers[2], numbers[3], static_cast<int>(numbers[4])));
  return 0;
}

const GameToolRegistration registration({"rating", kUsage, runRating});

}  // namespace
