// The raw peer: a bare DirectPlay 4 player in an online session. It joins
// the first session of the program it finds and sends what its input
// says, never checking anything; what it receives it reads and forgets,
// or answers with the bytes its input set for that message type.
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "DirectPlay4Interfaces.h"
#include "DirectPlayIdentifiers.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "online_client.h"
#include "online_protocol.h"
#include "online_tool_support.h"

namespace onlinetool {

namespace {

constexpr UINT kJoinMessage = 0x8200;
constexpr UINT kAnswerMessage = 0x8201;  // wParam: the player to answer
constexpr std::size_t kLargestRandom = 65536;
constexpr uint32_t kLastType = 56;

struct RawPeer {
  IDirectPlay4* session = nullptr;
  HANDLE receiveEvent = nullptr;
  DPID self = 0;
  DPID target = 0;  // 0: every player
  bool joining = false;
  GUID found{};
  uint32_t answeredType = 0;  // 0: nothing is answered
  std::vector<uint8_t> answer;
  HWND owner = nullptr;
};

RawPeer gPeer;

BOOL SessionFound(const DPSESSIONDESC2* session, DWORD*, DWORD, void* owner) {
  if (session == nullptr || gPeer.joining) return TRUE;
  gPeer.joining = true;
  gPeer.found = session->guidInstance;
  PostMessageA(static_cast<HWND>(owner), kJoinMessage, 0, 0);
  return TRUE;
}

void Join() {
  DPSESSIONDESC2 description{};
  description.dwSize = sizeof description;
  description.guidInstance = gPeer.found;
  const HRESULT opened = gPeer.session->Open(&description, 0);
  char name[] = "rawpeer";
  DPNAME player{sizeof(DPNAME), 0, name, nullptr};
  if (opened < 0 || gPeer.session->CreatePlayer(&gPeer.self, &player, gPeer.receiveEvent, nullptr, 0, 0) != S_OK) {
    std::printf("join-failed\n");
    PostQuitMessage(1);
    return;
  }
  std::printf("joined %u\n", gPeer.self);
}

uint32_t MessageType(const uint8_t* message) {
  uint32_t type = 0;
  std::memcpy(&type, message + 4, 2);
  return type;
}

// Reads what arrives, has the answers sent and says when the session ends.
DWORD WINAPI ReceiveForever(LPVOID) {
  std::vector<uint8_t> buffer(1 << 20);
  while (WaitForSingleObject(gPeer.receiveEvent, INFINITE) == WAIT_OBJECT_0) {
    DPID from = 0, to = 0;
    for (DWORD size = static_cast<DWORD>(buffer.size());
         gPeer.session->Receive(&from, &to, 0, buffer.data(), &size) != DPERR_NOMESSAGES;
         size = static_cast<DWORD>(buffer.size())) {
      if (size > buffer.size()) buffer.resize(size);
      DWORD type = 0;
      if (from == 0 && size >= 4) std::memcpy(&type, buffer.data(), 4);
      if (from == 0 && type == DPSYS_SESSIONLOST) std::printf("session-lost\n");
      if (from != 0 && size >= 8 && gPeer.answeredType != 0 && MessageType(buffer.data()) == gPeer.answeredType) {
        PostMessageA(gPeer.owner, kAnswerMessage, from, 0);
      }
    }
  }
  return 0;
}

void Send(const std::vector<uint8_t>& bytes, DPID to = gPeer.target) {
  gPeer.session->SendEx(gPeer.self, to, DPSEND_GUARANTEED, const_cast<uint8_t*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()), 0, 0, nullptr, nullptr);
}

// A message of the protocol's version with the type, so that it passes
// the version check and meets the type's own checks.
std::vector<uint8_t> Headed(uint32_t type, std::size_t size) {
  std::vector<uint8_t> bytes(size);
  const uint32_t head[2] = {kQvlVersion, type};
  if (size > 0) std::memcpy(bytes.data(), head, std::min(size, sizeof head));
  return bytes;
}

// Mostly small messages, one in sixteen up to 64 KiB; half with a valid
// head and a random type, the rest random through and through.
void SendRandom(uint32_t count, uint32_t seed) {
  std::mt19937 random(seed);
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t size = random() % 16 == 0 ? random() % (kLargestRandom + 1) : random() % 513;
    std::vector<uint8_t> bytes = Headed(1 + random() % kLastType, size);
    const std::size_t from = random() % 2 == 0 ? std::min<std::size_t>(8, size) : 0;
    for (std::size_t k = from; k < size; ++k) bytes[k] = static_cast<uint8_t>(random());
    Send(bytes);
  }
}

// Copies of one chat to everybody whose text fills the size.
void SendFlood(std::size_t size, uint32_t count) {
  std::vector<uint8_t> bytes = Headed(kMsgChat, size);
  if (size >= 17) {
    const uint32_t kind = 3;
    std::memcpy(bytes.data() + 8, &kind, 4);
    std::memset(bytes.data() + 12, 'x', size - 17);
  }
  for (uint32_t i = 0; i < count; ++i) Send(bytes);
}

LRESULT RawPeerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kJoinMessage) {
    Join();
    return 0;
  }
  if (message == kAnswerMessage) {
    Send(gPeer.answer, static_cast<DPID>(wParam));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

WNDPROC RawPeerProcedure() { return &RawPeerWindowProc; }

bool StartRawPeer(HWND owner, const std::string&) {
  void* object = nullptr;
  if (CoCreateInstance(CLSID_DirectPlay, nullptr, 0, IID_IDirectPlay4A, &object) != S_OK) return false;
  gPeer.session = static_cast<IDirectPlay4*>(object);
  gPeer.owner = owner;
  gPeer.receiveEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CreateThread(nullptr, 0, &ReceiveForever, nullptr, 0, nullptr);
  DPSESSIONDESC2 filter{};
  filter.dwSize = sizeof filter;
  filter.guidApplication = DPQVLXK_GUID;
  return gPeer.session->EnumSessions(&filter, 0, &SessionFound, owner, 0) == S_OK;
}

void RawPeerCommand(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "quit") {
    // Leaving the session first sends what still waits.
    if (gPeer.session != nullptr) gPeer.session->Close();
    PostQuitMessage(0);
    return;
  }
  if (gPeer.self == 0) {
    std::printf("not-joined\n");
    return;
  }
  if (command == "to") {
    words >> gPeer.target;
  } else if (command == "bytes") {
    std::string hex;
    words >> hex;
    Send(BytesFromHex(hex));
  } else if (command == "random") {
    uint32_t count = 0, seed = 0;
    words >> count >> seed;
    SendRandom(count, seed);
  } else if (command == "flood") {
    std::size_t size = 0;
    uint32_t count = 0;
    words >> size >> count;
    SendFlood(size, count);
  } else if (command == "answer") {
    std::string hex;
    words >> gPeer.answeredType >> hex;
    gPeer.answer = BytesFromHex(hex);
  }
  std::printf("done %s\n", command.c_str());
}

}  // namespace onlinetool
