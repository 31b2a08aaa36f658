// The other process of the DirectPlay 4 tests: hosts a session on the port
// it is given (discovery on the given port, loopback only), echoes every
// message a player sends it back to that player, and closes the session
// cleanly when a player sends "close". Exits 3 when the port is taken.
#include <cstdlib>
#include <string>

#include "MainThreadIdle.h"
#include "OpenPlay.h"
#include "dplay4_support.h"

using namespace dplay4test;

namespace {

// Answers the queued messages; false once asked to close.
bool AnswerMessages(IDirectPlay4& session, DPID self) {
  char buffer[4096];
  DPID from = 0, to = 0;
  for (DWORD size = sizeof buffer; session.Receive(&from, &to, 0, buffer, &size) == S_OK; size = sizeof buffer) {
    if (from == 0) continue;  // a system message
    if (std::string(buffer, size) == "close") return false;
    session.SendEx(self, from, DPSEND_GUARANTEED, buffer, size, 0, 0, nullptr, nullptr);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  NMSetDiscoveryScope(static_cast<uint16_t>(std::atoi(argv[1])), true);
  IDirectPlay4* session = Make<IDirectPlay4>(&Vexilon::MakeDirectPlay);
  std::string address = CompoundAddress("127.0.0.1", static_cast<uint16_t>(std::atoi(argv[2])));
  session->InitializeConnection(address.data(), 0);
  char sessionName[] = "Peer";
  DPSESSIONDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DPSESSION_CLIENTSERVER | DPSESSION_MIGRATEHOST;
  description.guidApplication = kApplication;
  description.dwMaxPlayers = 2;
  description.lpszSessionNameA = sessionName;
  if (session->Open(&description, DPOPEN_CREATE) != S_OK) return 3;
  char playerName[] = "Host";
  DPNAME name{sizeof(DPNAME), 0, playerName, nullptr};
  DPID self = 0;
  if (session->CreatePlayer(&self, &name, nullptr, nullptr, 0, 0) != S_OK) return 4;
  while (AnswerMessages(*session, self)) {
    Wyndle::YieldWaitPass();
    Wyndle::IdleMainThread(Wyndle::kIdleUntilWoken);
  }
  session->Close();
  session->Release();
  return 0;
}
