// Shared helpers of the message-server tests and benchmark: servers on the
// loopback network and the messages they received.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CMessageServer.h"

namespace nettest {

constexpr unsigned long kLoopback = 0x7F000001;

// A received message, copied out of the server's.
struct Got {
  MessageID id = 0;
  EntityID from = -2;
  EntityID to = -2;
  std::vector<uint8_t> data;

  std::string Text() const { return {data.begin(), data.end()}; }
  uint32_t Word(size_t index) const {
    uint32_t word = 0;
    std::memcpy(&word, data.data() + 4 * index, 4);
    return word;
  }
};

inline void Drain(CMessageServer& server, std::vector<Got>& into) {
  while (CNetworkMessage* message = server.GetNextMessage()) {
    const auto* bytes = static_cast<const uint8_t*>(message->GetData());
    into.push_back({message->GetMsgID(), message->GetMsgFrom(), message->GetMsgTo(),
                    std::vector<uint8_t>(bytes, bytes + message->GetDataSize())});
    delete message;
  }
}

// Runs `step` until `done` holds or a generous minute has passed; loopback
// traffic arrives at once but is not promised to be there at the first look.
inline bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Starts the server on a free port (tried at random); the port, or 0.
inline unsigned short StartOnFreePort(CMessageServer& server, unsigned long maxPlayers, const char* password,
                                      CMessageServer::JoinCallback callback = nullptr, void* data = nullptr) {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto port = static_cast<unsigned short>(20000 + random() % 40000);
    if (server.Start(port, maxPlayers, CString("game"), CString(password), 7, callback, data) == 0) return port;
  }
  return 0;
}

}  // namespace nettest
