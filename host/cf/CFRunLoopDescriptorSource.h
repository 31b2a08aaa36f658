// A run-loop source over file descriptors that its owner names anew before
// every wait, so that the set may change from one wait to the next (a
// socket accepted, another closed, output queued). The loop sleeps until
// one of them is ready or the owner's own deadline falls due, and then
// calls the owner on its thread.
#pragma once

#include <poll.h>

#include <vector>

#include "CFRunLoop.h"

struct CFRunLoopDescriptorSourceContext {
  void* info;  // passed to both callbacks
  // Appends the descriptors with the poll(2) events that matter now. Lowers
  // `lookWithin` (seconds; negative, as it comes, means no limit) when the
  // owner must be called although no descriptor becomes ready: 0 when work
  // waits already, or the time left to a deadline of its own.
  void (*watch)(void* info, std::vector<pollfd>& fds, CFTimeInterval& lookWithin);
  // Called when a descriptor is ready or the time `watch` gave has passed.
  void (*perform)(void* info);
};

// Null when a callback is null or the source's clock descriptor cannot be
// made. The callbacks run on the thread of the run loop the source is
// added to; once the source is removed from it, they are not called again.
CFRunLoopSourceRef CFRunLoopDescriptorSourceCreate(const CFRunLoopDescriptorSourceContext& context);
