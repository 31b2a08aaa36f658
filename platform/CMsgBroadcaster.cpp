#include "CMsgBroadcaster.h"

#include <algorithm>

CMsgBroadcaster::~CMsgBroadcaster() {
  BroadcastMessage(kBroadcasterDestroyedMessage, this);
  RemoveFromListeners();
  // Every broadcast still running on this broadcaster, not only the
  // innermost, must stop touching it.
  for (Broadcast* broadcast = mInProgress; broadcast != nullptr; broadcast = broadcast->outer) {
    broadcast->destroyed = true;
  }
}

void CMsgBroadcaster::AddListener(CMsgListener* listener) {
  mListeners.push_back(listener);
  ++mChangeCount;
  listener->AddBroadcaster(this);
}

void CMsgBroadcaster::RemoveListener(CMsgListener* listener) {
  mListeners.remove(listener);
  ++mChangeCount;
  listener->RemoveBroadcaster(this);
}

void CMsgBroadcaster::RemoveFromListeners() {
  for (CMsgListener* listener : mListeners) listener->RemoveBroadcaster(this);
}

void CMsgBroadcaster::BroadcastMessage(unsigned long message, void* parameter) const {
  if (!mBroadcasting) return;
  Broadcast broadcast{false, mInProgress};
  mInProgress = &broadcast;
  std::uint32_t seenChanges = mChangeCount;
  std::list<CMsgListener*> pending = mListeners;
  std::list<CMsgListener*> done;
  while (!pending.empty()) {
    CMsgListener* listener = pending.front();
    pending.pop_front();
    done.push_back(listener);
    if (listener->IsListening()) listener->DoMessage(message, parameter);
    if (broadcast.destroyed) return;
    if (mChangeCount != seenChanges) {
      // The list changed: what is left is the current list less one
      // occurrence of each listener already served.
      seenChanges = mChangeCount;
      pending = mListeners;
      for (CMsgListener* served : done) {
        const auto it = std::find(pending.begin(), pending.end(), served);
        if (it != pending.end()) pending.erase(it);
      }
    }
  }
  mInProgress = broadcast.outer;
}
