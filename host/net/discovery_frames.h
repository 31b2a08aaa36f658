// The discovery wire: a browser's query and an advertiser's answer, both
// big-endian. Decoders check every length against the datagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nethost {

struct DiscoveryQuery {
  uint32_t gameID = 0;
  uint32_t nonce = 0;  // echoed by the answers, so that only answers to our own queries count
};

struct DiscoveryAnswer {
  uint32_t gameID = 0;
  uint32_t nonce = 0;
  uint64_t instance = 0;  // the advertising endpoint, the same in all its answers
  std::string name;
  std::span<const uint8_t> data;  // points into the datagram
};

inline constexpr size_t kMaxDiscoveryDatagram = 4 + 4 + 4 + 8 + 1 + 255 + 4 + 4096;

std::vector<uint8_t> EncodeQuery(const DiscoveryQuery& query);
bool DecodeQuery(std::span<const uint8_t> datagram, DiscoveryQuery& query);
std::vector<uint8_t> EncodeAnswer(const DiscoveryAnswer& answer);
bool DecodeAnswer(std::span<const uint8_t> datagram, DiscoveryAnswer& answer);

}  // namespace nethost
