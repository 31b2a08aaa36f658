// The records that travel between copies of the program and that they
// keep: users, games, challenges, moves, stored games and statistics. Each
// has one reader and one writer, side by side, that walk its fields in
// order: numbers are little-endian on the wire whatever the machine, texts
// lie in fixed areas. A reader takes exactly the record's size and refuses
// a text field that does not end (with its NUL) inside its area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "WinTypes.h"

// A nick, a channel: 15 bytes and the NUL.
inline constexpr std::size_t kNickBytes = 16;
using NickText = std::array<char, kNickBytes>;
using GuidBytes = std::array<uint8_t, 16>;

// Game flags (`_GAMESTATE` and `_CHALLSTATE`): the time-control kind and
// the game's options.
inline constexpr uint32_t kGameTimeKindMask = 0x0F;
inline constexpr uint32_t kGameViewersAllowed = 0x80;

struct _GAMESTATE {
  GuidBytes game{};
  uint32_t flags = 0;
  uint32_t firstTime = 0;
  uint32_t secondTime = 0;
  NickText white{};
  NickText black{};
  NickText writer{};
  static constexpr std::size_t kWireSize = 76;
};

struct _CHALLSTATE {
  GuidBytes game{};
  uint32_t flags = 0;
  uint32_t firstTime = 0;
  uint32_t secondTime = 0;
  uint32_t colour = 0;
  uint32_t matchesPosted = 0;
  uint32_t lowestRating = 0;
  uint32_t highestRating = 0;
  NickText challenger{};
  static constexpr std::size_t kWireSize = 60;
};

struct _NETMOVE {
  uint8_t from = 0;
  uint8_t to = 0;
  uint32_t time = 0;
  uint16_t flags = 0;
  std::array<uint8_t, 4> saved{};  // what the move record keeps after its flags; receivers ignore it
  static constexpr std::size_t kWireSize = 16;
};

struct RatingRecord {
  uint32_t games = 0;  // counted up to 20
  uint32_t rating = 0;
};

struct _USERINFO {
  uint32_t changeKind = 0;
  uint32_t version = 0;
  uint32_t member = 0;
  uint32_t state = 0;
  uint32_t member2 = 0;
  std::array<RatingRecord, 3> ratings{};
  NickText nick{};
  NickText channel{};
  _GAMESTATE game{};
  _CHALLSTATE challenge{};
  static constexpr std::size_t kWireSize = 212;
};

// The stored game's head, the part a game list keeps of it.
struct NetGameHead {
  uint32_t version = 0;
  std::array<char, 32> created{};
  uint32_t whiteRating = 0;
  uint32_t blackRating = 0;
  uint32_t status = 0;
  _GAMESTATE game{};
  static constexpr std::size_t kWireSize = 124;
};

// On the wire: the head, the move count, the moves, and one spare move's
// 16 zero bytes.
struct _NETGAME {
  NetGameHead head;
  std::vector<_NETMOVE> moves;
  static constexpr std::size_t kFixedWireSize = 144;
  std::size_t WireSize() const { return kFixedWireSize + moves.size() * _NETMOVE::kWireSize; }
};

struct _NETGAMELIST {
  uint32_t count = 0;
  std::array<NetGameHead, 10> entries{};
  static constexpr std::size_t kWireSize = 1244;
};

struct _NETPLAYREC {
  uint32_t ratingClass = 0;
  uint32_t rating = 0;
  uint32_t highestRating = 0;
  std::array<uint32_t, 7> counters{};
  std::array<char, 32> highestDate{};
  static constexpr std::size_t kWireSize = 72;
};

struct _NETUSERDATA {
  std::array<_NETPLAYREC, 3> classes{};
  static constexpr std::size_t kWireSize = 216;
};

struct _NETUSERINFO {
  std::array<char, 30> name{};
  std::array<char, 514> profileText{};  // the profile's 512-byte text in a 514-byte area
  _NETUSERDATA offline{};
  _NETUSERDATA online{};
  static constexpr std::size_t kWireSize = 976;
};

static_assert(_GAMESTATE::kWireSize == 16 + 3 * 4 + 3 * kNickBytes);
static_assert(_CHALLSTATE::kWireSize == 16 + 7 * 4 + kNickBytes);
static_assert(_USERINFO::kWireSize == 5 * 4 + 3 * 8 + 2 * kNickBytes + _GAMESTATE::kWireSize + _CHALLSTATE::kWireSize);
static_assert(NetGameHead::kWireSize == 4 + 32 + 3 * 4 + _GAMESTATE::kWireSize);
static_assert(_NETGAME::kFixedWireSize == NetGameHead::kWireSize + 4 + _NETMOVE::kWireSize);
static_assert(_NETGAMELIST::kWireSize == 4 + 10 * NetGameHead::kWireSize);
static_assert(_NETPLAYREC::kWireSize == 10 * 4 + 32);
static_assert(_NETUSERDATA::kWireSize == 3 * _NETPLAYREC::kWireSize);
static_assert(_NETUSERINFO::kWireSize == 30 + 514 + 2 * _NETUSERDATA::kWireSize);

// Appends little-endian numbers and raw bytes to a message being built.
class WireWriter {
 public:
  explicit WireWriter(std::vector<uint8_t>& out) : mOut(out) {}
  void U8(uint8_t value) { mOut.push_back(value); }
  void U16(uint16_t value);
  void U32(uint32_t value);
  void Bytes(const void* data, std::size_t size);
  void Zeros(std::size_t size) { mOut.insert(mOut.end(), size, 0); }

 private:
  std::vector<uint8_t>& mOut;
};

// Reads a message from its start; every read past the end, and every text
// area without its NUL, marks the reader failed (and reads zeros).
class WireReader {
 public:
  explicit WireReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  void Bytes(void* out, std::size_t size);
  // A text area of N bytes that must hold its NUL.
  template <std::size_t N>
  void Text(std::array<char, N>& out) {
    Bytes(out.data(), N);
    if (!TextEnds(out.data(), N)) mFailed = true;
  }
  void Skip(std::size_t size);
  std::size_t Offset() const { return mOffset; }
  std::size_t Left() const { return mBytes.size() - mOffset; }
  bool Failed() const { return mFailed; }

 private:
  static bool TextEnds(const char* text, std::size_t size);
  std::span<const uint8_t> mBytes;
  std::size_t mOffset = 0;
  bool mFailed = false;
};

void WriteGameState(WireWriter& out, const _GAMESTATE& game);
void ReadGameState(WireReader& in, _GAMESTATE& game);
void WriteChallState(WireWriter& out, const _CHALLSTATE& challenge);
void ReadChallState(WireReader& in, _CHALLSTATE& challenge);
void WriteNetMove(WireWriter& out, const _NETMOVE& move);
void ReadNetMove(WireReader& in, _NETMOVE& move);
void WriteUserInfo(WireWriter& out, const _USERINFO& info);
void ReadUserInfo(WireReader& in, _USERINFO& info);
void WriteNetGameHead(WireWriter& out, const NetGameHead& head);
void ReadNetGameHead(WireReader& in, NetGameHead& head);
// The game with its move count and moves; reading refuses more moves than
// `maxMoves` or than the bytes left hold.
void WriteNetGame(WireWriter& out, const _NETGAME& game);
void ReadNetGame(WireReader& in, _NETGAME& game, std::size_t maxMoves);
void WriteNetGameList(WireWriter& out, const _NETGAMELIST& list);
void ReadNetGameList(WireReader& in, _NETGAMELIST& list);
void WriteNetPlayRec(WireWriter& out, const _NETPLAYREC& record);
void ReadNetPlayRec(WireReader& in, _NETPLAYREC& record);
void WriteNetUserData(WireWriter& out, const _NETUSERDATA& data);
void ReadNetUserData(WireReader& in, _NETUSERDATA& data);
void WriteNetUserInfo(WireWriter& out, const _NETUSERINFO& info);
void ReadNetUserInfo(WireReader& in, _NETUSERINFO& info);

// The record alone as bytes, and back (nullopt when the size differs or a
// text does not end).
template <typename Record, void (*Write)(WireWriter&, const Record&)>
std::vector<uint8_t> RecordBytes(const Record& record) {
  std::vector<uint8_t> bytes;
  WireWriter out(bytes);
  Write(out, record);
  return bytes;
}
template <typename Record, void (*Read)(WireReader&, Record&)>
std::optional<Record> RecordFrom(std::span<const uint8_t> bytes) {
  WireReader in(bytes);
  Record record;
  Read(in, record);
  if (in.Failed() || in.Left() != 0) return std::nullopt;
  return record;
}

// Whether the text area holds exactly that text (null: never).
bool SameText(const NickText& nick, const char* text);

// The name cut to at most 15 bytes on a UTF-8 character boundary, with its
// NUL; nothing past the 16 bytes is copied.
NickText NickFromName(const char* name);
