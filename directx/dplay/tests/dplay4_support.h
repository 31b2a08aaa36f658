// What the DirectPlay 4 tests and their peer program share: the
// application's identifier, making the objects, addresses from the lobby,
// and running the event loop until something has happened.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "CarbonEvents.h"
#include "DirectPlay4Interfaces.h"

namespace dplay4test {

inline constexpr GUID kApplication{0x6D1E5A02, 0x3333, 0x4444, {8, 7, 6, 5, 4, 3, 2, 1}};

// A new object with the caller's one reference.
template <typename Interface>
Interface* Make(Wyndle::IUnknown* (*maker)(const GUID&)) {
  Wyndle::IUnknown* object = maker(GUID{});
  object->AddRef();
  return static_cast<Interface*>(object);
}

// "host:port" as the lobby makes it.
inline std::string CompoundAddress(const char* host, uint16_t port) {
  IDirectPlayLobby3* lobby = Make<IDirectPlayLobby3>(&Vexilon::MakeDirectPlayLobby);
  DPCOMPOUNDADDRESSELEMENT elements[2] = {
      {DPAID_INet, static_cast<DWORD>(std::strlen(host) + 1), const_cast<char*>(host)},
      {DPAID_INetPort, sizeof port, &port}};
  char address[64] = {};
  DWORD size = sizeof address;
  lobby->CreateCompoundAddress(elements, 2, address, &size);
  lobby->Release();
  return address;
}

// Runs the event loop until `done` holds or a generous minute has passed.
inline bool RunUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    RunCurrentEventLoop(0.002);
  }
  return true;
}

}  // namespace dplay4test
