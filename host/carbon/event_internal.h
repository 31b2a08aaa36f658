// What the parts of the Event Manager share.
#pragma once

#include <atomic>
#include <cstdint>

#include "CFRunLoop.h"
#include "CarbonEvents.h"

struct OpaqueEventRef {
  std::uint32_t eventClass;
  std::uint32_t eventKind;
  EventTime time;
  std::atomic<int> references{1};
  std::atomic<bool> queued{false};
};

struct OpaqueEventLoopRef {
  CFRunLoopRef runLoop;  // the thread's run loop, which lives as long as its thread
};

namespace carbonhost {

constexpr OSStatus kNoErr = 0;
constexpr OSStatus kParamErr = -50;
constexpr OSStatus kMemFullErr = -108;

// True while QuitApplicationEventLoop has asked the innermost application
// event loop to end and it has not ended yet.
bool ApplicationLoopQuitting();

}  // namespace carbonhost
