/*
 * Answers requests about the logged-in user from the environment module and hands profile files to
 * the user-profile code. LoggedIn gates the profile and the three path calls, so without a user
 * they give null or an empty string.
 */
#include "frame_player_services.h"

#include <cstring>
#include <utility>

#include "WinSound.h"
#include "environment.h"
#include "player_stats.h"
#include "user_profiles.h"

namespace {

// A user record alone does not count as a login: the current user name must also be non-empty.
bool LoggedIn() {
  const char* name = envGetCurrentUserName();
  return envGetCurrentUser() != nullptr && name != nullptr && name[0] != '\0';
}

std::string WhenLoggedIn(const char* path) { return LoggedIn() && path != nullptr ? std::string(path) : std::string(); }

}  // namespace

_USER_PROFILE* FramePlayerServices::currentUserProfile() { return LoggedIn() ? envGetCurrentUser() : nullptr; }

bool FramePlayerServices::loadUserProfile(const std::string& name, _USER_PROFILE& profile) {
  if (name.empty()) return false;
  // Another user's file is read only when it names him.
  _USER_PROFILE read{};
  // A result of 1 is accepted at once; otherwise the record must carry exactly the requested name.
  // Reading into a local leaves the caller's profile untouched on failure.
  const bool current = getUserProfile(name.c_str(), &read) == 1;
  if (!current && std::strncmp(read.name, name.c_str(), sizeof read.name) != 0) return false;
  profile = std::move(read);
  return true;
}

bool FramePlayerServices::saveUserProfile(const _USER_PROFILE& profile) { return ::saveUserProfile(&profile) == 1; }
std::string FramePlayerServices::userFolder() { return WhenLoggedIn(envGetCurrentUserPath()); }
std::string FramePlayerServices::adjournedGamesFolder() { return WhenLoggedIn(envGetUserAdjournPath()); }
std::string FramePlayerServices::userIniFile() { return WhenLoggedIn(envGetPrivateProfile()); }
void FramePlayerServices::refreshStatistics() { PlayerStatsDlgUpdate(currentUserProfile()); }
void FramePlayerServices::beep() { MessageBeep(0); }
