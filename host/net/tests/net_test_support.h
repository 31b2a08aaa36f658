// Shared helpers of the networking kit's tests: waiting for traffic, and
// games on the loopback network.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "NetSprocket.h"

namespace nettest {

// Runs `step` until `done` holds or a generous minute has passed (traffic on
// the loopback network arrives at once, but is not promised to be there on
// the very first look, and a loaded machine may not run us for a while).
inline bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (step) step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A received message, copied out of the kit's block.
struct Received {
  uint32_t what = 0;
  NSpPlayerID from = 0;
  NSpPlayerID to = 0;
  std::vector<uint8_t> body;
  std::string Text() const { return {body.begin(), body.end()}; }
};

// Takes every message that waits on the game.
inline void Drain(NSpGameReference game, std::vector<Received>& into) {
  while (NSpMessageHeader* message = NSpMessage_Get(game)) {
    const uint8_t* body = NSpMessageBody(message);
    into.push_back({message->what, message->from, message->to,
                    std::vector<uint8_t>(body, body + message->messageLen - sizeof(NSpMessageHeader))});
    NSpMessage_Release(game, message);
  }
}

// Every game of a test with the messages it has received so far; polling
// takes what waits on all of them.
class GameLogs {
 public:
  std::vector<Received>& Log(NSpGameReference game) { return logs_[game]; }
  void Forget(NSpGameReference game) { logs_.erase(game); }
  void Pump() {
    for (auto& [game, log] : logs_) Drain(game, log);
  }
  size_t Count(NSpGameReference game, uint32_t what) {
    const std::vector<Received>& log = logs_[game];
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [what](const Received& r) { return r.what == what; }));
  }
  // Polls until `game` has received `count` messages of type `what`; the
  // last of them (type 0 when they did not come).
  Received WaitFor(NSpGameReference game, uint32_t what, size_t count = 1) {
    Log(game);
    if (!PollUntil([&] { return Count(game, what) >= count; }, [&] { Pump(); })) return {};
    const std::vector<Received>& log = logs_[game];
    return *std::find_if(log.rbegin(), log.rend(), [what](const Received& r) { return r.what == what; });
  }
  std::vector<uint32_t> Types(NSpGameReference game, uint32_t from = 1000) {
    std::vector<uint32_t> types;
    for (const Received& r : logs_[game]) {
      if (r.what >= from && r.what < kNSpSystemMessagePrefix) types.push_back(r.what);
    }
    return types;
  }

 private:
  std::map<NSpGameReference, std::vector<Received>> logs_;
};

inline NSpGameReference HostOnFreePort(uint32_t maxPlayers, const std::string& password, uint16_t& port) {
  NSpProtocolListReference list = nullptr;
  EXPECT_EQ(NSpProtocolList_New(NSpProtocol_CreateIP(0, 0, 0), &list), 0);
  NSpGameReference game = nullptr;
  EXPECT_EQ(NSpGame_Host(&game, list, maxPlayers, "game", password, "host", 7, kNSpClientServer,
                         kNSpGameFlag_DontAdvertise),
            0);
  NSpProtocolList_Dispose(list);
  NSpGameInfo info;
  if (game != nullptr) NSpGame_GetInfo(game, info);
  port = info.port;
  return game;
}

inline NSpGameReference Join(uint16_t port, const std::string& name, const std::string& password,
                             const std::vector<uint8_t>& custom = {}) {
  NSpAddressReference address = NSpCreateIPAddressReference("127.0.0.1", std::to_string(port).c_str());
  EXPECT_NE(address, nullptr);
  NSpGameReference game = nullptr;
  EXPECT_EQ(NSpGame_Join(&game, address, name, password, 3, custom.data(), static_cast<uint32_t>(custom.size()), 0),
            0);
  NSpReleaseAddressReference(address);
  return game;
}

}  // namespace nettest
