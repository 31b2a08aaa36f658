// CoreServices: the clocks since start-up, Gestalt's system facts and the
// user-activity report.
#pragma once

#include <cstdint>

using OSErr = std::int16_t;
using OSType = std::uint32_t;

// A 64-bit count as two 32-bit halves.
struct UnsignedWide {
  std::uint32_t hi;
  std::uint32_t lo;
};
using AbsoluteTime = UnsignedWide;  // here in nanoseconds
using Nanoseconds = UnsignedWide;

// Time since start-up, on the host's timer clock (cf_time.h), so that tests
// that move that clock move these too.
AbsoluteTime UpTime();
Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time);
void Microseconds(UnsignedWide* microseconds);

// System facts by four-character selector. The host answers as a Mac OS X
// 10.4 system on which QuickTime 7 runs natively (not in Classic), with the
// Aqua menu layout; the processor clock ('pclk', hertz, at most 2^32 - 1,
// read as unsigned) and the physical memory ('ram ', bytes, at most
// 2^31 - 1, as Gestalt reported it on large machines) are this machine's.
// gestaltUndefSelectorErr for any other selector.
enum : OSErr { gestaltUndefSelectorErr = -5551 };
OSErr Gestalt(OSType selector, std::int32_t* response);

// Tells the system that there is activity of the given kind (0 overall, 1
// user, 2 network, 3 disk, 4 idle), to keep the screen saver and display
// sleep away. The screen saver is held off by the display layer for as long
// as the application shows its screen, so the report has nothing more to do
// here; -50 for an unknown kind.
enum : std::uint8_t { OverallAct = 0, UsrActivity = 1, NetActivity = 2, HDActivity = 3, IdleActivity = 4 };
OSErr UpdateSystemActivity(std::uint8_t activity);
