// The classic Event Manager calls that still stand beside Carbon events:
// the state of the keyboard and the mouse button, and discarding queued
// events.
#pragma once

#include <cstdint>

#include "CarbonEvents.h"
#include "MacTypes.h"

// One bit a Mac key code: key k is bit k % 8 of byte k / 8.
using KeyMap = std::uint8_t[16];

// The keys held down now (modifier keys included, Caps Lock not: its lock
// is no key held).
void GetKeys(KeyMap keys);
// A mouse button is down.
bool Button();

// Classic event masks.
enum : std::uint16_t {
  mDownMask = 0x0002,
  mUpMask = 0x0004,
  keyDownMask = 0x0008,
  keyUpMask = 0x0010,
  autoKeyMask = 0x0020,
  everyEvent = 0xFFFF,
};

// Removes the queued mouse and key events of the mask's kinds (mouse
// downs and ups, key downs, ups and repeats); stopMask is not used.
void FlushEvents(std::uint16_t eventMask, std::uint16_t stopMask);
// Removes every queued event of one of the types; releases them.
OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, std::uint32_t numTypes, const EventTypeSpec* list);

// Where the mouse is now, in global coordinates, as the last mouse input
// left it ((0, 0) before any).
void GetGlobalMouse(Point* globalMouse);
// The blink period of the text caret, in ticks of 1/60 second.
std::uint32_t GetCaretTime();
