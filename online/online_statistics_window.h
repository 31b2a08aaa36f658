// Another online user's statistics in the player-statistics window.
#pragma once

#include "online_records.h"

// Shows the statistics the user sent (name, description and the ratings of
// the service in use) in the statistics window, whose opponents button is
// then disabled: his opponents are not sent.
void PlayerStatsDlgRecvNetUserData(const _NETUSERINFO& info);
