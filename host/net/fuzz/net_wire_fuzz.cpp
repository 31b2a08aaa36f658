// Feeds one input to every reader of network input the kit has: the stream
// framing (in chunks whose sizes the input's first byte chooses, with a
// small message limit when its top bit is set), datagrams, the system
// messages' bodies, and the discovery queries and answers. Each must refuse
// what does not hold together, and never read past what arrived.
#include <cstddef>
#include <cstdint>
#include <span>

#include "NetSprocket.h"
#include "discovery_frames.h"
#include "session_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  if (size == 0) return 0;

  nethost::FrameReader reader;
  const size_t chunk = 1 + data[0] % 64;
  if ((data[0] & 0x80) != 0) reader.SetMaxMessageLength(nethost::kHeaderSize + 100);  // as for a join request
  for (size_t at = 1; at < size; at += chunk) {
    reader.Append(input.subspan(at, std::min(chunk, size - at)));
    NSpMessageHeader header;
    std::span<const uint8_t> body;
    while (reader.Next(header, body) == nethost::FrameReader::Status::kMessage) {
      if (body.size() != header.messageLen - nethost::kHeaderSize) __builtin_trap();
    }
  }

  uint64_t token = 0;
  NSpMessageHeader header;
  std::span<const uint8_t> body;
  nethost::DecodeDatagram(input, token, header, body);

  NSpJoinRequestMessage request;
  uint32_t gameID = 0;
  nethost::DecodeJoinRequest(input, request, gameID);
  nethost::DecodeJoinApproved(input, token);
  std::span<const uint8_t> response;
  nethost::DecodeJoinResponse(input, response);
  NSpPlayerInfo player;
  nethost::DecodePlayerJoined(input, player);
  NSpPlayerID id = 0;
  uint32_t reason = 0;
  nethost::DecodePlayerLeft(input, id, reason);

  nethost::DiscoveryQuery query;
  nethost::DecodeQuery(input, query);
  nethost::DiscoveryAnswer answer;
  nethost::DecodeAnswer(input, answer);
  return 0;
}
