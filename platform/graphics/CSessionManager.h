// Counts the users of the platform's media sessions so that each session is
// entered before its first user and left after its last. Only QuickTime
// (kind bit 0) is counted; other bits do nothing.
#pragma once

#include <cstdint>

class CSessionManager {
 public:
  enum : unsigned long { kSessionQuickTime = 1 };

  static void EnterSession(unsigned long kinds);
  static void ExitSession(unsigned long kinds);

  static std::int32_t mSessionsQuickTime;
  static std::uint32_t mActiveSessions;  // bit 0 while QuickTime is entered
};
