/*
 * Keeps the links back to the broadcasters, so that a listener being destroyed can take itself off
 * their lists.
 */
#include "CMsgListener.h"

#include "CMsgBroadcaster.h"

CMsgListener::~CMsgListener() { RemoveFromBroadcasters(); }

void CMsgListener::AddBroadcaster(CMsgBroadcaster* broadcaster) { mBroadcasters.push_back(broadcaster); }

void CMsgListener::RemoveBroadcaster(CMsgBroadcaster* broadcaster) { mBroadcasters.remove(broadcaster); }

void CMsgListener::RemoveFromBroadcasters() {
  // Walks a copy, because RemoveListener calls back into RemoveBroadcaster, which erases from
  // mBroadcasters.
  const std::list<CMsgBroadcaster*> broadcasters = mBroadcasters;
  for (CMsgBroadcaster* broadcaster : broadcasters) broadcaster->RemoveListener(this);
}
