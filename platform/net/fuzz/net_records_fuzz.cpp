// Feeds one input to the network library's readers of received data: the
// service record, the conversion of a received kit message of any type into
// the library's message (the input's first byte picks the type, the rest is
// the body), and dotted address text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "CInternetUtilities.h"
#include "CNetworkMessage.h"
#include "NetworkServiceRecord.h"

namespace {

constexpr uint32_t kTypes[] = {kNSpJoinApproved, kNSpJoinDenied, kNSpPlayerJoined, kNSpPlayerLeft,
                               kNSpGameTerminated, kNSpJoinResponseWithData, kNSpPeerFault, 999, 1000, 0xFFFFFFFF};

void ConvertMessage(const uint8_t* data, size_t size) {
  if (size == 0) return;
  // A block as the kit hands it over: the header, then the body.
  void* block = ::operator new(sizeof(NSpMessageHeader) + size - 1);
  auto* header = new (block) NSpMessageHeader{};
  header->what = kTypes[data[0] % std::size(kTypes)];
  header->messageLen = static_cast<uint32_t>(sizeof(NSpMessageHeader) + size - 1);
  std::memcpy(header + 1, data + 1, size - 1);
  CNSpMessage message(nullptr, header);
  const MessageID id = message.Convert();
  if (id == kMsgIDJoinResponse && message.GetDataJoinResponse()->size > kMaxJoinResponseData) __builtin_trap();
  if (id >= kMsgIDFirstApplication && message.GetDataSize() != size - 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto record = DecodeServiceRecord({data, size})) {
    if (record->dataSize + kServiceRecordHeaderSize != size) __builtin_trap();
  }
  ConvertMessage(data, size);
  CInternetUtilities::ConvertIPAddress(CString(reinterpret_cast<const char*>(data), static_cast<long>(size)), false);
  return 0;
}
