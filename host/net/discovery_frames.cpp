/*
 * Writes discovery queries and answers as datagrams and reads them back through WireWriter and
 * WireReader, field by field in the same order on both sides. A leading magic number tells the two
 * kinds apart. When a decoder returns false, its output may already be partly filled and must not
 * be used.
 */
#include "discovery_frames.h"

#include "OpenPlay.h"
#include "net_wire.h"

namespace nethost {
namespace {

constexpr uint32_t kQueryMagic = NMFourCharCode("NMQ1");
constexpr uint32_t kAnswerMagic = NMFourCharCode("NMA1");

}  // namespace

std::vector<uint8_t> EncodeQuery(const DiscoveryQuery& query) {
  std::vector<uint8_t> datagram;
  WireWriter writer(datagram);
  writer.U32(kQueryMagic);
  writer.U32(query.gameID);
  writer.U32(query.nonce);
  return datagram;
}

bool DecodeQuery(std::span<const uint8_t> datagram, DiscoveryQuery& query) {
  WireReader reader(datagram);
  uint32_t magic = 0;
  // Nothing may follow the nonce: a query is exactly three 32-bit fields, 12 bytes.
  return reader.U32(magic) && magic == kQueryMagic && reader.U32(query.gameID) && reader.U32(query.nonce) &&
         reader.AtEnd();
}

std::vector<uint8_t> EncodeAnswer(const DiscoveryAnswer& answer) {
  std::vector<uint8_t> datagram;
  WireWriter writer(datagram);
  writer.U32(kAnswerMagic);
  writer.U32(answer.gameID);
  writer.U32(answer.nonce);
  writer.U64(answer.instance);
  // The length goes out as one byte, so the name is cut to the limit before the cast.
  const size_t nameLength = std::min(answer.name.size(), kNMMaxServiceName);
  writer.U8(static_cast<uint8_t>(nameLength));
  writer.Bytes({reinterpret_cast<const uint8_t*>(answer.name.data()), nameLength});
  writer.U32(static_cast<uint32_t>(answer.data.size()));
  writer.Bytes(answer.data);
  return datagram;
}

bool DecodeAnswer(std::span<const uint8_t> datagram, DiscoveryAnswer& answer) {
  WireReader reader(datagram);
  uint32_t magic = 0;
  uint8_t nameLength = 0;
  std::span<const uint8_t> name;
  uint32_t dataLength = 0;
  if (!reader.U32(magic) || magic != kAnswerMagic || !reader.U32(answer.gameID) || !reader.U32(answer.nonce) ||
      !reader.U64(answer.instance) || !reader.U8(nameLength) || !reader.Bytes(nameLength, name) ||
      !reader.U32(dataLength)) {
    return false;
  }
  // The data must fill the rest of the datagram exactly: a declared 10 with 9 or 11 bytes left is
  // refused.
  if (dataLength > kNMMaxEnumerationData || dataLength != reader.Remaining()) return false;
  answer.name.assign(name.begin(), name.end());
  return reader.Bytes(dataLength, answer.data);
}

}  // namespace nethost
