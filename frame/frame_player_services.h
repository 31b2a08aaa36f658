// What personality selection, the personality editor and rated play ask
// of the program, answered by the frame: the logged-in user's profile,
// folders and ini file, other users' profiles, the statistics window, the
// machine's beep.
#pragma once

#include "player_services.h"

class FramePlayerServices : public PlayerServices {
 public:
  _USER_PROFILE* currentUserProfile() override;
  bool loadUserProfile(const std::string& name, _USER_PROFILE& profile) override;
  bool saveUserProfile(const _USER_PROFILE& profile) override;
  std::string userFolder() override;
  std::string adjournedGamesFolder() override;
  std::string userIniFile() override;
  void refreshStatistics() override;
  void beep() override;
};
