/*
 * Converts the online records to and from fixed byte layouts. Composite records call the functions
 * of the records they contain, so a change to a small record changes the size of those around it.
 * A reader carries one offset forward, and a failure, once marked, stays marked; that is why the
 * Read functions test nothing field by field and a caller asks Failed() once at the end. Each
 * writer and its reader must keep the same field order and the same padding.
 */
#include "online_records.h"

#include <cstring>

// The low byte goes first, so 0x1234 leaves as 34 12. U32 sends its low half through here first,
// so 0x12345678 leaves as 78 56 34 12.
void WireWriter::U16(uint16_t value) {
  U8(static_cast<uint8_t>(value));
  U8(static_cast<uint8_t>(value >> 8));
}

void WireWriter::U32(uint32_t value) {
  U16(static_cast<uint16_t>(value));
  U16(static_cast<uint16_t>(value >> 16));
}

void WireWriter::Bytes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  mOut.insert(mOut.end(), bytes, bytes + size);
}

uint8_t WireReader::U8() {
  if (Left() < 1) {
    mFailed = true;
    return 0;
  }
  return mBytes[mOffset++];
}

// The low byte is read in a statement of its own because C++ does not fix the order of two calls
// inside one expression. If the message ends between the two bytes, the high byte counts as 0 and
// the reader is marked failed.
uint16_t WireReader::U16() {
  const uint16_t low = U8();
  return static_cast<uint16_t>(low | (U8() << 8));
}

uint32_t WireReader::U32() {
  const uint32_t low = U16();
  return low | (static_cast<uint32_t>(U16()) << 16);
}

// A short read gives nothing of what was left: with 10 bytes left and 16 asked, the whole target
// is zeroed. The offset then jumps to the end, so later fields also fail instead of being read
// from the wrong place.
void WireReader::Bytes(void* out, std::size_t size) {
  if (Left() < size) {
    mFailed = true;
    std::memset(out, 0, size);
    mOffset = mBytes.size();
    return;
  }
  std::memcpy(out, mBytes.data() + mOffset, size);
  mOffset += size;
}

void WireReader::Skip(std::size_t size) {
  if (Left() < size) {
    mFailed = true;
    mOffset = mBytes.size();
    return;
  }
  mOffset += size;
}

bool WireReader::TextEnds(const char* text, std::size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// The name areas go out whole, all 16 bytes of each, including what follows the NUL. That keeps
// the record at 16 + 12 + 48 = 76 bytes for names of any length.
void WriteGameState(WireWriter& out, const _GAMESTATE& game) {
  out.Bytes(game.game.data(), game.game.size());
  out.U32(game.flags);
  out.U32(game.firstTime);
  out.U32(game.secondTime);
  out.Bytes(game.white.data(), kNickBytes);
  out.Bytes(game.black.data(), kNickBytes);
  out.Bytes(game.writer.data(), kNickBytes);
}

void ReadGameState(WireReader& in, _GAMESTATE& game) {
  in.Bytes(game.game.data(), game.game.size());
  game.flags = in.U32();
  game.firstTime = in.U32();
  game.secondTime = in.U32();
  in.Text(game.white);
  in.Text(game.black);
  in.Text(game.writer);
}

void WriteChallState(WireWriter& out, const _CHALLSTATE& challenge) {
  out.Bytes(challenge.game.data(), challenge.game.size());
  // The order in this list is the order on the wire; ReadChallState must list the same seven
  // fields in the same order.
  for (uint32_t word : {challenge.flags, challenge.firstTime, challenge.secondTime, challenge.colour,
                        challenge.matchesPosted, challenge.lowestRating, challenge.highestRating}) {
    out.U32(word);
  }
  out.Bytes(challenge.challenger.data(), kNickBytes);
}

void ReadChallState(WireReader& in, _CHALLSTATE& challenge) {
  in.Bytes(challenge.game.data(), challenge.game.size());
  for (uint32_t* word : {&challenge.flags, &challenge.firstTime, &challenge.secondTime, &challenge.colour,
                         &challenge.matchesPosted, &challenge.lowestRating, &challenge.highestRating}) {
    *word = in.U32();
  }
  in.Text(challenge.challenger);
}

// The layout is 1 + 1 + 2 + 4 + 2 + 4 + 2 = 16 bytes. The two zero pairs are padding, which
// ReadNetMove skips without looking at the values.
void WriteNetMove(WireWriter& out, const _NETMOVE& move) {
  out.U8(move.from);
  out.U8(move.to);
  out.Zeros(2);
  out.U32(move.time);
  out.U16(move.flags);
  out.Bytes(move.saved.data(), move.saved.size());
  out.Zeros(2);
}

void ReadNetMove(WireReader& in, _NETMOVE& move) {
  move.from = in.U8();
  move.to = in.U8();
  in.Skip(2);
  move.time = in.U32();
  move.flags = in.U16();
  in.Bytes(move.saved.data(), move.saved.size());
  in.Skip(2);
}

void WriteUserInfo(WireWriter& out, const _USERINFO& info) {
  for (uint32_t word : {info.changeKind, info.version, info.member, info.state, info.member2}) out.U32(word);
  for (const RatingRecord& record : info.ratings) {
    out.U32(record.games);
    out.U32(record.rating);
  }
  out.Bytes(info.nick.data(), kNickBytes);
  out.Bytes(info.channel.data(), kNickBytes);
  WriteGameState(out, info.game);
  WriteChallState(out, info.challenge);
}

void ReadUserInfo(WireReader& in, _USERINFO& info) {
  for (uint32_t* word : {&info.changeKind, &info.version, &info.member, &info.state, &info.member2}) *word = in.U32();
  for (RatingRecord& record : info.ratings) {
    record.games = in.U32();
    record.rating = in.U32();
  }
  in.Text(info.nick);
  in.Text(info.channel);
  ReadGameState(in, info.game);
  ReadChallState(in, info.challenge);
}

void WriteNetGameHead(WireWriter& out, const NetGameHead& head) {
  out.U32(head.version);
  out.Bytes(head.created.data(), head.created.size());
  out.U32(head.whiteRating);
  out.U32(head.blackRating);
  out.U32(head.status);
  WriteGameState(out, head.game);
}

void ReadNetGameHead(WireReader& in, NetGameHead& head) {
  head.version = in.U32();
  in.Text(head.created);
  head.whiteRating = in.U32();
  head.blackRating = in.U32();
  head.status = in.U32();
  ReadGameState(in, head.game);
}

// The spare zero move at the end is not part of the move count, but ReadNetGame requires it.
void WriteNetGame(WireWriter& out, const _NETGAME& game) {
  WriteNetGameHead(out, game.head);
  out.U32(static_cast<uint32_t>(game.moves.size()));
  for (const _NETMOVE& move : game.moves) WriteNetMove(out, move);
  out.Zeros(_NETMOVE::kWireSize);
}

void ReadNetGame(WireReader& in, _NETGAME& game, std::size_t maxMoves) {
  ReadNetGameHead(in, game.head);
  const uint32_t count = in.U32();
  // The count is checked before the resize, so a false count cannot make the vector allocate far
  // more than the message could fill. With 64 bytes left, (64 - 16) / 16 allows 3 moves and a
  // count of 4 is refused. The length is tested before the subtraction, which would otherwise wrap
  // around, and dividing avoids an overflow that count * 16 could have. On refusal the head has
  // already been read, but the moves are untouched.
  if (count > maxMoves || in.Left() < _NETMOVE::kWireSize ||
      count > (in.Left() - _NETMOVE::kWireSize) / _NETMOVE::kWireSize) {
    in.Skip(in.Left() + 1);  // marks the reader failed
    return;
  }
  game.moves.resize(count);
  for (_NETMOVE& move : game.moves) ReadNetMove(in, move);
  in.Skip(_NETMOVE::kWireSize);
}

// A free entry of a game list has no writer; its bytes need not hold texts.
void WriteNetGameList(WireWriter& out, const _NETGAMELIST& list) {
  // All ten entries travel whatever the count says, which keeps the list at its fixed 1244 bytes.
  out.U32(list.count);
  for (const NetGameHead& entry : list.entries) WriteNetGameHead(out, entry);
}

void ReadNetGameList(WireReader& in, _NETGAMELIST& list) {
  list.count = in.U32();
  for (NetGameHead& entry : list.entries) ReadNetGameHead(in, entry);
}

void WriteNetPlayRec(WireWriter& out, const _NETPLAYREC& record) {
  out.U32(record.ratingClass);
  out.U32(record.rating);
  out.U32(record.highestRating);
  for (uint32_t counter : record.counters) out.U32(counter);
  out.Bytes(record.highestDate.data(), record.highestDate.size());
}

void ReadNetPlayRec(WireReader& in, _NETPLAYREC& record) {
  record.ratingClass = in.U32();
  record.rating = in.U32();
  record.highestRating = in.U32();
  for (uint32_t& counter : record.counters) counter = in.U32();
  in.Text(record.highestDate);
}

void WriteNetUserData(WireWriter& out, const _NETUSERDATA& data) {
  for (const _NETPLAYREC& record : data.classes) WriteNetPlayRec(out, record);
}

void ReadNetUserData(WireReader& in, _NETUSERDATA& data) {
  for (_NETPLAYREC& record : data.classes) ReadNetPlayRec(in, record);
}

void WriteNetUserInfo(WireWriter& out, const _NETUSERINFO& info) {
  out.Bytes(info.name.data(), info.name.size());
  out.Bytes(info.profileText.data(), info.profileText.size());
  WriteNetUserData(out, info.offline);
  WriteNetUserData(out, info.online);
}

void ReadNetUserInfo(WireReader& in, _NETUSERINFO& info) {
  in.Text(info.name);
  in.Text(info.profileText);
  ReadNetUserData(in, info.offline);
  ReadNetUserData(in, info.online);
}

// Fourteen letters followed by a two-byte character make 16 bytes: the cut starts at 15, finds the
// character's second byte there and moves back to 14, dropping the whole character. A name of 15
// bytes or fewer is kept as it is, and null gives an empty nick.
NickText NickFromName(const char* name) {
  NickText nick{};
  if (name == nullptr) return nick;
  const std::size_t length = strnlen(name, kNickBytes);
  std::size_t cut = length < kNickBytes ? length : kNickBytes - 1;
  // A UTF-8 continuation byte (10xxxxxx) after the cut means the cut falls
  // inside a character: move back to the character's first byte.
  while (cut > 0 && cut < length && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;
  // The array starts zeroed and at most 15 bytes are copied, so the NUL is already in place.
  std::memcpy(nick.data(), name, cut);
  return nick;
}

// The comparison covers all 16 bytes, NUL included, so a longer text that merely begins with a
// 15-byte nick does not match.
bool SameText(const NickText& nick, const char* text) {
  return text != nullptr && std::strncmp(nick.data(), text, kNickBytes) == 0;
}
