#include "CarbonEvents.h"

namespace Vexilon {

template <typename Handle>
void PollMessageServer(CMessageServer& server, Handle handle) {
  const EventTime deadline = GetCurrentEventTime() + 0.003;
  while (CNetworkMessage* message = server.GetNextMessage()) {
    if (!handle(message)) delete message;
    if (GetCurrentEventTime() > deadline) break;
  }
}

}  // namespace Vexilon
