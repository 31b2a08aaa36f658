// Synchronous observer messages: a broadcaster calls DoMessage(message,
// parameter) of each of its listeners in turn. A message is a 32-bit number,
// by convention a four-character code.
#pragma once

#include <list>

class CMsgBroadcaster;

class CMsgListener {
 public:
  CMsgListener() = default;
  // Leaves every broadcaster first: no message reaches a listener whose
  // destruction has begun.
  virtual ~CMsgListener();
  CMsgListener(const CMsgListener&) = delete;
  CMsgListener& operator=(const CMsgListener&) = delete;

  virtual void DoMessage(unsigned long message, void* parameter) = 0;

  bool IsListening() const { return mListening; }
  // A listener that is not listening stays with its broadcasters but is
  // skipped by their broadcasts.
  void SetListening(bool listening) { mListening = listening; }

  // Book-keeping of the broadcasters this listener was added to; the
  // broadcasters call these from AddListener and RemoveListener.
  void AddBroadcaster(CMsgBroadcaster* broadcaster);
  void RemoveBroadcaster(CMsgBroadcaster* broadcaster);  // every occurrence
  void RemoveFromBroadcasters();

 private:
  bool mListening = true;
  std::list<CMsgBroadcaster*> mBroadcasters;  // insertion order, repeats kept
};
