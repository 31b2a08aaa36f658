// Feeds a sequence of message-server messages, as a peer could make them
// arrive, to a DirectPlay 8 client and server that hold no session: join
// answers, players joining and leaving, unknown player ids, data, and
// messages after the session ended. The handler keeps some receive
// buffers and returns them later.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "VxnDirectPlay.h"
#include "VxnDirectPlayClient.h"
#include "VxnDirectPlayServer.h"

namespace {

class FuzzMessage final : public CNetworkMessage {
 public:
  FuzzMessage(MessageID id, EntityID from, const uint8_t* data, size_t size) : mData(data, data + size) {
    Initialise(id, from, 0, mData.size(), mData.data());
  }

 private:
  std::vector<uint8_t> mData;
};

std::vector<void*> gKept;

HRESULT Handle(void*, DWORD id, void* message) {
  if (id == DPN_MSGID_RECEIVE) {
    auto* receive = static_cast<DPNMSG_RECEIVE*>(message);
    volatile uint8_t sum = 0;
    for (DWORD i = 0; i < receive->dwReceiveDataSize; ++i) sum = sum + receive->pReceiveData[i];
    if (receive->dwReceiveDataSize % 2 == 1) {
      gKept.push_back(receive->hBufferHandle);
      return DPNSUCCESS_PENDING;
    }
  }
  if (id == DPN_MSGID_CONNECT_COMPLETE) {
    auto* complete = static_cast<DPNMSG_CONNECT_COMPLETE*>(message);
    const auto* reply = static_cast<const uint8_t*>(complete->pvApplicationReplyData);
    volatile uint8_t sum = 0;
    for (DWORD i = 0; reply != nullptr && i < complete->dwApplicationReplyDataSize; ++i) sum = sum + reply[i];
  }
  return S_OK;
}

const MessageID kIds[] = {2, 3, 4, 5, 6, 7, 1001, 1000, 1};

// Takes the queued messages with a buffer of `size` bytes.
void ReadQueue(Vexilon::VxnDirectPlay& session, DWORD size) {
  std::vector<uint8_t> buffer(size);
  DPID from = 0, to = 0;
  for (DWORD given = size; session.Receive(&from, &to, buffer.data(), &given) == S_OK; given = size) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Vexilon::VxnDirectPlayClient client;
  Vexilon::VxnDirectPlayServer server;
  client.Initialize(&Handle, nullptr);
  server.Initialize(&Handle, nullptr);
  Vexilon::VxnDirectPlay session;
  // Each message: id selector, sender, length, then that many bytes.
  size_t at = 0;
  while (at + 3 <= size) {
    const MessageID id = kIds[data[at] % std::size(kIds)];
    const bool toServer = (data[at] & 0x80) != 0;
    const auto from = static_cast<EntityID>(static_cast<int8_t>(data[at + 1]));
    const size_t length = std::min<size_t>(data[at + 2] * 8u, size - at - 3);
    auto* message = new FuzzMessage(id, from, data + at + 3, length);
    bool kept = false;
    if ((data[at] & 0x40) != 0) {
      kept = toServer ? session.HandleServerMessage(message) : session.HandleClientMessage(message);
    } else {
      kept = toServer ? server.HandleMessage(message) : client.HandleMessage(message);
    }
    if (!kept) delete message;
    if ((data[at + 1] & 0x10) != 0) ReadQueue(session, data[at + 2]);
    at += 3 + length;
  }
  for (void* handle : gKept) Vexilon::VxnDirectPlayMsgHandler::ReturnBuffer(handle);
  gKept.clear();
  return 0;
}
