/*
 * Converts a player's seat to and from the fixed little-endian blocks of saved games. Version 9 is
 * both written and read, with forEachWord giving the two directions the same word order; versions
 * 8 and 7 are only read, and their loaders leave fields they do not read as they were. Pointers do
 * not survive storage: the personality and engine slots are written as 0 and become null when a
 * version 9 block is loaded.
 */
#include "game_records.h"

#include <cstring>
#include <type_traits>

#include "stored_numbers.h"

namespace {

constexpr std::size_t kNameSize = sizeof(tag_PLAYER::name);
static_assert(kNameSize == 260);

// The stored player of version 9.
constexpr std::size_t kWordsOffset = kNameSize;  // type ... hideName
constexpr std::size_t kWordCount = 9;
// Nine words after the 260-byte name end at 260 + 36 = 296; this 4-byte slot then puts the last
// thinking line at 300.
constexpr std::size_t kPersonalitySlotOffset = kWordsOffset + 4 * kWordCount;
constexpr std::size_t kLastPostOffset = kPersonalitySlotOffset + 4;
constexpr std::size_t kLastStatOffset = kLastPostOffset + kStoredEnginePostSize;
constexpr std::size_t kHintMoveOffset = kLastStatOffset + kStoredEngineStatSize;
constexpr std::size_t kPreparedMoveOffset = kHintMoveOffset + kStoredChessMoveSize;
constexpr std::size_t kPreparedSourceOffset = kPreparedMoveOffset + kStoredChessMoveSize;
constexpr std::size_t kEngineSlotOffset = kPreparedSourceOffset + 4;
static_assert(kLastPostOffset == 300 && kLastStatOffset == 2372 && kHintMoveOffset == 4440);
// The prepared source at 4568 and the engine slot at 4572 end the block at 4576 bytes.
static_assert(kPreparedSourceOffset == 4568 && kEngineSlotOffset + 4 == kStoredPlayerSize);

// The stored player of version 8: the words up to blindfold, then the
// engine lines and the hint move.
constexpr std::size_t kV8BlindfoldOffset = 284;
constexpr std::size_t kV8EngineSlotOffset = 4496;
static_assert(kV8EngineSlotOffset + 4 == kStoredPlayerV8Size);

// The stored player of version 7: three words, then the name.
constexpr std::size_t kV7NameOffset = 12;
// The name ends at 12 + 260 = 272; loadPlayerV7 does not read the four bytes after it.
static_assert(kV7NameOffset + kNameSize + 4 == kStoredPlayerV7Size);

// The engine lines' stored forms.
constexpr std::size_t kPostWordsOffset = kEnginePostDepthTextSize;
// Four 32-bit words follow the 8-byte depth text, so the line starts at 24 and ends at 2072.
constexpr std::size_t kPostLineOffset = kPostWordsOffset + 16;
constexpr std::size_t kStatLineOffset = 20;
static_assert(kPostLineOffset + kEnginePostLineSize == kStoredEnginePostSize);
static_assert(kStatLineOffset + kEngineStatMoveSize == kStoredEngineStatSize);

// The player's 32-bit words in stored order.
template <class Player, class Visit>
void forEachWord(Player& player, Visit visit) {
  // The order of the calls below is the file format. Their number must match kWordCount, or the
  // words would run into the personality slot. Player is a template parameter so that storing can
  // pass a const record and loading a writable one.
  std::size_t offset = kWordsOffset;
  auto next = [&](auto& word) {
    visit(word, offset);
    offset += 4;
  };
  next(player.type);
  next(player.role);
  next(player.userData);
  next(player.clockType);
  next(player.clockTime);
  next(player.clockMoves);
  next(player.clockTime2);
  next(player.blindfold);
  next(player.hideName);
}

// The array reference supplies the field's size, so the copy always fills the whole field. The
// last byte is forced to NUL because stored text may have no terminator.
template <std::size_t Size>
void loadText(char (&field)[Size], const std::uint8_t* in) {
  std::memcpy(field, in, Size);
  field[Size - 1] = '\0';
}

void storeEnginePost(const ENGINE_POST& post, std::uint8_t* out) {
  std::memcpy(out, post.depthText, kEnginePostDepthTextSize);
  storeLittle32(out + kPostWordsOffset, static_cast<std::uint32_t>(post.ply));
  // The cast keeps the bit pattern, so negative scores survive the round trip: -150 is stored as
  // 0xFFFFFF6A and cast back on loading.
  storeLittle32(out + kPostWordsOffset + 4, static_cast<std::uint32_t>(post.score));
  storeLittle32(out + kPostWordsOffset + 8, static_cast<std::uint32_t>(post.time));
  storeLittle32(out + kPostWordsOffset + 12, post.nodes);
  std::memcpy(out + kPostLineOffset, post.pv, kEnginePostLineSize);
}

void loadEnginePost(const std::uint8_t* in, ENGINE_POST& post) {
  loadText(post.depthText, in);
  post.ply = static_cast<std::int32_t>(loadLittle32(in + kPostWordsOffset));
  post.score = static_cast<std::int32_t>(loadLittle32(in + kPostWordsOffset + 4));
  post.time = static_cast<std::int32_t>(loadLittle32(in + kPostWordsOffset + 8));
  post.nodes = loadLittle32(in + kPostWordsOffset + 12);
  loadText(post.pv, in + kPostLineOffset);
}

void storeEngineStat(const ENGINE_STAT& stat, std::uint8_t* out) {
  storeLittle32(out, static_cast<std::uint32_t>(stat.time));
  storeLittle32(out + 4, stat.nodes);
  storeLittle32(out + 8, static_cast<std::uint32_t>(stat.depth));
  storeLittle32(out + 12, static_cast<std::uint32_t>(stat.movesLeft));
  storeLittle32(out + 16, static_cast<std::uint32_t>(stat.totalMoves));
  std::memcpy(out + kStatLineOffset, stat.currentMove, kEngineStatMoveSize);
}

void loadEngineStat(const std::uint8_t* in, ENGINE_STAT& stat) {
  stat.time = static_cast<std::int32_t>(loadLittle32(in));
  stat.nodes = loadLittle32(in + 4);
  stat.depth = static_cast<std::int32_t>(loadLittle32(in + 8));
  stat.movesLeft = static_cast<std::int32_t>(loadLittle32(in + 12));
  stat.totalMoves = static_cast<std::int32_t>(loadLittle32(in + 16));
  loadText(stat.currentMove, in + kStatLineOffset);
}

}  // namespace

void storePlayer(const tag_PLAYER& player, std::uint8_t* out) {
  // The personality and engine slots get no write of their own below; this fill leaves them 0.
  std::memset(out, 0, kStoredPlayerSize);
  std::memcpy(out, player.name, kNameSize);
  forEachWord(player, [out](auto word, std::size_t offset) {
    storeLittle32(out + offset, static_cast<std::uint32_t>(word));
  });
  storeEnginePost(player.lastPost, out + kLastPostOffset);
  storeEngineStat(player.lastStat, out + kLastStatOffset);
  // Annotation texts of the hint and prepared moves are not saved, since storeChessMove leaves
  // their slots 0.
  storeChessMove(player.hintMove, out + kHintMoveOffset);
  storeChessMove(player.preparedMove, out + kPreparedMoveOffset);
  storeLittle32(out + kPreparedSourceOffset, player.preparedSource);
}

void loadPlayer(const std::uint8_t* in, tag_PLAYER& player) {
  loadText(player.name, in);
  forEachWord(player, [in](auto& word, std::size_t offset) {
    // The word arrives as a reference, so the reference is stripped to get the plain signed or
    // unsigned type for the cast.
    word = static_cast<std::remove_reference_t<decltype(word)>>(loadLittle32(in + offset));
  });
  // Overwrites the pointer without freeing it, so the record must not own a personality on entry.
  // The same holds for annotation texts of its two moves, which loadChessMove clears.
  player.personality = nullptr;
  loadEnginePost(in + kLastPostOffset, player.lastPost);
  loadEngineStat(in + kLastStatOffset, player.lastStat);
  loadChessMove(in + kHintMoveOffset, player.hintMove);
  loadChessMove(in + kPreparedMoveOffset, player.preparedMove);
  player.preparedSource = loadLittle32(in + kPreparedSourceOffset);
  // An engine link exists only in the running program; the caller has to attach one afterwards.
  player.engine = nullptr;
}

void loadPlayerV8(const std::uint8_t* in, tag_PLAYER& player) {
  loadText(player.name, in);
  // The name and the first three words lie where version 9 has them, so its offsets serve here
  // too.
  player.type = static_cast<std::int32_t>(loadLittle32(in + kWordsOffset));
  player.role = static_cast<std::int32_t>(loadLittle32(in + kWordsOffset + 4));
  player.userData = loadLittle32(in + kWordsOffset + 8);
  // Version 9 keeps blindfold at 288 and clockTime2 at 284, so forEachWord would misread this
  // block.
  player.blindfold = loadLittle32(in + kV8BlindfoldOffset);
}

void loadPlayerV7(const std::uint8_t* in, tag_PLAYER& player) {
  // Here the words come before the name, so none of the version 9 offsets apply.
  player.type = static_cast<std::int32_t>(loadLittle32(in));
  player.role = static_cast<std::int32_t>(loadLittle32(in + 4));
  player.userData = loadLittle32(in + 8);
  loadText(player.name, in + kV7NameOffset);
}
