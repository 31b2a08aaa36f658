// Saved games that were cut short, damaged or made up: every one is refused
// (or, where the damage leaves a readable game, read) without reading past
// the file's image, and the half-read game is destroyed without a leak.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "saved_game_fixtures.h"

namespace {

using namespace savedgametest;

// The offsets of an image worth damaging: every one near a byte that is
// not 0, and one in 97 of the long runs of zeros (the players' unused
// fields, the parts older versions left unread), so that the tests stay
// quick.
std::vector<std::size_t> offsetsToDamage(const std::vector<std::uint8_t>& image) {
  constexpr std::size_t kNear = 4;
  std::vector<bool> near(image.size() + 1, false);
  for (std::size_t at = 0; at < image.size(); ++at) {
    if (image[at] == 0) continue;
    for (std::size_t i = at > kNear ? at - kNear : 0; i <= std::min(image.size(), at + kNear); ++i) near[i] = true;
  }
  std::vector<std::size_t> offsets;
  for (std::size_t at = 0; at <= image.size(); ++at)
    if (near[at] || at % 97 == 0) offsets.push_back(at);
  return offsets;
}

class DamagedSavedGames : public SavedGameTest {
 protected:
  // The bytes, exactly as many as given (so that a read past them is
  // caught), loaded into a fresh game that is destroyed afterwards.
  int loadImage(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> exact(bytes);
    tag_GAME* game = newGame();
    const int result = loadSavedGameImage(game, exact.data(), exact.size(), "damaged.qvg");
    destroy(game);
    return result;
  }

  // A game of version 9 with variations and texts, as saved.
  std::vector<std::uint8_t> version9Image() {
    tag_GAME* game = newGame();
    setGameInfoAnnotation(game, "game text");
    play(game, {"e2e4", "e7e5", "g1f3"});
    annotate(game, 0, "develops");
    alternative(game, "f1c4");
    annotate(game, 2, "bishop first");
    play(game, {"g8f6"});
    gameMoveSetByIndex(game, 1);
    alternative(game, "d2d4");
    play(game, {"d7d5"});
    gameMoveSetByIndex(game, 0);
    gameMoveSetByIndex(game, 2);
    std::vector<std::uint8_t> image = save(game);
    destroy(game);
    return image;
  }

  static std::vector<std::uint8_t> version6Image() {
    StoredBytes bytes = oldHeader({.version = 6});
    standardStart(bytes, -1, 2, true);
    commentBlocks(bytes, "user", "", "auto", "");
    packedMove(bytes.u8('M'), "e2", "e4", 10, true);
    commentBlocks(bytes, "", "analysis", "", "hidden");
    packedMove(bytes.u8('M'), "c7", "c5", 20);
    bytes.u8('T').u16(0);
    packedMove(bytes.u8('M'), "e7", "e5", 20);
    return bytes.u8('X').bytes();
  }

  static std::vector<std::uint8_t> version4Image() {
    StoredBytes bytes = oldHeader({.version = 4});
    standardStart(bytes, 2, 1, true).terminated("comment");
    packedMove(bytes, "d2", "d4", 10, true).terminated("{%arrow d2d4} queen's pawn");
    packedMove(bytes, "d7", "d5", 20);
    return bytes.bytes();
  }

  static std::vector<std::uint8_t> version7Image() {
    StoredBytes bytes = version7(initialBoard());
    moveV7(bytes, "e2", "e4", 1500, 3, "text");
    moveV7(bytes, "d2", "d4", 900, 0);
    moveV7(bytes, "c7", "c5", 2500, 0);
    return bytes.u32(4).bytes();
  }
};

TEST_F(DamagedSavedGames, FilesCutShortAreRefused) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> image;
  } fixtures[] = {
      {"version 9", version9Image()},
      {"version 7", version7Image()},
      {"version 6", version6Image()},
      {"version 4", version4Image()},
  };
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    ASSERT_EQ(loadImage(fixture.image), 0);
    for (std::size_t length : offsetsToDamage(fixture.image)) {
      if (length == fixture.image.size()) continue;
      const std::vector<std::uint8_t> cut(fixture.image.begin(), fixture.image.begin() + length);
      const int expected = length < 34 ? kSavedGameTooShort : kSavedGameDamaged;
      ASSERT_EQ(loadImage(cut), expected) << "cut to " << length << " bytes";
    }
  }
}

TEST_F(DamagedSavedGames, FlippedBytesAreReadOrRefused) {
  for (const std::vector<std::uint8_t>& image : {version9Image(), version6Image(), version7Image()}) {
    for (std::size_t at : offsetsToDamage(image)) {
      if (at == image.size()) continue;
      std::vector<std::uint8_t> flipped = image;
      flipped[at] ^= 0xFF;
      const int result = loadImage(flipped);
      ASSERT_TRUE(result == 0 || result == kSavedGameDamaged) << "byte " << at << ": " << result;
    }
  }
}

TEST_F(DamagedSavedGames, StoredLengthsAndLinksThatPromiseTooMuchAreRefused) {
  const std::vector<std::uint8_t> image = version9Image();
  const std::size_t firstText = 788;
  const std::size_t lastLinks = image.size() - 8;
  ASSERT_EQ(image[lastLinks], 0);
  const struct {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
  } cases[] = {
      {"a huge text length", firstText, 0xFFFFFFFF},
      {"a text running into the end", firstText, static_cast<std::uint32_t>(image.size())},
      {"an alternative after the last record", lastLinks, 1},
      {"a continuation after the last record", lastLinks, 2},
      {"both after the last record", lastLinks, 3},
      {"no end mark", image.size() - 4, 5},
  };
  for (const auto& damage : cases) {
    SCOPED_TRACE(damage.name);
    StoredBytes bytes;
    bytes.append(image).putU32At(damage.offset, damage.value);
    EXPECT_EQ(loadImage(bytes.bytes()), kSavedGameDamaged);
  }
  std::vector<std::uint8_t> unterminated = version4Image();
  unterminated.resize(unterminated.size() - 4);  // without the last move, a comment ends the file
  unterminated.back() = 'x';                     // in place of its NUL
  EXPECT_EQ(loadImage(unterminated), kSavedGameDamaged);
}

// Where the fixed records of a version-9 image start (P): after the block
// and its five text entries.
std::size_t fixedRecordsStart(const std::vector<std::uint8_t>& image) {
  std::size_t at = 788;
  for (int text = 0; text < 5; ++text) at += 4 + (image[at] | image[at + 1] << 8);
  return at;
}

TEST_F(DamagedSavedGames, StartPositionsNoGameCanStartFromAreRefused) {
  const std::vector<std::uint8_t> image = version9Image();
  const std::size_t side = fixedRecordsStart(image) + 9161;
  const std::size_t board = side + 1;
  ASSERT_EQ(image[side], 0x10);
  const struct {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
  } cases[] = {
      {"no side to move", side, 0},
      {"a piece of no kind", board + squareOf("d4"), 0x27},
      {"a piece of no colour", board + squareOf("d4"), 0x05},
      {"a king's cell off the board", board + board88::kWhiteKingCell, 200},
      {"an en-passant cell off the board", board + board88::kEnPassantCell, 0x78},
  };
  for (const auto& damage : cases) {
    SCOPED_TRACE(damage.name);
    std::vector<std::uint8_t> damaged = image;
    damaged[damage.offset] = damage.value;
    EXPECT_EQ(loadImage(damaged), kSavedGameDamaged);
  }
}

TEST_F(DamagedSavedGames, BlockTextsEndWithinTheirFields) {
  std::vector<std::uint8_t> image = version9Image();
  std::fill(image.begin() + 38, image.begin() + 38 + 128 + 128, 'x');  // title and site without a NUL
  writeBytes("game.QVG", image);
  tag_GAME* game = newGame();
  ASSERT_EQ(LoadGameFile(gameName("game.QVG").c_str(), game), 1);
  EXPECT_EQ(std::string(game->info.title), std::string(127, 'x'));
  EXPECT_EQ(std::string(game->info.site), std::string(127, 'x'));
}

TEST_F(DamagedSavedGames, ALineTooDeepForTheStackIsRead) {
  // 50,000 plies, each move's continuation following it; the moves stand
  // off the board, so nothing is played.
  constexpr int kPlies = 50000;
  tag_GAME* game = newGame();
  std::vector<std::uint8_t> image = save(game);
  image.resize(image.size() - 4);
  StoredBytes bytes;
  bytes.append(image);
  for (int ply = 0; ply < kPlies; ++ply) {
    bytes.u8(0x88).u8(0x89).zeros(62);
    for (int text = 0; text < 5; ++text) bytes.u32(0);
    bytes.u32(ply + 1 < kPlies ? 2 : 0);
  }
  bytes.u32(4).putU32At(image.size() - 4, kPlies);
  tag_GAME* loaded = load(bytes.bytes());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(gameMoveCount(loaded), kPlies);
  EXPECT_EQ(gameMoveCurrentIndex(loaded), kPlies);
  EXPECT_EQ(xSaveGame(gameName("again.QVG").c_str(), nullptr, loaded), 0);
}

TEST_F(DamagedSavedGames, NoMemoryAtAnyStepIsRefusedWithoutALeak) {
  const std::vector<std::uint8_t> image = version9Image();
  writeBytes("game.QVG", image);
  for (long failing = 1;; ++failing) {
    SCOPED_TRACE(failing);
    tag_GAME* game = newGame();
    services.failAllocationsFrom(failing);
    const int loaded = LoadGameFile(gameName("game.QVG").c_str(), game);
    services.allowAllocations();
    destroy(game);
    if (loaded == 1) break;
    ASSERT_EQ(services.errors.back(), "313 " + gameName("game.QVG"));
    ASSERT_LT(failing, 100) << "the load never succeeds";
  }
}

}  // namespace
