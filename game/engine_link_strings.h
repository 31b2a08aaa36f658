// The texts of the engine link's string resources, by string id, until the
// application's resource module supplies them.
#pragma once

inline constexpr int kStringUnreadableMove = 10144;     // an engine move line that reads as no move
inline constexpr int kStringEngineNotStarted = 10145;   // the engine could not be started
inline constexpr int kStringMonitorLogOpened = 10157;   // header of an engine monitor log
inline constexpr int kStringMonitorLogClosed = 10158;   // footer of an engine monitor log

// The text of the string id; empty for an id the link does not use.
const char* engineLinkString(int id);
