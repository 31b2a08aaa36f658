// A user's online statistics and stored online games. The statistics (per
// rating class: rating, highest rating with its date, results with either
// colour, average opponent rating) are kept in his profile and announced in
// his `_USERINFO`; the stored games (up to ten, adjourned or saved) are
// items of the transport's user data with a list of their heads. Other
// users ask for both; the handlers here answer them.
#pragma once

#include <cstdint>

#include "online_client.h"
#include "user_profile.h"

inline constexpr const char* kQvlUserDataItem = "QVL_NETUSERDATA";
inline constexpr const char* kQvlGameListItem = "QVL_NETGAMELIST";
// The transport's answer for an item it does not hold.
inline constexpr HRESULT kQvlNoSuchItem = -227;
// A stored game is read into a buffer of this size, which holds 512 moves.
inline constexpr std::size_t kQvlStoredGameBuffer = 8336;
inline constexpr uint32_t kQvlDefaultRating = 1500;
// A class's announced game count stops here.
inline constexpr uint32_t kQvlAnnouncedGamesCap = 20;

// The results of a game for one player.
enum : int { kQvlLoss = 0, kQvlWin = 1, kQvlDraw = 2 };

// Ratings of 1500, no games, the date of now in every class; -1 for null.
int qvludInitNetUserData(_NETUSERDATA* record);
// Wins, losses and draws with either colour.
uint32_t qvludGetNetPlayRecGameCount(const _NETPLAYREC& record);

// The transport's user-data items; the transport's results, -1 for
// missing arguments.
HRESULT qvlndUserDataGet(QVLDATA* data, _NETUSERDATA* record);
HRESULT qvlndUserDataPut(QVLDATA* data, const _NETUSERDATA* record);
HRESULT qvlndGameListGet(QVLDATA* data, _NETGAMELIST* list);
// Reads the stored game with that id into the buffer (its size in, the
// bytes read out); -1 when the list holds no such game.
HRESULT qvlndGameGet(QVLDATA* data, uint8_t* buffer, const GuidBytes* game, DWORD* size);
// Stores a game: -1 when it is stored already, the list is full or it has
// more moves than a stored game can be read back with.
HRESULT qvlndGamePut(QVLDATA* data, const _NETGAME* game);
HRESULT qvlndGameDel(QVLDATA* data, const GuidBytes* game);

// Copies statistics into the profile's classes; the games counted are
// the results of all three classes. -1 for missing arguments.
int MapNetUserDataToUserProfile(_USER_PROFILE* profile, const _NETUSERDATA* record, bool online);
// Records a finished rated game of the class for the user and announces
// his new rating; -1 for a result that is none of the three or when
// storing fails.
int qvludUpdateGameRecord(uint32_t ratingClass, uint32_t newRating, int result, bool playedWhite,
                          uint32_t opponentRating);

// The user's ratings and game counts (capped) of his profile, as his
// user record announces them; nothing without a profile.
void qvludAnnounceProfileRatings(_USERINFO& info);

// Another user's statistics as a profile: his name and description, and
// the ratings of the service in use (online or offline play).
_USER_PROFILE NetUserProfile(const _NETUSERINFO& info);

// Answers of other users' requests and what they answer to us.
int inetroomRcvNetUserDataReq(uint32_t sender);
int inetroomRcvNetUserData(const _NETUSERINFO& info, uint32_t sender);
int inetroomRcvGameList(const _NETGAMELIST& list, uint32_t sender);
int inetroomRcvNetGameReq(const GuidBytes& game, uint32_t mode, uint32_t sender);
