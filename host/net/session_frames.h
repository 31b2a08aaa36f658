// The session wire: message headers, the TCP stream's framing, UDP
// datagrams, and the bodies of the system messages. Every decoder checks
// each length against the bytes that arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "NetSprocket.h"

namespace nethost {

inline constexpr size_t kHeaderSize = sizeof(NSpMessageHeader);
inline constexpr size_t kMaxMessageLength = kHeaderSize + kNSpMaxMessageBody;
// Normal-delivery messages with larger bodies go over TCP.
inline constexpr size_t kMaxDatagramBody = 1200;
inline constexpr size_t kDatagramTokenSize = 8;

void StoreHeader(const NSpMessageHeader& header, uint8_t* out);
NSpMessageHeader LoadHeader(const uint8_t* bytes);
// Empty when the header is acceptable (and its message no longer than
// `maxLength`), else why not.
std::string CheckHeader(const NSpMessageHeader& header, size_t maxLength = kMaxMessageLength);

// A message as it goes on the wire; sets the header's version and length.
std::vector<uint8_t> EncodeMessage(NSpMessageHeader header, std::span<const uint8_t> body);

// Cuts a TCP byte stream into messages. It holds about what has arrived
// and not been taken: the memory of a large message goes once it is taken.
class FrameReader {
 public:
  enum class Status { kNeedMore, kMessage, kMalformed };

  // Messages longer than the limit are malformed (a stream that may only
  // carry small messages can refuse a large one at its header).
  void SetMaxMessageLength(size_t length) { maxLength_ = length; }

  void Append(std::span<const uint8_t> bytes);
  // The next whole message; the body stays valid until the next call. After
  // kMalformed the stream cannot be read on (Fault() says why).
  Status Next(NSpMessageHeader& header, std::span<const uint8_t>& body);
  const std::string& Fault() const { return fault_; }
  size_t Buffered() const { return buffer_.size() - offset_; }
  // True when Next answers without more bytes: a whole message, or a header
  // it refuses, waits in the buffer.
  bool HasWhole() const { return MessageEnd() <= buffer_.size(); }
  // The memory the reader holds.
  size_t Held() const { return buffer_.capacity(); }

 private:
  // Drops the bytes already taken, giving a large block back.
  void Compact();
  // Where the message being received ends in the buffer, once its header
  // has come (SIZE_MAX before).
  size_t MessageEnd() const;

  std::vector<uint8_t> buffer_;
  size_t offset_ = 0;
  size_t maxLength_ = kMaxMessageLength;
  std::string fault_;
};

// A normal-delivery datagram: the receiver's (or sender's) session token,
// then the message.
std::vector<uint8_t> EncodeDatagram(uint64_t token, const NSpMessageHeader& header, std::span<const uint8_t> body);
bool DecodeDatagram(std::span<const uint8_t> datagram, uint64_t& token, NSpMessageHeader& header,
                    std::span<const uint8_t>& body);

// kNSpJoinRequest: name and password (32 bytes each), player type, game id,
// custom-data length, custom data.
std::vector<uint8_t> EncodeJoinRequest(const NSpJoinRequestMessage& request, uint32_t gameID);
bool DecodeJoinRequest(std::span<const uint8_t> body, NSpJoinRequestMessage& request, uint32_t& gameID);

// kNSpJoinApproved: the client's session token for datagrams.
std::vector<uint8_t> EncodeJoinApproved(uint64_t token);
bool DecodeJoinApproved(std::span<const uint8_t> body, uint64_t& token);

// kNSpJoinResponseWithData: size word, then that many bytes (at most 1280).
std::vector<uint8_t> EncodeJoinResponse(std::span<const uint8_t> data);
bool DecodeJoinResponse(std::span<const uint8_t> body, std::span<const uint8_t>& data);

// kNSpPlayerJoined: id, type, name (32 bytes).
std::vector<uint8_t> EncodePlayerJoined(const NSpPlayerInfo& player);
bool DecodePlayerJoined(std::span<const uint8_t> body, NSpPlayerInfo& player);

// kNSpPlayerLeft: id, then the reason (a body of the id alone reads as
// kNSpLeftNormally).
std::vector<uint8_t> EncodePlayerLeft(NSpPlayerID id, uint32_t reason);
bool DecodePlayerLeft(std::span<const uint8_t> body, NSpPlayerID& id, uint32_t& reason);

}  // namespace nethost
