/*
 * Converts the received record to a profile and shows that.
 */
#include "online_statistics_window.h"

#include "online_statistics.h"
#include "player_stats.h"

void PlayerStatsDlgRecvNetUserData(const _NETUSERINFO& info) { PlayerStatsDlgShowOtherUser(NetUserProfile(info)); }
