// What the parts of the Event Manager share.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "CFRunLoop.h"
#include "CGGeometry.h"
#include "CarbonEvents.h"

namespace carbonhost {

struct EventParameter {
  EventParamName name;
  EventParamType type;
  std::vector<std::uint8_t> bytes;
};

}  // namespace carbonhost

// An event's parameters are set and read by one thread at a time: the one
// that makes it before posting, then the main thread.
struct OpaqueEventRef {
  std::uint32_t eventClass;
  std::uint32_t eventKind;
  EventTime time;
  std::atomic<int> references{1};
  std::atomic<bool> queued{false};
  std::vector<carbonhost::EventParameter> parameters;

  carbonhost::EventParameter* FindParameter(EventParamName name);
};

struct OpaqueEventLoopRef {
  CFRunLoopRef runLoop;  // the thread's run loop, which lives as long as its thread
};

namespace carbonhost {

constexpr OSStatus kNoErr = 0;
constexpr OSStatus kParamErr = -50;
constexpr OSStatus kMemFullErr = -108;
constexpr OSStatus kCoercionFailErr = -1700;  // a parameter of another type than asked

// True while QuitApplicationEventLoop has asked the innermost application
// event loop to end and it has not ended yet.
bool ApplicationLoopQuitting();

// Records where the mouse is, for GetGlobalMouse.
void NoteGlobalMouse(CGPoint location);

}  // namespace carbonhost
