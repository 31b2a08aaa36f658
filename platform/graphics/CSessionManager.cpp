/*
 * One count serves all users: the first entry calls EnterMovies and the last exit calls
 * ExitMovies, while a step from 2 to 3 changes only the count. Entries and exits must therefore
 * pair up.
 */
#include "CSessionManager.h"

#include "Movies.h"

std::int32_t CSessionManager::mSessionsQuickTime = 0;
std::uint32_t CSessionManager::mActiveSessions = 0;

void CSessionManager::EnterSession(unsigned long kinds) {
  if ((kinds & kSessionQuickTime) == 0) return;
  if (++mSessionsQuickTime != 1) return;
  EnterMovies();
  mActiveSessions |= kSessionQuickTime;
}

void CSessionManager::ExitSession(unsigned long kinds) {
  if ((kinds & kSessionQuickTime) == 0) return;
  if (--mSessionsQuickTime != 0) return;
  ExitMovies();
  mActiveSessions &= ~static_cast<std::uint32_t>(kSessionQuickTime);
}
