/*
 * Keeps a player's ratings, win, loss and draw counts and stored games for the internet room, and
 * exchanges them with the other users. The local profile and the ini file beside it are turned
 * into a network record, which is updated after a game, written back, and sent to a user who asks.
 * Stored games are user data of the transport: one item lists their heads, and the moves of each
 * lie in an item numbered by its slot in that list. Put, get and delete find the slot in the list
 * held in QVLDATA, and put and delete change that copy only once the transport has taken the new
 * list.
 */
#include "online_statistics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WinProfile.h"
#include "online_events.h"
#include "online_protocol.h"
#include "online_room_service.h"
#include "online_users.h"
#include "player_services.h"
#include "worker_threads.h"

namespace {

constexpr uint32_t kSelectMplayer = 1;
constexpr UINT kStoredGameItemName = 1185;
constexpr UINT kStatisticsNotStored = 1415;
constexpr int kNoTimeOut = -60;
// The name of a stored game's item when the resource's is not a name with
// one number.
constexpr const char* kFallbackGameItem = "QVL_NETGAME%d";
constexpr std::size_t kItemNameBytes = 20;  // 19 characters and the NUL
constexpr std::size_t kStoredGames = 10;
// The slot after the six result counters. The sums of games stop before it, so the average rating
// is not counted as games.
constexpr int kAverageCounter = 6;

// Which profile counter each of the record's first six counters is.
constexpr int kProfileCounterOf[classcount::kCount] = {
    classcount::kWinsAsWhite,   classcount::kWinsAsBlack, classcount::kLossesAsWhite,
    classcount::kLossesAsBlack, classcount::kDrawsAsWhite, classcount::kDrawsAsBlack,
};

// The record's counter of a result with a colour.
int CounterOf(int result, bool white) {
  // Two slots per result, white first: a loss as black gives 2 + 1 = 3, which kProfileCounterOf
  // maps to kLossesAsBlack. Any result other than a win or a loss lands on the draws, so the
  // caller checks the range first.
  const int base = result == kQvlWin ? 0 : result == kQvlLoss ? 2 : 4;
  return base + (white ? 0 : 1);
}

// The profile keeps no average opponent rating: it lives in the user's
// ini file beside it.
constexpr const char* kAverageSection = "online_statistics";
// One key per rating class, such as "average_opponent2" for class 2.
std::string AverageKey(std::size_t ratingClass) { return "average_opponent" + std::to_string(ratingClass); }

// Fills the target with zeros first, so no old bytes remain behind a shorter text when the record
// is sent. The strnlen bound copes with a source that has no NUL, and a longer text is cut to N -
// 1 characters.
template <std::size_t N, std::size_t M>
void CopyText(std::array<char, N>& to, const char (&from)[M]) {
  to.fill('\0');
  std::memcpy(to.data(), from, std::min(N - 1, strnlen(from, M)));
}

template <std::size_t M, std::size_t N>
void CopyText(char (&to)[M], const std::array<char, N>& from) {
  std::memset(to, 0, M);
  std::memcpy(to, from.data(), std::min(M - 1, strnlen(from.data(), N)));
}

// Builds the network record from the profile, with the average opponent taken from the ini file. A
// missing key reads as 0, and without an ini file the counter keeps the record's initial value.
_NETUSERDATA FromProfile(const _USER_PROFILE& profile) {
  _NETUSERDATA record;
  const std::string ini = playerServices().userIniFile();
  for (std::size_t k = 0; k < record.classes.size(); ++k) {
    const TimeClassRecord& from = profile.classes[k];
    _NETPLAYREC& to = record.classes[k];
    to.rating = static_cast<uint32_t>(from.rating);
    to.highestRating = static_cast<uint32_t>(from.bestRating);
    CopyText(to.highestDate, from.bestDate);
    for (int i = 0; i < classcount::kCount; ++i) to.counters[i] = static_cast<uint32_t>(from.counters[kProfileCounterOf[i]]);
    if (!ini.empty()) {
      to.counters[kAverageCounter] = GetPrivateProfileIntA(kAverageSection, AverageKey(k).c_str(), 0, ini.c_str());
    }
  }
  return record;
}

// The writing half of what FromProfile reads: same section, same keys, nothing done when there is
// no ini file.
void KeepAverages(const _NETUSERDATA& record) {
  const std::string ini = playerServices().userIniFile();
  if (ini.empty()) return;
  for (std::size_t k = 0; k < record.classes.size(); ++k) {
    const std::string value = std::to_string(record.classes[k].counters[kAverageCounter]);
    WritePrivateProfileStringA(kAverageSection, AverageKey(k).c_str(), value.c_str(), ini.c_str());
  }
}

// The resource's item name when it is a text with one "%d" and no other
// conversion; the fallback's otherwise.
std::string GameItemName(std::size_t index) {
  const std::string format = qvlString(kStoredGameItemName);
  const std::size_t at = format.find('%');
  // The text is used as a printf format with a single int, so a second percent sign anywhere after
  // "%d", even "%%", selects the fallback. Slot 3 then gives "QVL_NETGAME3".
  const bool oneNumber = at != std::string::npos && format.compare(at, 2, "%d") == 0 &&
                         format.find('%', at + 2) == std::string::npos;
  char name[kItemNameBytes];
  std::snprintf(name, sizeof name, oneNumber ? format.c_str() : kFallbackGameItem, static_cast<int>(index));
  return name;
}

HRESULT PutGameList(QVLDATA* data, const _NETGAMELIST& list) {
  const std::vector<uint8_t> bytes = RecordBytes<_NETGAMELIST, WriteNetGameList>(list);
  return MPG_PutUserData(data->transport, kQvlGameListItem, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Reads an item over the given bytes, which stay when the transport holds
// no user data.
template <typename Record, void (*Write)(WireWriter&, const Record&), void (*Read)(WireReader&, Record&)>
HRESULT GetItem(QVLDATA* data, const char* item, Record& record) {
  // The buffer is as long as the caller's record when written out, so the record must be filled in
  // before the call.
  std::vector<uint8_t> bytes = RecordBytes<Record, Write>(record);
  DWORD size = static_cast<DWORD>(bytes.size());
  const HRESULT result = MPG_GetUserData(data->transport, item, bytes.data(), &size);
  if (result != 0) return result;
  // The reported size may exceed the buffer and is held to it. Bytes that do not decode leave the
  // record as the caller set it, and the result is still 0.
  if (auto read = RecordFrom<Record, Read>(std::span(bytes.data(), std::min<std::size_t>(size, bytes.size())))) {
    record = *read;
  }
  return 0;
}

int StoredIndexOf(const _NETGAMELIST& list, const GuidBytes& game) {
  // Cleared entries are value-initialised, so an empty GUID could match a free slot; it is refused
  // before the search.
  if (game == GuidBytes{}) return -1;
  for (std::size_t i = 0; i < kStoredGames; ++i) {
    if (list.entries[i].game.game == game) return static_cast<int>(i);
  }
  return -1;
}

bool ThroughTheService(const QVLDATA* data) { return data->transportSelection == kSelectMplayer || data->service != 0; }

}  // namespace

int qvludInitNetUserData(_NETUSERDATA* record) {
  if (record == nullptr) return -1;
  *record = _NETUSERDATA{};
  // Each class gets its own index, the default rating as both current and highest, and the present
  // local time as the date of the highest.
  for (std::size_t k = 0; k < record->classes.size(); ++k) {
    _NETPLAYREC& rec = record->classes[k];
    rec.ratingClass = static_cast<uint32_t>(k);
    rec.rating = kQvlDefaultRating;
    rec.highestRating = kQvlDefaultRating;
    std::snprintf(rec.highestDate.data(), rec.highestDate.size(), "%s", TimeGetLocal());
  }
  return 0;
}

// Counters come from peers: their sum is held below 2^31 rather than
// wrapping round.
uint32_t qvludGetNetPlayRecGameCount(const _NETPLAYREC& record) {
  uint64_t games = 0;
  // Added up in 64 bits, so six full 32-bit counters cannot wrap; a sum of 3000000000 is returned
  // as 2147483647.
  for (int i = 0; i < classcount::kCount; ++i) games += record.counters[i];
  return static_cast<uint32_t>(std::min<uint64_t>(games, INT32_MAX));
}

HRESULT qvlndUserDataGet(QVLDATA* data, _NETUSERDATA* record) {
  if (data == nullptr || record == nullptr) return -1;
  // Defaults go in first: they size the read buffer and remain when the read fails. When the item
  // does not exist yet, they are stored, so that the next read finds them.
  qvludInitNetUserData(record);
  const HRESULT result = GetItem<_NETUSERDATA, WriteNetUserData, ReadNetUserData>(data, kQvlUserDataItem, *record);
  return result == kQvlNoSuchItem ? qvlndUserDataPut(data, record) : result;
}

HRESULT qvlndUserDataPut(QVLDATA* data, const _NETUSERDATA* record) {
  if (data == nullptr || record == nullptr) return -1;
  const std::vector<uint8_t> bytes = RecordBytes<_NETUSERDATA, WriteNetUserData>(*record);
  return MPG_PutUserData(data->transport, kQvlUserDataItem, bytes.data(), static_cast<DWORD>(bytes.size()));
}

HRESULT qvlndGameListGet(QVLDATA* data, _NETGAMELIST* list) {
  if (data == nullptr || list == nullptr) return -1;
  *list = _NETGAMELIST{};
  // Works like qvlndUserDataGet with an empty list as the default. Only the caller's list is
  // filled; data->storedGames changes only if the caller passes it.
  const HRESULT result = GetItem<_NETGAMELIST, WriteNetGameList, ReadNetGameList>(data, kQvlGameListItem, *list);
  return result == kQvlNoSuchItem ? PutGameList(data, _NETGAMELIST{}) : result;
}

// On entry size is the room in the buffer, on return the number of bytes to use. A game missing
// from data->storedGames is refused without asking the transport.
HRESULT qvlndGameGet(QVLDATA* data, uint8_t* buffer, const GuidBytes* game, DWORD* size) {
  if (data == nullptr || buffer == nullptr || game == nullptr || size == nullptr) return -1;
  const int index = StoredIndexOf(data->storedGames, *game);
  if (index < 0) return -1;
  const DWORD room = *size;
  const HRESULT result = MPG_GetUserData(data->transport, GameItemName(index).c_str(), buffer, size);
  // The transport may report the full length of an item longer than the buffer. Callers build a
  // span from this size, so it must not pass the room they gave.
  if (*size > room) *size = room;
  return result;
}

HRESULT qvlndGamePut(QVLDATA* data, const _NETGAME* game) {
  if (data == nullptr || game == nullptr) return -1;
  // Read back into its buffer, a longer game would lose its end.
  if (game->moves.size() > kQvlMaxStoredGameMoves) return -1;
  if (StoredIndexOf(data->storedGames, game->head.game.game) >= 0) return -1;
  // A slot counts as free when its writer's name is empty. A full list, a GUID already listed and
  // an empty GUID are all refused before anything is written.
  const auto free = std::find_if(data->storedGames.entries.begin(), data->storedGames.entries.end(),
                                 [](const NetGameHead& entry) { return entry.game.writer[0] == '\0'; });
  if (free == data->storedGames.entries.end() || game->head.game.game == GuidBytes{}) return -1;
  const std::size_t index = static_cast<std::size_t>(free - data->storedGames.entries.begin());
  const std::vector<uint8_t> bytes = RecordBytes<_NETGAME, WriteNetGame>(*game);
  // The game is written before the list that names it. If the list then fails, the slot still
  // counts as free and a later put overwrites the bytes.
  HRESULT result =
      MPG_PutUserData(data->transport, GameItemName(index).c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
  if (result != 0) return result;
  _NETGAMELIST list = data->storedGames;
  list.entries[index] = game->head;
  ++list.count;
  result = PutGameList(data, list);
  if (result == 0) data->storedGames = list;
  return result;
}

HRESULT qvlndGameDel(QVLDATA* data, const GuidBytes* game) {
  if (data == nullptr || game == nullptr) return -1;
  // Works on a copy, so a failed write leaves the list in memory as it was.
  _NETGAMELIST list = data->storedGames;
  const int index = StoredIndexOf(list, *game);
  if (index < 0) return -1;
  list.entries[index] = NetGameHead{};
  if (list.count > 0) --list.count;
  // The reverse order of qvlndGamePut: the list lets go of the game first, then its item is
  // emptied. If the second step fails, leftover bytes stay in a slot that is already free, not a
  // listed game without moves.
  const HRESULT result = PutGameList(data, list);
  if (result != 0) return result;
  data->storedGames = list;
  return MPG_PutUserData(data->transport, GameItemName(index).c_str(), nullptr, 0);
}

// Overwrites the ratings, dates and result counters of the profile and leaves its other fields
// alone. The average opponent has no place there and is not carried over; KeepAverages stores it.
int MapNetUserDataToUserProfile(_USER_PROFILE* profile, const _NETUSERDATA* record, bool /*online*/) {
  if (profile == nullptr || record == nullptr) return -1;
  int64_t games = 0;
  for (std::size_t k = 0; k < record->classes.size(); ++k) {
    const _NETPLAYREC& from = record->classes[k];
    TimeClassRecord& to = profile->classes[k];
    to.rating = static_cast<int32_t>(from.rating);
    to.bestRating = static_cast<int32_t>(from.highestRating);
    CopyText(to.bestDate, from.highestDate);
    for (int i = 0; i < classcount::kCount; ++i) to.counters[kProfileCounterOf[i]] = static_cast<int32_t>(from.counters[i]);
    games += qvludGetNetPlayRecGameCount(from);
  }
  // Each class is already held to 2147483647, but three of them together can pass it, so the total
  // is summed in 64 bits and held again.
  profile->ratedGames = static_cast<int32_t>(std::min<int64_t>(games, INT32_MAX));
  return 0;
}

int qvludUpdateGameRecord(uint32_t ratingClass, uint32_t newRating, int result, bool playedWhite,
                          uint32_t opponentRating) {
  QVLDATA* data = qvlGetData();
  _USER_PROFILE* profile = playerServices().currentUserProfile();
  // The class indexes both the record and the announced ratings, so it is checked before either is
  // touched.
  if (result < kQvlLoss || result > kQvlDraw || ratingClass >= 3 || profile == nullptr) return -1;
  _NETUSERDATA record = FromProfile(*profile);
  _NETPLAYREC& played = record.classes[ratingClass];
  // Counted before the average is worked out, because that formula needs the total with this game
  // in it.
  ++played.counters[CounterOf(result, playedWhite)];
  played.rating = newRating;
  // Only a higher rating moves the date; equalling the best keeps the earlier one.
  if (newRating > played.highestRating) {
    played.highestRating = newRating;
    std::snprintf(played.highestDate.data(), played.highestDate.size(), "%s", TimeGetLocal());
  }
  const uint64_t games = qvludGetNetPlayRecGameCount(played);
  uint32_t& average = played.counters[kAverageCounter];
  // Running mean in whole numbers, the fraction dropped. With an average of 1500 over nine earlier
  // games and an opponent of 1600, games is 10 and the result is (9 * 1500 + 1600) / 10 = 1510.
  average = static_cast<uint32_t>(((games - 1) * average + opponentRating) / games);
  // The transport comes first: if it refuses the record, the user is told and the profile stays
  // unchanged.
  if (data->transportSelection == kSelectMplayer && qvlndUserDataPut(data, &record) != 0) {
    qvlShowModelessBox(kStatisticsNotStored, qvlString(kStatisticsNotStored), kNoTimeOut);
    return -1;
  }
  if (ThroughTheService(data)) {
    // Changes are made on a copy. The profile in memory and the averages in the ini file follow
    // only after the save has succeeded.
    _USER_PROFILE changed = *profile;
    MapNetUserDataToUserProfile(&changed, &record, true);
    if (!playerServices().saveUserProfile(changed)) {
      qvlShowModelessBox(kStatisticsNotStored, qvlString(kStatisticsNotStored), kNoTimeOut);
      return -1;
    }
    *profile = changed;
    KeepAverages(record);
  }
  // Reached in every transport mode, so a game played outside the service is still announced to
  // the room although nothing is stored for it.
  RatingRecord& announced = data->own.info.ratings[ratingClass];
  announced.rating = newRating;
  announced.games = std::min(announced.games + 1, kQvlAnnouncedGamesCap);
  // One bit per class, beginning with the second: class 0 sends 2, class 1 sends 4, class 2 sends
  // 8.
  qvlmpSendUserDataChange(2u << ratingClass, true);
  qvlRoom().RefreshStatistics();
  return 0;
}

void qvludAnnounceProfileRatings(_USERINFO& info) {
  const _USER_PROFILE* profile = playerServices().currentUserProfile();
  if (profile == nullptr) return;
  const _NETUSERDATA record = FromProfile(*profile);
  // The announced ratings and the record's classes share the same index, so info.ratings must not
  // have more entries than there are classes. Without a profile the info is left untouched.
  for (std::size_t i = 0; i < info.ratings.size(); ++i) {
    info.ratings[i].rating = record.classes[i].rating;
    info.ratings[i].games = std::min(qvludGetNetPlayRecGameCount(record.classes[i]), kQvlAnnouncedGamesCap);
  }
}

int inetroomRcvNetUserDataReq(uint32_t sender) {
  const _USERDATA* user = qvlulGetUserRecFromID(sender);
  const _USER_PROFILE* profile = playerServices().currentUserProfile();
  if (user == nullptr || profile == nullptr) return -1;
  _NETUSERINFO info;
  CopyText(info.name, profile->name);
  CopyText(info.profileText, profile->description);
  info.offline = FromProfile(*profile);
  // Both halves carry the same figures, so the receiver shows the same statistics whichever half
  // NetUserProfile picks.
  info.online = info.offline;
  const std::vector<uint8_t> body = RecordBytes<_NETUSERINFO, WriteNetUserInfo>(info);
  return qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgStatistics, body), user->info.nick.data());
}

_USER_PROFILE NetUserProfile(const _NETUSERINFO& info) {
  _USER_PROFILE profile{};
  CopyText(profile.name, info.name);
  CopyText(profile.description, info.profileText);
  // The receiver's own connection decides which half is shown: the online one when its service
  // field is set, the offline one otherwise.
  MapNetUserDataToUserProfile(&profile, qvlGetData()->service != 0 ? &info.online : &info.offline, true);
  return profile;
}

int inetroomRcvNetUserData(const _NETUSERINFO& info, uint32_t sender) {
  const _USERDATA* user = qvlulGetUserRecFromID(sender);
  if (user == nullptr) return -1;
  // The statistics are shown as the sender's and his game list asked of
  // him: a name that is not his would show another user's.
  if (NickFromName(info.name.data()) != user->info.nick) {
    qvlEvents().Refused(kMsgStatistics, sender, "forged-name");
    return -1;
  }
  qvlRoom().ShowStatistics(NetUserProfile(info));
  // The expected reply is noted before the request goes out, so that the entry is already there
  // when the list arrives.
  qvlGetData()->peerChecks->awaited.insert({sender, kMsgGameList});
  return qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgGameListRequest, {}), user->info.nick.data());
}

int inetroomRcvGameList(const _NETGAMELIST& list, uint32_t sender) {
  const _USERDATA* user = qvlulGetUserRecFromID(sender);
  if (user == nullptr) return -1;
  qvlRoom().StatisticsGameList(list, user->info.nick.data());
  return 0;
}

int inetroomRcvNetGameReq(const GuidBytes& game, uint32_t mode, uint32_t sender) {
  const _USERDATA* user = qvlulGetUserRecFromID(sender);
  if (user == nullptr) return -1;
  std::vector<uint8_t> buffer(kQvlStoredGameBuffer);
  DWORD size = static_cast<DWORD>(buffer.size());
  // A game that is not listed, cannot be read or is empty gets no answer, and the function still
  // returns 0; only an unknown sender gives -1.
  if (qvlndGameGet(qvlGetData(), buffer.data(), &game, &size) != 0 || size == 0) return 0;
  WireReader in(std::span(buffer.data(), size));
  _NETGAME stored;
  // Reads no further than the bytes delivered and applies the same limit on moves as qvlndGamePut.
  // A record that fails to decode is not sent on.
  ReadNetGame(in, stored, kQvlMaxStoredGameMoves);
  if (in.Failed()) return 0;
  return qvlmpSendMsgToNick(qvlmpBuildMessage(kMsgStoredGame, qvlmpStoredGameBody(mode, stored)), user->info.nick.data());
}
