/*
 * Decides which commands fit a player, a game or a posted challenge, shows them as a popup menu
 * and runs the chosen one. The builders read the user list, the buddy list and our own state at
 * the moment of the call and leave out items that do not apply. An item carries only an id and a
 * text, so the window that gets the command must still know the nick and pass it to
 * qvlRunPlayerCommand.
 */
#include "online_player_menu.h"

#include <cstdio>

#include "cmenu.h"
#include "online_challenges.h"
#include "online_events.h"
#include "online_games.h"
#include "online_lists.h"
#include "online_protocol.h"
#include "online_room_service.h"
#include "online_user_texts.h"
#include "online_users.h"

namespace {

using namespace playermenu;

constexpr UINT kTitleText = 2100;
constexpr UINT kInformationText = 1165, kChallengeText = 1166, kIgnoreText = 1167, kStopIgnoringText = 1168;
constexpr UINT kRemoveBuddyText = 1169, kAddBuddyText = 1170, kWatchText = 1207, kWatchInsteadText = 2169;
constexpr UINT kAcceptPostText = 1220;

std::string Formatted(UINT id, const char* first, const char* second = "") {
  char text[512];
  std::snprintf(text, sizeof text, qvlString(id), first, second);
  return text;
}

bool IsMine(const char* nick) { return SameText(qvlGetData()->own.info.nick, nick); }
bool IAmPlaying() { return qvlGetData()->own.info.state == kUserPlaying; }
bool IsMember(const _USERDATA* user) { return user != nullptr && user->info.member != 0; }

PlayerMenuItem BuddyItem(const char* nick, UINT add, UINT remove) {
  if (qvlblFind(qvlGetData()->buddyList, nick) != 0) return {remove, Formatted(kRemoveBuddyText, nick)};
  return {add, Formatted(kAddBuddyText, nick)};
}

// One id serves both texts, because the command passes on the nick alone; the buddy items instead
// use separate ids for adding and removing.
PlayerMenuItem IgnoreItem(const _USERDATA& user) {
  const char* nick = user.info.nick.data();
  return {kIgnore, Formatted((user.flags & kQvlUserIgnored) != 0 ? kStopIgnoringText : kIgnoreText, nick)};
}

// A playing user's game that may be watched and names both players.
bool Watchable(const _USERDATA& user) {
  const _GAMESTATE& game = user.info.game;
  return user.info.state == kUserPlaying && (game.flags & kGameViewersAllowed) != 0 && game.white[0] != '\0' &&
         game.black[0] != '\0';
}

}  // namespace

std::vector<PlayerMenuItem> qvlPlayerMenuItems(const char* nick, bool offerWatch) {
  if (nick == nullptr || *nick == '\0') return {};
  // Our own nick gets the information item whether or not it is in the user list, and nothing
  // more, so we cannot challenge or ignore ourselves from this menu.
  if (IsMine(nick)) return {{kInformation, Formatted(kInformationText, nick)}};
  std::vector<PlayerMenuItem> items;
  const _USERDATA* user = qvlulGetUserRecFromNick(nick);
  if (IsMember(user)) items.push_back({kInformation, Formatted(kInformationText, nick)});
  // Watching is considered only when a challenge is not possible, so the menu holds at most one of
  // the two, and neither while we play.
  if (user != nullptr && qvludGetCanChallUser(user) && !IAmPlaying()) {
    items.push_back({kChallenge, Formatted(kChallengeText, nick)});
  } else if (user != nullptr && offerWatch && !IAmPlaying() && Watchable(*user)) {
    items.push_back({kWatch, Formatted(kWatchText, user->info.game.white.data(), user->info.game.black.data())});
  }
  if (user != nullptr) items.push_back(IgnoreItem(*user));
  // The buddy list works on nicks, so this item needs no user record and is offered even for a
  // player who is not in the user list.
  items.push_back(BuddyItem(nick, kAddBuddy, kRemoveBuddy));
  return items;
}

std::vector<PlayerMenuItem> qvlGameMenuItems(const char* white, const char* black) {
  std::vector<PlayerMenuItem> items;
  const _USERDATA* whiteUser = qvlulGetUserRecFromNick(white);
  const _USERDATA* blackUser = qvlulGetUserRecFromNick(black);
  if (IsMember(whiteUser)) items.push_back({kWhiteInformation, Formatted(kInformationText, white)});
  if (IsMember(blackUser)) items.push_back({kBlackInformation, Formatted(kInformationText, black)});
  // Both players must be in the user list, but the viewers flag is taken from white's record
  // alone.
  if (whiteUser != nullptr && blackUser != nullptr && (whiteUser->info.game.flags & kGameViewersAllowed) != 0) {
    const UINT text = qvlGetData()->own.watching != 0 ? kWatchInsteadText : kWatchText;
    items.push_back({kWatch, Formatted(text, white, black)});
  }
  items.push_back(BuddyItem(white, kAddBuddy, kRemoveBuddy));
  items.push_back(BuddyItem(black, kAddBlackBuddy, kRemoveBlackBuddy));
  return items;
}

bool qvlRatingInRange(const _CHALLSTATE& challenge) {
  // The challenge's flags and times select which of our ratings counts; without a record for it
  // the answer is false. Both ends belong to the range: for 1400 to 1600, a rating of 1600 fits
  // and 1601 does not.
  const RatingRecord* mine = qvludGetUserRatingRecForGameType(&qvlGetData()->own, challenge.flags, challenge.firstTime,
                                                              challenge.secondTime);
  return mine != nullptr && mine->rating >= challenge.lowestRating && mine->rating <= challenge.highestRating;
}

std::vector<PlayerMenuItem> qvlChallengeMenuItems(const char* nick) {
  if (nick == nullptr || IsMine(nick)) return {};
  std::vector<PlayerMenuItem> items;
  if (const _USERDATA* user = qvlulGetUserRecFromNick(nick)) {
    if (IsMember(user)) items.push_back({kInformation, Formatted(kInformationText, nick)});
    if (!IAmPlaying() && qvlRatingInRange(user->info.challenge)) {
      items.push_back({kAcceptPost, Formatted(kAcceptPostText, nick)});
    }
    items.push_back(IgnoreItem(*user));
  }
  items.push_back(BuddyItem(nick, kAddBuddy, kRemoveBuddy));
  return items;
}

void qvlShowPlayerMenu(HWND owner, POINT at, const std::vector<PlayerMenuItem>& items) {
  if (items.empty()) return;
  HCWMENU menu = cmCreatePopupMenu();
  if (menu == nullptr) return;
  cmAppendMenu(menu, MF_ENABLED, kTitle, qvlString(kTitleText));
  cmAppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  for (const PlayerMenuItem& item : items) cmAppendMenu(menu, MF_ENABLED, item.id, item.text.c_str());
  const RECT rect{at.x, at.y, at.x, at.y};
  LONG chosen = 0;
  cmTrackPopupMenu(menu, &rect, owner, kPopupContextMenu, &chosen);
  cmDestroyMenu(menu);
}

// For the items of a game the caller picks the nick by the id: black's for kBlackInformation,
// kAddBlackBuddy and kRemoveBlackBuddy, which otherwise run the same code as their counterparts.
bool qvlRunPlayerCommand(UINT id, const char* nick) {
  if (nick == nullptr || *nick == '\0') return false;
  QVLDATA* data = qvlGetData();
  switch (id) {
    case kInformation:
      // Our own statistics are shown at once; those of another player are asked for over the
      // network and arrive later as a separate message.
      if (IsMine(nick)) {
        qvlRoom().ShowOwnStatistics();
        qvlRoom().CheckMenuItem(kStatisticsMenuItem, true);
      } else {
        qvlmpSendNetUserDataReq(nick);
      }
      return true;
    case kWhiteInformation:
    case kBlackInformation: qvlmpSendNetUserDataReq(nick); return true;
    case kChallenge: qvlcdChallengePlayer(nick); return true;
    case kIgnore: qvlulChangeUserIgnored(nick); return true;
    case kAddBuddy:
    case kAddBlackBuddy: qvlblAdd(data->buddyList, nick); return true;
    case kRemoveBuddy:
    case kRemoveBlackBuddy: qvlblDelete(data->buddyList, nick); return true;
    case kAcceptPost: qvlcdAcceptPostedChallenge(nick); return true;
    case kWatch: inetroom_OnViewGame(nick); return true;
    default: return false;
  }
}
