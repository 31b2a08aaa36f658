// The sending side of observer messages. Every listener in the list when a
// broadcast starts, and every listener added during it, receives the message
// once per occurrence in the list, in list order; a listener removed before
// its turn receives nothing. Broadcasts may nest, and a listener may destroy
// the broadcaster: the broadcasts in progress then end at once.
#pragma once

#include <cstdint>
#include <list>

#include "CMsgListener.h"

// "ebde": sent by a broadcaster's destructor, with itself as parameter.
constexpr unsigned long kBroadcasterDestroyedMessage = 0x65626465;

class CMsgBroadcaster {
 public:
  CMsgBroadcaster() = default;
  // Sends "ebde" to its listeners, then leaves them.
  virtual ~CMsgBroadcaster();
  CMsgBroadcaster(const CMsgBroadcaster&) = delete;
  CMsgBroadcaster& operator=(const CMsgBroadcaster&) = delete;

  void AddListener(CMsgListener* listener);     // repeats are kept
  void RemoveListener(CMsgListener* listener);  // every occurrence
  void RemoveFromListeners();                   // the listeners forget it; its own list stays
  void BroadcastMessage(unsigned long message, void* parameter) const;

  bool IsBroadcasting() const { return mBroadcasting; }
  void SetBroadcasting(bool broadcasting) { mBroadcasting = broadcasting; }

 private:
  // One broadcast in progress, innermost first.
  struct Broadcast {
    bool destroyed;
    Broadcast* outer;
  };

  bool mBroadcasting = true;
  std::uint32_t mChangeCount = 0;
  std::list<CMsgListener*> mListeners;
  mutable Broadcast* mInProgress = nullptr;
};
