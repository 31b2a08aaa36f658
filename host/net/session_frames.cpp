/*
 * Converts messages, datagrams and the bodies of join and player messages to and from bytes, and
 * cuts a received stream into messages. Each message is a 28-byte header and a body, and
 * messageLen counts both; a datagram is a token followed by exactly one message. For the stream,
 * FrameReader collects bytes with Append and hands out messages with Next, as views into its own
 * buffer. The body decoders refuse missing and surplus bytes alike, so each must match its encoder
 * field by field.
 */
#include "session_frames.h"

#include <algorithm>
#include <cstdint>

#include "net_wire.h"

namespace nethost {
namespace {

constexpr size_t kPascalField = kNSpMaxNameLength;  // length byte + 31 bytes
constexpr size_t kCompactThreshold = 64 * 1024;

}  // namespace

// Seven fields of 4 bytes, so out needs room for 28. LoadHeader uses the same offsets, and
// MessageEnd reads the length at 24 directly; a change of layout concerns all three.
void StoreHeader(const NSpMessageHeader& header, uint8_t* out) {
  StoreBE32(out, header.version);
  StoreBE32(out + 4, header.what);
  StoreBE32(out + 8, static_cast<uint32_t>(header.from));
  StoreBE32(out + 12, static_cast<uint32_t>(header.to));
  StoreBE32(out + 16, header.id);
  StoreBE32(out + 20, header.when);
  StoreBE32(out + 24, header.messageLen);
}

NSpMessageHeader LoadHeader(const uint8_t* bytes) {
  NSpMessageHeader header;
  header.version = LoadBE32(bytes);
  header.what = LoadBE32(bytes + 4);
  header.from = static_cast<NSpPlayerID>(LoadBE32(bytes + 8));
  header.to = static_cast<NSpPlayerID>(LoadBE32(bytes + 12));
  header.id = LoadBE32(bytes + 16);
  header.when = LoadBE32(bytes + 20);
  header.messageLen = LoadBE32(bytes + 24);
  return header;
}

// Returns the fault as text, empty for a good header. The lower bound matters to the callers: they
// subtract kHeaderSize from messageLen, which would wrap for a smaller value.
std::string CheckHeader(const NSpMessageHeader& header, size_t maxLength) {
  if (header.version != kNSpWireVersion) return "unknown wire version " + std::to_string(header.version);
  if (header.messageLen < kHeaderSize) return "message length " + std::to_string(header.messageLen) + " below 28";
  if (header.messageLen > maxLength) return "message length " + std::to_string(header.messageLen) + " too big";
  return {};
}

// Sets version and length itself, whatever the caller left there: a body of 10 bytes gives
// messageLen 38.
std::vector<uint8_t> EncodeMessage(NSpMessageHeader header, std::span<const uint8_t> body) {
  header.version = kNSpWireVersion;
  header.messageLen = static_cast<uint32_t>(kHeaderSize + body.size());
  std::vector<uint8_t> message(kHeaderSize);
  StoreHeader(header, message.data());
  message.insert(message.end(), body.begin(), body.end());
  return message;
}

// Drops bytes already handed out, which invalidates the last body from Next. Unread bytes are
// moved only when more than 64 KiB, and more than half the buffer, has been read, so a move never
// copies more than it frees: at offset 70,000 of 100,000 it moves 30,000 bytes, at 70,000 of
// 200,000 none.
void FrameReader::Compact() {
  if (offset_ == buffer_.size()) {
    if (buffer_.capacity() > kCompactThreshold) {
      buffer_ = std::vector<uint8_t>();  // gives the block back, where "= {}" would keep it
    } else {
      buffer_.clear();
    }
    offset_ = 0;
  } else if (offset_ > kCompactThreshold && offset_ * 2 > buffer_.size()) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset_));
    offset_ = 0;
  }
}

// Buffer position where the message being received ends. Its length is not checked yet, so it is
// capped at maxLength_, and a false one cannot claim more memory. Without a whole header, SIZE_MAX
// leaves the doubling in Append unlimited.
size_t FrameReader::MessageEnd() const {
  if (Buffered() < kHeaderSize) return SIZE_MAX;
  const uint8_t* header = buffer_.data() + offset_;
  return offset_ + std::min<size_t>(LoadBE32(header + 24), maxLength_);
}

void FrameReader::Append(std::span<const uint8_t> bytes) {
  Compact();
  const size_t needed = buffer_.size() + bytes.size();
  if (needed > buffer_.capacity()) {
    // Grow by doubling, as vectors do, but not past the end of the message
    // being received: a message of 1 MiB takes 1 MiB, not 2.
    buffer_.reserve(std::max(needed, std::min(2 * buffer_.capacity(), MessageEnd())));
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Hands out one message per call; its body stays valid until the next call of Next or Append. A
// fault is kept, so every later call fails too. With kNeedMore nothing is consumed, and the header
// is read afresh next time.
FrameReader::Status FrameReader::Next(NSpMessageHeader& header, std::span<const uint8_t>& body) {
  if (!fault_.empty()) return Status::kMalformed;
  Compact();  // the body handed out last is no longer in use
  if (Buffered() < kHeaderSize) return Status::kNeedMore;
  header = LoadHeader(buffer_.data() + offset_);
  // Checked before the body is complete, so an oversized message is refused on its header instead
  // of being collected first.
  fault_ = CheckHeader(header, maxLength_);
  if (!fault_.empty()) return Status::kMalformed;
  if (Buffered() < header.messageLen) return Status::kNeedMore;
  body = {buffer_.data() + offset_ + kHeaderSize, header.messageLen - kHeaderSize};
  // Only the offset moves; the bytes stay in place for the caller until the next Compact.
  offset_ += header.messageLen;
  return Status::kMessage;
}

std::vector<uint8_t> EncodeDatagram(uint64_t token, const NSpMessageHeader& header, std::span<const uint8_t> body) {
  std::vector<uint8_t> datagram(kDatagramTokenSize);
  StoreBE64(datagram.data(), token);
  const std::vector<uint8_t> message = EncodeMessage(header, body);
  datagram.insert(datagram.end(), message.begin(), message.end());
  return datagram;
}

// The message must fill the datagram exactly: a body of 10 bytes needs messageLen 38 and 38 bytes
// behind the token. The body is a view into the datagram, and the other outputs may be set even on
// false.
bool DecodeDatagram(std::span<const uint8_t> datagram, uint64_t& token, NSpMessageHeader& header,
                    std::span<const uint8_t>& body) {
  if (datagram.size() < kDatagramTokenSize + kHeaderSize) return false;
  token = LoadBE64(datagram.data());
  header = LoadHeader(datagram.data() + kDatagramTokenSize);
  if (!CheckHeader(header).empty()) return false;
  if (header.messageLen != datagram.size() - kDatagramTokenSize) return false;
  if (header.messageLen - kHeaderSize > kMaxDatagramBody) return false;
  body = datagram.subspan(kDatagramTokenSize + kHeaderSize);
  return true;
}

// Two names of 32 bytes each and three numbers make 76 bytes, then the custom data follows.
std::vector<uint8_t> EncodeJoinRequest(const NSpJoinRequestMessage& request, uint32_t gameID) {
  std::vector<uint8_t> body;
  WireWriter writer(body);
  writer.PascalField(request.name, kPascalField);
  writer.PascalField(request.password, kPascalField);
  writer.U32(request.type);
  writer.U32(gameID);
  writer.U32(static_cast<uint32_t>(request.customData.size()));
  writer.Bytes(request.customData);
  return body;
}

bool DecodeJoinRequest(std::span<const uint8_t> body, NSpJoinRequestMessage& request, uint32_t& gameID) {
  WireReader reader(body);
  uint32_t customLength = 0;
  std::span<const uint8_t> custom;
  if (!reader.PascalField(kPascalField, request.name) || !reader.PascalField(kPascalField, request.password) ||
      !reader.U32(request.type) || !reader.U32(gameID) || !reader.U32(customLength)) {
    return false;
  }
  // The stated length must equal what is left: a body of 80 bytes has to say 4. The limit holds
  // even when both agree.
  if (customLength > kNSpMaxJoinCustomData || customLength != reader.Remaining()) return false;
  if (!reader.Bytes(customLength, custom)) return false;
  request.customData.assign(custom.begin(), custom.end());
  return true;
}

std::vector<uint8_t> EncodeJoinApproved(uint64_t token) {
  std::vector<uint8_t> body;
  WireWriter(body).U64(token);
  return body;
}

// Bytes after the token make this false, though token has been written by then.
bool DecodeJoinApproved(std::span<const uint8_t> body, uint64_t& token) {
  WireReader reader(body);
  return reader.U64(token) && reader.AtEnd();
}

std::vector<uint8_t> EncodeJoinResponse(std::span<const uint8_t> data) {
  std::vector<uint8_t> body;
  WireWriter writer(body);
  writer.U32(static_cast<uint32_t>(data.size()));
  writer.Bytes(data);
  return body;
}

// data views the body, so it lives no longer than the body does. Size 0 is valid and gives empty
// data.
bool DecodeJoinResponse(std::span<const uint8_t> body, std::span<const uint8_t>& data) {
  WireReader reader(body);
  uint32_t size = 0;
  if (!reader.U32(size) || size > kNSpMaxJoinResponseData || size != reader.Remaining()) return false;
  return reader.Bytes(size, data);
}

std::vector<uint8_t> EncodePlayerJoined(const NSpPlayerInfo& player) {
  std::vector<uint8_t> body;
  WireWriter writer(body);
  writer.U32(static_cast<uint32_t>(player.id));
  writer.U32(player.type);
  writer.PascalField(player.name, kPascalField);
  return body;
}

// type and name are written as they are read, so on false the player may be half filled; the ID is
// set only once all fields were there.
bool DecodePlayerJoined(std::span<const uint8_t> body, NSpPlayerInfo& player) {
  WireReader reader(body);
  uint32_t id = 0;
  if (!reader.U32(id) || !reader.U32(player.type) || !reader.PascalField(kPascalField, player.name)) return false;
  player.id = static_cast<NSpPlayerID>(id);
  return reader.AtEnd();
}

std::vector<uint8_t> EncodePlayerLeft(NSpPlayerID id, uint32_t reason) {
  std::vector<uint8_t> body;
  WireWriter writer(body);
  writer.U32(static_cast<uint32_t>(id));
  writer.U32(reason);
  return body;
}

// The reason may be absent: 4 bytes mean kNSpLeftNormally, 8 bytes carry a reason, and anything
// else, such as 6, is refused. id changes only on success.
bool DecodePlayerLeft(std::span<const uint8_t> body, NSpPlayerID& id, uint32_t& reason) {
  WireReader reader(body);
  uint32_t value = 0;
  if (!reader.U32(value)) return false;
  reason = kNSpLeftNormally;
  if (!reader.AtEnd() && (!reader.U32(reason) || !reader.AtEnd())) return false;
  id = static_cast<NSpPlayerID>(value);
  return true;
}

}  // namespace nethost
