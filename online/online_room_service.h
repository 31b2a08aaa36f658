// What the online client asks of the internet room's windows that are not
// its own: the player-statistics window, shown with another user's
// statistics and live-game list, and refreshed after the user's own
// statistics change. The headless room (the default) tells the event sink
// what it was asked, as one line each; the internet room puts its windows
// in its place.
#pragma once

#include <string>

#include "online_records.h"
#include "user_profile.h"

class OnlineRoomService {
 public:
  virtual ~OnlineRoomService() = default;
  // The statistics window shows the user's profile (the menu item of the
  // window is checked).
  virtual void ShowStatistics(const _USER_PROFILE& profile);
  // The statistics window's live-game list: the stored games of that user.
  virtual void StatisticsGameList(const _NETGAMELIST& list, const char* nick);
  // The statistics window shows the user's own statistics and live games,
  // refreshed (his own "information" item).
  virtual void ShowOwnStatistics();
  // The user's own statistics changed.
  virtual void RefreshStatistics();
  // The menus of the room while idle, playing or watching (draw, resign,
  // adjourn, stop watching, new game), the takeback command, and the
  // board turned so that the user's side is at the bottom.
  enum Menus { kIdle, kPlaying, kWatching };
  virtual void SetMenus(Menus menus);
  virtual void EnableTakeback(bool on);
  virtual void TurnBoard();
  // A stored game left the user's list (resumed or given up): the
  // statistics window's live-game list drops it.
  virtual void DeleteLiveGame(const GuidBytes& game);
  // A menu item of the room that carries a check mark.
  virtual void CheckMenuItem(UINT item, bool checked);
};

OnlineRoomService& qvlRoom();
// The room to use from now on (null: the headless one); the caller keeps it.
void qvlSetRoomService(OnlineRoomService* room);
