// Test helper (not installed): a client in a process of its own. It joins
// the game at 127.0.0.1:<port> with the password "pw", says "hello" to the
// host (id 1000), answers the host's message 1001 with the same data as
// 1002, and leaves. Exits 0 when all of that happened within ten seconds.
#include <cstdlib>
#include <string>
#include <vector>

#include "CMessageServer.h"
#include "net_server_support.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto port = static_cast<unsigned short>(std::atoi(argv[1]));
  CMessageServer client;
  if (client.Connect(nettest::kLoopback, port, CString("peer"), CString("pw"), 5, 0, nullptr) != 0) return 3;
  std::vector<nettest::Got> log;
  auto has = [&](MessageID id) {
    for (const nettest::Got& got : log) {
      if (got.id == id) return true;
    }
    return false;
  };
  auto pump = [&] { nettest::Drain(client, log); };
  if (!nettest::PollUntil([&] { return has(kMsgIDJoinApproved) || has(kMsgIDJoinDenied); }, pump)) return 4;
  if (!has(kMsgIDJoinApproved)) return 5;
  if (client.SendMessageTo(kNSpHostOnly, kSendFlagGuaranteed | kSendFlagNotToSelf, 1000, 5, "hello") != 0) return 6;
  if (!nettest::PollUntil([&] { return has(1001); }, pump)) return 7;
  for (const nettest::Got& got : log) {
    if (got.id == 1001) {
      client.SendMessageTo(kNSpHostOnly, kSendFlagGuaranteed | kSendFlagNotToSelf, 1002, got.data.size(),
                           got.data.data());
    }
  }
  client.Disconnect();
  return 0;
}
